// Benchmark of the snapshot work that runs on the audio thread, for an instrument with 500 Faders
// (four macros of 125): one tick of the morph glide (the ensemble's glide routine, target 50 us)
// and the recall of a snapshot by MIDI program change through the ensemble's MIDI dispatch
// (target 200 us). Prints the median of many runs in microseconds and the heap allocations made
// while they ran, which must be 0: the program's operator new counts them.
//
// The benchmark program's entry point (ControllerSections_bench.cpp) runs it as its "snapshots"
// section (RunSnapshotBench).
#include "Common/Init_GP.h"
#include "ModuleTypeId.h"
#include "PanelValues.h"
#include "RealtimeScope.h"
#include "SharedTables.h"
#include "TEnsCom.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "TTessorn.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

void* Allocate(std::size_t size) {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int kMacros = 4;
constexpr int kPerMacro = 125;
constexpr int kRuns = 201;
constexpr int kProgramChange = 4;

// Audio runs (so that the morph glides); no timer and no window.
class BenchController : public TTessorn {
public:
    bool IsBatchMode() const override { return true; }
    bool IsAudioRunning() const override { return true; }
};

double Microseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs step kRuns times under a realtime scope; prints the median and the allocations.
template <class Step> void Measure(const char* what, double target, Step step) {
    std::vector<double> times;
    gAllocations.store(0);
    for (int run = 0; run < kRuns; ++run) {
        TRealtimeScope realtime;
        gCounting.store(true);
        const auto t0 = std::chrono::steady_clock::now();
        step(run);
        const auto t1 = std::chrono::steady_clock::now();
        gCounting.store(false);
        times.push_back(Microseconds(t1 - t0));
    }
    std::printf("%-34s %9.2f us (target %.0f us), heap allocations %ld (must be 0)\n", what, Median(times),
                target, gAllocations.load());
}

} // namespace

void RunSnapshotBench() {
    const bool started = !QX::GP::isStarted();
    if (started && !QX::GP::init(QX::GP::kLibraryVersion, QX::GP::kLibraryBuild)) return;
    BenchController controller;
    {
        TEnsemble ensemble(&controller);
        TSModul* top = ensemble.mpTopModule;
        TSModul* instrModule = top->InsertIntoParent(top->CreateModule(MT_Instrument));
        TInstr* instr = instrModule->mpInstr;
        std::vector<TSModul*> faders;
        for (int m = 0; m < kMacros; ++m) {
            TSModul* macro = instrModule->InsertIntoParent(instrModule->CreateModule(MT_Macro));
            for (int i = 0; i < kPerMacro; ++i)
                faders.push_back(macro->InsertIntoParent(macro->CreateModule(MT_Fader)));
        }
        // Slot 0 (end A) low, slot 1 (end B) high.
        for (int slot = 0; slot < 2; ++slot) {
            instr->mMorphTarget = static_cast<float>(slot);
            for (TSModul* fader : faders)
                SetModuleSourceValue(fader->mpMem, fader->mpSrcVar->MidiToValue(slot == 0 ? 10 : 110),
                                     kSourceUpdateAll, false);
            instr->StoreSnapshot(slot, TStr("s"), false, 0);
        }
        std::printf("Snapshots of an instrument with %zu Faders\n", faders.size());

        // A glide so slow that it lasts through every run.
        instr->SetMorphPosition(0.0f, true);
        instr->SetMorphTime(1000.0f);
        instr->SetMorphPosition(1.0f, false);
        Measure("glide tick", 50.0, [&](int) { ensemble.UpdateMorphingInstruments(); });
        instr->SetMorphPosition(0.0f, true);

        instr->mRecallByMidi = 1;
        Measure("recall by program change", 200.0,
                [&](int run) { ensemble.DispatchMidiEvent(0, kProgramChange, 0, run % 2, 0); });
        ensemble.OnTimer();
    }
    ExitSharedTables();
    if (started) QX::GP::exit();
}
