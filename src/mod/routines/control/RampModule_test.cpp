// The Ramp oscillator as the program makes it: the creation command sets it up from its type data
// (ports, the default mode, the Hi-Res block and increment scale), the processing update lays out
// its voice memory and wires its inputs from Constants, and the routine its chooser gives runs on
// that memory.
#include "AudioRoutineChooser.h"
#include "EditTestSupport_test.h"
#include "RampRoutines.h"
#include "TEnsemble.h"
#include "TSrcVar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

using modtest::Out;

enum Input { kF = 0, kA = 1, kSnc = 2, kPh = 3 };

// A one-voice Ramp in mode `mode` whose four inputs come from four Constants.
struct WiredRamp {
    explicit WiredRamp(int mode) {
        ramp = s.Create(MT_RampOsc);
        for (int k = 0; k < 4; ++k) {
            sources[k] = s.Create(MT_Constant);
            s.Wire(sources[k], 0, ramp, k);
        }
        ramp->SetSampleMode(mode);
        ramp->SetAlwaysActive(1);
        s.Process();
    }
    // The Constant of input k sends `value`, as its panel does.
    void Set(int input, float value) {
        sources[input]->mpSrcVar->mRangeLow = value;
        sources[input]->UpdateDerivedValues();
    }
    // One frame through the routine the chooser gives the module.
    float Frame() {
        const AudioRoutine routine = ChooseMonoAudioRoutine(*ramp);
        EXPECT_NE(routine, nullptr);
        if (routine != nullptr) routine(ramp->mpMem);
        return *ramp->mpMem->OutputValue(0);
    }
    std::int64_t Accumulator(int voice) const {
        std::int64_t value;
        std::memcpy(&value, ramp->mpRampTable + voice * sizeof value, sizeof value);
        return value;
    }

    edittest::EditStructure s;
    TSModul* ramp = nullptr;
    TSModul* sources[4] = {};
};

TEST(RampModule, CreationGivesPortsModeHiResBlockAndScale) {
    edittest::EditStructure s;
    TSModul* ramp = s.Create(MT_RampOsc);
    ASSERT_EQ(ramp->mNumInPorts, 4);
    ASSERT_EQ(ramp->mNumOutPorts, 1);
    const char* names[] = {"F", "A", "Snc", "Ph"};
    for (int k = 0; k < 4; ++k) {
        EXPECT_STREQ(ramp->mppInPort[k]->mName.GetText(), names[k]);
        EXPECT_EQ(ramp->mppInPort[k]->mKind, PK_PolyAudio) << names[k];
        EXPECT_EQ(ramp->mppInPort[k]->mSlot, k) << names[k];
    }
    EXPECT_STREQ(Out(ramp)->mName.GetText(), "Out");
    EXPECT_EQ(ramp->GetMode(), 1) << "a new Ramp syncs anti-aliased";
    ASSERT_NE(ramp->mpMem, nullptr);
    EXPECT_EQ(ramp->mpMem->mNumInputs, 4);
    EXPECT_EQ(ramp->mpMem->mNumOut, 3);

    // 1024 zeroed accumulators; the scale 2^48 / sample rate.
    ASSERT_NE(ramp->mpRampTable, nullptr);
    const std::uint8_t* block = ramp->mpRampTable;
    for (int i = 0; i < kRampAccumulators * 8; ++i)
        ASSERT_EQ(block[i], 0) << "byte " << i;
    const int32_t rate = s.ensemble.GetSampleRate();
    EXPECT_EQ(ramp->mRampRate, static_cast<float>(kRampCycle / rate)) << rate;

    // A new sample rate renews the scale and keeps the block with its phases.
    s.ensemble.SetSampleRate(96000, false);
    s.top->ResetRecursive();
    EXPECT_EQ(ramp->mRampRate, static_cast<float>(kRampCycle / 96000.0));
    EXPECT_EQ(ramp->mpRampTable, block);

    // Every mode has its routine through the chooser, once the processing update has laid out the
    // module's memory.
    ramp->SetAlwaysActive(1);
    s.Process();
    for (int mode = 0; mode < 4; ++mode) {
        ramp->SetSampleMode(mode);
        EXPECT_EQ(ChooseMonoAudioRoutine(*ramp), MonoRampRoutine(mode)) << mode;
    }
}

TEST(RampModule, WiredRampRunsTheEdgeCasesOfItsModes) {
    // The rate factor of a Ramp is one sample in seconds.
    {
        WiredRamp r(0);
        r.Set(kSnc, 0.0f);
        r.Set(kPh, 0.0f);
        const double rateFactor = r.ramp->mpMem->mRateFactor;
        EXPECT_EQ(r.ramp->mpMem->mRateFactor, static_cast<float>(1.0 / r.s.ensemble.GetSampleRate()));
        // F x rate factor far above 0.5: half a cycle per frame.
        r.Set(kA, 1.0f);
        r.Set(kF, 1.0e9f);
        EXPECT_EQ(r.Frame(), 0.5f);
        EXPECT_EQ(r.Frame(), 0.0f);
        EXPECT_EQ(r.Frame(), 0.5f);

        // A sync phase of -0.25 restarts at 0.75 + the increment.
        const float f = 441.0f;
        const double inc = static_cast<double>(f) * rateFactor;
        r.Set(kF, f);
        r.Set(kPh, -0.25f);
        r.Set(kSnc, 0.0f);
        r.Frame();
        r.Set(kSnc, 1.0f);
        EXPECT_FLOAT_EQ(r.Frame(), static_cast<float>(0.75 + inc));
        // It fires once: the next frame runs on.
        EXPECT_FLOAT_EQ(r.Frame(), static_cast<float>(0.75 + 2 * inc));
    }
    {
        // Hi-Res: a sync with Ph 0.25 sets the accumulator to the increment plus 2^46, and the
        // output is A x (0.25 + the increment's part of a cycle).
        WiredRamp r(2);
        const double f = 1378.125;
        const std::int64_t inc = static_cast<std::int64_t>(static_cast<double>(r.ramp->mRampRate) * f);
        r.Set(kA, 2.0f);
        r.Set(kF, static_cast<float>(f));
        r.Set(kPh, 0.25f);
        r.Set(kSnc, -1.0f);
        r.Frame();
        r.Set(kSnc, 1.0f);
        const float out = r.Frame();
        EXPECT_EQ(r.Accumulator(0), inc + (std::int64_t{1} << 46));
        EXPECT_FLOAT_EQ(out, static_cast<float>(2.0 * (0.25 + static_cast<double>(inc) / kRampCycle)));
        // The voice memory of the module leaves the other accumulators alone.
        EXPECT_EQ(r.Accumulator(1), 0);
    }
}

} // namespace
