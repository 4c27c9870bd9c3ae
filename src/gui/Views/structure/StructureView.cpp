/*
 * Links port boxes and wires to the structure window around them, by casting the box container to
 * a window core, scanning its children or climbing outward through containers.
 */
#include "StructureView.h"

#include "FormManager_KGL.h"
#include "ModViewPorts.h"
#include "TessornKGLControlBase.h"
#include "TessornKGLControlContainer.h"
#include "WindowViewCore.h"

void StructureView::SetWireDragEnd(const TPoint& point) {
    if (auto* window = dynamic_cast<WindowViewCore*>(&GetBoxContainer())) window->SetWireDragEnd(point);
}

QX::UIA::WindowBase* StructureView::GetHostWindow() {
    auto* window = dynamic_cast<WindowViewCore*>(&GetBoxContainer());
    // A container that is no window core, or a core without a form manager, gives null rather than
    // a failure.
    QX::KGL::FormManager* manager = window != nullptr ? window->GetHostFormManager() : nullptr;
    return manager != nullptr ? manager->getWindow() : nullptr;
}

ModViewPorts* StructureView::FindModuleBox(const TSModul& module) {
    for (TessornKGLControlBase* child : GetBoxContainer().GetChildren()) {
        if (child == nullptr || child->GetModule() != &module) continue;
        // A child can carry the module without owning port boxes, so a failed cast continues the
        // search.
        if (auto* box = dynamic_cast<ModViewPorts*>(child)) return box;
    }
    return nullptr;
}

StructureView* StructureViewOf(TessornKGLControlContainer* container) {
    // A container is either a window's content or a box, which is a view in a container itself.
    while (container != nullptr) {
        if (auto* view = dynamic_cast<StructureView*>(container)) return view;
        // From a port box inside a module box, the first pass steps from that box to its
        // container, and the second returns the window.
        auto* box = dynamic_cast<TessornKGLControlBase*>(container);
        container = box != nullptr ? box->GetContainer() : nullptr;
    }
    return nullptr;
}

StructureView* StructureViewOf(const TessornKGLControlBase& view) {
    return StructureViewOf(view.GetContainer());
}
