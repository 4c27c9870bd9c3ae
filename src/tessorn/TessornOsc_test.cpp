// The controller's OSC work as the program runs it: the bridge gives the ensemble's port manager
// the controller's network side, the port manager's audio-running flag follows the run switch, and
// the user-interface timer takes over what the audio thread queued from real datagrams (peers that
// answered, addresses not yet known).

#include "TessornAudioBridge.h"

#include "BridgeTestSupport_test.h"
#include "MessageRecorder.h"
#include "OfflineEngineHost.h"
#include "OscNetwork.h"
#include "OscPacketWriter.h"
#include "TAudioIO.h"
#include "TEnsCom.h"
#include "TEnsemble.h"
#include "TOSCPortManager.h"
#include "TTessorn.h"
#include "TessornOsc.h"
#include "FreeUdpPort_test.h"
#include "TUDPSocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using tessorn::testing::clearRecordedMessages;
using tessorn::testing::recordedMessages;

// A controller that counts the reloads of its properties window.
class PropertiesController : public TTessorn {
public:
    void RefreshProperties(TSModul* module) override {
        if (module == nullptr) ++reloads;
    }
    int reloads = 0;
};

class ControllerOsc : public ::testing::Test {
protected:
    void SetUp() override {
        auto owned = std::make_unique<PropertiesController>();
        ASSERT_TRUE(owned->CreateEnsemble());
        ensemble = owned->GetAttachedEnsemble();
        TAudioIO& audio = TAudioIO::AttachNew(*ensemble);
        bridge = std::make_unique<TessornAudioBridge>(std::move(owned), audio);
        controller = static_cast<PropertiesController*>(bridge->controller());
        ports = ensemble->GetOSCPortManager();
        QX::AB::InterfaceKSA* ksa = bridge->getInterfaceKSA();
        ksa->setSettingsStore(store.get());
        store->writeString(ksa->settingName("AudioDevice").c_str(), "Test Device", false);
        store->writeInt(ksa->settingName("OutputChannel 0").c_str(), 0, false);
        ASSERT_TRUE(bridge->open(0));
        clearRecordedMessages();
    }
    void TearDown() override {
        ensemble->GetEnsCom()->StopOsc();
        bridge.reset();
    }

    // Blocks and timer ticks until done answers true (at most two seconds).
    bool RunUntil(const std::function<bool()>& done) {
        abtest::TestAudioDevice& device = *abtest::rig().audio[0];
        for (int i = 0; i < 200; ++i) {
            device.run(441, ++mBlocks * 10);
            ensemble->OnTimer();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    abtest::ScopedRig rig;
    std::unique_ptr<QX::GP::Registry> store = abtest::TestStore();
    std::unique_ptr<TessornAudioBridge> bridge;
    PropertiesController* controller = nullptr;
    TEnsemble* ensemble = nullptr;
    TOSCPortManager* ports = nullptr;
    std::uint64_t mBlocks = 0;
};

// One datagram from a peer's own socket to the port manager's.
void SendFrom(TUDPSocket& peer, uint16_t to, const char* address, const char* text, int floats) {
    unsigned char bytes[256];
    OscPacketWriter writer;
    writer.begin(bytes, sizeof bytes);
    writer.beginMessage(address, (text != nullptr ? 1 : 0) + floats);
    if (text != nullptr) writer.addString(text);
    for (int i = 0; i < floats; ++i)
        writer.addFloat(0.25f * static_cast<float>(i + 1));
    ASSERT_TRUE(writer.endMessage());
    UdpAddress target;
    target.SetSpecial(1, to);
    ASSERT_EQ(peer.sendTo(bytes, writer.length(), target), static_cast<int>(writer.length()));
}

TEST_F(ControllerOsc, TheBridgeGivesThePortManagerItsNetworkAndOscFollowsTheRunSwitch) {
    ASSERT_NE(dynamic_cast<OscNetwork*>(ports->GetNetwork()), nullptr);
    // The device runs: the timer tells the port manager.
    ASSERT_TRUE(controller->IsAudioRunning());
    ensemble->OnTimer();
    EXPECT_TRUE(ports->IsAudioRunning());
    controller->StopAudio();
    EXPECT_FALSE(ports->IsAudioRunning());
    ensemble->OnTimer();
    EXPECT_FALSE(ports->IsAudioRunning());
    controller->StartAudio();
    EXPECT_TRUE(ports->IsAudioRunning());

    // The sync switches: on sets the mode (the slave modes ask for a resync), off sets mode 0.
    TTessorn& c = *controller;
    const std::function<bool(bool)> switches[] = {[&c](bool on) { return c.SetOscNetSyncState1(on); },
                                                  [&c](bool on) { return c.SetOscNetSyncState2(on); },
                                                  [&c](bool on) { return c.SetOscNetSyncState3(on); },
                                                  [&c](bool on) { return c.SetOscNetSyncState4(on); }};
    for (int32_t mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        ports->mResync.store(false);
        EXPECT_TRUE(switches[mode - 1](true));
        EXPECT_EQ(ports->mNetworkSync, mode);
        EXPECT_EQ(ports->mResync.load(), mode == 2 || mode == 4);
        EXPECT_FALSE(switches[mode - 1](false));
        EXPECT_EQ(ports->mNetworkSync, 0);
    }
}

TEST_F(ControllerOsc, TheTimerEntersAnsweringPeersAndTheAddressesThatAudioMet) {
    const uint16_t local = FreeUdpPort();
    ports->setLocalIdent(TStr("Here"));
    ports->setLocalPort(local);
    controller->StartAudio();
    ASSERT_TRUE(ensemble->GetEnsCom()->StartOsc());
    ASSERT_EQ(ports->getLocalPort(), local);

    TUDPSocket peer;
    UdpAddress peerAddress;
    peerAddress.SetSpecial(1, FreeUdpPort());
    ASSERT_EQ(peer.open(&peerAddress, nullptr, nullptr), 0);

    // A pong: the peer is in the list only after a timer tick took it from the audio thread.
    SendFrom(peer, local, "/__PONG", "There", 0);
    ASSERT_TRUE(RunUntil([&] { return ports->GetPortList().find(TStr("There")) != nullptr; }));
    const OscPeerAddress learnt = ports->GetPortList().find(TStr("There"))->GetAddress();
    EXPECT_EQ(learnt.address, 0x7F000001u);
    EXPECT_EQ(learnt.port, peerAddress.port);

    // An unknown address with a value becomes an OSC source on the timer, which reloads the
    // properties window; one without values makes nothing.
    SendFrom(peer, local, "/nothing", nullptr, 0);
    SendFrom(peer, local, "/fader", nullptr, 2);
    TEnsCom& com = *ensemble->GetEnsCom();
    ASSERT_TRUE(RunUntil([&] { return com.FindConnection(TStr("/fader")) != nullptr; }));
    EXPECT_EQ(com.FindConnection(TStr("/fader"))->GetWord(), 2);
    EXPECT_EQ(com.FindConnection(TStr("/nothing")), nullptr);
    EXPECT_EQ(controller->reloads, 1);

    // With every slot taken the message comes once per address, through the sink.
    for (int i = com.GetConnectionCount(); i < TEnsCom::kMaxConnections; ++i)
        ASSERT_NE(com.AddConnection(TStr("/taken%d", i), 1), nullptr);
    for (int i = 0; i < 3; ++i)
        SendFrom(peer, local, "/late", nullptr, 1);
    SendFrom(peer, local, "/__PONG", "Last", 0);
    ASSERT_TRUE(RunUntil([&] { return ports->GetPortList().find(TStr("Last")) != nullptr; }));
    ensemble->OnTimer();
    ASSERT_EQ(recordedMessages().size(), 1u);
    EXPECT_EQ(recordedMessages()[0].text, "Too many OSC connections (max. 64)");
    EXPECT_EQ(com.FindConnection(TStr("/late")), nullptr);
}

// An instance of the program without a device: a controller with its ensemble and the OSC
// network, and the ensemble's audio controller driven by the offline host. OSC runs on the port.
struct OscInstance {
    explicit OscInstance(uint16_t port) : port(port) {
        controller->SetOscNetworkMaker(&MakeOscNetwork);
        EXPECT_TRUE(controller->CreateEnsemble());
        ensemble = controller->GetAttachedEnsemble();
        ports = ensemble->GetOSCPortManager();
        network = dynamic_cast<OscNetwork*>(ports->GetNetwork());
        audio = &TAudioIO::AttachNew(*ensemble);
        host = std::make_unique<OfflineEngineHost>(*audio);
        host->SetRunning(true);
        // The offline host stands for the device, whose run switch the port manager follows.
        ports->SetAudioRunning(true);
        ports->setLocalPort(port);
        EXPECT_TRUE(ensemble->GetEnsCom()->StartOsc());
    }
    ~OscInstance() {
        ensemble->GetEnsCom()->StopOsc();
        host.reset();
    }
    double Time() const { return network->clock().networkTime(); }

    uint16_t port;
    std::unique_ptr<TTessorn> controller = std::make_unique<TTessorn>();
    TEnsemble* ensemble = nullptr;
    TOSCPortManager* ports = nullptr;
    OscNetwork* network = nullptr;
    TAudioIO* audio = nullptr;
    std::unique_ptr<OfflineEngineHost> host;
};

constexpr int kPacedBlock = 441; // 10 ms at 44100 Hz

// Both instances render a block each 10 ms of the wall clock; after every pair of blocks, each.
void RunPaced(OscInstance& a, OscInstance& b, int blocks, const std::function<void(int)>& each = {}) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < blocks; ++i) {
        a.host->RenderBlock(kPacedBlock);
        b.host->RenderBlock(kPacedBlock);
        if (each) each(i);
        std::this_thread::sleep_until(start + std::chrono::milliseconds(10 * (i + 1)));
    }
}

// What the receiver's listener saw of a timed bundle: its due time, and the frame and block start
// time at which it came.
struct BundleArrival {
    OscNetwork* network = nullptr;
    const TAudioIO* audio = nullptr;
    double due = -1.0;
    int frame = -1;
    double blockTime = 0.0;
    static bool Listen(void* user, OscMessage& message) {
        auto* self = static_cast<BundleArrival*>(user);
        if (std::string(message.address) != "/at") return false;
        self->due = static_cast<double>(message.timeTag) / 4294967296.0;
        self->frame = self->audio->GetCurrentFrame();
        self->blockTime = self->network->clock().networkTime();
        return true;
    }
};

TEST(OscNetworkClock, TwoInstancesOnLoopbackShareTheirTimeAndDeliverBundlesAtTheirFrame) {
    OscInstance master(FreeUdpPort());
    OscInstance slave(FreeUdpPort());
    ASSERT_TRUE(master.ports->isOpen() && slave.ports->isOpen());
    ASSERT_EQ(master.ensemble->GetSampleRate(), 44100);
    // The master's role as its OSC window sets it; the slave follows its peer "Master".
    master.network->SetClockState(OscNetClock::kMaster);
    master.controller->SetOscNetSyncState1(true);
    OscPort* masterEntry =
        slave.ports->GetPortList().update(TStr("Master"), OscPeerAddress{0x7F000001, master.port});
    slave.ports->setTimeMaster(masterEntry);
    slave.controller->SetOscNetSyncState2(true);

    // Requests go once a second: within three the slave has locked onto the master's time.
    RunPaced(master, slave, 300);
    EXPECT_TRUE(slave.network->clock().status().locked);
    EXPECT_TRUE(slave.network->clock().status().active);
    EXPECT_NEAR(slave.Time(), master.Time(), 0.02);

    // The master jumps 0.15 s ahead: the slave's next reply is out of range and its time jumps.
    master.host->RenderBlock(6615);
    bool jumped = false;
    bool outOfRange = false;
    double before = slave.Time();
    RunPaced(master, slave, 150, [&](int) {
        const double now = slave.Time();
        if (now - before > 0.1) jumped = true;
        if (slave.network->clock().status().code == OscNetClock::kStatusOffsetOutOfRange) outOfRange = true;
        before = now;
    });
    EXPECT_TRUE(jumped);
    EXPECT_TRUE(outOfRange);
    EXPECT_NEAR(slave.Time(), master.Time(), 0.02);
    RunPaced(master, slave, 150);
    ASSERT_TRUE(slave.network->clock().status().locked);

    // A bundle stamped to fall due 5 ms into a block the receiver has yet to start (the delay covers
    // the send after the master's next block and the receiver's scheduling after one of its own):
    // it arrives inside the block, at the first frame whose network time reaches its tag.
    BundleArrival arrival{slave.network, slave.audio};
    slave.network->addMessageListener(&BundleArrival::Listen, &arrival);
    OscPort* slaveEntry =
        master.ports->GetPortList().update(TStr("Slave"), OscPeerAddress{0x7F000001, slave.port});
    const float value = 1.0f;
    master.ports->sendValues(1, slaveEntry, "/at", 0.045, 1, &value);
    RunPaced(master, slave, 10);
    slave.network->removeMessageListener(&BundleArrival::Listen, &arrival);
    ASSERT_GE(arrival.due, 0.0) << "the bundle did not arrive";
    const double rate = 44100.0;
    EXPECT_GT(arrival.frame, 0);
    EXPECT_GE(arrival.blockTime + arrival.frame / rate, arrival.due - 1e-6);
    EXPECT_LT(arrival.blockTime + (arrival.frame - 1) / rate, arrival.due);
}

} // namespace
