// Waveform views over a table of samples: which samples each pixel column reads and the extremes
// it keeps, samples beyond the data, displays of no width or height and displays wider than any
// fixed column count, the trace drawn by the display styles, the grid tables and the ruler's label
// level, the texts of value-axis values, and the mouse on a locked panel: the select tool with and
// without snapping, thumb presses and drags of the horizontal scroll bar, and its double click.
#include "WaveformView.h"

#include "ModuleTypeId.h"
#include "PanelColours.h"
#include "PanelTestSupport_test.h"
#include "TSModul.h"
#include "ViewParams.h"
#include "WaveDisplayCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using paneltest::PanelFixture;

constexpr int32_t kSamplerKind = 18;
constexpr int32_t kSamplerType = 220;

// A display of a table of samples that records what it is asked.
class SampleWaveView : public WaveformView {
public:
    struct Reader : WaveDataReader {
        void Begin() override {
            ++begins;
            reads.clear();
        }
        float Read(int32_t index, int32_t channel) override {
            reads.push_back(index);
            channels.push_back(channel);
            return (*samples)[static_cast<size_t>(index)];
        }
        const std::vector<float>* samples = nullptr;
        std::vector<int32_t> reads;
        std::vector<int32_t> channels;
        int begins = 0;
    };

    SampleWaveView(int32_t panel, TessornKGLControlContainer* parent, CtrlViewData& data)
        : WaveformView(panel, parent, data) {
        reader.samples = &samples;
    }

    WaveDataReader* GetDataReader() override { return samples.empty() ? nullptr : &reader; }
    bool HasData() const override { return !samples.empty(); }
    int32_t GetDataLength() const override { return static_cast<int32_t>(samples.size()); }
    float GetSampleRate() const override { return rate; }
    void ShowTableName() override { ++infoResets; }

    // New samples; the view reduces them anew.
    void SetSamples(std::vector<float> values) {
        samples = std::move(values);
        SetChanged();
        Update();
    }

    std::vector<float> samples;
    float rate = 44100.0f;
    Reader reader;
    int infoResets = 0;
};

CtrlView* MakeSampleWaveView(CtrlViewData& record, TessornKGLControlContainer& container, int32_t panel) {
    return new SampleWaveView(panel, &container, record);
}

// Samples whose neighbours differ, so that a column's extremes depend on exactly which it read.
std::vector<float> Varied(int32_t n) {
    std::vector<float> v(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = static_cast<float>(((i * 7919) % 1999) - 999) / 1000.0f;
    return v;
}

struct WavePanel : PanelFixture {
    void SetUp() override {
        PanelFixture::SetUp();
        previousMaker = GetCtrlViewMaker(kSamplerKind);
        RegisterCtrlViewMaker(kSamplerKind, MakeSampleWaveView);
    }
    void TearDown() override {
        PanelFixture::TearDown();
        RegisterCtrlViewMaker(kSamplerKind, previousMaker);
    }
    // A sampler's display whose wave area is width x height, at (20, 20) of panel A.
    SampleWaveView* ShowWave(int32_t width, int32_t height) {
        module = structure->Create(kSamplerType);
        CtrlViewData* record = Record(module, 1);
        record->mDefaultWidth = width;
        record->mDefaultHeight = height;
        auto* view = dynamic_cast<SampleWaveView*>(Show(module, 1, TArea(20, 20, 20, 20)));
        if (view != nullptr) params = &view->GetParams();
        return view;
    }
    // A point of the wave area in form coordinates: the column and a middle row.
    TPoint WavePoint(const SampleWaveView& view, int32_t column) const {
        const TArea& a = view.GetWaveArea();
        return TPoint(view.GetPosition().x + a.left + column, view.GetPosition().y + a.top + a.Height() / 2);
    }
    TPoint BarPoint(const SampleWaveView& view, int32_t x) const {
        const TArea& a = view.GetHScrollArea();
        return TPoint(view.GetPosition().x + a.left + x, view.GetPosition().y + a.top + a.Height() / 2);
    }
    // The X zoom on the span, as zooming to a selection leaves it, applied on the next tick.
    static void Zoom(SampleWaveView& view, float start, float length) {
        view.GetParams().GetXZoom().ZoomToSpan(start, length);
        view.Update();
    }
    int DoubleClick(const TPoint& p) {
        QX::UIA::MouseButtonEvent e{p.x, p.y, 0, 1, 3};
        return panelA->form.handleEvent(QX::UIA::kEventMouseButton, &e);
    }
    // The indexes at the wave area's left and right edges.
    static std::pair<float, float> Shown(const SampleWaveView& view) {
        return {view.PixelToIndexValue(0.0f),
                view.PixelToIndexValue(static_cast<float>(view.GetWaveArea().Width()))};
    }

    CtrlViewMaker previousMaker = nullptr;
    TSModul* module = nullptr;
    TWaveformViewParams* params = nullptr;
};

// --- The reduction ---

TEST_F(WavePanel, EachColumnReadsItsSamplesAndKeepsTheirExtremes) {
    // 400 columns over 100 000 samples: 250 samples per column, 8 read 31.25 apart. Zoomed to 200
    // samples from 1000: one sample per column, each over two columns.
    const struct Case {
        const char* name;
        int32_t length;
        float zoomStart;
        float zoomLength;
        int32_t readsPerColumn;
        // The index of read r of column c.
        int32_t (*index)(int32_t c, int32_t r);
    } cases[] = {
        {"whole", 100000, 0.0f, 0.0f, 8, [](int32_t c, int32_t r) { return c * 250 + (r * 125) / 4; }},
        {"zoomed", 100000, 1000.0f, 200.0f, 1, [](int32_t c, int32_t) { return 1000 + c / 2; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SampleWaveView* view = ShowWave(400, 101);
        ASSERT_NE(view, nullptr);
        view->SetSamples(Varied(k.length));
        if (k.zoomLength > 0.0f) Zoom(*view, k.zoomStart, k.zoomLength);
        const std::vector<int32_t>& reads = view->reader.reads;
        ASSERT_EQ(reads.size(), static_cast<size_t>(400 * k.readsPerColumn));
        for (int32_t c = 0; c < 400; ++c) {
            float lo = 10.0f;
            float hi = -10.0f;
            for (int32_t r = 0; r < k.readsPerColumn; ++r) {
                const int32_t index = k.index(c, r);
                ASSERT_EQ(reads[static_cast<size_t>(c * k.readsPerColumn + r)], index) << c << " " << r;
                lo = std::min(lo, view->samples[static_cast<size_t>(index)]);
                hi = std::max(hi, view->samples[static_cast<size_t>(index)]);
            }
            ASSERT_EQ(view->GetColumnMinima()[static_cast<size_t>(c)], lo) << c;
            ASSERT_EQ(view->GetColumnMaxima()[static_cast<size_t>(c)], hi) << c;
        }
        EXPECT_TRUE(std::all_of(view->reader.channels.begin(), view->reader.channels.end(),
                                [](int32_t ch) { return ch == -1; }));
        Record(module, 1)->RemoveViews();
    }
}

TEST_F(WavePanel, PositionsBeyondTheDataReadAsZero) {
    // 1000 samples of 0.5, the view showing 900 to 1100: the right half lies beyond the data.
    SampleWaveView* view = ShowWave(400, 101);
    ASSERT_NE(view, nullptr);
    view->SetSamples(std::vector<float>(1000, 0.5f));
    Zoom(*view, 900.0f, 200.0f);
    const std::vector<int32_t>& reads = view->reader.reads;
    EXPECT_TRUE(std::all_of(reads.begin(), reads.end(), [](int32_t i) { return i >= 0 && i < 1000; }));
    EXPECT_EQ(reads.size(), 200u);
    const TWaveColumns& columns = view->GetParams().GetDisplayCache().columns;
    // Values -1 .. 1 over 100 pixels: 0.5 lies at pixel 75, 0.0 at 50.
    const struct Expect {
        int32_t column;
        float value;
        int32_t lower;
        int32_t upper;
    } expects[] = {{0, 0.5f, 75, 75},
                   {199, 0.5f, 75, 75},
                   {200, 0.0f, 50, 75},
                   {201, 0.0f, 50, 50},
                   {399, 0.0f, 50, 50}};
    for (const Expect& e : expects) {
        EXPECT_EQ(view->GetColumnMaxima()[static_cast<size_t>(e.column)], e.value) << e.column;
        EXPECT_EQ(columns[e.column].lower, e.lower) << e.column;
        EXPECT_EQ(columns[e.column].upper, e.upper) << e.column;
        EXPECT_EQ(columns[e.column].clip, 0) << e.column;
    }
}

TEST_F(WavePanel, DisplaysOfNoWidthOrHeightMapNothingAndWideOnesKeepEveryColumn) {
    const struct Case {
        int32_t width;
        int32_t height;
        bool maps;
    } cases[] = {{0, 100, false}, {400, 0, false}, {3000, 40, true}, {2049, 20, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        SampleWaveView* view = ShowWave(c.width, c.height);
        ASSERT_NE(view, nullptr);
        view->SetSamples(Varied(5000));
        TWaveDisplayCache& cache = view->GetParams().GetDisplayCache();
        EXPECT_EQ(view->CanMap(), c.maps);
        EXPECT_EQ(view->PixelToIndex(TPoint(view->GetWaveArea().left + 10, 0)),
                  c.maps ? static_cast<int32_t>(std::lround(view->PixelToIndexValue(10.0f))) : 0);
        if (c.maps) {
            EXPECT_EQ(cache.columns.Width(), c.width);
            ASSERT_EQ(cache.columnPictures.size(), static_cast<size_t>(c.width));
            EXPECT_EQ(cache.columnPictures.back()->getHeight(), c.height);
            EXPECT_EQ(view->reader.reads.size(), static_cast<size_t>(8 * c.width));
            EXPECT_EQ(cache.sharedPicture.getWidth(), c.width);
        } else {
            EXPECT_TRUE(view->reader.reads.empty());
            EXPECT_EQ(view->reader.begins, 0);
        }
        // Drawing and pressing such a display changes nothing and crashes nothing.
        Lock(true);
        params->SetMouseMode(2);
        panelA->Paint();
        const TPoint p = WavePoint(*view, 0);
        panelA->Press(p.x, p.y);
        panelA->Release(p.x, p.y);
        if (!c.maps) EXPECT_EQ(params->GetSelectionLength(), 0);
        Record(module, 1)->RemoveViews();
    }
}

TEST_F(WavePanel, TheTimerRedrawsADisplayOnlyWhenSomethingChanged) {
    SampleWaveView* view = ShowWave(200, 40);
    ASSERT_NE(view, nullptr);
    view->SetSamples(Varied(3000));
    int record = 0;
    const struct Step {
        const char* what;
        std::function<void()> change;
        bool redraw;
    } steps[] = {
        {"nothing", [] {}, false},
        {"the data", [&] { view->SetChanged(); }, true},
        {"nothing again", [] {}, false},
        {"the zoom", [&] { params->GetXZoom().ZoomToSpan(100.0f, 500.0f); }, true},
        {"the selection", [&] { params->SetSelectionX(10, 20); }, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        panelA->Paint();
        view->GetControl().validate();
        const int begins = view->reader.begins;
        s.change();
        panelA->form.handleEvent(QX::UIA::kEventTimer, &record);
        EXPECT_EQ(view->GetControl().getRedrawFlags() != 0, s.redraw);
        EXPECT_EQ(view->reader.begins > begins, s.redraw);
    }
}

// --- Drawing ---

TEST_F(WavePanel, TheDisplayStylesDrawTraceAndFill) {
    // Samples of 0.5 in a wave area 101 rows high: the trace at row 25, the zero line at row 50.
    const struct Case {
        int32_t style;
        bool trace;
        bool fill;
    } cases[] = {{0, true, false}, {1, true, false}, {2, true, true}, {5, false, true}, {3, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        PanelColours& colours = structure->top->mpInstr->GetColours();
        colours.Set(PCC_GraphLine, 0xff20e020u);
        colours.Set(PCC_GraphFill, 0xff106010u);
        SampleWaveView* view = ShowWave(100, 101);
        ASSERT_NE(view, nullptr);
        view->GetParams().SetDisplayStyle(c.style);
        view->SetSamples(std::vector<float>(1000, 0.5f));
        const IBmp& picture = view->GetParams().GetDisplayCache().sharedPicture;
        const uint32_t line = view->Colour(CtrlView::GraphLine) | 0xff000000u;
        const uint32_t fill = view->Colour(CtrlView::GraphFill) | 0xff000000u;
        const uint32_t back = view->Colour(CtrlView::GraphBG) | 0xff000000u;
        ASSERT_NE(line, fill);
        for (int32_t x : {0, 57, 99}) {
            EXPECT_EQ(picture.getPixel(x, 25), c.trace ? line : c.fill ? fill : back) << x;
            EXPECT_EQ(picture.getPixel(x, 40), c.fill ? fill : back) << x;
            EXPECT_EQ(picture.getPixel(x, 50), c.fill ? fill : back) << x;
            EXPECT_EQ(picture.getPixel(x, 24), back) << x;
            EXPECT_EQ(picture.getPixel(x, 51), back) << x;
        }
        Record(module, 1)->RemoveViews();
    }
}

TEST_F(WavePanel, TheXGridMarksItsLevelsByColumnAndTheRulerLabelsTheFirstWideOne) {
    // 10 000 samples at 44.1 kHz over 400 columns: 0.04 pixels per sample; the levels of 1, 10, 100
    // and 1000 ms lie 1.764, 17.64, 176.4 and 1764 pixels apart.
    SampleWaveView* view = ShowWave(400, 50);
    ASSERT_NE(view, nullptr);
    view->GetParams().GetXGrid().SetEnabled(1);
    view->SetSamples(Varied(10000));
    const TGridTable& table = view->GetParams().GetDisplayCache().xGrid;
    const struct Expect {
        int32_t column;
        int32_t level;
        float value;
    } expects[] = {{0, 4, 0.0f},      {18, 2, 441.0f}, {35, 2, 882.0f},
                   {176, 3, 4410.0f}, {17, 0, 0.0f},   {1, 0, 0.0f}};
    for (const Expect& e : expects) {
        EXPECT_EQ(table.Level(e.column), e.level) << e.column;
        EXPECT_FLOAT_EQ(table.Value(e.column), e.value) << e.column;
    }
    // The first level more than 32 pixels apart is the 100 ms one.
    EXPECT_EQ(view->GetLabelLevel(), 3);
}

TEST_F(WavePanel, ValueTextsByKind) {
    SampleWaveView* view = ShowWave(100, 20);
    ASSERT_NE(view, nullptr);
    view->rate = 1000.0f;
    const struct Case {
        float value;
        int32_t kind;
        const char* text;
    } cases[] = {{0.123456789f, 0, "0.123457"},
                 {2.5f, 1, "3"},
                 {0.5f, 2, "25 %"},
                 {-2.6f, 3, "-2"},
                 {2.9f, 4, "2"},
                 {250.0f, 5, "250 ms"},
                 {250.0f, 6, "0.25 s"},
                 {1.0f, 7, ""},
                 {1.0f, 8, "?"}};
    for (const Case& c : cases)
        EXPECT_STREQ(view->FormatValue(c.value, c.kind).GetText(), c.text) << c.kind;
    view->rate = 0.0f;
    EXPECT_STREQ(view->FormatValue(250.0f, 5).GetText(), "");
    EXPECT_STREQ(view->FormatValue(250.0f, 6).GetText(), "");
}

// --- The mouse on a locked panel ---

TEST_F(WavePanel, TheSelectToolSelectsBetweenPressAndPointer) {
    // 800 samples over 400 columns: two samples per column. With snapping to a 10 ms grid at
    // 44.1 kHz (10 000 samples: the 10 ms level is the finest visible), a press at 1000 anchors at
    // 882 and a drag to 1300 ends at 1323.
    const struct Case {
        const char* name;
        int32_t length;
        bool grid;
        int32_t press;
        int32_t drag;
        int32_t pressLength;
        int32_t start;
        int32_t length_;
        const char* text;
    } cases[] = {
        {"backwards", 800, false, 500, 200, 0, 200, 300, "Selection = [200 - 500]"},
        {"in place", 800, false, 300, 300, 0, 300, 1, "Selection = [300 - 301]"},
        {"snapped", 10000, true, 1000, 1300, 0, 882, 441, "Selection = [882 - 1323]"},
        {"beyond the end", 800, false, 600, 2000, 0, 600, 200, "Selection = [600 - 800]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleWaveView* view = ShowWave(400, 60);
        ASSERT_NE(view, nullptr);
        Lock(true);
        params->SetMouseMode(2);
        params->GetXGrid().SetEnabled(c.grid ? 1 : 0);
        view->SetSamples(Varied(c.length));
        const float perColumn = static_cast<float>(c.length) / 400.0f;
        const auto column = [&](int32_t index) {
            return static_cast<int32_t>(std::lround(index / perColumn));
        };
        const TPoint press = WavePoint(*view, column(c.press));
        panelA->Press(press.x, press.y);
        EXPECT_EQ(params->GetSelectionLength(), c.pressLength);
        const TPoint drag = WavePoint(*view, column(c.drag));
        panelA->Move(drag.x, drag.y);
        panelA->Release(drag.x, drag.y);
        EXPECT_EQ(params->GetSelectionStart(), c.start);
        EXPECT_EQ(params->GetSelectionLength(), c.length_);
        EXPECT_STREQ(params->GetLabel().GetText(), c.text);
        EXPECT_EQ(view->infoResets, 1);
        Record(module, 1)->RemoveViews();
    }
}

TEST_F(WavePanel, ThumbPressesMoveTheViewOrAnEdge) {
    // 1000 samples, the view on 200 .. 400: the thumb covers pixels 80 .. 160 of a 400-pixel bar.
    // A drag by 40 pixels is a tenth of the data.
    const struct Case {
        const char* name;
        int32_t press;
        int32_t by;
        float left;
        float right;
    } cases[] = {
        {"right end", 157, 40, 200.0f, 500.0f},
        {"left end", 82, -40, 100.0f, 400.0f},
        {"middle", 120, 40, 300.0f, 500.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleWaveView* view = ShowWave(400, 60);
        ASSERT_NE(view, nullptr);
        Lock(true);
        view->SetSamples(Varied(1000));
        Zoom(*view, 200.0f, 200.0f);
        ASSERT_EQ(view->GetHScrollArea().Width(), 400);
        view->ComputeXThumb();
        EXPECT_EQ(view->GetHBar().thumbFirst, 80);
        EXPECT_EQ(view->GetHBar().thumbLast, 160);
        const TPoint from = BarPoint(*view, c.press);
        panelA->Press(from.x, from.y);
        panelA->Move(from.x + c.by, from.y);
        panelA->Release(from.x + c.by, from.y);
        const auto [left, right] = Shown(*view);
        EXPECT_NEAR(left, c.left, 0.01f);
        EXPECT_NEAR(right, c.right, 0.01f);
        EXPECT_EQ(params->GetXZoom().IsAutoFit(), 0);
        EXPECT_EQ(std::string(params->GetLabel().GetText()).rfind("View Range = [", 0), 0u);
        Record(module, 1)->RemoveViews();
    }
}

TEST_F(WavePanel, ADoubleClickOnTheBarTogglesAutoFit) {
    SampleWaveView* view = ShowWave(400, 60);
    ASSERT_NE(view, nullptr);
    Lock(true);
    view->SetSamples(Varied(1000));
    Zoom(*view, 200.0f, 200.0f);
    const TPoint bar = BarPoint(*view, 300);
    const struct Step {
        int32_t autoFit;
        float left;
        float right;
    } steps[] = {{1, 0.0f, 1000.0f}, {0, 200.0f, 400.0f}, {1, 0.0f, 1000.0f}};
    for (const Step& s : steps) {
        panelA->Press(bar.x, bar.y);
        panelA->Release(bar.x, bar.y);
        DoubleClick(bar);
        panelA->Release(bar.x, bar.y);
        view->Update();
        EXPECT_EQ(params->GetXZoom().IsAutoFit(), s.autoFit);
        const auto [left, right] = Shown(*view);
        EXPECT_NEAR(left, s.left, 0.01f);
        EXPECT_NEAR(right, s.right, 0.01f);
    }
}

TEST_F(WavePanel, WithoutDataTheBarAndTheSelectToolDoNothing) {
    SampleWaveView* view = ShowWave(400, 60);
    ASSERT_NE(view, nullptr);
    Lock(true);
    params->SetMouseMode(2);
    params->SetSelectionX(5, 10);
    const TPoint wave = WavePoint(*view, 100);
    const TPoint bar = BarPoint(*view, 100);
    for (const TPoint& p : {wave, bar}) {
        panelA->Press(p.x, p.y);
        panelA->Move(p.x + 30, p.y);
        panelA->Release(p.x + 30, p.y);
    }
    EXPECT_EQ(params->GetSelectionStart(), 5);
    EXPECT_EQ(params->GetSelectionLength(), 10);
    EXPECT_EQ(params->GetXZoom().IsAutoFit(), 1);
    EXPECT_EQ(view->GetHBar().dragKind, 0);
}

} // namespace
