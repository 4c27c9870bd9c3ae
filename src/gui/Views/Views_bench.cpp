// gui_bench: how long the panel views take to draw. Not a test: it prints figures.
// First figure: 500 simple views painted whole through the draw context into one picture; then the
// knobs (Knobs_bench.cpp), one tick of the UI timer over 200 lamps and meters and over 20 envelope
// curves, a second of XY points, a waveform display reducing 10 million samples to 1000 columns,
// the ensemble panel's automatic layout: one pass over 100 boxes that all move, and the structure
// windows (Structures_bench.cpp).
#include "Common/Region_GP.h"
#include "Control_KGL.h"
#include "CtrlData.h"
#include "CtrlView.h"
#include "CtrlViewData.h"
#include "DisplayBenchSupport_test.h"
#include "DocumentAccess.h"
#include "Form_KGL.h"
#include "ModTestSupport_test.h"
#include "ProcessingTestSupport_test.h"
#include "ModuleTypeId.h"
#include "PanelViewHooks.h"
#include "TInstr.h"
#include "TessornKGLControlContainer.h"
#include "Init_KGL.h"
#include "Picture_UIA.h"
#include "TessornKGLControl.h"
#include "TessornKGLControlBase.h"
#include "ColourCells.h"
#include "EnsembleLayout.h"
#include "IDrawContext.h"
#include "ViewGeometry.h"
#include "ViewParams.h"
#include "WaveformView.h"
#include "XYView.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// A 40 x 40 view drawing a filled face, a frame of four lines and a diagonal.
class BenchViewBase : public TessornKGLControlBase {
public:
    BenchViewBase() : TessornKGLControlBase(nullptr) { SetSelectable(true); }
    bool HandleCommand(int32_t, int32_t, int32_t*) override { return false; }
    void SetSelected(bool select, bool) override { mSelected = select; }
    bool IsSelected() const override { return mSelected; }
    bool IsLocked() const override { return true; }
    void SelectObject() override {}
    void Draw(IDrawContext& context, const TArea&) override {
        const TPoint size = GetSize();
        context.FillRect(TArea(0, 0, size.x, size.y), SharedColourCell(kColourLightGrey));
        context.MoveTo(0, 0);
        context.LineTo(size.x - 1, 0, SharedColourCell(kColourBlack));
        context.LineTo(size.x - 1, size.y - 1, SharedColourCell(kColourBlack));
        context.LineTo(0, size.y - 1, SharedColourCell(kColourWhite));
        context.LineTo(0, 0, SharedColourCell(kColourWhite));
        context.MoveTo(4, 4);
        context.LineTo(size.x - 5, size.y - 7, SharedColourCell(kColourRed));
    }

private:
    bool mSelected = false;
};
using BenchView = TessornKGLControl<BenchViewBase>;

double PaintSimpleViews(int count, int rounds) {
    constexpr int kSide = 40, kColumns = 25;
    QX::UIA::Picture picture;
    picture.create(kColumns * kSide, (count + kColumns - 1) / kColumns * kSide);
    std::vector<std::unique_ptr<BenchView>> views;
    for (int i = 0; i < count; ++i) {
        auto view = std::make_unique<BenchView>();
        const int x = i % kColumns * kSide, y = i / kColumns * kSide;
        view->SetRect(TArea(x, y, x + kSide, y + kSide));
        views.push_back(std::move(view));
    }
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round) {
        for (auto& view : views) {
            const QX::GP::Region update(ViewGeometry::ToRect(view->GetRect()));
            view->Paint(picture, update);
        }
    }
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count() / rounds;
}

// A panel on a form, as a panel window puts the views' controls there.
class DisplayPanel : public TessornKGLControlContainer {
public:
    void AddChild(TessornKGLControlBase* view, bool redraw) override {
        TessornKGLControlContainer::AddChild(view, redraw);
        view->GetControl().setId(++mLastId);
        form.addControl(&view->GetControl());
    }
    void RemoveChild(TessornKGLControlBase* view, bool redraw) override {
        form.removeControlById(view->GetControl().getId());
        TessornKGLControlContainer::RemoveChild(view, redraw);
    }
    QX::KGL::Form form;

private:
    int32_t mLastId = 0;
};

// 100 lamps and 100 meters, each fed by one of two oscillators, polled on one tick of the form's
// timer; one oscillator's value moves every tick, so half of them change. Prints the time of a
// tick with the repaint of what it marked, and how many views asked for a redraw.
void RunDisplayBenchmark() {
    constexpr int kEach = 100, kColumns = 20, kSide = 40, kTicks = 400;
    proctest::Structure tree;
    OwningInstrument(*tree.top)->DerivePanelColors();
    DisplayPanel panel;
    panel.form.setSize({kColumns * kSide, 2 * kEach / kColumns * kSide + kSide});
    // A form with its appearance attaches its controls, which join its timer.
    panel.form.updateAppearance();
    // Four macros of 50 displays (a structure holds at most 128 children), each with the two
    // oscillators that feed them.
    constexpr int kPerMacro = 50;
    std::vector<float*> moving;
    std::vector<TSModul*> displays;
    TSModul* sources[2] = {nullptr, nullptr};
    std::vector<TSModul*> allSources;
    for (int i = 0; i < 2 * kEach; ++i) {
        if (i % kPerMacro == 0) {
            TSModul* macro = modtest::CreateThroughHistory(tree.ensemble, tree.top.get(), MT_Macro);
            for (int k = 0; k < 2; ++k)
                sources[k] = modtest::CreateThroughHistory(tree.ensemble, macro, 170);
            allSources.push_back(sources[0]);
            allSources.push_back(sources[1]);
        }
        TSModul* display = modtest::CreateThroughHistory(tree.ensemble, ParentOf(*sources[0]),
                                                         i < kEach ? MT_Lamp : MT_Meter);
        // Kept active, as a display that is looked at.
        display->SetAlwaysActive(1);
        modtest::WireThroughHistory(tree.ensemble, sources[i % 2], 0, display, 0);
        CtrlViewData* record = ControlDataOf(*display)->GetData(1);
        const int x = i % kColumns * kSide, y = i / kColumns * kSide;
        record->mArea = TArea(x, y, x, y);
        record->CreateViewIn(panel, 1);
        displays.push_back(display);
    }
    // The processing update lays the modules out and connects the displays to the oscillators.
    tree.Update();
    for (size_t k = 0; k < allSources.size(); ++k) {
        float* value = displaybench::OutputOf(*allSources[k], 2);
        if (value == nullptr) {
            std::printf("lamps and meters: no oscillator output to feed them\n");
            return;
        }
        *value = 0.5f;
        if (k % 2 == 0) moving.push_back(value);
    }
    QX::UIA::Picture picture;
    const QX::KGL::Size size = panel.form.getSize();
    picture.create(size.width, size.height);
    panel.form.paint(picture, QX::GP::Region(QX::KGL::Rect{0, 0, size.width, size.height}));
    panel.form.clearDirty();
    int redrawn = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int tick = 0; tick < kTicks; ++tick) {
        for (float* value : moving)
            *value = static_cast<float>(tick % 10) / 10.0f;
        for (TSModul* display : displays)
            ControlDataOf(*display)->GetData(1)->mpViewA->GetControl().validate();
        int record = 0;
        panel.form.handleEvent(QX::UIA::kEventTimer, &record);
        for (TSModul* display : displays)
            redrawn +=
                ControlDataOf(*display)->GetData(1)->mpViewA->GetControl().getRedrawFlags() != 0 ? 1 : 0;
        QX::GP::Region dirty;
        if (panel.form.getDirtyRegion(dirty)) panel.form.paint(picture, dirty);
        panel.form.clearDirty();
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kTicks;
    std::printf("%d lamps and meters polled on one tick, repaint included: %.4f ms (goal under 2 ms); "
                "%.1f of them redrawn per tick\n",
                2 * kEach, ms, static_cast<double>(redrawn) / kTicks);
    for (TSModul* display : displays)
        ControlDataOf(*display)->GetData(1)->RemoveViews();
    tree.ensemble.GetUndoManager().Clear();
}

// A waveform display over samples in memory.
class BenchWaveView : public WaveformView {
public:
    struct Reader : WaveDataReader {
        float Read(int32_t index, int32_t) override { return (*samples)[static_cast<size_t>(index)]; }
        const std::vector<float>* samples = nullptr;
    };
    BenchWaveView(int32_t panel, TessornKGLControlContainer* parent, CtrlViewData& data)
        : WaveformView(panel, parent, data) {
        reader.samples = &samples;
    }
    WaveDataReader* GetDataReader() override { return &reader; }
    bool HasData() const override { return !samples.empty(); }
    int32_t GetDataLength() const override { return static_cast<int32_t>(samples.size()); }
    float GetSampleRate() const override { return 44100.0f; }

    static CtrlView* Make(CtrlViewData& record, TessornKGLControlContainer& container, int32_t panel) {
        return new BenchWaveView(panel, &container, record);
    }

    std::vector<float> samples;
    Reader reader;
};

// A sampler's display 1000 pixels wide over 10 million samples: each round the data changes and
// the display reduces them to its columns and renders its picture again, as one timer tick does.
// Milliseconds per round.
void RunWaveformBenchmark() {
    constexpr int32_t kSamplerKind = 18, kWidth = 1000, kHeight = 100, kRounds = 20;
    constexpr int32_t kSamples = 10000000;
    const CtrlViewMaker previous = GetCtrlViewMaker(kSamplerKind);
    RegisterCtrlViewMaker(kSamplerKind, BenchWaveView::Make);
    {
        proctest::Structure tree;
        OwningInstrument(*tree.top)->DerivePanelColors();
        DisplayPanel panel;
        panel.form.setSize({kWidth + 40, kHeight + 60});
        TSModul* sampler = modtest::CreateThroughHistory(tree.ensemble, tree.top.get(), MT_Sampler);
        CtrlViewData* record = ControlDataOf(*sampler)->GetData(1);
        record->mDefaultWidth = kWidth;
        record->mDefaultHeight = kHeight;
        record->CreateViewIn(panel, 1);
        auto* view = dynamic_cast<BenchWaveView*>(record->mpViewA);
        if (view == nullptr) {
            std::printf("waveform display: no view\n");
        } else {
            view->samples.resize(kSamples);
            for (int32_t i = 0; i < kSamples; ++i)
                view->samples[static_cast<size_t>(i)] = std::sin(static_cast<float>(i) * 0.001f);
            const auto start = std::chrono::steady_clock::now();
            for (int round = 0; round < kRounds; ++round) {
                view->samples[static_cast<size_t>(round)] = 0.5f;
                view->SetChanged();
                view->Update();
            }
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
                kRounds;
            std::printf(
                "waveform display: %d samples to %d columns, reduced and rendered: %.4f ms (goal under "
                "10 ms)\n",
                kSamples, kWidth, ms);
        }
        record->RemoveViews();
        tree.ensemble.GetUndoManager().Clear();
    }
    RegisterCtrlViewMaker(kSamplerKind, previous);
}

// 20 envelope curves of 200 columns on a form, polled on one tick of the form's timer: each computes
// its curve, compares it with the one drawn and repaints when it changed. Half of them are muted and
// unmuted in turn, so their curves change every tick. Milliseconds per tick, repaint included.
void RunGraphBenchmark() {
    constexpr int kGraphs = 20, kTicks = 200;
    proctest::Structure tree;
    OwningInstrument(*tree.top)->DerivePanelColors();
    DisplayPanel panel;
    panel.form.setSize({4 * 210, 5 * 80});
    panel.form.updateAppearance();
    std::vector<TSModul*> graphs;
    for (int i = 0; i < kGraphs; ++i) {
        TSModul* envelope = modtest::CreateThroughHistory(tree.ensemble, tree.top.get(), MT_ADSREnv);
        envelope->SetAlwaysActive(1);
        graphs.push_back(envelope);
    }
    tree.Update();
    for (int i = 0; i < kGraphs; ++i) {
        CtrlViewData* record = ControlDataOf(*graphs[static_cast<size_t>(i)])->GetData(1);
        record->SetCtrlSize(TPoint(200, 60));
        const int x = i % 4 * 210, y = i / 4 * 80;
        record->mArea = TArea(x, y, x, y);
        record->SetVisible(true);
        record->RemoveViews();
        record->CreateViewIn(panel, 1);
    }
    QX::UIA::Picture picture;
    const QX::KGL::Size size = panel.form.getSize();
    picture.create(size.width, size.height);
    panel.form.paint(picture, QX::GP::Region(QX::KGL::Rect{0, 0, size.width, size.height}));
    panel.form.clearDirty();
    const auto start = std::chrono::steady_clock::now();
    for (int tick = 0; tick < kTicks; ++tick) {
        for (int i = 0; i < kGraphs; i += 2)
            graphs[static_cast<size_t>(i)]->SetMute(tick % 2 == 0);
        int record = 0;
        panel.form.handleEvent(QX::UIA::kEventTimer, &record);
        QX::GP::Region dirty;
        if (panel.form.getDirtyRegion(dirty)) panel.form.paint(picture, dirty);
        panel.form.clearDirty();
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kTicks;
    std::printf("%d envelope curves of 200 columns polled on one tick, repaint included: %.4f ms\n", kGraphs,
                ms);
    for (TSModul* graph : graphs)
        ControlDataOf(*graph)->GetData(1)->RemoveViews();
    tree.ensemble.GetUndoManager().Clear();
}

// 44 100 points on a circle (one second of an XY control fed by a sine and a cosine at 44.1 kHz),
// queued by the audio side in the portions of a 20 ms timer tick and drawn by the view's ticks into a
// 300 x 300 field. Prints the view's time for the second's points.
void RunXYBenchmark() {
    constexpr int kPoints = 44100, kPerTick = 882, kRounds = 20;
    InstallPanelViewHooks();
    proctest::Structure tree;
    OwningInstrument(*tree.top)->DerivePanelColors();
    DisplayPanel panel;
    panel.form.setSize({320, 340});
    TSModul* xy = modtest::CreateThroughHistory(tree.ensemble, tree.top.get(), MT_XY);
    auto* record = dynamic_cast<XYViewData*>(ControlDataOf(*xy)->GetData(1));
    if (record == nullptr) return;
    record->mDefaultWidth = 300;
    record->mDefaultHeight = 300;
    record->Params()->SetObjectType(9);
    record->mArea = TArea(0, 0, 0, 0);
    record->CreateViewIn(panel, 1);
    auto* view = dynamic_cast<XYView*>(record->mpViewA);
    if (view == nullptr) {
        std::printf("XY points: no view\n");
        return;
    }
    view->OnValueChanged();
    auto queue = [&](int first) {
        for (int i = first; i < first + kPerTick && i < kPoints; ++i) {
            const double phase = 2.0 * 3.14159265358979 * 441.0 * i / 44100.0;
            record->PlotPointRGB(static_cast<float>(0.5 + 0.4 * std::sin(phase)),
                                 static_cast<float>(0.5 + 0.4 * std::cos(phase)), 0x40c0ffu);
        }
    };
    // The points alone: the ring drained into the field.
    double pointsMs = 0.0;
    // Whole ticks: the trace cleared, the picture redrawn, the points drawn.
    double ticksMs = 0.0;
    for (int round = 0; round < kRounds; ++round) {
        for (int first = 0; first < kPoints; first += kPerTick) {
            queue(first);
            auto start = std::chrono::steady_clock::now();
            record->TakePlotPoints(view->GetPlotSlot(), *view);
            pointsMs +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            queue(first);
            start = std::chrono::steady_clock::now();
            view->OnTimer();
            ticksMs +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
    }
    std::printf("%d XY points drawn from the view's ring: %.4f ms (goal under 2 ms); the second's %d timer "
                "ticks with their clears of a 300 x 300 field: %.4f ms; %llu dropped\n",
                kPoints, pointsMs / kRounds, (kPoints + kPerTick - 1) / kPerTick, ticksMs / kRounds,
                static_cast<unsigned long long>(record->DroppedPlotPoints()));
    record->RemoveViews();
    tree.ensemble.GetUndoManager().Clear();
}

// A box of the layout that keeps its rectangle, place and minimized state.
class BenchBox : public EnsembleLayoutBox {
public:
    BenchBox(int32_t width, int32_t height) : mRect(0, 0, width, height) {}
    TArea GetLayoutRect() const override { return mRect; }
    void SetLayoutRect(const TArea& rect) override { mRect = rect; }
    bool IsLayoutMinimized() const override { return false; }
    void SetLayoutMinimized(bool) override {}
    TPoint GetLayoutPlace() const override { return mPlace; }
    void SetLayoutPlace(const TPoint& place) override { mPlace = place; }

private:
    TArea mRect;
    TPoint mPlace = TPoint(-1, -1);
};

// 100 boxes in 10 rows; each round the first box of every row changes its width, so that the pass
// moves every box. Milliseconds per pass.
double LayoutPasses(int count, int rounds) {
    EnsembleLayout layout;
    BenchBox top(300, 23);
    std::vector<std::unique_ptr<BenchBox>> boxes;
    for (int i = 0; i < count; ++i) {
        boxes.push_back(std::make_unique<BenchBox>(100 + 4 * (i % 7), 60 + 8 * (i % 5)));
        boxes.back()->SetLayoutPlace(TPoint(i % 10, i / 10));
        layout.Insert(*boxes.back(), TPoint());
    }
    layout.Pass(&top);
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < count; i += 10) {
            TArea r = boxes[static_cast<size_t>(i)]->GetLayoutRect();
            r.right = r.left + 100 + 4 * (round % 2);
            boxes[static_cast<size_t>(i)]->SetLayoutRect(r);
        }
        layout.Pass(&top);
    }
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count() / rounds;
}

} // namespace

// Knobs_bench.cpp.
void RunKnobBenchmarks();
// Tables_bench.cpp.
void RunTableBenchmarks();
void RunStructureBenchmarks();
// The map editor's matrix and wave view (src/gui/Forms/SampleMapEditor, which adds them to this
// program).
void RunMatrixBenchmarks();
void RunWaveLoopBenchmark();
// The browser (src/gui/Forms/Browser, which adds it to this program).
void RunBrowserBenchmarks();
// The snapshot window (src/gui/Forms/Snapshots, which adds it to this program).
void RunSnapshotBenchmarks();
#ifdef TESSORN_BENCH_TOOLBOX
// The toolbox (src/gui/Forms/Toolbars, a Windows library, which adds it to this program).
void RunToolboxBenchmark();
#endif

int main() {
    QX::GP::Region::initPool();
    constexpr int kViews = 500, kRounds = 20;
    const double ms = PaintSimpleViews(kViews, kRounds);
    std::printf("%d simple views painted whole: %.3f ms per pass\n", kViews, ms);
    RunKnobBenchmarks();
    RunDisplayBenchmark();
    RunWaveformBenchmark();
    RunTableBenchmarks();
    RunGraphBenchmark();
    RunXYBenchmark();
    RunStructureBenchmarks();
    RunMatrixBenchmarks();
    RunWaveLoopBenchmark();
    RunBrowserBenchmarks();
    RunSnapshotBenchmarks();
#ifdef TESSORN_BENCH_TOOLBOX
    RunToolboxBenchmark();
#endif
    constexpr int kBoxes = 100, kPasses = 1000;
    std::printf("layout pass over %d instrument boxes: %.4f ms (goal under 5 ms)\n", kBoxes,
                LayoutPasses(kBoxes, kPasses));
    QX::GP::Region::exitPool();
    return 0;
}
