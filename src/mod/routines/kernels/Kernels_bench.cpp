// Benchmark of the vector kernels (Add, Multiply, the mixers, the oscillators, the envelopes, the filters,
// the arithmetic types, the signal modifiers, the Single Delay and the Sample Lookup)
// against the plain polyphonic routines of the same types, in nanoseconds per voice per sample (median of
// several runs), at 4, 5, 9, 16, 64, 256 and 1024 voices. A kernel runs in the form the processing chain
// would choose for the voice count (2-4, 5-8 or any count).
//
// The program's main runs it (RunKernelBench); a filter runs only the rows whose name contains it.
#include "ArithmeticKernels.h"
#include "DelayBufferReader.h"
#include "DelayLine.h"
#include "EnvelopeEvents.h"
#include "EnvelopeKernels.h"
#include "FilterKernels.h"
#include "FilterState.h"
#include "MixKernels.h"
#include "ModuleRoutineTable.h"
#include "ModuleTypeId.h"
#include "NInputAudioRoutines.h"
#include "OscillatorEvents.h"
#include "OscillatorKernels.h"
#include "SampleMemoryKernels.h"
#include "SampleVoice.h"
#include "SamplerVoices.h"
#include "ShaperKernels.h"
#include "TModuleMem.h"
#include "TSModul.h"
#include "VoiceToolKernels.h"

#include <xmmintrin.h>

#include "Common/Init_GP.h"
#include "SharedTables.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace {

// An odd count, so the sorted runs have a true middle: Nanoseconds takes index 7 / 2 = 3, with
// three runs below and three above.
constexpr int kRuns = 7;
// Besides being the default, this is the full length that ClassicVoiceNanoseconds measures
// gVoiceSamples against when it shortens its 20 s.
constexpr long kUsualVoiceSamples = 4000000;
// Set at most once, by RunKernelBench before the first row is measured; changing it between rows
// would give them runs of different lengths.
long gVoiceSamples = kUsualVoiceSamples; // voice-samples per run

// How the values of a voice memory differ between voices.
enum class VoiceData {
    kSame,    // every voice the same values: the voices of a plain routine take the same branches
    kPerVoice // every voice its own values, as notes of different pitches and levels have
};

// The share of the fill that voice v holds with its own values: spread over 0.1 .. 1.0 so that
// neighbouring voices differ (a golden-ratio sequence).
float VoiceFactor(std::size_t v) {
    // Counting from v + 1 keeps voice 0 off the bare lower bound. The product is taken in double
    // so that its fraction stays exact enough at high voice numbers.
    const double step = 0.6180339887498949 * static_cast<double>(v + 1);
    // The fraction lies in 0 .. 1, so the factor never falls below 0.1 and no voice drops to zero.
    // Voice 0 has step 0.618 and gets 0.656; voice 1 has step 1.236, fraction 0.236, and gets
    // 0.312.
    return static_cast<float>(0.1 + 0.9 * (step - std::floor(step)));
}

// A voice memory of `inputs` inputs and `arrays` per-voice arrays, 16-byte aligned.
class KernelBenchMem {
public:
    // All values sit in one block, inputs first and per-voice arrays after them, each `stride`
    // floats long. The memory handed to a routine holds pointers into this object and its vectors,
    // so the object has to stay where it was built: a copy would still point at the original.
    KernelBenchMem(int voices, int inputs, int arrays, float fill = 0.5f, VoiceData data = VoiceData::kSame) {
        mem = TModuleMem{};
        mem.mNumVoices = voices;
        mem.mNumInputs = inputs;
        mem.mNumOut = arrays;
        // Rounds up to whole groups: with groups of four, 5 voices take (5 + 3) / 4 = 2 groups and
        // a stride of 8. The spare lanes exist because a vector kernel reads and writes full
        // groups.
        mem.mNumGroups = (voices + kVoiceGroupSize - 1) / kVoiceGroupSize;
        const std::size_t stride = static_cast<std::size_t>(mem.mNumGroups) * kVoiceGroupSize;
        // Sized once, before any pointer into it is taken; a later resize would leave the input
        // and output tables dangling. The spare lanes get the fill too, so they hold ordinary
        // numbers.
        storage_.assign(static_cast<std::size_t>(inputs + arrays) * stride, fill);
        // The index modulo the stride is the lane, so a voice has the same factor in each input
        // and array: with a stride of 8, element 10 belongs to lane 2. A fill of 0.0 stays 0.0
        // here, so the '/v' rows of such a subject start from the same values as its other rows.
        if (data == VoiceData::kPerVoice)
            for (std::size_t i = 0; i < storage_.size(); ++i)
                storage_[i] = fill * VoiceFactor(i % stride);
        for (int k = 0; k < inputs; ++k)
            inputs_.push_back(storage_.data() + static_cast<std::size_t>(k) * stride);
        for (int j = 0; j < arrays; ++j)
            outputs_.push_back(storage_.data() + static_cast<std::size_t>(inputs + j) * stride);
        // Handed over only after the last push_back, which may move the vectors' elements. Feed
        // changes an element in place, so the routine sees the new source without this pointer
        // being set again.
        mem.mppInputs = inputs_.data();
        mem.mppOut = outputs_.data();
        // A default for every subject; a user of the class may overwrite it after construction, as
        // ClassicVoice does for its envelope.
        mem.mRateFactor = 2.0f / 44100.0f;
        for (float& r : rate_)
            r = mem.mRateFactor;
        // Points into the object itself, with the rate factor as built repeated in every lane; a
        // later change of mRateFactor does not reach these copies.
        mem.mpScratch = rate_;
    }
    // Points input k at another module's per-voice array.
    void Feed(int k, const float* source) { inputs_[static_cast<std::size_t>(k)] = source; }
    TModuleMem mem;

private:
    // Owns the values behind both pointer tables, except for an input that Feed has pointed at
    // another object's array; that other object must then live as long as this one is run.
    std::vector<float> storage_;
    std::vector<const float*> inputs_;
    std::vector<float*> outputs_;
    // Aligned so that the whole group can be loaded as one SSE vector.
    alignas(16) float rate_[kVoiceGroupSize];
};

// What a row's memory needs beyond its fill (rings, samples), or null.
using Prepare = void (*)(TModuleMem& mem);

// Measures one routine at one voice count. The memory is built anew for each call, so no state
// passes from one form or voice count to the next, but it is kept through the seven runs, which
// therefore continue from one another.
double Nanoseconds(AudioRoutine routine, int voices, int inputs, int arrays, float fill, VoiceData data,
                   Prepare prepare = nullptr) {
    KernelBenchMem m(voices, inputs, arrays, fill, data);
    // Runs after the fill, since it overwrites some of the filled slots, and before the clock
    // starts.
    if (prepare != nullptr) prepare(m.mem);
    // Keeps the work about equal at every voice count: 4000000 voice-samples are 1000000 frames at
    // 4 voices and 3906 at 1024. At least one frame runs, which also keeps the division below away
    // from zero.
    const long frames = std::max(1L, gVoiceSamples / voices);
    std::vector<double> runs;
    for (int r = 0; r < kRuns; ++r) {
        const auto start = std::chrono::steady_clock::now();
        // One call through the pointer per frame, so the cost of the call is part of the result
        // and weighs most at low voice counts.
        for (long i = 0; i < frames; ++i)
            routine(&m.mem);
        const auto stop = std::chrono::steady_clock::now();
        // Divides by the frames really run, not by gVoiceSamples, because the frame count was
        // rounded down. Only real voices count: at 5 voices, any work on the three spare lanes is
        // charged to the five.
        runs.push_back(std::chrono::duration<double, std::nano>(stop - start).count() /
                       (static_cast<double>(frames) * voices));
    }
    std::sort(runs.begin(), runs.end());
    // The median is unmoved by a run or two that the system interrupted, which would pull an
    // average up.
    return runs[runs.size() / 2];
}

// The forms must not be null, so callers test for a type without kernels first. 4 voices take
// upTo4, 5 to 8 take upTo8, and 9 or more take any.
AudioRoutine ChainForm(const KernelForms* forms, int voices) {
    return voices <= 4 ? forms->upTo4 : voices <= 8 ? forms->upTo8 : forms->any;
}

// One row of a table. The tables fill it by position, so a new field belongs at the end with a
// default, or every table has to change.
struct Subject {
    const char* name;
    // Null for a type without vector kernels; PrintSubjects then prints its plain lines alone.
    const KernelForms* kernel;
    AudioRoutine plain;
    int inputs;
    // Must cover the highest per-voice slot that either the plain routine or the kernel touches,
    // since both run on a memory of this size. Mixer (4), for example, needs 5: four gains and one
    // output.
    int arrays;
    float fill = 0.5f; // every input and array value at the start
    Prepare prepare = nullptr;
};

// Rows whose name contains the filter (every row for an empty filter).
bool Chosen(const char* name, const char* filter) {
    // The match is case-sensitive and may fall anywhere in the name, so "Saw" picks Sawtooth, Saw
    // Pulse and Bi-Saw, and "(30" picks the filter types from 300 to 309. The filter must be a
    // valid string; strstr finds an empty one in every name.
    return std::strstr(name, filter) != nullptr;
}

void PrintSubjects(std::span<const Subject> subjects, const char* filter) {
    // 4, 5 and 9 sit at the borders where ChainForm changes form; the larger counts show how the
    // any-count form scales.
    const int voiceCounts[] = {4, 5, 9, 16, 64, 256, 1024};
    // Leaves before the heading is printed, so a table without a chosen row adds no empty header
    // to the output.
    if (std::none_of(subjects.begin(), subjects.end(),
                     [&](const Subject& s) { return Chosen(s.name, filter); }))
        return;
    // The 0.1 repeats the lower bound in VoiceFactor and has to be changed along with it.
    std::printf("vector kernels against plain routines, ns per voice per sample (median of %d runs); the\n"
                "'/v' rows give every voice its own values (%.1f .. 1.0 times the row's fill)\n",
                kRuns, 0.1);
    std::printf("%-18s %-8s", "routine", "form");
    for (const int v : voiceCounts)
        std::printf(" %7d", v);
    std::printf("\n");
    for (const Subject& s : subjects) {
        if (!Chosen(s.name, filter)) continue;
        const char* name = s.name;
        // Two passes per subject, first with equal voices and then with differing ones; the gap
        // between them shows what data-dependent branches cost.
        for (const VoiceData data : {VoiceData::kSame, VoiceData::kPerVoice}) {
            const bool perVoice = data == VoiceData::kPerVoice;
            std::printf("%-18s %-8s", name, perVoice ? "plain/v" : "plain");
            for (const int v : voiceCounts)
                std::printf(" %7.3f", Nanoseconds(s.plain, v, s.inputs, s.arrays, s.fill, data, s.prepare));
            std::printf("\n");
            // The name stands only on a subject's first line; the second pass prints blanks in its
            // place.
            name = "";
            // Skips the kernel line of this pass only; the loop still goes on to the per-voice
            // pass of the plain routine.
            if (s.kernel == nullptr) continue; // a type without vector kernels
            std::printf("%-18s %-8s", "", perVoice ? "kernel/v" : "kernel");
            for (const int v : voiceCounts)
                std::printf(" %7.3f", Nanoseconds(ChainForm(s.kernel, v), v, s.inputs, s.arrays, s.fill, data,
                                                  s.prepare));
            std::printf("\n");
        }
    }
}

void RunMixOscillatorEnvelopeFilterKernels(const char* filter) {
    // The numbers after the routines are inputs, arrays and an optional fill. The lookup of each
    // type is dereferenced while the table is built, whatever the filter, so a type listed here
    // must be in the routine table. The envelope rows start from zeroed slots and receive no gate
    // event; RunClassicVoice is where a started envelope is timed.
    const Subject subjects[] = {
        {"Add (2)", AddKernelForms(2), PolyAddRoutine(2), 2, 1},
        {"Add (8)", AddKernelForms(8), PolyAddRoutine(8), 8, 1},
        {"Multiply (2)", MultiplyKernelForms(2), PolyMultiplyRoutine(2), 2, 1},
        {"Copy", CopyKernelForms(), PolyAddRoutine(1), 1, 1},
        {"Mixer (4)", MixerKernelForms(4), PolyMixerRoutine(4), 4, 5},
        {"Stereo Mixer (4)", StereoMixerKernelForms(4), PolyStereoMixerRoutine(4), 4, 18},
        {"Sawtooth (170)", SawtoothKernelForms(), FindTypeRoutines(MT_Sawtooth)->poly.routine, 1, 4},
        {"Saw Pulse (173)", SawPulseKernelForms(), FindTypeRoutines(MT_SawPulse)->poly.routine, 2, 5},
        {"Bi-Saw (174)", BiSawKernelForms(), FindTypeRoutines(MT_BiSaw)->poly.routine, 2, 4},
        {"Triangle (175)", TriangleKernelForms(), FindTypeRoutines(MT_Triangle)->poly.routine, 1, 4},
        {"Tri FM (176)", TriFMKernelForms(), FindTypeRoutines(MT_TriFM)->poly.routine, 2, 4},
        {"Tri Sync (177)", TriSyncKernelForms(), FindTypeRoutines(MT_TriSync)->poly.routine, 4, 4},
        {"Tri/Par Symm (178)", TriParSymmKernelForms(), FindTypeRoutines(MT_TriParSymm)->poly.routine, 1, 8},
        {"Parabol (179)", ParabolKernelForms(), FindTypeRoutines(MT_Parabol)->poly.routine, 1, 4},
        {"Par FM (180)", ParFMKernelForms(), FindTypeRoutines(MT_ParFM)->poly.routine, 2, 4},
        {"Par Sync (181)", ParSyncKernelForms(), FindTypeRoutines(MT_ParSync)->poly.routine, 4, 4},
        {"Par PWM (182)", ParPWMKernelForms(), FindTypeRoutines(MT_ParPWM)->poly.routine, 1, 8},
        {"H (262)", HKernelForms(), FindTypeRoutines(MT_HEnv)->poly.routine, 2, 6, 0.0f},
        {"HR (263)", HRKernelForms(), FindTypeRoutines(MT_HREnv)->poly.routine, 2, 7, 0.0f},
        {"D (264)", DKernelForms(), FindTypeRoutines(MT_DEnv)->poly.routine, 2, 4, 0.0f},
        {"AD (269)", ADKernelForms(), FindTypeRoutines(MT_ADEnv)->poly.routine, 2, 8, 0.0f},
        {"DR (265)", DRKernelForms(), FindTypeRoutines(MT_DREnv)->poly.routine, 0, 14, 0.0f},
        {"DSR (266)", DSRKernelForms(), FindTypeRoutines(MT_DSREnv)->poly.routine, 0, 14, 0.0f},
        {"ADR (271)", ADRKernelForms(), FindTypeRoutines(MT_ADREnv)->poly.routine, 0, 14, 0.0f},
        {"ADSR (272)", ADSRKernelForms(), FindTypeRoutines(MT_ADSREnv)->poly.routine, 0, 14, 0.0f},
        {"1-Pole (300)", FilterKernelForms(MT_OnePoleFilter),
         FindTypeRoutines(MT_OnePoleFilter)->poly.routine, 1, 3},
        {"1-Pole FM (301)", FilterKernelForms(MT_OnePoleFilterFM),
         FindTypeRoutines(MT_OnePoleFilterFM)->poly.routine, 2, 3},
        {"Allpass (302)", FilterKernelForms(MT_OnePoleAllpass),
         FindTypeRoutines(MT_OnePoleAllpass)->poly.routine, 1, 3},
        {"2-Pole (303)", FilterKernelForms(MT_TwoPoleFilter),
         FindTypeRoutines(MT_TwoPoleFilter)->poly.routine, 1, 9},
        {"2-Pole FM (304)", FilterKernelForms(MT_TwoPoleFilterFM),
         FindTypeRoutines(MT_TwoPoleFilterFM)->poly.routine, 2, 6},
        {"Notch (305)", FilterKernelForms(MT_TwoPoleNotch), FindTypeRoutines(MT_TwoPoleNotch)->poly.routine,
         1, 10},
        {"Notch FM (306)", FilterKernelForms(MT_TwoPoleNotchFM),
         FindTypeRoutines(MT_TwoPoleNotchFM)->poly.routine, 2, 7},
        {"LP 4-Pole (307)", FilterKernelForms(MT_FourPoleFilter),
         FindTypeRoutines(MT_FourPoleFilter)->poly.routine, 1, 12},
        {"LP 4-Pole FM (308)", FilterKernelForms(MT_FourPoleFilterFM),
         FindTypeRoutines(MT_FourPoleFilterFM)->poly.routine, 2, 9},
        {"HP 4-Pole (309)", FilterKernelForms(MT_FourPoleHP), FindTypeRoutines(MT_FourPoleHP)->poly.routine,
         1, 12},
        {"HP 4-Pole FM (310)", FilterKernelForms(MT_FourPoleHPFM),
         FindTypeRoutines(MT_FourPoleHPFM)->poly.routine, 2, 9},
        {"Peak EQ (314)", FilterKernelForms(MT_PeakEQ), FindTypeRoutines(MT_PeakEQ)->poly.routine, 1, 10},
        {"Peak EQ FM (315)", FilterKernelForms(MT_PeakEQFM), FindTypeRoutines(MT_PeakEQFM)->poly.routine, 2,
         7},
        {"Hi Shelf (316)", FilterKernelForms(MT_HiShelfEQ), FindTypeRoutines(MT_HiShelfEQ)->poly.routine, 1,
         7},
        {"Hi Shelf FM (317)", FilterKernelForms(MT_HiShelfEQFM),
         FindTypeRoutines(MT_HiShelfEQFM)->poly.routine, 2, 7},
        {"Lo Shelf (318)", FilterKernelForms(MT_LoShelfEQ), FindTypeRoutines(MT_LoShelfEQ)->poly.routine, 1,
         7},
        {"Lo Shelf FM (319)", FilterKernelForms(MT_LoShelfEQFM),
         FindTypeRoutines(MT_LoShelfEQFM)->poly.routine, 2, 7},
        {"Differentiat. (320)", FilterKernelForms(MT_Differentiator),
         FindTypeRoutines(MT_Differentiator)->poly.routine, 1, 2},
        {"Integrator (321)", FilterKernelForms(MT_Integrator), FindTypeRoutines(MT_Integrator)->poly.routine,
         1, 1},
    };
    PrintSubjects(subjects, filter);
}

// The classic voice of 64 voices: Sawtooth (170) into Multi 2-Pole (303) low-pass, times ADSR
// (272) through Multiply (111), for 20 s at 44.1 kHz; the modules run in that order every sample.
// The saw runs at 110 .. 880 Hz, the filter at f 0.3 and d 1.0 (stored as its event routines
// would), the envelope from a gate-on at the start.
struct ClassicVoice {
    static constexpr int kVoices = 64;
    // Links four memories into a chain by pointer instead of by copying. They all have 64 voices
    // and so the same stride, which lets lane v of one module feed lane v of the next.
    ClassicVoice()
        : saw(kVoices, 1, 4), filter(kVoices, 1, MultiSlot::kTableCount), env(kVoices, 0, 14, 0.0f),
          amp(kVoices, 2, 1), envModule(std::make_unique<TSModul>(nullptr, nullptr)) {
        saw.mem.mRateFactor = 2.0f / 44100.0f;
        // Half the factor that the constructor of the memory sets; the events below are sent only
        // after it is in place.
        env.mem.mRateFactor = 1.0f / 44100.0f;
        envModule->mType = MT_ADSREnv;
        envModule->mFlags0 = 0;
        envModule->mpMem = &env.mem;
        env.mem.mpModule = envModule.get();
        // Called once the module is linked and its type and flags are set, and before any envelope
        // event.
        env.mem.CopyModuleValues();
        for (int v = 0; v < kVoices; ++v) {
            // Voice v gets pitch 45 + v / 2, from 45 for voice 0 to 76.5 for voice 63, so the
            // voices wrap at different samples.
            PitchToIncrementEvent(&saw.mem, v, 45.0f + 0.5f * static_cast<float>(v));
            filter.mem.mppOut[MultiSlot::kCutoff][v] = 0.3f;
            filter.mem.mppOut[MultiSlot::kDamping][v] = 1.0f;
            AttackTimeEvent(&env.mem, v, 20.0f);
            GateDecayTimeEvent(&env.mem, v, 40.0f);
            GateSustainEvent(&env.mem, v, 0.5f);
            GateReleaseTimeEvent(&env.mem, v, 40.0f);
            // The gate comes last, after the attack, decay, sustain and release settings, so that
            // the envelope starts with them in place.
            EventEnvNewGate(&env.mem, v, 1.0f);
        }
        // The filter reads the saw's array where it lies, so it sees the current sample only if
        // the saw has already run in this frame.
        filter.Feed(0, saw.mem.mppOut[2]);
        amp.Feed(0, filter.mem.mppOut[MultiSlot::kLowPass]);
        amp.Feed(1, env.mem.mppOut[0]);
    }
    // Cuts the link from the memory to the module first: envModule is the last member declared and
    // so the first destroyed, while env still exists.
    ~ClassicVoice() { env.mem.mpModule = nullptr; }
    // Declared before envModule, which keeps a pointer to env.mem; the order makes the memory
    // outlive the module.
    KernelBenchMem saw, filter, env, amp;
    std::unique_ptr<TSModul> envModule;
};

// Times the whole chain with one routine per module. At the usual 4000000 voice-samples it runs
// 882000 frames; at 400000 it runs a tenth of that, 88200 frames or 2 s.
double ClassicVoiceNanoseconds(AudioRoutine saw, AudioRoutine filter, AudioRoutine env, AudioRoutine amp) {
    // 20 s, shortened in proportion with the runs of the tables.
    const long frames = 20L * 44100L * (gVoiceSamples / 1000) / (kUsualVoiceSamples / 1000);
    std::vector<double> runs;
    // Three runs instead of kRuns, as each is far longer than a table run: 882000 frames of 64
    // voices are over 56 million voice-samples.
    for (int r = 0; r < 3; ++r) {
        // A new voice for each run, because the envelope moves on from its gate and a reused one
        // would start the next run in a later stage. It is built before the clock starts.
        ClassicVoice voice;
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < frames; ++i) {
            // The order of the four calls is the signal path. Running a module before its source
            // would make it work on the previous frame's values.
            saw(&voice.saw.mem);
            filter(&voice.filter.mem);
            env(&voice.env.mem);
            amp(&voice.amp.mem);
        }
        const auto stop = std::chrono::steady_clock::now();
        runs.push_back(std::chrono::duration<double, std::nano>(stop - start).count() /
                       (static_cast<double>(frames) * ClassicVoice::kVoices));
    }
    std::sort(runs.begin(), runs.end());
    // The middle of the three sorted runs; the index depends on the run count above.
    return runs[1];
}

// Compared under its own name, so a filter such as "ADSR" does not start this long measurement,
// while "classic" or an empty one does.
void RunClassicVoice(const char* filter) {
    if (!Chosen("classic voice", filter)) return;
    const double plain = ClassicVoiceNanoseconds(
        FindTypeRoutines(MT_Sawtooth)->poly.routine, FindTypeRoutines(MT_TwoPoleFilter)->poly.routine,
        FindTypeRoutines(MT_ADSREnv)->poly.routine, PolyMultiplyRoutine(2));
    // Takes the any-count forms directly: at 64 voices ChainForm would choose the same ones.
    const double kernel =
        ClassicVoiceNanoseconds(SawtoothKernelForms()->any, FilterKernelForms(MT_TwoPoleFilter)->any,
                                ADSRKernelForms()->any, MultiplyKernelForms(2)->any);
    std::printf("classic voice (Sawtooth, 2-Pole LP, ADSR, Multiply), 64 voices, 20 s at 44.1 kHz, ns per "
                "voice-sample: plain %.3f, kernels %.3f\n",
                plain, kernel);
}

// The sine, pulse, noise and random kernels read the shared sine table: they run once the platform
// library and the tables are started.
void RunWaveKernels(const char* filter) {
    // Starts the library only if nobody has yet. If this or the table setup fails, the function
    // returns without a message, and the arithmetic, modifier and voice tool tables further down
    // are left out as well.
    if (!QX::GP::isStarted() && !QX::GP::init(QX::GP::kLibraryVersion, QX::GP::kLibraryBuild)) return;
    if (!InitAudioTables()) return;
    const Subject subjects[] = {
        {"Sine (183)", SineKernelForms(), FindTypeRoutines(MT_Sine)->poly.routine, 1, 3},
        {"Sine FM (184)", SineFMKernelForms(), FindTypeRoutines(MT_SineFM)->poly.routine, 2, 3},
        {"Sine Sync (185)", SineSyncKernelForms(), FindTypeRoutines(MT_SineSync)->poly.routine, 4, 4},
        {"Multi-Sine (186)", MultiSineKernelForms(), FindTypeRoutines(MT_MultiSine)->poly.routine, 8, 7},
        {"Pulse (187)", PulseKernelForms(), FindTypeRoutines(MT_Pulse)->poly.routine, 2, 4},
        {"Pulse FM (188)", PulseFMKernelForms(), FindTypeRoutines(MT_PulseFM)->poly.routine, 3, 4},
        {"Pulse Sync (189)", PulseSyncKernelForms(), FindTypeRoutines(MT_PulseSync)->poly.routine, 5, 5},
        {"Pulse 1-ramp (190)", Pulse1RampKernelForms(), FindTypeRoutines(MT_Pulse1Ramp)->poly.routine, 4, 3},
        {"Pulse 2-ramp (191)", Pulse2RampKernelForms(), FindTypeRoutines(MT_Pulse2Ramp)->poly.routine, 5, 5},
        {"Bi-Pulse (192)", BiPulseKernelForms(), FindTypeRoutines(MT_BiPulse)->poly.routine, 2, 3},
        {"Noise (204)", NoiseKernelForms(), FindTypeRoutines(MT_Noise)->poly.routine, 1, 1},
        {"Random (205)", RandomKernelForms(), FindTypeRoutines(MT_Random)->poly.routine, 1, 4},
    };
    PrintSubjects(subjects, filter);
    // One type number selects both the kernel and the plain routine, so the two lines of a row
    // cannot end up comparing different types. The label is separate text and has to be kept in
    // step by hand.
    const auto arithmetic = [](const char* name, int type, int inputs, int arrays) {
        return Subject{name, ArithmeticKernelForms(type), FindTypeRoutines(type)->poly.routine, inputs,
                       arrays};
    };
    const Subject arithmeticSubjects[] = {
        arithmetic("Invert (112)", 112, 1, 1),       arithmetic("Reciprocal (113)", 113, 1, 1),
        arithmetic("Divide (114)", 114, 2, 1),       arithmetic("Subtract (115)", 115, 2, 1),
        arithmetic("Mult/Add (116)", 116, 3, 1),     arithmetic("Expon. (F) (117)", 117, 1, 1),
        arithmetic("Expon. (A) (118)", 118, 1, 1),   arithmetic("Rectify (122)", 122, 1, 1),
        arithmetic("Rectify/Sign (123)", 123, 1, 2), arithmetic("Compare (124)", 124, 2, 2),
        arithmetic("Compare/Eq. (125)", 125, 2, 4),  arithmetic("Quantize (134)", 134, 3, 2),
    };
    // Printed whatever the filter is, so a filtered run may show blank lines where a table had no
    // match.
    std::printf("\n");
    PrintSubjects(arithmeticSubjects, filter);
    const auto modifier = [](const char* name, int type, int inputs, int arrays) {
        return Subject{name, ShaperKernelForms(type), FindTypeRoutines(type)->poly.routine, inputs, arrays};
    };
    const Subject modifierSubjects[] = {
        modifier("Unit Delay (345)", 345, 1, 2),   modifier("Saturator (360)", 360, 1, 1),
        modifier("Clipper (362)", 362, 3, 1),      modifier("Mod. Clipper (363)", 363, 2, 1),
        modifier("Mirror 1 (364)", 364, 2, 1),     modifier("Mirror 2 (365)", 365, 3, 1),
        modifier("Chopper (366)", 366, 3, 1),      modifier("Shaper 1 BP (367)", 367, 3, 1),
        modifier("Shaper 2 BP (368)", 368, 5, 1),  modifier("Shaper 3 BP (369)", 369, 7, 1),
        modifier("Parabolic (370)", 370, 3, 1),    modifier("Cubic (371)", 371, 4, 1),
        modifier("Slew Limiter (372)", 372, 3, 1), modifier("Peak Detect. (373)", 373, 1, 2),
        modifier("Sample+Hold (374)", 374, 2, 2),  modifier("Freq. Divider (376)", 376, 4, 5),
    };
    std::printf("\n");
    PrintSubjects(modifierSubjects, filter);
    // The voice tools and the event kernels (their memory has no event targets: nothing is sent).
    // The combiner's and spreader's whole-group rows are meaningful at multiples of four voices.
    const Subject toolSubjects[] = {
        {"Combiner (442)", VoiceCombinerKernelForms(4), FindTypeRoutines(MT_AudioVoiceCombiner)->poly.routine,
         1, 1},
        {"Combiner part.", VoiceCombinerKernelForms(3), FindTypeRoutines(MT_AudioVoiceCombiner)->poly.routine,
         1, 1},
        {"Spreader (520)", VoiceSpreaderKernelForms(4), FindTypeRoutines(MT_VoiceSpreader)->poly.routine, 1,
         1},
        {"Spreader part.", VoiceSpreaderKernelForms(3), FindTypeRoutines(MT_VoiceSpreader)->poly.routine, 1,
         1},
        {"Timer (419)", EventKernelForms(419), FindTypeRoutines(MT_Timer)->poly.routine, 0, 3},
        {"A to E Trig (447)", EventKernelForms(447), FindTypeRoutines(MT_AToETrig)->poly.routine, 2, 2},
        {"A to E Perm (448)", EventKernelForms(448), FindTypeRoutines(MT_AToEPerm)->poly.routine, 2, 2},
        {"A to Gate (449)", EventKernelForms(449), FindTypeRoutines(MT_AToGate)->poly.routine, 2, 2},
    };
    std::printf("\n");
    PrintSubjects(toolSubjects, filter);
}

// The sample-memory rows: a Single Delay with a 100 ms ring per voice (Dly about 0.5 ms), a Sample
// Lookup on one 4096-frame sample (Pos about 0.5 ms).
struct VoiceCell {
    // Refers to the memory without owning it, so a cell is only good while that memory lives.
    TModuleMem& mem;
    int voice;
    // Picks the slot's array first and then the voice. It can be const and still give a writable
    // slot, since the cell itself does not change.
    float& operator[](int slot) const { return mem.mppOut[slot][voice]; }
};

// Gives each lane its own ring, set up as an empty delay line whose write position is at the
// start.
void PrepareDelayRings(TModuleMem& mem) {
    // 100 ms at 44.1 frames per ms.
    constexpr std::int32_t kFrames = 4410;
    // Static so that the rings outlive this call and are there when the routine runs. The next
    // call reuses the vector and may move it, so only the memory prepared last may be run.
    static std::vector<float> rings;
    // Counts the spare lanes too. A kernel works on whole groups, and a lane left out would hold
    // the fill's bits where the reader of its ring belongs.
    const int lanes = mem.mNumGroups * kVoiceGroupSize;
    rings.assign(static_cast<std::size_t>(lanes) * kFrames, 0.0f);
    for (int v = 0; v < lanes; ++v) {
        const VoiceCell c{mem, v};
        DelayBufferReader::Bind(
            c, DelayLineState::Audio::kReader,
            DelayBufferReader{rings.data() + static_cast<std::size_t>(v) * kFrames, kFrames}, 44.1f);
        // Stored with SetInt because this slot of the float array holds an integer; assigning the
        // number as a float would leave a different bit pattern.
        SetInt(c[DelayLineState::Audio::mRingFrames], kFrames);
        SetInt(c[DelayLineState::Audio::mWriteCell], 0);
        // 0.5 ms is 22.05 frames, which falls between two cells and so gives the interpolating
        // quality a fraction to work on. It replaces the fill, so this slot is equal in all voices
        // in the '/v' rows too.
        c[DelayLineState::Audio::mDelayMs] = 0.5f;
    }
}

void PrepareLookupSample(TModuleMem& mem) {
    constexpr std::int32_t kFrames = 4096;
    // Four frames longer than the length the voices are told, and filled through f % kFrames, so
    // index 4097 repeats frame 1. An interpolation that reads a few frames past the end then still
    // finds valid values.
    static std::vector<float> sample(kFrames + 4);
    for (std::size_t f = 0; f < sample.size(); ++f)
        sample[f] = std::sin(0.01f * static_cast<float>(f % kFrames));
    const int lanes = mem.mNumGroups * kVoiceGroupSize;
    for (int v = 0; v < lanes; ++v) {
        const VoiceCell c{mem, v};
        // Both channels refer to the same data. The voices keep only references, which hold
        // because the vector is static and never resized.
        samplervoice::SetRef(c, SamplerState::mData, sample.data());
        samplervoice::SetRef(c, SamplerState::mDataR, sample.data());
        SetInt(c[SamplerState::mNumFrames], kFrames);
        c[SamplerState::mFramesPerMs] = 44.1f;
    }
}

// Every voice of a Sampler plays the 4096-frame sample forward, looping over the whole of it, at
// 0.7 to 1.3 frames per output frame.
void PrepareSamplerVoices(TModuleMem& mem) {
    // Has to come first: it sets the sample references and the frame count that the loop below
    // reads back.
    PrepareLookupSample(mem);
    const int lanes = mem.mNumGroups * kVoiceGroupSize;
    for (int v = 0; v < lanes; ++v) {
        const VoiceCell c{mem, v};
        const std::int32_t frames = IntOf(c[SamplerState::mNumFrames]);
        SetInt(c[SamplerState::mDirection], 1);
        SetInt(c[SamplerState::mPos], 0);
        c[SamplerState::mFrac] = 0.0f;
        // Voice 0 with factor 0.656 gets about 1.09 frames per output frame, voice 1 with 0.312
        // about 0.89. This does not depend on VoiceData, so the voices move at different speeds in
        // the plain rows as well.
        c[SamplerState::mIncrement] = 0.7f + 0.6f * VoiceFactor(static_cast<std::size_t>(v));
        c[SamplerState::mSignedRate] = 1.0f;
        c[SamplerState::mPitchHz] = c[SamplerState::mIncrement];
        c[SamplerState::mRestL] = 0.0f;
        c[SamplerState::mRestR] = 0.0f;
        c[SamplerState::mGate] = 1.0f;
        // The loop keeps the voices busy: at 4 voices a run has 1000000 frames, in which voice 0
        // passes the 4096-frame sample more than 250 times.
        SetInt(c[SamplerState::mLoopOn], 1);
        SetInt(c[SamplerState::mAlternate], 0);
        SetInt(c[SamplerState::mLoopInRelease], 0);
        SetInt(c[SamplerState::mOscMode], 0);
        SetInt(c[SamplerState::mLoopStart], 0);
        SetInt(c[SamplerState::mLoopEnd], frames);
        // The entry copy of the loop bounds gets the same whole-sample range as the bounds above,
        // so the two agree from the first frame.
        SetInt(c[SamplerState::mEntryLoopStart], 0);
        SetInt(c[SamplerState::mEntryLoopEnd], frames);
    }
}

// The plain routine of a sample player type and quality (a map of one-channel samples).
AudioRoutine PlainPlayerRoutine(int type, int quality) {
    // Builds a throwaway memory and module only to ask PickSamplerRoutine for its choice. The
    // result is a plain function pointer and does not depend on these locals.
    TModuleMem mem{};
    mem.mNumOut = SamplerState::kSlots;
    TSModul module(nullptr, nullptr);
    module.mType = type;
    module.mFlags1 = static_cast<uint8_t>(quality);
    module.mpMem = &mem;
    const AudioRoutine routine = PickSamplerRoutine(module, true);
    // Unlinks the local memory before the module is destroyed at the end of the function.
    module.mpMem = nullptr;
    return routine;
}

void RunSampleMemoryKernels(const char* filter) {
    const int delaySlots = DelayLineState::Audio::kSlots;
    const int lookupSlots = SamplerState::kSlots;
    // The quality number, 0, 1 or 2, is the same for the kernel and the plain routine within a
    // row. The arrays cover the full slot count of the state, because the prepare functions and
    // the routines address slots by their state index.
    const Subject subjects[] = {
        {"Single Delay (340)", kernels::SingleDelayKernelForms(0), DelayLine::PolySingleDelayRoutine(0), 2,
         delaySlots, 0.5f, &PrepareDelayRings},
        {"Single Delay lin", kernels::SingleDelayKernelForms(1), DelayLine::PolySingleDelayRoutine(1), 2,
         delaySlots, 0.5f, &PrepareDelayRings},
        {"Sample Lookup (227)", kernels::SampleLookupKernelForms(0, false), PlainPlayerRoutine(MT_Lookup, 0),
         2, lookupSlots, 0.5f, &PrepareLookupSample},
        {"Sample Lookup lin", kernels::SampleLookupKernelForms(1, false), PlainPlayerRoutine(MT_Lookup, 1), 2,
         lookupSlots, 0.5f, &PrepareLookupSample},
        {"Sample Lookup cub", kernels::SampleLookupKernelForms(2, false), PlainPlayerRoutine(MT_Lookup, 2), 2,
         lookupSlots, 0.5f, &PrepareLookupSample},
        {"Sampler (220) lin", nullptr, PlainPlayerRoutine(MT_Sampler, 1), 2, lookupSlots, 0.5f,
         &PrepareSamplerVoices},
    };
    PrintSubjects(subjects, filter);
}

} // namespace

// The filter must not be null; an empty string runs everything. Flush-to-zero is a mode of the
// calling thread and stays on after the return.
void RunKernelBench(const char* filter, long voiceSamples) {
    // Zero or a negative number keeps the current length, so a caller can pass 0 for the usual
    // one.
    if (voiceSamples > 0) gVoiceSamples = voiceSamples;
    // The processing chain runs with flush-to-zero on; the kernels rely on it (no anti-denormal
    // offsets), so the comparison runs with it too.
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
    RunMixOscillatorEnvelopeFilterKernels(filter);
    RunClassicVoice(filter);
    RunSampleMemoryKernels(filter);
    std::printf("\n");
    // Last, because it alone needs the platform library and may return early; the other tables are
    // printed by then.
    RunWaveKernels(filter);
}
