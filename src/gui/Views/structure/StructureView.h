// StructureView: what a structure window does for the port boxes and wires it holds. The module
// model names this class in its view hooks (ModuleViewHooks::shownStructureView, createPortView,
// createWireView); the structure windows implement it beside their window base. A port box or a
// wire finds its window by walking up its containers (StructureViewOf). UI thread only.
#pragma once

#include "TArea.h"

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

class StructureView {
public:
    virtual ~StructureView() = default;

    // The container that holds the window's module boxes and wires (the window's content).
    virtual TessornKGLControlContainer& GetBoxContainer() = 0;
    // Notes the wire between the two ports for deletion after the current event; the window
    // deletes each noted wire as one step "Delete Wire" (FlushPendingWireDeletes).
    virtual void QueueWireDeletion(TInPort* input, TOutPort* output) = 0;

    // Moves the end of the rubber wire being dragged to the point (content coordinates): the
    // container's SetWireDragEnd when it is a window view; nothing otherwise.
    virtual void SetWireDragEnd(const TPoint& point);
    // The platform window that shows the content; null without one (no drag can start then).
    virtual QX::UIA::WindowBase* GetHostWindow();
    // The modifier keys held now (Shift 0x10000000, Ctrl 0x20000000, Alt 0x40000000); none by
    // default. A Ctrl-drag of a wire over a module box offers that box's ports.
    virtual int32_t GetModifierKeys() const { return 0; }
    // The box of the module among the container's children; null when it has none here.
    virtual ModViewPorts* FindModuleBox(const TSModul& module);
};

// The structure window that holds the view, through its containers; null when there is none.
StructureView* StructureViewOf(const TessornKGLControlBase& view);
StructureView* StructureViewOf(TessornKGLControlContainer* container);
