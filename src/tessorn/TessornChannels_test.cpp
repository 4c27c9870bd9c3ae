// The controller between the device side and the program: routed channels, MIDI ports, the MIDI
// output list, tempo steps and the tool-window switches.
#include "ControllerFakes_test.h"

#include "ModuleTypeId.h"
#include "TSModul.h"
#include "TStr.h"

#include <gtest/gtest.h>

namespace {

using ctltest::ControllerTest;

// Names numbered from 0, so the number in a name is also its port index: "Out 5" is port 5.
std::vector<std::string> PortNames(const char* prefix, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(prefix + std::to_string(i));
    return names;
}

TEST_F(ControllerTest, FortyEnabledMidiOutputsGiveThirtyTwoInTheOutputList) {
    device.midiNames[1] = PortNames("Out ", 40);
    controller.UpdateMidiOutPorts();
    ASSERT_EQ(ensemble->GetOutputPortCount(), 32);
    for (int32_t i = 0; i < 32; ++i)
        EXPECT_EQ(ensemble->GetOutputPort(i), i);

    // Disabled ports drop out; the rest stay in ascending order.
    device.disabled[1] = {{0, true}, {7, true}};
    // The limit applies to port numbers, not to the length of the list: with ports 0 and 7 off, 30
    // remain, and ports 32 and 33 do not move up. Entries 0 to 5 are ports 1 to 6, and entry 6 is
    // port 8 because 7 is skipped.
    controller.OnAudioMidiSettings(); // the dialog, then the list anew
    EXPECT_EQ(device.dialogs, 1);
    ASSERT_EQ(ensemble->GetOutputPortCount(), 30);
    EXPECT_EQ(ensemble->GetOutputPort(0), 1);
    EXPECT_EQ(ensemble->GetOutputPort(6), 8);
}

TEST_F(ControllerTest, ADisabledOrMissingPortReadsInvalidAndIsLeftOutOfTheNameMaps) {
    // Two inputs share the name "Keys" on purpose; the name map further down can hold one of them.
    device.midiNames[0] = {"Keys", "Pads", "Keys", "Drums"};
    device.midiNames[1] = PortNames("Out ", 40);
    device.disabled[0] = {{1, true}};
    // Direction 0 is input and 1 is output. The cases cover a disabled port (input 1), indices
    // just outside the device (4 and -1), and outputs 32 and 39, which the device has but which
    // lie beyond the 32 the controller uses.
    struct Case {
        int direction;
        int32_t port;
        const char* name;
    } cases[] = {{0, 0, "Keys"},     {0, 1, "invalid"},  {0, 3, "Drums"},
                 {0, 4, "invalid"},  {0, -1, "invalid"}, {1, 31, "Out 31"},
                 {1, 32, "invalid"}, {1, 39, "invalid"}, {1, 40, "invalid"}};
    for (const Case& c : cases) {
        const std::string name = c.direction == 0 ? controller.GetMidiInputPortName(c.port)
                                                  : controller.GetMidiOutputPortName(c.port);
        EXPECT_EQ(name, c.name) << c.direction << " " << c.port;
    }
    // The instruments' port texts come the same way.
    TStr text;
    controller.GetMidiInPortName(text, 1);
    EXPECT_STREQ(text.GetText(), "invalid");
    controller.GetMidiOutPortName(text, 5);
    EXPECT_STREQ(text.GetText(), "Out 5");

    // Keyed by name, so a repeated name collapses to one entry. "Pads" is missing because port 1
    // is disabled, and "Drums" keeps its own port number 3 rather than its place among the enabled
    // ports.
    std::map<std::string, int32_t> inputs, outputs;
    controller.GetInputChannelNames(inputs, outputs);
    EXPECT_EQ(inputs, (std::map<std::string, int32_t>{{"Keys", 0}, {"Drums", 3}})); // the first "Keys" kept
    EXPECT_EQ(outputs.size(), 32u);
    EXPECT_EQ(outputs.count("Out 32"), 0u);
}

TEST_F(ControllerTest, AChannelIsEnabledOnlyWhenRoutedToAPortTheDeviceHas) {
    device.audioPorts[0] = 4;
    device.audioPorts[1] = 2;
    // Each pair is channel, then device port. Ports count from 0, so with 4 inputs port 3 is the
    // last valid one and port 4 is already outside. In the same way port 2 fails on the output
    // side, which has 2.
    device.routing[0] = {{0, 3}, {1, 5}, {2, 4}};
    device.routing[1] = {{0, 1}, {1, 2}};
    EXPECT_TRUE(controller.IsAudioChannelEnabled(0));
    EXPECT_FALSE(controller.IsAudioChannelEnabled(1)); // channel 5 of a device with 4 inputs
    EXPECT_FALSE(controller.IsAudioChannelEnabled(2));
    EXPECT_FALSE(controller.IsAudioChannelEnabled(3)); // not routed
    EXPECT_FALSE(controller.IsAudioChannelEnabled(32));
    EXPECT_TRUE(controller.IsAudioOutputChannelEnabled(0));
    EXPECT_FALSE(controller.IsAudioOutputChannelEnabled(1));
    // With no device side the queries fall back to disabled and "invalid", and an update empties
    // the output list instead of keeping the old ports.
    controller.SetDeviceSide(nullptr);
    EXPECT_FALSE(controller.IsAudioChannelEnabled(0));
    EXPECT_EQ(controller.GetMidiOutputPortName(0), "invalid");
    controller.UpdateMidiOutPorts();
    EXPECT_EQ(ensemble->GetOutputPortCount(), 0);
}

TEST_F(ControllerTest, TempoStepsStopAtTheirEnds) {
    // A step that would leave the range is refused, not clamped: 499.5 up would be 500.5, so the
    // tempo stays at 499.5 and does not become 500. Downwards, 2 goes to 1, but 1 would reach 0
    // and stays.
    struct Case {
        float start;
        bool up;
        float result;
    } cases[] = {{120.0f, true, 121.0f}, {120.0f, false, 119.0f}, {499.5f, true, 499.5f},
                 {499.0f, true, 500.0f}, {500.0f, true, 500.0f},  {1.0f, false, 1.0f},
                 {0.5f, false, 0.5f},    {2.0f, false, 1.0f}};
    for (const Case& c : cases) {
        audio->SetTempo(c.start);
        ASSERT_EQ(audio->GetTempo(), c.start);
        if (c.up)
            controller.TempoUp();
        else
            controller.TempoDown();
        EXPECT_EQ(audio->GetTempo(), c.result) << c.start << (c.up ? " up" : " down");
    }
    audio->SetTempo(100.0f);
    // Accepted tempos lie above 0 and up to 500, with 500 itself allowed. NaN is in the list
    // because each ordered comparison with it is false, so a check written as "too low or too
    // high" would let it through.
    for (float refused : {0.0f, -5.0f, 500.5f, std::numeric_limits<float>::quiet_NaN()}) {
        controller.SetTempoChecked(refused);
        EXPECT_EQ(audio->GetTempo(), 100.0f) << refused;
    }
    controller.SetTempoChecked(500.0f);
    EXPECT_EQ(audio->GetTempo(), 500.0f);
}

TEST_F(ControllerTest, ToolWindowSwitchesShowHideAndToggle) {
    // Before the windows exist every switch does nothing.
    controller.TogglePlayer();
    controller.OnShowMapEditor();
    EXPECT_FALSE(controller.IsPlayerWindowOpen());
    controller.CreateToolWindows();
    // The fake windows, indexed by window kind; they can be read only after CreateToolWindows has
    // made them.
    auto& w = parts.windows;

    controller.TogglePlayer();
    EXPECT_TRUE(controller.IsPlayerWindowOpen());
    controller.TogglePlayer();
    EXPECT_FALSE(controller.IsPlayerWindowOpen());
    controller.ToggleRecorder();
    EXPECT_TRUE(controller.IsRecorderWindowOpen());
    controller.ShowBrowser();
    controller.ShowSnapshotWindow();
    EXPECT_TRUE(w[kBrowserWindow]->IsShown());
    EXPECT_TRUE(w[kSnapshotWindow]->IsShown());
    controller.HideBrowserWindow();
    controller.HideSnapshotWindow();
    EXPECT_FALSE(w[kBrowserWindow]->IsShown());
    EXPECT_FALSE(w[kSnapshotWindow]->IsShown());

    // The OSC command leaves an open OSC window open.
    controller.ShowOscWindow();
    // Called twice because a toggle would close the window on the second call.
    controller.ShowOscWindow();
    EXPECT_TRUE(w[kOscWindow]->IsShown());
    controller.HideOscWindow();
    EXPECT_FALSE(w[kOscWindow]->IsShown());

    // The map editor: a module that is not a sampler counts as none; open, the command hides it.
    TSModul* top = ensemble->mpTopModule;
    ASSERT_NE(top, nullptr);
    // The selected top module is not a sampler here, so the editor opens with no module instead of
    // refusing to open.
    controller.SelectObject(top, false);
    controller.OnShowMapEditor();
    EXPECT_TRUE(w[kMapEditorWindow]->IsShown());
    EXPECT_EQ(parts.mapEditor->module, nullptr);
    controller.OnShowMapEditor();
    EXPECT_FALSE(w[kMapEditorWindow]->IsShown());
    const int type = top->mType;
    // The type number alone is changed to make the module pass as a sampler. It is put back at the
    // end, because the object is still what it was and the ensemble goes on to use it by its type.
    top->mType = MT_Sampler;
    controller.ShowMapEditorFor(top);
    EXPECT_EQ(parts.mapEditor->module, top);
    top->mType = type;
}

} // namespace
