// Benchmark of the processing update of a large structure: the sort into processing order and the
// rebuild of every voice memory after a voice-count change, for 5000 modules (40 macros of 125
// filters, chained into one Audio Out). Prints the median of several runs in milliseconds; one
// audio block at 44.1 kHz and 512 frames lasts 11.6 ms.
#include "ProcessingTestSupport_test.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// The snapshot and ensemble-file benchmarks of the program (Snapshots_bench.cpp,
// EnsembleFiles_bench.cpp).
void RunSnapshotBench();
void RunEnsembleFileBench();
// The event benchmarks (EventProcessorEvents_bench.cpp, RoutingEvents_bench.cpp).
void RunEventProcessorBench();
void RunRoutingEventBench();
// The vector kernels against the plain routines and the classic voice (Kernels_bench.cpp): only the
// rows whose name contains the filter, each run over `voiceSamples` voice-samples (0: the usual).
void RunKernelBench(const char* filter, long voiceSamples);
// The per-voice audio routines and the math types (Oscillators_bench.cpp): they need the platform
// library, whose objects exist only once main runs.
void RunRoutineBench();

// mod_bench [FILTER [VOICE-SAMPLES]]: with a filter, only the kernel rows whose name contains it (""
// for every kernel row, "classic voice" for the classic voice alone), optionally with shorter runs
// (for an instruction count under valgrind).
int main(int argc, char** argv) {
    if (argc > 1) {
        RunKernelBench(argv[1], argc > 2 ? std::atol(argv[2]) : 0);
        return 0;
    }
    RunEventProcessorBench();
    RunRoutingEventBench();
    RunKernelBench("", 0);
    std::printf("\n");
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
    std::printf("\n");
    RunSnapshotBench();
    std::printf("\n");
    RunEnsembleFileBench();
    std::printf("\n");
    RunRoutineBench();
    return 0;
}
