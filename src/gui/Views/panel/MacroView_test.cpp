// The macro box on a real form: it holds its macro's knob on its hosted form, is hit in its frame
// band only (never in the invisible style, whose knob still is), is selected by a rubber band only
// when framed and wholly inside it, and a click inside a framed macro reaches the knob under it.
#include "MacroView.h"

#include "DocumentAccess.h"
#include "FaderView.h"
#include "KglTestResources_test.h"
#include "ModuleTypeId.h"
#include "PanelTestSupport_test.h"
#include "TessornKGLSubForm.h"
#include "TSModul.h"

#include <gtest/gtest.h>

namespace {

using paneltest::PanelFixture;

class MacroViewTest : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        // The boxes' hosted forms are made by their registered name, as at the program's start.
        RegisterViewFormTypes();
        panelA->form.setResourceManager(&res);
    }
    void TearDown() override {
        PanelFixture::TearDown();
        res.close();
    }
    // A macro box at (8, 8)-(208, 158) of panel A in the style, holding a knob at (16, 20) of the box.
    MacroView* ShowMacro(int32_t style) {
        macro = structure->Create(MT_Macro);
        knob = structure->Create(macro, MT_Knob);
        structure->Ready(knob);
        Record(knob, 1)->mArea = TArea(16, 20, 64, 84);
        CtrlViewData* record = Record(macro, 1);
        record->SetFlags((record->GetFlags() & ~CtrlViewData::kStyleMask) | style);
        auto* box = dynamic_cast<MacroView*>(Show(macro, 1, TArea(8, 8, 208, 158)));
        shown.push_back(knob);
        return box;
    }
    CtrlView* KnobView() const { return Record(knob, 1)->mpViewA; }

    kgltest::MemoryResources res;
    TSModul* macro = nullptr;
    TSModul* knob = nullptr;
};

TEST_F(MacroViewTest, TheBoxHoldsItsKnobWithTheMarginsOfItsStyle) {
    struct Case {
        int32_t style;
        MacroView::Style expected;
        TArea margins;
    };
    const Case cases[] = {
        {0, MacroView::kFrameStyle, TArea(8, 12, 8, 8)},
        {0x20000, MacroView::kHeaderStyle, TArea(8, 16, 8, 8)},
        {0x10000, MacroView::kInvisibleStyle, TArea(0, 0, 0, 0)},
        {0x30000, MacroView::kInvisibleStyle, TArea(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MacroView::StyleOf(c.style), c.expected) << c.style;
        EXPECT_EQ(MacroView::MarginsOf(c.expected), c.margins) << c.style;
    }
    MacroView* box = ShowMacro(0x20000);
    ASSERT_NE(box, nullptr) << "the macro kind has its view";
    EXPECT_EQ(box->GetMargins(), TArea(8, 16, 8, 8));
    ASSERT_NE(dynamic_cast<FaderView*>(KnobView()), nullptr);
    EXPECT_EQ(KnobView()->GetContainer(), box);
    ASSERT_NE(box->getHostedForm(), nullptr);
    EXPECT_EQ(KnobView()->GetControl().getForm(), box->getHostedForm()) << "on the box's own form";
}

TEST_F(MacroViewTest, FrameQueriesHitTheMarginBandOnlyAndNeverAnInvisibleBox) {
    struct Case {
        int32_t style;
        TPoint point; // in box coordinates
        bool hit;
    };
    const Case cases[] = {
        {0, TPoint(2, 40), true},          // left of the left margin
        {0, TPoint(100, 5), true},         // above the top margin (12)
        {0, TPoint(100, 12), false},       // the content's top row
        {0, TPoint(100, 80), false},       // the content
        {0, TPoint(195, 80), true},        // right of the right margin
        {0, TPoint(100, 145), true},       // below the bottom margin
        {0, TPoint(300, 80), false},       // outside the box
        {0x20000, TPoint(100, 14), true},  // the header's band (16)
        {0x20000, TPoint(100, 16), false}, // the content
        {0x10000, TPoint(2, 40), false},   // invisible: no frame at all
        {0x10000, TPoint(100, 5), false},  {0x10000, TPoint(100, 80), false},
    };
    for (const Case& c : cases) {
        MacroView* box = ShowMacro(c.style);
        ASSERT_NE(box, nullptr);
        for (int32_t query : {TessornKGLControlBase::kHitSelect, TessornKGLControlBase::kHitDrag})
            EXPECT_EQ(box->HitTest(query, c.point, true), c.hit)
                << "style " << c.style << " at " << c.point.x << ", " << c.point.y << " query " << query;
        Record(macro, 1)->RemoveViews();
    }
}

TEST_F(MacroViewTest, AnInvisibleBoxIsNeverSelectedButItsKnobIs) {
    MacroView* box = ShowMacro(0x10000);
    ASSERT_NE(box, nullptr);
    const TArea all(0, 0, 400, 300);
    EXPECT_FALSE(box->IsInArea(all));
    // The knob at (16, 20) of the box is hit and selected by a band around it.
    EXPECT_TRUE(KnobView()->HitTest(TessornKGLControlBase::kHitSelect, TPoint(24, 30), true));
    EXPECT_TRUE(KnobView()->IsInArea(TArea(0, 0, 100, 100)));
}

TEST_F(MacroViewTest, AFramedBoxIsSelectedOnlyWhenWhollyInsideTheBand) {
    MacroView* box = ShowMacro(0);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsInArea(TArea(0, 0, 400, 300)));
    EXPECT_FALSE(box->IsInArea(TArea(0, 0, 100, 300)));
    EXPECT_FALSE(box->IsInArea(TArea()));
}

// Presses in form coordinates: the box sits at (8, 8), its knob at (16, 20) of the box.
TEST_F(MacroViewTest, AClickInsideAFramedBoxReachesTheKnobUnderIt) {
    Lock(false);
    MacroView* box = ShowMacro(0);
    ASSERT_NE(box, nullptr);
    // The middle of the knob's picture, in form coordinates.
    const TArea knobRect = KnobView()->GetRect();
    const TArea graphic = KnobView()->GetGraphicArea();
    const TPoint at(8 + knobRect.left + (graphic.left + graphic.right) / 2,
                    8 + knobRect.top + (graphic.top + graphic.bottom) / 2);
    panelA->Press(at.x, at.y);
    panelA->Release(at.x, at.y);
    EXPECT_TRUE(IsModuleSelected(*knob)) << "the knob took the click";
    EXPECT_FALSE(IsModuleSelected(*macro));
    // On empty content nothing is selected; on the frame the box is.
    DeselectAllModules(*EnsembleOf(*macro));
    panelA->Press(8 + 150, 8 + 100);
    panelA->Release(8 + 150, 8 + 100);
    EXPECT_FALSE(IsModuleSelected(*macro));
    panelA->Press(8 + 2, 8 + 100);
    panelA->Release(8 + 2, 8 + 100);
    EXPECT_TRUE(IsModuleSelected(*macro));
    EXPECT_FALSE(IsModuleSelected(*knob));
}

} // namespace
