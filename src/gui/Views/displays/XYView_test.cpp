// XY views: the mapping of values to field pixels (a range of width 0 gives column 0), presses,
// drags and keys that set both values (absolute and incremental), the mouse output, the objects
// drawn per voice from the four inputs, the points queued at audio rate drawn at the timer tick,
// and the trace that the fade keeps or clears.
#include "XYView.h"

#include "DocumentAccess.h"
#include "ModuleTypeId.h"
#include "PanelTestSupport_test.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "TessornCmdHandler.h"
#include "UndoManager.h"
#include "ViewParams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

namespace {

using paneltest::FormPanel;
using paneltest::PanelFixture;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr uint32_t kBackground = 0xff203040u;
constexpr uint32_t kMark = 0xffe08020u;

struct XYPanel : PanelFixture {
    // An XY control of 100 x 80 field pixels, background and mark colours known, shown on panel A.
    XYView* ShowXY(int32_t objectType = 2) {
        xy = Create(MT_XY);
        Record(xy, 1)->mDefaultWidth = 100;
        Record(xy, 1)->mDefaultHeight = 80;
        Params()->SetObjectType(objectType);
        Params()->SetCursorType(0);
        *Params()->GetColourCell(2) = kBackground;
        *Params()->GetColourCell(0) = kMark;
        view = dynamic_cast<XYView*>(Show(xy, 1, TArea(20, 20, 20, 20)));
        if (view != nullptr) view->OnValueChanged();
        return view;
    }
    TXYViewParams* Params() { return xy->mpXYViewParams; }
    // A point of the field (a from the left, b upward from the bottom row) in panel coordinates.
    TPoint FieldPoint(int32_t a, int32_t b) const {
        const TArea& g = view->GetGraphicArea();
        const TPoint p = view->GetPosition();
        return TPoint(p.x + g.left + a, p.y + g.bottom - 1 - b);
    }
    // The value the mouse output holds.
    float& MouseOutput() const { return *xy->mpMem->OutputValue(XYView::kMouseOutput, 0); }
    // X ends as a stored record may hold them (the range setters keep the two ends apart).
    void StoredXRange(float low, float high) const {
        xy->mpSrcVar->mRangeLow = low;
        xy->mpSrcVar->mRangeHigh = high;
    }
    // The field pixels that are not the background (alpha ignored), as (x, y).
    std::set<std::pair<int32_t, int32_t>> Marked() const {
        std::set<std::pair<int32_t, int32_t>> out;
        const IBmp& f = view->GetField();
        for (int32_t y = 0; y < f.getHeight(); ++y)
            for (int32_t x = 0; x < f.getWidth(); ++x)
                if (((f.getPixel(x, y) ^ kBackground) & 0xffffffu) != 0) out.insert({x, y});
        return out;
    }
    void ClearField() { view->GetField().fill(kBackground); }

    TSModul* xy = nullptr;
    XYView* view = nullptr;
};

TEST_F(XYPanel, TheFieldHasTheControlSizeBelowTheValueLine) {
    ASSERT_NE(ShowXY(), nullptr);
    EXPECT_EQ(view->GetField().getWidth(), 100);
    EXPECT_EQ(view->GetField().getHeight(), 80);
    // The value line (11 pixels high) above the field, which starts one pixel below it.
    const TArea& line = view->GetValueArea();
    const TArea& field = view->GetGraphicArea();
    EXPECT_EQ(line.Width(), 100);
    EXPECT_EQ(line.Height(), 11);
    EXPECT_EQ(field.top, line.bottom + 1);
    EXPECT_EQ(field.Width(), 100);
    EXPECT_EQ(field.Height(), 80);
}

TEST_F(XYPanel, ValuesMapToPixelsAndEqualXEndsPutEverythingInColumnZero) {
    ASSERT_NE(ShowXY(8), nullptr);
    const struct Case {
        float xMin, xMax, yMin, yMax;
        float x, y;
        TPoint pixel;
    } cases[] = {
        // Larger Y is higher up.
        {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, TPoint(0, 0)},
        {0.0f, 1.0f, 0.0f, 1.0f, 0.5f, 0.5f, TPoint(50, 40)},
        {-1.0f, 1.0f, -1.0f, 1.0f, 0.0f, -0.5f, TPoint(50, 60)},
        // Equal X ends: an X scale of 0, every point in column 0.
        {3.0f, 3.0f, 0.0f, 1.0f, 0.9f, 0.5f, TPoint(0, 40)},
        {3.0f, 3.0f, 0.0f, 1.0f, -7.0f, 0.25f, TPoint(0, 60)},
        // Equal Y ends: row 0.
        {0.0f, 1.0f, 2.0f, 2.0f, 0.25f, 100.0f, TPoint(25, 0)},
    };
    for (const Case& c : cases) {
        StoredXRange(c.xMin, c.xMax);
        xy->mpSrcVar2->mRangeLow = c.yMin;
        xy->mpSrcVar2->mRangeHigh = c.yMax;
        view->OnValueChanged();
        EXPECT_EQ(view->PlotPixel(c.x, c.y), c.pixel) << c.xMin << ".." << c.xMax << " " << c.x << "," << c.y;
        // The plot lands there, and so does a point object (type 0).
        ClearField();
        view->PlotRgbPoint(c.x, c.y, 0x123456u);
        EXPECT_EQ(Marked(), (std::set<std::pair<int32_t, int32_t>>{{c.pixel.x, c.pixel.y}})) << c.x;
        EXPECT_EQ(view->GetField().getPixel(c.pixel.x, c.pixel.y), 0xff123456u);
    }
    // No number, or no end: nothing is drawn and nothing breaks.
    StoredXRange(0.0f, 1.0f);
    xy->mpSrcVar2->mRangeLow = 0.0f;
    xy->mpSrcVar2->mRangeHigh = 1.0f;
    view->OnValueChanged();
    ClearField();
    for (float bad : {kNaN, kInf, -kInf, 1.0e30f}) {
        view->PlotPoint(bad, 0.5f);
        view->PlotArgbPoint(0.5f, bad, 0xff00ff00u);
    }
    EXPECT_TRUE(Marked().empty());
}

TEST_F(XYPanel, PressesAndDragsSetBothValuesAbsolutelyOrIncrementally) {
    ASSERT_NE(ShowXY(), nullptr);
    Lock(true);
    const int32_t n = xy->GetMouseResolution();
    ASSERT_EQ(n, 127);
    ASSERT_EQ(xy->GetMouseResolution2(), 127);
    // Absolute: the pixel over the field's extent - 1.
    const struct Press {
        int32_t a, b;
        int32_t x, y;
    } presses[] = {{0, 0, 0, 0}, {99, 79, 127, 127}, {0, 79, 0, 127}, {33, 40, 42, 64}};
    for (const Press& p : presses) {
        const TPoint at = FieldPoint(p.a, p.b);
        MouseOutput() = 0.5f;
        panelA->Press(at.x, at.y);
        EXPECT_EQ(xy->GetDisplayValue(), p.x) << p.a << "," << p.b;
        EXPECT_EQ(xy->GetDisplayValue2(), p.y) << p.a << "," << p.b;
        // The mouse output: 1 on the press, 0 on the release.
        EXPECT_EQ(MouseOutput(), 1.0f);
        panelA->Release(at.x, at.y);
        EXPECT_EQ(MouseOutput(), 0.0f);
    }

    // Within one pixel column X stays; Y is still handled when only the row changes.
    TPoint at = FieldPoint(50, 10);
    panelA->Press(at.x, at.y);
    const int32_t x0 = xy->GetDisplayValue();
    at = FieldPoint(50, 60);
    panelA->Move(at.x, at.y);
    EXPECT_EQ(xy->GetDisplayValue(), x0);
    EXPECT_EQ(xy->GetDisplayValue2(), 96);
    panelA->Release(at.x, at.y);

    // Incremental: the press changes nothing; a drag by k pixels moves both positions by k.
    Params()->SetIncremental(1);
    xy->SetControlStep(30, true, false);
    xy->SetControlStep2(40);
    at = FieldPoint(70, 70);
    panelA->Press(at.x, at.y);
    EXPECT_EQ(xy->GetDisplayValue(), 30);
    EXPECT_EQ(xy->GetDisplayValue2(), 40);
    at = FieldPoint(80, 65);
    panelA->Move(at.x, at.y);
    EXPECT_EQ(xy->GetDisplayValue(), 40);
    EXPECT_EQ(xy->GetDisplayValue2(), 35);
    // Far out: the ends.
    at = FieldPoint(-500, 900);
    panelA->Move(at.x, at.y);
    EXPECT_EQ(xy->GetDisplayValue(), 0);
    EXPECT_EQ(xy->GetDisplayValue2(), 127);
    panelA->Release(at.x, at.y);

    // A press on the value line (inside the control, outside the field) sends nothing.
    MouseOutput() = 0.5f;
    const TArea& line = view->GetValueArea();
    const TPoint onLine(view->GetPosition().x + line.left + 5, view->GetPosition().y + line.top + 3);
    panelA->Press(onLine.x, onLine.y);
    panelA->Release(onLine.x, onLine.y);
    EXPECT_EQ(MouseOutput(), 0.5f);
    EXPECT_EQ(xy->GetDisplayValue(), 0);

    // Unlocked, a press in the field plays nothing.
    Lock(false);
    at = FieldPoint(50, 50);
    panelA->Press(at.x, at.y);
    panelA->Release(at.x, at.y);
    EXPECT_EQ(xy->GetDisplayValue(), 0);
    EXPECT_EQ(MouseOutput(), 0.5f);
}

TEST_F(XYPanel, ArrowAndPageKeysStepXAndY) {
    ASSERT_NE(ShowXY(), nullptr);
    Lock(true);
    SetModuleSelected(*xy, true);
    const int32_t shift = 0x10000000;
    const struct Case {
        int32_t key;
        int32_t dx, dy;
    } cases[] = {{129, 0, 1},  {130, 0, -1},        {131, -1, 0},         {132, 1, 0}, {24, 0, 10},
                 {25, 0, -10}, {24 | shift, 10, 0}, {25 | shift, -10, 0}, {'A', 0, 0}};
    for (const Case& c : cases) {
        xy->SetControlStep(60, true, false);
        xy->SetControlStep2(60);
        EXPECT_EQ(FormPanel::Key(*view, c.key), 0) << c.key;
        EXPECT_EQ(xy->GetDisplayValue(), 60 + c.dx) << c.key;
        EXPECT_EQ(xy->GetDisplayValue2(), 60 + c.dy) << c.key;
    }
    // Unselected, the keys do not play the values.
    SetModuleSelected(*xy, false);
    FormPanel::Key(*view, 129);
    EXPECT_EQ(xy->GetDisplayValue2(), 60);
}

TEST_F(XYPanel, EveryObjectTypeDrawsItsPixels) {
    ASSERT_NE(ShowXY(), nullptr);
    // Ranges 0..100 and 0..80 over 100 x 80 pixels: one unit per pixel, y counted from the top.
    xy->SetRangeMin(0.0f);
    xy->SetRangeMax(100.0f);
    xy->SetRangeMin2(0.0f);
    xy->SetRangeMax2(80.0f);
    view->OnValueChanged();
    using Pixels = std::set<std::pair<int32_t, int32_t>>;
    auto rect = [](int32_t l, int32_t t, int32_t r, int32_t b) {
        Pixels out;
        for (int32_t y = t; y < b; ++y)
            for (int32_t x = l; x < r; ++x)
                out.insert({x, y});
        return out;
    };
    auto outline = [&](int32_t l, int32_t t, int32_t r, int32_t b) {
        Pixels out;
        for (const auto& p : rect(l, t, r, b))
            if (p.first == l || p.first == r - 1 || p.second == t || p.second == b - 1) out.insert(p);
        return out;
    };
    auto cross = [&](int32_t x, int32_t y) {
        Pixels out = rect(x, 0, x + 1, 80);
        for (const auto& p : rect(0, y, 100, y + 1))
            out.insert(p);
        return out;
    };
    Pixels doubleCross = cross(10, 70);
    for (const auto& p : cross(40, 50))
        doubleCross.insert(p);
    // Points (10, 10) and (40, 30) in values: pixels (10, 70) and (40, 50).
    const struct Case {
        int32_t type;
        Pixels pixels;
    } cases[] = {
        {0, {{10, 70}}},
        {1, {{10, 70}, {40, 50}}},
        {2, rect(10, 50, 40, 70)},
        {3, rect(10, 50, 40, 70)},
        {4, outline(10, 50, 40, 70)},
        {5, cross(10, 70)},
        {6, doubleCross},
        {8, {}},
        {9, {}},
        {10, {}},
        {11, {}},
    };
    for (const Case& c : cases) {
        Params()->SetObjectType(c.type);
        ClearField();
        view->DrawObject(10.0f, 10.0f, 40.0f, 30.0f);
        EXPECT_EQ(Marked(), c.pixels) << "type " << c.type;
    }
    // The line: one pixel per step along the longer axis, both ends drawn.
    Params()->SetObjectType(7);
    ClearField();
    view->DrawObject(10.0f, 10.0f, 40.0f, 30.0f);
    const Pixels line = Marked();
    EXPECT_EQ(line.size(), 31u);
    EXPECT_TRUE(line.count({10, 70}) == 1 && line.count({40, 50}) == 1);
    // The raised box's edges are the light and dark mark colours.
    Params()->SetObjectType(3);
    ClearField();
    view->DrawObject(10.0f, 10.0f, 40.0f, 30.0f);
    EXPECT_EQ(view->GetField().getPixel(20, 50), Params()->GetLightMarkColour());
    EXPECT_EQ(view->GetField().getPixel(39, 60), Params()->GetDarkMarkColour());
    EXPECT_EQ(view->GetField().getPixel(20, 60), 0xffc0c0c0u);
    // Objects partly or wholly outside the field, or of no number, are clipped and break nothing.
    for (int32_t type = 0; type < TXYViewParams::kObjectTypes; ++type) {
        Params()->SetObjectType(type);
        for (float far : {-1.0e9f, 1.0e9f, kNaN, kInf, -kInf})
            view->DrawObject(far, 10.0f, 50.0f, far);
    }
}

TEST_F(XYPanel, QueuedPointsAreDrawnAtTheTickAndTheFadeKeepsOrClearsThem) {
    ASSERT_NE(ShowXY(8), nullptr);
    ASSERT_GE(view->GetPlotSlot(), 0);
    XYViewData& record = *dynamic_cast<XYViewData*>(Record(xy, 1));
    const struct Case {
        int32_t fade;
        uint32_t alpha;
        bool kept;
    } cases[] = {{0, 255, false}, {50, 127, true}, {100, 0, true}};
    for (const Case& c : cases) {
        Params()->SetFadeTime(c.fade);
        EXPECT_EQ(Params()->GetBackgroundColour() >> 24, c.alpha) << c.fade;
        view->OnValueChanged();
        view->OnTimer();
        // The audio routine queues the points; the next tick draws them.
        record.PlotPoint(0.25f, 0.5f);
        record.PlotPointRGB(0.5f, 0.5f, 0x00ff00u);
        record.PlotPointARGB(0.75f, 0.5f, 0x0000ff00u);
        EXPECT_TRUE(Marked().empty());
        EXPECT_TRUE(view->OnTimer());
        const IBmp& field = view->GetField();
        EXPECT_EQ(field.getPixel(25, 40), Params()->GetOpaqueMarkColour()) << c.fade;
        EXPECT_EQ(field.getPixel(50, 40), 0xff00ff00u) << c.fade;
        // Alpha 0 leaves the pixel.
        EXPECT_EQ(Marked().size(), 2u) << c.fade;
        // A tick without points: a fade of 0 clears the trace, a full fade keeps it as it was.
        view->OnTimer();
        const uint32_t after = field.getPixel(50, 40);
        if (c.fade == 0) {
            EXPECT_EQ(after, kBackground);
        } else if (c.fade == 100) {
            EXPECT_EQ(after & 0xffffffu, 0x00ff00u);
        } else {
            EXPECT_NE(after & 0xffffffu, 0x00ff00u);
            EXPECT_NE(after & 0xffffffu, kBackground & 0xffffffu);
        }
        EXPECT_EQ(!Marked().empty(), c.kept) << c.fade;
    }
}

TEST_F(XYPanel, TheMenuSetsTheObjectTypeAndTheIncrementalModeAsUndoSteps) {
    ASSERT_NE(ShowXY(2), nullptr);
    UndoManager& undo = structure->ensemble.GetUndoManager();
    const struct Case {
        int32_t id;
        int32_t type;
        int32_t incremental;
    } cases[] = {{XYView::kCmdObjectType + 8, 8, 0},
                 {XYView::kCmdObjectType + 0, 0, 0},
                 {XYView::kCmdIncremental, 0, 1},
                 {XYView::kCmdIncremental, 0, 0}};
    for (const Case& c : cases) {
        const int32_t typeBefore = Params()->GetObjectType();
        const int32_t incrementalBefore = Params()->GetIncremental();
        panelA->chooseId = c.id;
        ASSERT_EQ(view->ContextMenu(TPoint(5, 30)), 1);
        const FormPanel::MenuShown& menu = panelA->shownMenus.back();
        // Every type up to "Scope" and the mode are offered, after the common lines.
        EXPECT_EQ(menu.texts.back(), "Incremental");
        EXPECT_EQ(std::count(menu.ids.begin(), menu.ids.end(), XYView::kCmdObjectType + 8), 1);
        EXPECT_EQ(std::count(menu.ids.begin(), menu.ids.end(), XYView::kCmdObjectType + 9), 0);
        EXPECT_EQ(Params()->GetObjectType(), c.type) << c.id;
        EXPECT_EQ(Params()->GetIncremental(), c.incremental) << c.id;
        int32_t checked = 0;
        EXPECT_TRUE(view->HandleCommand(c.id, TessornCmdHandler::kPhaseChecked, &checked));
        EXPECT_EQ(checked, c.id == XYView::kCmdIncremental ? c.incremental : 1) << c.id;
        // One step, which undo takes back.
        undo.Undo();
        EXPECT_EQ(Params()->GetObjectType(), typeBefore) << c.id;
        EXPECT_EQ(Params()->GetIncremental(), incrementalBefore) << c.id;
        undo.Redo();
    }
    // A type the menu does not offer stays as it was set.
    Params()->SetObjectType(11);
    int32_t checked = 1;
    for (int32_t t = 0; t < XYView::kMenuObjectTypes; ++t) {
        view->HandleCommand(XYView::kCmdObjectType + t, TessornCmdHandler::kPhaseChecked, &checked);
        EXPECT_EQ(checked, 0);
    }
    EXPECT_EQ(Params()->GetObjectType(), 11);
}

TEST_F(XYPanel, TheValueLineShowsLabelsAndValues) {
    ASSERT_NE(ShowXY(), nullptr);
    xy->SetControlStep(127, true, false);
    Params()->SetXLabel("Cut");
    Params()->SetYLabel("");
    view->UpdateValueTexts();
    EXPECT_EQ(std::string(view->GetXText().GetText()).rfind("Cut: ", 0), 0u) << view->GetXText().GetText();
    EXPECT_EQ(std::string(view->GetYText().GetText()).find(':'), std::string::npos);
    panelA->Paint();
}

} // namespace
