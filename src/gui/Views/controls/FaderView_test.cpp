// Knob and fader views in a real form, played and moved with real mouse records: the drag on a
// locked panel and its limits, the move on an unlocked one, the thumb's snapping to value steps,
// the fader's length and scale, and the style change.
#include "FaderView.h"

#include "ModuleTypeId.h"
#include "PanelColours.h"
#include "PanelPicture.h"
#include "PanelTestSupport_test.h"
#include "TSModul.h"
#include "TSrcVar.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <set>

namespace {

using paneltest::FormPanel;
using paneltest::PanelFixture;

TEST(FaderViewThumb, SnapsToWholeValueStepsAndStaysOnTheTravel) {
    // Step 0.25 on the range 0 to 1 and a travel of 121: 30 pixels a step.
    std::set<int32_t> offsets;
    for (int32_t p = 0; p <= 127; ++p)
        offsets.insert(FaderView::SnappedOffset(p, 127, 121, 30.0f));
    EXPECT_EQ(offsets, (std::set<int32_t>{0, 30, 60, 90, 120}));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        int32_t p, n, travel;
        float pixelsPerStep;
        int32_t offset;
    } cases[] = {
        // Position N is the end of the travel whatever the snapping.
        {127, 127, 121, 30.0f, 120},
        {127, 127, 128, 50.0f, 127},
        {500, 127, 128, 1.0f, 127},
        {-3, 127, 128, 1.0f, 0},
        {64, 127, 121, 30.0f, 60},
        {64, 127, 128, 127.0f / 127.0f, 64},
        // No usable step (equal range ends, step 0): the unsnapped offset.
        {64, 127, 128, 0.0f, 64},
        {64, 127, 128, inf, 64},
        {64, 127, 128, nan, 64},
        {64, 127, 128, -2.0f, 64},
        // A step too small to count and a resolution of 0 stay on the travel.
        {64, 127, 128, 1e-30f, 64},
        {1, 0, 128, 1.0f, 127},
        {0, 127, 1, 1.0f, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FaderView::SnappedOffset(c.p, c.n, c.travel, c.pixelsPerStep), c.offset)
            << c.p << " of " << c.n << " on " << c.travel << " by " << c.pixelsPerStep;
}

struct FaderPanel : PanelFixture {
    void SetUp() override {
        PanelFixture::SetUp();
        if (HasFatalFailure()) return;
        PanelColours& colours = structure->top->mpInstr->GetColours();
        colours.Set(PCC_Back, 0xff8090a0u);
        colours.Set(PCC_Indicator, 0xffe05010u);
        colours.DerivePanelColors();
    }
    // The middle of the view's graphic, in panel coordinates.
    static TPoint GraphicPoint(const CtrlView& view) {
        const TArea& g = view.GetGraphicArea();
        const TPoint p = view.GetPosition();
        return TPoint(p.x + (g.left + g.right) / 2, p.y + (g.top + g.bottom) / 2);
    }
    static FaderView& AsFader(CtrlView* view) { return *dynamic_cast<FaderView*>(view); }
};

TEST_F(FaderPanel, ALockedDragPlaysTheValueWithinItsEndsAndBothPanelsFollow) {
    TSModul* knob = Create(MT_Knob);
    CtrlView* viewA = Show(knob, 1, TArea(40, 40, 40, 40));
    CtrlView* viewB = Show(knob, 2, TArea(100, 100, 100, 100));
    ASSERT_NE(viewA, nullptr);
    ASSERT_NE(viewB, nullptr);
    Lock(true);
    knob->SetControlStep(20, true, false);
    edittest::RecordedEvents().clear();
    const QX::UIA::Picture before = panelB->Paint();
    viewB->GetControl().validate();

    const TPoint at = GraphicPoint(*viewA);
    const int32_t n = knob->GetMouseResolution();
    ASSERT_EQ(n, 127);
    panelA->Press(at.x, at.y);
    // A press without movement changes nothing.
    EXPECT_EQ(knob->GetDisplayValue(), 20);
    EXPECT_TRUE(edittest::RecordedEvents().empty());
    // Ten pixels up: ten positions up, sent out of the module and shown on both panels.
    panelA->Move(at.x + 3, at.y - 10);
    EXPECT_EQ(knob->GetDisplayValue(), 30);
    ASSERT_FALSE(edittest::RecordedEvents().empty());
    EXPECT_FLOAT_EQ(edittest::RecordedEvents().back().value, knob->mpSrcVar->GetModuleValue());
    EXPECT_FLOAT_EQ(knob->mpSrcVar->GetModuleValue(), knob->mpSrcVar->MidiToValue(30));
    EXPECT_NE(viewB->GetControl().getRedrawFlags(), 0u);
    EXPECT_EQ(AsFader(viewA).GetControlPosition(), 30);
    EXPECT_EQ(AsFader(viewB).GetControlPosition(), 30);
    const QX::UIA::Picture after = panelB->Paint();
    EXPECT_NE(
        std::vector<uint32_t>(before.getPixels(),
                              before.getPixels() + FormPanel::kWidth * FormPanel::kHeight),
        std::vector<uint32_t>(after.getPixels(), after.getPixels() + FormPanel::kWidth * FormPanel::kHeight));
    // The knob's frame is its position.
    EXPECT_EQ(AsFader(viewB).GetThumbOffset(), 30);

    // Far past the top: N, and the anchor stays, so the value comes back only once the mouse is
    // back within the range.
    panelA->Move(at.x, at.y - 500);
    EXPECT_EQ(knob->GetDisplayValue(), n);
    panelA->Move(at.x, at.y - 200);
    EXPECT_EQ(knob->GetDisplayValue(), n);
    panelA->Move(at.x, at.y - (n - 20) + 3);
    EXPECT_EQ(knob->GetDisplayValue(), n - 3);
    // Far past the bottom: 0.
    panelA->Move(at.x, at.y + 300);
    EXPECT_EQ(knob->GetDisplayValue(), 0);
    panelA->Move(at.x, at.y + 19);
    EXPECT_EQ(knob->GetDisplayValue(), 1);
    panelA->Release(at.x, at.y + 19);
    // After the release the mouse plays nothing.
    panelA->Move(at.x, at.y - 40);
    EXPECT_EQ(knob->GetDisplayValue(), 1);
    // The control did not move.
    EXPECT_EQ(viewA->GetPosition(), TPoint(40, 40));
}

TEST_F(FaderPanel, AHorizontalFaderIsDraggedToTheRight) {
    TSModul* fader = Create(MT_Fader);
    CtrlViewData* record = Record(fader, 1);
    record->mFlags |= FaderView::kHorizontal;
    CtrlView* view = Show(fader, 1, TArea(20, 20, 20, 20));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->HasSideLabel());
    Lock(true);
    fader->SetControlStep(50, true, false);
    const TPoint at = GraphicPoint(*view);
    panelA->Press(at.x, at.y);
    panelA->Move(at.x + 7, at.y - 30);
    EXPECT_EQ(fader->GetDisplayValue(), 57);
    panelA->Release(at.x + 7, at.y - 30);
}

TEST_F(FaderPanel, AnUnlockedDragMovesTheControlOnTheGrid) {
    TSModul* knob = Create(MT_Knob);
    CtrlView* view = Show(knob, 1, TArea(40, 40, 40, 40));
    ASSERT_NE(view, nullptr);
    Lock(false);
    knob->SetControlStep(20, true, false);
    const TPoint at = GraphicPoint(*view);
    panelA->Press(at.x, at.y);
    // Within one grid step nothing moves.
    panelA->Move(at.x + 1, at.y);
    panelA->Move(at.x + 13, at.y);
    panelA->Release(at.x + 13, at.y);
    const TPoint moved = view->GetPosition();
    EXPECT_EQ(moved.y, 40);
    EXPECT_EQ(moved.x % 4, 0);
    EXPECT_GE(moved.x, 40 + 12);
    EXPECT_LE(moved.x, 40 + 16);
    EXPECT_EQ(Record(knob, 1)->mArea.TopLeft(), moved);
    // The value stays.
    EXPECT_EQ(knob->GetDisplayValue(), 20);
}

TEST_F(FaderPanel, TheFaderLengthKeepsItsTicksEvenAndTheValueStepsSnapTheThumb) {
    TSModul* fader = Create(MT_Fader);
    CtrlView* view = Show(fader, 1, TArea(40, 20, 40, 20));
    ASSERT_NE(view, nullptr);
    FaderView& faderView = AsFader(view);
    EXPECT_FALSE(faderView.IsKnob());
    // Length 100 is stored as 97 and the view lays itself out on it.
    Record(fader, 1)->SetCtrlSize(TPoint(100, 0));
    EXPECT_EQ(Record(fader, 1)->mDefaultWidth, 97);
    EXPECT_EQ(faderView.GetTravel(), 97);

    // The seven ticks of the scale are (97 - 1) / 6 = 16 pixels apart: big size, x from r + 6 to
    // r + 9 where r is 12 right of the graphic's left.
    const QX::UIA::Picture picture = panelA->Paint();
    const TArea& g = view->GetGraphicArea();
    const TPoint p = view->GetPosition();
    const uint32_t deep = view->Colour(CtrlView::PanelDeep) | 0xff000000u;
    const int32_t tickX = p.x + g.left + 12 + 6;
    for (int32_t i = 0; i < 7; ++i) {
        const int32_t y = p.y + g.top + 6 + i * 16;
        EXPECT_EQ(picture.getPixel(tickX, y), deep) << "tick " << i;
        EXPECT_EQ(picture.getPixel(tickX + 2, y), deep) << "tick " << i;
        EXPECT_NE(picture.getPixel(tickX, y + 8), deep) << "between ticks " << i;
    }

    // A stored length beyond any panel is drawn with the longest travel.
    Record(fader, 1)->SetCtrlSize(TPoint(INT32_MAX, 0));
    EXPECT_EQ(faderView.GetTravel(), FaderView::kMaxTravel);
    fader->SetControlStep(64, true, false);
    panelA->Paint();
    // Half way, to within one value step.
    EXPECT_NEAR(faderView.GetThumbOffset(), FaderView::kMaxTravel / 2, FaderView::kMaxTravel / 127);

    // Step 0.25 on the range 0 to 1 with a length of 121: the thumb stops at 0, 30, 60, 90, 120.
    fader->SetStepSize(0.25);
    Record(fader, 1)->SetCtrlSize(TPoint(121, 0));
    ASSERT_EQ(faderView.GetTravel(), 121);
    EXPECT_FLOAT_EQ(faderView.GetPixelsPerStep(), 30.0f);
    const struct {
        int32_t position, offset;
    } cases[] = {{0, 0}, {20, 0}, {40, 30}, {64, 60}, {100, 90}, {126, 90}, {127, 120}};
    for (const auto& c : cases) {
        fader->SetControlStep(c.position, true, true);
        panelA->Paint();
        EXPECT_EQ(faderView.GetThumbOffset(), c.offset) << c.position;
    }
}

TEST_F(FaderPanel, EqualRangeEndsOrAStepOf0DrawTheUnsnappedThumb) {
    TSModul* fader = Create(MT_Fader);
    CtrlView* view = Show(fader, 1, TArea(40, 20, 40, 20));
    ASSERT_NE(view, nullptr);
    FaderView& faderView = AsFader(view);
    Record(fader, 1)->SetCtrlSize(TPoint(121, 0));
    fader->SetControlStep(64, true, false);
    // A stored source whose ends are equal, then one whose step is 0: no value step is a usable
    // number of pixels, so the thumb stands where the position puts it.
    TSrcVar& source = *fader->mpSrcVar;
    const float high = source.mRangeHigh;
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0) {
            source.mRangeHigh = source.mRangeLow;
        } else {
            source.mRangeHigh = high;
            source.mStepSize = 0.0;
        }
        Record(fader, 1)->NotifyViews(CtrlView::kNotifyLayout);
        EXPECT_EQ(faderView.GetPixelsPerStep(), 0.0f) << pass;
        panelA->Paint();
        EXPECT_EQ(faderView.GetThumbOffset(), 120 * fader->GetDisplayValue() / 127) << pass;
    }
}

TEST_F(FaderPanel, AStyleChangeAddsOrRemovesTheThumbPicture) {
    TSModul* knob = Create(MT_Knob);
    CtrlView* view = Show(knob, 1, TArea(40, 40, 40, 40));
    ASSERT_NE(view, nullptr);
    FaderView& faderView = AsFader(view);
    EXPECT_TRUE(faderView.IsKnob());
    EXPECT_EQ(faderView.GetThumbPicture(), nullptr);
    EXPECT_EQ(faderView.GetTravel(), FaderView::kKnobFrames);
    CtrlViewData* record = Record(knob, 1);
    record->SetFlags(record->GetFlags() | FaderView::kStyleFader);
    EXPECT_FALSE(faderView.IsKnob());
    EXPECT_NE(faderView.GetThumbPicture(), nullptr);
    EXPECT_EQ(faderView.GetTravel(), record->mDefaultWidth);
    record->SetFlags(record->GetFlags() & ~CtrlViewData::kStyleMask);
    EXPECT_TRUE(faderView.IsKnob());
    EXPECT_EQ(faderView.GetThumbPicture(), nullptr);
    EXPECT_EQ(faderView.GetTravel(), FaderView::kKnobFrames);
}

TEST_F(FaderPanel, OnlyAValueAloneIsOpaque) {
    TSModul* knob = Create(MT_Knob);
    CtrlView* view = Show(knob, 1, TArea(40, 40, 40, 40));
    ASSERT_NE(view, nullptr);
    FaderView& faderView = AsFader(view);
    CtrlViewData* record = Record(knob, 1);
    const int32_t base =
        record->GetFlags() & ~(CtrlViewData::kNoLabel | CtrlViewData::kNoValue | CtrlViewData::kNoGraphic);
    const struct {
        int32_t flags;
        bool transparent, region;
    } cases[] = {
        {0, true, true},
        {CtrlViewData::kNoLabel | CtrlViewData::kNoGraphic, false, true},
        {CtrlViewData::kNoLabel | CtrlViewData::kNoGraphic | CtrlViewData::kNoValue, true, false},
        {CtrlViewData::kNoValue, true, false},
    };
    for (const auto& c : cases) {
        record->SetFlags(base | c.flags);
        EXPECT_EQ(faderView.isTransparent(), c.transparent) << c.flags;
        QX::GP::Region region;
        EXPECT_EQ(faderView.getOpaqueRegion(region), c.region) << c.flags;
        if (!c.region) continue;
        TArea value = view->GetValueArea();
        value.Offset(view->GetPosition());
        const QX::GP::Region::Rect expected{value.left, value.top, value.right, value.bottom};
        EXPECT_EQ(region.extents(), expected) << c.flags;
    }
}

} // namespace
