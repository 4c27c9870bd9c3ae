// WindowViewCore: what the panel and structure windows share of their scrollable view, apart from
// the platform window that hosts it (WindowView under Windows). It is at once the child container
// of the window's views, a command handler and the scrollable form whose content area holds the
// child views' controls. It fits the content around the children (keeping 8 pixels of margin and
// the view's top-left), runs the rubber-band selection with the left button, the context menus of
// the right button and the hover hints, draws the wire that the user drags from a port, turns the
// Delete key into the Delete command, handles the insert commands and "Optimize Window Size", and
// records moves of the child views as one undoable step "Move Module".
//
// The panel and structure views derive from it (through WindowView) and fill in the hooks: the
// press, double-click and menu operations, CanFrameSelect, RecordMovedChild, OnShown. What needs
// the platform window (the overlay drawing, the menu tracking, the pressed mouse buttons, the
// window's state and size) is reached through the platform hooks at the end, which do nothing here.
//
// Content coordinates are those of the child views; a content point p shows at view point
// p + scroll, where the scroll position is 0 or negative. UI thread only.
#pragma once

#include "DragDrop_UIA.h"
#include "ScrollableForm_KGL.h"
#include "TArea.h"
#include "TStr.h"
#include "TessornCmdHandler.h"
#include "TessornKGLControlContainer.h"

#include <cstdint>
#include <vector>

class TSModul;
class TTessorn;
class TessornKGLControlBase;
class UndoManager;

namespace QX::KGL {
class FormManager;
class PopupMenu;
class TextEditControl;
} // namespace QX::KGL
namespace QX::UIA {
class HPopupMenu;
}

// The payload of a wire dragged from a port: it knows where the wire starts, in the content
// coordinates of the view it is dragged over.
class WireDragData : public QX::UIA::DragDropData {
public:
    virtual TPoint GetWireStart() const = 0;
};

// The payload of module types dragged from a catalogue: the types in the order they were picked.
class ModuleTypesDragData : public QX::UIA::DragDropData {
public:
    std::vector<int32_t> types;
};

class WindowViewCore : public TessornKGLControlContainer,
                       public TessornCmdHandler,
                       public QX::KGL::ScrollableForm {
public:
    // The container's margins.
    static constexpr int32_t kMargin = 8;
    // Timer ticks before a requested hint shows, and between two refreshes of a shown hint.
    static constexpr int32_t kHintTicks = 12;
    static constexpr int32_t kHintControlId = 102234;
    // "Optimize Window Size", "&Delete", the insert ranges.
    static constexpr int32_t kOptimizeWindowSizeCommand = 1252;
    static constexpr int32_t kDeleteCommand = 1553;
    static constexpr int32_t kInsertModuleFirst = 5000;
    static constexpr int32_t kInsertModuleLast = 6999;
    static constexpr int32_t kInsertFileFirst = 8000;
    static constexpr int32_t kInsertFileLast = 11999;
    static constexpr int32_t kDeleteKey = 21;

    // The module (not owned) whose panel or structure the view shows; the controller may be null
    // (then the form has no resource manager, hints are off and the insert commands do nothing).
    WindowViewCore(TSModul& module, TTessorn* controller);
    // Removes a shown hint; the child views are not deleted here.
    ~WindowViewCore() override;
    WindowViewCore(const WindowViewCore&) = delete;
    WindowViewCore& operator=(const WindowViewCore&) = delete;

    // ---- children (the container's operations as the window does them) ----
    // A child with a control: the control gets the next control id and joins the form, then the
    // container adds the child.
    void AddChild(TessornKGLControlBase* child, bool redraw) override;
    // Forgets the hint source, the container removes the child, then its control leaves the form.
    void RemoveChild(TessornKGLControlBase* child, bool redraw) override;
    // The container's move of the selected children, recorded for undo.
    virtual void MoveSelected(const TPoint& offset, bool snap);
    // Ends a move as the undo step "Move Module" (nothing when it has ended already). An
    // exception on the way rolls the step back; the group is closed in every case.
    void EndMove() override;
    TPoint GetOrigin() const { return TPoint(0, 0); }
    // The content size.
    TPoint GetSize() const;
    // (0, 0, content width, content height).
    TArea GetRect() const;
    virtual void SetContentSize(const TPoint& size);
    // Makes the rectangle (content coordinates before the content moved its origin there) the
    // content, scrolled so that nothing moves on the screen.
    virtual void SetContentRect(const TArea& rect);
    virtual void Redraw(int32_t flags);
    // Shows the menu at the content point (at the mouse with a negative coordinate), its items
    // enabled and checked by the target; answers the chosen command without sending it (-1 for
    // none). The form library's menu is shown as the window's menu of the same items.
    virtual int32_t TrackPopupMenu(QX::UIA::HPopupMenu* menu, TessornCmdHandler* target, int32_t x,
                                   int32_t y);
    virtual int32_t TrackPopupMenu(QX::KGL::PopupMenu* menu, TessornCmdHandler* target, int32_t x, int32_t y);
    // Ends keyboard input into a control.
    virtual void ReleaseKeyTarget();
    // Only the first child that asks becomes the source; answers the source set before.
    virtual TessornKGLControlBase* SetHintSource(TessornKGLControlBase* child);
    virtual void ClearHintSource();
    virtual void SetOwnMenuOnRelease(bool own) { mOwnMenuOnRelease = own; }
    virtual bool CanFrameSelect() const { return true; }
    // Marks the content for a re-fit when the auto-fit flag is on (not while the children are
    // walked); answers the auto-fit flag.
    virtual bool ContentChanged();
    // Fits the content around the children: see the source.
    virtual void FitContent();
    // Moves the content's origin by the offset as a fit does (the children the other way, the
    // scroll position with it, so that nothing moves on the screen): what undoing or redoing a
    // move asks of the view that fitted its content during the move (ModuleViewHooks::scroll).
    void ScrollContent(const TPoint& offset);

    // ---- the derived views' hooks ----
    virtual void OnRightPress(QX::UIA::MouseButtonEvent& event) = 0;
    virtual bool OnLeftPress(QX::UIA::MouseButtonEvent& /*event*/) { return false; }
    virtual bool OnDoubleClick(QX::UIA::MouseButtonEvent& /*event*/) { return false; }
    // The menus of the view and of a selection, at a content point; false when none was shown.
    virtual bool ViewMenu(const TPoint& /*point*/) { return false; }
    virtual bool SelectionMenu(const TPoint& /*point*/) { return false; }
    // The window has been shown.
    virtual void OnShown() {}
    // The whole form drawn anew. The hosting window runs it just before it deletes the view, while
    // the window still exists: the view first keeps what it keeps at closing (OnWindowClosing).
    virtual void redrawAll() {
        OnWindowClosing();
        setNeedsRedraw();
    }
    // The hosting window is being destroyed and still exists (its placement can be read); the
    // view is deleted right after.
    virtual void OnWindowClosing() {}
    // The panel lock of a box the view holds has changed (the box tells when it learns of it).
    virtual void OnPanelLockChanged() {}
    // The controller's show-hints setting.
    virtual bool ShowHintsEnabled() const;

    // ---- the container's owner operations, answered by the window's operations above ----
    void MoveSelection(const TPoint& delta, bool snap) override { MoveSelected(delta, snap); }
    void EndDrag() override { EndMove(); }
    void GetOrigin(TPoint& out) const override { out = GetOrigin(); }
    void GetExtent(TPoint& out) const override { out = GetSize(); }
    void GetFormPosition(TPoint& out) const override { out = GetOrigin(); }
    void GetArea(TArea& out) const override { out = GetRect(); }
    void BoxSetSize(const TPoint& size) override { SetContentSize(size); }
    void BoxSetRect(const TArea& rect) override { SetContentRect(rect); }
    void BoxNotify(int32_t code) override { Redraw(code); }
    int32_t ShowMenu(QX::UIA::HPopupMenu* menu, TessornCmdHandler* handler, int32_t x, int32_t y) override {
        return TrackPopupMenu(menu, handler, x, y);
    }
    int32_t ShowFormMenu(QX::KGL::PopupMenu* menu, TessornCmdHandler* handler, int32_t x,
                         int32_t y) override {
        return TrackPopupMenu(menu, handler, x, y);
    }
    int32_t ShowMenuTree(const std::vector<ViewMenuLine>& lines, TessornCmdHandler* handler, int32_t x,
                         int32_t y) override;
    void BeginClick() override { ReleaseKeyTarget(); }
    void OfferHoverView(TessornKGLControlBase* view) override { SetHintSource(view); }
    void ReleaseHoverView() override { ClearHintSource(); }
    void SetBackgroundClick(bool background) override { SetOwnMenuOnRelease(background); }
    bool AcceptsAreaSelection() const override { return CanFrameSelect(); }
    void UpdateLayout() override { ContentChanged(); }

    // ---- commands and events ----
    // 8000 to 11999 insert a library file, 5000 to 6999 a module of type id - 5000 (phase 0 only);
    // 1252 "Optimize Window Size" in every phase.
    bool HandleCommand(int32_t id, int32_t phase, int32_t* value) override;
    int handleEvent(int code, void* record) override;

    // ---- overlays ----
    // Draws the selection frame and the dragged wire again (after the window painted over them).
    void DrawOverlayFigures();
    void UpdateSelectionFrame(const TPoint& point);
    // Erases the frame when it is active and ends the pane's mouse capture.
    void EndSelectionFrame();
    virtual void DrawWireTo(const TPoint& point);
    // Moves the end of the rubber wire of the running wire drag to the point (content
    // coordinates): a port box that accepts the drop pulls the wire to its wire point.
    void SetWireDragEnd(const TPoint& point);
    // The drag ended: the rubber wire is erased and the form drawn anew; false when none was drawn.
    bool EndWireDrawing();

    // ---- hints ----
    void SetHintText(const TStr& text);
    void ShowHint(const TPoint& position);
    void RefreshHint();
    // The hint's rectangle from the viewport's limits, at the position (window coordinates of the
    // view) when there is one; without grow it does not shrink.
    void PlaceHint(const TPoint* position, bool grow);
    void RemoveHint();

    TSModul& GetModule() const { return mModule; }
    TTessorn* GetController() const { return mpController; }
    // The ensemble's undo manager; null without an ensemble.
    UndoManager* GetUndoManager() const;
    bool IsRefitPending() const { return mRefitPending; }
    bool IsSelectionFrameActive() const { return mFrameActive; }
    TArea GetSelectionFrame() const;
    bool IsWireDrawn() const { return mWireDrawn; }
    TessornKGLControlBase* GetHintSource() const { return mpHintSource; }
    QX::KGL::TextEditControl* GetHintControl() const { return mpHintControl; }
    bool IsOwnMenuOnRelease() const { return mOwnMenuOnRelease; }
    const std::vector<TSModul*>& GetKeptSelection() const { return mKeptSelection; }
    // The content point of a point in view coordinates.
    TPoint ToContent(int32_t x, int32_t y) const { return TPoint(x - getScrollX(), y - getScrollY()); }
    // The form manager of the hosting window; null while the view is not in one.
    QX::KGL::FormManager* GetHostFormManager() const { return GetFormManager(); }

protected:
    // ---- the platform window's part (nothing here) ----
    // Inverts the closed (or open) polyline of content points on the window, so that drawing the
    // same figure twice restores it.
    virtual void InvertFigure(const TPoint* /*points*/, int32_t /*count*/, bool /*closed*/) {}
    // Shows the menu at a screen point (at the mouse when none), its items enabled and checked by
    // the target; the chosen command, -1 for none.
    virtual int32_t TrackMenuAt(QX::UIA::HPopupMenu* /*menu*/, TessornCmdHandler* /*target*/,
                                const TPoint* /*screenPoint*/) {
        return -1;
    }
    virtual int32_t TrackMenuAt(QX::KGL::PopupMenu* /*menu*/, TessornCmdHandler* /*target*/,
                                const TPoint* /*screenPoint*/) {
        return -1;
    }
    // The menu of lines with its sub-menus; a window without them shows the lines in one menu.
    virtual int32_t TrackMenuTreeAt(const std::vector<ViewMenuLine>& lines, TessornCmdHandler* target,
                                    const TPoint* screenPoint);
    // 1 left, 2 right, 4 middle mouse button down, ORed.
    virtual int32_t GetMouseButtonsDown() const { return 0; }
    // Whether the drag format is the one of wires.
    virtual bool IsWireDragFormat(QX::UIA::DragDropFormat /*format*/) const { return false; }
    // The hosting window in its normal state (neither minimised nor maximised).
    virtual bool IsWindowNormal() const { return false; }
    virtual void SetWindowClientSize(int32_t /*width*/, int32_t /*height*/) {}
    // The form manager of the hosting window (for the hint popup).
    QX::KGL::FormManager* GetFormManager() const;

private:
    void FrameOutline(const TArea& frame) const;
    void InvertFrame();
    void InvertWire();
    int HandleMouse(QX::UIA::MouseButtonEvent& event);
    int HandleMouse(QX::UIA::MouseMoveEvent& event);
    int32_t CountSelected(TessornKGLControlBase** single);
    // The screen point of a content point; false without one (then the menu shows at the mouse).
    bool ScreenPointOf(int32_t x, int32_t y, TPoint& screen);
    void CollectKeptSelection();

    bool mOwnMenuOnRelease = false;
    TSModul& mModule;
    TTessorn* mpController;
    TessornKGLControlBase* mpHintSource = nullptr;
    QX::KGL::TextEditControl* mpHintControl = nullptr;
    int32_t mHintShowCountdown = -1;
    int32_t mHintRefreshCountdown = -1;
    TPoint mHintPosition;
    // The form manager that shows the hint as its popup, while it does.
    QX::KGL::FormManager* mpHintManager = nullptr;
    std::vector<TSModul*> mKeptSelection;
    int32_t mNextControlId = 1;
    bool mFrameActive = false;
    TPoint mFrameStart;
    TPoint mFrameCurrent;
    bool mWireDrawn = false;
    TPoint mWireStart;
    TPoint mWireEnd;
    bool mRefitPending = false;
};
