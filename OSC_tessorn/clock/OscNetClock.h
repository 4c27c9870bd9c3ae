// The network clock: one instance is the time master, whose network time is the samples it has
// processed over its sample rate; slaves ask it for its time once a second with a private 24-byte
// "#time" datagram and steer their own network time towards it with a proportional-integral
// correction applied once per audio block.
//
// Threads: step and the filter state belong to the audio thread. Replies reach it from the clock
// socket's thread through a fixed sample ring; requests are answered on the port manager's socket
// thread. The network time is an atomic word that those threads read. Roles chosen on the user
// interface thread are taken over by the next step. Where a slave sends its requests, its owner
// says when asked on the audio thread: the clock knows no ports.
#pragma once

#include "OscTimeTag.h"
#include "TUDPSocket.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

class OscNetClock {
public:
    enum State : int { kOff = 0, kMaster = 1, kSlave = 2 };
    enum StatusCode : int { kStatusNone = 0, kStatusOffsetOutOfRange = 1, kStatusTimeout = 2 };
    static constexpr std::size_t kDatagramSize = 24;
    static constexpr double kMaxOffset = 0.1;
    static constexpr double kIntegralFactor = 0.1;
    static constexpr double kGain = 1.0;
    static constexpr double kRequestInterval = 1.0;
    static constexpr int kMissedLimit = 5;

    struct Status {
        bool locked;
        bool active;
        int code;
        double halfRoundTrip;
    };

    // The time master's address for a slave's request (audio thread, without allocating or
    // locking); false while there is none.
    using MasterLookup = bool (*)(void* user, UdpAddress& master);

    // Without a lookup a slave sends no requests.
    explicit OscNetClock(MasterLookup master = nullptr, void* user = nullptr);
    ~OscNetClock();
    OscNetClock(const OscNetClock&) = delete;
    OscNetClock& operator=(const OscNetClock&) = delete;

    // Opens the clock's own unbound socket once; false when it fails.
    bool openSocket();

    // Role changes (any thread); the next step takes them over.
    void reset() { mRequested.store(kOff, std::memory_order_release); }
    void becomeMaster() { mRequested.store(kMaster, std::memory_order_release); }
    void becomeSlave() { mRequested.store(kSlave, std::memory_order_release); }

    // Once per audio block.
    void step(std::uint32_t samples, double rate);

    // A datagram received by the port manager's socket: true when it is a clock datagram (a master
    // answers requests).
    bool onRequest(const UdpAddress& from, const unsigned char* bytes, std::size_t length);
    // The clock socket's receive callback: reads the waiting replies.
    void onReply();
    // A reply as the clock socket receives it (t3 is taken now); false when it was not taken.
    bool onReplyBytes(const unsigned char* bytes, std::size_t length);

    // 1 (immediately) when off or an unlocked slave; else (seconds + network time) as a tag.
    OscTimeTag timeTagOrNow(double seconds) const;
    // Every packet is due when off; else (seconds + network time) as a tag.
    OscTimeTag toTimeTag(double seconds) const;
    bool takeActive() { return mActive.exchange(false, std::memory_order_acq_rel); }
    Status status() const;
    int state() const { return mState.load(std::memory_order_acquire); }
    double networkTime() const { return mNetworkTime.load(std::memory_order_acquire); }
    // 1 + correction / block duration for a locked slave, else 1.
    double speed() const;

    // The clock datagram of kind (1 request, 0 reply) with its two tags.
    static void WriteDatagram(unsigned char* out, int kind, OscTimeTag t1, OscTimeTag t2);
    static bool IsClockDatagram(const unsigned char* bytes, std::size_t length);
    static OscTimeTag ToTag(double seconds);

private:
    static void ReplyCallback(void* self) { static_cast<OscNetClock*>(self)->onReply(); }
    void applyRequestedState();
    void clear();
    void sendTime(const UdpAddress& to, int kind, OscTimeTag t1, OscTimeTag t2);
    void requestFromMaster();

    MasterLookup mMaster;
    void* mMasterUser;
    std::atomic<int> mState{kOff};
    std::atomic<int> mRequested{kOff};
    std::uint64_t mSampleCounter = 0;
    double mSampleRate = 0.0;
    std::atomic<double> mNetworkTime{0.0};
    std::atomic<double> mSmoothedOffset{0.0};
    std::atomic<double> mSmoothedHalfRoundTrip{0.0};
    std::atomic<bool> mLocked{false};
    std::atomic<bool> mActive{false};
    std::atomic<int> mStatus{kStatusNone};
    TUDPSocket mSocket;

    struct Sample {
        double t1, t2, t3;
    };
    static constexpr std::uint32_t kSampleRing = 64;
    std::array<Sample, kSampleRing> mSamples{};
    std::atomic<std::uint32_t> mSampleRead{0};
    std::atomic<std::uint32_t> mSampleWrite{0};

    double mIntegral = 0.0;
    double mBlockDuration = 0.0;
    std::atomic<double> mCorrection{0.0};
    std::chrono::steady_clock::time_point mLastRequest{};
    double mLastHalfRoundTrip = 0.02;
    int mMissed = 0;
};
