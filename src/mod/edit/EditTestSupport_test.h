// Support of the structure-edit tests: a structure whose edits run through the ensemble's undo
// manager, with a listener that counts the follow-ups of each refresh and carries out the
// processing update as the audio controller does (module walks, then the deferred releases).
#pragma once

#include "ModuleCommands.h"
#include "ModuleDefinition.h"
#include "TInPort.h"
#include "TOutPort.h"
#include "ProcessingTestSupport_test.h"
#include "UndoManager.h"
#include "WireCommands.h"

#include "MessageRecorder.h"

#include <memory>
#include <string>
#include <vector>

namespace edittest {

class EditStructure;

class CountingListener : public IUndoListener {
public:
    void ReloadProperties() noexcept override { ++properties; }
    void UpdateProcessing() noexcept override;
    void RebuildSnapshots() noexcept override { ++snapshots; }
    void NotifyBrowser() noexcept override { ++browser; }
    void HistoryChanged() noexcept override { ++history; }

    // The counts as "properties/processing/snapshots/browser".
    std::string Counts() const {
        return std::to_string(properties) + "/" + std::to_string(processing) + "/" +
               std::to_string(snapshots) + "/" + std::to_string(browser);
    }
    void Reset() { properties = processing = snapshots = browser = history = 0; }

    EditStructure* structure = nullptr;
    int properties = 0;
    int processing = 0;
    int snapshots = 0;
    int browser = 0;
    int history = 0;
};

class EditStructure : public proctest::Structure {
public:
    explicit EditStructure(int voices = 1) : proctest::Structure(voices) {
        listener.structure = this;
        undo().SetListener(&listener);
        undo().SetLimit(20);
    }
    ~EditStructure() {
        // The history first: its commands may own modules of this tree.
        undo().Clear();
        ensemble.ReleasePendingObjects();
    }

    UndoManager& undo() { return ensemble.GetUndoManager(); }

    // A new module of the type, put into the structure by a creation command of the history.
    TSModul* Create(TSModul* parent, int type) {
        return modtest::CreateThroughHistory(ensemble, parent, type);
    }
    TSModul* Create(int type) { return Create(top.get(), type); }

    void Wire(TSModul* from, int output, TSModul* to, int input) {
        modtest::WireThroughHistory(ensemble, from, output, to, input);
    }

    // The processing update with the deferred releases that follow it.
    void Process() {
        Update();
        ensemble.ApplyPendingObjects();
        ensemble.ReleasePendingObjects();
    }

    CountingListener listener;
};

inline void CountingListener::UpdateProcessing() noexcept {
    ++processing;
    if (structure != nullptr) structure->Process();
}

// Texts of the boxes shown since the test began.
inline std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const auto& message : tessorn::testing::recordedMessages())
        texts.push_back(message.text);
    return texts;
}

inline TSModul* Child(TSModul* structure, int index) {
    return index < structure->mNumChildren ? structure->mppChild[index] : nullptr;
}

// The events that reached a consumer through RecordEvent, in order.
struct RecordedEvent {
    TModuleMem* target;
    int32_t voice;
    float value;
};
inline std::vector<RecordedEvent>& RecordedEvents() {
    static std::vector<RecordedEvent> events;
    return events;
}
inline void RecordEvent(TModuleMem* target, int32_t voice, float value) {
    RecordedEvents().push_back({target, voice, value});
}

// A structure of four voices whose modules get laid-out voice memory, with a polyphonic consumer
// that is active and records the events sent to it (RecordEvent).
struct ConsumerStructure : EditStructure {
    ConsumerStructure() : EditStructure(4) {
        RecordedEvents().clear();
        consumer = Create(204);
        Ready(consumer);
    }
    // Lays the module's memory out and makes it active.
    void Ready(TSModul* module) {
        module->mpMem->SetVoiceLayout(ensemble.GetModuleHeap());
        module->mFlags0 &= static_cast<uint8_t>(~(TSModul::kF0Inactive | TSModul::kF0InactiveCandidate));
    }
    TSModul* consumer;
};

// A module made by the creation command, with its growing sides brought to the given port counts
// from its definition.
inline TSModul* CreateGrown(EditStructure& s, int type, int inputs, int outputs) {
    TSModul* module = s.Create(type);
    const ModuleDefinition& def = *module->GetDefinition();
    while (module->mNumInPorts < inputs) {
        TInPort* input = module->AddInPort();
        input->InitFromDefinition(def.GetInPortDefinition(input->GetIndex()));
    }
    while (module->mNumOutPorts < outputs) {
        TOutPort* output = module->AddOutPort();
        output->InitFromDefinition(def.GetOutPortDefinition(module->mNumOutPorts - 1));
    }
    return module;
}

// A terminal of the macro with the structure port it stands for, as the structure editor adds one.
inline TSModul* AddTerminal(EditStructure& s, TSModul* macro, int type) {
    const int index = type == MT_In ? macro->mNumInPorts : macro->mNumOutPorts;
    if (type == MT_In)
        macro->AddInPort()->mKind = PK_PolyEvent;
    else
        macro->AddOutPort()->mKind = PK_PolyEvent;
    TSModul* terminal = macro->CreateModule(type);
    terminal->mTerminalIndex = index;
    s.undo().Execute(std::make_unique<ModulCreateCommand>(terminal));
    return terminal;
}

} // namespace edittest
