// Benchmark of the routing modules' event routines, in nanoseconds per event (median of several
// runs): a position event of a 16-input Selector/Scanner whose output feeds one target (target
// 50 ns), and a Pan event of a Stereo Pan of 8 pairs whose 16 outputs feed one target each (target
// 200 ns). Both voice forms: the polyphonic one on voice 2 of 4 voices, the monophonic one with
// one-voice targets. The target routine only stores the value.
//
// The program's main runs it (RunRoutingEventBench).
#include "RoutingEvents.h"
#include "TModuleMem.h"
#include "TSModul.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kRuns = 9;
constexpr int kEvents = 400000; // events per run
constexpr int kVoices = 4;

float gSunk = 0.0f;

void Sink(TModuleMem*, std::int32_t, float value) {
    gSunk = value;
}

// A voice memory of `slots` zeroed slots for `voices` voices (one: a plain row), with `lists`
// event outputs, owned by an active module outside any ensemble.
class BenchMem {
public:
    BenchMem(int voices, int slots, int lists) {
        mem.mNumVoices = voices;
        mem.mNumOut = slots;
        mem.mNumGroups = voices <= 1 ? 0 : (voices + kVoiceGroupSize - 1) / kVoiceGroupSize;
        const std::size_t stride = voices <= 1 ? 1 : static_cast<std::size_t>(mem.VoiceStride());
        storage_.assign(static_cast<std::size_t>(slots) * stride, 0.0f);
        if (voices <= 1) {
            mem.mpOut = storage_.data();
        } else {
            for (int s = 0; s < slots; ++s)
                rows_.push_back(storage_.data() + static_cast<std::size_t>(s) * stride);
            mem.mppOut = rows_.data();
        }
        mem.mNumLists = lists;
        mem.BuildLists();
        module_ = std::make_unique<TSModul>(nullptr, nullptr);
        module_->mFlags0 = 0;
        module_->mpMem = &mem;
        mem.mpModule = module_.get();
        mem.CopyModuleValues();
    }
    ~BenchMem() {
        module_->mpMem = nullptr;
        mem.FreeLists();
    }
    BenchMem(const BenchMem&) = delete;
    BenchMem& operator=(const BenchMem&) = delete;

    TModuleMem mem{};

private:
    std::vector<float> storage_;
    std::vector<float*> rows_;
    std::unique_ptr<TSModul> module_;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Nanoseconds per event of `routine` on a memory of `slots` slots whose `lists` outputs feed one
// target each, for positions that run over `span`.
double Nanoseconds(EventRoutine routine, bool poly, int slots, int lists, float span) {
    BenchMem source(poly ? kVoices : 1, slots, lists);
    BenchMem target(poly ? kVoices : 1, 1, 0);
    for (int j = 0; j < lists; ++j)
        source.mem.AddTarget(j, &Sink, &target.mem);
    std::vector<float> positions(1024);
    for (std::size_t i = 0; i < positions.size(); ++i)
        positions[i] = static_cast<float>((i * 7919) % 1024) / 1024.0f * span - 0.1f * span;
    const std::int32_t voice = poly ? 2 : 0;
    std::vector<double> runs;
    for (int r = 0; r < kRuns; ++r) {
        const auto start = std::chrono::steady_clock::now();
        for (int e = 0; e < kEvents; ++e)
            routine(&source.mem, voice, positions[static_cast<std::size_t>(e) & 1023]);
        const auto end = std::chrono::steady_clock::now();
        runs.push_back(std::chrono::duration<double, std::nano>(end - start).count() / kEvents);
    }
    return Median(runs);
}

} // namespace

void RunRoutingEventBench() {
    constexpr int kNone = 3;
    constexpr int kLinear = 0;
    constexpr int kSine = 1;
    const struct Subject {
        const char* name;
        EventRoutine poly;
        EventRoutine mono;
        int slots;
        int lists;
        float span;
    } subjects[] = {
        {"Selector (16) Pos", RelayManyOnePosEvent(16, kNone, false), SelectorPosMono(16, false), 18, 1, 18},
        {"Selector (16) Pos, wrap", RelayManyOnePosEvent(16, kNone, true), SelectorPosMono(16, true), 18, 1,
         40},
        {"Scanner (16) Pos, linear", RelayManyOnePosEvent(16, kLinear, false),
         ScannerPosMono(16, kLinear, false), 21, 1, 18},
        {"Scanner (16) Pos, sine wrap", RelayManyOnePosEvent(16, kSine, true),
         ScannerPosMono(16, kSine, true), 21, 1, 40},
        {"Stereo Pan (8) Pan, linear", StereoPanPanEvent(8, kLinear), MonoStereoPanPanEvent(8, kLinear), 25,
         16, 2},
        {"Stereo Pan (8) Pan, sine", StereoPanPanEvent(8, kSine), MonoStereoPanPanEvent(8, kSine), 25, 16, 2},
    };
    std::printf("routing event routines, ns per event (median of %d runs)\n", kRuns);
    std::printf("%-30s %10s %10s\n", "routine", "poly", "mono");
    for (const Subject& s : subjects)
        std::printf("%-30s %10.1f %10.1f\n", s.name, Nanoseconds(s.poly, true, s.slots, s.lists, s.span),
                    Nanoseconds(s.mono, false, s.slots, s.lists, s.span));
    std::printf("\n");
}
