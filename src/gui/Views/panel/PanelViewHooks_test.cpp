// The panel side of the view hooks, driven through the records: which kinds get a view, the
// record's two views and how they go, and the geometry that views and records share.
#include "PanelViewHooks.h"

#include "FaderView.h"
#include "ModuleTypeId.h"
#include "PanelTestSupport_test.h"
#include "TSModul.h"

#include <gtest/gtest.h>

namespace {

using paneltest::PanelFixture;

using PanelViewHooks = PanelFixture;

TEST_F(PanelViewHooks, AKindGetsTheViewOfItsMakerAndKindsWithoutOneGetNone) {
    TSModul* knob = Create(MT_Knob);
    // An envelope's graph (kind 7) starts hidden.
    TSModul* envelope = Create(MT_HEnv);
    CtrlView* knobView = Show(knob, 1, TArea(8, 8, 8, 8));
    ASSERT_NE(dynamic_cast<FaderView*>(knobView), nullptr);
    EXPECT_EQ(knobView->GetContainer(), panelA.get());
    EXPECT_EQ(panelA->GetChildCount(), 1);
    // No view for the hidden graph: the record answers 0 and the panel holds only the knob.
    EXPECT_EQ(Record(envelope, 1)->CreateViewIn(*panelA, 1), 0);
    EXPECT_EQ(Record(envelope, 1)->mpViewA, nullptr);
    EXPECT_EQ(panelA->GetChildCount(), 1);
    // Kinds outside 1 to 21 have no maker.
    for (int32_t kind : {0, 22, -1})
        EXPECT_EQ(GetCtrlViewMaker(kind), nullptr) << kind;
    // Buttons, switches, graphs, pictures, lists, the snapshot selector, the Receive terminal and
    // the delay graph have theirs.
    for (int32_t kind : {2, 3, 7, 13, 14, 19, 20, 21})
        EXPECT_NE(GetCtrlViewMaker(kind), nullptr) << kind;
    // A hidden record makes none.
    Record(knob, 2)->SetFlags(Record(knob, 2)->GetFlags() | CtrlViewData::kHidden);
    EXPECT_EQ(Record(knob, 2)->CreateViewIn(*panelB, 2), 0);
    EXPECT_EQ(panelB->GetChildCount(), 0);
}

TEST_F(PanelViewHooks, TheSecondViewMovesUpWhenTheFirstGoesAndMovesFollowTheRecord) {
    TSModul* knob = Create(MT_Knob);
    CtrlViewData* record = Record(knob, 1);
    record->mArea = TArea(20, 20, 20, 20);
    ASSERT_EQ(record->CreateViewIn(*panelA, 1), 1);
    ASSERT_EQ(record->CreateViewIn(*panelB, 1), 1);
    shown.push_back(knob);
    CtrlView* first = record->mpViewA;
    CtrlView* second = record->mpViewB;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetContainer(), panelA.get());
    EXPECT_EQ(second->GetContainer(), panelB.get());
    // Both views show the record's size.
    EXPECT_EQ(first->GetRect(), second->GetRect());
    EXPECT_EQ(record->mArea, first->GetRect());

    // A view moved on its panel writes its place into the record, which moves the other view.
    panelA->MoveChild(first, TPoint(44, 36), true);
    EXPECT_EQ(record->mArea.TopLeft(), TPoint(44, 36));
    EXPECT_EQ(second->GetPosition(), TPoint(44, 36));

    // View A goes: its control leaves the form and view B becomes view A.
    const int32_t id = first->GetControl().getId();
    panelhooks::DestroyView(*first);
    EXPECT_EQ(panelA->form.getControl(id), nullptr);
    EXPECT_EQ(panelA->GetChildCount(), 0);
    ASSERT_EQ(record->mpViewA, second);
    EXPECT_EQ(record->mpViewB, nullptr);
}

} // namespace
