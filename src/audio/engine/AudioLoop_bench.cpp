// Cost of the processing chain per entry: the generated chain (near calls where they reach, and
// with far calls forced) against the loop over the entries, at 10, 100 and 1000 entries, with
// trivial routines; then the same chains run by the block processing (TAudioIO::ProcessBlock with
// 64-frame blocks through the offline host), per entry and frame; then the classic voice through
// the engine (disk streaming is measured by toolslib_bench). Run by hand: audio_bench [milliseconds per
// measurement, default 200]; audio_bench classic[,FRAMES] runs only the classic voice (20 s at 44.1 kHz
// unless given).
#include "AudioLoop.h"
#include "ModTestSupport_test.h"
#include "OfflineEngineHost.h"
#include "TAudioIO.h"
#include "TModuleMem.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

// The classic voice through the engine (offline/ClassicVoice_bench.cpp); 0 frames for 20 s.
void RunClassicVoiceBench(std::int64_t frames);

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRepeats = 5;

struct Counter {
    std::int64_t value = 0;
};

// Trivial routines: one increment each, kept out of line so every entry costs a real call.
__attribute__((noinline)) void Increment(TModuleMem* mem) {
    ++reinterpret_cast<Counter*>(mem)->value;
}

__attribute__((noinline)) void Decrement(TModuleMem* mem) {
    --reinterpret_cast<Counter*>(mem)->value;
}

// Nanoseconds per entry: the best of kRepeats measurements of about budget each.
double NanosecondsPerEntry(const AudioLoop& loop, std::chrono::milliseconds budget) {
    // Frames per measurement, from a short calibration.
    std::int64_t frames = 1;
    for (;;) {
        const Clock::time_point start = Clock::now();
        for (std::int64_t i = 0; i < frames; ++i)
            loop.Run();
        if (Clock::now() - start >= budget / 10) break;
        frames *= 2;
    }
    frames *= 10;
    double best = 1e30;
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
        const Clock::time_point start = Clock::now();
        for (std::int64_t i = 0; i < frames; ++i)
            loop.Run();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        best = std::min(best, seconds);
    }
    return best * 1e9 / static_cast<double>(frames) / static_cast<double>(loop.Count());
}

// Trivial routines over real voice memories.
__attribute__((noinline)) void Raise(TModuleMem* mem) {
    mem->mpOut[0] += 1.0f;
}

__attribute__((noinline)) void Lower(TModuleMem* mem) {
    mem->mpOut[0] -= 1.0f;
}

// Modules of a type with a routine and voice memory, in macros of 125 (a structure holds 128).
struct BenchEngine {
    explicit BenchEngine(std::size_t entries, AudioLoopForm form)
        : tree(std::make_unique<modtest::Tree>()), audio(std::make_unique<TAudioIO>(&tree->ensemble)),
          host(std::make_unique<OfflineEngineHost>(*audio, 2, 2)) {
        TSModul* macro = nullptr;
        for (std::size_t i = 0; i < entries; ++i) {
            if (i % 125 == 0) macro = tree->Add(tree->top.get(), MT_Macro);
            TSModul* module = tree->Add(macro, 156);
            module->AllocVoiceMemory();
            module->mpMem->SetVoiceLayout(tree->ensemble.GetModuleHeap());
            audio->AddModule(*module);
            audio->ReplaceModuleRoutine(*module, i % 2 == 0 ? &Raise : &Lower);
        }
        audio->SetChainOptions({form, false});
        audio->RequestRebuild(true);
    }
    ~BenchEngine() {
        host.reset();
        audio.reset();
        tree->top->QueueVoiceMemoryRelease();
        tree->ensemble.ReleasePendingObjects();
    }
    std::unique_ptr<modtest::Tree> tree;
    std::unique_ptr<TAudioIO> audio;
    std::unique_ptr<OfflineEngineHost> host;
};

// Nanoseconds per chain entry and frame through ProcessBlock: the best of kRepeats runs of about
// budget each (the output kept by the host is dropped between runs by a fresh engine per run).
double BlockNanosecondsPerEntry(std::size_t entries, AudioLoopForm form, std::chrono::milliseconds budget) {
    constexpr int kBlock = 64;
    std::int64_t frames = kBlock;
    for (;;) {
        BenchEngine engine(entries, form);
        const Clock::time_point start = Clock::now();
        engine.host->Render(frames, kBlock);
        if (Clock::now() - start >= budget / 10) break;
        frames *= 2;
    }
    frames *= 10;
    double best = 1e30;
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
        BenchEngine engine(entries, form);
        const Clock::time_point start = Clock::now();
        engine.host->Render(frames, kBlock);
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best * 1e9 / static_cast<double>(frames) / static_cast<double>(entries);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strncmp(argv[1], "classic", 7) == 0) {
        RunClassicVoiceBench(argv[1][7] == ',' ? std::atoll(argv[1] + 8) : 0);
        return 0;
    }
    const std::chrono::milliseconds budget(argc > 1 ? std::max(10, std::atoi(argv[1])) : 200);
    std::printf("%8s %16s %16s %16s   (ns per entry)\n", "entries", "generated", "generated far", "loop");
    for (const std::size_t count : {std::size_t{10}, std::size_t{100}, std::size_t{1000}}) {
        std::vector<Counter> counters(count);
        std::vector<AudioRoutine> routines;
        std::vector<TModuleMem*> records;
        for (std::size_t i = 0; i < count; ++i) {
            routines.push_back(i % 2 == 0 ? &Increment : &Decrement);
            records.push_back(reinterpret_cast<TModuleMem*>(&counters[i]));
        }
        const AudioLoop generated(routines, records, {AudioLoopForm::Generated, false});
        const AudioLoop far(routines, records, {AudioLoopForm::Generated, true});
        const AudioLoop loop(routines, records, {AudioLoopForm::Loop, false});
        const double generatedNs = NanosecondsPerEntry(generated, budget);
        const double farNs = NanosecondsPerEntry(far, budget);
        const double loopNs = NanosecondsPerEntry(loop, budget);
        std::printf("%8zu %16.3f %16.3f %16.3f   (generated: %s, %zu near calls)\n", count, generatedNs,
                    farNs, loopNs, generated.IsGenerated() ? "code" : "loop", generated.NearCalls());
    }
    std::printf("\nProcessBlock, 64-frame blocks\n%8s %16s %16s   (ns per entry and frame)\n", "entries",
                "generated", "loop");
    for (const std::size_t count : {std::size_t{10}, std::size_t{100}, std::size_t{1000}}) {
        const double generatedNs = BlockNanosecondsPerEntry(count, AudioLoopForm::Generated, budget);
        const double loopNs = BlockNanosecondsPerEntry(count, AudioLoopForm::Loop, budget);
        std::printf("%8zu %16.3f %16.3f\n", count, generatedNs, loopNs);
    }
    RunClassicVoiceBench(0);
    return 0;
}
