// Benchmark of the processing update of a large structure: the sort into processing order and the
// rebuild of every voice memory after a voice-count change, for 5000 modules (40 macros of 125
// filters, chained into one Audio Out); and the arrangement of a tree read from an old file, for
// 5000 modules (40 instruments of 124 faders and a macro). Prints the median of several runs in milliseconds;
// one audio block at 44.1 kHz and 512 frames lasts 11.6 ms.
#include "ProcessingTestSupport_test.h"
#include "CtrlData.h"
#include "ModViewData.h"
#include "Common/BenchSections_bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kMacros = 40;
constexpr int kPerMacro = 125;
constexpr int kRuns = 15;

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

// The other benchmarks of the program: the event processors and routing event routines
// (EventProcessorEvents_bench.cpp, RoutingEvents_bench.cpp), the vector kernels and the classic
// voice (Kernels_bench.cpp), the kernels that read the shared tables (Kernels_bench.cpp) and the
// per-voice audio routines and math types (Oscillators_bench.cpp), which need the platform library.
// The snapshots, ensemble files and the Grain Cloud run under the main controller: tessorn_bench.
void RunEventProcessorBench();
// The kernel rows whose name contains the filter ("" every row, "classic voice" the classic voice
// alone), each run over `voiceSamples` voice-samples (0: the usual).
void RunKernelBench(const char* filter, long voiceSamples);
void RunRoutingEventBench();
void RunRoutineBench(const char* filter, long voiceSamples);
void RunMathRoutineBench(const char* filter, long voiceSamples);

namespace {

void RunProcessingOrderBench() {
    proctest::Structure s(4);
    TSModul* out = s.Add(MT_AudioOut);
    TOutPort* previous = nullptr;
    int modules = 1;
    for (int m = 0; m < kMacros; ++m) {
        TSModul* macro = s.Add(MT_Macro);
        TInPort* macroIn = s.AddStructureInput(macro);
        TOutPort* macroOut = s.AddStructureOutput(macro);
        if (previous != nullptr) macroIn->ConnectFrom(previous);
        TOutPort* inside = proctest::Structure::InTerminal(macro, 0)->mppOutPort[0];
        for (int i = 0; i < kPerMacro; ++i) {
            TSModul* filter = s.Add(macro, 300);
            filter->mppInPort[1]->ConnectFrom(inside);
            inside = filter->mppOutPort[1];
            ++modules;
        }
        proctest::Structure::OutTerminal(macro, 0)->mppInPort[0]->ConnectFrom(inside);
        previous = macroOut;
    }
    // The chain is polyphonic; the last filter is kept running by its always-active word.
    (void)out;
    TSModul* last = previous->mpMod->mppChild[previous->mpMod->mNumChildren - 1];
    last->SetAlwaysActive(1);
    s.Update();
    std::printf("modules %d, process-list entries %d\n", modules, s.processing.list.Count());

    std::vector<double> sort;
    std::vector<double> rebuild;
    for (int run = 0; run < kRuns; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        s.processing.list.BuildProcessingOrder(s.top.get());
        const auto t1 = std::chrono::steady_clock::now();
        sort.push_back(Milliseconds(t1 - t0));

        // A voice-count change of the instrument: every memory is rebuilt, handed over and the
        // processing renewed, as one update between two blocks.
        const int voices = run % 2 == 0 ? 6 : 4;
        s.top->mpInstr->mVoices = voices;
        s.processing.running = true;
        const auto t2 = std::chrono::steady_clock::now();
        s.top->RecreateVoiceMemoryInTree(voices, s.top->mpInstr);
        s.Update();
        const auto t3 = std::chrono::steady_clock::now();
        s.ensemble.ReleasePendingObjects();
        rebuild.push_back(Milliseconds(t3 - t2));
    }
    std::printf("sort into processing order: median %.3f ms\n", Median(sort));
    std::printf("voice-count change (rebuild, hand-over, update, sort): median %.3f ms\n", Median(rebuild));
}

// The arrangement after loading an old ensemble: the top structure with 40 instruments, each
// holding 123 faders and a macro with one fader, every control at its own place.
void RunArrangeBench() {
    proctest::Structure s(1);
    s.top->CreateEnsembleRoot();
    auto withData = [](TSModul* module) {
        module->mpCtrlData = CreateCtrlData(module);
        module->mpModViewData = CreateModViewData(*module);
        return module;
    };
    int modules = 1;
    for (int i = 0; i < kMacros; ++i) {
        TSModul* instrument = withData(s.Add(MT_Instrument));
        TSModul* macro = withData(s.Add(instrument, MT_Macro));
        withData(s.Add(macro, MT_Fader));
        modules += 3;
        for (int f = 0; f < kPerMacro - 2; ++f) {
            TSModul* fader = withData(s.Add(instrument, MT_Fader));
            for (int panel = 1; panel <= 2; ++panel)
                fader->mpCtrlData->GetData(panel)->mArea = TArea(40 * f, 30 * i, 40 * f + 32, 30 * i + 90);
            fader->mpModViewData->SetArea(TArea(100 * f, 60 * i, 100 * f + 88, 60 * i + 56), false);
            ++modules;
        }
    }
    std::printf("modules %d\n", modules);
    std::vector<double> arrange;
    for (int run = 0; run < kRuns; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        s.top->ArrangeAfterLoad(true, false);
        arrange.push_back(Milliseconds(std::chrono::steady_clock::now() - t0));
    }
    std::printf("arrangement after loading: median %.3f ms\n", Median(arrange));
}

using benchsections::Section;

// The rows and run length of the sections that have rows: "kernels=FILTER" or
// "kernels=FILTER,VOICE-SAMPLES" (and the same for "routines" and "math") choose them (shorter runs
// give an instruction count under valgrind).
std::string gRowFilter;
long gRowVoiceSamples = 0;

void RunKernelSection() {
    RunKernelBench(gRowFilter.c_str(), gRowVoiceSamples);
}
void RunRoutineSection() {
    RunRoutineBench(gRowFilter.c_str(), gRowVoiceSamples);
}
void RunMathSection() {
    RunMathRoutineBench(gRowFilter.c_str(), gRowVoiceSamples);
}

const Section kSections[] = {
    {"events", &RunEventProcessorBench}, {"kernels", &RunKernelSection},   {"routing", &RunRoutingEventBench},
    {"order", &RunProcessingOrderBench}, {"routines", &RunRoutineSection}, {"math", &RunMathSection},
    {"arrange", &RunArrangeBench},
};

// A section's name, with the choice of rows taken from "SECTION=...".
std::string SectionName(const char* argument) {
    const std::string text(argument);
    const auto equals = text.find('=');
    if (equals == std::string::npos) return text;
    const std::string name = text.substr(0, equals);
    if (name != "kernels" && name != "routines" && name != "math") return text;
    const std::string choice = text.substr(equals + 1);
    const auto comma = choice.find(',');
    gRowFilter = choice.substr(0, comma);
    if (comma != std::string::npos) gRowVoiceSamples = std::atol(choice.c_str() + comma + 1);
    return name;
}

} // namespace

// mod_bench [SECTION...]: runs the named sections in the program's order, every section without a
// name; "kernels=FILTER[,VOICE-SAMPLES]" (and the same for "routines" and "math") names the section
// with a choice of its rows. An unknown name is refused with the list of sections.
int main(int argc, char** argv) {
    return benchsections::Run(argc, argv, kSections, SectionName);
}
