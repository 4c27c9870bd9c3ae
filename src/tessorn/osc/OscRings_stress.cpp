// The port manager's rings under threads: a socket side hands datagrams in, the user interface
// side queues packets on channel 1, changes listeners and takes learnt peers, and the audio side
// delivers, schedules and sends, all at once. Nothing is lost but what a full ring drops, and every
// buffer comes back to the pool.
#include "OscNetwork.h"
#include "OscPacketWriter.h"
#include "TOSCPortManager.h"
#include "TUDPSocket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

std::vector<unsigned char> Packet(const char* address, const char* text) {
    std::vector<unsigned char> bytes(128);
    OscPacketWriter w;
    w.begin(bytes.data(), bytes.size());
    w.beginMessage(address, 1);
    w.addString(text);
    EXPECT_TRUE(w.endMessage());
    bytes.resize(w.length());
    return bytes;
}

struct Counter {
    std::atomic<int> heard{0};
    static bool Listen(void* user, OscMessage&) {
        static_cast<Counter*>(user)->heard.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
};

int CountSent(void* user, const unsigned char*, std::size_t length, const OscPeerAddress&) {
    static_cast<std::atomic<int>*>(user)->fetch_add(1, std::memory_order_relaxed);
    return static_cast<int>(length);
}

} // namespace

TEST(OscRingsStress, SocketInterfaceAndAudioSidesRunAgainstEachOther) {
    TOSCPortManager manager;
    OscNetwork& network = OscNetwork::AttachTo(manager);
    manager.SetAudioRunning(true);
    OscPort* peer = manager.GetPortList().update(TStr("peer"), OscPeerAddress{0x7F000001, 9000});
    Counter counter;
    network.addMessageListener(&Counter::Listen, &counter);

    const auto value = Packet("/value", "x");
    const auto pong = Packet("/__PONG", "learnt");
    UdpAddress from;
    from.address = 0x7F000001;
    from.port = 9100;

    std::atomic<bool> stop{false};
    std::atomic<int> taken{0};
    std::atomic<int> queued{0};
    std::atomic<int> sent{0};
    std::atomic<int> learnt{0};

    std::thread socketSide([&] {
        for (int i = 0; i < 200000 && !stop.load(); ++i) {
            const auto& bytes = i % 50 == 0 ? pong : value;
            if (network.takeDatagram(from, bytes.data(), bytes.size()) && &bytes == &value)
                taken.fetch_add(1);
            if (i % 64 == 0) std::this_thread::yield();
        }
    });
    std::thread interfaceSide([&] {
        int round = 0;
        while (!stop.load()) {
            if (manager.sendFloat(1, peer, "/panel", 0.5f) != 0) queued.fetch_add(1);
            learnt.fetch_add(manager.ApplyPeerUpdates());
            if (++round % 100 == 0) {
                network.removeMessageListener(&Counter::Listen, &counter);
                network.addMessageListener(&Counter::Listen, &counter);
            }
            std::this_thread::yield();
        }
    });
    // The audio side: blocks of 64 frames.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until) {
        for (uint32_t frame = 0; frame < 64; ++frame)
            network.DeliverFrame(frame, 44100.0);
        network.advance(64, 44100.0);
        network.ring(1).flush(&CountSent, &sent);
        network.ring(0).flush(&CountSent, &sent);
    }
    stop.store(true);
    socketSide.join();
    interfaceSide.join();
    // The last datagrams still waiting are delivered.
    for (int block = 0; block < 3; ++block) {
        for (uint32_t frame = 0; frame < 64; ++frame)
            network.DeliverFrame(frame, 44100.0);
        network.advance(64, 44100.0);
    }
    learnt.fetch_add(manager.ApplyPeerUpdates());
    network.ring(1).flush(&CountSent, &sent);

    EXPECT_GT(taken.load(), 0);
    // Listeners removed and added again may miss a message in between, never count one twice.
    EXPECT_LE(counter.heard.load(), taken.load());
    EXPECT_GT(counter.heard.load(), 0);
    EXPECT_EQ(sent.load(), queued.load());
    EXPECT_GT(learnt.load(), 0);
    EXPECT_EQ(network.freeBuffers(), OscNetwork::kIncomingSlots + OscNetwork::kScheduleRoom + 32);
}

// The user interface opens and closes the port, switches the clock's role and reads the network
// time while the audio thread runs blocks that send through the socket: a closed socket is
// released only after the block that may be sending through it (the sanitizers report any use
// after its release), and roles change at the audio thread's next tick.
TEST(OscRingsStress, ClosingWaitsForTheBlockThatSendsThroughTheSocket) {
    ASSERT_TRUE(NetStartup());
    TOSCPortManager manager;
    OscNetwork& network = OscNetwork::AttachTo(manager);
    manager.SetAudioRunning(true);
    // A peer that never reads: what arrives stays in its buffer or is dropped.
    TUDPSocket peer;
    UdpAddress loopback;
    loopback.SetSpecial(1, 0);
    ASSERT_EQ(peer.open(&loopback, nullptr, nullptr), 0);
    OscPort* entry = manager.GetPortList().update(
        TStr("peer"), OscPeerAddress{0x7F000001, static_cast<uint16_t>(peer.localPort())});

    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::thread audio([&] {
        while (!stop.load()) {
            for (uint32_t frame = 0; frame < 64; ++frame)
                network.DeliverFrame(frame, 44100.0);
            network.Tick(64, 44100.0);
            blocks.fetch_add(1, std::memory_order_relaxed);
        }
    });
    int cycles = 0;
    bool opened = true;
    // Read here as the OSC window reads it, while the audio thread steps it.
    [[maybe_unused]] double timeSeen = 0.0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until) {
        if (!network.Open(0)) {
            opened = false;
            break;
        }
        network.SetClockState(cycles % 2 == 0 ? OscNetClock::kMaster : OscNetClock::kOff);
        // A full ring keeps the audio thread sending for a while.
        for (int i = 0; i < 127; ++i)
            manager.sendFloat(1, entry, "/panel", 0.5f);
        timeSeen += network.clock().networkTime();
        network.Close();
        ++cycles;
    }
    stop.store(true);
    audio.join();
    peer.close();
    ASSERT_TRUE(opened);
    EXPECT_GT(cycles, 10);
    EXPECT_GT(blocks.load(), cycles) << "the audio thread ran throughout";
    EXPECT_FALSE(network.IsOpen());
}
