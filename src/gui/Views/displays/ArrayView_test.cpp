// The table views on a panel: both table kinds get theirs, a real drag on a locked panel draws into
// the table as one "Table Undo" step, and the control's menu holds the table commands.
#include "ArrayView.h"

#include "CtrlViewData.h"
#include "ModuleTypeId.h"
#include "PanelTestSupport_test.h"
#include "TRealArray.h"
#include "ViewParams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using paneltest::PanelFixture;

class TablePanel : public PanelFixture {
protected:
    // A table module of the type with a table of x by 1 holding 0 .. x-1 (range 0 .. 100), its
    // display of width x height at (20, 20) of panel A.
    ArrayView* ShowTable(int type, int32_t x, int32_t width, int32_t height) {
        module = Create(type);
        auto* table = new TRealArray(&structure->ensemble);
        table->SetMaximum(100.0f);
        EXPECT_EQ(table->SetSize(x, 1), 0);
        for (int32_t i = 0; i < x; ++i)
            table->mpValues[i] = static_cast<float>(i);
        module->SetTable(table);
        CtrlViewData* record = Record(module, 1);
        record->mDefaultWidth = width;
        record->mDefaultHeight = height;
        return dynamic_cast<ArrayView*>(Show(module, 1, TArea(20, 20, 20, 20)));
    }
    // A point of the wave area in form coordinates.
    static TPoint At(const ArrayView& view, int32_t x, int32_t y) {
        const TArea& a = view.GetWaveArea();
        return TPoint(view.GetPosition().x + a.left + x, view.GetPosition().y + a.top + y);
    }
    TSModul* module = nullptr;
};

TEST_F(TablePanel, BothTableKindsShowTheirTableView) {
    struct Case {
        int type;
        bool audio;
    } cases[] = {{MT_AudioTable, true}, {MT_EventTable, false}};
    for (const Case& c : cases) {
        ArrayView* view = ShowTable(c.type, 8, 160, 60);
        ASSERT_NE(view, nullptr) << c.type;
        EXPECT_EQ(dynamic_cast<AudioArrayView*>(view) != nullptr, c.audio);
        EXPECT_EQ(dynamic_cast<EventArrayView*>(view) != nullptr, !c.audio);
        EXPECT_TRUE(view->HasData());
        EXPECT_EQ(view->GetDataLength(), 8);
    }
}

// A press, a drag across the row and a release on a locked panel in the draw mode: the cells under
// the stroke change, and one "Table Undo" puts every value back.
TEST_F(TablePanel, ARealDragDrawsIntoTheTableAsOneUndoStep) {
    ArrayView* view = ShowTable(MT_EventTable, 8, 160, 60);
    ASSERT_NE(view, nullptr);
    Lock(true);
    TArrayViewParams* params = module->mpArrayViewParams;
    ASSERT_NE(params, nullptr);
    params->SetMouseMode(1);
    params->SetQuantize(0);
    view->Update();
    const TArea wave = view->GetWaveArea();
    ASSERT_GT(wave.Width(), 0);
    const std::vector<float> before(module->mpTable->mpValues, module->mpTable->mpValues + 8);
    const TPoint from = At(*view, 2, 2);
    const TPoint to = At(*view, wave.Width() - 3, 2);
    panelA->Press(from.x, from.y);
    panelA->Move((from.x + to.x) / 2, to.y);
    panelA->Move(to.x, to.y);
    panelA->Release(to.x, to.y);
    const std::vector<float> after(module->mpTable->mpValues, module->mpTable->mpValues + 8);
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_GT(after[i], 90.0f) << i; // near the top of the range all along
    int32_t enabled = 1;
    ASSERT_TRUE(view->HandleCommand(4020, 1, &enabled));
    EXPECT_EQ(enabled, 1);
    int32_t ignored = 0;
    view->HandleCommand(4020, 0, &ignored);
    EXPECT_EQ(std::vector<float>(module->mpTable->mpValues, module->mpTable->mpValues + 8), before);
}

TEST_F(TablePanel, TheMenuHoldsTheTableCommands) {
    ArrayView* view = ShowTable(MT_EventTable, 8, 160, 60);
    ASSERT_NE(view, nullptr);
    Lock(true);
    view->ContextMenu(TPoint(5, 5));
    ASSERT_FALSE(panelA->shownMenus.empty());
    const std::vector<std::string>& texts = panelA->shownMenus.back().texts;
    for (const char* text :
         {"Table Draw Mode", "Load Data into Table...", "Next Y\t(Page Down)", "2D Color",
          "Snap Selection To Grid", "Insert Rows", "Table Undo", "Paste Data", "Show in Structure"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "Duplicate"), texts.end());
}

} // namespace
