// gui_bench figure of the snapshot window: a full refresh of the 128 rows of a bank whose every
// slot is used, with the menus, labels and edits of the form.
#include "DocumentAccess.h"
#include "ModTestSupport_test.h"
#include "Form_KGL.h"
#include "ModuleTypeId.h"
#include "PopupMenu_KGL.h"
#include "SelectorControl_KGL.h"
#include "SnapshotFormCore.h"
#include "SwitchControl_KGL.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TSModul.h"
#include "TextEditControl_KGL.h"
#include "ValueEditControl_KGL.h"

#include <chrono>
#include <cstdio>

// Builds one instrument with two full banks and a form put together by hand, then times twenty
// refreshes and prints their mean. The goal is only part of the printed text; exceeding it fails
// nothing here.
void RunSnapshotBenchmarks() {
    constexpr int kRounds = 20;
    modtest::Tree tree;
    TEnsemble& ensemble = tree.ensemble;
    TSModul* module = modtest::CreateThroughHistory(ensemble, tree.top.get(), MT_Instrument);
    TInstr* instrument = OwningInstrument(*module);
    // Two banks of 128 named snapshots: each refresh shows the other bank, so every row changes.
    instrument->AddSnapBank(false);
    // Bank 1 is filled first and bank 0 last, which leaves bank 0 selected. The first timed round
    // picks bank 1, so it too finds every row changed.
    for (int32_t row : {1, 0}) {
        instrument->SelectSnapBank(instrument->GetBank(row), false);
        for (int32_t slot = 0; slot < 128; ++slot)
            instrument->StoreSnapshot(slot, TStr("Bank %d snapshot %d", row + 1, slot + 1), true, 0);
    }
    QX::KGL::Form form;
    // The form is handed the bare pointer made by new; deleteAllControls at the end disposes of
    // the controls.
    auto add = [&form](QX::KGL::Control* control, int32_t id, QX::KGL::Rect rect) {
        control->setId(id);
        control->layout(rect);
        form.addControl(control);
    };
    add(new QX::KGL::ListControl, SnapshotFormCore::kList, {6, 224, 202, 415});
    add(new QX::KGL::ButtonMenuControl, SnapshotFormCore::kInstrumentMenu, {5, 13, 136, 28});
    add(new QX::KGL::ButtonMenuControl, SnapshotFormCore::kBankMenu, {5, 100, 99, 115});
    add(new QX::KGL::TextEditControl, SnapshotFormCore::kBankName, {109, 100, 203, 115});
    add(new QX::KGL::TextEditControl, SnapshotFormCore::kMorphA, {5, 182, 99, 197});
    add(new QX::KGL::TextEditControl, SnapshotFormCore::kMorphB, {109, 182, 203, 197});
    add(new QX::KGL::SelectorControl, SnapshotFormCore::kMorphSelector, {24, 200, 184, 215});
    add(new QX::KGL::ValueEditControl, SnapshotFormCore::kRandomAmount, {72, 132, 136, 147});
    add(new QX::KGL::ValueEditControl, SnapshotFormCore::kMorphTime, {72, 164, 136, 179});
    // The six switches share one rectangle, which is enough here because nothing clicks them.
    for (int32_t id : {SnapshotFormCore::kAppend, SnapshotFormCore::kOverwrite, SnapshotFormCore::kInsert,
                       SnapshotFormCore::kJumpA, SnapshotFormCore::kJumpB, SnapshotFormCore::kLink})
        add(new QX::KGL::SwitchControl, id, {5, 36, 69, 60});
    form.setSize({208, 420});
    {
        // The core works on the form by reference, so this block ends its life before the controls
        // are deleted below.
        SnapshotFormCore core(nullptr, form);
        core.SetEnsemble(&ensemble);
        core.OnLoad();
        // An untimed refresh with bank 0 comes first, so the cost of the first fill stays out of
        // the sum.
        core.Update(kRefreshAll);
        double ms = 0.0;
        for (int r = 0; r < kRounds; ++r) {
            // The bank changes outside the timed span: (r + 1) % 2 gives 1, 0, 1 and so on, and
            // round 19 ends on bank 0.
            instrument->SelectSnapBank(instrument->GetBank((r + 1) % 2), false);
            const auto start = std::chrono::steady_clock::now();
            core.Update(kRefreshAll);
            ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
        // Row 127 is the last of the 128; a null row prints as an empty name.
        const QX::KGL::ListControl::Row* last = core.GetList()->getRow(127);
        std::printf("snapshots: a full refresh of %d rows (the last \"%s\"): %.3f ms (goal under 5 ms)\n",
                    core.GetList()->getRowCount(), last != nullptr ? last->texts[1].c_str() : "",
                    ms / kRounds);
    }
    form.deleteAllControls();
}
