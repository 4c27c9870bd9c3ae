// The snapshot selector's switch on a real form: it follows the instrument's stored snapshots at
// the next timer tick, rebuilding once however many changes came in between, and labels them as
// the snapshot window does.
#include "SnapView.h"

#include "ModuleTypeId.h"
#include "SelectorTestSupport_test.h"
#include "SnapshotCommands.h"
#include "TInstr.h"
#include "TessornPanelControls.h"
#include "TSModul.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using selectortest::SelectorPanel;

struct SnapPanel : SelectorPanel {
    void SetUp() override {
        SelectorPanel::SetUp();
        if (HasFatalFailure()) return;
        instrument = structure->top->mpInstr;
        selector = Create(MT_Snapshot);
        view = dynamic_cast<SnapView*>(Show(selector, 1, TArea(10, 10, 60, 60)));
        ASSERT_NE(view, nullptr);
        Tick();
    }
    void Store(int32_t slot, const char* name) { instrument->StoreSnapshot(slot, TStr(name), true, 0); }
    // The pop-up menu's items.
    std::vector<std::string> Items() const {
        std::vector<std::string> items;
        TessornPanelMenu* menu = view->GetMenu();
        for (int32_t i = 0; menu != nullptr && i < menu->getMenu().getItemCount(); ++i)
            items.push_back(menu->getMenu().getItem(i)->text);
        return items;
    }
    std::vector<std::string> Labels() const {
        std::vector<std::string> labels;
        for (int32_t k = 0; k < view->GetEntryCount(); ++k)
            labels.push_back(view->GetEntryLabel(k));
        return labels;
    }

    TInstr* instrument = nullptr;
    TSModul* selector = nullptr;
    SnapView* view = nullptr;
};

TEST_F(SnapPanel, StoresWithinOneTickRebuildOnce) {
    ASSERT_FALSE(view->IsRebuildPending());
    const int32_t before = view->GetRebuildCount();
    Store(0, "Soft");
    EXPECT_TRUE(view->IsRebuildPending());
    Store(4, "Loud");
    Store(8, "Wide");
    EXPECT_EQ(view->GetRebuildCount(), before) << "nothing before the tick";
    EXPECT_TRUE(Items().empty()) << "the menu follows at the tick";
    Tick();
    EXPECT_EQ(Items().size(), 3u);
    EXPECT_EQ(view->GetRebuildCount(), before + 1);
    EXPECT_FALSE(view->IsRebuildPending());
    Tick();
    EXPECT_EQ(view->GetRebuildCount(), before + 1) << "a tick without a change rebuilds nothing";
}

// Empty slots do not appear: slots 1, 5 and 9 (counted from 1) give three positions so labelled.
// With a second bank every label starts with the bank number; without the current bank there is
// nothing to choose.
TEST_F(SnapPanel, LabelsTheStoredSlotsAndPrefixesBankNumbers) {
    EXPECT_EQ(view->GetEntryCount(), 0);
    Store(0, "Soft");
    Store(4, "Loud");
    Store(8, "Wide");
    Tick();
    EXPECT_EQ(view->GetEntryCount(), 3);
    EXPECT_EQ(view->GetPositionCount(), 3);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"1 - Soft", "5 - Loud", "9 - Wide"}));
    EXPECT_EQ(Items(), Labels());
    EXPECT_EQ(view->GetEntryLabel(7), "1 - Soft") << "beyond the stored ones: slot 0's label";

    structure->undo().Execute(std::make_unique<CreateSnapBankCommand>(instrument, 1));
    EXPECT_TRUE(view->IsRebuildPending());
    Tick();
    EXPECT_EQ(Labels(), (std::vector<std::string>{"1: 1 - Soft", "1: 5 - Loud", "1: 9 - Wide"}));
    EXPECT_EQ(Items(), Labels());
    structure->ensemble.Undo();
    Tick();
    EXPECT_EQ(Labels(), (std::vector<std::string>{"1 - Soft", "5 - Loud", "9 - Wide"}));

    // The current bank removed: no positions and empty labels.
    structure->undo().Execute(std::make_unique<CreateSnapBankCommand>(instrument, 1));
    structure->undo().Execute(std::make_unique<SelectBankCommand>(instrument, 1));
    structure->undo().Execute(std::make_unique<DeleteSnapBankCommand>(instrument, 1));
    Tick();
    EXPECT_EQ(view->GetBankShown(), 1);
    EXPECT_EQ(view->GetEntryCount(), 0);
    EXPECT_EQ(view->GetEntryLabel(0), "");
    EXPECT_TRUE(Items().empty());
}

} // namespace
