/*
 * Turns the form library's raw events and paint calls into work on one view, and reads the view's
 * geometry straight from its control. An event enters through HandleUiEvent, which offers it to
 * the command handler first, then shifts the record's point into view coordinates and picks a
 * handler. A left press stores a snapped anchor in container coordinates, and the moves and the
 * release that follow send the container the difference from that anchor. The drag flag ties these
 * handlers together, so a move or release without an earlier press on a drag area does nothing.
 * While a container is set, changes of position, size and selection offset go through it.
 */
#include "TessornKGLControlBase.h"

#include "Control_KGL.h"
#include "Form_KGL.h"
#include "KGLDrawContext.h"
#include "Picture_UIA.h"
#include "TessornKGLControlContainer.h"
#include "ViewGeometry.h"

#include "Events_UIA.h"

#include <algorithm>
#include <vector>

namespace {

using QX::UIA::kAltBit;
using QX::UIA::kCtrlBit;
using QX::UIA::kShiftBit;
using ViewGeometry::Difference;
using ViewGeometry::Intersect;
using ViewGeometry::Sum;
using ViewGeometry::ToRect;

// Keeps a point of an event record moved for a call and puts it back afterwards, also when an
// exception passes.
class ShiftedPoint {
public:
    // Holds references into the event record, so the record must outlive this object. The offset
    // is kept by value: a handler may move the view during the call, and the point still comes
    // back by the amount that was taken off.
    ShiftedPoint(int32_t& x, int32_t& y, const TPoint& by) : mX(x), mY(y), mBy(by) {
        mX -= by.x;
        mY -= by.y;
    }
    ~ShiftedPoint() {
        mX += mBy.x;
        mY += mBy.y;
    }
    ShiftedPoint(const ShiftedPoint&) = delete;
    ShiftedPoint& operator=(const ShiftedPoint&) = delete;

private:
    int32_t& mX;
    int32_t& mY;
    TPoint mBy;
};

// Puts a picture's origin and clip back when the scope ends, also when an exception passes.
class PictureStateGuard {
public:
    explicit PictureStateGuard(QX::UIA::Picture& picture)
        : mPicture(picture), mOriginX(picture.getOriginX()), mOriginY(picture.getOriginY()),
          mClipping(picture.isClipping()), mClip(picture.getClipRect()) {}
    ~PictureStateGuard() { Restore(); }
    PictureStateGuard(const PictureStateGuard&) = delete;
    PictureStateGuard& operator=(const PictureStateGuard&) = delete;

    void Restore() {
        mPicture.setOrigin(mOriginX, mOriginY);
        // A picture that had no clip gets its clip reset, because the stored rectangle means
        // nothing in that case.
        if (mClipping)
            mPicture.setClipRect(mClip);
        else
            mPicture.resetClip();
    }
    bool IsClipping() const { return mClipping; }
    const QX::GP::Region::Rect& GetClip() const { return mClip; }
    int32_t GetOriginX() const { return mOriginX; }
    int32_t GetOriginY() const { return mOriginY; }

private:
    QX::UIA::Picture& mPicture;
    int32_t mOriginX;
    int32_t mOriginY;
    bool mClipping;
    QX::GP::Region::Rect mClip;
};

} // namespace

TessornKGLControlBase::TessornKGLControlBase(TSModul* module) : TShared(TStr("")), mpModule(module) {}

TessornKGLControlBase::~TessornKGLControlBase() = default;

void TessornKGLControlBase::MoveTo(const TPoint& position) {
    // The container has to place the control by another way than MoveTo, which would come straight
    // back here while mpContainer is set. The same holds for SetSize and SetRect.
    if (mpContainer != nullptr) {
        mpContainer->MoveChild(this, position, true);
        return;
    }
    TArea rect = GetRect();
    rect.MoveTo(position);
    GetControl().layout(ToRect(rect));
}

void TessornKGLControlBase::SetSize(const TPoint& size) {
    if (mpContainer != nullptr) {
        mpContainer->ResizeChild(this, size, true);
        return;
    }
    const TArea rect = GetRect();
    GetControl().layout(
        {rect.left, rect.top, ViewGeometry::Add(rect.left, size.x), ViewGeometry::Add(rect.top, size.y)});
}

void TessornKGLControlBase::SetRect(const TArea& rect) {
    if (mpContainer != nullptr) {
        mpContainer->SetChildRect(this, rect, true);
        return;
    }
    GetControl().layout(ToRect(rect));
}

bool TessornKGLControlBase::HitTest(int32_t code, const TPoint& point, bool relative) const {
    TPoint p = point;
    if (!relative) p = Difference(point, GetPosition());
    // Codes such as kHitSelect (0x10000) fail this test, so a derived class has to override
    // HitTest before its views can be selected or dragged with the mouse.
    if ((code & 0x7fffffff) != 0x7fffffff) return false;
    const TPoint size = GetSize();
    // Right and bottom are exclusive: a view 20 wide accepts x from 0 to 19, and an empty view
    // accepts no point.
    return p.x >= 0 && p.x < size.x && p.y >= 0 && p.y < size.y;
}

bool TessornKGLControlBase::IsInArea(const TArea& area) const {
    return GetRect().Intersects(area);
}

void TessornKGLControlBase::SnapPosition(TPoint& point) const {
    if (mpContainer != nullptr) {
        mpContainer->SnapPoint(point);
        return;
    }
    // Clearing the low bits works only while kGrid is a power of two. It rounds down for negative
    // values too: 7 becomes 4 and -1 becomes -4.
    point.x &= ~(kGrid - 1);
    point.y &= ~(kGrid - 1);
}

int32_t TessornKGLControlBase::OnLeftDown(QX::UIA::MouseButtonEvent& event) {
    const TPoint p(event.x, event.y);
    int32_t handled = 0;
    if (HitTest(kHitSelect, p, true)) {
        if (mpContainer != nullptr) mpContainer->BeginClick();
        // Shift or Ctrl toggles this view and leaves the others alone. A plain press asks for an
        // exclusive selection only if the view is not yet selected, so pressing one of several
        // selected views keeps them all selected for the drag.
        if ((event.modifiers & (kShiftBit | kCtrlBit)) != 0)
            SetSelected(!IsSelected(), false);
        else
            SetSelected(true, !IsSelected());
        SelectObject();
        handled = 1;
    }
    // The press that selects a control also starts its drag (a panel control's select and drag
    // areas are the same).
    if (!IsLocked() && HitTest(kHitDrag, p, true)) {
        if (mpContainer != nullptr) mpContainer->BeginClick();
        GetControl().grabMouse();
        mDragging = true;
        // The anchor is in container coordinates because the view itself moves during the drag,
        // which would shift any point measured from its corner. With the view at (100, 40), a
        // press at (7, 5) gives (107, 45), which the 4-pixel mask snaps to (104, 44).
        TPoint anchor = Sum(GetPosition(), p);
        SnapPosition(anchor);
        mDragAnchor = anchor;
        return 1;
    }
    return handled;
}

int32_t TessornKGLControlBase::OnMouseMove(QX::UIA::MouseMoveEvent& event) {
    if (!mDragging) return 0;
    // The drag lasts only as long as the mouse grab. The move that finds the grab gone clears the
    // flag, moves nothing and still counts as handled.
    mDragging = GetControl().hasMouseGrab();
    if (!mDragging) return 1;
    TPoint current = Sum(GetPosition(), TPoint(event.x, event.y));
    SnapPosition(current);
    // Pointer travel within one grid cell sends nothing. From anchor (104, 44), a pointer at (113,
    // 46) snaps to (112, 44) and sends (8, 0); the anchor then advances, so the next difference is
    // not counted twice.
    if (current != mDragAnchor) {
        const TPoint delta = Difference(current, mDragAnchor);
        mDragAnchor = current;
        if (mpContainer != nullptr) mpContainer->MoveSelection(delta, false);
    }
    return 1;
}

int32_t TessornKGLControlBase::OnLeftUp(QX::UIA::MouseButtonEvent& event) {
    if (!mDragging) return 0;
    GetControl().releaseMouseGrab();
    mDragging = false;
    TPoint current = Sum(GetPosition(), TPoint(event.x, event.y));
    SnapPosition(current);
    // Only the distance since the last move is left to send, this time with true as the second
    // argument. If there is none, EndDrag alone closes the drag.
    if (current != mDragAnchor) {
        const TPoint delta = Difference(current, mDragAnchor);
        mDragAnchor = current;
        if (mpContainer != nullptr) mpContainer->MoveSelection(delta, true);
    }
    if (mpContainer != nullptr) mpContainer->EndDrag();
    return 1;
}

int32_t TessornKGLControlBase::OnRightDown(QX::UIA::MouseButtonEvent& event) {
    const TPoint p(event.x, event.y);
    if (OpensMenuOnRelease() || !HitTest(kHitRightPress, p, true)) return 0;
    // A view that is already selected keeps the whole selection, so a right press on one of
    // several selected views does not drop the others.
    if (!IsSelected()) SetSelected(true, (event.modifiers & (kShiftBit | kCtrlBit)) == 0);
    mRightClickPoint = p;
    if (mpContainer != nullptr) mpContainer->SetBackgroundClick(false);
    return 1;
}

// Steps already sent to the container stay as they are; no last difference is sent, since there is
// no pointer position to take it from.
int32_t TessornKGLControlBase::OnFocusLost() {
    if (!mDragging) return 0;
    mDragging = false;
    if (mpContainer != nullptr) mpContainer->EndDrag();
    return 1;
}

int32_t TessornKGLControlBase::HandleUiEvent(int32_t event, void* data) {
    if (TessornCmdHandler::HandleUiEvent(event, data) != 0) return 1;
    using namespace QX::UIA;
    // The cancelled grab is the one event handled without a record; the other cases dereference
    // data.
    if (data == nullptr && event != QX::KGL::kEventGrabCancelled) return 0;
    switch (event) {
    case kEventMouseButton: {
        auto& mouse = *static_cast<MouseButtonEvent*>(data);
        const TPoint position = GetPosition();
        const ShiftedPoint shifted(mouse.x, mouse.y, position);
        if (mouse.button == 1) {
            if (mouse.action == 3) return OnLeftDoubleClick(mouse);
            if (mouse.action == 2) return OnLeftUp(mouse);
            if (mouse.action == 1) return OnLeftDown(mouse);
            return 0;
        }
        if (mouse.button == 2) {
            if (mouse.action == 2) {
                if (!OpensMenuOnRelease()) return 0;
                // The record is still shifted here, so the position is added back to give
                // ContextMenu container coordinates.
                return ContextMenu(Sum(TPoint(mouse.x, mouse.y), position));
            }
            // Any right-button action other than 2 lands here, not just action 1.
            return OnRightDown(mouse);
        }
        return 0;
    }
    case kEventMouseMove: {
        auto& move = *static_cast<MouseMoveEvent*>(data);
        const ShiftedPoint shifted(move.x, move.y, GetPosition());
        const int32_t answer = OnMouseMove(move);
        // The view is offered for hovering only when the handler left the move unhandled, so a
        // running drag does not trigger it.
        if (answer == 0 && HitTest(kHitSelect, TPoint(move.x, move.y), true) && mpContainer != nullptr)
            mpContainer->OfferHoverView(this);
        return answer;
    }
    case kEventKeyDown:
        return OnKeyDown(*static_cast<KeyEvent*>(data));
    case kEventKeyUp:
        return OnKeyUp(*static_cast<KeyEvent*>(data));
    case kEventChar:
        return OnChar(*static_cast<CharEvent*>(data));
    case kEventDragOver:
    case kEventDrop: {
        auto& drag = *static_cast<DragDropEvent*>(data);
        const ShiftedPoint shifted(drag.x, drag.y, GetPosition());
        return event == kEventDragOver ? OnDragOver(drag) : OnDrop(drag);
    }
    case kEventDropPending:
        return OnDragFeedback(*static_cast<DragDropShortEvent*>(data));
    case kEventDragLeave:
        return OnDragLeave(*static_cast<DragDropShortEvent*>(data));
    case kEventDragEnd:
        return OnDragEnd(*static_cast<DragDropShortEvent*>(data));
    case QX::KGL::kEventGrabCancelled:
        return OnFocusLost();
    default:
        return 0;
    }
}

TPoint TessornKGLControlBase::GetPosition() const {
    const QX::KGL::Rect& r = GetControl().getRect();
    return TPoint(r.left, r.top);
}

TPoint TessornKGLControlBase::GetSize() const {
    return TPoint(GetRect().Width(), GetRect().Height());
}

TArea TessornKGLControlBase::GetRect() const {
    const QX::KGL::Rect& r = GetControl().getRect();
    return TArea(r.left, r.top, r.right, r.bottom);
}

bool TessornKGLControlBase::Paint(QX::UIA::Picture& picture, const QX::GP::Region& update) {
    const PictureStateGuard saved(picture);
    const TPoint position = GetPosition();
    std::vector<QX::GP::Region::Rect> rects = update.rects();
    // A region that lists no rectangles but has non-empty extents is drawn once over those
    // extents.
    if (rects.empty() && !update.extents().isEmpty()) rects.push_back(update.extents());
    picture.setOrigin(ViewGeometry::Add(saved.GetOriginX(), position.x),
                      ViewGeometry::Add(saved.GetOriginY(), position.y));
    // Taken after the origin has moved, so the clip it reads can be intersected with rectangles in
    // view coordinates. It is destroyed before the outer guard, which therefore has the last word
    // and puts the caller's origin back.
    PictureStateGuard view(picture);
    KGLDrawContext context(picture);
    for (QX::GP::Region::Rect r : rects) {
        using ViewGeometry::Subtract;
        // With the view at (100, 40), an update rectangle from (110, 50) to (130, 60) becomes (10,
        // 10) to (30, 20).
        r = {Subtract(r.left, position.x), Subtract(r.top, position.y), Subtract(r.right, position.x),
             Subtract(r.bottom, position.y)};
        picture.setClipRect(view.IsClipping() ? Intersect(r, view.GetClip()) : r);
        Draw(context, TArea(r.left, r.top, r.right, r.bottom));
        // Undoes the clip and whatever Draw did to the origin, so that the next rectangle starts
        // from the same state.
        view.Restore();
    }
    return true;
}

void TessornKGLControlBase::Destroy() {
    if (mpContainer != nullptr) {
        mpContainer->RemoveChild(this, true);
        return;
    }
    // Requires a view created with new, and the caller must not touch it afterwards.
    delete this;
}

int32_t TessornKGLControlBase::MoveSelectionByArrowKey(int32_t keyValue) {
    // The key code sits in the low 16 bits and the modifier bits are tested apart from it. Both
    // distances are multiples of kGrid, so a view on the grid stays on it.
    const int32_t d = (keyValue & QX::UIA::kCtrlBit) != 0 ? 40 : 4;
    TPoint delta;
    switch (keyValue & 0xffff) {
    case 0x81: // up
        delta = TPoint(0, -d);
        break;
    case 0x82: // down
        delta = TPoint(0, d);
        break;
    case 0x83: // left
        delta = TPoint(-d, 0);
        break;
    case 0x84: // right
        delta = TPoint(d, 0);
        break;
    default:
        return 0;
    }
    // A key's move ends at once: each press is one step of the history.
    if (TessornKGLControlContainer* container = GetContainer()) {
        container->MoveSelection(delta, true);
        container->EndDrag();
    }
    return 1;
}
