/*
 * Connects the model's port and wire view hooks to the views of the structure window.
 * InstallWiringHooks stores the functions, and the model then calls them to make, place, redraw
 * and remove views, while the box and wire views do the actual work. A port view needs its
 * module's box in the window first, and a wire view must not be used once it has been removed.
 */
#include "WiringHooks.h"

#include "DocumentAccess.h"
#include "ModViewPorts.h"
#include "PortView.h"
#include "StructureView.h"
#include "TInPort.h"
#include "TOutPort.h"
#include "TessornKGLControlContainer.h"
#include "ViewCommands.h"
#include "WindowViewCore.h"
#include "WireView.h"

namespace {

PortView* CreatePortViewHook(StructureView& view, TSModul& module, bool input, int index, int inputs,
                             int outputs) {
    ModViewPorts* box = view.FindModuleBox(module);
    if (box == nullptr) return nullptr;
    if (input) {
        TInPort* port = InputOf(module, index);
        if (port == nullptr) return nullptr;
        // A repeated request gets the view the port already has, so the box is not given a second
        // one.
        if (port->mpView != nullptr) return port->mpView;
        InPortView* created = InPortView::Create(port, *box, port->GetDefinition());
        box->AddInPortView(created);
        created->Layout(inputs, outputs);
        return created;
    }
    TOutPort* port = OutputOf(module, index);
    if (port == nullptr) return nullptr;
    if (port->mpView != nullptr) return port->mpView;
    OutPortView* created = OutPortView::Create(port, *box, port->GetDefinition());
    box->AddOutPortView(created);
    created->Layout(inputs, outputs);
    return created;
}

WireView* CreateWireViewHook(StructureView& view, Wire& wire) {
    return CreateWireViewIn(view, wire);
}

void PlaceWireViewHook(WireView& view) {
    view.UpdatePosition();
}

void DrawWireSelectedHook(WireView& view, bool selected) {
    if (selected)
        view.RaiseLine();
    else
        view.LowerLine();
    view.GetControl().invalidate(0);
}

// Redraws within the present rectangle; PlaceWireViewHook is the one that computes it anew.
int UpdateWireViewHook(WireView& view, int32_t /*a*/, int32_t /*b*/) {
    view.GetControl().invalidate(0);
    return 0;
}

// Frees the view once on each path, so it must come from new, as in CreateWireViewIn. After
// RemoveChild the view may already be gone, which is why the container's type decides about the
// delete.
void RemoveWireViewHook(WireView& view) {
    TessornKGLControlContainer* container = view.GetContainer();
    if (container == nullptr) {
        delete &view;
        return;
    }
    // A window's form deletes the controls it takes off; other containers only list them.
    const bool deletedByContainer = dynamic_cast<WindowViewCore*>(container) != nullptr;
    container->RemoveChild(&view, true);
    if (!deletedByContainer) delete &view;
}

} // namespace

void InstallWiringHooks(ModuleViewHooks& hooks) {
    hooks.createPortView = CreatePortViewHook;
    hooks.createWireView = CreateWireViewHook;
    hooks.placeWireView = PlaceWireViewHook;
    hooks.drawWireSelected = DrawWireSelectedHook;
    hooks.updateWireView = UpdateWireViewHook;
    hooks.removeWireView = RemoveWireViewHook;
}
