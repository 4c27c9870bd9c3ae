/*
 * Lays out a window's forms, paints them into one back-buffer picture and passes events between
 * the window and the forms. A layout change enters through formsChanged, which stacks the forms,
 * fits the picture and then the window; each tick ends by painting what became dirty. Events pass
 * the overlay, then the key target, then the forms. Three guards, mSuspend, mLayoutBusy and
 * mTickBusy, stop painting, layout and ticking from re-entering themselves. Focus and key target
 * are plain pointers to controls, so they are dropped before a form is removed.
 */
#include "FormManager_KGL.h"
#include "Init_KGL.h"

#include "ResourceManager_KGL.h"
#include "WindowBase_UIA.h"

namespace QX::KGL {

using QX::GP::Region;

namespace {

TArea ToArea(const Rect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// Both ends count. Only the upper half, 1100 to 1199, is also offered to the key target in
// processWindowEvent.
bool IsMouseOrKey(int code) {
    return code >= 1000 && code <= 1199;
}

} // namespace

FormManager::FormManager() {
    mOverlay.setEnabled(false);
    mOverlay.setBackgroundMode(PanelItem::kModeNone);
    mOverlay.setDrawMode(kDrawPlain);
}

FormManager::~FormManager() {
    // The overlay keeps no popup of a caller's beyond this point.
    hidePopup();
    mOverlay.setContainer(nullptr);
    // Runs in the destructor body, while the overlay, picture and focus fields still exist;
    // members are destroyed only afterwards.
    FormManager::removeAllForms();
}

QX::UIA::WindowBase* FormManager::getWindow() {
    return mHost != nullptr ? mHost->getWindow() : nullptr;
}

void FormManager::removeForm(Form* form) {
    if (form != nullptr && form == mFocusForm) clearFocus();
    // A key target on the form goes with it: it is never used after the form is deleted.
    if (form != nullptr && mKeyTarget != nullptr && mKeyTarget->getForm() == form) releaseKeyTarget();
    // The base removal comes last, because clearing the focus and the key target still calls into
    // controls of this form.
    FormContainer::removeForm(form);
}

void FormManager::removeAllForms() {
    if (mFocusForm != nullptr) clearFocus();
    FormContainer::removeAllForms();
}

// ---- painting ----

bool FormManager::paintForms(QX::UIA::Picture& picture, bool onlyDirty) {
    if (mSuspend > 0) return false;
    // Held during the whole pass, so a nested paintForms call returns false instead of painting
    // into a picture whose origin is shifted.
    ++mSuspend;
    QX::UIA::WindowBase* window = getWindow();
    Region overlay;
    mOverlay.getDirtyRegion(overlay);
    Region all(overlay);
    Region update;
    for (int i = 0; i < mCount; ++i) {
        Form* form = mEntries[i].form;
        if (!form->isEnabled()) continue;
        const TPoint offset{mEntries[i].rect.left, mEntries[i].rect.top};
        const Size size = form->getSize();
        // A form with no width or height gets an empty rectangle, so its update region stays empty
        // and it is not painted.
        const Rect whole = size.width > 0 && size.height > 0 ? Rect{0, 0, size.width, size.height} : Rect{};
        const PictureDrawState saved(picture);
        picture.setOrigin(saved.originX + offset.x, saved.originY + offset.y);
        if (onlyDirty) {
            update.clear();
            form->getDirtyRegion(update);
            // Where the overlay changed, the forms beneath must be painted again before it is
            // drawn over them. The region is shifted into form coordinates: for a form at y = 200,
            // an overlay area from y 210 to 230 becomes 10 to 30.
            if (!overlay.isEmpty()) {
                Region under(overlay);
                under.offset(-offset.x, -offset.y);
                Region::unite(update, update, under);
            }
            Region::intersect(update, update, Region(whole));
            // A region of too many pieces is replaced by its bounding rectangle: more area to
            // paint, but fewer rectangles to handle.
            if (update.nodeCount() > mMaxRectCount) update.setRect(update.extents());
        } else {
            form->clearDirty();
            update.setRect(whole);
        }
        if (!update.isEmpty()) {
            form->paint(picture, update);
            // Back to window coordinates, which both the invalidation and the overlay's region
            // need.
            update.offset(offset.x, offset.y);
            if (window != nullptr)
                for (const Rect& r : update.rects())
                    window->invalidateRect(ToArea(r));
            Region::unite(all, all, update);
        }
        saved.restore(picture);
    }
    if (mOverlay.isEnabled() && !all.isEmpty()) {
        // The overlay is painted last and over everything repainted in this pass, not just its own
        // dirty part, since the forms have just drawn over it there.
        mOverlay.paint(picture, all);
        if (window != nullptr)
            for (const Rect& r : all.rects())
                window->invalidateRect(ToArea(r));
    }
    --mSuspend;
    return true;
}

void FormManager::tick(void* record) {
    if (mTickBusy > 0) return;
    if (mOverlay.isEnabled()) mOverlay.processEvent(QX::UIA::kEventTimer, record);
    FormContainer::tick(record);
    // Painting follows the forms' tick, so their changes show in the same tick. The raised counter
    // makes a tick arriving during painting return at once.
    if (mTickBusy == 0) {
        ++mTickBusy;
        paintForms(mPicture, true);
        --mTickBusy;
    }
}

// ---- layout ----

void FormManager::stackForms(Form* form) {
    // Enabled forms before the given one are not moved but still add their height. With heights
    // 30, 50 (disabled) and 40, the third form lies at y = 30.
    int32_t y = 0;
    bool from = form == nullptr;
    for (int i = 0; i < mCount; ++i) {
        Form* f = mEntries[i].form;
        // Tested before the enabled check, so when the given form has just been disabled, those
        // after it still move up.
        if (f == form) from = true;
        if (!f->isEnabled()) continue;
        if (from) {
            setFormPosition(f, {0, y});
            f->setNeedsRedraw();
        }
        y += f->getSize().height;
    }
}

void FormManager::formsChanged(Form* form) {
    if (mLayoutBusy) return;
    mLayoutBusy = true;
    ++mSuspend;
    stackForms(form);
    if (form != nullptr && form == mFocusForm && !form->isEnabled()) clearFocus();
    const TPoint size = getMaxFormSize();
    // The picture is made anew only when the size differs or it has no pixels yet.
    if (mPicture.getWidth() != size.x || mPicture.getHeight() != size.y || mPicture.getPixels() == nullptr)
        mPicture.create(size.x, size.y, true);
    --mSuspend;
    QX::UIA::WindowBase* window = getWindow();
    if (window != nullptr && window->getImpl() != nullptr) {
        if (mAutoSize) {
            // Off while the window is resized, so code reached from setSize sees isAutoSize()
            // false; it is set again afterwards.
            mAutoSize = false;
            int width = 0, height = 0;
            window->getSize(width, height, true);
            if (width != size.x || height != size.y) {
                // Everything is painted before the window changes size, so the new picture already
                // has its content when the window shows it.
                paintForms(mPicture, false);
                window->setSize(size.x, size.y, true);
            }
            mAutoSize = true;
        } else {
            window->invalidate();
        }
    }
    mLayoutBusy = false;
}

// ---- events ----

int FormManager::processEvent(int code, void* record) {
    if (mOverlay.isEnabled()) {
        if (IsMouseOrKey(code) && mOverlay.processEvent(code, record) != 0) return true;
        // The overlay hears of the cancelled grab, but the event still goes on, because a form may
        // hold the grab instead.
        if (code == QX::UIA::kEventCaptureLost) {
            QX::UIA::MouseMoveEvent empty{};
            mOverlay.processEvent(kEventGrabCancelled, &empty);
        }
    }
    return processWindowEvent(code, record);
}

int FormManager::processWindowEvent(int code, void* record) {
    using namespace QX::UIA;
    if (code >= 1100 && code <= 1199 && mKeyTarget != nullptr && mKeyTarget->processEvent(code, record) != 0)
        return true;
    // Window events are not spread over the forms: a lost capture becomes a cancelled grab, a lost
    // focus ends the key target, and others reach a form only when it is the sole one.
    if (code >= 1000000 && code <= 1000999) {
        FocusChangedRecord empty;
        if (code == kEventCaptureLost) {
            FormContainer::handleEvent(kEventGrabCancelled, &empty);
            return true;
        }
        if (code == kEventFocusLost) {
            if (mKeyTarget != nullptr) {
                // Told before the release, which clears the pointer. If the target lets go by
                // itself during this event, releaseKeyTarget finds null and does nothing.
                mKeyTarget->processEvent(kEventKeyTargetReleased, &empty);
                releaseKeyTarget();
            }
            return true;
        }
        if (mCount == 1) mEntries[0].form->processEvent(code, record);
        return false;
    }
    const bool handled = FormContainer::handleEvent(code, record);
    // A mouse button event that no form handled ends the key target, except for action 2.
    if (!handled && code == kEventMouseButton && mKeyTarget != nullptr && record != nullptr &&
        static_cast<const MouseButtonEvent*>(record)->action != 2) {
        FocusChangedRecord empty;
        mKeyTarget->processEvent(kEventKeyTargetReleased, &empty);
        releaseKeyTarget();
    }
    return handled;
}

// ---- focus, key target, capture, cursor ----

void FormManager::setFocus(Control* control, Form* form, bool on) {
    if (on)
        setFocusControl(control, form);
    else
        clearFocus();
}

void FormManager::setFocusControl(Control* control, Form* form) {
    if (control == nullptr) return;
    if (control != mFocusControl) {
        // The old control loses focus before the new one is stored; clearFocus would otherwise
        // wipe the new values.
        clearFocus();
        if (QX::UIA::WindowBase* window = getWindow()) window->setFocus();
        mFocusControl = control;
        mFocusForm = form;
    }
    control->setKeyFocus(true);
}

void FormManager::clearFocus() {
    Control* control = mFocusControl;
    // Both fields are cleared before the control is told, so a nested clearFocus finds nothing to
    // do.
    mFocusControl = nullptr;
    mFocusForm = nullptr;
    if (control != nullptr) {
        control->setKeyFocus(false);
        releaseKeyTarget();
    }
}

void FormManager::onControlVisibilityChanged(Control* control) {
    if (control == mFocusControl && !(control->isVisible() && control->isEnabled())) clearFocus();
}

void FormManager::onControlEnabledChanged(Control* control) {
    onControlVisibilityChanged(control);
}

void FormManager::setKeyTarget(Control* target, bool on) {
    QX::UIA::WindowBase* window = getWindow();
    if (on) {
        mKeyTarget = target;
        if (window != nullptr) window->setFocus();
    } else {
        // When turned off, the target argument is not used. Unlike releaseKeyTarget, this path
        // gives up the window's focus and does not notify the target.
        mKeyTarget = nullptr;
        if (window != nullptr) window->releaseFocus();
    }
    SetKeyboardGrab(on);
}

void FormManager::releaseKeyTarget() {
    Control* target = mKeyTarget;
    if (target == nullptr) return;
    // Cleared before the callback, so a release from inside onKeyTargetReleased returns early.
    mKeyTarget = nullptr;
    // A target that ends without ending its edit itself leaves no grab behind.
    SetKeyboardGrab(false);
    target->onKeyTargetReleased();
}

bool FormManager::captureMouse(Form* form) {
    // The container decides first; the window's capture is touched only if it agreed.
    if (!FormContainer::captureMouse(form)) return false;
    if (QX::UIA::WindowBase* window = getWindow()) window->setCapture();
    return true;
}

bool FormManager::releaseMouse() {
    if (!FormContainer::releaseMouse()) return false;
    if (QX::UIA::WindowBase* window = getWindow()) window->releaseCapture();
    return true;
}

void FormManager::setCursor(Form* form, void* cursor) {
    FormContainer::setCursor(form, cursor);
    if (QX::UIA::WindowBase* window = getWindow()) window->setCursor(cursor);
}

void FormManager::resetCursor() {
    FormContainer::resetCursor();
    QX::UIA::WindowBase* window = getWindow();
    if (window != nullptr && window->getImpl() != nullptr) window->clearCursor();
}

// ---- coordinates ----

bool FormManager::formRectToWindow(Form* form, Rect& rect) {
    formRectToContainer(form, rect);
    return true;
}

bool FormManager::formPointToWindow(Form* form, TPoint& point) {
    formPointToContainer(form, point);
    return true;
}

bool FormManager::formRectToScreen(Form* form, Rect& rect) {
    formRectToContainer(form, rect);
    QX::UIA::WindowBase* window = getWindow();
    // Without a window the result is false, yet rect has already been changed to container
    // coordinates.
    if (window == nullptr) return false;
    TArea area = ToArea(rect);
    window->rectToScreen(area);
    rect = {area.left, area.top, area.right, area.bottom};
    return true;
}

bool FormManager::formPointToScreen(Form* form, TPoint& point) {
    formPointToContainer(form, point);
    QX::UIA::WindowBase* window = getWindow();
    if (window == nullptr) return false;
    window->clientToScreen(point);
    return true;
}

// ---- popups ----

bool FormManager::showPopup(Control* control) {
    // Runs even for a null control, so showPopup(nullptr) closes the current popup and returns
    // false.
    hidePopup();
    if (control == nullptr) return false;
    if (mHost != nullptr) mOverlay.setResourceManager(mHost->getResourceManager());
    const TPoint size = getMaxFormSize();
    mOverlay.setSize({size.x, size.y});
    mOverlay.setContainer(this);
    mOverlay.setEnabled(true);
    mOverlay.addControl(control);
    // hidePopup finds the control by this id, so the id must stay the same while the popup is
    // shown.
    mPopupId = control->getId();
    return true;
}

bool FormManager::hidePopup() {
    // The overlay's enabled state is the mark of a shown popup; with none shown, hiding succeeds
    // without doing anything.
    if (!mOverlay.isEnabled()) return true;
    mOverlay.removeControlById(mPopupId);
    mOverlay.setEnabled(false);
    return true;
}

} // namespace QX::KGL
