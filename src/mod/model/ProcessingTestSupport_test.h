// Structures that run through the processing update in the tests: an audio controller stand-in
// that keeps a process list with stand-in routines, and a tree whose modules get voice memory as
// the creation of modules gives it.
#pragma once

#include "AudioProcessingLink.h"
#include "ModTestSupport_test.h"
#include "ModuleDefinition.h"
#include "ProcessingUpdate.h"
#include "TModuleMem.h"
#include "TProcessList.h"

#include <vector>

namespace proctest {

inline void StandInAudio(TModuleMem*) {}
inline void UnitDelayInputStep(TModuleMem*) {}

class TestController : public IAudioProcessing {
public:
    explicit TestController(TEnsemble& ensemble) : mEnsemble(ensemble) {
        SetAudioProcessing(&ensemble, this);
    }
    ~TestController() override { SetAudioProcessing(&mEnsemble, nullptr); }

    bool IsAudioRunning() const override { return running; }
    void AddModule(TSModul& module) override {
        if (module.mpMem == nullptr || list.FindProcessIndex(&module, false) >= 0) return;
        list.Append(&StandInAudio, module.mpMem, module.mpMem);
        if (module.mType == MT_UnitDelay) list.Append(&UnitDelayInputStep, module.mpMem, module.mpMem, true);
    }
    void RemoveModule(TModuleMem* mem, bool rebuild) override {
        list.RemoveMemory(mem);
        if (rebuild) ++rebuildRequests;
    }
    void UpdateModuleRoutines(TSModul&, bool) override { ++routineUpdates; }
    void UpdateProcessing(TSModul*) override { ++processingUpdates; }
    void SetPlayerModule(TSModul* module) override { player = module; }
    void SetOutputModule(TSModul* module) override { output = module; }
    void SendTempo() override { ++tempoSends; }
    int32_t GetControlRate() const override { return controlRate; }
    int32_t SetControlRate(int32_t hz) override { return controlRate = hz > 0 ? hz : 400; }
    bool IsPlayerPlaying() const override { return false; }
    bool IsRecorderRecording() const override { return false; }
    bool IsDeviceChannelEnabled(int, int) const override { return true; }

    TProcessList list;
    bool running = false;
    int rebuildRequests = 0;
    int routineUpdates = 0;
    int processingUpdates = 0;
    int tempoSends = 0;
    int32_t controlRate = 400;
    TSModul* player = nullptr;
    TSModul* output = nullptr;

private:
    TEnsemble& mEnsemble;
};

class Structure : public modtest::Tree {
public:
    explicit Structure(int voices = 1) { top->mpInstr->mVoices = voices; }
    ~Structure() {
        top->QueueVoiceMemoryRelease();
        ensemble.ReleasePendingObjects();
    }

    // A child set up from its type data, with voice memory when its type has one.
    TSModul* Add(TSModul* parent, int type, int terminalIndex = 0) {
        TSModul* module = modtest::Tree::Add(parent, type, terminalIndex);
        if (module->NeedsVoiceMemory()) module->AllocVoiceMemory();
        return module;
    }
    TSModul* Add(int type) { return Add(top.get(), type); }
    // A growing module (Adder, Multiply, Merge, ...) with `inputs` inputs made from its definition.
    TSModul* AddGrowing(int type, int inputs, TSModul* parent = nullptr) {
        TSModul* module = Add(parent != nullptr ? parent : top.get(), type);
        while (module->mNumInPorts < inputs) {
            TInPort* input = module->AddInPort();
            input->InitFromDefinition(module->GetDefinition()->GetInPortDefinition(input->GetIndex()));
        }
        return module;
    }

    static void Connect(TSModul* from, int output, TSModul* to, int input) {
        to->mppInPort[input]->ConnectFrom(from->mppOutPort[output]);
    }

    int Update() { return RunProcessingUpdate(*top, &processing.list); }

    // The modules of the process list in order (a Unit Delay's input step is listed as null).
    std::vector<TSModul*> Order() const {
        std::vector<TSModul*> order;
        for (int i = 0; i < processing.list.Count(); ++i)
            order.push_back(processing.list.IsInputStep(i) ? nullptr : processing.list.GetModule(i));
        return order;
    }

    TestController processing{ensemble};
};

} // namespace proctest
