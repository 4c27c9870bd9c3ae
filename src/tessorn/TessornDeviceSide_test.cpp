// The controller over the bridge's real device interface, on the test devices.
#include "TessornDeviceSide.h"

#include "BridgeTestSupport_test.h"
#include "ControllerFakes_test.h"

#include <gtest/gtest.h>

namespace {

using ctltest::ControllerTest;

TEST_F(ControllerTest, TheDeviceSideReadsPortsRoutingAndEnabledMidiPortsOfTheBridge) {
    abtest::Opened opened;
    auto& outputs = opened.midi().ports.outputs;
    while (outputs.size() < 40)
        outputs.push_back({false, false, "MIDI Out " + std::to_string(outputs.size() + 1)});
    // Switches are stored for the first 32 of the 40 ports, and port 3 is stored as off, which
    // leaves 31 ports on.
    for (int i = 0; i < 32; ++i)
        opened.storeInt("MidiOutPort " + std::to_string(i), i == 3 ? 0 : 1);
    opened.storeInt("InputChannel 2", 1);
    ASSERT_TRUE(opened.openStored("Test Device", {{0, 0}, {1, 1}}));
    ASSERT_NE(opened.ksa()->midiDevice(), -1);

    TessornDeviceSide side(*opened.bridge);
    controller.SetDeviceSide(&side);
    EXPECT_EQ(side.MidiPortCount(1), 40);
    EXPECT_EQ(controller.GetMidiOutputPortName(0), "MIDI Out 1");
    EXPECT_EQ(controller.GetMidiOutputPortName(3), "invalid");
    EXPECT_EQ(controller.GetMidiOutputPortName(35), "invalid");
    controller.UpdateMidiOutPorts();
    // The list closes the gap at port 3: entry 2 is port 2, entry 3 is port 4, and the last entry,
    // 30, is port 31.
    ASSERT_EQ(ensemble->GetOutputPortCount(), 31);
    EXPECT_EQ(ensemble->GetOutputPort(2), 2);
    EXPECT_EQ(ensemble->GetOutputPort(3), 4);
    EXPECT_EQ(ensemble->GetOutputPort(30), 31);

    EXPECT_TRUE(controller.IsAudioOutputChannelEnabled(1));
    EXPECT_FALSE(controller.IsAudioOutputChannelEnabled(2));
    // Input 2 was stored on device channel 1, so it is enabled just when the device has a second
    // input.
    EXPECT_EQ(controller.IsAudioChannelEnabled(2), side.AudioPortCount(0) > 1);

    // Switching an instrument channel off and on reaches the device interface.
    controller.CallBridgeDevice(1, 5, 1);
    // The last argument is the disabled state: 1 switches channel 5 off, 0 switches it on again.
    EXPECT_TRUE(opened.ksa()->isChannelDisabled(1, 5));
    controller.CallBridgeDevice(1, 5, 0);
    EXPECT_FALSE(opened.ksa()->isChannelDisabled(1, 5));
}

TEST_F(ControllerTest, WithNoDeviceToOpenTheSetupDialogGoesThroughItsSeam) {
    abtest::Opened opened;
    opened.storeText("AudioDevice", "No Such Device");
    TessornDeviceSide side(*opened.bridge);
    controller.SetDeviceSide(&side);
    int asked = 0;
    auto before = TessornDeviceSide::SetSetupDialogSeam([&] { ++asked; });
    EXPECT_TRUE(controller.RestoreFromSettings());
    // The seam outlives the test and its function holds a reference to the local counter, so the
    // earlier function goes back before the test ends.
    TessornDeviceSide::SetSetupDialogSeam(before);
    EXPECT_EQ(asked, 1);
    // The ensemble has a usable sample rate even though no device was opened.
    EXPECT_EQ(ensemble->GetSampleRate(), 44100);
}

} // namespace
