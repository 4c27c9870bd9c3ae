// Benchmark of the vector kernels (Add, Multiply, the mixers, the oscillators) against the plain polyphonic
// routines of the same types, in nanoseconds per voice per sample (median of several runs), at
// 4, 5, 9, 16, 64, 256 and 1024 voices. A kernel runs in the form the processing chain would
// choose for the voice count (2-4, 5-8 or any count).
//
// Like the other benchmarks of the library it runs while the program starts.
#include "MixKernels.h"
#include "ModuleRoutineTable.h"
#include "NInputAudioRoutines.h"
#include "OscillatorKernels.h"
#include "TModuleMem.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 7;
constexpr long kVoiceSamples = 4000000; // voice-samples per run

// A voice memory of `inputs` inputs and `arrays` per-voice arrays, 16-byte aligned.
class KernelBenchMem {
public:
    KernelBenchMem(int voices, int inputs, int arrays) {
        mem = TModuleMem{};
        mem.mNumVoices = voices;
        mem.mNumInputs = inputs;
        mem.mNumOutputs = arrays;
        mem.mNumGroups = (voices + kVoiceGroupSize - 1) / kVoiceGroupSize;
        const std::size_t stride = static_cast<std::size_t>(mem.mNumGroups) * kVoiceGroupSize;
        storage_.assign(static_cast<std::size_t>(inputs + arrays) * stride, 0.5f);
        for (int k = 0; k < inputs; ++k)
            inputs_.push_back(storage_.data() + static_cast<std::size_t>(k) * stride);
        for (int j = 0; j < arrays; ++j)
            outputs_.push_back(storage_.data() + static_cast<std::size_t>(inputs + j) * stride);
        mem.mppInputs = inputs_.data();
        mem.mppOutputs = outputs_.data();
    }
    TModuleMem mem;

private:
    std::vector<float> storage_;
    std::vector<const float*> inputs_;
    std::vector<float*> outputs_;
};

double Nanoseconds(AudioRoutine routine, int voices, int inputs, int arrays) {
    KernelBenchMem m(voices, inputs, arrays);
    const long frames = kVoiceSamples / voices;
    std::vector<double> runs;
    for (int r = 0; r < kRuns; ++r) {
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < frames; ++i)
            routine(&m.mem);
        const auto stop = std::chrono::steady_clock::now();
        runs.push_back(std::chrono::duration<double, std::nano>(stop - start).count() /
                       (static_cast<double>(frames) * voices));
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

AudioRoutine ChainForm(const KernelForms* forms, int voices) {
    return voices <= 4 ? forms->upTo4 : voices <= 8 ? forms->upTo8 : forms->any;
}

struct Subject {
    const char* name;
    const KernelForms* kernel;
    AudioRoutine plain;
    int inputs;
    int arrays;
};

struct RunAtStart {
    RunAtStart() {
        const Subject subjects[] = {
            {"Add (2)", AddKernelForms(2), PolyAddRoutine(2), 2, 1},
            {"Add (8)", AddKernelForms(8), PolyAddRoutine(8), 8, 1},
            {"Multiply (2)", MultiplyKernelForms(2), PolyMultiplyRoutine(2), 2, 1},
            {"Copy", CopyKernelForms(), PolyAddRoutine(1), 1, 1},
            {"Mixer (4)", MixerKernelForms(4), PolyMixerRoutine(4), 4, 5},
            {"Stereo Mixer (4)", StereoMixerKernelForms(4), PolyStereoMixerRoutine(4), 4, 18},
            {"Sawtooth (170)", SawtoothKernelForms(), FindTypeRoutines(170)->poly.routine, 1, 4},
        };
        const int voiceCounts[] = {4, 5, 9, 16, 64, 256, 1024};
        std::printf("vector kernels against plain routines, ns per voice per sample (median of %d runs)\n",
                    kRuns);
        std::printf("%-18s %-6s", "routine", "form");
        for (const int v : voiceCounts)
            std::printf(" %7d", v);
        std::printf("\n");
        for (const Subject& s : subjects) {
            std::printf("%-18s %-6s", s.name, "plain");
            for (const int v : voiceCounts)
                std::printf(" %7.3f", Nanoseconds(s.plain, v, s.inputs, s.arrays));
            std::printf("\n%-18s %-6s", "", "kernel");
            for (const int v : voiceCounts)
                std::printf(" %7.3f", Nanoseconds(ChainForm(s.kernel, v), v, s.inputs, s.arrays));
            std::printf("\n");
        }
    }
};
const RunAtStart gRunAtStart;

} // namespace
