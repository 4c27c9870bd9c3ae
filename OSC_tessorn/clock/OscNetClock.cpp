/*
 * Advances a network time by one audio block per step, from counted samples as master or from the
 * block length plus a correction as slave. A slave's request carries its own time, which the
 * master echoes beside its own. The socket thread queues that reply with its arrival time, and the
 * next step takes only the newest one to jump, steer or ask again. Role changes also wait for a
 * step, so the filter state is changed on one thread.
 */
#include "OscNetClock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr char kMagic[6] = {'#', 't', 'i', 'm', 'e', '\0'};

OscTimeTag ReadTag(const unsigned char* p) {
    return ClampTimeTag((OscTimeTag{ReadBigEndian32(p)} << 32) | ReadBigEndian32(p + 4));
}

// A tag counts units of 2^-32 seconds: 0x180000000 is 1.5 s.
double TagSeconds(OscTimeTag tag) {
    return static_cast<double>(tag) / 4294967296.0;
}

} // namespace

OscNetClock::OscNetClock(MasterLookup master, void* user) : mMaster(master), mMasterUser(user) {}

OscNetClock::~OscNetClock() {
    // Members declared after mSocket are destroyed before it, so it is closed here while the
    // sample ring its callback fills still exists.
    if (mSocket.isOpen()) mSocket.close();
}

bool OscNetClock::openSocket() {
    return mSocket.isOpen() || mSocket.open(nullptr, &OscNetClock::ReplyCallback, this) == 0;
}

OscTimeTag OscNetClock::ToTag(double seconds) {
    // Written as a negation so that NaN lands here too.
    if (!(seconds > 0.0)) return kOscImmediately;
    const double scaled = seconds * 4294967296.0;
    // The literal rounds to 2^64 as a double; converting that or more to 64 bits would be
    // undefined.
    if (scaled >= 18446744073709551615.0) return kOscLatestTimeTag;
    return ClampTimeTag(static_cast<OscTimeTag>(scaled));
}

// Fills exactly 24 bytes of out: mark in 0 to 5, kind in 6, zero in 7, t1 in 8 to 15 and t2 in 16
// to 23, high words first.
void OscNetClock::WriteDatagram(unsigned char* out, int kind, OscTimeTag t1, OscTimeTag t2) {
    std::memcpy(out, kMagic, sizeof kMagic);
    out[6] = static_cast<unsigned char>(kind);
    out[7] = 0;
    t1 = ClampTimeTag(t1);
    t2 = ClampTimeTag(t2);
    WriteBigEndian32(out + 8, static_cast<std::uint32_t>(t1 >> 32));
    WriteBigEndian32(out + 12, static_cast<std::uint32_t>(t1));
    WriteBigEndian32(out + 16, static_cast<std::uint32_t>(t2 >> 32));
    WriteBigEndian32(out + 20, static_cast<std::uint32_t>(t2));
}

bool OscNetClock::IsClockDatagram(const unsigned char* bytes, std::size_t length) {
    return bytes != nullptr && length == kDatagramSize && std::memcmp(bytes, kMagic, sizeof kMagic) == 0;
}

void OscNetClock::clear() {
    mNetworkTime.store(0.0, std::memory_order_release);
    mSampleRate = 0.0;
    mSampleCounter = 0;
    mSmoothedOffset.store(0.0);
    mSmoothedHalfRoundTrip.store(0.0);
    mLocked.store(false);
    mActive.store(false);
    mStatus.store(kStatusNone);
    mIntegral = 0.0;
    mCorrection.store(0.0);
    mMissed = 0;
    mLastHalfRoundTrip = 0.02;
    // Waiting replies belong to the old role. They are dropped by moving the read cursor, as the
    // write cursor belongs to the socket thread.
    mSampleRead.store(mSampleWrite.load(std::memory_order_acquire), std::memory_order_release);
}

// Asking for the role already held changes nothing, so a locked slave keeps its lock and time.
void OscNetClock::applyRequestedState() {
    const int requested = mRequested.load(std::memory_order_acquire);
    if (requested == mState.load(std::memory_order_relaxed)) return;
    clear();
    // The interval starts now, so the first request goes out one full interval after the role is
    // taken.
    if (requested == kSlave) mLastRequest = std::chrono::steady_clock::now();
    mState.store(requested, std::memory_order_release);
}

double OscNetClock::speed() const {
    if (state() != kSlave || !mLocked.load(std::memory_order_acquire) || mBlockDuration <= 0.0) return 1.0;
    return 1.0 + mCorrection.load(std::memory_order_relaxed) / mBlockDuration;
}

void OscNetClock::step(std::uint32_t samples, double rate) {
    applyRequestedState();
    // A sample count has a meaning at one rate only, so a new rate restarts it, and a master's
    // time with it.
    if (rate != mSampleRate) {
        mSampleRate = rate;
        mSampleCounter = 0;
    }
    const int state = mState.load(std::memory_order_relaxed);
    if (state == kMaster && rate > 0.0) {
        // The count grows at the end of step, so this is the block's start: 441 samples at 44100
        // give 0, then 0.01 s.
        mNetworkTime.store(static_cast<double>(mSampleCounter) / rate, std::memory_order_release);
    } else if (state == kSlave && rate > 0.0) {
        mBlockDuration = samples / rate;
        bool timeSet = false;
        bool requestNow = false;
        std::uint32_t read = mSampleRead.load(std::memory_order_relaxed);
        const std::uint32_t write = mSampleWrite.load(std::memory_order_acquire);
        if (read != write) {
            mMissed = 0;
            mActive.store(true, std::memory_order_release);
            // The cursors run freely and wrap at 2^32, a multiple of the ring size, so the slot
            // order survives the wrap. The sample is copied before its slot is given back.
            const Sample s = mSamples[(write - 1) % kSampleRing];
            mSampleRead.store(write, std::memory_order_release);
            // t1 and t3 are this clock's times at request and arrival, t2 the master's between
            // them. With 10.000, 10.021 and 10.004, the offset is 0.019 (this clock is behind) and
            // half the round trip 0.002.
            const double offset = s.t2 - (s.t1 + s.t3) / 2.0;
            const double half = (s.t3 - s.t1) / 2.0;
            // Too far off to steer: the time is set outright, and the integral, correction and
            // lock built on the old time are dropped.
            if (offset < -kMaxOffset || offset > kMaxOffset) {
                mNetworkTime.store(s.t2 + 0.5 * half, std::memory_order_release);
                mIntegral = 0.0;
                mCorrection.store(0.0);
                mLocked.store(false, std::memory_order_release);
                mStatus.store(kStatusOffsetOutOfRange);
                timeSet = true;
            } else if (half > mLastHalfRoundTrip) {
                mStatus.store(kStatusTimeout);
                requestNow = true;
            } else {
                mIntegral += offset;
                // Applied on every block until a later reply changes it, hence the scaling by
                // block length. A first offset of 0.02 with 0.01 s blocks gives (0.002 + 0.02) *
                // 0.01 = 0.00022 s per block, or 0.022 s over a second.
                mCorrection.store((mIntegral * kIntegralFactor + offset) * mBlockDuration * kGain);
                mLocked.store(true, std::memory_order_release);
            }
            mSmoothedOffset.store(0.1 * mSmoothedOffset.load() + offset);
            mSmoothedHalfRoundTrip.store(0.1 * mSmoothedHalfRoundTrip.load() + half);
            mLastHalfRoundTrip = half;
        }
        if (!timeSet) {
            // The floor of zero keeps a large negative correction from turning the time backwards.
            const double advance =
                std::max(0.0, mBlockDuration + mCorrection.load(std::memory_order_relaxed));
            mNetworkTime.store(mNetworkTime.load(std::memory_order_relaxed) + advance,
                               std::memory_order_release);
        }
        const auto now = std::chrono::steady_clock::now();
        if (!requestNow && std::chrono::duration<double>(now - mLastRequest).count() >= kRequestInterval) {
            requestNow = true;
            // Counts interval requests since the last reply: six raise it to 6, and the seventh
            // clears mActive.
            if (mMissed > kMissedLimit) {
                mActive.store(false, std::memory_order_release);
                mMissed = 0;
            } else {
                ++mMissed;
            }
        }
        if (requestNow) {
            requestFromMaster();
            mLastRequest = now;
        }
    }
    mSampleCounter += samples;
}

void OscNetClock::requestFromMaster() {
    UdpAddress to;
    if (mMaster == nullptr || !mMaster(mMasterUser, to)) return;
    sendTime(to, 1, ToTag(networkTime()), 0);
}

void OscNetClock::sendTime(const UdpAddress& to, int kind, OscTimeTag t1, OscTimeTag t2) {
    if (!mSocket.isOpen() || to.IsEmpty()) return;
    unsigned char datagram[kDatagramSize];
    WriteDatagram(datagram, kind, t1, t2);
    // A failed send is ignored: the next request comes after the interval.
    mSocket.sendTo(datagram, sizeof datagram, to);
}

bool OscNetClock::onRequest(const UdpAddress& from, const unsigned char* bytes, std::size_t length) {
    if (!IsClockDatagram(bytes, length)) return false;
    // Clock datagrams are claimed even when they get no answer.
    if (state() != kMaster || bytes[6] != 1) return true;
    sendTime(from, 0, ReadTag(bytes + 8), ToTag(networkTime()));
    mActive.store(true, std::memory_order_release);
    return true;
}

bool OscNetClock::onReplyBytes(const unsigned char* bytes, std::size_t length) {
    if (!IsClockDatagram(bytes, length) || bytes[6] != 0 || state() != kSlave) return false;
    const std::uint32_t write = mSampleWrite.load(std::memory_order_relaxed);
    // The unsigned difference holds across a wrap. At 63 waiting samples a reply is dropped rather
    // than overwriting one not yet read.
    if (write - mSampleRead.load(std::memory_order_acquire) >= kSampleRing - 1) return false;
    mSamples[write % kSampleRing] =
        Sample{TagSeconds(ReadTag(bytes + 8)), TagSeconds(ReadTag(bytes + 16)), networkTime()};
    // Published after the sample is written, so step cannot read a half-filled slot.
    mSampleWrite.store(write + 1, std::memory_order_release);
    return true;
}

void OscNetClock::onReply() {
    // Larger than a clock datagram, so a longer one shows its wrong length instead of being cut to
    // a valid one.
    unsigned char buffer[64];
    int n;
    while ((n = mSocket.receiveFrom(buffer, sizeof buffer, nullptr)) >= 0)
        onReplyBytes(buffer, static_cast<std::size_t>(n));
}

OscTimeTag OscNetClock::timeTagOrNow(double seconds) const {
    const int s = state();
    if (s == kOff || (s == kSlave && !mLocked.load(std::memory_order_acquire))) return kOscImmediately;
    return ToTag(seconds + networkTime());
}

// Unlike timeTagOrNow, this does not ask for the lock: an unlocked slave answers from its own
// running time.
OscTimeTag OscNetClock::toTimeTag(double seconds) const {
    if (state() == kOff) return kOscLatestTimeTag;
    return ToTag(seconds + networkTime());
}

OscNetClock::Status OscNetClock::status() const {
    return Status{mLocked.load(), mActive.load(), mStatus.load(), mSmoothedHalfRoundTrip.load()};
}
