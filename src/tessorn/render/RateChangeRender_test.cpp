// An ensemble renders through the offline host while its sample rate changes between blocks: the
// render goes on, the modules compute with the new rate and their run-time states start anew.
#include "OfflineEngineHost.h"
#include "TAudioIO.h"
#include "TEnsemble.h"
#include "TInPort.h"
#include "TModuleMem.h"
#include "TOutPort.h"
#include "TSModul.h"
#include "TTessorn.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace ratechangerender {

// A main controller without user interface: its ensemble starts no timer.
class BatchController : public TTessorn {
public:
    bool IsBatchMode() const override { return true; }
};

// A module made and inserted as the structure editor does it.
TSModul* Insert(TSModul* structure, int type) {
    TSModul* module = structure->CreateModule(type);
    EXPECT_NE(module, nullptr);
    EXPECT_EQ(structure->InsertIntoParent(module), module);
    return module;
}

void Wire(TSModul* from, int output, TSModul* to, int input) {
    ASSERT_EQ(to->mppInPort[input]->ConnectFrom(from->mppOutPort[output]), 0);
}

// The frames at which a sawtooth of amplitude 1 wraps (falls by more than 1) in [first, last).
std::vector<std::size_t> Wraps(const std::vector<float>& signal, std::size_t first, std::size_t last) {
    std::vector<std::size_t> wraps;
    for (std::size_t i = first + 1; i < last; ++i)
        if (signal[i] - signal[i - 1] < -1.0f) wraps.push_back(i);
    return wraps;
}

TEST(RateChangeRender, TheRenderGoesOnAtTheNewRateWithThePitchKeptAndTheStatesStartedAnew) {
    BatchController controller;
    TEnsemble ensemble(&controller);
    TAudioIO::AttachNew(ensemble);
    TAudioIO& audio = *TAudioIO::Of(ensemble);
    OfflineEngineHost host(audio, 2, 2);
    TSModul* top = ensemble.mpTopModule;
    TSModul* input = Insert(top, MT_AudioIn);
    TSModul* saw = Insert(top, 171); // Saw FM: its increment is (Hz + F) x 2 / fs per frame
    TSModul* noise = Insert(top, 204);
    TSModul* output = Insert(top, MT_AudioOut);
    Wire(input, 0, saw, 2);   // amplitude
    Wire(input, 1, saw, 1);   // F, in Hz
    Wire(input, 0, noise, 0); // amplitude
    Wire(saw, 0, output, 0);
    Wire(noise, 0, output, 1);
    audio.UpdateProcessing(top);
    constexpr std::size_t kBefore = 4096;
    constexpr std::size_t kAfter = 2048;
    host.SetInput(0, std::vector<float>(kBefore + kAfter, 1.0f));
    host.SetInput(1, std::vector<float>(kBefore + kAfter, 441.0f));

    host.Render(kBefore, 512);
    ensemble.SetSampleRate(22050, true);
    host.Render(kAfter, 512);

    ASSERT_EQ(host.RenderedFrames(), static_cast<std::int64_t>(kBefore + kAfter));
    EXPECT_EQ(audio.GetSkippedBlocks(), 0u);
    EXPECT_EQ(audio.GetSamplesPerTick(), 22050 / 400);

    // At half the rate the same pitch takes half the frames: a coefficient left at 2 / 44100 would
    // play it an octave lower.
    const std::vector<float>& sawOut = host.Output(0);
    const std::vector<std::size_t> before = Wraps(sawOut, 0, kBefore);
    const std::vector<std::size_t> after = Wraps(sawOut, kBefore, kBefore + kAfter);
    ASSERT_GE(before.size(), 20u);
    ASSERT_GE(after.size(), 20u);
    const double periodBefore = static_cast<double>(before.back() - before.front()) / (before.size() - 1);
    const double periodAfter = static_cast<double>(after.back() - after.front()) / (after.size() - 1);
    EXPECT_GT(periodBefore, 90.0);
    EXPECT_NEAR(periodAfter, periodBefore / 2, 0.5);
    EXPECT_EQ(saw->mpMem->mRateFactor, static_cast<float>(2 / 22050.0L));

    // The noise generator starts its sequence anew with the new rate.
    const std::vector<float>& noiseOut = host.Output(1);
    const std::vector<float> first(noiseOut.begin(), noiseOut.begin() + 64);
    const std::vector<float> restarted(noiseOut.begin() + kBefore, noiseOut.begin() + kBefore + 64);
    EXPECT_EQ(restarted, first);
    EXPECT_NE(first, std::vector<float>(64, 0.0f));
}

} // namespace ratechangerender
