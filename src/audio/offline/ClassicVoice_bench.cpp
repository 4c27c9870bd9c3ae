// The classic voice through the engine: the instrument of the render tests (ClassicVoice_test.h:
// sawtooth, 2-pole low-pass, ADSR and amp, summed by the voice combiner) with 64 voices, all 64
// notes struck at the first frame (keys 33 to 96, 55 Hz to 1 kHz), rendered through the offline
// host in 512-frame blocks, once with the plain routines (optimisation off) and once with the
// vector kernels as the processing chain chooses them, the two in turn, five times each. The
// figure is the render thread's processor time (ThreadCpuTime.h) in nanoseconds per voice-sample
// of the whole render: every module of the chain, the per-frame and per-block work of the engine
// and the host's keeping of the output; the row prints the median of each form and their ratio.
// Pin the program to one core (taskset -c N) for figures that can be compared.
#include "ClassicVoice_test.h"
#include "EnvelopeKernels.h"
#include "FilterKernels.h"
#include "MixKernels.h"
#include "OscillatorKernels.h"
#include "SharedTables.h"
#include "ThreadCpuTime.h"
#include "VoiceToolKernels.h"

#include "Common/Init_GP.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int kVoices = 64;
constexpr int kBlock = 512;

struct Render {
    double seconds = 0.0;
    int entries = 0;   // chain entries
    int kernels = 0;   // entries that run a vector kernel of the five modules
    float peak = 0.0f; // of the output
    int held = 0;      // voices that hold a key at the end
};

Render RenderClassicVoice(std::int64_t frames, bool optimization) {
    audiotest::Engine e(kVoices);
    e.host->SetOptimization(optimization);
    Render r;
    if (polysynth::BuildInstrument(e) == nullptr) return r;
    const TProcessList& list = e.audio->GetProcessList();
    const AudioRoutine kernels[] = {SawtoothKernelForms()->any, FilterKernelForms(303)->any,
                                    ADSRKernelForms()->any, MultiplyKernelForms(2)->any,
                                    VoiceCombinerKernelForms(kVoices)->any};
    r.entries = list.Count();
    for (int i = 0; i < list.Count(); ++i)
        r.kernels += std::count(std::begin(kernels), std::end(kernels), list.GetRoutine(i)) > 0 ? 1 : 0;
    for (int v = 0; v < kVoices; ++v)
        e.host->QueueMidi(1, 0x90, static_cast<std::uint8_t>(33 + v), 100);
    const double start = ThreadCpuSeconds();
    e.host->Render(frames, kBlock);
    r.seconds = ThreadCpuSeconds() - start;
    for (int v = 0; v < kVoices; ++v)
        r.held += e.tree->top->mpInstr->GetVoiceKey(v) >= 0 ? 1 : 0;
    for (const float x : e.host->Output(0))
        r.peak = std::max(r.peak, std::abs(x));
    return r;
}

const Render& Median(Render (&runs)[5]) {
    std::sort(std::begin(runs), std::end(runs),
              [](const Render& a, const Render& b) { return a.seconds < b.seconds; });
    return runs[2];
}

} // namespace

// Prints the row: the medians of five renders of `frames` frames (20 s at 44.1 kHz unless given) in
// each form, the forms in turn.
void RunClassicVoiceBench(std::int64_t frames) {
    if (frames <= 0) frames = 20 * static_cast<std::int64_t>(polysynth::kRate);
    // The structure update reaches the event routines, which read the shared tables.
    if (!QX::GP::isStarted() && !QX::GP::init(QX::GP::kLibraryVersion, QX::GP::kLibraryBuild)) return;
    if (!InitAudioTables()) return;
    Render plainRuns[5], kernelRuns[5];
    for (int k = 0; k < 5; ++k) {
        plainRuns[k] = RenderClassicVoice(frames, false);
        kernelRuns[k] = RenderClassicVoice(frames, true);
    }
    const Render& plain = Median(plainRuns);
    const Render& kernels = Median(kernelRuns);
    if (plain.entries == 0 || kernels.entries == 0) {
        std::printf("classic voice through the engine: the instrument could not be built\n");
        return;
    }
    const double perVoiceSample = 1e9 / (static_cast<double>(frames) * kVoices);
    std::printf(
        "classic voice through the engine (%d voices, %lld frames, %d-frame blocks, thread time, median "
        "of 5)\n  plain routines: %d of %d chain entries a vector kernel, %d voices held, output peak "
        "%.2f\n  vector kernels: %d of %d chain entries a vector kernel, %d voices held, output peak "
        "%.2f\n  ns per voice-sample: plain %.3f, kernels %.3f, ratio %.2f\n",
        kVoices, static_cast<long long>(frames), kBlock, plain.kernels, plain.entries, plain.held, plain.peak,
        kernels.kernels, kernels.entries, kernels.held, kernels.peak, plain.seconds * perVoiceSample,
        kernels.seconds * perVoiceSample, kernels.seconds > 0.0 ? plain.seconds / kernels.seconds : 0.0);
}
