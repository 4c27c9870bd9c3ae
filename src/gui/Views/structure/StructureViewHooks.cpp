#include "StructureViewHooks.h"

#include "DocumentAccess.h"
#include "ModView.h"
#include "ModViewData.h"
#include "StructViewBase.h"
#include "TSModul.h"
#include "ViewCommands.h"
#include "WindowViewCore.h"
#include "WiringHooks.h"

namespace {

ModuleViewHooks gOtherPlace;

// The module's box while its parent's structure window shows it.
ModView* BoxOf(const TSModul& module) {
    const ModViewData* data = module.GetModViewData();
    return data != nullptr ? data->GetView() : nullptr;
}

void PlaceBox(TSModul& module, int kind, int panel, TPoint position, bool last) {
    if (kind != ModuleViewHooks::kStructureBox) {
        if (gOtherPlace.place != nullptr) gOtherPlace.place(module, kind, panel, position, last);
        return;
    }
    ModView* box = BoxOf(module);
    TessornKGLControlContainer* window = box != nullptr ? box->GetContainer() : nullptr;
    if (window != nullptr) window->MoveChild(box, position, last);
}

void ScrollWindow(TSModul& module, int kind, int panel, TPoint offset) {
    if (kind != ModuleViewHooks::kStructureBox) {
        if (gOtherPlace.scroll != nullptr) gOtherPlace.scroll(module, kind, panel, offset);
        return;
    }
    const TSModul* parent = ParentOf(module);
    if (StructViewBase* window = parent != nullptr ? StructViewBase::Of(*parent) : nullptr)
        window->ScrollContent(offset);
}

bool BoxPosition(const TSModul& module, TPoint& corner, TPoint& offset) {
    const ModView* box = BoxOf(module);
    if (box == nullptr) return false;
    const TArea rect = box->GetRect();
    corner = TPoint(rect.left, rect.top);
    offset = TPoint();
    return true;
}

// --- The boxes of the module model's view data ---

ModView* CreateBox(StructureView& view, TSModul& module, const TArea& /*rect: the data's own*/) {
    return ModView::MakeInWindow(view, module);
}

int32_t NotifyBox(ModView& box, int32_t code) {
    return box.Notify(code);
}

void MoveBox(ModView& box, TPoint position) {
    if (TessornKGLControlContainer* window = box.GetContainer())
        window->MoveChild(&box, position, true);
    else
        box.MoveTo(position);
}

void RemoveBox(ModView& box) {
    TessornKGLControlContainer* window = box.GetContainer();
    // The box lets go of its wires and its view data while it is whole.
    box.Detach();
    if (window == nullptr) {
        delete &box;
        return;
    }
    // A window's form deletes the controls it takes off; other containers only list them.
    const bool deletedByWindow = dynamic_cast<WindowViewCore*>(window) != nullptr;
    window->RemoveChild(&box, true);
    if (!deletedByWindow) delete &box;
}

void RebuildBoxPorts(ModView& box) {
    box.SyncPortViews();
}

void CreateBoxWires(ModView& box, StructureView& /*view: the box's own*/) {
    box.CreateMissingWireViews();
}

void RefreshBox(ModView& box) {
    if (box.IsSelected())
        box.RaiseBox();
    else
        box.LowerBox();
}

void LowerBox(ModView& box) {
    box.LowerBox();
}

} // namespace

StructureView* structurehooks::ShownStructureView(TSModul& structure) {
    return StructViewBase::Of(structure);
}

void structurehooks::HideViews(TSModul& module) {
    if (ModViewData* data = module.GetModViewData()) data->RemoveView();
}

void structurehooks::ReleaseViews(TSModul& module) {
    // The box goes; the view data makes it anew in the open window (ShowInParentWindow).
    HideViews(module);
}

void InstallStructureViewHooks() {
    ModuleViewHooks hooks = GetModuleViewHooks();
    hooks.shownStructureView = structurehooks::ShownStructureView;
    hooks.releaseViews = structurehooks::ReleaseViews;
    hooks.hideViews = structurehooks::HideViews;
    hooks.boxPosition = BoxPosition;
    hooks.createBox = CreateBox;
    hooks.notifyBox = NotifyBox;
    hooks.moveBox = MoveBox;
    hooks.removeBox = RemoveBox;
    hooks.rebuildBoxPorts = RebuildBoxPorts;
    hooks.createBoxWires = CreateBoxWires;
    hooks.refreshBox = RefreshBox;
    hooks.lowerBox = LowerBox;
    // Moves of other views keep their own operations.
    if (hooks.place != PlaceBox) {
        gOtherPlace.place = hooks.place;
        gOtherPlace.scroll = hooks.scroll;
        hooks.place = PlaceBox;
        hooks.scroll = ScrollWindow;
    }
    InstallWiringHooks(hooks);
    SetModuleViewHooks(hooks);
    ModView::InstallMenuFlagsQuery();
}
