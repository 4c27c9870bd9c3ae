// Small structures of modules for the tests of the module model: an ensemble with its top
// instrument, and helpers that add children, terminals and structure ports the way the insertion
// and the readers do.
#pragma once

#include "DocumentObserver.h"
#include "ModuleCommands.h"
#include "ModuleTypeTable.h"
#include "TEnsemble.h"
#include "TInPort.h"
#include "TInstr.h"
#include "TOutPort.h"
#include "TSModul.h"
#include "TreeWalk.h"
#include "UndoManager.h"
#include "WireCommands.h"

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace modtest {

// An observer that records the calls of the model (over the plain observer, or over the main
// controller where a test drives it).
template <class Base> class RecordingObserverOf : public Base {
public:
    void CallBridgeDevice(int32_t direction, int32_t channel, int32_t free) override {
        bridgeCalls.emplace_back(direction, channel, free);
    }
    void InPortRenamed(TInPort* port) override { inRenames.push_back(port); }
    void OutPortRenamed(TOutPort* port) override { outRenames.push_back(port); }
    void NotifyModuleRenamed(TSModul* module) override { moduleRenames.push_back(module); }
    void NotifyBrowserModuleSelected(TSModul* module) override { browserSelections.push_back(module); }
    void NotifyBrowserModuleDeselected(TSModul* module) override { browserDeselections.push_back(module); }
    void SetCurrentInstrument(TInstr* instrument) override { currentInstruments.push_back(instrument); }

    std::vector<std::tuple<int, int, int>> bridgeCalls;
    std::vector<TInPort*> inRenames;
    std::vector<TOutPort*> outRenames;
    std::vector<TSModul*> moduleRenames;
    std::vector<TSModul*> browserSelections;
    std::vector<TSModul*> browserDeselections;
    std::vector<TInstr*> currentInstruments;
};
using RecordingObserver = RecordingObserverOf<DocumentObserver>;

// A module of the type, set up from its type data, not in any structure.
inline std::unique_ptr<TSModul> MakeLoose(TEnsemble* ensemble, TSModul* parent, int type) {
    auto module = std::make_unique<TSModul>(ensemble, parent);
    module->mType = type;
    module->AllocatePortArrays();
    module->InitFromTypeData(GetModDat(type));
    return module;
}

// Takes every instrument of the tree to the ensemble's deferred-release list, as the removal of a
// module does before the module is deleted.
inline void QueueInstruments(TSModul* module) {
    treewalk::WalkChildrenFirst(module, [](TSModul& inner) { inner.QueueForDeferredRelease(); });
}

class Tree {
public:
    Tree() {
        ensemble.mpObserver = &controller;
        top = MakeLoose(&ensemble, nullptr, MT_Instrument);
        ensemble.mpTopModule = top.get();
    }
    ~Tree() {
        QueueInstruments(top.get());
        top.reset();
    }

    // A child of the type, set up from its type data and inserted; Sends and Receives enter the
    // instrument's lists.
    TSModul* Add(TSModul* parent, int type, int terminalIndex = 0) {
        TSModul* module = new TSModul(&ensemble, parent);
        module->mType = type;
        module->mTerminalIndex = terminalIndex;
        module->AllocatePortArrays();
        module->InitFromTypeData(GetModDat(type));
        parent->mppChild[parent->mNumChildren++] = module;
        if (type == MT_Send) {
            module->mpInstr->RegisterSend(module);
        } else if (type == MT_Receive) {
            module->mpInstr->AddSendTerminal(module);
        }
        return module;
    }
    TSModul* Add(int type) { return Add(top.get(), type); }

    // Takes a child out of its structure and deletes it.
    void Remove(TSModul* module) {
        TSModul* parent = module->mpParent;
        const int index = parent->IndexOfChild(module);
        for (int i = index + 1; i < parent->mNumChildren; ++i) {
            parent->mppChild[i - 1] = parent->mppChild[i];
        }
        parent->mppChild[--parent->mNumChildren] = nullptr;
        if (module->mpInstr != nullptr && module->mType == MT_Send) {
            module->mpInstr->UnregisterSend(module);
        }
        if (module->mpInstr != nullptr && module->mType == MT_Receive) {
            module->mpInstr->RemoveSendTerminal(module);
        }
        QueueInstruments(module);
        delete module;
    }

    // A new input of the structure with its In terminal inside; like the terminals, a polyphonic
    // event port until signal kinds are resolved.
    TInPort* AddStructureInput(TSModul* structure) {
        TInPort* port = structure->AddInPort();
        port->mKind = PK_PolyEvent;
        Add(structure, MT_In, port->GetIndex());
        return port;
    }
    TOutPort* AddStructureOutput(TSModul* structure) {
        TOutPort* port = structure->AddOutPort();
        port->mKind = PK_PolyEvent;
        Add(structure, MT_Out, port->GetIndex());
        return port;
    }
    // The terminal inside the structure that stands for its port.
    static TSModul* InTerminal(TSModul* structure, int index) {
        return structure->mppChild[structure->FindTerminalChild(MT_In, index)];
    }
    static TSModul* OutTerminal(TSModul* structure, int index) {
        return structure->mppChild[structure->FindTerminalChild(MT_Out, index)];
    }

    RecordingObserver controller;
    TEnsemble ensemble;
    std::unique_ptr<TSModul> top;
};

// A new module of the type in `parent`, put there by a creation command of the ensemble's history
// as the structure editor puts it (null when the type makes none).
inline TSModul* CreateThroughHistory(TEnsemble& ensemble, TSModul* parent, int type) {
    TSModul* module = parent->CreateModule(type);
    if (module != nullptr) ensemble.GetUndoManager().Execute(std::make_unique<ModulCreateCommand>(module));
    return module;
}

// A wire from an output to an input, made by a command of the ensemble's history.
inline void WireThroughHistory(TEnsemble& ensemble, TSModul* from, int output, TSModul* to, int input) {
    ensemble.GetUndoManager().Execute(
        std::make_unique<WireCreateCommand>(to->mppInPort[input], from->mppOutPort[output]));
}

inline TInPort* In(TSModul* module, int i = 0) {
    return module->mppInPort[i];
}
inline TOutPort* Out(TSModul* module, int i = 0) {
    return module->mppOutPort[i];
}

} // namespace modtest
