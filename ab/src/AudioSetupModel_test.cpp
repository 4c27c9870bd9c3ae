/*
 * Drives AudioSetupModel without its forms, against device doubles and a settings store that is
 * emptied for each test. A test makes an Opened (the rig of doubles, the store and an activated
 * bridge), puts a model over its bridge and calls begin() before it makes a choice, since begin()
 * takes over the interface's state. The model keeps a reference to the bridge, so it is declared
 * after the Opened and destroyed before it. Results are read in two places: in the model for what
 * the dialog shows, and in the interface, the devices and the store for what took effect.
 */
#include "AudioSetupModel.h"
#include "BridgeTestSupport_test.h"

#include <gtest/gtest.h>

namespace {

using abtest::Opened;
using abtest::TestAudioDevice;
using QX::AB::AudioSetupModel;

// A view that counts how often it was told to show the model.
struct CountingView : QX::AB::ISetupView {
    void refresh(const AudioSetupModel&) override { ++refreshes; }
    int refreshes = 0;
};

// The order matters to the tests: Opened::device(i) indexes the rig's list, so 0 and 1 are the two
// devices of type 3 and 2 is the one of type 2.
std::vector<TestAudioDevice*> TwoDevices() {
    auto* stereo = new TestAudioDevice("Stereo Card", 3, 2, 2);
    auto* big = new TestAudioDevice("Eight Channel", 3, 8, 8);
    auto* wave = new TestAudioDevice("Wave Out", 2, 0, 2);
    return {stereo, big, wave};
}

TEST(AudioSetup, DefaultRoutingUsesTheChannelsBothSidesHave) {
    Opened o(TwoDevices);
    CountingView view;
    AudioSetupModel model(*o.bridge, &view);
    model.begin(); // no device open: the default device (the first DirectSound one) is selected
    EXPECT_EQ(model.selectedDevice(), o.device(0).id);
    EXPECT_EQ(model.deviceName(), "Stereo Card");
    EXPECT_GT(view.refreshes, 0);
    for (int row = 0; row < 16; ++row)
        EXPECT_EQ(model.routingEntry(1, row), row < 2 ? row : -1) << row;
    EXPECT_EQ(model.deviceChannelName(1, 1), "2: Out 2");
    EXPECT_EQ(model.deviceChannelName(1, -1), AudioSetupModel::kNotConnected);
    // The card has channels 0 and 1, so 2 is past its end and reads like no connection.
    EXPECT_EQ(model.deviceChannelName(1, 2), AudioSetupModel::kNotConnected);
    // An instrument of 4 outputs on the eight-channel device.
    o.bridge->outputs = 4;
    // Selecting makes the default routing anew with the new count: 4 instrument outputs against 8
    // device channels connect rows 0 to 3.
    model.selectDevice(o.device(1).id);
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ(model.routingEntry(1, row), row < 4 ? row : -1) << row;
    EXPECT_FALSE(o.device(0).acquired); // the earlier choice was released
    EXPECT_TRUE(o.device(1).acquired);
}

TEST(AudioSetup, RoutingOntoAUsedChannelMovesIt) {
    Opened o(TwoDevices);
    AudioSetupModel model(*o.bridge);
    model.begin();
    model.route(1, 5, 1); // item 1: device channel 0, which row 0 held
    EXPECT_EQ(model.routingEntry(1, 5), 0);
    EXPECT_EQ(model.routingEntry(1, 0), -1);
    EXPECT_EQ(model.deviceChannelName(1, model.routingEntry(1, 0)), AudioSetupModel::kNotConnected);
    model.route(1, 1, 0); // "- not connected -"
    EXPECT_EQ(model.routingEntry(1, 1), -1);
    // Items past the device's channels and rows past the instrument's are refused.
    model.route(1, 2, 3);
    // Item 1 is channel 0, which row 5 holds now. If either bad row were accepted, the channel
    // would leave row 5 and the check of that row below would fail.
    model.route(1, 16, 1);
    model.route(1, -1, 1);
    EXPECT_EQ(model.routingEntry(1, 2), -1);
    EXPECT_EQ(model.routingEntry(1, 5), 0);
    // OK applies the routing and stores it.
    model.ok();
    EXPECT_EQ(o.ksa()->routing(1)[5], 0);
    EXPECT_EQ(o.ksa()->routing(1)[0], -1);
    EXPECT_TRUE(o.device(0).primed);
    std::string stored;
    o.store_()->readString(o.ksa()->settingName("AudioDevice").c_str(), "", &stored, QX::GP::kScopeUser);
    EXPECT_EQ(stored, "Stereo Card");
}

TEST(AudioSetup, CancelAfterADeviceChangeRestoresTheStoredDevice) {
    Opened o(TwoDevices);
    ASSERT_TRUE(o.openStored("Stereo Card", {{0, 0}, {1, 1}}));
    AudioSetupModel model(*o.bridge);
    model.begin();
    EXPECT_EQ(model.selectedDevice(), o.device(0).id);
    model.selectDevice(o.device(1).id);
    EXPECT_TRUE(o.device(1).acquired);
    // Item 8 is channel 7, the last of the eight-channel card; after the cancel, row 0 has to be
    // back at the stored channel 0.
    model.route(1, 0, 8);
    model.cancel();
    EXPECT_EQ(o.ksa()->audioDevice(), o.device(0).id);
    EXPECT_TRUE(o.device(0).primed);
    EXPECT_FALSE(o.device(1).acquired);
    EXPECT_EQ(o.ksa()->routing(1)[0], 0);
    EXPECT_TRUE(o.bridge->isProcessing());
}

TEST(AudioSetup, ALatencyOutsideTheRangeTakesTheEndTheSliderShows) {
    struct Case {
        double shown;
        std::int32_t written;
    };
    // 200 and 3 both lie within 0 to 400, the model's initial range, so it takes the device's own
    // 7 to 97 to turn them into 97 and 7.
    const Case cases[] = {{200, 97}, {3, 7}, {40, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        Opened o(TwoDevices);
        o.device(0).hasRange = true;
        o.device(0).rangeMin = 7;
        o.device(0).rangeMax = 97;
        AudioSetupModel model(*o.bridge);
        model.begin();
        model.setLatencySlider(1, c.shown);
        EXPECT_EQ(model.sliderMin(1), 7);
        EXPECT_EQ(model.sliderMax(1), 97);
        EXPECT_EQ(model.shownLatency(1), c.written);
        EXPECT_EQ(o.device(0).latency, c.written);
    }
}

TEST(AudioSetup, DriverTypesOfferedOnceAndOnlyWhenEnabled) {
    Opened o(TwoDevices);
    AudioSetupModel model(*o.bridge);
    model.begin();
    // Three devices yield two types: the second device of type 3 adds no entry.
    EXPECT_EQ(model.offeredDriverTypes(), (std::vector<std::int32_t>{3, 2}));
    EXPECT_EQ(model.devicesOfSelectedType(), (std::vector<std::int32_t>{o.device(0).id, o.device(1).id}));
    o.bridge->setDriverTypeEnabled(2, false);
    o.bridge->setDriverTypeEnabled(12, true); // types past 9 have no flag
    EXPECT_FALSE(o.bridge->isDriverTypeEnabled(12));
    EXPECT_EQ(model.offeredDriverTypes(), (std::vector<std::int32_t>{3}));
    model.chooseDriverType(2); // withheld: nothing changes
    EXPECT_EQ(model.selectedDriverType(), 3);
    o.bridge->setDriverTypeEnabled(2, true);
    model.chooseDriverType(2);
    EXPECT_EQ(model.selectedDevice(), o.device(2).id);
    EXPECT_EQ(std::string(QX::AB::driverTypeName(2)), "MultiMedia");
    EXPECT_EQ(std::string(QX::AB::driverTypeName(13)), "hu?");
}

TEST(AudioSetup, MidiPortsToggleAndApplyOnOk) {
    Opened o(TwoDevices);
    AudioSetupModel model(*o.bridge);
    model.begin();
    model.toggleMidiPort(0, 1);
    model.toggleMidiPort(1, 0);
    model.toggleMidiPort(1, 40); // no such port: ignored
    EXPECT_TRUE(model.midiPort(0, 1));
    EXPECT_EQ(o.ksa()->midiPorts(0)[1], 0); // not before OK
    model.ok();
    EXPECT_EQ(o.ksa()->midiPorts(0)[1], 1);
    EXPECT_EQ(o.ksa()->midiPorts(1)[0], 1);
    EXPECT_TRUE(o.midi().ports.inputs[1].streams());
    EXPECT_TRUE(o.midi().ports.outputs[0].streams());
}

TEST(AudioSetup, TheShownSampleRateOutlastsTheDialog) {
    Opened o(TwoDevices);
    {
        AudioSetupModel model(*o.bridge);
        model.begin(); // no device open: the default device is selected
        model.chooseSampleRate(48000);
        EXPECT_EQ(model.shownSampleRate(), 48000.0);
        model.cancel(); // nothing stored: no device open afterwards
    }
    // With no device open, the 48000 expected below has to come from the rate the first model's
    // destructor kept.
    ASSERT_EQ(o.ksa()->audioDevice(), -1);
    AudioSetupModel next(*o.bridge);
    next.begin();
    EXPECT_EQ(next.shownSampleRate(), 48000.0);
    // The kept rate belongs to the process, not to this test: next leaves 44100 behind when it is
    // destroyed, so later tests do not start from 48000.
    next.chooseSampleRate(44100);
}

} // namespace
