#include "StructureViewHooks.h"

#include "DocumentAccess.h"
#include "ModView.h"
#include "StructViewBase.h"
#include "ViewCommands.h"
#include "WiringHooks.h"

namespace {

ModuleViewHooks gOtherPlace;

// The open structure window that shows the module's box.
StructViewBase* ParentWindowOf(const TSModul& module) {
    const TSModul* parent = ParentOf(module);
    return parent != nullptr ? StructViewBase::Of(*parent) : nullptr;
}

void PlaceBox(TSModul& module, int kind, int panel, TPoint position, bool last) {
    if (kind != ModuleViewHooks::kStructureBox) {
        if (gOtherPlace.place != nullptr) gOtherPlace.place(module, kind, panel, position, last);
        return;
    }
    StructViewBase* window = ParentWindowOf(module);
    TessornKGLControlBase* box = window != nullptr ? window->FindBoxOf(module) : nullptr;
    if (box != nullptr) window->MoveChild(box, position, last);
}

void ScrollWindow(TSModul& module, int kind, int panel, TPoint offset) {
    if (kind != ModuleViewHooks::kStructureBox) {
        if (gOtherPlace.scroll != nullptr) gOtherPlace.scroll(module, kind, panel, offset);
        return;
    }
    if (StructViewBase* window = ParentWindowOf(module)) window->ScrollContent(offset);
}

bool BoxPosition(const TSModul& module, TPoint& corner, TPoint& offset) {
    StructViewBase* window = ParentWindowOf(module);
    TessornKGLControlBase* box = window != nullptr ? window->FindBoxOf(module) : nullptr;
    if (box == nullptr) return false;
    const TArea rect = box->GetRect();
    corner = TPoint(rect.left, rect.top);
    offset = TPoint();
    return true;
}

} // namespace

StructureView* structurehooks::ShownStructureView(TSModul& structure) {
    return StructViewBase::Of(structure);
}

void structurehooks::HideViews(TSModul& module) {
    StructViewBase* window = ParentWindowOf(module);
    TessornKGLControlBase* box = window != nullptr ? window->FindBoxOf(module) : nullptr;
    if (box != nullptr) window->RemoveChild(box, true);
}

void structurehooks::ReleaseViews(TSModul& module) {
    StructViewBase* window = ParentWindowOf(module);
    if (window == nullptr) return;
    HideViews(module);
    window->CreateChildView(module);
}

void structurehooks::MakeBox(StructViewBase& view, TSModul& child) {
    ModView::MakeInWindow(view, child);
}

void InstallStructureViewHooks() {
    StructViewBase::SetBoxMaker(structurehooks::MakeBox);
    ModuleViewHooks hooks = GetModuleViewHooks();
    hooks.shownStructureView = structurehooks::ShownStructureView;
    hooks.releaseViews = structurehooks::ReleaseViews;
    hooks.hideViews = structurehooks::HideViews;
    hooks.boxPosition = BoxPosition;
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
