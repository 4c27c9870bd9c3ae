// gui_bench figures of the knob views: 500 knobs of an ensemble redrawn whole, and one step of a
// knob drag on a locked panel (the mouse record through the form to the module's value, the
// notification back to the view and the repaint of what it marked).
#include "Common/Region_GP.h"
#include "CtrlData.h"
#include "CtrlView.h"
#include "CtrlViewData.h"
#include "DocumentAccess.h"
#include "Form_KGL.h"
#include "ModTestSupport_test.h"
#include "ModuleTypeId.h"
#include "PanelViewHooks.h"
#include "Picture_UIA.h"
#include "ResourcePictures.h"
#include "ResourceStream_KGL.h"
#include "SharedBmp.h"
#include "TInstr.h"
#include "TessornKGLControlContainer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// A panel on a form: the views' controls go on the form as a panel window puts them there.
class BenchPanel : public TessornKGLControlContainer {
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

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

// Prints the two figures.
void RunKnobBenchmarks() {
    if (const char* folder = std::getenv("TESSORN_KGL_RESOURCES")) QX::KGL::SetResourceFolder(folder);
    InstallPanelViewHooks();
    InstallResourcePictureReader();
    constexpr int kKnobs = 500, kPerMacro = 100, kColumns = 25, kSide = 56;
    {
        modtest::Tree tree;
        OwningInstrument(*tree.top)->SetPanelLocked(true);
        OwningInstrument(*tree.top)->DerivePanelColors();
        BenchPanel panel;
        panel.form.setSize({kColumns * kSide, (kKnobs / kColumns) * kSide});
        std::vector<TSModul*> knobs;
        TSModul* macro = nullptr;
        for (int i = 0; i < kKnobs; ++i) {
            if (i % kPerMacro == 0)
                macro = modtest::CreateThroughHistory(tree.ensemble, tree.top.get(), MT_Macro);
            TSModul* knob = modtest::CreateThroughHistory(tree.ensemble, macro, MT_Knob);
            CtrlViewData* record = ControlDataOf(*knob)->GetData(1);
            const int x = i % kColumns * kSide, y = i / kColumns * kSide;
            record->mArea = TArea(x, y, x, y);
            record->CreateViewIn(panel, 1);
            knob->SetControlStep(i % 128, true, false);
            knobs.push_back(knob);
        }
        QX::UIA::Picture picture;
        const QX::KGL::Size size = panel.form.getSize();
        picture.create(size.width, size.height);
        const QX::GP::Region whole(QX::KGL::Rect{0, 0, size.width, size.height});
        constexpr int kRounds = 20;
        const auto start = std::chrono::steady_clock::now();
        for (int round = 0; round < kRounds; ++round)
            panel.form.paint(picture, whole);
        const double redraw = Milliseconds(std::chrono::steady_clock::now() - start) / kRounds;
        std::printf("%d knobs redraw whole: %.3f ms per pass (goal under 16 ms)\n", kKnobs, redraw);

        // One drag step: a one-pixel move of the mouse on a pressed knob, then the paint of what
        // the value change marked dirty.
        CtrlView* view = ControlDataOf(*knobs[260])->GetData(1)->mpViewA;
        const TArea& g = view->GetGraphicArea();
        const TPoint at(view->GetPosition().x + (g.left + g.right) / 2,
                        view->GetPosition().y + (g.top + g.bottom) / 2);
        QX::UIA::MouseButtonEvent press{at.x, at.y, 0, 1, 1};
        panel.form.handleEvent(QX::UIA::kEventMouseButton, &press);
        panel.form.clearDirty();
        constexpr int kSteps = 2000;
        const auto dragStart = std::chrono::steady_clock::now();
        for (int step = 0; step < kSteps; ++step) {
            QX::UIA::MouseMoveEvent move{at.x, at.y - (step % 40), 0};
            panel.form.handleEvent(QX::UIA::kEventMouseMove, &move);
            QX::GP::Region dirty;
            if (panel.form.getDirtyRegion(dirty)) panel.form.paint(picture, dirty);
            panel.form.clearDirty();
        }
        const double drag = Milliseconds(std::chrono::steady_clock::now() - dragStart) / kSteps;
        QX::UIA::MouseButtonEvent release{at.x, at.y, 0, 1, 2};
        panel.form.handleEvent(QX::UIA::kEventMouseButton, &release);
        std::printf("one knob drag step: %.4f ms (goal under 0.5 ms)\n", drag);

        for (TSModul* knob : knobs)
            ControlDataOf(*knob)->GetData(1)->RemoveViews();
        tree.ensemble.GetUndoManager().Clear();
        tree.top->QueueVoiceMemoryRelease();
        tree.ensemble.ReleasePendingObjects();
    }
    TBmpManager::Clear();
}
