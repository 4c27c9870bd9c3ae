// Support of the host parameter tests: an ensemble with its observer (the plain one, or the main
// controller where a test drives it) whose instruments and
// controls enter through creation commands of the history, and a controller that records the
// parameter changes reported to the host.
#pragma once

#include "EnsembleTestSupport_test.h"
#include "ModuleCommands.h"
#include "TInstr.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace autotest {

template <class Base> class HostControllerOf : public enstest::RecordingOf<Base> {
public:
    void SendHostParameterChange(int32_t index, float value) override { changes.emplace_back(index, value); }
    std::vector<std::pair<int32_t, float>> changes;
};

template <class Base> class AutomationTestOf : public enstest::PlatformSuite {
protected:
    ~AutomationTestOf() override {
        ensemble.GetUndoManager().Clear();
        ensemble.ReleasePendingObjects();
    }

    UndoManager& undo() { return ensemble.GetUndoManager(); }
    // Takes every edit back and frees what the history held: the ensemble is empty again.
    void Reset() {
        while (undo().CanUndo())
            ensemble.Undo();
        undo().Clear();
        ensemble.ApplyPendingObjects();
        ensemble.ReleasePendingObjects();
    }
    TSModul* Top() { return ensemble.mpTopModule; }

    // A new module of the type in the structure, put there by a creation command of the history.
    TSModul* Create(TSModul* parent, int type, const char* name = nullptr) {
        TSModul* module = parent->CreateModule(type);
        EXPECT_NE(module, nullptr);
        if (module == nullptr) return nullptr;
        if (name != nullptr) module->Rename(TStr(name));
        undo().Execute(std::make_unique<ModulCreateCommand>(module));
        return module;
    }
    // A new instrument in the top structure; its range size is set before it enters the ensemble.
    TInstr* AddInstrument(int32_t max = 100, const char* name = nullptr, int32_t storedBase = -1) {
        TSModul* module = Top()->CreateModule(MT_Instrument);
        EXPECT_NE(module, nullptr);
        if (name != nullptr) module->Rename(TStr(name));
        module->mpInstr->SetMaxAutomationParameters(max);
        // As the module-tree reader leaves an instrument it read.
        module->mpInstr->SetBaseAutomationId(storedBase);
        undo().Execute(std::make_unique<ModulCreateCommand>(module));
        return module->mpInstr;
    }
    // The listed instruments with their first indices.
    std::vector<std::pair<TInstr*, int32_t>> List() const {
        std::vector<std::pair<TInstr*, int32_t>> list;
        for (const AutomationIdRange& r : ensemble.GetAutomationList()) {
            EXPECT_EQ(r.first, r.instrument->GetBaseAutomationId()) << "record and base agree";
            list.emplace_back(r.instrument, r.first);
        }
        return list;
    }

    HostControllerOf<Base> controller;
    TEnsemble ensemble{&controller};
};

// Over the plain observer.
using HostController = HostControllerOf<DocumentObserver>;
using AutomationTest = AutomationTestOf<DocumentObserver>;

} // namespace autotest
