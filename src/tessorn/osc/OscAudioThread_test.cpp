// The audio thread's share of OSC (delivery frame by frame and the tick after each block) takes no
// memory, no lock and no wait. The test program links the audio thread's probe, which counts the
// allocations (and on the host the locks and waits) of a thread marked as the audio thread, and
// drives a port manager's network with real traffic from a peer on loopback while such a thread
// runs the blocks.
#include "AudioThreadProbe.h"
#include "OscNetwork.h"
#include "OscPacketWriter.h"
#include "TEnsCom.h"
#include "TEnsemble.h"
#include "TOSCPortManager.h"
#include "FreeUdpPort_test.h"
#include "TUDPSocket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using tessorn::testing::AudioThreadCounts;
using tessorn::testing::CountsLocksAndWaits;
using tessorn::testing::MarkAudioThread;
using tessorn::testing::TakeAudioThreadCounts;

namespace {

void Send(TUDPSocket& peer, uint16_t port, const char* address, const char* text, int floats,
          OscTimeTag tag = 0) {
    unsigned char bytes[256];
    OscPacketWriter writer;
    writer.begin(bytes, sizeof bytes);
    if (tag != 0) writer.beginBundle(tag);
    writer.beginMessage(address, (text != nullptr ? 1 : 0) + floats);
    if (text != nullptr) writer.addString(text);
    for (int i = 0; i < floats; ++i)
        writer.addFloat(250.0f);
    ASSERT_TRUE(writer.endMessage());
    UdpAddress to;
    to.SetSpecial(1, port);
    peer.sendTo(bytes, writer.length(), to);
}

// A peer socket that counts what it receives on its own thread.
struct Peer {
    TUDPSocket socket;
    std::atomic<int> received{0};
    static void Receive(void* user) {
        auto* self = static_cast<Peer*>(user);
        unsigned char bytes[512];
        while (self->socket.receiveFrom(bytes, sizeof bytes, nullptr) >= 0)
            self->received.fetch_add(1);
    }
};

} // namespace

TEST(OscAudioThread, TickAndDeliveryTakeNoMemoryNoLockAndNoWait) {
    // The hooks see what a marked thread does.
    std::thread([] {
        MarkAudioThread(true);
        int* volatile memory = new int(1);
        delete memory;
        std::mutex lock;
        lock.lock();
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::microseconds(10));
        MarkAudioThread(false);
    }).join();
    const AudioThreadCounts seen = TakeAudioThreadCounts();
    EXPECT_GE(seen.allocations, 1);
    if (CountsLocksAndWaits()) {
        EXPECT_GE(seen.locks, 1);
        EXPECT_GE(seen.waits, 1);
    }

    TEnsemble ensemble;
    TOSCPortManager& ports = *ensemble.GetOSCPortManager();
    OscNetwork& network = OscNetwork::AttachTo(ports);
    const uint16_t local = FreeUdpPort();
    ASSERT_NE(local, 0);
    ports.setLocalPort(local);
    ports.SetAudioRunning(true);
    ASSERT_TRUE(ensemble.GetEnsCom()->StartOsc());
    network.SetClockState(OscNetClock::kMaster);

    Peer peer;
    UdpAddress peerAddress;
    peerAddress.SetSpecial(1, FreeUdpPort());
    ASSERT_EQ(peer.socket.open(&peerAddress, &Peer::Receive, &peer), 0);
    OscPort* entry = ports.GetPortList().update(TStr("Peer"), OscPeerAddress{0x7F000001, peerAddress.port});
    ASSERT_NE(entry, nullptr);

    // The audio thread: blocks of 64 frames, each frame delivered, then the tick; the tempo and
    // a value go out from it as the engine and an OSC Send would send them.
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        MarkAudioThread(true);
        const float value = 0.5f;
        while (!stop.load()) {
            for (std::uint32_t frame = 0; frame < 64; ++frame)
                network.DeliverFrame(frame, 44100.0);
            if (blocks.load() % 8 == 0) {
                ports.setTempo(120.0);
                ports.sendValues(0, entry, "/value", 0.0, 1, &value);
            }
            network.Tick(64, 44100.0);
            blocks.fetch_add(1);
            MarkAudioThread(false);
            std::this_thread::yield();
            MarkAudioThread(true);
        }
        MarkAudioThread(false);
    });

    // The peer's traffic: pings, pongs, tempo, realtime, known and unknown addresses, bundles due
    // now and a little later.
    for (int round = 0; round < 40; ++round) {
        Send(peer.socket, local, "/__PING", nullptr, 0);
        Send(peer.socket, local, "/__PONG", "Other", 0);
        Send(peer.socket, local, "/__BPM", nullptr, 1);
        Send(peer.socket, local, "/__REALTIME", nullptr, 1);
        Send(peer.socket, local, "/unknown", nullptr, 2);
        Send(peer.socket, local, "/later", nullptr, 1, network.clock().toTimeTag(0.002));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (blocks.load() < 400 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop.store(true);
    audio.join();

    EXPECT_EQ(TakeAudioThreadCounts(), AudioThreadCounts{});

    // The traffic went all the way: pongs and values reached the peer, the tempo and the peer
    // "Other" were taken, the unknown address was queued for the interface thread.
    EXPECT_GT(peer.received.load(), 40);
    double bpm = 0.0;
    EXPECT_TRUE(ports.takeReceivedTempo(bpm));
    EXPECT_EQ(bpm, 250.0);
    EXPECT_GE(ports.ApplyPeerUpdates(), 1);
    EXPECT_NE(ports.GetPortList().find(TStr("Other")), nullptr);
    EXPECT_EQ(ensemble.GetEnsCom()->ProcessQueuedAddresses(), 2) << "\"/unknown\" and \"/later\"";
    ensemble.GetEnsCom()->StopOsc();
}
