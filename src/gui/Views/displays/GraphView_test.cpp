// Graph views: one column drawn for the heights of it and its left neighbour (level, rising,
// falling, outside the area, no value), the markers' columns; then curves of real modules on a
// form: new records, a muted envelope, the column buffer following the width, the Cloud Delay's
// markers, and the redraw on the timer only when the curve changed.
#include "GraphView.h"

#include "CloudDelay.h"
#include "KGLDrawContext.h"
#include "ModuleTypeId.h"
#include "PanelTestSupport_test.h"
#include "Picture_UIA.h"
#include "TSModul.h"
#include "VoiceAccess.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

// Named, so that the unity build keeps the test files' helpers apart.
namespace graphviewtest {

using paneltest::FormPanel;
using paneltest::PanelFixture;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kNone = GraphViewBase::kNoValue;
constexpr uint32_t kFill = 0xff0000ffu;
constexpr uint32_t kLine = 0xffff0000u;
constexpr uint32_t kBack = 0xff00ff00u;

// One column of an area 10 pixels high (rows 0 to 9) drawn on a canvas one row taller, read from
// the top: F fill, L line, B background, . untouched.
std::string Column(float v, float u) {
    QX::UIA::Picture canvas;
    canvas.create(1, 11);
    canvas.fill(0xffffffffu);
    {
        KGLDrawContext context(canvas);
        GraphViewBase::DrawColumn(context, 0, 9, -1, 10, v, u, kFill, kLine, kBack);
    }
    std::string out;
    for (int32_t y = 0; y < 11; ++y) {
        const uint32_t p = canvas.getPixel(0, y);
        out += p == kFill ? 'F' : p == kLine ? 'L' : p == kBack ? 'B' : '.';
    }
    return out;
}

TEST(GraphColumn, TheHeightsOfAColumnAndItsNeighbourGiveFillLineAndBackground) {
    const struct Case {
        float v, u;
        const char* column;
    } cases[] = {
        {3.0f, 3.0f, "BBBBBBLFFF."},   // level: the line one above the fill
        {0.0f, 0.0f, "BBBBBBBBBL."},   // level at the bottom: the line alone
        {6.0f, 2.0f, "BBBLLLLFFF."},   // rising: the line joins the two heights
        {2.0f, 6.0f, "BBBBLLLLFF."},   // falling likewise
        {3.0f, -5.0f, "BBBBBBLLLL."},  // rising from below the area
        {4.0f, 15.0f, "LLLLLLFFFF."},  // falling from above it
        {20.0f, 20.0f, "FFFFFFFFFF."}, // above the area: filled whole
        {-1.0f, -1.0f, "BBBBBBBBBB."}, // below it (a module without a curve): background only
        {-0.6f, -0.6f, "BBBBBBBBBB."}, // rounds to -1
        {2.4f, 2.4f, "BBBBBBBLFF."},   // rounds to 2
        {2.5f, kNone, "BBBBBBLFFF."},  // a neighbour without a value counts as the column's own
        {kNone, 3.0f, "BBBBBBBBBB."},  // no value: background
        {kNaN, 3.0f, "BBBBBBBBBB."},   // NaN likewise
        {1e30f, 1e30f, "FFFFFFFFFF."}, // far above
        {-1e30f, 5.0f, "BBBBBLLLLL."}, // far below, falling from 5
    };
    for (const Case& c : cases)
        EXPECT_EQ(Column(c.v, c.u), c.column) << c.v << " after " << c.u;
}

TEST(GraphColumn, AMarkerStandsAtItsFractionFromTheRight) {
    const struct Case {
        float p;
        int32_t width, column;
    } cases[] = {{0.0f, 100, 99},  {1.0f, 100, 0},  {0.5f, 100, 49}, {0.25f, 100, 74}, {2.0f, 100, 0},
                 {-1.0f, 100, 99}, {kNaN, 100, -1}, {0.5f, 0, -1},   {0.5f, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(DelayGraphView::MarkerColumn(c.p, c.width), c.column) << c.p << " of " << c.width;
}

struct GraphPanel : PanelFixture {
    // The module's graph shown on panel A at (20, 20).
    GraphViewBase* ShowGraph(TSModul* module) {
        Record(module, 1)->SetVisible(true);
        Record(module, 1)->RemoveViews();
        return dynamic_cast<GraphViewBase*>(Show(module, 1, TArea(20, 20, 20, 20)));
    }
    // The pixels of the view's curve area on the painted panel.
    static std::vector<uint32_t> AreaPixels(const QX::UIA::Picture& picture, const CtrlView& view) {
        std::vector<uint32_t> out;
        const TArea& g = view.GetGraphicArea();
        const TPoint at = view.GetPosition();
        for (int32_t y = g.top; y < g.bottom; ++y)
            for (int32_t x = g.left; x < g.right; ++x)
                out.push_back(picture.getPixels()[(at.y + y) * FormPanel::kWidth + at.x + x]);
        return out;
    }
    static uint32_t Pixel(const QX::UIA::Picture& picture, const CtrlView& view, int32_t column,
                          int32_t row) {
        const TArea& g = view.GetGraphicArea();
        const TPoint at = view.GetPosition();
        return picture.getPixels()[(at.y + g.top + row) * FormPanel::kWidth + at.x + g.left + column];
    }
};

// Every curve starts 100 x 52; those of envelopes and filters start hidden, the Scope's and the
// Cloud Delay's shown.
TEST_F(GraphPanel, NewGraphsStartWithTheirSizeAndVisibility) {
    const struct Case {
        int type;
        bool visible;
    } cases[] = {{MT_Scope, true}, {MT_ADSREnv, false}, {MT_CloudDelay, true}, {MT_LadderFilter, false}};
    for (const Case& c : cases) {
        TSModul* module = Create(c.type);
        for (int32_t panel : {1, 2}) {
            EXPECT_EQ(Record(module, panel)->GetCtrlSize(), TPoint(100, 52)) << c.type;
            EXPECT_EQ(Record(module, panel)->IsVisible(), c.visible) << c.type;
        }
    }
}

TEST_F(GraphPanel, AMutedEnvelopeDrawsOnlyTheBackground) {
    TSModul* envelope = Create(MT_ADSREnv);
    GraphViewBase* view = ShowGraph(envelope);
    ASSERT_NE(view, nullptr);
    const uint32_t back = view->Colour(CtrlView::GraphBG);
    const uint32_t line = view->Colour(CtrlView::GraphLine);
    ASSERT_NE(back, line);
    std::vector<uint32_t> pixels = AreaPixels(panelA->Paint(), *view);
    EXPECT_NE(std::count(pixels.begin(), pixels.end(), line), 0) << "a playing envelope draws its curve";

    envelope->SetMute(true);
    EXPECT_TRUE(view->Poll()) << "the next tick redraws";
    EXPECT_FALSE(view->Poll()) << "and the one after has nothing new";
    pixels = AreaPixels(panelA->Paint(), *view);
    ASSERT_EQ(pixels.size(), 100u * 52u);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), back), static_cast<long>(pixels.size()));

    envelope->SetMute(false);
    EXPECT_TRUE(view->Poll());
    pixels = AreaPixels(panelA->Paint(), *view);
    EXPECT_NE(std::count(pixels.begin(), pixels.end(), line), 0);
}

TEST_F(GraphPanel, TheColumnBufferFollowsTheWidth) {
    TSModul* scope = Create(MT_Scope);
    GraphViewBase* view = ShowGraph(scope);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetColumns().size(), 100u);
    const struct Case {
        TPoint size;
        size_t columns;
        int32_t viewWidth;
    } cases[] = {
        {TPoint(150, 40), 150, 154},
        {TPoint(0, 40), 0, 0},
        {TPoint(-30, 40), 0, 0},
        {TPoint(1 << 30, 40), static_cast<size_t>(GraphViewBase::kMaxColumns),
         GraphViewBase::kMaxColumns + 4},
        {TPoint(100, 52), 100, 104},
    };
    for (const Case& c : cases) {
        Record(scope, 1)->SetCtrlSize(c.size);
        EXPECT_EQ(view->GetColumns().size(), c.columns) << c.size.x;
        EXPECT_EQ(view->GetBounds().Width(), c.viewWidth) << c.size.x;
        view->Poll();
        panelA->Paint();
    }
}

// The Cloud Delay's last grain (a quarter of the ring back, 100 frames long) marks its delay in light
// green and its end in white, each a whole column.
TEST_F(GraphPanel, TheDelayGraphMarksTheLastGrain) {
    TSModul* delay = Create(MT_CloudDelay);
    TModuleMem* mem = delay->mpMem;
    ASSERT_NE(mem, nullptr);
    ASSERT_NE(mem->mppOut, nullptr);
    const int32_t row = mem->mNumVoices - 1;
    SetInt(mem->mppOut[GrainDelayState::mRingSize][row], 1000);
    SetInt(mem->mppOut[GrainDelayState::mDelay][row], 250);
    SetInt(mem->mppOut[GrainDelayState::mGrainSpan][row], 100);
    auto* view = dynamic_cast<DelayGraphView*>(ShowGraph(delay));
    ASSERT_NE(view, nullptr);
    const QX::UIA::Picture picture = panelA->Paint();
    const int32_t green = DelayGraphView::MarkerColumn(0.25f, 100);
    const int32_t white = DelayGraphView::MarkerColumn(0.15f, 100);
    ASSERT_EQ(green, 74);
    ASSERT_EQ(white, 84);
    for (int32_t y : {0, 25, 51}) {
        EXPECT_EQ(Pixel(picture, *view, green, y), GraphViewBase::kLightGreen) << y;
        EXPECT_EQ(Pixel(picture, *view, white, y), GraphViewBase::kWhite) << y;
        EXPECT_EQ(Pixel(picture, *view, green - 1, y), view->Colour(CtrlView::GraphBG)) << y;
    }
    // The picture-hidden bit takes the curve away and no buffer is kept for it.
    Record(delay, 1)->SetFlags(Record(delay, 1)->GetFlags() | CtrlViewData::kNoGraphic);
    EXPECT_TRUE(view->isTransparent());
    EXPECT_FALSE(view->Poll());
}

} // namespace graphviewtest
