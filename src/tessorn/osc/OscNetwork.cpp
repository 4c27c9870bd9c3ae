/*
 * Moves OSC packets between a UDP socket and the audio thread. On the socket thread receiveLoop
 * feeds takeDatagram, which copies a datagram into a pool buffer and the incoming ring. On the
 * audio thread Tick moves that ring into the schedule, and DeliverFrame pops what has fallen due
 * and offers its messages to the listeners. Outgoing packets are written into one of two rings and
 * wait there for a Tick to flush them. Tick does its work only between Open and Close.
 * findDueFrame links the two audio calls by telling DeliverFrame which frames it can skip.
 */
#include "OscNetwork.h"

#include "OscError.h"
#include "OscPacketReader.h"
#include "OscPacketWriter.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

// The pool covers a full incoming ring and a full schedule with some to spare: 256 + 512 + 32 =
// 800 buffers. Registering the dispatcher here puts it ahead of later message listeners, so it can
// keep a message from them.
OscNetwork::OscNetwork(TOSCPortManager& owner)
    : mOwner(owner),
      mPool(kIncomingSlots + kScheduleRoom + 32, kDatagramBytes), mRings{OscOutQueue(kRingSlots, kSlotBytes),
                                                                         OscOutQueue(kRingSlots, kSlotBytes)},
      mSchedule(kScheduleRoom), mClock(&OscNetwork::TimeMaster, this) {
    addDatagramListener(&OscNetwork::ClockListener, this);
    addMessageListener(&OscNetwork::DispatchListener, this);
}

bool OscNetwork::TimeMaster(void* self, UdpAddress& master) {
    const OscPort* port = static_cast<OscNetwork*>(self)->mOwner.getTimeMaster();
    if (port == nullptr || !port->IsValid()) return false;
    const OscPeerAddress peer = port->GetAddress();
    master.address = peer.address;
    master.port = peer.port;
    return true;
}

OscNetwork& OscNetwork::AttachTo(TOSCPortManager& owner) {
    auto made = std::make_unique<OscNetwork>(owner);
    OscNetwork& network = *made;
    owner.AttachNetwork(std::move(made));
    return network;
}

// Received buffers can still sit in the incoming ring and in the schedule, and both must go back
// to the pool.
OscNetwork::~OscNetwork() {
    Close();
    for (std::uint32_t r = mIncomingRead.load(); r != mIncomingWrite.load(); ++r)
        mPool.release(mIncoming[r % kIncomingSlots].buffer);
    mSchedule.drain(&OscPacketPool::Release, &mPool);
}

// mInitialised is set only at the end, so after a failure the next Open runs the steps again.
bool OscNetwork::init() {
    if (mInitialised) return true;
    if (!NetStartup()) return false;
    if (!mClock.openSocket()) return false;
    mLocalAddress.SetHost("localhost", 0);
    int32_t first = 0;
    int32_t last = 0;
    TOSCPortManager::getBroadcastPorts(first, last);
    for (int i = 0; i < kBroadcastTargets && first + i <= last; ++i)
        mBroadcast[i].SetSpecial(2, first + i);
    mInitialised = true;
    return true;
}

bool OscNetwork::Open(std::uint16_t localPort) {
    if (IsOpen()) return true;
    if (!init()) return false;
    // Assigned before open because receiveLoop, the socket's callback, reads mSocket and not
    // mLive.
    mSocket = std::make_unique<TUDPSocket>();
    UdpAddress any;
    any.SetSpecial(0, localPort);
    if (mSocket->open(&any, &OscNetwork::ReceiveCallback, this) != 0) {
        mSocket.reset();
        return false;
    }
    mLive.store(mSocket.get(), std::memory_order_seq_cst);
    return true;
}

void OscNetwork::Close() {
    if (mSocket == nullptr) return;
    // Tick raises mInTick and then reads mLive; here mLive is cleared and then mInTick read. As
    // these are all sequentially consistent, either Tick sees null or the loop below sees the
    // flag, so Tick cannot flush through a released socket.
    mLive.store(nullptr, std::memory_order_seq_cst);
    // The audio thread may be flushing through the socket: it is released only after that block.
    while (mInTick.load(std::memory_order_seq_cst))
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    mSocket->close();
    mSocket.reset();
}

int OscNetwork::boundPort() const {
    const TUDPSocket* socket = mLive.load(std::memory_order_acquire);
    return socket != nullptr ? socket->localPort() : 0;
}

bool OscNetwork::Resolve(const char* host, int port, OscPeerAddress& address) {
    UdpAddress resolved;
    const bool ok = resolved.SetHost(host, port) == 0;
    address = ok ? OscPeerAddress{resolved.address, resolved.port} : OscPeerAddress{0xFFFFFFFFu, 0};
    return ok;
}

void OscNetwork::addMessageListener(MessageListener listener, void* user) {
    mMessageListeners.add(listener, user);
}
void OscNetwork::removeMessageListener(MessageListener listener, void* user) {
    mMessageListeners.remove(listener, user);
}
void OscNetwork::addDatagramListener(DatagramListener listener, void* user) {
    mDatagramListeners.add(listener, user);
}
void OscNetwork::removeDatagramListener(DatagramListener listener, void* user) {
    mDatagramListeners.remove(listener, user);
}

// ---------------------------------------------------------------------------------------------
// Sending

std::int32_t OscNetwork::QueueValues(std::int32_t channel, const OscPeerAddress& to, const char* address,
                                     double delay, std::int32_t count, const float* values) {
    OscOutQueue& queue = ring(channel);
    // reserve does not advance the ring, so giving up on an oversized message leaves the slot free
    // for the next packet.
    unsigned char* buffer = queue.reserve(to);
    if (buffer == nullptr) return 0;
    OscPacketWriter writer;
    writer.begin(buffer, queue.bufferSize());
    writer.beginBundle(mOwner.timeTagFor(delay));
    writer.beginMessage(address, count);
    for (std::int32_t i = 0; i < count; ++i)
        writer.addFloat(values[i]);
    if (!writer.endMessage()) {
        // Too large for its slot: refused whole, and the user hears of it once.
        mOversize.note(address, queue.bufferSize());
        return 0;
    }
    // commit answers at least 1, so 0 stays the sign that nothing was queued.
    return static_cast<std::int32_t>(queue.commit(writer.length()));
}

void OscNetwork::QueuePings() {
    for (const UdpAddress& target : mBroadcast) {
        OscOutQueue& queue = ring(1);
        unsigned char* buffer = queue.reserve(OscPeerAddress{target.address, target.port});
        if (buffer == nullptr) return;
        OscPacketWriter writer;
        writer.begin(buffer, queue.bufferSize());
        writer.beginMessage("/__PING", 0);
        if (writer.endMessage()) queue.commit(writer.length());
    }
}

void OscNetwork::SetClockState(std::int32_t state) {
    if (state == OscNetClock::kMaster)
        mClock.becomeMaster();
    else if (state == OscNetClock::kSlave)
        mClock.becomeSlave();
    else
        mClock.reset();
}

// Lets the ring's flush send without knowing the socket type. A negative result stops that flush
// and keeps the packet for the next one.
int OscNetwork::SendThrough(void* socket, const unsigned char* bytes, std::size_t length,
                            const OscPeerAddress& to) {
    UdpAddress address;
    address.address = to.address;
    address.port = to.port;
    return static_cast<TUDPSocket*>(socket)->sendTo(bytes, length, address);
}

void OscNetwork::flushRings(TUDPSocket* socket) {
    mRings[0].flush(&OscNetwork::SendThrough, socket);
    mRings[1].flush(&OscNetwork::SendThrough, socket);
}

// ---------------------------------------------------------------------------------------------
// Receiving

std::uint32_t OscNetwork::incomingWaiting() const {
    return mIncomingWrite.load(std::memory_order_acquire) - mIncomingRead.load(std::memory_order_acquire);
}

// The datagram listeners run before the checks, so they also see datagrams that are too long or
// arrive while audio is stopped. Their answers do not affect the queueing.
bool OscNetwork::takeDatagram(const UdpAddress& from, const void* bytes, std::size_t length) {
    const auto* data = static_cast<const unsigned char*>(bytes);
    mDatagramListeners.Notify(from, data, length);
    if (!mOwner.IsAudioRunning() || length > kDatagramBytes) return false;
    const std::uint32_t write = mIncomingWrite.load(std::memory_order_relaxed);
    // Unsigned subtraction keeps the count right when the indexes wrap. At most 255 wait: with
    // write 300 and read 45 the datagram is dropped, with read 46 it goes into slot 300 % 256 =
    // 44.
    if (write - mIncomingRead.load(std::memory_order_acquire) >= kIncomingSlots - 1) return false;
    void* buffer = mPool.acquire();
    if (buffer == nullptr) return false;
    std::memcpy(buffer, bytes, length);
    mIncoming[write % kIncomingSlots] =
        OscDatagram{buffer, static_cast<std::uint32_t>(length), from.address, from.port};
    // Stored last and with release order, so the audio thread finds the bytes and the entry
    // complete once it sees the new index.
    mIncomingWrite.store(write + 1, std::memory_order_release);
    return true;
}

void OscNetwork::receiveLoop() {
    TUDPSocket* socket = mSocket.get();
    if (socket == nullptr) return;
    // Datagrams are read also while audio stops (and dropped then), so that reception never
    // stalls waiting for a read.
    unsigned char datagram[kDatagramBytes];
    UdpAddress from;
    int n;
    while ((n = socket->receiveFrom(datagram, sizeof datagram, &from)) >= 0)
        takeDatagram(from, datagram, static_cast<std::size_t>(n));
}

void OscNetwork::scheduleIncoming() {
    const bool clockOn = mClock.state() != OscNetClock::kOff;
    const OscTimeTag horizon = mClock.toTimeTag(kHorizonSeconds);
    std::uint32_t read = mIncomingRead.load(std::memory_order_relaxed);
    const std::uint32_t write = mIncomingWrite.load(std::memory_order_acquire);
    for (; read != write; ++read) {
        const OscDatagram datagram = mIncoming[read % kIncomingSlots];
        // The entry has been copied, so the socket thread may reuse the slot from here on; the
        // buffer stays with this loop until it is scheduled or released.
        mIncomingRead.store(read + 1, std::memory_order_release);
        UdpAddress source;
        // A look at the head only: the buffer stays the schedule's.
        const OscPacketReader head(nullptr, nullptr, datagram.buffer, datagram.length, source);
        const OscTimeTag tag = head.timeTag();
        if (clockOn && tag > horizon) {
            mPool.release(datagram.buffer);
            continue;
        }
        const OscDatagram dropped = mSchedule.push(datagram, tag);
        if (dropped.buffer != nullptr) mPool.release(dropped.buffer);
    }
}

// The clock steps first because the horizon and the due frame are reckoned from its time. The
// tempo is taken before the flush so that it can leave in the same block, and the due frame is
// found last, once the schedule has changed.
void OscNetwork::advance(std::uint32_t samples, double rate, TUDPSocket* socket) {
    mClock.step(samples, rate);
    double bpm = 0.0;
    if (mOwner.takeTempoToSend(bpm)) mOwner.sendFloatToAll(0, "/__BPM", static_cast<float>(bpm));
    if (socket != nullptr) flushRings(socket);
    scheduleIncoming();
    findDueFrame(rate);
}

void OscNetwork::Tick(std::uint32_t samples, double rate) {
    mInTick.store(true, std::memory_order_seq_cst);
    TUDPSocket* socket = mLive.load(std::memory_order_seq_cst);
    if (socket != nullptr) {
        // An exception must not skip the store below: with mInTick left set, Close would wait
        // forever.
        try {
            advance(samples, rate, socket);
        } catch (...) {
            // The tick ends for this block.
        }
    }
    mInTick.store(false, std::memory_order_seq_cst);
}

// Frame 0 is tested first and settles packets already due. Otherwise the seconds still to go are
// multiplied by the rate and rounded up: 0.0101 s at 48000 Hz gives 484.8, so frame 485. As
// rounding can put this slightly off, the loops then move it to where the tag comparison changes.
void OscNetwork::findDueFrame(double rate) {
    mDueRate = rate;
    if (mSchedule.size() == 0) {
        mDueFrame = kNeverDue;
        return;
    }
    const OscTimeTag earliest = mSchedule.earliest();
    const auto dueAt = [&](std::uint32_t frame) {
        return earliest <= mClock.toTimeTag(rate > 0.0 ? frame / rate : 0.0);
    };
    if (dueAt(0)) {
        mDueFrame = 0;
        return;
    }
    // Without a positive rate every frame counts as offset 0, which was just found not due.
    if (!(rate > 0.0)) {
        mDueFrame = kNeverDue;
        return;
    }
    // The estimate from the seconds still to go, then set right by the rule DeliverFrame applies.
    const double frames =
        std::ceil((static_cast<double>(earliest) / 4294967296.0 - mClock.networkTime()) * rate);
    // The negated comparison also catches NaN, and the limit keeps the cast below within 32 bits.
    if (!(frames < 4.0e9)) {
        mDueFrame = kNeverDue;
        return;
    }
    std::uint32_t frame = frames < 1.0 ? 1u : static_cast<std::uint32_t>(frames);
    // A few frames at most: past them the estimate stands (DeliverFrame checks the tag itself).
    for (int step = 0; step < 8 && frame > 1 && dueAt(frame - 1); ++step)
        --frame;
    for (int step = 0; step < 8 && frame < kNeverDue - 1 && !dueAt(frame); ++step)
        ++frame;
    mDueFrame = frame;
}

void OscNetwork::DeliverFrame(std::uint32_t frame, double rate) {
    // mDueFrame holds only for the rate it was found with, so another rate forces the full check.
    if (frame < mDueFrame && rate == mDueRate) return;
    const OscTimeTag due = mClock.toTimeTag(rate > 0.0 ? frame / rate : 0.0);
    if (mSchedule.size() == 0 || mSchedule.earliest() > due) {
        findDueFrame(rate);
        return;
    }
    OscDatagram datagram;
    while (mSchedule.popDue(due, datagram)) {
        UdpAddress source;
        source.address = datagram.sourceAddress;
        source.port = datagram.sourcePort;
        // Unlike the head reader in scheduleIncoming, this one gets the pool's release function,
        // since popDue has taken the buffer out of the schedule.
        OscPacketReader packet(&OscPacketPool::Release, &mPool, datagram.buffer, datagram.length, source);
        OscMessage message;
        while (packet.nextMessage(message)) {
            if (message.address == nullptr) continue;
            // Caught per message, so the rest of the packet is still delivered after a malformed
            // one.
            try {
                mMessageListeners.Notify(message);
            } catch (const OSC::TError&) {
                // A malformed message is dropped; the block goes on.
            }
        }
    }
    findDueFrame(rate);
}

// ---------------------------------------------------------------------------------------------
// The port manager's own messages

bool OscNetwork::dispatch(OscMessage& message) {
    const char* address = message.address;
    if (std::strcmp(address, "/__PING") == 0) {
        OscOutQueue& queue = ring(0);
        unsigned char* buffer = queue.reserve(OscPeerAddress{message.source.address, message.source.port});
        if (buffer == nullptr) return true;
        OscPacketWriter writer;
        writer.begin(buffer, queue.bufferSize());
        writer.beginMessage("/__PONG", 1);
        writer.addString(mOwner.getLocalIdent().GetText());
        if (writer.endMessage()) queue.commit(writer.length());
        return true;
    }
    if (std::strcmp(address, "/__PONG") == 0) {
        if (message.tagCount < 1) return true;
        if (message.peekTag() != 's') throw OSC::TParseError();
        const char* identifier = message.nextString();
        // This very socket's answer to its own broadcast is not a peer.
        const bool local =
            message.source.address == mLocalAddress.address || (message.source.address >> 24) == 127;
        if (!(local && message.source.port == mOwner.getLocalPort()))
            mOwner.PostPeerUpdate(identifier, OscPeerAddress{message.source.address, message.source.port});
        return true;
    }
    if (std::strcmp(address, "/__BPM") == 0) {
        if (message.tagCount < 1) return true;
        const char tag = message.peekTag();
        if (tag == 'i')
            mOwner.receiveTempo(message.nextInt());
        else if (tag == 'f')
            mOwner.receiveTempo(message.nextFloat());
        else
            throw OSC::TParseError();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// The ensemble's listener

void OscNetwork::ReadValues(OscMessage& message, OscValues& values) {
    values.address = message.address;
    // count is what the message carries, readable what could be converted. Tags i, f, s, f give
    // count 4 and readable 2, because the first argument that is not a number ends the reading.
    values.count = message.tagCount > 0 ? message.tagCount : 0;
    values.readable = 0;
    try {
        while (values.readable < values.count && values.readable < OscValues::kMax) {
            const char tag = message.peekTag();
            if (tag == 'i')
                values.values[values.readable] = static_cast<float>(message.nextInt());
            else if (tag == 'f')
                values.values[values.readable] = message.nextFloat();
            else
                break;
            ++values.readable;
        }
    } catch (const OSC::TError&) {
        // Too few bytes: the values read so far stay readable.
    }
}

bool OscNetwork::EnsComListener(void* com, OscMessage& message) {
    OscValues values;
    ReadValues(message, values);
    bool parseError = false;
    const bool handled = TEnsCom::onMessage(com, values, parseError);
    // onMessage reports the error through a flag; thrown here, it takes the same way out as one
    // from dispatch.
    if (parseError) throw OSC::TParseError();
    return handled;
}

void OscNetwork::AddEnsembleListener(TEnsCom* com) {
    addMessageListener(&OscNetwork::EnsComListener, com);
}

void OscNetwork::RemoveEnsembleListener(TEnsCom* com) {
    removeMessageListener(&OscNetwork::EnsComListener, com);
}
