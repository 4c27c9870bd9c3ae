/*
 * Moves MIDI between the driver layer and the engine. Input arrives on the driver's callback in
 * onMidiIn, which filters and stamps short messages, joins system-exclusive pieces and hands both
 * to the WinMidi device, which passes them to the engine's callback while it is primed. Output
 * runs the other way: sendMidi queues a message, and the sender thread started by acquire pops it
 * and sends it through the port it names. Ports exist from acquire(true) to acquire(false) and
 * open through the PortDescription property, so acquiring comes first. The output lock keeps
 * sending apart from opening and closing an output port.
 */
#include "WinMidi.h"

#include "Common/Message_GP.h"
#include "MidiBytes.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <string>

namespace QX::KSA {

namespace {

void sleepMilliseconds(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The product name a driver reported, up to its terminator or the end of its field.
std::string productName(const MidiDevCaps& caps) {
    // A name that fills all 32 bytes has no terminator, so the search stops at the end of the
    // field instead of running on.
    const char* end = std::find(std::begin(caps.productName), std::end(caps.productName), '\0');
    return std::string(caps.productName, end);
}

} // namespace

// ---- input port ----

bool WinMidiInPort::openOnce() {
    // Gives up after ten opens that each delivered data too early; the handle is then closed and
    // null. The flags and the open time are cleared before inOpen because the driver's Open
    // callback, which sets the time, can arrive during that call.
    for (int attempt = 0; attempt < 10; ++attempt) {
        mDataSeen.store(false);
        mClosed.store(false);
        mOpenTime.store(0);
        if (!mSystem.inOpen(&mHandle, mDevice, this)) return false;
        mSystem.inMessage(mHandle, kDriverMessage);
        if (!mDataSeen.load()) return true;
        // The port delivered data before it was started: try again with a fresh open.
        mSystem.inReset(mHandle);
        mSystem.inClose(mHandle);
        mHandle = nullptr;
    }
    return false;
}

// Opening allocates the collecting state and queues the three buffers before inStart, so the first
// system-exclusive bytes find a place. A port already in the wanted state returns true untouched.
bool WinMidiInPort::open(bool on) {
    if (!on) {
        if (mOpen) close();
        return true;
    }
    if (mOpen) return true;
    if (!openOnce()) return false;
    mOpen = true;
    mCollect = std::make_unique<std::uint8_t[]>(kCollectBytes);
    mCollectPos = 0;
    mCollecting = false;
    mBuffers = std::make_unique<MidiBuffer[]>(kSysexBuffers);
    for (int i = 0; i < kSysexBuffers; ++i)
        if (mSystem.inPrepare(mHandle, mBuffers[i])) mSystem.inAddBuffer(mHandle, mBuffers[i]);
    // Set before the start: a LongData callback that finds it false does not give its buffer back
    // to the driver, and the port would run out of buffers.
    mRunning.store(true);
    return mSystem.inStart(mHandle);
}

// Takes the port down in an order the driver callbacks depend on. mRunning falls first, so that
// buffers returned by the reset are not queued again. Each buffer gets up to 100 polls of 10 ms,
// about a second, to come back before it is unprepared. After inClose the port waits for the Close
// callback, at most 5000 sleeps of 1 ms, and frees the memory last, since a callback may still
// read it until then.
void WinMidiInPort::close() {
    mRunning.store(false);
    mSystem.inMessage(mHandle, kDriverMessage);
    mSystem.inReset(mHandle);
    mSystem.inStop(mHandle);
    for (int i = 0; i < kSysexBuffers; ++i) {
        for (int poll = 0; poll < 100 && !mSystem.bufferDone(mBuffers[i]); ++poll)
            sleepMilliseconds(10);
        mSystem.inUnprepare(mHandle, mBuffers[i]);
    }
    mSystem.inClose(mHandle);
    for (int waited = 0; waited < 5000 && !mClosed.load(); ++waited)
        sleepMilliseconds(1);
    mHandle = nullptr;
    mBuffers.reset();
    mCollect.reset();
    mOpen = false;
}

// Runs on the driver's callback thread while open() or close() may be waiting on the caller's,
// hence the atomic flags between them. A LongData buffer is read first and requeued after, because
// the driver may overwrite it once it has it back.
void WinMidiInPort::onMidiIn(MidiInMessage kind, std::uint32_t param1, std::uint32_t param2,
                             MidiBuffer* buffer) {
    switch (kind) {
    case MidiInMessage::Open:
        mOpenTime.store(mSystem.milliseconds());
        QX::GP::debugPrintf("\nMidi Open");
        break;
    case MidiInMessage::Close:
        QX::GP::debugPrintf("\nMidi Close");
        mClosed.store(true);
        break;
    case MidiInMessage::Data:
        shortMessage(param1, param2);
        break;
    case MidiInMessage::LongData:
        QX::GP::debugPrintf("\nMidi SysEx");
        collect(buffer, param1);
        if (mRunning.load() && buffer && mSystem.inPrepare(mHandle, *buffer))
            mSystem.inAddBuffer(mHandle, *buffer);
        break;
    case MidiInMessage::LongError:
        QX::GP::debugPrintf("\nincomplete midi Message");
        break;
    default:
        QX::GP::debugPrintf("\nunknown Midi Message");
        break;
    }
}

// Turns the driver's stamp, counted from the start of the port, into system time by adding the
// open time. The result is capped at the present: opened at 5000 with stamp 120 gives 5120, but if
// the clock reads 5118 the message gets 5118. Messages with a bad status or a data byte of 0x80 or
// more are dropped.
void WinMidiInPort::shortMessage(std::uint32_t packed, std::uint32_t stamp) {
    // Comes before the filters, so that even active sensing counts as early data for openOnce().
    mDataSeen.store(true);
    if ((packed & 0xFF) == 0xFE) return; // active sensing
    const std::uint32_t openTime = mOpenTime.load();
    if (openTime == 0) return; // before the driver reported the open
    const int length = checkedShortLength(packed);
    if (length == 0) return;
    const std::uint64_t now = mSystem.milliseconds();
    const std::uint64_t stamped = std::uint64_t{stamp} + openTime;
    mOwner.handleShort(static_cast<std::int32_t>(mDevice), packed, length, stamped < now ? stamped : now);
}

// Joins messages that span buffers: mCollecting and mCollectPos survive between calls, so F0 01 in
// one buffer and 02 F7 in the next are handed on as four bytes. Bytes outside a message are
// skipped. The longest message that fits is 32767 bytes with its F7; one that reaches that length
// without it is discarded, and the rest is skipped up to the next F0.
void WinMidiInPort::collect(const MidiBuffer* buffer, std::uint32_t recorded) {
    // Only this port's own buffers are read, and never beyond their size.
    bool ours = false;
    for (int i = 0; buffer && mBuffers && i < kSysexBuffers; ++i)
        ours = ours || buffer == &mBuffers[i];
    if (!ours || !mCollect) return;
    const std::uint32_t n = recorded < kMidiSysexBufferBytes ? recorded : kMidiSysexBufferBytes;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t byte = buffer->data[i];
        if (byte == 0xF0) mCollecting = true;
        if (!mCollecting) continue;
        mCollect[mCollectPos++] = byte;
        if (byte == 0xF7) {
            mOwner.handleSysex(static_cast<std::int32_t>(mDevice), mCollect.get(),
                               static_cast<std::int32_t>(mCollectPos));
        } else if (mCollectPos < kCollectBytes - 1) {
            continue;
        }
        // Handed on, or too long: the next message starts afresh.
        mCollectPos = 0;
        mCollecting = false;
    }
}

// ---- output port ----

bool WinMidiOutPort::open(bool on) {
    // Callers keep the sender thread away during this: writePorts holds mOutputLock, and
    // acquire(false) has joined the thread before the ports are destroyed.
    if (!on) {
        if (mOpen) mSystem.outClose(mHandle);
        mHandle = nullptr;
        mOpen = false;
        return true;
    }
    if (mOpen) return true;
    if (!mSystem.outOpen(&mHandle, mDevice)) return false;
    mOpen = true;
    return true;
}

// Packs the status into the low byte: 90 3C 64 becomes 0x643C90. The status decides the length, so
// surplus bytes are ignored and a message shorter than its status needs is dropped.
void WinMidiOutPort::send(const KSAShortMessage& message) {
    if (!mOpen) return;
    const int length = shortMessageLength(message.bytes[0]);
    if (length == 0 || message.length < length) return;
    std::uint32_t packed = 0;
    for (int i = 0; i < length; ++i)
        packed |= std::uint32_t{message.bytes[i]} << (8 * i);
    mSystem.outShortMessage(mHandle, packed);
}

// ---- device ----

WinMidi::WinMidi(WinMidiSystem& system) : KSADevice(kKSAMidiDevice), mSystem(system) {
    // DeviceName has no setter and is read-only; writing PortDescription is what opens and closes
    // ports.
    mTables.addInfo("DeviceName", &WinMidi::nameInfo);
    mTables.addGet("DeviceName", &WinMidi::readName);
    mTables.addInfo("PortDescription", &WinMidi::portInfo);
    mTables.addGet("PortDescription", &WinMidi::readPorts);
    mTables.addSet("PortDescription", &WinMidi::writePorts);
}

// Joins the sender thread, since destroying a std::thread that is still joinable ends the program.
WinMidi::~WinMidi() {
    acquire(false);
}

// Builds or tears down the port lists; a repeated call with the same value changes nothing. A
// device whose query fails still gets an entry, so the position in mInputs, mOutputs and mPorts
// stays equal to the device number.
std::int32_t WinMidi::acquire(bool on) {
    if (on == mAcquired) return kKSAOk;
    if (on) {
        const std::uint32_t inputs = mSystem.inputCount();
        const std::uint32_t outputs = mSystem.outputCount();
        for (std::uint32_t i = 0; i < inputs; ++i) {
            mInputs.push_back(std::make_unique<WinMidiInPort>(mSystem, i, *this));
            MidiDevCaps caps;
            mPorts.inputs.push_back(
                {false, false, mSystem.midiInGetDevCaps(i, caps) ? productName(caps) : ""});
        }
        for (std::uint32_t i = 0; i < outputs; ++i) {
            mOutputs.push_back(std::make_unique<WinMidiOutPort>(mSystem, i));
            MidiDevCaps caps;
            mPorts.outputs.push_back(
                {false, false, mSystem.midiOutGetDevCaps(i, caps) ? productName(caps) : "Error"});
        }
        // Published after the output list is complete; the sender thread also starts after that,
        // because drainOutput reads mOutputs.
        mOutputCount.store(static_cast<std::int32_t>(outputs), std::memory_order_release);
        mSending.store(true);
        mSender = std::thread([this] { senderLoop(); });
        mAcquired = true;
        return kKSAOk;
    }
    // Zero turns new sends away first. The sender then drains the ring once more and is joined
    // before the ports it uses are destroyed; their destructors close the ones still open.
    mOutputCount.store(0, std::memory_order_release);
    mSending.store(false);
    if (mSender.joinable()) mSender.join();
    mInputs.clear();
    mOutputs.clear();
    mPorts.inputs.clear();
    mPorts.outputs.clear();
    mAcquired = false;
    return kKSAOk;
}

std::int32_t WinMidi::prime(bool on) {
    mPrimed.store(on, std::memory_order_release);
    return kKSAOk;
}

// Takes no lock, so the audio thread does not wait for a port. Success is returned even when the
// message is dropped for a null pointer, a port out of range or a full ring.
std::int32_t WinMidi::sendMidi(const KSAShortMessage* message) {
    if (!message || message->port < 0 || message->port >= mOutputCount.load(std::memory_order_acquire))
        return kKSAOk;
    mOutRing.push(*message);
    return kKSAOk;
}

void WinMidi::senderLoop() {
    while (mSending.load()) {
        drainOutput();
        sleepMilliseconds(1);
    }
    // One last pass sends what was queued between the previous pass and the stop.
    drainOutput();
}

void WinMidi::drainOutput() {
    // At most one ring's worth a pass: senders that keep pushing must not keep the port lock held,
    // or opening and closing a port would wait for them to stop.
    std::lock_guard<std::mutex> lock(mOutputLock);
    KSAShortMessage message;
    for (std::size_t n = 0; n < MidiOutRing::kCapacity && mOutRing.pop(&message); ++n)
        if (message.port >= 0 && static_cast<std::size_t>(message.port) < mOutputs.size())
            mOutputs[static_cast<std::size_t>(message.port)]->send(message);
}

// Writes one event into the engine's ring. Input ports may call this from several threads, so the
// spin flag covers choosing the slot, filling it and advancing the index.
void WinMidi::handleShort(std::int32_t port, std::uint32_t packed, int length, std::uint64_t milliseconds) {
    if (!isPrimed() || !timing || !timing->events) return;
    while (mRingBusy.test_and_set(std::memory_order_acquire)) {
    }
    std::int32_t index = timing->writeIndex.load(std::memory_order_relaxed);
    if (index < 0 || index >= timing->capacity) index = 0;
    KSAMidiEvent& slot = timing->events[index];
    slot = KSAMidiEvent{};
    slot.length = length;
    slot.port = port;
    for (int i = 0; i < length; ++i)
        slot.message.bytes[i] = static_cast<std::uint8_t>(packed >> (8 * i));
    // Milliseconds become microseconds: 5120 is stored as 5120000.
    slot.timeStamp = milliseconds * 1000;
    slot.kind = kKSAMidiShort;
    // With a capacity of 4, index 3 is followed by 0. The release order makes the filled slot
    // visible to a reader that acquires the new index.
    timing->writeIndex.store(index + 1 >= timing->capacity ? 0 : index + 1, std::memory_order_release);
    mRingBusy.clear(std::memory_order_release);
    if (KSAMidiCallback callback = currentCallback()) callback(&slot, 0, user, user2);
}

// Bypasses the event ring. The event lives on this stack and its bytes in the port's collecting
// buffer, which the next message overwrites, so both are valid only during the callback.
void WinMidi::handleSysex(std::int32_t port, const std::uint8_t* bytes, std::int32_t length) {
    if (!isPrimed()) return;
    KSAMidiEvent event{};
    event.length = length;
    event.port = port;
    event.message.sysex = bytes;
    event.kind = kKSAMidiSysex;
    if (KSAMidiCallback callback = currentCallback()) callback(&event, 0, user, user2);
}

std::int32_t WinMidi::getPropertyInfo(const char* name, std::int32_t* size, std::int32_t* settable) {
    return mTables.info(this, name, size, settable);
}

std::int32_t WinMidi::setProperty(const char* name, const void* data, std::int32_t size) {
    return mTables.set(this, name, data, size);
}

std::int32_t WinMidi::getProperty(const char* name, void* data, std::int32_t* size) {
    return mTables.get(this, name, data, size);
}

std::int32_t WinMidi::nameInfo(std::int32_t* size, std::int32_t* settable) {
    return QX::KSA::nameInfo(mName, size, settable);
}

std::int32_t WinMidi::readName(void* data, std::int32_t* size) {
    return QX::KSA::readName(mName, data, size, NameCut::KeepSize);
}

std::int32_t WinMidi::portInfo(std::int32_t* size, std::int32_t* settable) {
    if (!mAcquired) {
        *size = 0;
        *settable = 1;
        return kKSANotReady;
    }
    return mPorts.listInfo(kKSAPortRecordBytes, size, settable);
}

std::int32_t WinMidi::readPorts(void* data, std::int32_t* size) {
    return mPorts.readList(data, size, kKSAPortRecordBytes);
}

// Applies the records in order and stops at the first port that fails; earlier changes stay.
// Records that match no listed port are skipped, which also guards the indexing below.
std::int32_t WinMidi::writePorts(const void* data, std::int32_t size) {
    const std::int32_t n = portRecordCount(data, size);
    if (n < 0) return kKSANotReady;
    for (std::int32_t i = 0; i < n; ++i) {
        const KSAPortDescription record = portRecord(data, i);
        KSAPort* entry = mPorts.find(record);
        if (!entry) continue;
        const auto index = static_cast<std::size_t>(record.index);
        WinMidiPort& port = record.direction == 0 ? static_cast<WinMidiPort&>(*mInputs[index])
                                                  : static_cast<WinMidiPort&>(*mOutputs[index]);
        bool ok = false;
        if (record.direction == 0) {
            ok = port.open(record.active != 0);
        } else {
            // Waits for a running drain to finish, so the sender cannot use a handle while it
            // changes. Input ports need no such lock, as the sender does not touch them.
            std::lock_guard<std::mutex> lock(mOutputLock);
            ok = port.open(record.active != 0);
        }
        // Taken from the port rather than from the request, so the list shows the real state after
        // a failure too.
        entry->active = entry->enabled = port.isOpen();
        if (!ok) return kKSANoDevice;
    }
    return kKSAOk;
}

} // namespace QX::KSA
