// Support of the audio engine's tests: a module tree with its own audio controller and an offline
// host, modules with voice memory, and lookups that the tests install for the control-rate
// routines.
#pragma once

#include "EngineServices.h"
#include "ModTestSupport_test.h"
#include "OfflineEngineHost.h"
#include "TAudioIO.h"
#include "TModuleMem.h"

#include <memory>

namespace audiotest {

// A plain type with a routine for one and for several voices (Amp/Mixer with one channel: output
// 1 = output 0 x input 0), used wherever a module only needs an entry in the process list.
inline constexpr int kPlainType = 156;

// The engine under test: the tree's ensemble, a controller attached to it, and an offline host
// attached to the controller.
class Engine {
public:
    explicit Engine(int voices = 1, int inputChannels = 2, int outputChannels = 2)
        : tree(std::make_unique<modtest::Tree>()), audio(std::make_unique<TAudioIO>(&tree->ensemble)),
          host(std::make_unique<OfflineEngineHost>(*audio, inputChannels, outputChannels)) {
        tree->top->mpInstr->mVoices = voices;
        tree->top->mpInstr->AllNotesOff(false); // the voice ring follows the count
    }
    ~Engine() {
        host.reset();
        audio.reset();
        tree->top->QueueVoiceMemoryRelease();
        tree->ensemble.ReleasePendingObjects();
    }

    // A child of the top structure with voice memory.
    TSModul* Add(int type) {
        TSModul* module = tree->Add(tree->top.get(), type);
        if (module->mpMem == nullptr) module->AllocVoiceMemory();
        TModuleMem* mem = module->mpMem;
        if (mem != nullptr && mem->mpOutValues == nullptr && mem->mppOutputs == nullptr)
            mem->SetVoiceLayout(tree->ensemble.GetModuleHeap());
        return module;
    }
    // Add, then entered into the process lists.
    TSModul* Enter(int type) {
        TSModul* module = Add(type);
        audio->AddModule(*module);
        return module;
    }

    std::unique_ptr<modtest::Tree> tree;
    std::unique_ptr<TAudioIO> audio;
    std::unique_ptr<OfflineEngineHost> host;
};

// Installs control-rate lookups for the life of the object and puts the previous ones back.
class ScopedControlRateTables {
public:
    explicit ScopedControlRateTables(const ControlRateRoutineTables& tables)
        : mPrevious(SetControlRateRoutineTables(tables)) {}
    ~ScopedControlRateTables() { SetControlRateRoutineTables(mPrevious); }
    ScopedControlRateTables(const ScopedControlRateTables&) = delete;
    ScopedControlRateTables& operator=(const ScopedControlRateTables&) = delete;

private:
    ControlRateRoutineTables mPrevious;
};

inline AudioRoutine NoModuleRoutine(const TSModul&) {
    return nullptr;
}

inline EventRoutine NoModuleEventRoutine(const TSModul&) {
    return nullptr;
}

} // namespace audiotest
