// The undoable commands that change where and whether a module is shown, not what it computes:
// moving module boxes and panel controls, showing and hiding a module in the open panels and the
// structure view, and the ensemble's automatic panel layout.
//
// The views themselves belong to the panel and structure editors, which install their operations
// here (ModuleViewHooks); until they do, the commands keep their records and change nothing on
// screen, and ports and wires have no views.
#pragma once

#include "BaseCommand.h"
#include "TArea.h"

#include <vector>

class CtrlView;
class CtrlViewData;
class ModView;
class PortView;
class StructureView;
class TessornKGLControlContainer;
class TEnsemble;
class TSModul;
class Wire;
class WireView;

// What the view layer does for the commands; a null member is a view that does not exist.
struct ModuleViewHooks {
    // Kinds of moved views.
    static constexpr int kControlView = 0;  // the module's control on a panel (panel 1 A, 2 B)
    static constexpr int kStructureBox = 2; // the module's box in its parent's structure view

    // Places the view (the size stays). Called for every entry of a pass, the last one last.
    void (*place)(TSModul& module, int kind, int panel, TPoint position, bool last) = nullptr;
    // Scrolls the panel (kind 0) or the structure view (kind 2) that shows the module by the offset,
    // once per pass.
    void (*scroll)(TSModul& module, int kind, int panel, TPoint offset) = nullptr;
    // The module's structure box is dropped so that the structure view makes it anew (its panel
    // controls are made anew by its holder, ICtrlData::ShowBoth, before this is called).
    void (*releaseViews)(TSModul& module) = nullptr;
    // The module's structure box is hidden (its panel controls are already removed by its holder,
    // ICtrlData::HideBoth).
    void (*hideViews)(TSModul& module) = nullptr;
    // The top-left corner of the module's structure box and the offset that the parent structure's
    // view gives it; false when the module has no box.
    bool (*boxPosition)(const TSModul& module, TPoint& corner, TPoint& offset) = nullptr;
    // The ensemble panel view of the top structure lays itself out again.
    void (*applyLayout)(TEnsemble& ensemble) = nullptr;

    // --- Ports and wires in a structure view ---

    // The structure view that shows the structure (the one its view data names); null when the
    // structure is not shown.
    StructureView* (*shownStructureView)(TSModul& structure) = nullptr;
    // Makes the view of the module's input (input true) or output at index, placed by the module's
    // input and output counts, and adds it to the structure view; null when none was made.
    PortView* (*createPortView)(StructureView& view, TSModul& module, bool input, int index, int inputs,
                                int outputs) = nullptr;
    // Makes the drawn wire of the wire and adds it to the structure view, visible; null when none
    // was made.
    WireView* (*createWireView)(StructureView& view, Wire& wire) = nullptr;
    // The drawn wire recomputes its line between its two port views.
    void (*placeWireView)(WireView& view) = nullptr;
    // The drawn wire redraws itself in the selected or the normal state.
    void (*drawWireSelected)(WireView& view, bool selected) = nullptr;
    // Passes an update request to the drawn wire; its answer.
    int (*updateWireView)(WireView& view, int32_t a, int32_t b) = nullptr;
    // Takes the drawn wire out of its structure view and destroys it.
    void (*removeWireView)(WireView& view) = nullptr;

    // --- Module boxes in a structure view (ModViewData) ---

    // Makes the module's box in the structure view at the rectangle, adds it to the view, has it
    // make its port views and the views of its wires, and draws it whole; null when none was made.
    ModView* (*createBox)(StructureView& view, TSModul& module, const TArea& rect) = nullptr;
    // A redraw code to the box (0: every flag); the box's answer.
    int32_t (*notifyBox)(ModView& box, int32_t code) = nullptr;
    // Moves the box to the point (its size stays); nothing when it is there.
    void (*moveBox)(ModView& box, TPoint position) = nullptr;
    // Takes the box out of its container and deletes it; its detaching calls
    // ModViewData::DetachViews.
    void (*removeBox)(ModView& box) = nullptr;
    // The box makes the port views it lacks and places them again.
    void (*rebuildBoxPorts)(ModView& box) = nullptr;
    // The box makes the missing views of its wires in the structure view.
    void (*createBoxWires)(ModView& box, StructureView& view) = nullptr;
    // The box lays itself out again.
    void (*refreshBox)(ModView& box) = nullptr;
    // The box leaves the selected layer (a module that is deselected).
    void (*lowerBox)(ModView& box) = nullptr;

    // --- Panel controls ---
    // A panel-control record (CtrlViewData) keeps the one or two views that show it (view A, view
    // B) and reaches them only through these; without them a record has no views.

    // Makes the view of the record's kind in the container for the panel: links it as the record's
    // view A (view B when A exists), gives it the record's rectangle, adds it to the container,
    // creates the views of the children that a box holds (CtrlViewData::CreateChildViews) and
    // brings it up to the module's value. Answers the view's refresh hook; 0 when the kind has no
    // view.
    int32_t (*createViewIn)(CtrlViewData& record, TessornKGLControlContainer& container,
                            int32_t panel) = nullptr;
    // Takes the view off its container and deletes it; its detaching unlinks it from the record
    // (view B becomes view A when A goes).
    void (*destroyView)(CtrlView& view) = nullptr;
    // A change notification (the codes of CtrlView::Notify); the view's answer.
    int32_t (*notifyView)(CtrlView& view, int32_t code) = nullptr;
    // The view's rectangle in the coordinates of its container.
    TArea (*viewRect)(const CtrlView& view) = nullptr;
    // Gives the view the rectangle, or moves it to the point keeping its size, through its
    // container without redrawing it (SetChildRect, MoveChild); directly without a container.
    void (*setViewRect)(CtrlView& view, const TArea& rect) = nullptr;
    void (*moveView)(CtrlView& view, TPoint position) = nullptr;
    // The view's control lays itself out and the view's container is asked for a layout.
    void (*relayoutView)(CtrlView& view) = nullptr;
    // The bounding rectangle of the children of the view's container (BoundingRectOfChildren, the
    // margins taken off); false without a container.
    bool (*containerBounds)(const CtrlView& view, TArea& bounds) = nullptr;
    // A box (an instrument's or macro's view) makes the views of its children anew and lays itself
    // out (show), or removes them without redrawing and marks itself as being rebuilt (hide).
    void (*showBoxChildren)(CtrlView& box, bool show) = nullptr;
    // The widths of the label, graphic and value areas of the record's control as a temporary view
    // of its kind lays them out (a hidden part is 0 wide); false when the kind has no view.
    bool (*controlPartWidths)(CtrlViewData& record, int32_t& label, int32_t& graphic,
                              int32_t& value) = nullptr;
    // The container that holds the children's controls of a box (an instrument's or macro's view,
    // its AsContainer); null for the views of other kinds.
    TessornKGLControlContainer* (*boxContainer)(CtrlView& box) = nullptr;
};

ModuleViewHooks SetModuleViewHooks(const ModuleViewHooks& hooks);
const ModuleViewHooks& GetModuleViewHooks();

// The view of the module's input (input true) or output at index in the structure view, placed by
// the module's input and output counts; null without a view layer.
PortView* CreatePortView(StructureView& view, TSModul& module, bool input, int index);

// One moved view.
struct ModuleMoveEntry {
    TSModul* module = nullptr;
    TPoint start;
    TPoint target;    // (0, 0) until set
    int32_t kind = 0; // ModuleViewHooks kinds; kind 1 is accepted and changes nothing
    int32_t panel = 0;
    bool targetSet = false;
};

// A drag of views, recorded by the view that carried it out: undo puts every view back where it
// started (scrolling back what the view scrolled during the drag).
class ModulMoveCommand : public BaseCommand {
public:
    // Name "Move Module".
    ModulMoveCommand();

    void Do() override {}
    void Undo() override { Apply(false); }
    void OnDiscard() override { mEntries.clear(); }

    void AddEntry(TSModul* module, int32_t kind, int32_t panel, TPoint start);
    // The target of the first entry of the module.
    void SetNewPosition(TSModul* module, TPoint position);
    // How far the view scrolled while moving.
    void AddOffset(TPoint offset);

    const std::vector<ModuleMoveEntry>& GetEntries() const { return mEntries; }
    TPoint GetTotalOffset() const { return mTotalOffset; }

protected:
    // Places every entry's view at its start (the offset negated) or at its target (the offset as
    // recorded); the offset is passed to the views once per pass.
    void Apply(bool toTarget);

    std::vector<ModuleMoveEntry> mEntries;
    TPoint mTotalOffset;
    bool mOffsetApplied = true;
};

// The redo half of a recorded drag: moves the views to their targets.
class ModulMoveRedoCommand : public ModulMoveCommand {
public:
    explicit ModulMoveRedoCommand(const ModulMoveCommand& move);
    void Do() override { Apply(true); }
    void Undo() override {}
};

// Shows a module in the open panels and the structure view; with place, the positions recorded
// when the command enters the history are applied, so that undo puts everything back.
class ShowInVisibleViewsCommand : public BaseCommand {
public:
    ShowInVisibleViewsCommand(TSModul* module, bool place, bool visible);

    void Do() override { Show(); }
    void Undo() override { Hide(); }
    void OnRecord() override { RecordPositions(); }

    const ModulMoveCommand& GetStructureMove() const { return mStructureMove; }
    const ModulMoveCommand& GetPanelMove(int panel) const { return panel == 2 ? mPanelBMove : mPanelAMove; }

protected:
    void Show();
    void Hide();
    void RecordPositions();

private:
    // The embedded moves are never recorded by themselves.
    class Move : public ModulMoveCommand {
    public:
        using ModulMoveCommand::Apply;
    };
    Move mPanelAMove;
    Move mPanelBMove;
    Move mStructureMove;
    TSModul* mpModule;
    bool mPlace;
    bool mPanelAShown = false;
    bool mPanelBShown = false;
    bool mVisible;
};

class RemoveFromVisibleViewsCommand : public ShowInVisibleViewsCommand {
public:
    RemoveFromVisibleViewsCommand(TSModul* module, bool place, bool visible);
    void Do() override { Hide(); }
    void Undo() override { Show(); }
};

// Switches the ensemble's automatic panel layout; undo switches to the opposite.
class AutomaticLayoutCommand : public BaseCommand {
public:
    // Name "Automatic Layout".
    AutomaticLayoutCommand(TEnsemble* ensemble, bool on);
    void Do() override { Apply(mOn); }
    void Undo() override { Apply(!mOn); }

private:
    void Apply(bool on);
    TEnsemble* mpEnsemble;
    bool mOn;
};
