// TessornKGLControlBase: the base of every view that a panel or a structure window shows (panel
// controls, instrument and macro boxes, module boxes, ports, wires). A view shows one model object
// through one control of the form library: its position, size and rectangle are the control's
// (container coordinates, right and bottom exclusive). The base snaps positions to the 4-pixel
// grid, hit-tests, selects with the mouse, drags the selection through the container that holds it
// and routes the form library's events to the overridable operations below. UI thread only.
#pragma once

#include "DragDrop_UIA.h"
#include "Events_UIA.h"
#include "TArea.h"
#include "TShared.h"
#include "TStr.h"
#include "TessornCmdHandler.h"

#include <cstdint>

class IDrawContext;
class TessornKGLControlContainer;
class TSModul;

namespace QX::KGL {
class Control;
}
namespace QX::UIA {
class Picture;
}
namespace QX::GP {
class Region;
}

class TessornKGLControlBase : public TShared, public TessornCmdHandler {
public:
    // Hit-test codes. Any code whose low 31 bits are all set asks for the whole view.
    static constexpr int32_t kHitWhole = -1;
    static constexpr int32_t kHitSelect = 0x10000;
    static constexpr int32_t kHitRightPress = 0x20000;
    static constexpr int32_t kHitDrag = 0x40000;
    // The grid that positions snap to.
    static constexpr int32_t kGrid = 4;

    // The module is shown, not owned.
    explicit TessornKGLControlBase(TSModul* module);
    // Does not take the view out of its container: Destroy or RemoveChild does that before.
    ~TessornKGLControlBase() override;
    TessornKGLControlBase(const TessornKGLControlBase&) = delete;
    TessornKGLControlBase& operator=(const TessornKGLControlBase&) = delete;

    // The form-library control that shows the view (the templates supply it).
    virtual QX::KGL::Control& GetControl() = 0;
    // The view's own child container; none by default.
    virtual TessornKGLControlContainer* AsContainer() { return nullptr; }
    // Through the container (MoveChild, ResizeChild, SetChildRect, redrawing) when there is one;
    // otherwise the control's rectangle is set directly.
    virtual void MoveTo(const TPoint& position);
    virtual void SetSize(const TPoint& size);
    virtual void SetRect(const TArea& rect);
    // Whether the view moves when all movable children of its container move.
    virtual bool IsMovable() const { return true; }
    // Whether a right-button release opens the view's context menu.
    virtual bool OpensMenuOnRelease() const { return false; }
    // The host-automation parameter index of the view's control; -1 for none.
    virtual int32_t GetAutomationIndex(bool /*forHost*/) const { return -1; }
    // Called once the view and its children exist, and by the container's RefreshChildren.
    virtual void RefreshHook() {}
    // A change notification; the view's answer.
    virtual int32_t Notify(int32_t /*code*/) { return 0; }
    // The container changed the view's rectangle.
    virtual void OnGeometryChanged(bool /*now*/) {}
    virtual void SetSelected(bool select, bool exclusive) = 0;
    virtual bool IsSelected() const = 0;
    // True for a view that counts as selected only through the objects it joins.
    virtual bool IsSelectedThroughOthers() const { return false; }
    // True when the view may not be dragged.
    virtual bool IsLocked() const = 0;
    // Draws the view in its own coordinates ((0, 0) its top-left corner).
    virtual void Draw(IDrawContext& context, const TArea& update) = 0;
    // Called after a click changed the selection.
    virtual void SelectObject() = 0;
    // A text about the view for a hint; false when there is none.
    virtual bool GetInfoText(TStr& /*text*/, int32_t /*kind*/) { return false; }
    // The base answers only kHitWhole: the point inside the view. With relative false the point is
    // in container coordinates.
    virtual bool HitTest(int32_t code, const TPoint& point, bool relative) const;
    // The rubber-band test: both rectangles non-empty and overlapping.
    virtual bool IsInArea(const TArea& area) const;
    // Opens the view's context menu at a point in container coordinates.
    virtual int32_t ContextMenu(const TPoint& /*point*/) { return 0; }
    // Adds the view's share to the three counters of a selection menu.
    virtual void CountForMenu(int32_t* /*counts*/) {}
    // The container's SnapPoint; without a container the two low bits are cleared.
    virtual void SnapPosition(TPoint& point) const;
    // The mouse handlers take the event record with the point in view coordinates; nonzero when
    // handled.
    virtual int32_t OnLeftDown(QX::UIA::MouseButtonEvent& event);
    virtual int32_t OnLeftUp(QX::UIA::MouseButtonEvent& event);
    virtual int32_t OnLeftDoubleClick(QX::UIA::MouseButtonEvent& /*event*/) { return 0; }
    virtual int32_t OnRightDown(QX::UIA::MouseButtonEvent& event);
    virtual int32_t OnMouseMove(QX::UIA::MouseMoveEvent& event);
    virtual int32_t OnKeyDown(QX::UIA::KeyEvent& /*event*/) { return 0; }
    virtual int32_t OnKeyUp(QX::UIA::KeyEvent& /*event*/) { return 0; }
    virtual int32_t OnChar(QX::UIA::CharEvent& /*event*/) { return 0; }
    virtual int32_t OnDragOver(QX::UIA::DragDropEvent& /*event*/) { return 0; }
    virtual int32_t OnDrop(QX::UIA::DragDropEvent& /*event*/) { return 0; }
    virtual int32_t OnDragFeedback(QX::UIA::DragDropShortEvent& /*event*/) { return 0; }
    virtual int32_t OnDragLeave(QX::UIA::DragDropShortEvent& /*event*/) { return 0; }
    virtual int32_t OnDragEnd(QX::UIA::DragDropShortEvent& /*event*/) { return 0; }
    // Ends a drag whose mouse grab was taken away.
    virtual int32_t OnFocusLost();
    // Called before the view is taken off its form and its data.
    virtual void Detach() {}
    virtual void SetContainer(TessornKGLControlContainer* container) { mpContainer = container; }

    // The command and menu events first (TessornCmdHandler), then mouse, key, drag and focus
    // events to the handlers above.
    int32_t HandleUiEvent(int32_t event, void* data) override;

    TPoint GetPosition() const;
    TPoint GetSize() const;
    TArea GetRect() const;
    // The control's paint: Draw through a draw context once per rectangle of the update region,
    // clipped to it, the view's top-left at (0, 0). The picture's origin and clip are restored.
    bool Paint(QX::UIA::Picture& picture, const QX::GP::Region& update);
    // RemoveChild (this, true) on the container; without a container the view deletes itself.
    void Destroy();

    const QX::KGL::Control& GetControl() const {
        return const_cast<TessornKGLControlBase*>(this)->GetControl();
    }
    TSModul* GetModule() const { return mpModule; }
    TessornKGLControlContainer* GetContainer() const { return mpContainer; }
    // An arrow key (the form library's codes 0x81 to 0x84) moves the container's selection by 4
    // pixels, 40 with Ctrl, as one step of the history; 1 for an arrow key, 0 for any other.
    int32_t MoveSelectionByArrowKey(int32_t keyValue);
    bool IsBox() const { return mBox; }
    bool IsSelectable() const { return mSelectable; }
    bool IsDragging() const { return mDragging; }
    const TPoint& GetRightClickPoint() const { return mRightClickPoint; }
    const TPoint& GetDragAnchor() const { return mDragAnchor; }

protected:
    void SetBox(bool box) { mBox = box; }
    void SetSelectable(bool selectable) { mSelectable = selectable; }

private:
    TSModul* mpModule;
    bool mBox = false;
    bool mSelectable = false;
    TPoint mRightClickPoint;
    TessornKGLControlContainer* mpContainer = nullptr;
    bool mDragging = false;
    TPoint mDragAnchor;
};
