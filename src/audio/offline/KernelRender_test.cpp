// The classic instrument (ClassicPolySynth_test.h) rendered with the vector kernels off and on:
// switched on through the offline host, the engine chooses the kernels of the modules that have
// one, and the render agrees with the plain routines' render.
#include "AudioTestSupport_test.h"
#include "ClassicPolySynth_test.h"
#include "MidiFileReader_test.h"
#include "MixKernels.h"
#include "OscillatorKernels.h"
#include "TAudioIO.h"

#include <gtest/gtest.h>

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
    int kernels = 0; // chain entries that run a vector kernel of this subsystem
};

Render RenderChord(bool optimization) {
    audiotest::Engine e(8);
    e.host->SetOptimization(optimization);
    polysynth::Build(e);
    Render r;
    const AudioRoutine multiply = MultiplyKernelForms(2)->upTo8;
    const AudioRoutine saw = SawtoothKernelForms()->upTo8;
    const TProcessList& list = e.audio->GetProcessList();
    for (int i = 0; i < list.Count(); ++i)
        r.kernels += list.GetRoutine(i) == multiply || list.GetRoutine(i) == saw ? 1 : 0;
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

} // namespace
