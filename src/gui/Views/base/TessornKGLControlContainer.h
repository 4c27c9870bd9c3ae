// TessornKGLControlContainer: the list of child views that a window, a panel or a box view owns.
// It adds, removes, moves and resizes its children on the 4-pixel grid, fits a box around them,
// selects them with a rubber band, collects the selection and moves it as one undoable step. It
// does not own its children. The operations marked "owner" belong to the window, panel or box
// that owns the container; their defaults do nothing. UI thread only.
#pragma once

#include "TArea.h"

#include <cstdint>
#include <list>
#include <vector>

class ModulMoveCommand;
class TessornCmdHandler;
class TessornKGLControlBase;
class TSModul;

namespace QX::UIA {
class HPopupMenu;
}
namespace QX::KGL {
class PopupMenu;
}

// One line of a context menu: a text and a command id, or a separator (id -1, no text); a line
// with a sub-menu name goes into the sub-menu of that name, the lines of one sub-menu following
// each other.
struct ViewMenuLine {
    const char* text;
    int32_t id;
    const char* submenu = nullptr;
};

class TessornKGLControlContainer {
public:
    // Move states: a move has started, is being recorded, goes into the undo history; idle.
    enum MoveState : int32_t { kMoveStarted = 0, kMoveRecording = 1, kMoveToHistory = 2, kMoveIdle = 3 };

    TessornKGLControlContainer();
    // Deletes a move command that was never recorded; the children are not touched.
    virtual ~TessornKGLControlContainer();
    TessornKGLControlContainer(const TessornKGLControlContainer&) = delete;
    TessornKGLControlContainer& operator=(const TessornKGLControlContainer&) = delete;

    // Snaps the child's position (unless no-snap), appends it and becomes its container.
    virtual void AddChild(TessornKGLControlBase* view, bool redraw);
    // Clears the child's container and drops every list entry of it (none: only the container is
    // cleared).
    virtual void RemoveChild(TessornKGLControlBase* view, bool redraw);
    virtual void MoveChild(TessornKGLControlBase* view, const TPoint& position, bool redraw);
    virtual void MoveMovableChildren(const TPoint& delta, bool redraw);
    // No snapping.
    virtual void ResizeChild(TessornKGLControlBase* view, const TPoint& size, bool redraw);
    virtual void SetChildRect(TessornKGLControlBase* view, const TArea& rect, bool redraw);
    // RefreshHook of every child with an automation index; containers without one are descended.
    virtual void RefreshChildren();
    // Owner: moves the selected views by a delta during a drag.
    virtual void MoveSelection(const TPoint& /*delta*/, bool /*snap*/) {}
    // Owner: ends a drag (the owner closes the move with EndMove).
    virtual void EndDrag() {}
    // Owner: the container's top-left in its parent's coordinates.
    virtual void GetOrigin(TPoint& out) const { out = TPoint(); }
    virtual void GetExtent(TPoint& out) const { out = TPoint(); }
    virtual void GetFormPosition(TPoint& out) const { out = TPoint(); }
    virtual void GetArea(TArea& out) const { out = TArea(); }
    // Rounds the absolute value of each coordinate down to the grid, keeping the sign.
    virtual void SnapPoint(TPoint& point) const;
    // Owner: requests to the box that the container belongs to.
    virtual void BoxMoveTo(const TPoint& /*position*/) {}
    virtual void BoxSetSize(const TPoint& /*size*/) {}
    virtual void SetFormPosition(const TPoint& /*position*/) {}
    virtual void BoxSetRect(const TArea& /*rect*/) {}
    virtual void BoxNotify(int32_t /*code*/) {}
    virtual void RequestLayout() {}
    // Owner: pops the menu up at a point in container coordinates (negative: at the pointer).
    virtual int32_t ShowMenu(QX::UIA::HPopupMenu* /*menu*/, TessornCmdHandler* /*handler*/, int32_t /*x*/,
                             int32_t /*y*/) {
        return 0;
    }
    // Owner: pops the form library's menu up at a point in container coordinates (negative: at the
    // pointer), the handler enabling and checking its items (phases 1 and 2); the chosen command
    // id, -1 for none.
    virtual int32_t ShowFormMenu(QX::KGL::PopupMenu* /*menu*/, TessornCmdHandler* /*handler*/, int32_t /*x*/,
                                 int32_t /*y*/) {
        return -1;
    }
    // Owner: pops a menu of lines up at a point in container coordinates (negative: at the pointer),
    // the handler enabling and checking its items; the chosen command id, -1 for none. Hosts
    // without sub-menus show the lines in one menu, a separator between two sub-menus'
    // lines (ShowFormMenu).
    virtual int32_t ShowMenuTree(const std::vector<ViewMenuLine>& lines, TessornCmdHandler* handler,
                                 int32_t x, int32_t y);
    // Owner: before a left press selects or drags a child.
    virtual void BeginClick() {}
    virtual void OfferHoverView(TessornKGLControlBase* /*view*/) {}
    virtual void ReleaseHoverView() {}
    // Owner: false when a child took a right press, so it is no click on the background.
    virtual void SetBackgroundClick(bool /*background*/) {}
    virtual void SetPendingDelete(bool pending) { mPendingDelete = pending; }
    virtual bool AcceptsAreaSelection() const { return false; }
    // The rubber band: children in the area are selected and their modules leave the kept list;
    // the others are deselected unless their module is kept.
    virtual void SelectInArea(const TArea& area, std::vector<TSModul*>& kept);
    virtual void OffsetChildren(const TPoint& delta);
    virtual bool IsCollectionRoot() const { return false; }
    // Fits the box around its children (fit flag set, no walk under way).
    virtual void UpdateLayout();
    // Moves the selected children (and, with recurse, those of unselected child containers) by the
    // delta and records the move; changed tells whether the move goes into the undo history.
    // Answers whether any child moved.
    virtual bool MoveSelectedChildren(const TPoint& delta, bool snap, bool recurse, bool* changed);
    // Records a move that goes into the undo history as one step "Move Module" (with the moves of
    // the child containers) and returns to idle. An exception on the way rolls the step back,
    // closes the group, puts the views of the move back and passes on.
    virtual void EndMove();
    // Owner: may add its own entry for the moved child to the move command (GetMoveCommand); true
    // makes the move go into the undo history.
    virtual bool RecordMovedChild(TessornKGLControlBase* /*view*/) { return false; }

    // Selected, selectable children (through nested containers) not selected only through others;
    // each adds its share to counts. The one view when exactly one is counted (else none).
    int32_t CountSingleSelected(TessornKGLControlBase** single, int32_t* counts);
    void CollectSelectedModules(std::vector<TSModul*>& modules, bool stopAtRoot);
    void CollectModulesWithData(std::vector<TSModul*>& modules);
    // The union of the children's non-empty rectangles but except's, the margins taken off each
    // edge; empty without any.
    void BoundingRectOfChildren(TArea& out, const TessornKGLControlBase* except) const;
    void BeginWalk() { ++mWalkDepth; }
    void EndWalk(bool redraw);

    void SetFit(bool fit) { mFit = fit; }
    void SetKeepOrigin(bool keep) { mKeepOrigin = keep; }
    void SetNoSnap(bool noSnap) { mNoSnap = noSnap; }
    void SetMargins(const TArea& margins) { mMargins = margins; }
    bool GetFit() const { return mFit; }
    bool GetKeepOrigin() const { return mKeepOrigin; }
    bool GetPendingDelete() const { return mPendingDelete; }
    bool GetNoSnap() const { return mNoSnap; }
    // Left, top, right and bottom margins.
    const TArea& GetMargins() const { return mMargins; }
    int32_t GetWalkDepth() const { return mWalkDepth; }
    const std::list<TessornKGLControlBase*>& GetChildren() const { return mChildren; }
    int32_t GetChildCount() const { return static_cast<int32_t>(mChildren.size()); }
    int32_t GetMoveState() const { return mMoveState; }
    ModulMoveCommand* GetMoveCommand() const { return mpMoveCommand; }

private:
    // The rubber band's walk, also through nested containers.
    void SelectChildrenInArea(const TArea& area, std::vector<TSModul*>& kept);
    void EndChildMoves();
    int32_t CountSelected(TessornKGLControlBase*& last, int32_t* counts);

    bool mFit = false;
    bool mKeepOrigin = false;
    bool mPendingDelete = false;
    bool mNoSnap = false;
    TArea mMargins;
    int32_t mWalkDepth = 0;
    std::list<TessornKGLControlBase*> mChildren;
    int32_t mMoveState = kMoveIdle;
    ModulMoveCommand* mpMoveCommand = nullptr;
};

// Keeps a walk over the container's children open for a scope, also when an exception passes.
class ContainerWalk {
public:
    explicit ContainerWalk(TessornKGLControlContainer& container) : mContainer(container) {
        container.BeginWalk();
    }
    ~ContainerWalk() { mContainer.EndWalk(false); }
    ContainerWalk(const ContainerWalk&) = delete;
    ContainerWalk& operator=(const ContainerWalk&) = delete;

private:
    TessornKGLControlContainer& mContainer;
};
