/*
 * Keeps forms and their rectangles in the first mCount slots of a fixed array and passes events on
 * to them. Changes of size or visibility run through formSizeChanged, which fits the rectangle to
 * the form, and end in formsChanged, where a subclass can lay out again. Events enter at
 * handleEvent, which picks one form by position or capture, or walks the list in order. Forms can
 * call back and change the list while they are being called, so several methods look a form up
 * again or clear their own state before calling out.
 */
#include "FormContainer_KGL.h"

#include "DragDrop_UIA.h"
#include "Events_UIA.h"
#include "Form_KGL.h"
#include "Picture_UIA.h"
#include "ResourceManager_KGL.h"

#include <algorithm>

namespace QX::KGL {

PictureDrawState::PictureDrawState(const QX::UIA::Picture& picture)
    : originX(picture.getOriginX()), originY(picture.getOriginY()), clipping(picture.isClipping()),
      clip(picture.getClipRect()) {}

// The old clip goes first, so a picture that was not clipping when saved ends up without one; the
// saved rectangle is applied only if clipping was on.
void PictureDrawState::restore(QX::UIA::Picture& picture) const {
    picture.resetClip();
    picture.setOrigin(originX, originY);
    if (clipping) picture.setClipRect(clip);
}

namespace {

// Moves the position that begins every mouse and drag record for the duration of one call.
class ShiftedPosition {
public:
    // Holds references into the caller's record, so the record must outlive this object. The
    // target point is a separate copy, worked out before the fields are overwritten.
    ShiftedPosition(int32_t& x, int32_t& y, const TPoint& to) : mX(x), mY(y), mOldX(x), mOldY(y) {
        mX = to.x;
        mY = to.y;
    }
    // Runs on every way out of the scope, so the caller gets its record back in its own
    // coordinates.
    ~ShiftedPosition() {
        mX = mOldX;
        mY = mOldY;
    }
    ShiftedPosition(const ShiftedPosition&) = delete;
    ShiftedPosition& operator=(const ShiftedPosition&) = delete;

private:
    int32_t& mX;
    int32_t& mY;
    int32_t mOldX, mOldY;
};

} // namespace

FormContainer::~FormContainer() {
    // Named with its class because an override in a subclass can no longer run here: that part of
    // the object is already destroyed.
    FormContainer::removeAllForms();
}

// Compares addresses only and never looks into the form, so it can be asked about a form that may
// be gone. addForm refuses null, so null gives -1.
int FormContainer::indexOf(const Form* form) const {
    for (int i = 0; i < mCount; ++i)
        if (mEntries[i].form == form) return i;
    return -1;
}

Form* FormContainer::getForm(int index) const {
    return index >= 0 && index < mCount ? mEntries[index].form : nullptr;
}

bool FormContainer::getFormRect(const Form* form, Rect& rect) const {
    const int i = indexOf(form);
    if (i < 0) return false;
    rect = mEntries[i].rect;
    return true;
}

void FormContainer::forgetForm(const Form* form) {
    if (mCaptureForm == form) mCaptureForm = nullptr;
    if (mHoveredForm == form) mHoveredForm = nullptr;
    if (mCursorForm == form) mCursorForm = nullptr;
}

ManagerContainer* FormContainer::getHost() {
    return mParent != nullptr ? mParent->getHost() : nullptr;
}

void FormContainer::ensureResourceManager(Form* form) {
    if (form == nullptr || form->getResourceManager() != nullptr) return;
    // A form that already has a manager keeps it; without a host the form stays without one.
    if (ManagerContainer* host = getHost()) form->setResourceManager(host->getResourceManager());
}

int FormContainer::addForm(Form* form, int32_t left, int32_t top, int32_t right, int32_t bottom,
                           bool enabled) {
    if (form == nullptr || mCount >= kMaxForms || indexOf(form) >= 0) return -1;
    ensureResourceManager(form);
    // The entry is stored before the form is told anything, so a call back into the container from
    // the steps below already finds it. The value returned at the end is the new count, which
    // makes the form's index one less.
    mEntries[mCount++] = {form, {left, top, right, bottom}};
    form->setContainer(this);
    form->resize({right - left, bottom - top});
    form->setEnabled(enabled);
    // The form may settle on another size than the one asked for; this makes the rectangle follow
    // it.
    formSizeChanged(form);
    formsChanged(form);
    return mCount;
}

int FormContainer::appendForm(Form* form, bool enabled) {
    if (form == nullptr) return -1;
    int32_t y = 0;
    // Hidden forms take no room: with enabled forms ending at 20 and 50 and a hidden one ending at
    // 80, a form of 100 by 30 goes to 0, 50, 100, 80.
    for (int i = 0; i < mCount; ++i)
        if (mEntries[i].form->isEnabled()) y = std::max(y, mEntries[i].rect.bottom);
    const Size size = form->getSize();
    return addForm(form, 0, y, size.width, y + size.height, enabled);
}

int FormContainer::addFormFromResource(Form* form, int32_t frmId, int32_t left, int32_t top, int32_t right,
                                       int32_t bottom, bool enabled) {
    if (form == nullptr) return -1;
    // addForm would supply the manager too, but only after the load, which comes first here. A
    // form that addForm then refuses has been loaded all the same.
    ensureResourceManager(form);
    form->loadFromResource(frmId);
    return addForm(form, left, top, right, bottom, enabled);
}

int FormContainer::appendFormFromResource(Form* form, int32_t frmId, bool enabled) {
    if (form == nullptr) return -1;
    ensureResourceManager(form);
    form->loadFromResource(frmId);
    return appendForm(form, enabled);
}

void FormContainer::removeForm(Form* form) {
    if (indexOf(form) < 0) return;
    if (form->isEnabled()) setFormVisible(form, false);
    // The enabled-state change may have changed the list.
    const int i = indexOf(form);
    if (i < 0) return;
    // Closes the gap and keeps the order, which decides who is hit or asked first. With four
    // entries, removing index 1 moves 2 and 3 down to 1 and 2 and clears slot 3.
    std::move(mEntries.begin() + i + 1, mEntries.begin() + mCount, mEntries.begin() + i);
    mEntries[--mCount] = {};
    // The stored pointers have to go before the form can be deleted below. The form is not told to
    // drop a mouse grab here.
    forgetForm(form);
    form->releaseAppearance();
    form->setContainer(nullptr);
    if (mOwnsForms) delete form;
}

void FormContainer::removeAllForms() {
    const int count = mCount;
    // Works on a copy after emptying the container, so a form that calls back while being deleted
    // or detached finds no entries. Nothing is hidden or laid out again on this path.
    std::array<Entry, kMaxForms> entries = mEntries;
    mEntries = {};
    mCount = 0;
    mCaptureForm = mHoveredForm = mCursorForm = nullptr;
    for (int i = 0; i < count; ++i) {
        if (mOwnsForms)
            delete entries[i].form;
        else
            entries[i].form->setContainer(nullptr);
    }
}

void FormContainer::setFormVisible(Form* form, bool enabled) {
    // While the counter is above zero, a formsChanged that comes out of formSizeChanged can be
    // told from the final one below, which is sent after the form has reached its new state. The
    // form must not be null.
    ++mSuspend;
    form->setEnabled(enabled);
    formSizeChanged(form);
    --mSuspend;
    formsChanged(form);
}

void FormContainer::switchForms(Form* formToDisable, Form* formToEnable) {
    ++mSuspend;
    // Either form may be null or not in the list; then its enabled state is left alone. The final
    // formsChanged gets null because two forms may have changed.
    if (indexOf(formToDisable) >= 0) formToDisable->setEnabled(false);
    if (indexOf(formToEnable) >= 0) formToEnable->setEnabled(true);
    if (formToDisable != nullptr) formSizeChanged(formToDisable);
    if (formToEnable != nullptr) formSizeChanged(formToEnable);
    --mSuspend;
    formsChanged(nullptr);
}

void FormContainer::setFormSize(Form* form, int32_t width, int32_t height) {
    const int i = indexOf(form);
    if (i < 0) return;
    Rect& r = mEntries[i].rect;
    // The top left corner stays. A form at left 10 set to width 50 gets right 60; if its resize
    // settles on 40, formSizeChanged pulls right back to 50.
    r.right = r.left + width;
    r.bottom = r.top + height;
    ++mSuspend;
    form->resize({width, height});
    formSizeChanged(form);
    --mSuspend;
    formsChanged(form);
}

void FormContainer::formSizeChanged(Form* form) {
    if (form == nullptr) return;
    const int i = indexOf(form);
    if (i >= 0) {
        Rect& r = mEntries[i].rect;
        const Size size = form->getSize();
        // Only a real difference leads to formsChanged, but the controls are updated in either
        // case, also for a form that is not in the list.
        if (r.right - r.left != size.width || r.bottom - r.top != size.height) {
            r.right = r.left + size.width;
            r.bottom = r.top + size.height;
            formsChanged(form);
        }
    }
    form->updateControls();
}

void FormContainer::redrawForms(Form* /*form*/) {
    for (int i = 0; i < mCount; ++i)
        mEntries[i].form->setNeedsRedraw();
}

void FormContainer::setFormPosition(Form* form, const TPoint& point) {
    const int i = indexOf(form);
    if (i < 0) return;
    Rect& r = mEntries[i].rect;
    // The new rectangle is complete before it is assigned, so the old edges can be read in the
    // same statement: 5, 5, 25, 15 moved to 10, 0 becomes 10, 0, 30, 10. Nothing is redrawn here.
    r = {point.x, point.y, point.x + (r.right - r.left), point.y + (r.bottom - r.top)};
}

TPoint FormContainer::getMaxFormSize() const {
    TPoint size;
    for (int i = 0; i < mCount; ++i) {
        if (!mEntries[i].form->isEnabled()) continue;
        // Edges count from the container's origin, so a form from 40 to 90 contributes 90 and not
        // its width of 50.
        size.x = std::max(size.x, mEntries[i].rect.right);
        size.y = std::max(size.y, mEntries[i].rect.bottom);
    }
    return size;
}

Form* FormContainer::formAt(const TPoint& point) const {
    for (int i = 0; i < mCount; ++i) {
        const Rect& r = mEntries[i].rect;
        // The right and bottom edges are outside, so of two forms at 0 to 50 and 50 to 100 only
        // the second holds x 50. Where forms overlap, the earlier entry wins.
        if (mEntries[i].form->isEnabled() && !r.isEmpty() && point.x >= r.left && point.x < r.right &&
            point.y >= r.top && point.y < r.bottom)
            return mEntries[i].form;
    }
    return nullptr;
}

void FormContainer::formRectToContainer(Form* form, Rect& rect) {
    const int i = indexOf(form);
    if (i < 0) return;
    const Rect& r = mEntries[i].rect;
    rect = {rect.left + r.left, rect.top + r.top, rect.right + r.left, rect.bottom + r.top};
}

void FormContainer::formPointToContainer(Form* form, TPoint& point) {
    const int i = indexOf(form);
    if (i < 0) return;
    point.x += mEntries[i].rect.left;
    point.y += mEntries[i].rect.top;
}

void FormContainer::containerPointToForm(Form* form, TPoint& point) {
    const int i = indexOf(form);
    if (i < 0) return;
    point.x -= mEntries[i].rect.left;
    point.y -= mEntries[i].rect.top;
}

Control* FormContainer::controlAt(int32_t x, int32_t y, int32_t* tabIndexOut) {
    Form* form = formAt({x, y});
    if (form == nullptr) return nullptr;
    TPoint p{x, y};
    containerPointToForm(form, p);
    return form->controlAt(p.x, p.y, tabIndexOut);
}

Control* FormContainer::controlByTabIndex(int32_t index) {
    if (index == -1) return nullptr;
    for (int i = 0; i < mCount; ++i) {
        if (!mEntries[i].form->isEnabled()) continue;
        if (Control* c = mEntries[i].form->controlByTabIndex(index)) return c;
    }
    return nullptr;
}

bool FormContainer::broadcastEvent(int code, void* record, bool stopAtFirst) {
    // A handler may change the list: walk a copy and skip forms that left it meanwhile.
    const int count = mCount;
    const std::array<Entry, kMaxForms> entries = mEntries;
    bool handled = false;
    for (int i = 0; i < count; ++i) {
        Form* form = entries[i].form;
        // The list is searched first because a form that has left it may be deleted and must not
        // be called. Forms added during the walk do not get this event.
        if (indexOf(form) < 0 || !form->isEnabled()) continue;
        if (form->processEvent(code, record) != 0) {
            handled = true;
            if (stopAtFirst) return true;
        }
    }
    return handled;
}

int FormContainer::handleEvent(int code, void* record) {
    using namespace QX::UIA;
    if (code >= 1000 && code <= 1099) return handleMouseEvent(code, record);
    if (code >= 1100 && code <= 1199) return broadcastEvent(code, record, true);
    if (code == kEventTimer) {
        // The timer counts as handled even when tick returns at once because another tick is
        // running.
        tick(record);
        return true;
    }
    if (code == kEventGrabCancelled) {
        // Forms get an empty record instead of the caller's. The broadcast reaches the enabled
        // forms, and releaseMouse then tells the capture holder, even a disabled one.
        MouseMoveEvent empty{};
        broadcastEvent(kEventGrabCancelled, &empty, false);
        releaseMouse();
        return true;
    }
    if (code == kEventDragOver) {
        if (record == nullptr) return false;
        auto* drag = static_cast<DragDropEvent*>(record);
        // Dragging goes by position alone; neither the capture nor the hovered form plays a part.
        Form* form = formAt({drag->x, drag->y});
        if (form == nullptr) return false;
        TPoint p{drag->x, drag->y};
        containerPointToForm(form, p);
        ShiftedPosition shifted(drag->x, drag->y, p);
        return form->processEvent(code, record) != 0;
    }
    if (code == kEventDrop) return false;
    return broadcastEvent(code, record, false);
}

bool FormContainer::handleMouseEvent(int code, void* record) {
    using namespace QX::UIA;
    if (record == nullptr) return false;
    auto* position = static_cast<MouseMoveEvent*>(record);
    // A capture holder gets the event wherever the pointer is, and the hovered form stays as it
    // was until the capture ends.
    Form* target = mCaptureForm;
    if (target == nullptr) {
        target = formAt({position->x, position->y});
        if (code == kEventMouseMove && target != mHoveredForm) {
            if (Form* old = mHoveredForm) {
                TPoint p{position->x, position->y};
                // The point may lie outside the form being left: with the form at 10 to 60 and the
                // pointer at 70, it is told x 60 although it is 50 wide.
                containerPointToForm(old, p);
                MouseMoveEvent leave{p.x, p.y, position->modifiers};
                mHoveredForm = nullptr;
                old->processEvent(kEventMouseLeft, &leave);
                if (mCursorForm != nullptr) resetCursor();
            }
            mHoveredForm = target;
            if (target != nullptr) {
                TPoint p{position->x, position->y};
                containerPointToForm(target, p);
                MouseMoveEvent enter{p.x, p.y, position->modifiers};
                target->processEvent(kEventMouseEntered, &enter);
                // The enter handler may have taken the form out of the list.
                if (indexOf(target) < 0) return false;
            }
        }
        if (target == nullptr) return false;
    }
    TPoint p{position->x, position->y};
    containerPointToForm(target, p);
    ShiftedPosition shifted(position->x, position->y, p);
    return target->processEvent(code, record) != 0;
}

void FormContainer::tick(void* record) {
    // A handler that causes another timer event while one is being delivered would otherwise start
    // the walk again inside itself.
    if (mTickBusy > 0) return;
    ++mTickBusy;
    broadcastEvent(QX::UIA::kEventTimer, record, false);
    --mTickBusy;
}

bool FormContainer::captureMouse(Form* form) {
    // Asking again for the current holder changes nothing. Null takes the capture from the holder
    // and leaves nobody with it.
    if (mCaptureForm == form) return false;
    releaseMouse();
    mCaptureForm = form;
    return true;
}

bool FormContainer::releaseMouse() {
    if (mCaptureForm == nullptr) return false;
    Form* form = mCaptureForm;
    // Cleared before the form is told, so a releaseMouse called from its releaseMouseGrab finds no
    // holder and stops there.
    mCaptureForm = nullptr;
    form->releaseMouseGrab();
    return true;
}

void FormContainer::releaseKeyTarget() {
    if (mParent != nullptr) mParent->releaseKeyTarget();
}

} // namespace QX::KGL
