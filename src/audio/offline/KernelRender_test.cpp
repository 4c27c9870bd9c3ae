// The classic instrument (ClassicPolySynth_test.h) rendered with the vector kernels off and on:
// switched on through the offline host, the engine chooses the kernels of the modules that have
// one, and the render agrees with the plain routines' render.
#include "AudioTestSupport_test.h"
#include "ClassicPolySynth_test.h"
#include "MidiFileReader_test.h"
#include "MixKernels.h"
#include "OscillatorKernels.h"
#include "AudioProcessing.h"
#include "TAudioIO.h"
#include "TModuleMem.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using audiotest::TimedMidiEvent;
using polysynth::kRate;

// A chord of five notes with staggered starts and releases: more notes than one voice group.
std::vector<TimedMidiEvent> Chord() {
    std::vector<TimedMidiEvent> song;
    const int keys[] = {48, 55, 60, 64, 69};
    for (int i = 0; i < 5; ++i) {
        const std::int64_t on = 1000 + 700 * i;
        song.push_back({on, 0x90, static_cast<std::uint8_t>(keys[i]), 100});
        song.push_back({on + 9000, 0x80, static_cast<std::uint8_t>(keys[i]), 0});
    }
    std::sort(song.begin(), song.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });
    return song;
}

struct Render {
    std::vector<float> left;
    int kernels = 0;                    // chain entries that run a vector kernel of this subsystem
    std::vector<AudioRoutine> routines; // the chain's routines in order
};

Render RenderChord(bool optimization, int voices = 8) {
    audiotest::Engine e(voices);
    e.host->SetOptimization(optimization);
    polysynth::Build(e);
    Render r;
    const AudioRoutine multiply = MultiplyKernelForms(2)->upTo8;
    const AudioRoutine saw = SawtoothKernelForms()->upTo8;
    const TProcessList& list = e.audio->GetProcessList();
    for (int i = 0; i < list.Count(); ++i) {
        r.kernels += list.GetRoutine(i) == multiply || list.GetRoutine(i) == saw ? 1 : 0;
        r.routines.push_back(list.GetRoutine(i));
    }
    polysynth::Play(*e.host, Chord());
    r.left = e.host->Output(0);
    return r;
}

TEST(KernelRender, TheClassicInstrumentAgreesWithKernelsOnAndOff) {
    const Render plain = RenderChord(false);
    const Render again = RenderChord(false);
    const Render kernels = RenderChord(true);
    EXPECT_EQ(plain.kernels, 0);
    EXPECT_EQ(kernels.kernels, 2) << "the Sawtooth and the amp's Multiply run their 5-8 voice kernels";
    ASSERT_EQ(plain.left.size(), kernels.left.size());
    EXPECT_EQ(plain.left, again.left) << "kernels off: the same render every time";
    // The amp's two factors give the plain routine's product to the last bit; the sawtooth's edge
    // correction divides by the processor's reciprocal estimate (relative error 1.5 x 2^-12), which
    // moves a sample by at most 2e-3 of the amplitude.
    float peak = 0.0f, worst = 0.0f;
    for (std::size_t i = 0; i < plain.left.size(); ++i) {
        peak = std::max(peak, std::fabs(plain.left[i]));
        worst = std::max(worst, std::fabs(plain.left[i] - kernels.left[i]));
    }
    EXPECT_GT(peak, 0.05f) << "the chord sounds";
    EXPECT_LE(worst, 2e-3f * peak);
    EXPECT_GT(worst, 0.0f) << "the sawtooth's estimate shows";
}

// Without SSE kernels (the host says so, as the program's host does with "OptimizationOverride"
// 0) the engine lays every voice memory out in groups of one voice: arrays of exactly the voice
// count and no rate vector; the chain runs the plain routines even with the optimisation flag on,
// and no block sets flush-to-zero. Six voices, so that groups of four would have spare lanes. The
// render is the plain routines' render in groups of four, bit for bit, and the kernels' within
// their tolerance.
struct NoSseRender {
    std::vector<float> left;
    int polyMemories = 0; // voice memories of more than one voice
    int groupsOfOne = 0;  // of them, laid out in groups of one, with arrays of the voice count
    int rateVectors = 0;  // of them, with a rate vector
    std::vector<AudioRoutine> routines;
    bool flushToZero = true;
};

NoSseRender RenderWithoutSse() {
    const unsigned before = _mm_getcsr();
    _mm_setcsr(before & ~0x8000u);
    NoSseRender r;
    {
        audiotest::Engine e(6);
        e.host->SetSseSupport(false);
        e.host->SetOptimization(true);
        polysynth::Build(e);
        const TProcessList& list = e.audio->GetProcessList();
        for (int i = 0; i < list.Count(); ++i) {
            const TModuleMem* mem = list.GetMemory(i);
            if (mem == nullptr || mem->mNumVoices <= 1) continue;
            ++r.polyMemories;
            if (mem->GroupWidth() == 1 && mem->mNumGroups == 6 && mem->VoiceStride() == 6) ++r.groupsOfOne;
            if (mem->mpScratch != nullptr) ++r.rateVectors;
        }
        for (int i = 0; i < list.Count(); ++i)
            r.routines.push_back(list.GetRoutine(i));
        polysynth::Play(*e.host, Chord());
        r.left = e.host->Output(0);
        r.flushToZero = IsFlushToZero();
    }
    _mm_setcsr(before);
    return r;
}

TEST(KernelRender, WithoutSseTheVoicesLieInGroupsOfOneAndPlayThePlainRoutines) {
    const NoSseRender none = RenderWithoutSse();
    EXPECT_GE(none.polyMemories, 5) << "pitch, gate, sawtooth, filter, envelope, amp and combiner";
    EXPECT_EQ(none.groupsOfOne, none.polyMemories);
    EXPECT_EQ(none.rateVectors, 0);
    EXPECT_FALSE(none.flushToZero);

    const Render plain = RenderChord(false, 6);
    const Render kernels = RenderChord(true, 6);
    EXPECT_EQ(none.routines, plain.routines) << "the chain of the optimisation switched off";
    EXPECT_NE(kernels.routines, plain.routines);
    ASSERT_EQ(none.left.size(), plain.left.size());
    EXPECT_EQ(none.left, plain.left) << "the plain routines give the same in either layout";
    float peak = 0.0f, worst = 0.0f;
    for (std::size_t i = 0; i < none.left.size(); ++i) {
        peak = std::max(peak, std::fabs(none.left[i]));
        worst = std::max(worst, std::fabs(none.left[i] - kernels.left[i]));
    }
    EXPECT_GT(peak, 0.05f) << "the chord sounds";
    EXPECT_LE(worst, 2e-3f * peak);
}

// With SSE kernels usable a block sets flush-to-zero, on the thread that runs it.
TEST(KernelRender, WithSseABlockSetsFlushToZero) {
    const unsigned before = _mm_getcsr();
    _mm_setcsr(before & ~0x8000u);
    bool set = false;
    {
        audiotest::Engine e(6);
        polysynth::Build(e);
        e.host->RenderBlock(64);
        set = IsFlushToZero();
    }
    _mm_setcsr(before);
    EXPECT_TRUE(set);
}

} // namespace
