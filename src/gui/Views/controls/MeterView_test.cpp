// Meter views: thresholds of the Meter and the Level Meter, the lit count (a value equal to a
// threshold does not light it), the colour bands, the redraw rule, the number of segments set by
// command and its bounds, and a stored size too large to draw.
#include "MeterView.h"

#include "CtrlViewDataCommands.h"
#include "ModuleTypeId.h"
#include "PanelTestSupport_test.h"
#include "TSModul.h"
#include "UndoManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using paneltest::PanelFixture;

TEST(MeterLitCount, CountsTheLeadingThresholdsTheValueExceeds) {
    const std::vector<float> t = {0.0f, 0.25f, 0.5f, 0.75f};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct Case {
        float value;
        int32_t lit;
    } cases[] = {{0.0f, 0}, {0.1f, 1}, {0.5f, 2}, {0.51f, 3}, {1.0f, 4}, {-1.0f, 0}, {nan, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(MeterView::CountLit(t, c.value), c.lit) << c.value;
    // Counting stops at the first threshold not exceeded.
    EXPECT_EQ(MeterView::CountLit({0.0f, 2.0f, 0.5f}, 1.0f), 1);
}

struct MeterPanel : PanelFixture {
    float* Feed(TSModul* module) {
        // Both kept active, so that the processing update lays out the oscillator's output.
        TSModul* osc = structure->Create(170);
        osc->SetAlwaysActive(1);
        module->SetAlwaysActive(1);
        structure->Wire(osc, 0, module, 0);
        float* value = osc->mpMem->OutputValue(2, 0);
        *value = 0.0f;
        return value;
    }
    MeterView* ShowMeter(TSModul* module, int32_t panel = 1) {
        return dynamic_cast<MeterView*>(Show(module, panel, TArea(40, 40, 40, 40)));
    }
    static MeterViewData* Data(TSModul* module, int32_t panel) {
        return dynamic_cast<MeterViewData*>(Record(module, panel));
    }
};

TEST_F(MeterPanel, AMeterLightsTheSegmentsBelowItsInput) {
    TSModul* meter = structure->Create(MT_Meter);
    float* input = Feed(meter);
    Data(meter, 1)->mMeterSize = 4;
    MeterView* view = ShowMeter(meter);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetThresholds(), (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f}));
    // Vertical: segments 2 pixels high and 10 wide, the column with its frame, the view one pixel
    // more.
    EXPECT_EQ(view->GetGraphicArea().Height(), 2 * 4 + 2);
    EXPECT_EQ(view->GetGraphicArea().Width(), 10);
    EXPECT_EQ(view->GetBounds().bottom, view->GetGraphicArea().bottom + 1);
    const struct Step {
        float value;
        int32_t lit;
    } steps[] = {{0.5f, 2}, {0.75f, 3}, {1.0f, 4}, {0.0f, 0}};
    for (const Step& s : steps) {
        *input = s.value;
        EXPECT_TRUE(view->Update()) << s.value;
        EXPECT_EQ(view->GetLitCount(), s.lit) << s.value;
        panelA->Paint();
    }
    // Drawn and unchanged, value text hidden: no redraw.
    EXPECT_FALSE(view->Update());
    *input = 0.1f;
    EXPECT_TRUE(view->Update());
    panelA->Paint();
    *input = 0.2f;
    EXPECT_FALSE(view->Update());
}

TEST_F(MeterPanel, TheTimerRedrawsOnlyTheMetersThatChanged) {
    TSModul* moving = structure->Create(MT_Meter);
    TSModul* still = structure->Create(MT_Meter);
    float* input = Feed(moving);
    Feed(still);
    MeterView* a = ShowMeter(moving);
    auto* b = dynamic_cast<MeterView*>(Show(still, 1, TArea(100, 40, 100, 40)));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    panelA->Paint();
    a->GetControl().validate();
    b->GetControl().validate();
    *input = 0.9f;
    int record = 0;
    panelA->form.handleEvent(QX::UIA::kEventTimer, &record);
    EXPECT_GT(a->GetLitCount(), 40);
    EXPECT_NE(a->GetControl().getRedrawFlags(), 0u);
    EXPECT_EQ(b->GetControl().getRedrawFlags(), 0u);
}

TEST_F(MeterPanel, LevelMeterThresholdsAndBands) {
    TSModul* level = structure->Create(MT_MeterLevel);
    Feed(level);
    level->SetRangeMin(-80.0f);
    level->SetRangeMax(0.0f);
    Data(level, 1)->mMeterSize = 8;
    MeterView* view = ShowMeter(level);
    ASSERT_NE(view, nullptr);
    const std::vector<float>& t = view->GetThresholds();
    ASSERT_EQ(t.size(), 8u);
    // -80, -70 dB lie below the table (about -60.2 dB): 0, so any level lights them.
    EXPECT_EQ(t[0], 0.0f);
    EXPECT_EQ(t[1], 0.0f);
    EXPECT_NEAR(t[2], 1e-6f, 1e-8f);
    EXPECT_NEAR(t[7], std::pow(10.0f, -1.0f), 1e-3f);
    // Red scheme: the upper third red, as the last segment.
    for (int32_t i = 0; i < 8; ++i) {
        const uint32_t lit = *view->GetSegmentColours(i).litFill;
        EXPECT_EQ(lit, i < 5 ? 0xffff4645u : MeterView::kRedLit) << i;
    }
    // A schemed meter draws its upper third yellow, its last segment still red.
    Data(level, 1)->SetFlags(Data(level, 1)->mFlags | LampBiViewData::kGreen);
    EXPECT_EQ(*view->GetSegmentColours(4).litFill, 0xff46f032u);
    EXPECT_EQ(*view->GetSegmentColours(5).litFill, MeterView::kYellowLit);
    EXPECT_EQ(*view->GetSegmentColours(6).unlitEdge, MeterView::kYellowUnlit);
    EXPECT_EQ(*view->GetSegmentColours(7).litFill, MeterView::kRedLit);
    // One segment: the last one, red.
    Data(level, 1)->SetMeterSize(1);
    ASSERT_EQ(view->GetSegmentCount(), 1);
    EXPECT_EQ(*view->GetSegmentColours(0).litFill, MeterView::kRedLit);
    EXPECT_EQ(*view->GetSegmentColours(0).unlitFill, MeterView::kRedUnlit);
}

TEST_F(MeterPanel, SetNumberOfLampsKeepsOneToThe1024AndUndoRestoresBothPanels) {
    TSModul* meter = structure->Create(MT_Meter);
    Feed(meter);
    MeterView* viewA = ShowMeter(meter, 1);
    auto* viewB = dynamic_cast<MeterView*>(Show(meter, 2, TArea(40, 40, 40, 40)));
    ASSERT_NE(viewB, nullptr);
    UndoManager& undo = structure->undo();
    undo.Execute(std::make_unique<MeterViewDataCtrlSizeCmd>(meter, 2, 20));
    EXPECT_EQ(Data(meter, 2)->mMeterSize, 20);
    EXPECT_EQ(viewB->GetSegmentCount(), 20);
    const struct Case { int32_t asked, set; } cases[] = {{0, 1}, {-5, 1}, {5000, 1024}, {1024, 1024}, {7, 7}};
    for (const Case& c : cases) {
        undo.Execute(std::make_unique<MeterViewDataCtrlSizeCmd>(meter, 3, c.asked));
        EXPECT_EQ(undo.GetUndoName(), "Set Number of Lamps");
        EXPECT_EQ(Data(meter, 1)->mMeterSize, c.set) << c.asked;
        EXPECT_EQ(Data(meter, 2)->mMeterSize, c.set) << c.asked;
        EXPECT_EQ(viewA->GetSegmentCount(), c.set) << c.asked;
        EXPECT_EQ(viewA->GetThresholds().size(), static_cast<size_t>(c.set)) << c.asked;
        undo.Undo();
        EXPECT_EQ(Data(meter, 1)->mMeterSize, MeterViewData::kNewMeterSize) << c.asked;
        EXPECT_EQ(Data(meter, 2)->mMeterSize, 20) << c.asked;
        EXPECT_EQ(viewB->GetSegmentCount(), 20) << c.asked;
    }
}

TEST_F(MeterPanel, HugeStoredSizesStayDrawable) {
    TSModul* meter = structure->Create(MT_Meter);
    Feed(meter);
    Data(meter, 1)->mMeterSize = MeterViewData::kMaxMeterSize;
    Data(meter, 1)->SetCtrlSize(
        TPoint(std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()));
    MeterView* view = ShowMeter(meter);
    ASSERT_NE(view, nullptr);
    EXPECT_LE(view->GetGraphicArea().Height(), MeterView::kMaxExtent);
    EXPECT_LE(view->GetGraphicArea().Width(), MeterView::kMaxExtent);
    Data(meter, 1)->SetFlags(Data(meter, 1)->mFlags | MeterView::kHorizontal);
    EXPECT_LE(view->GetGraphicArea().Width(), MeterView::kMaxExtent);
    EXPECT_GT(view->GetGraphicArea().Width(), 0);
    Data(meter, 1)->SetCtrlSize(TPoint(-4, -4));
    EXPECT_EQ(view->GetGraphicArea().Width(), 2);
    panelA->Paint();
}

} // namespace
