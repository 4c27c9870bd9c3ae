// gui_bench's structure windows: 500 modules in four macros of 125 Adders, each Adder's two inputs
// wired from the two Adders before it (in a ring: 1,000 wires), the four structure windows opened
// (boxes, port boxes and wire views made), redrawn whole, and one step of a drag of 50 selected
// boxes by one grid step (their wires laid anew) with the moved boxes painted again.
#include "Common/Region_GP.h"
#include "DocumentAccess.h"
#include "Form_KGL.h"
#include "ModTestSupport_test.h"
#include "ModView.h"
#include "ModuleTreeStream.h"
#include "ModuleTypeId.h"
#include "Picture_UIA.h"
#include "ProcessingTestSupport_test.h"
#include "StructView.h"
#include "StructureViewHooks.h"
#include "TSModul.h"
#include "TessornKGLControlBase.h"
#include "ViewGeometry.h"

#include <chrono>
#include <map>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

void RunStructureBenchmarks() {
    constexpr int kMacros = 4, kPerMacro = 125, kColumns = 10, kMoved = 50, kSteps = 100;
    InstallStructureViewHooks();
    proctest::Structure tree;
    std::vector<TSModul*> macros;
    std::map<const TSModul*, TPoint> places;
    int wires = 0;
    for (int m = 0; m < kMacros; ++m) {
        TSModul* macro = modtest::CreateThroughHistory(tree.ensemble, tree.top.get(), MT_Macro);
        std::vector<TSModul*> adders;
        for (int i = 0; i < kPerMacro; ++i) {
            TSModul* adder = modtest::CreateThroughHistory(tree.ensemble, macro, MT_Adder);
            while (InputCountOf(*adder) < 2)
                if (adder->AddPortBlock(InputCountOf(*adder), 1, 0, 0) == 0) break;
            // Its place in the structure: in its view data when it has one, and given to its box
            // when the window makes it.
            const TPoint place(8 + i % kColumns * 64, 8 + i / kColumns * 64);
            if (ModViewData* data = adder->GetModViewData())
                data->SetArea(TArea(place.x, place.y, place.x + 32, place.y + 48), false);
            places[adder] = place;
            adders.push_back(adder);
        }
        for (int i = 0; i < kPerMacro; ++i)
            for (int input = 0; input < 2 && input < InputCountOf(*adders[i]); ++input) {
                TSModul* from = adders[(i + kPerMacro - 1 - input) % kPerMacro];
                modtest::WireThroughHistory(tree.ensemble, from, 0, adders[i], input);
                ++wires;
            }
        macros.push_back(macro);
    }

    // Opened: the windows made with their boxes, port boxes and wires.
    std::vector<std::unique_ptr<StructView>> windows;
    auto start = std::chrono::steady_clock::now();
    for (TSModul* macro : macros) {
        windows.push_back(std::make_unique<StructView>(*macro, nullptr));
        windows.back()->CreateChildViews();
        for (TessornKGLControlBase* child : windows.back()->GetChildren())
            if (auto* box = dynamic_cast<ModView*>(child)) {
                const auto place = places.find(box->GetModule());
                if (place == places.end() || box->GetPosition() == place->second) continue;
                box->MoveTo(place->second);
                box->OnMoved();
            }
    }
    const double openMs = MsSince(start);
    int boxes = 0;
    for (const auto& window : windows)
        boxes += static_cast<int>(window->GetChildren().size());
    std::printf("%d structure windows of %d modules and %d wires opened (%d children): %.2f ms (goal under "
                "150 ms)\n",
                kMacros, kMacros * kPerMacro, wires, boxes, openMs);

    // Redrawn whole: every box (with its port boxes) and every wire painted through its own paint
    // into one picture of the content, as the window's repaint of its content does.
    QX::UIA::Picture picture;
    constexpr int kWidth = 8 + kColumns * 64, kHeight = 8 + (kPerMacro / kColumns + 1) * 64;
    picture.create(kWidth, kHeight);
    auto paintAll = [&](StructView& window) {
        for (TessornKGLControlBase* child : window.GetChildren())
            child->Paint(picture, QX::GP::Region(ViewGeometry::ToRect(child->GetRect())));
    };
    constexpr int kRounds = 20;
    start = std::chrono::steady_clock::now();
    for (int round = 0; round < kRounds; ++round)
        for (const auto& window : windows)
            paintAll(*window);
    const double redrawMs = MsSince(start) / kRounds;
    // What the last window drew: the first box's top-left corner (its light edge) at (8, 8).
    const bool drawn = (picture.getPixel(8, 8) & 0xFFFFFFu) == (ModView::kLightEdge & 0xFFFFFFu);
    std::printf("the %d windows' boxes and wires painted: %.2f ms (goal under 16 ms)%s\n", kMacros, redrawMs,
                drawn ? "" : "; the first box did not show in the picture");

    // A drag step of 50 selected boxes of the first window, by one grid step right and back.
    StructView& first = *windows.front();
    int selected = 0;
    for (TessornKGLControlBase* child : first.GetChildren())
        if (selected < kMoved && dynamic_cast<ModView*>(child) != nullptr) {
            child->SetSelected(true, false);
            ++selected;
        }
    // The window's form collects what each step uncovers; its repaint takes that region after every
    // step (and took it after the window was drawn whole), so it starts empty here and is taken
    // after each step as the repaint does.
    QX::KGL::Form* form =
        first.GetChildren().empty() ? nullptr : first.GetChildren().front()->GetControl().getForm();
    QX::GP::Region dirty;
    if (form != nullptr) form->clearDirty();
    start = std::chrono::steady_clock::now();
    for (int step = 0; step < kSteps; ++step) {
        bool changed = false;
        const TPoint delta(step % 2 == 0 ? TessornKGLControlBase::kGrid : -TessornKGLControlBase::kGrid, 0);
        first.MoveSelectedChildren(delta, true, false, &changed);
        if (form != nullptr) form->getDirtyRegion(dirty);
        for (TessornKGLControlBase* child : first.GetChildren())
            if (child->IsSelected())
                child->Paint(picture, QX::GP::Region(ViewGeometry::ToRect(child->GetRect())));
    }
    std::printf(
        "a drag step of %d boxes with their wires, the boxes painted again: %.3f ms (goal under 2 ms)\n",
        selected, MsSince(start) / kSteps);

    windows.clear();
    tree.ensemble.GetUndoManager().Clear();
}
