// Lamp views: the colour of a value (on/off and continuous, equal range ends, NaN), the RGB
// channels, the decibel range of the Level Lamp, and lamps on a real form that follow their module's
// input on the form's timer, redrawing only when their colour changed.
#include "LampView.h"

#include "CtrlViewDataCommands.h"
#include "ModuleTypeId.h"
#include "PanelTestSupport_test.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "UndoManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace {

using paneltest::FormPanel;
using paneltest::PanelFixture;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(LampColour, AValuePlacesTheLampBetweenItsColours) {
    const struct Case {
        float v, min, max;
        bool continuous;
        float fraction, shown;
    } cases[] = {
        // On/off: on exactly when min < v <= max.
        {0.0f, 0.0f, 1.0f, false, 0.0f, 0.0f},
        {1.5f, 0.0f, 1.0f, false, 0.0f, 0.0f},
        {0.5f, 0.0f, 1.0f, false, 1.0f, 1.0f},
        {1.0f, 0.0f, 1.0f, false, 1.0f, 1.0f},
        {kNaN, 0.0f, 1.0f, false, 0.0f, 0.0f},
        // Continuous: the place in the range, held at the ends.
        {0.5f, 0.0f, 1.0f, true, 0.5f, 0.5f},
        {-2.0f, 0.0f, 1.0f, true, 0.0f, 0.0f},
        {3.0f, 0.0f, 1.0f, true, 1.0f, 1.0f},
        {kNaN, 0.0f, 1.0f, true, 0.0f, 0.0f},
        {kInf, 0.0f, 1.0f, true, 1.0f, 1.0f},
        // Equal ends: a value at them lights the lamp, none divides by the empty range.
        {0.5f, 0.5f, 0.5f, true, 1.0f, 0.5f},
        {0.4f, 0.5f, 0.5f, true, 0.0f, 0.5f},
        {0.5f, 0.5f, 0.5f, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        float fraction = -1.0f;
        float shown = -1.0f;
        LampBiView::Place(c.v, c.min, c.max, c.continuous, fraction, shown);
        EXPECT_EQ(fraction, c.fraction) << c.v << " in " << c.min << ".." << c.max << " " << c.continuous;
        EXPECT_EQ(shown, c.shown) << c.v << " in " << c.min << ".." << c.max << " " << c.continuous;
    }
}

TEST(LampColour, BlendTakesTheIntegerPartOfEachChannel) {
    const uint32_t on = 0xffff4645u;
    const uint32_t off = 0xff451e1du;
    EXPECT_EQ(LampBiView::Blend(on, off, 1.0f), on);
    EXPECT_EQ(LampBiView::Blend(on, off, 0.0f), off);
    // Halfway: the mean of each channel, fraction dropped: (255+69)/2, (70+30)/2, (69+29)/2.
    EXPECT_EQ(LampBiView::Blend(on, off, 0.5f), 0xffa23231u);
    EXPECT_EQ(LampBiView::Blend(on, off, kNaN), off);
    EXPECT_EQ(LampBiView::Blend(on, 0x00000000u, 2.0f), on);
}

TEST(LampColour, RgbChannelsAreClampedAt255) {
    const struct Case {
        float value;
        int32_t channel;
    } cases[] = {{0.0f, 0},  {0.5f, 127}, {1.0f, 255}, {1.5f, 255},
                 {-0.5f, 0}, {kNaN, 0},   {kInf, 255}, {-kInf, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(LampRGBView::Channel(c.value, 0.0f, 1.0f), c.channel) << c.value;
    EXPECT_EQ(LampRGBView::Channel(0.5f, 0.5f, 0.5f), 0);
}

TEST(LampColour, LevelRangeEndsBecomePowerRatios) {
    EXPECT_FLOAT_EQ(LampBiView::DecibelsToPower(0.0f), 1.0f);
    EXPECT_NEAR(LampBiView::DecibelsToPower(20.0f), 100.0f, 0.5f);
    EXPECT_NEAR(LampBiView::DecibelsToPower(-20.0f), 0.01f, 0.0001f);
    const float top = LampBiView::DecibelsToPower(60.3f);
    EXPECT_FLOAT_EQ(top, std::ldexp(1.0f, 20));
    // Far below the table, NaN and -infinity give 0; far above, huge and +infinity the last entry.
    for (float db : {-61.0f, -1e30f, kNaN, -kInf})
        EXPECT_EQ(LampBiView::DecibelsToPower(db), 0.0f) << db;
    for (float db : {100.0f, 1e30f, kInf})
        EXPECT_EQ(LampBiView::DecibelsToPower(db), top) << db;
}

struct LampPanel : PanelFixture {
    // A sawtooth wired to input `input` of the module; its output value is what the module reads.
    float* Feed(TSModul* module, int input) {
        // Both kept active, so that the processing update lays out the oscillator's output.
        TSModul* osc = structure->Create(170);
        osc->SetAlwaysActive(1);
        module->SetAlwaysActive(1);
        structure->Wire(osc, 0, module, input);
        float* value = osc->mpMem->OutputValue(2, 0);
        *value = 0.0f;
        return value;
    }
    void Tick() {
        int record = 0;
        panelA->form.handleEvent(QX::UIA::kEventTimer, &record);
    }
    static uint32_t Pixel(const QX::UIA::Picture& picture, const TPoint& p) {
        return picture.getPixels()[p.y * FormPanel::kWidth + p.x];
    }
    // The middle of the lamp's graphic on the panel.
    static TPoint Middle(const CtrlView& view) {
        const TArea& g = view.GetGraphicArea();
        return TPoint(view.GetPosition().x + (g.left + g.right) / 2,
                      view.GetPosition().y + (g.top + g.bottom) / 2);
    }
};

TEST_F(LampPanel, ALampFollowsItsInputOnTheTimerAndRedrawsOnlyOnAChange) {
    TSModul* lamp = structure->Create(MT_Lamp);
    float* input = Feed(lamp, 0);
    auto* view = dynamic_cast<LampBiView*>(Show(lamp, 1, TArea(40, 40, 40, 40)));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetCtrlViewData()->GetCtrlSize(), TPoint(9, 9));
    // Off at 0 (the range's low end is not inside), drawn in the red scheme's off colour.
    Tick();
    EXPECT_EQ(view->GetLampColour(), 0xff451e1du);
    view->GetControl().validate();
    *input = 0.75f;
    Tick();
    EXPECT_EQ(view->GetLampColour(), 0xffff4645u);
    EXPECT_NE(view->GetControl().getRedrawFlags(), 0u);
    EXPECT_EQ(Pixel(panelA->Paint(), Middle(*view)), 0xffff4645u);
    // The value moved, the colour did not: nothing to redraw.
    view->GetControl().validate();
    *input = 0.5f;
    Tick();
    EXPECT_EQ(view->GetControl().getRedrawFlags(), 0u);
    // Past the top it goes off again; continuous mode blends.
    *input = 1.5f;
    EXPECT_TRUE(view->Poll());
    EXPECT_EQ(view->GetLampColour(), 0xff451e1du);
    lamp->SetLampOption(1);
    *input = 0.5f;
    EXPECT_TRUE(view->Poll());
    EXPECT_EQ(view->GetLampColour(), 0xffa23231u);
    EXPECT_EQ(view->GetShownValue(), 0.5f);
}

TEST_F(LampPanel, AnRgbLampMixesItsThreeInputs) {
    TSModul* lamp = structure->Create(MT_RGBLamp);
    float* r = Feed(lamp, 0);
    float* g = Feed(lamp, 1);
    float* b = Feed(lamp, 2);
    auto* view = dynamic_cast<LampRGBView*>(Show(lamp, 1, TArea(40, 40, 40, 40)));
    ASSERT_NE(view, nullptr);
    *r = 2.0f;
    *g = 0.5f;
    *b = -1.0f;
    Tick();
    EXPECT_EQ(view->GetLampColour(), 0xffff7f00u);
    EXPECT_EQ(Pixel(panelA->Paint(), Middle(*view)), 0xffff7f00u);
    EXPECT_FALSE(view->Poll());
}

TEST_F(LampPanel, TheOpaqueRegionIsTheShownLampAndValueBox) {
    TSModul* lamp = structure->Create(MT_Lamp);
    auto* view = dynamic_cast<LampBiView*>(Show(lamp, 1, TArea(40, 40, 40, 40)));
    ASSERT_NE(view, nullptr);
    CtrlViewData* record = Record(lamp, 1);
    const int32_t shown = record->GetFlags() & ~(CtrlViewData::kNoValue | CtrlViewData::kNoGraphic);
    const struct Case {
        int32_t hidden;
        bool lamp, value;
    } cases[] = {
        {0, true, true},
        {CtrlViewData::kNoValue, true, false},
        {CtrlViewData::kNoGraphic, false, true},
        {CtrlViewData::kNoValue | CtrlViewData::kNoGraphic, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hidden " << c.hidden);
        record->SetFlags(shown | c.hidden);
        QX::GP::Region region;
        ASSERT_TRUE(view->GetControl().getOpaqueRegion(region));
        // Each shown part lies wholly inside, in the form's coordinates, and nothing more does.
        int64_t expected = 0;
        for (const auto& [area, on] :
             {std::pair{view->GetGraphicArea(), c.lamp}, std::pair{view->GetValueArea(), c.value}}) {
            if (!on) continue;
            ASSERT_FALSE(area.IsEmpty());
            TArea moved = area;
            moved.Offset(view->GetPosition());
            EXPECT_EQ(region.isOutside({moved.left, moved.top, moved.right, moved.bottom}),
                      QX::GP::Region::kInside);
            expected += int64_t{area.Width()} * area.Height();
        }
        int64_t covered = 0;
        for (const QX::GP::Region::Rect& r : region.rects())
            covered += int64_t{r.right - r.left} * (r.bottom - r.top);
        EXPECT_EQ(covered, expected);
    }
}

TEST_F(LampPanel, SchemeAndColourCommandsRecolourTheLampAndUndo) {
    TSModul* lamp = structure->Create(MT_Lamp);
    Feed(lamp, 0);
    auto* view = dynamic_cast<LampBiView*>(Show(lamp, 1, TArea(40, 40, 40, 40)));
    ASSERT_NE(view, nullptr);
    UndoManager& undo = structure->undo();
    undo.Execute(std::make_unique<LampBiViewDataChooseDesignColorCmd>(lamp, 3, LampBiViewData::kGreen));
    view->Poll();
    EXPECT_EQ(view->GetLampColour(), 0xff1e441du);
    // A chosen colour does not hold on a schemed lamp, it does on a custom one.
    undo.Execute(std::make_unique<LampBiViewDataChooseColorCmd>(lamp, 3, 0xff102030u, false));
    view->Poll();
    EXPECT_EQ(view->GetLampColour(), 0xff1e441du);
    undo.Execute(std::make_unique<LampBiViewDataChooseDesignColorCmd>(lamp, 3, LampBiViewData::kCustom));
    undo.Execute(std::make_unique<LampBiViewDataChooseColorCmd>(lamp, 3, 0xff102030u, false));
    view->Poll();
    EXPECT_EQ(view->GetLampColour(), 0xff102030u);
    undo.Undo();
    view->Poll();
    EXPECT_EQ(view->GetLampColour(), 0xff1e441du);
    undo.Undo();
    undo.Undo();
    undo.Undo();
    view->Poll();
    EXPECT_EQ(view->GetLampColour(), 0xff451e1du);
}

} // namespace
