/*
 * Hosts a whole form inside a control and translates between the two. Events, clip regions and
 * sizes come down from the parent form and are shifted by the control's top-left corner; focus,
 * capture, cursor and repaint requests come back up through the container overrides. The hosted
 * form is built in attach rather than in read, because it needs the parent's resource manager, and
 * it outlives detach. The destructor and setSubForm clear mHosted before deleting it, so calls
 * made during the delete find no hosted form.
 */
#include "SubFormControl_KGL.h"

#include "DragDrop_UIA.h"
#include "Init_KGL.h"
#include "Picture_UIA.h"

namespace QX::KGL {

using QX::GP::Region;

SubFormControl::~SubFormControl() {
    // The hosted form goes while it can still hand back the keyboard focus through this control.
    Form* hosted = mHosted;
    mHosted = nullptr;
    mEntries = {};
    mCount = 0;
    mCaptureForm = mHoveredForm = mCursorForm = nullptr;
    delete hosted;
}

// Runs from attach and again from update, so a parent form that gets its container later is still
// linked. Without a parent form or its container the present link stays as it is.
void SubFormControl::linkContainer() {
    Form* parent = Control::getForm();
    if (parent != nullptr && parent->getContainer() != nullptr)
        FormContainer::setParent(parent->getContainer());
}

int SubFormControl::handleEvent(int code, void* record) {
    using namespace QX::UIA;
    if (mHosted == nullptr) return Control::handleEvent(code, record);
    const Rect& r = getRect();
    if ((code >= 1000 && code <= 1099) || code == kEventDragOver) {
        if (record == nullptr) return 0;
        int32_t* x;
        int32_t* y;
        if (code == kEventDragOver) {
            auto* drag = static_cast<DragDropEvent*>(record);
            x = &drag->x;
            y = &drag->y;
        } else {
            auto* mouse = static_cast<MouseMoveEvent*>(record);
            x = &mouse->x;
            y = &mouse->y;
        }
        *x -= r.left;
        *y -= r.top;
        // The record is shifted in place and shifted back for the caller after the call. With the
        // control at (40, 30), a mouse at (50, 50) reaches the hosted form as (10, 20).
        const int answer = mHosted->processEvent(code, record);
        *x += r.left;
        *y += r.top;
        return answer;
    }
    if (code == kEventDrop) return 0;
    if (code == kEventGrabCancelled) {
        // The hosted form hears of the lost grab first and may answer by calling releaseMouse, so
        // the grab is tested again before it is released here.
        mHosted->processEvent(code, record);
        if (hasMouseGrab()) Control::releaseMouseGrab();
        return 1;
    }
    return mHosted->processEvent(code, record);
}

void SubFormControl::layout(const Rect& rect) {
    if (mHosted == nullptr || rect == getRect()) {
        Control::layout(rect);
        return;
    }
    mHosted->setNeedsRedraw();
    mHosted->setSize({rect.right - rect.left, rect.bottom - rect.top});
    mHosted->requestRepaint();
    const Size size = mHosted->getSize();
    // The control takes the size the hosted form really has, which need not be the one asked for.
    // Asked for (10, 10, 110, 60), a form that stays 80 x 40 leaves the control at (10, 10, 90,
    // 50).
    Control::layout({rect.left, rect.top, rect.left + size.width, rect.top + size.height});
}

bool SubFormControl::isTransparent() const {
    return mHosted == nullptr || mHosted->isTransparent();
}

bool SubFormControl::getOpaqueRegion(Region& out) const {
    if (!isTransparent()) {
        out.setRect(getRect());
        return !getRect().isEmpty();
    }
    // A transparent form can still have opaque parts. It reports them in its own coordinates, and
    // they are moved into the parent form's.
    if (mHosted == nullptr || !mHosted->getOpaqueRegion(out)) return false;
    out.offset(getRect().left, getRect().top);
    return true;
}

// Non-zero flags make the whole rectangle dirty. The hosted form's region is added in either case,
// so a change inside it is reported even with flags 0; validate has to clear both.
bool SubFormControl::getDirtyRegion(Region& out, uint32_t flags) const {
    out.clear();
    if (flags != 0) out.setRect(getRect());
    if (mHosted != nullptr) {
        Region hosted;
        if (mHosted->getDirtyRegion(hosted)) {
            hosted.offset(getRect().left, getRect().top);
            Region::unite(out, out, hosted);
        }
    }
    return !out.isEmpty();
}

void SubFormControl::validate() {
    Control::validate();
    if (mHosted != nullptr) mHosted->clearDirty();
}

Form* SubFormControl::createHostedForm() {
    if (mClassName.empty()) return nullptr;
    Form* form = CreateFormByType(mClassName);
    return form != nullptr ? form : new Form;
}

// May run again on a control that already has its hosted form, which is then kept and only updates
// its appearance. Without a resource manager nothing is created, and a later attach has to do it.
void SubFormControl::attach(Form* form) {
    Control::attach(form);
    linkContainer();
    if (form == nullptr || form->getResourceManager() == nullptr) return;
    if (mHosted == nullptr) {
        Form* hosted = createHostedForm();
        mHosted = hosted != nullptr ? hosted : new Form;
        mHosted->setResourceManager(form->getResourceManager());
        const Rect r = getRect();
        if (mResourceId != 0) {
            appendFormFromResource(mHosted, mResourceId, true);
            if (mHosted->isResizable()) {
                mHosted->setSize({r.right - r.left, r.bottom - r.top});
            } else {
                const Size size = mHosted->getSize();
                // A form of fixed size decides the size of the control. The base layout is called
                // directly, as this class's layout would first try to resize the form.
                Control::layout({r.left, r.top, r.left + size.width, r.top + size.height});
            }
        } else {
            mHosted->setSize({r.right - r.left, r.bottom - r.top});
            appendForm(mHosted, true);
        }
    }
    mHosted->updateAppearance();
    form->requestRepaint();
    subscribeTimer(0, 0);
}

// Releases the timer and the hosted form's appearance before the base detaches, but keeps the form
// itself for a later attach.
void SubFormControl::detach() {
    unsubscribeTimer(0);
    if (mHosted != nullptr) mHosted->releaseAppearance();
    Control::detach();
}

void SubFormControl::update() {
    linkContainer();
}

bool SubFormControl::paint(QX::UIA::Picture& picture, const Region& clip) {
    bool painted = false;
    if (mHosted != nullptr) {
        const Rect& r = getRect();
        const PictureDrawState saved(picture);
        picture.setOrigin(saved.originX + r.left, saved.originY + r.top);
        Region inside(clip);
        // The clip moves against the origin: with the control at (40, 30), a clip from (60, 35)
        // starts at (20, 5) for the hosted form.
        inside.offset(-r.left, -r.top);
        painted = mHosted->paint(picture, inside);
        saved.restore(picture);
    }
    // Runs after the hosted form and with the drawing state restored, so the control's own drawing
    // lies on top, in the parent form's coordinates.
    const bool base = Control::paint(picture, clip);
    return painted || base;
}

bool SubFormControl::read(QX::GP::Stream& stream) {
    if (!Control::read(stream)) return false;
    const int32_t version = stream.readInt32();
    if (!stream.isGood() || version != 1) return false;
    std::string name;
    if (!stream.readString(name)) return false;
    const int32_t id = stream.readInt32();
    if (!stream.isGood()) return false;
    // Assigned only after both fields were read, so a broken stream leaves the earlier name and id
    // in place.
    mClassName = name;
    mResourceId = id;
    return true;
}

bool SubFormControl::write(QX::GP::Stream& stream) {
    if (!Control::write(stream)) return false;
    stream.writeInt32(1);
    stream.writeString(mClassName);
    stream.writeInt32(mResourceId);
    return stream.isGood();
}

void SubFormControl::setSubForm(int32_t resourceId) {
    if (resourceId == mResourceId) return;
    mResourceId = resourceId;
    if (mHosted == nullptr) return;
    Form* old = mHosted;
    mHosted = nullptr;
    // The container gives up its entries while the form still exists, so it is not left with a
    // pointer to a deleted one. attach then sees a null mHosted and builds anew.
    FormContainer::removeAllForms();
    delete old;
    if (Form* parent = Control::getForm()) attach(parent);
}

// ---- the hosted form's container ----

void SubFormControl::onControlVisibilityChanged(Control* control) {
    if (Form* parent = Control::getForm()) parent->onControlVisibilityChanged(control);
}

void SubFormControl::onControlEnabledChanged(Control* control) {
    if (Form* parent = Control::getForm()) parent->onControlEnabledChanged(control);
}

void SubFormControl::setFocus(Control* control, Form* /*form*/, bool on) {
    if (Form* parent = Control::getForm()) parent->setKeyFocus(control, on);
}

void SubFormControl::setKeyTarget(Control* target, bool on) {
    if (Form* parent = Control::getForm()) parent->setKeyTarget(target, on);
}

void SubFormControl::requestUpdate() {
    if (Form* parent = Control::getForm()) parent->requestRepaint();
}

// The container may refuse the capture, and then no grab is taken. Otherwise the control grabs the
// mouse in the parent form on behalf of the hosted one.
bool SubFormControl::captureMouse(Form* form) {
    if (!FormContainer::captureMouse(form)) return false;
    grabMouse();
    return true;
}

bool SubFormControl::releaseMouse() {
    if (!FormContainer::releaseMouse()) return false;
    if (hasMouseGrab()) releaseMouseGrab();
    return true;
}

void SubFormControl::setCursor(Form* form, void* cursor) {
    FormContainer::setCursor(form, cursor);
    Control::setCursor(cursor);
}

void SubFormControl::resetCursor() {
    FormContainer::resetCursor();
    Control::resetCursor();
}

void SubFormControl::formRectToContainer(Form* /*form*/, Rect& rect) {
    const Rect& r = getRect();
    rect = {rect.left + r.left, rect.top + r.top, rect.right + r.left, rect.bottom + r.top};
}

void SubFormControl::formPointToContainer(Form* /*form*/, TPoint& point) {
    point.x += getRect().left;
    point.y += getRect().top;
}

void SubFormControl::containerPointToForm(Form* /*form*/, TPoint& point) {
    point.x -= getRect().left;
    point.y -= getRect().top;
}

// Goes in two steps: by the control's position into the parent form, then by the parent's own
// mapping to the screen. Without a parent the answer is false, yet rect has already been shifted.
// The next three methods follow the same pattern.
bool SubFormControl::formRectToScreen(Form* form, Rect& rect) {
    formRectToContainer(form, rect);
    if (Form* parent = Control::getForm()) parent->mapRectToScreen(rect);
    return Control::getForm() != nullptr;
}

bool SubFormControl::formRectToWindow(Form* form, Rect& rect) {
    formRectToContainer(form, rect);
    if (Form* parent = Control::getForm()) parent->mapRectToWindow(rect);
    return Control::getForm() != nullptr;
}

bool SubFormControl::formPointToScreen(Form* form, TPoint& point) {
    formPointToContainer(form, point);
    if (Form* parent = Control::getForm()) parent->mapPointToScreen(point);
    return Control::getForm() != nullptr;
}

bool SubFormControl::formPointToWindow(Form* form, TPoint& point) {
    formPointToContainer(form, point);
    if (Form* parent = Control::getForm()) parent->mapPointToWindow(point);
    return Control::getForm() != nullptr;
}

Control* SubFormControl::controlAt(int32_t x, int32_t y, int32_t* tabIndexOut) {
    if (mHosted == nullptr) return nullptr;
    return mHosted->controlAt(x - getRect().left, y - getRect().top, tabIndexOut);
}

Control* SubFormControl::controlByTabIndex(int32_t index) {
    return mHosted != nullptr ? mHosted->controlByTabIndex(index) : nullptr;
}

} // namespace QX::KGL
