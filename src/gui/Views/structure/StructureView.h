// StructureView: the window view of a structure as the module model names it in its view hooks
// (ModuleViewHooks::shownStructureView, createPortView, createWireView): a window-view core whose
// children are the structure's module boxes and the wires between them. It adds what the port
// boxes and wires ask of their window; StructViewBase fills it in. A port box or a wire finds its
// window by walking up its containers (StructureViewOf). UI thread only.
#pragma once

#include "TArea.h"
#include "WindowViewCore.h"

#include <cstdint>

class ModViewPorts;
class TessornKGLControlBase;
class TessornKGLControlContainer;
class TInPort;
class TOutPort;
class TSModul;

namespace QX::UIA {
class WindowBase;
}

class StructureView : public WindowViewCore {
public:
    using WindowViewCore::WindowViewCore;

    // The container that holds the window's module boxes and wires (the window itself).
    TessornKGLControlContainer& GetBoxContainer() { return *this; }
    // Notes the wire between the two ports for deletion after the current event; the window
    // deletes each noted wire as one step "Delete Wire". Nothing here.
    virtual void QueueWireDeletion(TInPort* /*input*/, TOutPort* /*output*/) {}
    // The modifier keys held now (Shift 0x10000000, Ctrl 0x20000000, Alt 0x40000000); none by
    // default. A Ctrl-drag of a wire over a module box offers that box's ports.
    virtual int32_t GetModifierKeys() const { return 0; }
    // The platform window that shows the content; null without one (no drag can start then).
    QX::UIA::WindowBase* GetHostWindow() const;
    // The box of the module among the window's children; null when it has none here.
    virtual ModViewPorts* FindModuleBox(const TSModul& module);
};

// The structure window that holds the view, through its containers; null when there is none.
StructureView* StructureViewOf(const TessornKGLControlBase& view);
StructureView* StructureViewOf(TessornKGLControlContainer* container);
