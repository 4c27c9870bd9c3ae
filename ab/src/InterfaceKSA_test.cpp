#include "BridgeTestSupport_test.h"
#include "InterfaceKSA.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

namespace {

using abtest::Opened;

// The block's end in microseconds when it starts at startUs: the interface takes the block's
// start as the buffer time less the block's length in whole microseconds.
std::uint64_t EndOf(std::uint64_t startUs, int frames, int rate = 44100) {
    return startUs + 1000000ull * static_cast<std::uint64_t>(frames) / static_cast<std::uint64_t>(rate);
}

TEST(BridgeMidiInput, EventsLandOnTheirMillisecondFrame) {
    Opened o;
    ASSERT_TRUE(o.openStored("Test Device", {{0, 0}, {1, 1}}));
    const std::uint64_t start = 2000000; // the block starts at 2 s
    auto& midi = o.midi();
    midi.receive(0x90, 60, 100, start - 3000);  // older than the block: frame 0
    midi.receive(0x90, 62, 100, start + 5000);  // 5 ms in: 5 x 44.1 = frame 220
    midi.receive(0x90, 64, 100, start + 11000); // 11 ms: frame 485
    midi.receive(0x90, 65, 100, start + 12000); // after the block's 11.609 ms: next block
    QX::KSA::KSAMidiEvent sysex;                // a system exclusive slot is passed over
    static const std::uint8_t bytes[6] = {0xF0, 1, 2, 3, 4, 0xF7};
    sysex.length = 6;
    sysex.message.sysex = bytes;
    sysex.kind = QX::KSA::kKSAMidiSysex;
    midi.put(sysex);
    o.device().runMicro(512, EndOf(start, 512));
    auto& events = o.bridge->events;
    ASSERT_EQ(events.size(), 3u);
    const int frames[] = {0, 220, 485};
    const int keys[] = {60, 62, 64};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(events[static_cast<std::size_t>(i)].frame, frames[i]);
        EXPECT_EQ(events[static_cast<std::size_t>(i)].data.bytes[1], keys[i]);
        EXPECT_EQ(events[static_cast<std::size_t>(i)].kind, QX::AB::kMidiShort);
        EXPECT_EQ(events[static_cast<std::size_t>(i)].size,
                  static_cast<std::int32_t>(sizeof(QX::AB::MidiEvent)));
    }
    // The next block reads the event that was after the first one's end.
    o.device().runMicro(512, EndOf(start + 11609, 512));
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[3].data.bytes[1], 65);
    EXPECT_EQ(events[3].frame, 0);
}

TEST(BridgeMidiInput, SongPositionAndClockReachTheFollower) {
    Opened o;
    ASSERT_TRUE(o.openStored("Test Device", {{0, 0}}));
    o.midi().receive(0xF2, 64, 0, 1000); // 64 sixteenths
    o.device().runMicro(512, EndOf(0, 512));
    EXPECT_EQ(o.ksa()->midiClock().storedSongPosition(), 384);
    o.midi().receive(0xFA, 0, 0, 12000);
    o.device().runMicro(512, EndOf(11609, 512));
    EXPECT_TRUE(o.ksa()->midiClock().isPlaying());
    EXPECT_EQ(o.ksa()->midiClock().clocks(), 384);
    // The instrument still reads the real-time messages of the block after the follower did.
    EXPECT_EQ(o.bridge->events.size(), 2u);
}

TEST(BridgeSettings, ValueNamesCarryThePrefixAndTheInstance) {
    abtest::ScopedRig rig;
    auto first = std::make_unique<abtest::TestBridge>();
    auto second = std::make_unique<abtest::TestBridge>();
    const int instance = first->getInterfaceKSA()->instance();
    EXPECT_EQ(second->getInterfaceKSA()->instance(), instance + 1);
    // A bridge made after the first is gone takes its number again.
    first.reset();
    auto third = std::make_unique<abtest::TestBridge>();
    EXPECT_EQ(third->getInterfaceKSA()->instance(), instance);
    EXPECT_EQ(QX::AB::InterfaceKSA::settingName(0, "AudioDevice"), "AB AudioDevice");
    EXPECT_EQ(QX::AB::InterfaceKSA::settingName(0, "OutputChannel 0"), "AB OutputChannel 0");
    EXPECT_EQ(second->getInterfaceKSA()->settingName("AudioDevice"),
              "AB " + std::to_string(instance + 1) + " AudioDevice");
}

TEST(BridgeSettings, OkStoresTheDeviceAndLoadOpensItAgain) {
    Opened o;
    auto* ksa = o.ksa();
    const std::int32_t id = ksa->audioDevices().at(0);
    ASSERT_TRUE(ksa->selectDevice(id, true));
    const std::int32_t outputs[2] = {1, 0};
    ksa->applyRouting(id, outputs, 2, 1);
    ksa->setLatency(id, 25);
    ksa->saveSettings();
    std::string name;
    int channel = 0, latency = 0;
    auto* store = o.store_();
    store->readString(ksa->settingName("AudioDevice").c_str(), "", &name, QX::GP::kScopeUser);
    store->readInt(ksa->settingName("OutputChannel 0").c_str(), -5, &channel, QX::GP::kScopeUser);
    store->readInt(ksa->settingName("Latency").c_str(), -5, &latency, QX::GP::kScopeUser);
    EXPECT_EQ(name, "Test Device");
    EXPECT_EQ(channel, 1);
    EXPECT_EQ(latency, 25);
    // Both device ports stream, crossed over.
    ASSERT_TRUE(ksa->loadSettings());
    EXPECT_EQ(ksa->routing(1)[0], 1);
    EXPECT_EQ(ksa->routing(1)[1], 0);
    EXPECT_TRUE(o.device().ports.outputs[0].streams());
    EXPECT_TRUE(o.device().ports.outputs[1].streams());
    EXPECT_TRUE(o.device().primed);
    EXPECT_EQ(o.device().latency, 25);
}

// The store the settings tests read is empty though an earlier run of the same test wrote to it
// (under Windows the store outlives the test program: a routing stored by one run's OK was read as
// the stored routing of the next).
TEST(BridgeSettings, EachTestStartsFromAnEmptyStoreThoughAnEarlierRunWroteToIt) {
    abtest::TestStore()->writeInt("AB OutputChannel 5", 0, false);
    int value = 7;
    EXPECT_FALSE(abtest::TestStore()->readInt("AB OutputChannel 5", -1, &value, QX::GP::kScopeUser));
    EXPECT_EQ(value, -1);
}

TEST(BridgeSettings, StoredValuesOutOfRangeAreNotUsed) {
    Opened o;
    o.storeInt("OutputChannel 0", 40);
    o.storeInt("OutputChannel 1", -7);
    o.storeInt("OutputChannel 2", 31);
    o.storeInt("OutputChannel 3", 1);
    o.storeInt("InputChannel 0", 1 << 30);
    o.storeInt("Latency", -3);
    o.storeInt("SampleRate", -44100);
    o.storeInt("MidiOutPort 0", 77);
    ASSERT_TRUE(o.openStored("Test Device", {}));
    const std::int32_t* out = o.ksa()->routing(1);
    EXPECT_EQ(out[0], -1);
    EXPECT_EQ(out[1], -1);
    EXPECT_EQ(out[2], 31);
    EXPECT_EQ(out[3], 1);
    EXPECT_EQ(o.ksa()->routing(0)[0], -1);
    EXPECT_EQ(o.device().latency, 10);
    EXPECT_EQ(o.device().sampleRate, 44100);
    EXPECT_EQ(o.ksa()->midiPorts(1)[0], 1);
    // Only device port 1 streams; a block runs without touching anything out of range.
    EXPECT_FALSE(o.device().ports.outputs[0].streams());
    EXPECT_TRUE(o.device().ports.outputs[1].streams());
    o.device().run(64, 1000);
    EXPECT_EQ(o.bridge->blocks.size(), 1u);
}

TEST(BridgeSettings, AMissingOrRefusingDeviceOpensNothing) {
    struct Case {
        const char* stored;
        bool refuse;
    };
    const Case cases[] = {{"", false}, {"No Such Device", false}, {"Test Device", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Opened o;
        o.device().failAcquire = c.refuse;
        EXPECT_FALSE(o.openStored(c.stored, {{0, 0}}));
        EXPECT_EQ(o.ksa()->audioDevice(), -1);
        EXPECT_FALSE(o.bridge->isProcessing());
    }
}

TEST(BridgeRouting, DeviceChannelsMeetInstrumentChannelsByNumber) {
    Opened o;
    // Instrument outputs 0 and 5 on device channel 1, output 2 on channel 0; output 3 routed but
    // switched off: its device channel is silenced.
    ASSERT_TRUE(o.openStored("Test Device", {{0, 1}, {5, 1}, {2, 0}}));
    o.bridge->render = [](int c, int) { return 0.1f * static_cast<float>(c + 1); };
    o.device().run(32, 1000);
    const float* const* routed = o.bridge->routedOut;
    ASSERT_NE(routed, nullptr);
    EXPECT_EQ(routed[1], nullptr); // unrouted
    EXPECT_NE(routed[0], nullptr);
    EXPECT_EQ(routed[0], routed[5]);
    EXPECT_NE(routed[2], nullptr);
    EXPECT_NE(routed[2], routed[0]);
    EXPECT_FLOAT_EQ(o.device().output[0].back(), 0.3f); // instrument output 2
    EXPECT_FLOAT_EQ(o.device().output[1].back(), 0.6f); // output 5 wrote last

    o.bridge->setChannelDisabled(1, 2, true);
    o.device().run(32, 2000);
    EXPECT_EQ(o.bridge->routedOut[2], nullptr);
    EXPECT_FLOAT_EQ(o.device().output[0].back(), 0.0f);
}

TEST(BridgeMidiOutput, MessagesLeaveWithTheirLengthByStatus) {
    Opened o;
    const std::int32_t ports[2] = {1, 0};
    o.ksa()->applyMidiPorts(o.ksa()->midiDevice(), ports, 2, 1);
    struct Case {
        std::uint8_t status;
        int port;
        int length; // 0: nothing sent
    };
    const Case cases[] = {{0x90, 0, 3}, {0xC5, 0, 2}, {0xD0, 0, 2}, {0xF8, 0, 1}, {0xFA, 0, 1},
                          {0xFC, 0, 1}, {0xF2, 0, 3}, {0xF1, 0, 2}, {0xF0, 0, 0}, {0xF7, 0, 0},
                          {0x40, 0, 0}, {0x90, 1, 0}, {0x90, 99, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        o.midi().sent.clear();
        QX::AB::MidiEvent e;
        e.data.bytes[0] = c.status;
        e.data.bytes[1] = 5;
        e.port = c.port;
        o.bridge->sendMidiEvent(&e);
        if (c.length == 0) {
            EXPECT_TRUE(o.midi().sent.empty());
            continue;
        }
        ASSERT_EQ(o.midi().sent.size(), 1u);
        EXPECT_EQ(o.midi().sent[0].length, c.length);
        EXPECT_EQ(o.midi().sent[0].bytes[0], c.status);
    }
}

// Output from inside a block reaches the MIDI device during that block, and a message sent from
// the user-interface thread between two blocks stands between theirs: one order for both threads,
// with no idle call.
TEST(BridgeMidiOutput, TheAudioThreadSendsWithinItsBlockInOrderWithTheUserInterface) {
    Opened o;
    ASSERT_TRUE(o.openStored("Test Device", {{0, 0}}));
    const std::int32_t ports[1] = {1};
    o.ksa()->applyMidiPorts(o.ksa()->midiDevice(), ports, 1, 1);
    const auto send = [&](std::uint8_t status) {
        QX::AB::MidiEvent e;
        e.data.bytes[0] = status;
        o.bridge->sendMidiEvent(&e);
    };
    std::uint8_t fromBlock = 0xFA;
    o.bridge->work = [&] { send(fromBlock); };
    o.device().run(64, 1000);
    ASSERT_EQ(o.midi().sent.size(), 1u);
    send(0xFC);
    fromBlock = 0xF8;
    o.device().run(64, 2000);
    const std::uint8_t expected[] = {0xFA, 0xFC, 0xF8};
    ASSERT_EQ(o.midi().sent.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(o.midi().sent[i].bytes[0], expected[i]) << i;
        EXPECT_EQ(o.midi().sent[i].length, 1);
    }
    o.bridge->deviceIdle(); // nothing was held back for the idle hook
    EXPECT_EQ(o.midi().sent.size(), std::size(expected));
}

} // namespace

namespace {

TEST(BridgeDevices, ListsPortCountsAndSingleFlagWrites) {
    Opened o;
    std::vector<std::int32_t> audio{99}, midi{99};
    ASSERT_EQ(o.ksa()->fillAudioDeviceList(audio), 0);
    ASSERT_EQ(o.ksa()->fillMidiDeviceList(midi), 0);
    EXPECT_EQ(audio, o.ksa()->audioDevices());
    EXPECT_FALSE(audio.empty());
    EXPECT_EQ(midi.size(), 1u);
    const std::int32_t id = audio[0];
    auto& ports = o.device().ports;
    ASSERT_EQ(QX::KSA::acquire(id, 1), 0);
    EXPECT_EQ(o.ksa()->countPorts(id, 1), static_cast<std::int32_t>(ports.outputs.size()));
    EXPECT_EQ(o.ksa()->countPorts(id, 0), static_cast<std::int32_t>(ports.inputs.size()));
    EXPECT_EQ(o.ksa()->countPorts(-5, 1), 0);
    ASSERT_GE(ports.outputs.size(), 2u);
    ports.outputs[1] = {false, false, ports.outputs[1].name};
    EXPECT_EQ(o.ksa()->setAudioPortEnabled(id, 1, 1, true), 0);
    EXPECT_TRUE(ports.outputs[1].enabled);
    EXPECT_FALSE(ports.outputs[1].active);
    EXPECT_EQ(o.ksa()->setAudioPortActive(id, 1, 1, true), 0);
    EXPECT_TRUE(ports.outputs[1].active);
    EXPECT_EQ(o.ksa()->setAudioPortEnabled(id, 1, 1, false), 0);
    EXPECT_FALSE(ports.outputs[1].enabled);
    EXPECT_TRUE(ports.outputs[1].active);
    // Without an engine the lists are empty.
    o.bridge.reset();
    QX::KSA::exit();
    EXPECT_EQ(QX::AB::InterfaceKSA(nullptr).fillAudioDeviceList(audio), QX::KSA::kKSANoPosition);
    EXPECT_TRUE(audio.empty());
}

} // namespace
