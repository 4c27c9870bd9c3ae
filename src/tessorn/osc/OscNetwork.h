// The port manager's network side: the UDP socket and its receive loop, the two send rings, the
// ring of received datagrams, the schedule of packets waiting for their time tag, the network
// clock and the listener lists through which received data reaches the clock, the port manager's
// own dispatcher and the other listeners.
//
// Threads: the socket thread takes a pool buffer per datagram and hands it to the audio thread
// through the incoming ring; the audio thread (Tick, DeliverFrame) schedules, delivers and gives
// the buffers back, and sends what the rings hold, without allocating or locking. Listener lists
// are published whole: a change builds a new list and swaps it in; old lists live until the
// network is destroyed.
#pragma once

#include "OscBundleQueue.h"
#include "OscListenerLists.h"
#include "OscMessage.h"
#include "OscNetClock.h"
#include "OscOutQueue.h"
#include "OscOversizeNotice.h"
#include "OscPacketPool.h"
#include "TEnsCom.h"
#include "TOSCPortManager.h"
#include "TUDPSocket.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class OscNetwork : public IOscNetwork {
public:
    static constexpr std::uint32_t kRingSlots = 128;
    static constexpr std::size_t kSlotBytes = 256;
    static constexpr std::uint32_t kIncomingSlots = 256;
    static constexpr std::size_t kScheduleRoom = 512;
    static constexpr std::size_t kDatagramBytes = 4096;
    static constexpr int kBroadcastTargets =
        TOSCPortManager::kLastBroadcastPort - TOSCPortManager::kFirstBroadcastPort + 1;
    // Packets due further ahead than this are refused.
    static constexpr double kHorizonSeconds = 60.0;

    using MessageListener = OscMessageListener;
    using DatagramListener = OscDatagramListener;

    explicit OscNetwork(TOSCPortManager& owner);
    // Makes the network side of a port manager and hands it over; the port manager owns it.
    static OscNetwork& AttachTo(TOSCPortManager& owner);
    ~OscNetwork() override;

    // IOscNetwork
    bool Open(std::uint16_t localPort) override;
    void Close() override;
    bool IsOpen() const override { return mLive.load(std::memory_order_acquire) != nullptr; }
    std::uint32_t LocalAddress() const override { return mLocalAddress.address; }
    bool Resolve(const char* host, int port, OscPeerAddress& address) override;
    std::int32_t QueueValues(std::int32_t channel, const OscPeerAddress& to, const char* address,
                             double delay, std::int32_t count, const float* values) override;
    void QueuePings() override;
    void SetClockState(std::int32_t state) override;
    double ClockSpeed() const override { return mClock.speed(); }
    std::uint64_t TimeTagOrNow(double seconds) const override { return mClock.timeTagOrNow(seconds); }
    void Tick(std::uint32_t samples, double rate) override;
    void DeliverFrame(std::uint32_t frame, double rate) override;
    void ShowPendingNotices() override { mOversize.showPending(); }
    void AddEnsembleListener(TEnsCom* com) override;
    void RemoveEnsembleListener(TEnsCom* com) override;
    // The message as TEnsCom reads it: the address and up to 16 numeric arguments.
    static void ReadValues(OscMessage& message, OscValues& values);

    void addMessageListener(MessageListener listener, void* user);
    void removeMessageListener(MessageListener listener, void* user);
    void addDatagramListener(DatagramListener listener, void* user);
    void removeDatagramListener(DatagramListener listener, void* user);

    // The port manager's own listener: "/__PING", "/__PONG" and "/__BPM".
    bool dispatch(OscMessage& message);

    // The tick's work (audio thread): the clock steps, the tempo goes into the rings, the rings are
    // sent through the socket (none: they keep what they hold) and the received datagrams go into
    // the schedule.
    void advance(std::uint32_t samples, double rate, TUDPSocket* socket = nullptr);
    // The receive callback of the socket (socket thread).
    void receiveLoop();
    // A received datagram as the receive loop hands it on (socket thread): the datagram listeners,
    // then the incoming ring when audio runs. False when it was dropped.
    bool takeDatagram(const UdpAddress& from, const void* bytes, std::size_t length);

    OscNetClock& clock() { return mClock; }
    OscOutQueue& ring(int channel) { return channel == 0 ? mRings[0] : mRings[1]; }
    const OscBundleQueue& schedule() const { return mSchedule; }
    std::uint32_t incomingWaiting() const;
    std::size_t freeBuffers() const { return mPool.freeCount(); }
    const UdpAddress& localAddress() const { return mLocalAddress; }
    int boundPort() const;

private:
    static void ReceiveCallback(void* self) { static_cast<OscNetwork*>(self)->receiveLoop(); }
    static bool DispatchListener(void* self, OscMessage& message) {
        return static_cast<OscNetwork*>(self)->dispatch(message);
    }
    static bool ClockListener(void* self, const UdpAddress& from, const unsigned char* bytes,
                              std::size_t length) {
        return static_cast<OscNetwork*>(self)->mClock.onRequest(from, bytes, length);
    }
    static bool EnsComListener(void* com, OscMessage& message);
    // The port manager's time master for the clock's requests.
    static bool TimeMaster(void* self, UdpAddress& master);
    static int SendThrough(void* socket, const unsigned char* bytes, std::size_t length,
                           const OscPeerAddress& to);
    bool init();
    void flushRings(TUDPSocket* socket);
    // The incoming ring's datagrams into the schedule (audio thread).
    void scheduleIncoming();
    // Finds the first frame of a block at which the earliest scheduled packet falls due, so that
    // the frames before it cost one comparison (audio thread, after every change of the schedule
    // or the network time).
    void findDueFrame(double rate);

    TOSCPortManager& mOwner;
    bool mInitialised = false;
    UdpAddress mLocalAddress;
    std::array<UdpAddress, kBroadcastTargets> mBroadcast{};
    OscPacketPool mPool;
    std::unique_ptr<TUDPSocket> mSocket;
    std::atomic<TUDPSocket*> mLive{nullptr};
    std::atomic<bool> mInTick{false};
    std::array<OscOutQueue, 2> mRings;
    std::array<OscDatagram, kIncomingSlots> mIncoming{};
    std::atomic<std::uint32_t> mIncomingRead{0};
    std::atomic<std::uint32_t> mIncomingWrite{0};
    OscBundleQueue mSchedule;
    static constexpr std::uint32_t kNeverDue = ~std::uint32_t{0};
    std::uint32_t mDueFrame = 0;
    double mDueRate = 0.0;
    OscNetClock mClock;
    OscMessageListenerList mMessageListeners;
    OscDatagramListenerList mDatagramListeners;
    OscOversizeNotice mOversize;
};
