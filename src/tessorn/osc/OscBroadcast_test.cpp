// Peers found by broadcast: pings go to 255.255.255.255 on every broadcast port, and a port
// manager on one of those ports answers with "/__PONG". Sending to the broadcast address reaches
// every machine of a real network, so this runs only inside the network namespace that the
// osc_broadcast_ping entry makes (testdata/in_network_namespace.sh: loopback up, the broadcast
// address routed to it), which sets TESSORN_OSC_NETNS.
#include "OscNetwork.h"
#include "TOSCPortManager.h"
#include "TUDPSocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

// A port manager with its network side open on a port, audio running.
struct BroadcastPeer {
    TOSCPortManager manager;
    OscNetwork* network = nullptr;

    BroadcastPeer(const char* identifier, int port) {
        network = &OscNetwork::AttachTo(manager);
        manager.setLocalIdent(TStr(identifier));
        manager.setLocalPort(port);
        manager.SetAudioRunning(true);
    }
    bool open() { return network->Open(manager.getLocalPort()); }
    // One block of 64 frames: delivery, then the tick that sends what the rings hold.
    void block() {
        for (uint32_t frame = 0; frame < 64; ++frame)
            manager.deliverFrame(frame, 44100.0);
        manager.tick(64, 44100.0);
    }
};

} // namespace

TEST(OscNetwork, BroadcastPingsFindThePeersOnTheBroadcastPorts) {
    if (std::getenv("TESSORN_OSC_NETNS") == nullptr)
        GTEST_SKIP() << "sends to 255.255.255.255: runs only in the network namespace of osc_broadcast_ping";
    int32_t firstPort = 0;
    int32_t lastPort = 0;
    TOSCPortManager::getBroadcastPorts(firstPort, lastPort);
    ASSERT_EQ(firstPort, 10000);
    ASSERT_EQ(lastPort, 10015);
    ASSERT_TRUE(NetStartup());
    // Both on broadcast ports, so each also hears its own ping and answers it; a third manager
    // outside the range hears no ping at all.
    BroadcastPeer first("first", 10003);
    BroadcastPeer second("second", 10015);
    BroadcastPeer outside("outside", 10016);
    ASSERT_TRUE(first.open());
    ASSERT_TRUE(second.open());
    ASSERT_TRUE(outside.open());

    auto runUntil = [&](BroadcastPeer& learner, const char* identifier) {
        for (int i = 0; i < 2000; ++i) {
            first.block();
            second.block();
            outside.block();
            learner.manager.ApplyPeerUpdates();
            if (learner.manager.GetPortList().find(TStr(identifier)) != nullptr) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    };

    first.manager.sendPings();
    ASSERT_TRUE(runUntil(first, "second"));
    // Let the rest of the exchange (our own pong, any late answer) arrive before judging.
    for (int i = 0; i < 100; ++i) {
        first.block();
        second.block();
        outside.block();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    first.manager.ApplyPeerUpdates();
    second.manager.ApplyPeerUpdates();
    outside.manager.ApplyPeerUpdates();
    EXPECT_EQ(first.manager.GetPortList().find(TStr("second"))->GetAddress(),
              (OscPeerAddress{0x7F000001, 10015}));
    EXPECT_EQ(first.manager.GetPortList().size(), 1)
        << "its own answer is not a peer; the outside one never heard";
    EXPECT_EQ(second.manager.GetPortList().size(), 0) << "answering a ping learns nothing";
    EXPECT_EQ(outside.manager.GetPortList().size(), 0);

    // The other way round.
    second.manager.sendPings();
    ASSERT_TRUE(runUntil(second, "first"));
    EXPECT_EQ(second.manager.GetPortList().find(TStr("first"))->GetAddress(),
              (OscPeerAddress{0x7F000001, 10003}));
    EXPECT_EQ(second.manager.GetPortList().size(), 1);

    first.network->Close();
    second.network->Close();
    outside.network->Close();
}
