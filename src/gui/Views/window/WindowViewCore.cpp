/*
 * Runs a scrollable content area whose child views carry form controls, and decides what each
 * event does to it. Events enter through handleEvent, which first settles hints, waiting re-fits
 * and drag figures, then offers the event to the command handling and the form, and last acts on
 * it itself. A child's layout change only sets mRefitPending; the fit runs later from an event,
 * once moving the content disturbs no press. The selection frame and the rubber wire are drawn by
 * inversion, so each drawing must be matched by one erasure with the same points.
 */
#include "WindowViewCore.h"

#include "DocumentAccess.h"
#include "FormManager_KGL.h"
#include "ResourceManager_KGL.h"
#include "TEnsemble.h"
#include "TSModul.h"
#include "TTessorn.h"
#include "TessornKGLControlBase.h"
#include "TextEditControl_KGL.h"
#include "UndoManager.h"
#include "ViewCommands.h"

#include "Control_KGL.h"

#include <algorithm>

namespace {

using namespace QX::UIA;

constexpr int32_t kHintMinWidth = 50;
constexpr int32_t kHintMinHeight = 12;
constexpr int32_t kHintMaxWidth = 220;
constexpr int32_t kHintMaxHeight = 440;
constexpr int32_t kHintOffset = 10;
constexpr int32_t kHintPicture = 152;
constexpr int32_t kHintFont = 4;
constexpr int32_t kHintMargin = 4;
constexpr int32_t kRedrawAll = 0x7FFFFFFF;
// Event 100001 to a form: its mouse capture was taken away.
constexpr int kEventCaptureCancelled = 100001;

// Decides two things in handleEvent: which events take the hint away, and which bypass the
// children while a selection frame is being dragged.
bool IsMouseEvent(int code) {
    return code >= 1000 && code <= 1099;
}

// The rectangle between two corners, put in order.
TArea Spanned(const TPoint& a, const TPoint& b) {
    // A frame may be dragged up or to the left, so the corners come in either order: (30, 10) and
    // (5, 40) give (5, 10, 30, 40).
    return TArea(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

// The union of two rectangles, an empty one counting as none.
void Unite(TArea& bounds, bool& any, const TArea& rect) {
    if (rect.IsEmpty()) return;
    // The first non-empty rectangle replaces bounds outright, so that the starting value of bounds
    // does not count as part of the union.
    if (!any) {
        bounds = rect;
        any = true;
        return;
    }
    bounds.left = std::min(bounds.left, rect.left);
    bounds.top = std::min(bounds.top, rect.top);
    bounds.right = std::max(bounds.right, rect.right);
    bounds.bottom = std::max(bounds.bottom, rect.bottom);
}

} // namespace

WindowViewCore::WindowViewCore(TSModul& module, TTessorn* controller)
    : mModule(module), mpController(controller) {
    SetMargins(TArea(kMargin, kMargin, kMargin, kMargin));
    // Children stay where they are put; the window's content is not on the grid.
    SetNoSnap(true);

    setForegroundColour(0xC0FFFFFFu);
    setBarWidth(15, false);
    setThumbInset(0, 0);
    setHorizontalThumbMode(3);
    setHorizontalTrackMode(3);
    setVerticalThumbMode(3);
    setVerticalTrackMode(3);
    setLeftButtonMode(2);
    setRightButtonMode(2);
    setUpButtonMode(2);
    setDownButtonMode(2);
    setCornerMode(2);
    setHorizontalThumbPicture(167);
    setHorizontalTrackPicture(165);
    setVerticalThumbPicture(168);
    setVerticalTrackPicture(166);
    setLeftButtonPicture(171);
    setRightButtonPicture(172);
    setUpButtonPicture(170);
    setDownButtonPicture(169);
    setCornerPicture(28);

    if (controller != nullptr) setResourceManager(controller->GetResourceManager());
}

WindowViewCore::~WindowViewCore() {
    // The hint control comes from a plain new in SetHintText and belongs to this class; RemoveHint
    // takes it off the form manager before deleting it.
    RemoveHint();
    mpHintSource = nullptr;
}

UndoManager* WindowViewCore::GetUndoManager() const {
    TEnsemble* ensemble = EnsembleOf(mModule);
    return ensemble != nullptr ? &ensemble->GetUndoManager() : nullptr;
}

QX::KGL::FormManager* WindowViewCore::GetFormManager() const {
    QX::KGL::FormContainer* container = getContainer();
    if (container == nullptr) return nullptr;
    // The container can be the form manager itself or sit in a host that knows one, so the cast is
    // tried before the host is asked.
    if (auto* manager = dynamic_cast<QX::KGL::FormManager*>(container)) return manager;
    QX::KGL::ManagerContainer* host = container->getHost();
    return host != nullptr ? host->getFormManager() : nullptr;
}

// ---- children ----

void WindowViewCore::AddChild(TessornKGLControlBase* child, bool redraw) {
    if (child == nullptr) return;
    QX::KGL::Control& control = child->GetControl();
    // Ids count up from 1 and the id of a removed child is not handed out again; RemoveChild finds
    // the control on the form by this id.
    control.setId(mNextControlId++);
    // The form owns the control from here on: removing the child deletes it.
    addControl(&control);
    TessornKGLControlContainer::AddChild(child, redraw);
}

void WindowViewCore::RemoveChild(TessornKGLControlBase* child, bool redraw) {
    if (child == nullptr) return;
    QX::KGL::Control& control = child->GetControl();
    // The id and the membership are read before the container lets the child go; after that only
    // the id is used, not the child or its control.
    const int32_t id = control.getId();
    const bool onForm = getControl(id) == &control;
    // Cleared whichever child is the source, so that the timer cannot ask a removed child for its
    // hint text.
    ClearHintSource();
    TessornKGLControlContainer::RemoveChild(child, redraw);
    // Only a control of this form: another with the same id must not go in its place.
    if (onForm) deleteControlById(id);
}

void WindowViewCore::MoveSelected(const TPoint& offset, bool snap) {
    bool changed = false;
    MoveSelectedChildren(offset, snap, true, &changed);
}

void WindowViewCore::EndMove() {
    if (GetMoveState() == kMoveIdle) return;
    // Only a move that goes into the history opens the step: an empty group would leave an empty
    // step "Move Module" behind every drag on a locked panel.
    UndoManager* undo = GetMoveState() == kMoveToHistory ? GetUndoManager() : nullptr;
    // Set only after BeginGroup has returned, so a throw from BeginGroup itself rolls back and
    // closes nothing. In the other move states undo is null and the container still ends the move,
    // just without a history step.
    bool open = false;
    try {
        if (undo != nullptr) {
            undo->BeginGroup("Move Module");
            open = true;
        }
        TessornKGLControlContainer::EndMove();
    } catch (...) {
        // The step is taken back whole; nothing goes further.
        if (open) undo->RollbackGroup();
    }
    // Reached after a rollback too, as open stays true there.
    if (open) undo->EndGroup();
}

TPoint WindowViewCore::GetSize() const {
    const QX::KGL::Size size = getContentSize();
    return TPoint(size.width, size.height);
}

TArea WindowViewCore::GetRect() const {
    const TPoint size = GetSize();
    return TArea(0, 0, size.x, size.y);
}

void WindowViewCore::SetContentSize(const TPoint& size) {
    ScrollableForm::setSize({std::max(size.x, 0), std::max(size.y, 0)});
}

void WindowViewCore::SetContentRect(const TArea& rect) {
    const int32_t scrollX = getScrollX();
    const int32_t scrollY = getScrollY();
    // The new origin's place in the view, which becomes the scroll position. Example: scroll 0, a
    // view 300 wide and a rectangle from -28 to 200 give x0 = -28. As 200 falls short of the view,
    // right becomes 300 and the width 328, just enough content to fill the view at scroll -28. A
    // child moved from -20 to 8 still shows at 8 - 28 = -20.
    const int32_t x0 = rect.left + scrollX;
    const int32_t y0 = rect.top + scrollY;
    const QX::KGL::Size view = ScrollableForm::getSize();
    int32_t right = rect.right + scrollX;
    if (right < view.width && (rect.left < 0 || scrollX < 0)) right = view.width;
    int32_t bottom = rect.bottom + scrollY;
    if (bottom < view.height && (rect.top < 0 || scrollY < 0)) bottom = view.height;
    // The size first: a new size lays the pane out, which holds the scroll position to the old
    // content. Then unclamped, so that the moved content stays where it was on the screen.
    SetContentSize(TPoint(right - x0, bottom - y0));
    setScrollPosition(x0, y0, true);
}

void WindowViewCore::Redraw(int32_t /*flags*/) {
    setNeedsRedraw();
}

bool WindowViewCore::ContentChanged() {
    const bool autoFit = GetFit();
    // FitContent and ScrollContent move children during a ContainerWalk; a layout notice raised by
    // those moves must not ask for yet another fit.
    if (GetWalkDepth() > 0) return autoFit;
    if (autoFit) mRefitPending = true;
    return autoFit;
}

// The content becomes the union of the children's rectangles with the margins, reaching at least
// to the view's current top-left corner. When that moves the content's origin, the children move
// by as much the other way and the scroll position follows, so that nothing moves on the screen;
// a move under way learns the offset and the new positions of the selected children.
void WindowViewCore::FitContent() {
    // Cleared before the work, so that a request arriving outside the walk below is kept for a
    // later event.
    mRefitPending = false;
    TArea bounds;
    bool any = false;
    for (TessornKGLControlBase* child : GetChildren())
        Unite(bounds, any, child->GetRect());
    if (any) {
        const TArea& margins = GetMargins();
        bounds.left -= margins.left;
        bounds.top -= margins.top;
        bounds.right += margins.right;
        bounds.bottom += margins.bottom;
    }
    if (GetChildCount() > 0) {
        // The negated scroll position is the content coordinate of the view's left edge. With
        // scroll -40 and children starting at 108, the margin gives 100 and the view edge 40, so
        // the origin moves to 40 and the scroll position ends at 0.
        bounds.left = std::min(bounds.left, -getScrollX());
        bounds.top = std::min(bounds.top, -getScrollY());
    }
    if (bounds.left != 0 || bounds.top != 0) {
        // With a child at -12 and a margin of 8, bounds.left is -20: the children move right by 20
        // and the scroll position drops by 20.
        const TPoint offset(bounds.left, bounds.top);
        ModulMoveCommand* move = GetMoveState() != kMoveIdle ? GetMoveCommand() : nullptr;
        // The running move learns the shift before the children are moved, and their new positions
        // only after all of them have moved.
        if (move != nullptr) move->AddOffset(offset);
        Redraw(kRedrawAll);
        ContainerWalk walk(*this);
        for (TessornKGLControlBase* child : GetChildren()) {
            if (!child->GetControl().isVisible()) continue;
            const TPoint position = child->GetPosition();
            child->MoveTo(TPoint(position.x - offset.x, position.y - offset.y));
        }
        if (move != nullptr) {
            for (TessornKGLControlBase* child : GetChildren()) {
                if (child->GetControl().isVisible() && child->IsSelected() && child->GetModule() != nullptr)
                    move->SetNewPosition(child->GetModule(), child->GetPosition());
            }
        }
    }
    // bounds is still in the coordinates from before the children moved, as SetContentRect
    // expects. GetRect starts at (0, 0), so a moved origin makes the two differ and the scroll
    // position follows.
    if (bounds != GetRect()) SetContentRect(bounds);
}

void WindowViewCore::ScrollContent(const TPoint& offset) {
    if (offset == TPoint()) return;
    const TPoint size = GetSize();
    {
        // The walk ends with this block, before the ContentChanged below: inside it that call
        // would leave no re-fit pending.
        ContainerWalk walk(*this);
        for (TessornKGLControlBase* child : GetChildren()) {
            if (!child->GetControl().isVisible()) continue;
            const TPoint position = child->GetPosition();
            child->MoveTo(TPoint(position.x - offset.x, position.y - offset.y));
        }
    }
    Redraw(kRedrawAll);
    // With size (300, 200) and offset (-20, 0) the rectangle is (-20, 0, 300, 200), so the content
    // grows to at least 320. The maximum keeps the right and bottom edges from falling before the
    // new origin when the offset exceeds the size.
    SetContentRect(TArea(offset.x, offset.y, std::max(size.x, offset.x), std::max(size.y, offset.y)));
    ContentChanged();
}

// ---- menus, keys, hover ----

bool WindowViewCore::ScreenPointOf(int32_t x, int32_t y, TPoint& screen) {
    if (x < 0 || y < 0) return false;
    // From content to view coordinates, then to the screen: content x 50 at scroll -30 is view x
    // 20. When the answer is false the point may be only half converted, so the callers pass null
    // instead.
    screen = TPoint(x + getScrollX(), y + getScrollY());
    QX::KGL::FormContainer* container = getContainer();
    return container != nullptr && container->formPointToScreen(this, screen);
}

int32_t WindowViewCore::TrackPopupMenu(QX::UIA::HPopupMenu* menu, TessornCmdHandler* target, int32_t x,
                                       int32_t y) {
    TPoint screen;
    return TrackMenuAt(menu, target, ScreenPointOf(x, y, screen) ? &screen : nullptr);
}

int32_t WindowViewCore::TrackPopupMenu(QX::KGL::PopupMenu* menu, TessornCmdHandler* target, int32_t x,
                                       int32_t y) {
    TPoint screen;
    return TrackMenuAt(menu, target, ScreenPointOf(x, y, screen) ? &screen : nullptr);
}

int32_t WindowViewCore::ShowMenuTree(const std::vector<ViewMenuLine>& lines, TessornCmdHandler* handler,
                                     int32_t x, int32_t y) {
    TPoint screen;
    return TrackMenuTreeAt(lines, handler, ScreenPointOf(x, y, screen) ? &screen : nullptr);
}

int32_t WindowViewCore::TrackMenuTreeAt(const std::vector<ViewMenuLine>& lines, TessornCmdHandler* target,
                                        const TPoint* screenPoint) {
    // The lines in one menu, through the container's flattening, at the same point.
    struct Flat : TessornKGLControlContainer {
        WindowViewCore& window;
        const TPoint* at;
        Flat(WindowViewCore& w, const TPoint* p) : window(w), at(p) {}
        int32_t ShowFormMenu(QX::KGL::PopupMenu* menu, TessornCmdHandler* handler, int32_t,
                             int32_t) override {
            return window.TrackMenuAt(menu, handler, at);
        }
    } flat(*this, screenPoint);
    // The flattening ends in the ShowFormMenu above, which ignores the 0, 0 and uses the given
    // screen point. Run on the window itself, it would end in the window's ShowFormMenu, which
    // takes content coordinates and converts them.
    return flat.TessornKGLControlContainer::ShowMenuTree(lines, target, 0, 0);
}

void WindowViewCore::ReleaseKeyTarget() {
    if (QX::KGL::FormContainer* container = getContainer()) container->releaseKeyTarget();
}

TessornKGLControlBase* WindowViewCore::SetHintSource(TessornKGLControlBase* child) {
    TessornKGLControlBase* before = mpHintSource;
    // A source stays until it is cleared; handleEvent does that at a mouse event before the
    // children see it, so the child under the mouse can offer itself anew. A null answer tells the
    // caller that its child was taken.
    if (before == nullptr) mpHintSource = child;
    return before;
}

void WindowViewCore::ClearHintSource() {
    if (mpHintSource == nullptr) return;
    RemoveHint();
    mpHintSource = nullptr;
}

bool WindowViewCore::ShowHintsEnabled() const {
    return mpController != nullptr && mpController->IsHintsOn();
}

// ---- commands ----

bool WindowViewCore::HandleCommand(int32_t id, int32_t phase, int32_t* value) {
    if (id >= kInsertFileFirst && id <= kInsertFileLast) {
        if (phase != kPhaseExecute || mpController == nullptr) return false;
        return mpController->InsertFromFileMenu(id, &mModule);
    }
    if (id >= kInsertModuleFirst && id <= kInsertModuleLast) {
        if (phase != kPhaseExecute || mpController == nullptr) return false;
        // The offset from the start of the range is the module type: id 5012 inserts type 12.
        return mpController->InsertModule(id - kInsertModuleFirst, &mModule, 1);
    }
    if (id == kOptimizeWindowSizeCommand) {
        if (phase == kPhaseExecute) {
            // Checked at execution as well as in the enabled phase, so a command sent without
            // asking first leaves a minimised or maximised window alone.
            if (IsWindowNormal()) {
                const QX::KGL::Size requested = getViewSize();
                SetWindowClientSize(requested.width, requested.height);
            }
        } else if (phase == kPhaseEnabled) {
            if (value != nullptr) *value = IsWindowNormal() ? 1 : 0;
        }
        return true;
    }
    return false;
}

// ---- events ----

int32_t WindowViewCore::CountSelected(TessornKGLControlBase** single) {
    // CountSingleSelected needs the array, but its contents are not used here; callers want only
    // the total and, for a count of one, the child.
    int32_t counts[3] = {0, 0, 0};
    TessornKGLControlBase* one = nullptr;
    const int32_t count = CountSingleSelected(&one, counts);
    if (single != nullptr) *single = one;
    return count;
}

// Answers 1 when the event is used up and 0 when it is not. The steps depend on their order: stale
// hints and figures go first, then commands, then the children's controls, and what is left
// reaches the window's own mouse, key and drag handling.
int WindowViewCore::handleEvent(int code, void* record) {
    const bool mouse = IsMouseEvent(code);
    // 1. The hint goes with every mouse event but a wheel turn that scrolls it.
    if (mouse) {
        // A wheel turn that the hint accepts stops here and leaves the hint up; one it refuses
        // removes the hint and goes on like other mouse events.
        if (code == kEventMouseWheel && mpHintSource != nullptr && mpHintControl != nullptr &&
            mpHintControl->isVerticalBarShown() && mpHintControl->handleEvent(code, record) != 0)
            return 1;
        RemoveHint();
        mpHintSource = nullptr;
    }
    // 2. and 3. A re-fit waits until no mouse button is down.
    if (code == kEventMouseButton && mRefitPending && record != nullptr) {
        const auto* event = static_cast<const MouseButtonEvent*>(record);
        // Button 1 with action 2 is the left release. The fit runs before the release is passed
        // on; the event is in view coordinates and the fit moves nothing on the screen, so it
        // still meets the same child.
        if (event->button == 1 && event->action == 2) FitContent();
    }
    if (code == kEventTimer) {
        // Catches requests made without a click, which no left release would follow.
        if (mRefitPending && GetMouseButtonsDown() == 0) FitContent();
        if (mpHintSource != nullptr && mpHintControl != nullptr) {
            if (mHintShowCountdown >= 1) {
                // A countdown set to 12 shows the hint on the twelfth tick, when it goes from 1 to
                // 0; ShowHint then sets it to -1. Only from then on do ticks count towards a
                // refresh.
                if (mHintShowCountdown-- == 1) ShowHint(mHintPosition);
            } else if (mHintRefreshCountdown < 1) {
                RefreshHint();
            } else {
                --mHintRefreshCountdown;
            }
        }
    }
    // 4. The capture was taken away.
    if (code == kEventCaptureCancelled) {
        ScrollableForm::handleEvent(code, record);
        // Stands in for the release, which cannot be relied on once the capture is gone. The frame
        // is erased before the fit, as its corners are content points and the fit may change the
        // scroll position they are drawn with.
        EndSelectionFrame();
        if (mRefitPending) FitContent();
        return 1;
    }
    // 4b. The end of a drag goes to every child (the module boxes drop their provisional ports),
    // so the rubber wire is taken away before them: a child that answers must not leave it drawn.
    if (code == kEventDragEnd) {
        const bool wire = EndWireDrawing();
        // The form's handler stands first in the condition so that it runs whether or not a wire
        // was drawn; an erased wire alone also counts as handled.
        return (ScrollableForm::handleEvent(code, record) != 0 || wire) ? 1 : 0;
    }
    // 5. Commands, then the form (the child views' controls).
    if (HandleUiEvent(code, record) != 0) return 1;
    // During a frame drag mouse events skip the children, so passing over a child's control does
    // not interrupt the frame. Other events still reach them.
    if (!(mouse && mFrameActive) && ScrollableForm::handleEvent(code, record) != 0) return 1;
    if (record == nullptr) return 0;

    switch (code) {
    case kEventMouseButton:
        return HandleMouse(*static_cast<MouseButtonEvent*>(record));
    case kEventMouseMove:
        return HandleMouse(*static_cast<MouseMoveEvent*>(record));
    case kEventKeyDown: {
        const auto* event = static_cast<const KeyEvent*>(record);
        // Repeats of a held key are ignored, and the flag bits are masked off so that they do not
        // hide the Delete key.
        if (!event->firstPress || (event->keyValue & ~static_cast<int32_t>(kKeyFlagsMask)) != kDeleteKey)
            return 0;
        // Starts at 1, so a handler that accepts the command without writing a value counts as
        // enabling it. HandleCommand of this class does not know the command; a derived view has
        // to answer it.
        int32_t enabled = 1;
        if (HandleCommand(kDeleteCommand, kPhaseEnabled, &enabled) && enabled != 0) {
            // Sent as an event rather than called directly, so that it takes the same way through
            // handleEvent as other commands.
            CommandEvent command{kDeleteCommand};
            handleEvent(kEventCommand, &command);
        }
        return 1;
    }
    case kEventDragOver: {
        auto* event = static_cast<DragDropEvent*>(record);
        if (!IsWireDragFormat(event->format)) return 0;
        const auto* wire = dynamic_cast<const WireDragData*>(event->data);
        if (wire == nullptr) return 0;
        // The start is read once per drag and then kept until EndWireDrawing, so that each erasure
        // uses the same line as its drawing.
        if (!mWireDrawn) mWireStart = wire->GetWireStart();
        DrawWireTo(ToContent(event->x, event->y));
        return 1;
    }
    default:
        return 0;
    }
}

// Action 1 is treated as press, 2 as release and 3 as double-click. The right button acts on
// release and the left on press; a right double-click counts as another press.
int WindowViewCore::HandleMouse(MouseButtonEvent& event) {
    const TPoint point = ToContent(event.x, event.y);
    const bool extend = (event.modifiers & (kShiftBit | kCtrlBit)) != 0;
    if (event.button == 2) {
        if (event.action == 1 || event.action == 3) {
            ReleaseKeyTarget();
            // The release shows the view's own menu unless Shift or Ctrl is held over an existing
            // selection. Set before OnRightPress, so that the derived view can still change it
            // through SetOwnMenuOnRelease.
            mOwnMenuOnRelease = !(extend && CountSelected(nullptr) > 0);
            OnRightPress(event);
            return 1;
        }
        if (event.action != 2) return 0;
        // A left drag may still hold the capture; its frame is erased before a menu appears.
        if (hasMouseCapture()) EndSelectionFrame();
        if (mOwnMenuOnRelease) {
            ViewMenu(point);
            return 1;
        }
        TessornKGLControlBase* single = nullptr;
        const int32_t count = CountSelected(&single);
        // Negative coordinates open the child's menu at the mouse.
        if (count == 1 && single != nullptr) return single->ContextMenu(TPoint(-1, -1)) != 0 ? 1 : 0;
        if (count == 0) return 1;
        return SelectionMenu(point) ? 1 : 0;
    }
    if (event.button != 1) return 0;
    if (event.action == 3) {
        ReleaseKeyTarget();
        return OnDoubleClick(event) ? 1 : 0;
    }
    if (event.action == 1) {
        ReleaseKeyTarget();
        // With Shift or Ctrl the modules selected so far are remembered and handed to SelectInArea
        // at each move; otherwise the selection is cleared in the whole ensemble, not just in this
        // window.
        mKeptSelection.clear();
        if (extend) {
            CollectSelectedModules(mKeptSelection, false);
        } else if (TEnsemble* ensemble = EnsembleOf(mModule)) {
            DeselectAllModules(*ensemble);
        }
        OnLeftPress(event);
        if (CanFrameSelect()) {
            mFrameActive = true;
            mFrameStart = point;
            mFrameCurrent = point;
            // Draws the frame while it still has no extent: UpdateSelectionFrame begins by
            // erasing, and that needs a drawing to match.
            InvertFrame();
        }
        // Taken even when no frame starts; EndSelectionFrame gives it back on release in both
        // cases.
        beginMouseCapture();
        return 1;
    }
    if (event.action == 2) {
        EndSelectionFrame();
        return 1;
    }
    return 0;
}

int WindowViewCore::HandleMouse(MouseMoveEvent& event) {
    const TPoint point = ToContent(event.x, event.y);
    if (mFrameActive) {
        UpdateSelectionFrame(point);
        const TArea area = Spanned(mFrameStart, mFrameCurrent);
        // A frame without width or height selects nothing and leaves the selection as it is.
        if (!area.IsEmpty()) SelectInArea(area, mKeptSelection);
        return 1;
    }
    // By now handleEvent has dropped the former source, so one set here was offered during this
    // very event.
    if (mpHintSource != nullptr && ShowHintsEnabled() && !DragDropManager::isRunning()) {
        TStr text;
        if (!mpHintSource->GetInfoText(text, 1) || text.IsEmpty()) {
            RemoveHint();
        } else {
            mHintPosition = TPoint(event.x, event.y);
            SetHintText(text);
            // Each move sets the countdown afresh, so the hint appears only after the mouse has
            // rested.
            mHintShowCountdown = kHintTicks;
        }
    }
    return 1;
}

// ---- overlays ----

TArea WindowViewCore::GetSelectionFrame() const {
    return Spanned(mFrameStart, mFrameCurrent);
}

// Toggles the frame and does not look at mFrameActive. The corners must not change between a
// drawing and its erasure, or the old outline stays on the window.
void WindowViewCore::InvertFrame() {
    const TArea frame = GetSelectionFrame();
    const TPoint corners[4] = {TPoint(frame.left, frame.top), TPoint(frame.right, frame.top),
                               TPoint(frame.right, frame.bottom), TPoint(frame.left, frame.bottom)};
    InvertFigure(corners, 4, true);
}

void WindowViewCore::InvertWire() {
    const TPoint ends[2] = {mWireStart, mWireEnd};
    InvertFigure(ends, 2, false);
}

void WindowViewCore::UpdateSelectionFrame(const TPoint& point) {
    if (!mFrameActive) return;
    InvertFrame();
    mFrameCurrent = point;
    InvertFrame();
}

void WindowViewCore::EndSelectionFrame() {
    if (mFrameActive) {
        InvertFrame();
        mFrameActive = false;
    }
    // Outside the condition, because a left press captures the mouse even when the view allows no
    // frame.
    endMouseCapture();
}

void WindowViewCore::SetWireDragEnd(const TPoint& point) {
    if (!mWireDrawn) {
        // Before the first drawing the start comes from the payload of the running drag; a drag of
        // something else draws nothing.
        const auto* wire = dynamic_cast<const WireDragData*>(QX::UIA::DragDropManager::getEvent().data);
        if (wire == nullptr) return;
        mWireStart = wire->GetWireStart();
    }
    DrawWireTo(point);
}

void WindowViewCore::DrawWireTo(const TPoint& point) {
    // The same end point needs no erasing and redrawing. A first call only draws, and mWireStart
    // must be set before it.
    if (mWireDrawn && point == mWireEnd) return;
    if (mWireDrawn) InvertWire();
    mWireEnd = point;
    InvertWire();
    mWireDrawn = true;
}

bool WindowViewCore::EndWireDrawing() {
    if (!mWireDrawn) return false;
    // The rubber wire is inverted away, and the form drawn anew from its picture as well: the
    // drop may have painted over parts of the line, which the second inversion brings back.
    InvertWire();
    mWireDrawn = false;
    setNeedsRedraw();
    return true;
}

void WindowViewCore::DrawOverlayFigures() {
    // One inversion brings a figure back after a repaint has wiped it; without that repaint the
    // same call would erase it.
    if (mFrameActive) InvertFrame();
    if (mWireDrawn) InvertWire();
}

// ---- hints ----

void WindowViewCore::SetHintText(const TStr& text) {
    // The control is made on first use and reused until RemoveHint deletes it, so later texts only
    // replace its content.
    if (mpHintControl == nullptr) {
        auto* control = new QX::KGL::TextEditControl;
        control->setId(kHintControlId);
        // Shown by the form manager when it takes the control as its popup.
        control->setVisible(false);
        control->setOptionFlag(true);
        control->setReadOnly(true);
        control->setBackgroundMode(3);
        control->setPicture(kHintPicture);
        control->setFont(kHintFont);
        control->setLeftMargin(kHintMargin);
        control->setTopMargin(kHintMargin);
        control->setRightMargin(kHintMargin);
        control->setBottomMargin(kHintMargin);
        mpHintControl = control;
    }
    const QX::KGL::Rect& rect = mpHintControl->getRect();
    // Goes back to the smallest size, so that the extent of an earlier text does not carry over
    // into PlaceHint, which may take the current size as its lower limit.
    if (rect.right - rect.left != kHintMinWidth || rect.bottom - rect.top != kHintMinHeight)
        mpHintControl->layout({rect.left, rect.top, rect.left + kHintMinWidth, rect.top + kHintMinHeight});
    mpHintControl->setText(text.GetText());
    mHintRefreshCountdown = kHintTicks;
}

void WindowViewCore::ShowHint(const TPoint& position) {
    mHintShowCountdown = -1;
    if (mpHintControl == nullptr) return;
    if (mpHintManager == nullptr) {
        QX::KGL::FormManager* manager = GetFormManager();
        // mpHintManager is set only when the manager took the popup; RemoveHint relies on it to
        // know whether there is one to hide.
        if (manager != nullptr && manager->showPopup(mpHintControl)) mpHintManager = manager;
    }
    PlaceHint(&position, true);
}

void WindowViewCore::RefreshHint() {
    if (mpHintSource != nullptr && mpHintControl != nullptr) {
        TStr text;
        // When the source gives no text, the old text and place stay and the next refresh tries
        // again.
        if (mpHintSource->GetInfoText(text, 0)) {
            mpHintControl->setText(text.GetText());
            PlaceHint(nullptr, false);
        }
    }
    mHintRefreshCountdown = kHintTicks;
}

void WindowViewCore::PlaceHint(const TPoint* position, bool grow) {
    if (mpHintControl == nullptr) return;
    const QX::KGL::Rect& viewport = getViewport();
    // The size limits are cut down to the viewport: one of 150 by 300 allows widths from 50 to 150
    // and heights from 12 to 300.
    const int32_t availableWidth = std::max(viewport.right - viewport.left, 0);
    const int32_t availableHeight = std::max(viewport.bottom - viewport.top, 0);
    int32_t width = 0, height = 0;
    mpHintControl->getPreferredSize(
        std::min(availableWidth, kHintMinWidth), std::min(availableHeight, kHintMinHeight),
        std::min(availableWidth, kHintMaxWidth), std::min(availableHeight, kHintMaxHeight), width, height);
    const QX::KGL::Rect current = mpHintControl->getRect();
    // A refresh keeps at least the current size, so that the hint does not shrink and grow as its
    // text changes.
    if (!grow) {
        width = std::max(width, current.right - current.left);
        height = std::max(height, current.bottom - current.top);
    }
    QX::KGL::FormContainer* container = getContainer();
    TPoint topLeft(current.left, current.top);
    if (position != nullptr) {
        // The mouse position is in view coordinates; the popup lies in the window's.
        topLeft = TPoint(std::max(position->x + kHintOffset, 0), std::max(position->y - kHintOffset, 0));
        if (container != nullptr) container->formPointToWindow(this, topLeft);
    }
    QX::KGL::Rect bounds = viewport;
    if (container != nullptr) container->formRectToWindow(this, bounds);
    int32_t left = topLeft.x;
    int32_t top = topLeft.y;
    // A hint past the right or bottom edge is pushed back inside: with bounds from 0 to 400, left
    // 350 and width 100 give left 300. If it does not fit at all, the left and top edges win.
    if (left + width > bounds.right) left = std::max(bounds.right - width, bounds.left);
    if (top + height > bounds.bottom) top = std::max(bounds.bottom - height, bounds.top);
    left = std::max(left, bounds.left);
    top = std::max(top, bounds.top);
    mpHintControl->layout({left, top, left + width, top + height});
}

void WindowViewCore::RemoveHint() {
    // Also cancels a hint that was requested but has not appeared yet.
    mHintShowCountdown = -1;
    if (mpHintControl == nullptr) return;
    // The popup may be another control's by now (a menu replaced the hint).
    if (mpHintManager != nullptr && mpHintManager->getPopupId() == kHintControlId) mpHintManager->hidePopup();
    mpHintManager = nullptr;
    // Deleted only after the popup is hidden, so that the manager is not left showing a deleted
    // control.
    delete mpHintControl;
    mpHintControl = nullptr;
}
