// gui_bench: how long the panel views take to draw. Not a test: it prints figures.
// First figure: 500 simple views painted whole through the draw context into one picture; then the
// ensemble panel's automatic layout: one pass over 100 boxes that all move.
#include "Common/Region_GP.h"
#include "Control_KGL.h"
#include "Init_KGL.h"
#include "Picture_UIA.h"
#include "TessornKGLControl.h"
#include "TessornKGLControlBase.h"
#include "ColourCells.h"
#include "EnsembleLayout.h"
#include "IDrawContext.h"
#include "ViewGeometry.h"

#include <chrono>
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

int main() {
    QX::GP::Region::initPool();
    constexpr int kViews = 500, kRounds = 20;
    const double ms = PaintSimpleViews(kViews, kRounds);
    std::printf("%d simple views painted whole: %.3f ms per pass\n", kViews, ms);
    RunKnobBenchmarks();
    constexpr int kBoxes = 100, kPasses = 1000;
    std::printf("layout pass over %d instrument boxes: %.4f ms (goal under 5 ms)\n", kBoxes,
                LayoutPasses(kBoxes, kPasses));
    QX::GP::Region::exitPool();
    return 0;
}
