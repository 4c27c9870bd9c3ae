// Cost of the processing chain per entry: the generated chain (near calls where they reach, and
// with far calls forced) against the loop over the entries, at 10, 100 and 1000 entries, with
// trivial routines. Run by hand: audio_bench [milliseconds per measurement, default 200].
#include "AudioLoop.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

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

} // namespace

int main(int argc, char** argv) {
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
    return 0;
}
