// The display clock of the System Info modules, as the windows' timer fires it: an ensemble made by
// the commands of its history, with its own audio controller and no device.
#include "TAudioIO.h"

#include "AudioTestSupport_test.h"
#include "ModuleCommands.h"
#include "TEnsemble.h"
#include "TModuleMem.h"
#include "WireCommands.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class SystemInfoClock : public ::testing::Test, protected audiotest::EditedEnsemble {
protected:
    static float Output(TSModul* module, int output) {
        const float* value = module->mpMem->OutputValue(module->mppOutPort[output]->mSlot);
        return value != nullptr ? *value : -1.0f;
    }
};

TEST_F(SystemInfoClock, EveryTickSendsOneFromTheDisplayClockOfEachSystemInfoModule) {
    constexpr int kDisplayClock = 2;
    TSModul* info = Create(MT_SystemInfo);
    TSModul* second = Create(MT_SystemInfo);
    TSModul* heard = Create(MT_Invert);
    TSModul* alsoHeard = Create(MT_Invert);
    TSModul* unheard = Create(MT_Invert);
    Wire(info, kDisplayClock, heard, 0);
    Wire(second, kDisplayClock, alsoHeard, 0);
    Wire(info, 0, unheard, 0); // the sample rate output: the display clock does not reach it
    // Modules count as active only while their values reach the audio output.
    TSModul* output = Create(MT_AudioOut);
    Wire(heard, 0, output, 0);
    Wire(alsoHeard, 0, output, 1);
    Wire(unheard, 0, output, 2);
    engine.UpdateProcessing(top);
    const float sampleRateSent = Output(unheard, 0);
    ASSERT_EQ(Output(heard, 0), 0.0f);
    ASSERT_EQ(Output(alsoHeard, 0), 0.0f);

    engine.FireSystemInfo();
    EXPECT_EQ(Output(info, kDisplayClock), 1.0f);
    // The "-1" modules pass on what they receive, inverted.
    EXPECT_EQ(Output(heard, 0), -1.0f);
    EXPECT_EQ(Output(alsoHeard, 0), -1.0f);
    EXPECT_EQ(Output(unheard, 0), sampleRateSent);
}

} // namespace
