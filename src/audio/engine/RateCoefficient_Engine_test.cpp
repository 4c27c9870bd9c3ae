// The rate coefficients of the modules of an ensemble with its engine: a sample-rate or control-rate
// change reaches every module of the tree.
#include "RateCoefficient.h"

#include "EnsembleTestSupport_test.h"
#include "RoutineTestSupport_test.h"
#include "TAudioIO.h"
#include "TModuleMem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using routinetest::Bits;

// --- The coefficients of the modules of an ensemble

namespace {

// The controller outlives the ensembles, which are locals of the test bodies and keep using it
// until they are destroyed.
class SampleRateChange : public enstest::PlatformSuite {
protected:
    // A module made and inserted as the structure editor does it.
    static TSModul* Insert(TSModul* structure, int type) {
        TSModul* module = structure->CreateModule(type);
        // Only EXPECT can be used here, since a fatal assertion needs a function that returns
        // void; the test therefore runs on after a failure.
        EXPECT_NE(module, nullptr);
        EXPECT_EQ(structure->InsertIntoParent(module), module);
        // Coefficient reads mpMem unchecked, so a missing voice memory is reported here, with the
        // type that lacks it.
        if (module != nullptr && module->NeedsVoiceMemory()) {
            EXPECT_NE(module->mpMem, nullptr) << "type " << type;
        }
        return module;
    }
    static float Coefficient(const TSModul* module) { return module->mpMem->mRateFactor; }

    enstest::RecordingController controller;
};

TEST_F(SampleRateChange, EveryModuleOfTheTreeFollowsTheSampleRateAndTheControlRate) {
    TEnsemble ensemble(&controller);
    TAudioIO::AttachNew(ensemble);
    TSModul* top = ensemble.mpTopModule;
    // Set before any module is inserted: the 0.002 expected of the LFO is 2 / 1000, and the 48
    // samples per tick further down are 48000 / 1000.
    TAudioIO::Of(ensemble)->SetControlRate(1000);
    TSModul* lfo = Insert(top, 260);
    TSModul* scope = Insert(top, MT_Scope);
    TSModul* plain = Insert(top, 156); // no rule of its own: 1 / fs
    TSModul* synth = Insert(top, MT_Instrument);
    TSModul* filter = Insert(synth, 301);
    EXPECT_EQ(Bits(Coefficient(lfo)), Bits(0.002f));
    EXPECT_EQ(Bits(Coefficient(scope)), Bits(44.1f));
    // The quotient is formed in long double and rounded to float once; the comparison has no
    // tolerance, so a different rounding order could fail it.
    EXPECT_EQ(Bits(Coefficient(filter)), Bits(static_cast<float>(6.283f / 44100.0L)));

    // The filter sits inside the instrument, one level below the others, so its new value shows
    // that the change descends the tree. The LFO must keep 0.002, as it follows the control rate
    // alone.
    ensemble.SetSampleRate(48000, true);
    EXPECT_EQ(Bits(Coefficient(scope)), Bits(48.0f));
    EXPECT_EQ(Bits(Coefficient(plain)), Bits(static_cast<float>(1 / 48000.0L)));
    EXPECT_EQ(Bits(Coefficient(filter)), Bits(static_cast<float>(6.283f / 48000.0L)));
    EXPECT_EQ(Bits(Coefficient(lfo)), Bits(0.002f));
    EXPECT_EQ(TAudioIO::Of(ensemble)->GetSamplesPerTick(), 48);
    EXPECT_EQ(ensemble.GetMorphSuspend(), 0);
}

// A polyphonic record holds the coefficient twice, in mRateFactor and once per lane at the start
// of mpScratch. Both must change together: here to 256 / 96000, about 0.00267.
TEST_F(SampleRateChange, TheVectorLanesOfAPolyphonicModuleTakeTheNewCoefficient) {
    TEnsemble ensemble(&controller);
    TAudioIO::AttachNew(ensemble);
    TSModul* top = ensemble.mpTopModule;
    TSModul* synth = Insert(top, MT_Instrument);
    synth->mpInstr->SetVoiceNumbers(4, 1, 1);
    TSModul* sine = Insert(synth, 184); // 256 / fs
    sine->SetAlwaysActive(1);           // active without connections: its memory is laid out
    // Taken before the rate change and read after it, so the test relies on SetSampleRate updating
    // this record in place.
    const TModuleMem* mem = sine->mpMem;
    ASSERT_NE(mem->mpScratch, nullptr);

    ensemble.SetSampleRate(96000, true);
    const float expected = static_cast<float>(256 / 96000.0L);
    EXPECT_EQ(Bits(mem->mRateFactor), Bits(expected));
    for (int lane = 0; lane < kVoiceGroupSize; ++lane)
        EXPECT_EQ(Bits(mem->mpScratch[lane]), Bits(expected)) << "lane " << lane;
}

TEST_F(SampleRateChange, ModulesMadeOrRebuiltAfterARateChangeHoldTheCoefficientOfTheNewRate) {
    TEnsemble ensemble(&controller);
    TAudioIO::AttachNew(ensemble);
    TSModul* top = ensemble.mpTopModule;
    TSModul* synth = Insert(top, MT_Instrument);
    TSModul* sine = Insert(synth, 184); // 256 / fs
    sine->SetAlwaysActive(1);
    ASSERT_EQ(sine->mpMem->mpScratch, nullptr) << "one voice has no vector lanes";
    ensemble.SetSampleRate(48000, true);

    // Made after the change: the coefficient of 48000 from the start.
    TSModul* meter = Insert(top, 31); // 0.75 ^ (25 / fs), level display 1
    // At 48000 the meter's exponent is 25 / 48000, which gives about 0.99985.
    TSModul* scope = Insert(top, MT_Scope);
    EXPECT_EQ(Bits(Coefficient(meter)), Bits(0x1.ffec5cp-1f));
    EXPECT_EQ(Bits(Coefficient(scope)), Bits(48.0f));

    // A voice-count change rebuilds the memory with vector lanes; they take the coefficient.
    synth->mpInstr->SetVoiceNumbers(4, 1, 1);
    // Fetched only now, since the new voice count has replaced the memory.
    const TModuleMem* mem = sine->mpMem;
    ASSERT_EQ(mem->mNumVoices, 4);
    ASSERT_NE(mem->mpScratch, nullptr);
    const float expected = static_cast<float>(256 / 48000.0L);
    EXPECT_EQ(Bits(mem->mRateFactor), Bits(expected));
    for (int lane = 0; lane < kVoiceGroupSize; ++lane)
        EXPECT_EQ(Bits(mem->mpScratch[lane]), Bits(expected)) << "lane " << lane;
}

TEST_F(SampleRateChange, ASampleRateBelowOneBecomes44100AndGoesToTheDevice) {
    for (const int32_t rate : {0, -48000}) {
        SCOPED_TRACE(rate);
        // The controller is shared by both rounds, so the rates recorded in the first must not
        // count in the second.
        controller.deviceRates.clear();
        TEnsemble ensemble(&controller);
        TAudioIO::AttachNew(ensemble);
        TSModul* scope = Insert(ensemble.mpTopModule, MT_Scope);
        // Moves away from 44100 first, so that the fallback shows as a real change from 96.0 to
        // 44.1.
        ensemble.SetSampleRate(96000, true);
        ASSERT_EQ(Bits(Coefficient(scope)), Bits(96.0f));

        ensemble.SetSampleRate(rate, true);
        EXPECT_EQ(ensemble.GetSampleRate(), 44100);
        // The list holds the corrected rate alone: the valid change to 96000 is not reported to
        // the device, and neither is the rejected value.
        EXPECT_EQ(controller.deviceRates, std::vector<int32_t>{44100});
        EXPECT_EQ(Bits(Coefficient(scope)), Bits(44.1f));
    }
}

} // namespace
