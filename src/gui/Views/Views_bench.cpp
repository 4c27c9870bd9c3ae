// gui_bench: how long the panel views take to draw. Not a test: it prints figures.
// First figure: 500 simple views painted whole through the draw context into one picture.
#include "Common/Region_GP.h"
#include "Control_KGL.h"
#include "Init_KGL.h"
#include "Picture_UIA.h"
#include "TessornKGLControl.h"
#include "TessornKGLControlBase.h"
#include "ColourCells.h"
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

} // namespace

// Knobs_bench.cpp.
void RunKnobBenchmarks();

int main() {
    QX::GP::Region::initPool();
    constexpr int kViews = 500, kRounds = 20;
    const double ms = PaintSimpleViews(kViews, kRounds);
    std::printf("%d simple views painted whole: %.3f ms per pass\n", kViews, ms);
    RunKnobBenchmarks();
    QX::GP::Region::exitPool();
    return 0;
}
