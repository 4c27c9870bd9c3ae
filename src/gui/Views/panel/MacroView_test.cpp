// The macro box on a real form: it holds its macro's knob on its hosted form, is hit in its frame
// band only (never in the invisible style, whose knob still is), is selected by a rubber band only
// when framed and wholly inside it, and a click inside a framed macro reaches the knob under it.
// Its hosted form draws layered while the panel is locked; it tells the outer form which part it
// paints itself (its picture, or its form's region less a header's label); moving its content moves
// its knob's record.
#include "MacroView.h"

#include "DocumentAccess.h"
#include "FaderView.h"
#include "KglTestResources_test.h"
#include "ModuleTypeId.h"
#include "PanelPicture.h"
#include "PanelTestSupport_test.h"
#include "Common/Region_GP.h"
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
    MacroData& Holder() const { return dynamic_cast<MacroData&>(*macro->mpCtrlData); }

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

// The hosted form draws layered (2) while the instrument's panel is locked and covering (1) while it
// is edited, in every style, from the moment the box is shown and after each change of the lock.
TEST_F(MacroViewTest, TheHostedFormDrawsLayeredWhileThePanelIsLocked) {
    struct Case {
        int32_t style;
        bool lockedFirst;
    };
    const Case cases[] = {{0, true}, {0, false}, {0x20000, true}, {0x10000, false}};
    for (const Case& c : cases) {
        Lock(c.lockedFirst);
        MacroView* box = ShowMacro(c.style);
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->getHostedForm(), nullptr);
        EXPECT_EQ(box->getHostedForm()->getDrawMode(), c.lockedFirst ? 2 : 1) << "style " << c.style;
        Lock(!c.lockedFirst);
        Record(macro, 1)->NotifyViews(0x80000000);
        EXPECT_EQ(box->getHostedForm()->getDrawMode(), c.lockedFirst ? 1 : 2) << "style " << c.style;
        Record(macro, 1)->RemoveViews();
    }
}

// What the box paints itself, in panel coordinates (the box spans (8, 8)-(208, 158)): an opaque control
// on its hosted form covers the box's top 40 pixels where the case asks for one.
TEST_F(MacroViewTest, TheBoxPaintsItsPictureOrItsFormLessAHeadersLabel) {
    IBmp picture;
    ASSERT_TRUE(picture.create(20, 20));
    picture.fill(0xff00ff00u);
    struct Case {
        const char* what;
        int32_t style;
        bool opaqueStrip;
        bool withPicture;
        bool locked;
        int32_t option;
        bool borders;
        bool replaces;
        TPoint inside;  // a panel point that the box paints
        TPoint outside; // one it leaves to the panel ((-1, -1): none)
    };
    const Case cases[] = {
        {"a frame's opaque control", 0, true, false, true, 0, false, true, TPoint(100, 12), TPoint(100, 100)},
        {"a header's control but its label", 0x20000, true, false, true, 0, false, true, TPoint(100, 30),
         TPoint(100, 12)},
        {"a header with a hidden label", 0x20000 | CtrlViewData::kNoLabel, true, false, true, 0, false, true,
         TPoint(100, 12), TPoint(-1, -1)},
        {"a fitted picture covers the box", 0x10000, false, true, true, 1, true, true, TPoint(200, 150),
         TPoint(-1, -1)},
        {"a fitted picture under a header's bar", 0x20000, false, true, true, 1, true, false,
         TPoint(100, 100), TPoint(8, 100)},
        {"a picture drawn once covers nothing", 0, false, true, true, 0, true, true, TPoint(-1, -1),
         TPoint(10, 10)},
        {"no picture while the panel is edited", 0, false, true, false, 1, true, true, TPoint(-1, -1),
         TPoint(100, 100)},
    };
    for (const Case& c : cases) {
        Lock(c.locked);
        MacroView* box = ShowMacro(c.style);
        ASSERT_NE(box, nullptr);
        // The form owns the strip and deletes it with the box.
        if (c.opaqueStrip) box->getHostedForm()->addControl(kgltest::NewRect(99, {0, 0, 200, 40}, 3, true));
        picture.setTopBottomBorders(c.borders);
        picture.setLeftRightBorders(c.borders);
        // The picture stays the test's: it is given to the holder without the picture manager.
        Holder().mpPicture = c.withPicture ? &picture : nullptr;
        Holder().mPictureOption = c.option;
        Holder().mTruth = c.replaces;
        QX::GP::Region region;
        box->getOpaqueRegion(region);
        const auto at = [&](TPoint p) { return region.isOutside(QX::KGL::Rect{p.x, p.y, p.x + 1, p.y + 1}); };
        EXPECT_TRUE(c.inside.x < 0 || at(c.inside) == QX::GP::Region::kInside) << c.what;
        EXPECT_TRUE(c.outside.x < 0 || at(c.outside) == QX::GP::Region::kOutside) << c.what;
        Holder().mpPicture = nullptr;
        Record(macro, 1)->RemoveViews();
    }
}

// Moving the box's content moves the knob's record of the box's panel, and its view with it; the
// record of the other panel stays.
TEST_F(MacroViewTest, MovingTheContentMovesTheKnobsRecord) {
    MacroView* box = ShowMacro(0);
    ASSERT_NE(box, nullptr);
    Record(knob, 2)->mArea = TArea(40, 40, 88, 104);
    box->OffsetChildren(TPoint(8, -4));
    EXPECT_EQ(Record(knob, 1)->mArea.TopLeft(), TPoint(24, 16));
    EXPECT_EQ(KnobView()->GetPosition(), TPoint(24, 16));
    EXPECT_EQ(Record(knob, 2)->mArea.TopLeft(), TPoint(40, 40));
}

} // namespace
