// The XY control's audio-rate points: which object types and wirings get a routine, where the
// points land in a view's field, their colours, a control on no panel, and a full ring.
#include "XYPlot.h"

#include "AudioRoutineChooser.h"
#include "CtrlData.h"
#include "Picture_UIA.h"
#include "ProcessingTestSupport_test.h"
#include "TSModul.h"
#include "ViewParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace xyplottest {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr std::uint32_t kBackground = 0xff102030u;
constexpr int kSide = 10;

// An XY control of `voices` voices with a Fader wired to each of the inputs listed, and a view
// of kSide x kSide pixels attached to panel A's record.
struct XY {
    XY(int objectType, std::vector<int> wiredInputs, int voices = 1) : s(voices) {
        xy = Make(MT_XY);
        for (int k : wiredInputs) {
            TSModul* source = Make(MT_Fader);
            proctest::Structure::Connect(source, 0, xy, k);
            sources[k] = source;
        }
        s.Update();
        s.ensemble.ApplyPendingObjects();
        s.ensemble.ReleasePendingObjects();
        params()->SetObjectType(objectType);
        field.create(kSide, kSide);
        field.fill(kBackground);
        slot = view(1)->AttachPlotView();
    }
    ~XY() { view(1)->DetachPlotView(slot); }

    TSModul* Make(int type) { return s.top->InsertIntoParent(s.top->CreateModule(type)); }
    TXYViewParams* params() { return xy->mpXYViewParams; }
    XYViewData* view(int panel) { return static_cast<XYData*>(xy->mpCtrlData)->GetData(panel); }
    AudioRoutine Routine() {
        return xy->mpMem->mNumVoices > 1 ? ChoosePolyAudioRoutine(*xy) : ChooseMonoAudioRoutine(*xy);
    }
    // The value that input k reads for voice v: the wired sources are panel controls, whose
    // outputs the inputs read here instead, one value per voice.
    void Source(int k, float value, int v = 0) {
        values[k][v] = value;
        xy->mpMem->mppInputs[k] = values[k];
    }
    // Input values at a fraction of the X and Y ranges.
    float XAt(double f) {
        return static_cast<float>(params()->GetXMin() + f * (params()->GetXMax() - params()->GetXMin()));
    }
    float YAt(double f) {
        return static_cast<float>(params()->GetYMin() + f * (params()->GetYMax() - params()->GetYMin()));
    }
    // One frame through the chosen routine, then the view draws what it was given.
    int Frame() {
        AudioRoutine routine = Routine();
        EXPECT_NE(routine, nullptr);
        if (routine != nullptr) routine(xy->mpMem);
        return view(1)->DrawPlotPoints(slot, field);
    }
    // The pixels that differ from the background, as (column, row, colour).
    std::vector<std::uint32_t> Changed() const {
        std::vector<std::uint32_t> out;
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c)
                if (field.getPixel(c, r) != kBackground)
                    out.push_back(static_cast<std::uint32_t>(c * 100 + r));
        return out;
    }

    proctest::Structure s;
    TSModul* xy = nullptr;
    TSModul* sources[4] = {};
    float values[4][8] = {};
    QX::UIA::Picture field;
    int slot = -1;
};

TEST(XYPlot, ObjectTypeAndWiredInputsChooseTheRoutine) {
    const struct Case {
        int objectType;
        std::vector<int> wired;
        bool routine;
    } cases[] = {
        {8, {0}, true},  {8, {1}, true},  {8, {2}, false}, {8, {}, false},     {9, {2}, true},
        {9, {3}, false}, {10, {3}, true}, {10, {}, false}, {2, {0, 1}, false}, {7, {0, 1}, false},
    };
    for (const Case& c : cases) {
        XY t(c.objectType, c.wired);
        EXPECT_EQ(t.Routine() != nullptr, c.routine)
            << "type " << c.objectType << ", " << c.wired.size() << " wired";
    }
    // A new object type has the engine choose the routine again; the same one does not.
    XY t(8, {0});
    const int before = t.s.processing.routineUpdates;
    t.params()->SetObjectType(8);
    EXPECT_EQ(t.s.processing.routineUpdates, before);
    t.params()->SetObjectType(10);
    EXPECT_EQ(t.s.processing.routineUpdates, before + 1);
}

// A pair falls on (trunc((x - X min) x width / X range), trunc((Y max - y) x height / Y range));
// pixels outside the field and values that are no numbers are drawn nowhere.
TEST(XYPlot, PointsLandOnTheirPixelsAndOutsidersNowhere) {
    const struct Case {
        double fx, fy;   // fractions of the ranges (NaN: the value below)
        float x, y;      // used when fx / fy are NaN
        int column, row; // -1: no pixel
    } cases[] = {
        {0.5, 0.5, 0, 0, 5, 5},       {0.0, 1.0, 0, 0, 0, 0},         {0.95, 0.05, 0, 0, 9, 9},
        {1.0, 0.5, 0, 0, -1, -1},     {0.5, 0.0, 0, 0, -1, -1},       {-0.05, 0.5, 0, 0, 0, 5},
        {-0.15, 0.5, 0, 0, -1, -1},   {0.25, 0.75, 0, 0, 2, 2},       {kNaN, 0.5, kNaN, 0, -1, -1},
        {kNaN, 0.5, kInf, 0, -1, -1}, {kNaN, 0.5, -kInf, 0, -1, -1},  {kNaN, 0.5, 3e38f, 0, -1, -1},
        {0.5, kNaN, 0, kNaN, -1, -1}, {0.5, kNaN, 0, -3e38f, -1, -1},
    };
    for (const Case& c : cases) {
        XY t(8, {0, 1});
        t.Source(0, std::isnan(c.fx) ? c.x : t.XAt(c.fx));
        t.Source(1, std::isnan(c.fy) ? c.y : t.YAt(c.fy));
        EXPECT_EQ(t.Frame(), 1);
        const std::vector<std::uint32_t> want =
            c.column < 0 ? std::vector<std::uint32_t>{}
                         : std::vector<std::uint32_t>{static_cast<std::uint32_t>(c.column * 100 + c.row)};
        EXPECT_EQ(t.Changed(), want) << c.fx << " " << c.fy << " " << c.x << " " << c.y;
    }
}

TEST(XYPlot, ColoursOfTheThreeObjectTypes) {
    const struct Case {
        int objectType;
        float colour;
        std::uint32_t pixel;
    } cases[] = {
        {9, 16711680.0f, 0xffff0000u},  // red, opaque
        {10, 16711680.0f, kBackground}, // alpha 0: nothing
        {9, -1.0f, 0xffffffffu},        // 0xFFFFFFFF: opaque white in both
        {10, -1.0f, 0xffffffffu},
        {9, 255.9f, 0xff0000ffu}, // toward zero: 255
        {10, kNaN, kBackground},  // no number: colour 0
        {9, kInf, 0xff000000u},
        // Alpha 0x80 blends with weights 128 and 128 (the picture's fill rule; alpha byte 0).
        {10, static_cast<float>(0x80ff0000), 0x00871018u},
    };
    for (const Case& c : cases) {
        XY t(c.objectType, {0, 1, 2});
        t.Source(0, t.XAt(0.5));
        t.Source(1, t.YAt(0.5));
        t.Source(2, c.colour);
        t.Frame();
        EXPECT_EQ(t.field.getPixel(5, 5), c.pixel) << c.objectType << " " << c.colour;
    }
    // Object type 8 draws the control's own colour, opaque when its alpha is 255.
    XY own(8, {0});
    own.Source(0, own.XAt(0.5));
    own.Source(1, own.YAt(0.5));
    own.Frame();
    EXPECT_EQ(own.field.getPixel(5, 5), own.params()->GetMarkColour() | 0xff000000u);
}

TEST(XYPlot, EveryVoicePlotsItsPointEachFrame) {
    XY t(8, {0, 1}, 4);
    ASSERT_EQ(t.xy->mpMem->mNumVoices, 4);
    for (int v = 0; v < 4; ++v) {
        t.Source(0, t.XAt(0.05 + 0.2 * v), v);
        t.Source(1, t.YAt(0.95), v);
    }
    EXPECT_EQ(t.Frame(), 4);
    EXPECT_EQ(t.Changed(), (std::vector<std::uint32_t>{0, 200, 400, 600}));
    EXPECT_EQ(t.Frame(), 4);
}

TEST(XYPlot, ControlOnNoPanelAndViewsThatComeAndGo) {
    XY t(8, {0, 1});
    t.Source(0, t.XAt(0.5));
    t.Source(1, t.YAt(0.5));
    // Shown on panel B only: still plotted (into panel A's view too).
    t.view(1)->SetVisible(false);
    EXPECT_EQ(t.Frame(), 1);
    // On no panel: nothing is queued.
    t.view(2)->SetVisible(false);
    EXPECT_EQ(t.Frame(), 0);
    EXPECT_TRUE(t.Changed().size() == 1u);
    t.view(1)->SetVisible(true);
    // A view attached later sees only what comes after; a third view gets no slot.
    AudioRoutine routine = t.Routine();
    routine(t.xy->mpMem);
    const int second = t.view(1)->AttachPlotView();
    ASSERT_GE(second, 0);
    EXPECT_EQ(t.view(1)->AttachPlotView(), -1);
    routine(t.xy->mpMem);
    QX::UIA::Picture other;
    other.create(kSide, kSide);
    EXPECT_EQ(t.view(1)->DrawPlotPoints(second, other), 1);
    EXPECT_EQ(t.view(1)->DrawPlotPoints(t.slot, t.field), 2);
    // A detached view's ring takes nothing.
    t.view(1)->DetachPlotView(second);
    routine(t.xy->mpMem);
    EXPECT_EQ(t.view(1)->DrawPlotPoints(second, other), 0);
    EXPECT_EQ(t.view(1)->DrawPlotPoints(t.slot, t.field), 1);
}

TEST(XYPlot, AFullRingDropsPoints) {
    XY t(8, {0, 1});
    t.Source(0, t.XAt(0.5));
    t.Source(1, t.YAt(0.5));
    AudioRoutine routine = t.Routine();
    ASSERT_NE(routine, nullptr);
    const int extra = 10;
    for (std::uint32_t i = 0; i < XYViewData::kPlotRingSize + extra; ++i)
        routine(t.xy->mpMem);
    EXPECT_EQ(t.view(1)->DroppedPlotPoints(), static_cast<std::uint64_t>(extra));
    EXPECT_EQ(t.view(1)->DrawPlotPoints(t.slot, t.field), static_cast<int>(XYViewData::kPlotRingSize));
    EXPECT_EQ(t.Frame(), 1);
}

} // namespace xyplottest
