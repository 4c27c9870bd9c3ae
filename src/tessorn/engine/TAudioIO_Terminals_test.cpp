// The audio input and output modules follow the device's channel routing when the audio setup
// changes it: a channel that is no longer routed disables its port, and the output module's
// processing follows.
#include "TAudioIO.h"

#include "ControllerParts.h"
#include "ControlledEnsemble_test.h"
#include "ModuleCommands.h"
#include "TEnsemble.h"
#include "TModuleMem.h"
#include "TSModul.h"
#include "WireCommands.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A device with 16 ports each way and instrument channel n routed to device channel n; the setup
// dialog runs what the test gives it, as the user's changes.
struct RoutingDevice : IDeviceSide {
    RoutingDevice() {
        for (int direction : {0, 1})
            for (int32_t channel = 0; channel < 32; ++channel)
                routing[direction][channel] = channel;
    }
    bool LoadDeviceSettings() override { return true; }
    void ShowSetupDialog() override {
        if (dialog) dialog();
    }
    int32_t AudioPortCount(int direction) const override { return ports[direction]; }
    int32_t RoutedDeviceChannel(int direction, int32_t channel) const override {
        return routing[direction][channel];
    }
    int32_t MidiPortCount(int) const override { return 0; }
    std::string MidiPortName(int, int32_t) const override { return {}; }
    bool IsMidiPortEnabled(int, int32_t) const override { return false; }
    void SetChannelActive(int, int32_t, bool) override {}

    int32_t ports[2] = {16, 16};
    int32_t routing[2][32] = {};
    std::function<void()> dialog;
};

class AudioTerminals : public ::testing::Test, protected audiotest::ControlledEnsemble {
protected:
    AudioTerminals() { controller.SetDeviceSide(&device); }

    // What the output module's input reads in the chain.
    const float* Heard(TSModul* output, int input) const {
        return output->mpMem->mppInputs[output->mppInPort[input]->mSlot];
    }
    static const float* Value(TSModul* module, int output) {
        return module->mpMem->OutputValue(module->mppOutPort[output]->mSlot);
    }
    // The audio setup, in which the user changes the routing as `change` does.
    void ChangeAudioSetup(std::function<void()> change) {
        device.dialog = std::move(change);
        controller.OnAudioMidiSettings();
    }

    RoutingDevice device;
};

TEST_F(AudioTerminals, AnOutputChannelSwitchedOffInTheSetupSilencesItsInputUntilItIsRoutedAgain) {
    TSModul* output = Create(MT_AudioOut);
    TSModul* saw = Create(170);
    Wire(saw, 0, output, 0);
    Wire(saw, 0, output, 1);
    ASSERT_EQ(ensemble.GetOutputModule(), output);
    ASSERT_FALSE(output->mppInPort[1]->IsDisabled());
    ASSERT_EQ(Heard(output, 1), Value(saw, 0));

    // Each way of losing a channel: no routing, or routed to a port the device does not have.
    struct Case {
        const char* what;
        std::function<void()> off;
    } cases[] = {
        {"unrouted", [this] { device.routing[1][1] = -1; }},
        {"beyond the ports", [this] { device.routing[1][1] = 16; }},
        {"device with one port", [this] { device.ports[1] = 1; }},
    };
    for (const Case& c : cases) {
        const int32_t updates = engine.GetUpdateCount();
        ChangeAudioSetup(c.off);
        EXPECT_TRUE(output->mppInPort[1]->IsDisabled()) << c.what;
        EXPECT_FALSE(output->mppInPort[0]->IsDisabled()) << c.what;
        EXPECT_EQ(Heard(output, 1), ZeroBuffer) << c.what;
        EXPECT_EQ(Heard(output, 0), Value(saw, 0)) << c.what;
        EXPECT_GT(engine.GetUpdateCount(), updates) << c.what;

        ChangeAudioSetup([this] {
            device.routing[1][1] = 1;
            device.ports[1] = 16;
        });
        EXPECT_FALSE(output->mppInPort[1]->IsDisabled()) << c.what;
        EXPECT_EQ(Heard(output, 1), Value(saw, 0)) << c.what;
    }

    // A setup that changes nothing for the outputs updates nothing.
    const int32_t updates = engine.GetUpdateCount();
    ChangeAudioSetup([this] { device.routing[0][2] = -1; });
    EXPECT_EQ(engine.GetUpdateCount(), updates);
}

TEST_F(AudioTerminals, TheInputModulesOutputsFollowTheInputRouting) {
    TSModul* input = Create(MT_AudioIn);
    ASSERT_EQ(ensemble.GetPlayerModule(), input);
    ASSERT_GE(input->mNumOutPorts, 4);
    for (int i = 0; i < 4; ++i)
        ASSERT_FALSE(input->mppOutPort[i]->IsDisabled()) << i;

    ChangeAudioSetup([this] {
        device.routing[0][3] = -1;
        device.routing[1][0] = -1; // an output channel: not the input module's
    });
    EXPECT_TRUE(input->mppOutPort[3]->IsDisabled());
    for (int i : {0, 1, 2})
        EXPECT_FALSE(input->mppOutPort[i]->IsDisabled()) << i;

    ChangeAudioSetup([this] { device.routing[0][3] = 3; });
    EXPECT_FALSE(input->mppOutPort[3]->IsDisabled());
}

// Without the device side (a batch job, a headless run) nothing routes the channels: the
// terminals keep every port.
TEST_F(AudioTerminals, WithoutADeviceSideEveryChannelStaysOn) {
    controller.SetDeviceSide(nullptr);
    TSModul* output = Create(MT_AudioOut);
    TSModul* input = Create(MT_AudioIn);
    controller.OnAudioMidiSettings();
    EXPECT_FALSE(output->mppInPort[1]->IsDisabled());
    EXPECT_FALSE(input->mppOutPort[1]->IsDisabled());
    EXPECT_FALSE(controller.IsAudioOutputChannelEnabled(1));
}

} // namespace
