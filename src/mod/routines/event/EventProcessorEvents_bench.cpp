// Benchmark of the event processors, in nanoseconds per event (median of several runs): one event
// through a Merge input or a Counter "Up" and on to one target whose routine only stores the value
// (target 30 ns), in both voice forms: the polyphonic one on voice 2 of 4 voices, the monophonic
// one with a one-voice target.
//
// The program's main runs it (RunEventProcessorBench).
#include "EventProcessorEvents.h"
#include "MergeEvents.h"
#include "TModuleMem.h"
#include "TSModul.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kRuns = 9;
constexpr int kEvents = 400000;
constexpr int kVoices = 4;
constexpr int kSlots = 2;

float gStored = 0.0f;

void Store(TModuleMem*, std::int32_t, float value) {
    gStored = value;
}

// An event processor's memory (two slots, one output list) or a target's, owned by an active
// module outside any ensemble.
struct Node {
    explicit Node(int voices) {
        mem.mNumVoices = voices;
        mem.mNumOut = kSlots;
        mem.mNumGroups = voices <= 1 ? 0 : (voices + kVoiceGroupSize - 1) / kVoiceGroupSize;
        const std::size_t stride = voices <= 1 ? 1 : static_cast<std::size_t>(mem.VoiceStride());
        values.assign(kSlots * stride, 0.0f);
        if (voices <= 1) {
            mem.mpOut = values.data();
        } else {
            for (int s = 0; s < kSlots; ++s)
                rows.push_back(values.data() + static_cast<std::size_t>(s) * stride);
            mem.mppOut = rows.data();
        }
        mem.mNumLists = 1;
        mem.BuildLists();
        owner = std::make_unique<TSModul>(nullptr, nullptr);
        owner->mFlags0 = 0;
        owner->mpMem = &mem;
        mem.mpModule = owner.get();
        mem.CopyModuleValues();
    }
    ~Node() {
        owner->mpMem = nullptr;
        mem.FreeLists();
    }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    TModuleMem mem{};
    std::vector<float> values;
    std::vector<float*> rows;
    std::unique_ptr<TSModul> owner;
};

double NanosecondsPerEvent(EventRoutine routine, bool poly) {
    Node source(poly ? kVoices : 1);
    Node target(poly ? kVoices : 1);
    source.mem.AddTarget(0, &Store, &target.mem);
    const std::int32_t voice = poly ? 2 : 0;
    std::vector<double> runs;
    for (int r = 0; r < kRuns; ++r) {
        const auto start = std::chrono::steady_clock::now();
        for (int e = 0; e < kEvents; ++e)
            routine(&source.mem, voice, static_cast<float>(e & 1023));
        const auto end = std::chrono::steady_clock::now();
        runs.push_back(std::chrono::duration<double, std::nano>(end - start).count() / kEvents);
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

} // namespace

void RunEventProcessorBench() {
    const struct {
        const char* name;
        EventRoutine poly;
        EventRoutine mono;
    } subjects[] = {
        {"Merge input 0", MergeInEvent(0), MonoMergeInput(0)},
        {"Counter Up", &CountUpEvent, &MonoCountUpEvent},
    };
    for (const auto& s : subjects) {
        std::printf("event processors: %-14s poly %6.1f ns, mono %6.1f ns per event to one target "
                    "(target 30 ns)\n",
                    s.name, NanosecondsPerEvent(s.poly, true), NanosecondsPerEvent(s.mono, false));
    }
}
