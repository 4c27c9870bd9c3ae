// Benchmark of the per-voice audio routines: Sawtooth, Multi 2-Pole, ADSR, the Audio Voice
// Combiner, the Audio Table and the routing modules (Crossfade, Stereo Pan, Selector/Scanner, Relay,
// Distributor/Panner, the routers), the event generators and voice tools (Clock Oscillator,
// sequencers, Geiger, Iteration, the audio-to-event converters, Timer, Audio Smoother, Voice
// Spreader) and the LFO's tick routine, at 1 voice (the monophonic form) and at 4, 16 and 64 voices
// (the polyphonic form); then the math, comparison, logic and shaper types that have audio routines.
// Prints the median of several runs in nanoseconds per voice per sample; then the filter curves of
// the graph views, in microseconds per curve.
//
// The benchmark program's entry point belongs to another benchmark of the folder, which calls
// this one once the platform library's objects exist. It takes the routines from the module routine table and
// runs them on memories it builds itself: the routines read no shared table, and their coefficients are set
// directly in the slots.
#include "Envelopes.h"
#include "Filters.h"
#include "ModuleRoutineTable.h"
#include "ModuleTypeId.h"
#include "ModuleTypeTable.h"
#include "MonoModifierRoutines.h"
#include "NInputAudioRoutines.h"
#include "Oscillators.h"
#include "RoutingRoutines.h"
#include "SharedTables.h"
#include "TArrayModParams.h"
#include "TRealArray.h"
#include "TSModul.h"
#include "TableRoutines.h"
#include "TModuleMem.h"
#include "VoiceAccess.h"
#include "VoiceToolRoutines.h"

#include "Common/Init_GP.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

constexpr int kRuns = 7;
constexpr long kUsualVoiceSamples = 2000000;
long gVoiceSamples = kUsualVoiceSamples; // voice-samples per run
const char* gFilter = "";                // rows whose name contains it run

bool Chosen(const char* name) {
    return std::strstr(name, gFilter) != nullptr;
}

void ChooseRows(const char* filter, long voiceSamples) {
    gFilter = filter;
    gVoiceSamples = voiceSamples > 0 ? voiceSamples : kUsualVoiceSamples;
}

// A voice memory over vectors: `inputs` inputs and `outputs` slots per voice.
class BenchMem {
public:
    BenchMem(int voices, int inputs, int outputs) {
        mem = TModuleMem{};
        mem.mNumVoices = voices;
        mem.mNumInputs = inputs;
        mem.mNumOut = outputs;
        mem.mNumGroups = voices <= 1 ? 0 : (voices + kVoiceGroupSize - 1) / kVoiceGroupSize;
        const std::size_t stride = voices <= 1 ? 1 : static_cast<std::size_t>(mem.VoiceStride());
        inputs_.assign(static_cast<std::size_t>(inputs), std::vector<float>(stride, 0.5f));
        for (auto& in : inputs_)
            inputPointers_.push_back(in.data());
        values_.assign(static_cast<std::size_t>(outputs) * stride, 0.0f);
        for (int j = 0; j < outputs; ++j)
            outputPointers_.push_back(values_.data() + static_cast<std::size_t>(j) * stride);
        mem.mppInputs = inputPointers_.empty() ? nullptr : inputPointers_.data();
        if (voices <= 1)
            mem.mpOut = values_.data();
        else
            mem.mppOut = outputPointers_.data();
    }
    float& Slot(int slot, int voice) { return outputPointers_[static_cast<std::size_t>(slot)][voice]; }
    float& In(int input, int voice) {
        return inputs_[static_cast<std::size_t>(input)][static_cast<std::size_t>(voice)];
    }

    TModuleMem mem;

private:
    std::vector<std::vector<float>> inputs_;
    std::vector<const float*> inputPointers_;
    std::vector<float> values_;
    std::vector<float*> outputPointers_;
};

struct Subject {
    const char* name;
    // The routine for the voice count: the monophonic form for one voice.
    AudioRoutine (*routine)(int voices);
    int inputs;
    int outputs;
    void (*prepare)(BenchMem& m, int voices);
};

void PrepareSaw(BenchMem& m, int voices) {
    for (int v = 0; v < voices; ++v)
        m.Slot(0, v) = 0.01f + 0.001f * static_cast<float>(v);
}

void PrepareFilter(BenchMem& m, int voices) {
    for (int v = 0; v < voices; ++v) {
        m.Slot(0, v) = 0.2f;
        m.Slot(4, v) = 0.8f;
    }
}

// An ADSR whose voices sit in the attack, the decay and the release, with the stage changing
// during the run.
void PrepareAdsr(BenchMem& m, int voices) {
    for (int v = 0; v < voices; ++v) {
        m.Slot(1, v) = 0.9999f;
        m.Slot(2, v) = 0.9999f;
        m.Slot(5, v) = 0.5f;
        m.Slot(6, v) = 1.0f;
        m.Slot(7, v) = 0.00001f;
        m.Slot(8, v) = 0.5f;
        SetInt(m.Slot(9, v), v % 4);
    }
}

void PrepareNothing(BenchMem&, int) {}

// An Audio Table module outside any ensemble with a table of 64 columns, wrap-around, interpolated
// along X. Every voice reads at 0.5 and writes (enable 0.5) at 0.5.
struct BenchTable {
    BenchTable() : module(nullptr, nullptr), table(nullptr), params(&module) {
        module.mType = MT_AudioTable;
        table.SetSize(64, 1);
        params.mInterpolation = 1;
        module.mpTable = &table;
        module.mpArrayParams = &params;
    }
    ~BenchTable() {
        module.mpTable = nullptr;
        module.mpArrayParams = nullptr;
    }
    TSModul module;
    TRealArray table;
    TArrayModParams params;
};
BenchTable& TheBenchTable() {
    static BenchTable table;
    return table;
}
void PrepareTable(BenchMem& m, int) {
    m.mem.mpModule = &TheBenchTable().module;
    m.mem.CopyTableValues();
}
AudioRoutine AudioTable(int voices) {
    const TSModul& module = TheBenchTable().module;
    return voices <= 1 ? PickMonoTableRoutine(module) : PickPolyTableRoutine(module);
}

// The event generators and voice tools: each voice sends now and then (to no connection) and
// otherwise runs its checks.
void PrepareClockOsc(BenchMem& m, int voices) {
    for (int v = 0; v < voices; ++v) {
        m.Slot(1, v) = 0.0f;
        m.Slot(2, v) = 0.01f + 0.0001f * static_cast<float>(v); // a period of about 200 frames
    }
}
// The clock is high in every other voice: those voices play a step at the first frame, and then
// every voice checks its edges each frame.
void PrepareSequencer(BenchMem& m, int voices) {
    for (int v = 0; v < voices; ++v)
        m.In(0, v) = (v & 1) != 0 ? 1.0f : -1.0f;
}
void PrepareGeiger(BenchMem& m, int voices) {
    m.mem.mRandomState = 0x12345678u;
    for (int v = 0; v < voices; ++v)
        m.Slot(3, v) = -100.0f; // a click every 100 frames on average
}
void PrepareIteration(BenchMem& m, int voices) {
    for (int v = 0; v < voices; ++v) {
        m.In(2, v) = 0.0f; // no break
        m.Slot(kIterationTiming, v) = 0.0f;
        m.Slot(kIterationRate, v) = 0.05f; // an event every 20 frames
        m.Slot(kIterationRunning, v) = 1.0f;
        m.Slot(kIterationRemaining, v) = 1e9f;
        m.Slot(kIterationIncrement, v) = 0.001f;
    }
    m.mem.mRateFactor = 1.0f;
}
void PreparePerm(BenchMem& m, int) {
    m.mem.mRateFactor = 2.0f / 44100.0f * 100.0f; // F = 0.5: about 2 events a second x 100
}
void PrepareSmoother(BenchMem& m, int voices) {
    for (int v = 0; v < voices; ++v) {
        m.Slot(0, v) = 0.0f;
        m.Slot(1, v) = 1e-9f; // a glide that lasts the whole run
        m.Slot(2, v) = 1.0f;
    }
}
void PrepareLfo(BenchMem& m, int voices) {
    m.mem.mRateFactor = 2.0f / 400.0f;
    for (int v = 0; v < voices; ++v)
        m.In(0, v) = 2.0f + 0.1f * static_cast<float>(v); // F in Hz; A, W, Snc, Ph 0.5
}
AudioRoutine Iteration(int voices) {
    return voices <= 1 ? &MonoIteration : &PolyIteration;
}
// The LFO's tick routine: one call a control period.
AudioRoutine LfoTick(int voices) {
    const TypeRoutines* row = FindTypeRoutines(MT_LFO);
    if (row == nullptr) return nullptr;
    return voices <= 1 ? row->monoTick : row->polyTick;
}

// The type's routine from the module routine table: the monophonic form for one voice.
template <int Type> AudioRoutine TableRoutine(int voices) {
    const TypeRoutines* row = FindTypeRoutines(Type);
    if (row == nullptr) return nullptr;
    return voices <= 1 ? row->mono.routine : row->poly.routine;
}

// A routing routine of the lookups (count, mode byte) in the voice form of the voice count.
template <AudioRoutine (*Mono)(int, std::uint32_t), AudioRoutine (*Poly)(int, std::uint32_t), int Count,
          std::uint32_t Mode>
AudioRoutine Routing(int voices) {
    return voices <= 1 ? Mono(Count, Mode) : Poly(Count, Mode);
}
AudioRoutine Relay(int voices) {
    return voices <= 1 ? Relay21Routine<false>(3) : Relay21Routine<true>(3);
}

double NanosecondsPerVoiceSample(AudioRoutine routine, int inputs, int outputs,
                                 void (*prepare)(BenchMem& m, int voices), int voices) {
    BenchMem m(voices, inputs, outputs);
    if (routine == nullptr) return 0.0;
    const long frames = std::max(1L, gVoiceSamples / voices);
    std::vector<double> runs;
    for (int r = 0; r < kRuns; ++r) {
        prepare(m, voices);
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

double NanosecondsPerVoiceSample(const Subject& s, int voices) {
    return NanosecondsPerVoiceSample(s.routine(voices), s.inputs, s.outputs, s.prepare, voices);
}

// The math, comparison and shaper types with audio routines: arithmetic and conversions, the
// comparators, then the shapers and signal modifiers (the Saturator 2 among them). Each runs with
// as many inputs and value slots as the largest of them reads (the Shaper 3 BP's seven inputs,
// the Saturator 2's sixteen slots), every input at 0.5.
void PrintMathTypes() {
    constexpr int kMathInputs = 7;
    constexpr int kMathSlots = 16;
    std::printf("math and shaper routines, ns per voice per sample (median of %d runs)\n", kRuns);
    std::printf("%-22s %8s %8s %8s %8s\n", "routine", "1", "4", "16", "64");
    for (const auto& [first, last] :
         {std::pair{MT_Invert, MT_Quantize}, std::pair{MT_Saturator, MT_AudioFreqDivider},
          std::pair{MT_And, MT_Order}})
        for (int type = first; type <= last; ++type) {
            const TypeRoutines* row = FindTypeRoutines(type);
            const TModDat* data = GetModDat(type);
            if (row == nullptr || data == nullptr || row->poly.routine == nullptr) continue;
            char name[64];
            std::snprintf(name, sizeof name, "%s (%d)", data->name, type);
            if (!Chosen(name)) continue;
            std::printf("%-22s", name);
            for (int voices : {1, 4, 16, 64})
                std::printf(" %8.2f",
                            NanosecondsPerVoiceSample(voices <= 1 ? row->mono.routine : row->poly.routine,
                                                      kMathInputs, kMathSlots, &PrepareNothing, voices));
            std::printf("\n");
        }
}

// The filter and equaliser curves of the panels' graph views (their monophonic routines): one curve
// of 1000 columns and 200 pixels, in microseconds (median of several runs of 20 curves).
void PrintFilterCurves() {
    constexpr int kColumns = 1000;
    constexpr int kCurves = 20;
    bool header = false;
    for (int type : {300, 303, 305, 307, 309, 311, 312, 314, 316, 318}) {
        const TypeRoutines* row = FindTypeRoutines(type);
        const TModDat* data = GetModDat(type);
        if (row == nullptr || data == nullptr || row->monoGraph == nullptr) continue;
        char name[64];
        std::snprintf(name, sizeof name, "curve %s (%d)", data->name, type);
        if (!Chosen(name)) continue;
        if (!header)
            std::printf("filter curves, microseconds per curve of %d columns (median of %d runs)\n", kColumns,
                        kRuns);
        header = true;
        BenchMem m(1, 1, 16);
        PrepareFilter(m, 1);
        m.mem.mType = type;
        m.mem.mRateFactor = 2.0f / 44100.0f;
        std::vector<float> columns(kColumns);
        std::vector<double> runs;
        for (int r = 0; r < kRuns; ++r) {
            const auto start = std::chrono::steady_clock::now();
            for (int c = 0; c < kCurves; ++c)
                row->monoGraph(&m.mem, columns.data(), kColumns, 200);
            const auto stop = std::chrono::steady_clock::now();
            runs.push_back(std::chrono::duration<double, std::micro>(stop - start).count() / kCurves);
        }
        std::sort(runs.begin(), runs.end());
        std::printf("%-30s %8.1f\n", name, runs[runs.size() / 2]);
    }
}

// The table's values come from the shared block pool; the math conversions and the trigonometry
// read the shared tables. The routines run as the processing chain runs them, with flush-to-zero on.
bool StartRoutineBench() {
    if (!QX::GP::isStarted() && !QX::GP::init(QX::GP::kLibraryVersion, QX::GP::kLibraryBuild)) return false;
    if (!InitAudioTables()) return false;
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
    return true;
}

} // namespace

void RunRoutineBench(const char* filter, long voiceSamples) {
    ChooseRows(filter, voiceSamples);
    if (!StartRoutineBench()) return;
    const Subject subjects[] = {
        {"Sawtooth (170)", &TableRoutine<MT_Sawtooth>, 1, 4, &PrepareSaw},
        {"Multi 2-Pole (303)", &TableRoutine<MT_TwoPoleFilter>, 1, 9, &PrepareFilter},
        {"ADSR (272)", &TableRoutine<MT_ADSREnv>, 2, 14, &PrepareAdsr},
        {"Voice Combiner (442)", &TableRoutine<MT_AudioVoiceCombiner>, 1, 1, &PrepareNothing},
        {"Audio Table (208) X", &AudioTable, 6, 3, &PrepareTable},
        // The routing modules at 4 channels or 8 positions, Sine where they have a curve; the
        // positions (0.5 in every input) stand between two inputs.
        {"Crossfade 4 Sine", &Routing<AudioXFadeRoutine<false>, AudioXFadeRoutine<true>, 4, 1>, 9, 4,
         &PrepareNothing},
        {"Stereo Pan 4 Sine", &Routing<AudioStereoPanRoutine<false>, AudioStereoPanRoutine<true>, 4, 1>, 5, 8,
         &PrepareNothing},
        {"Selector 8 Linear", &Routing<RelayManyOneRoutine<false>, RelayManyOneRoutine<true>, 8, 0>, 9, 1,
         &PrepareNothing},
        {"Scanner 8 Sine wrap", &Routing<RelayManyOneRoutine<false>, RelayManyOneRoutine<true>, 8, 5>, 9, 1,
         &PrepareNothing},
        {"Relay 2", &Relay, 3, 1, &PrepareNothing},
        {"Distributor 8 None", &Routing<RelayOneManyRoutine<false>, RelayOneManyRoutine<true>, 8, 3>, 2, 9,
         &PrepareNothing},
        {"Panner 8 Sine", &Routing<RelayOneManyRoutine<false>, RelayOneManyRoutine<true>, 8, 1>, 2, 10,
         &PrepareNothing},
        {"Router 8->1", &Routing<RouterManyOneRoutine<false>, RouterManyOneRoutine<true>, 8, 0>, 1, 2,
         &PrepareNothing},
        {"Router 1->8", &Routing<RouterOneManyRoutine<false>, RouterOneManyRoutine<true>, 8, 0>, 1, 1,
         &PrepareNothing},
        // The event generators and voice tools.
        {"Clock Osc (241)", &TableRoutine<MT_ClockOsc>, 2, 3, &PrepareClockOsc},
        {"6-Step (242)", &TableRoutine<MT_Sequencer>, 9, 6, &PrepareSequencer},
        {"16-Step (245)", &TableRoutine<MT_Sequencer4>, 19, 6, &PrepareSequencer},
        {"Geiger (206)", &TableRoutine<MT_Geiger>, 0, 5, &PrepareGeiger},
        {"Iteration (413)", &Iteration, 3, 6, &PrepareIteration},
        {"A to E Trig (447)", &TableRoutine<MT_AToETrig>, 2, 2, &PrepareNothing},
        {"A to E Perm (448)", &TableRoutine<MT_AToEPerm>, 2, 2, &PreparePerm},
        {"A to Gate (449)", &TableRoutine<MT_AToGate>, 2, 2, &PrepareNothing},
        {"Timer (419)", &TableRoutine<MT_Timer>, 0, 3, &PrepareNothing},
        {"Audio Smoother (452)", &TableRoutine<MT_AudioSmoother>, 0, 3, &PrepareSmoother},
        {"Voice Spreader (520)", &TableRoutine<MT_VoiceSpreader>, 1, 1, &PrepareNothing},
        // A tick routine, per voice per control period (with one voice: per module).
        {"LFO tick (260)", &LfoTick, 5, 6, &PrepareLfo},
    };
    std::printf("per-voice audio routines, ns per voice per sample (median of %d runs)\n", kRuns);
    std::printf("%-22s %8s %8s %8s %8s\n", "routine", "1", "4", "16", "64");
    for (const Subject& s : subjects) {
        if (!Chosen(s.name)) continue;
        std::printf("%-22s", s.name);
        for (int voices : {1, 4, 16, 64})
            std::printf(" %8.2f", NanosecondsPerVoiceSample(s, voices));
        std::printf("\n");
    }
    PrintFilterCurves();
}

void RunMathRoutineBench(const char* filter, long voiceSamples) {
    ChooseRows(filter, voiceSamples);
    if (StartRoutineBench()) PrintMathTypes();
}
