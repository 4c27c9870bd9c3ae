/*
 * Keeps a stack of controls sorted by layer, with the top one at the back of the list, and passes
 * events down it from top to bottom. Calls that reach the window system, such as focus, cursor and
 * mouse capture, go through the container and do nothing but local bookkeeping when there is none.
 * Control handlers may alter the form while an event is being delivered, so list changes raise a
 * flag and the pointers to the hovered, candidate and grabbing controls are cleared as controls
 * leave. Controls are attached once the appearance is ready, either by updateAppearance for those
 * already present or by addControl for later ones.
 */
#include "Form_KGL.h"

#include "Init_KGL.h"
#include "ResourceManager_KGL.h"
#include "ScrollablePane_KGL.h"

#include <algorithm>
#include <iterator>

namespace QX::KGL {

namespace {

// The rectangle of one dimension moved by the sizing rule.
void ApplyRule(int32_t rule, int32_t delta, int32_t half, int32_t& low, int32_t& high) {
    // Rule 1 stretches by moving the far edge only, rule 2 shifts by the whole change, rule 3
    // shifts by half of it to stay centred. Other values leave both edges alone. With delta 40 and
    // half 20, edges 10 and 50 become 10 and 90, 50 and 90, or 30 and 70.
    if (rule == 1) {
        high += delta;
    } else if (rule == 2) {
        low += delta;
        high += delta;
    } else if (rule == 3) {
        low += half;
        high += half;
    }
}

} // namespace

Form::Form() : mDrawMode(GetDefaultDrawMode()) {
    mBackground.setMode(PanelItem::kModeColour);
}

Form::~Form() {
    releaseAppearance();
    // Each control leaves the list before it is detached, so code run by detach can't find it
    // there.
    while (!mControls.empty()) {
        Control* control = mControls.back();
        mControls.pop_back();
        control->detach();
        delete control;
    }
}

void Form::setViewSize(const Size& size) {
    mViewWidth = size.width;
    mViewHeight = size.height;
}

// ---- control list ----

void Form::insertByLayer(Control* control) {
    // Layers compare as unsigned, so a negative layer sorts above all the positive ones: -1 counts
    // as 4294967295.
    const auto layer = static_cast<uint32_t>(control->getLayer());
    if (mControls.empty() || layer >= static_cast<uint32_t>(mControls.back()->getLayer())) {
        mControls.push_back(control);
        return;
    }
    // Goes in before the first control of a higher layer, hence on top of its equals: layer 1
    // added to 0, 1, 1, 3 lands just before the 3.
    auto it = std::find_if(mControls.begin(), mControls.end(),
                           [layer](Control* c) { return static_cast<uint32_t>(c->getLayer()) > layer; });
    mControls.insert(it, control);
}

// The control must not be in the list already, since no check is made and the destructor deletes
// each entry. The list change flag can stay unset, because inserting into a std::list leaves the
// iterator held by deliver valid.
void Form::addControl(Control* control) {
    if (control == nullptr) return;
    control->setEnabled(true);
    control->setVisible(true);
    insertByLayer(control);
    if (mAppearanceReady) control->attach(this);
    control->invalidate(0);
    requestRepaint();
}

void Form::raiseControl(Control* control) {
    auto it = std::find(mControls.begin(), mControls.end(), control);
    if (it == mControls.end()) return;
    const auto layer = static_cast<uint32_t>(control->getLayer());
    // The control can rise only to the top of its own layer, so the target is the first later
    // control of a higher layer, or the end of the list. If that is already its neighbour, nothing
    // changes.
    auto end = std::find_if(std::next(it), mControls.end(),
                            [layer](Control* c) { return static_cast<uint32_t>(c->getLayer()) > layer; });
    if (std::next(it) == end) return;
    mControls.splice(end, mControls, it);
    mListChanged = true;
    control->invalidate(0);
}

// Sorts the control in again by its present layer, on top of others in that layer, and so serves
// after a layer change. The old entry goes first so that the control is never listed twice.
void Form::reinsertControl(Control* control) {
    auto it = std::find(mControls.begin(), mControls.end(), control);
    if (it == mControls.end()) return;
    mControls.erase(it);
    insertByLayer(control);
    mListChanged = true;
    requestRepaint();
}

void Form::dropReferences(Control* control) {
    if (mHovered == control) mHovered = nullptr;
    if (mCandidate == control) mCandidate = nullptr;
    if (mGrab == control) releaseMouseGrab();
    if (mCursorControl == control) resetCursor();
}

Control* Form::takeOut(int32_t id) {
    // Searches from the bottom, while getControl searches from the top: if two controls share an
    // id, this takes the lower one and getControl returns the upper one.
    auto it = std::find_if(mControls.begin(), mControls.end(), [id](Control* c) { return c->getId() == id; });
    if (it == mControls.end()) return nullptr;
    Control* control = *it;
    if (mHovered == control) mHovered = nullptr;
    if (mCandidate == control) mCandidate = nullptr;
    // Ends a grab held by any control of the form, not only by the one leaving.
    releaseMouseGrab();
    if (mCursorControl == control) resetCursor();
    if (control->hasKeyFocus()) setKeyFocus(control, false);
    // The rectangle is copied while the control is still ours, because the area it covered is
    // invalidated after it has left.
    const Rect rect = control->getRect();
    control->detach();
    // The control may be deleted by the caller: its subscriptions go with it.
    std::erase_if(mTimers, [control](const TimerSubscription& s) { return s.control == control; });
    // Looked up afresh because the focus and detach calls above run other code: a reinsertControl
    // made there would have erased the node that the first iterator points to.
    mControls.erase(std::find(mControls.begin(), mControls.end(), control));
    mListChanged = true;
    invalidateRect(rect);
    requestRepaint();
    return control;
}

Control* Form::removeControlById(int32_t id) {
    return takeOut(id);
}

void Form::deleteControlById(int32_t id) {
    // An unknown id gives a null pointer, which delete accepts.
    delete takeOut(id);
}

void Form::deleteAllControls() {
    setNeedsRedraw();
    mGrab = mHovered = mCandidate = mCursorControl = nullptr;
    // Subscriptions hold plain control pointers, so they are dropped before the controls they
    // point to are deleted.
    mTimers.clear();
    while (!mControls.empty()) {
        Control* control = mControls.back();
        mControls.pop_back();
        if (control->hasKeyFocus()) setKeyFocus(control, false);
        control->detach();
        delete control;
    }
    // Tells a delivery in progress that its iterator is no longer valid.
    mListChanged = true;
    requestRepaint();
}

Control* Form::getControl(int32_t id) const {
    for (auto it = mControls.rbegin(); it != mControls.rend(); ++it)
        if ((*it)->getId() == id) return *it;
    return nullptr;
}

void Form::moveControls(int32_t dx, int32_t dy) {
    if (dx == 0 && dy == 0) return;
    for (Control* control : mControls) {
        Rect r = control->getRect();
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
        control->layout(r);
    }
    requestRepaint();
}

// ---- state changes forwarded to the container ----

void Form::onControlEnabledChanged(Control* control) {
    // A control that is disabled or hidden can no longer be hovered, hold the grab or own the
    // cursor, so either change is enough to drop it.
    if (!(control->isEnabled() && control->isVisible())) dropReferences(control);
    if (mContainer != nullptr) mContainer->onControlEnabledChanged(control);
}

void Form::onControlVisibilityChanged(Control* control) {
    if (!(control->isEnabled() && control->isVisible())) dropReferences(control);
    requestRepaint();
    if (mContainer != nullptr) mContainer->onControlVisibilityChanged(control);
}

void Form::setKeyFocus(Control* control, bool take) {
    if (mContainer != nullptr) mContainer->setFocus(control, this, take);
}

void Form::setKeyTarget(Control* control, bool on) {
    if (mContainer != nullptr) mContainer->setKeyTarget(control, on);
}

void Form::setCursor(Control* control, void* cursor) {
    mCursorControl = control;
    if (mContainer != nullptr) mContainer->setCursor(this, cursor);
}

void Form::resetCursor() {
    if (mCursorControl == nullptr) return;
    mCursorControl = nullptr;
    if (mContainer != nullptr) mContainer->resetCursor();
}

void Form::grabMouse(Control* control) {
    if (mGrab == control) return;
    // The previous grab is released through the container before the new capture starts; the other
    // order would release the capture just made.
    releaseMouseGrab();
    mGrab = control;
    if (mContainer != nullptr) mContainer->captureMouse(this);
}

void Form::releaseMouseGrab() {
    if (mGrab == nullptr) return;
    // Cleared before the container is told, so that a nested call from there returns at once.
    mGrab = nullptr;
    if (mContainer != nullptr) mContainer->releaseMouse();
}

void Form::setEnabled(bool enabled) {
    mEnabled = enabled;
    if (enabled) return;
    releaseMouseGrab();
    resetCursor();
    mHovered = mCandidate = nullptr;
}

void Form::updateControls() {
    for (Control* control : mControls)
        control->update();
}

// Without a container the point stays as it was; the same holds for the three mappings below.
void Form::mapPointToScreen(TPoint& point) {
    if (mContainer != nullptr) mContainer->formPointToScreen(this, point);
}

void Form::mapPointToWindow(TPoint& point) {
    if (mContainer != nullptr) mContainer->formPointToWindow(this, point);
}

void Form::mapRectToScreen(Rect& rect) {
    if (mContainer != nullptr) mContainer->formRectToScreen(this, rect);
}

void Form::mapRectToWindow(Rect& rect) {
    if (mContainer != nullptr) mContainer->formRectToWindow(this, rect);
}

void Form::subscribeTimer(Control* control, int32_t key, int32_t divider) {
    // The countdown starts at the divider, so the first event comes after divider skipped ticks.
    // The same key may be subscribed more than once, and each unsubscribeTimer removes one entry.
    mTimers.push_back({control, key, divider, divider});
}

void Form::unsubscribeTimer(Control* control, int32_t key) {
    auto it = std::find_if(mTimers.begin(), mTimers.end(),
                           [&](const TimerSubscription& s) { return s.control == control && s.key == key; });
    if (it != mTimers.end()) mTimers.erase(it);
}

PictureManager* Form::getPictureManager() const {
    return mResources != nullptr ? mResources->getPictureManager() : nullptr;
}

FontManager* Form::getFontManager() const {
    return mResources != nullptr ? mResources->getFontManager() : nullptr;
}

// ---- events ----

template <class Accept> bool Form::deliver(int code, void* record, bool all, Accept accept) {
    bool handled = false;
    auto it = mControls.end();
    while (it != mControls.begin()) {
        --it;
        Control* control = *it;
        if (!accept(control)) continue;
        mListChanged = false;
        mResume = it == mControls.begin() ? nullptr : *std::prev(it);
        const bool answer = control->processEvent(code, record) != 0;
        handled = handled || answer;
        if (answer && !all) return true;
        if (mListChanged) {
            // The remembered control is only compared by address, never dereferenced, as it may be
            // gone too; then the walk ends. Otherwise the iterator is placed one past it, so that
            // the decrement at the loop's start lands on it. If C removes itself from A, B, C, the
            // walk resumes at B.
            auto resume = std::find(mControls.begin(), mControls.end(), mResume);
            if (mResume == nullptr || resume == mControls.end()) return handled;
            it = std::next(resume);
        }
    }
    return handled;
}

int Form::handleEvent(int code, void* record) {
    using namespace QX::UIA;
    if (code == kEventTimer) {
        // Goes by index, since a handler may subscribe and make the vector reallocate, which would
        // invalidate iterators.
        for (size_t i = 0; i < mTimers.size(); ++i) {
            TimerSubscription& s = mTimers[i];
            if (s.countdown != 0) {
                --s.countdown;
                continue;
            }
            // Reset before the handler runs, because the reference may be dangling afterwards. A
            // divider of 2 counts 2, 1, 0 and fires on every third tick; 0 fires on every tick.
            s.countdown = s.divider;
            s.control->processEvent(kEventTimer, record);
        }
        return 1;
    }
    if (code >= 1000 && code <= 1099) return handleMouseEvent(code, record) ? 1 : 0;
    if (code >= 1100 && code <= 1199)
        return deliver(code, record, false, [](Control* c) { return c->isVisible() && c->isEnabled(); }) ? 1
                                                                                                         : 0;
    if (code == kEventGrabCancelled) {
        if (mGrab != nullptr) {
            // The control hears of the cancellation while it still holds the grab; if its handler
            // ends the grab itself, the release below does nothing.
            mGrab->processEvent(kEventGrabCancelled, record);
            releaseMouseGrab();
        }
        return 1;
    }
    if (code == kEventDragOver) {
        if (record == nullptr) return 0;
        const auto* drag = static_cast<const QX::UIA::DragDropEvent*>(record);
        const int32_t x = drag->x, y = drag->y;
        return deliver(code, record, false,
                       [x, y](Control* c) {
                           return c->isVisible() && c->isEnabled() &&
                                  DETAIL::RectContains(c->getRect(), x, y);
                       })
                   ? 1
                   : 0;
    }
    if (code == kEventDrop) return 0;
    // Other codes go to every visible control, disabled ones included, and do not stop at the
    // first that handles them.
    return deliver(code, record, true, [](Control* c) { return c->isVisible(); }) ? 1 : 0;
}

bool Form::handleMouseEvent(int code, void* record) {
    using namespace QX::UIA;
    if (code == kEventMouseLeft) {
        if (mHovered != nullptr) mHovered->processEvent(kEventMouseLeft, record);
        mHovered = mCandidate = nullptr;
        if (mCursorControl != nullptr) resetCursor();
        return false;
    }
    if (code != kEventMouseButton && code != kEventMouseMove && code != kEventMouseWheel) return false;
    // While a grab is held its control gets these events wherever the pointer is, and the hovered
    // control does not change.
    if (mGrab != nullptr) return mGrab->processEvent(code, record) != 0;
    if (record == nullptr) return false;
    // Every mouse record begins with the position.
    const auto* position = static_cast<const MouseMoveEvent*>(record);
    const int32_t x = position->x, y = position->y;
    mCandidate = nullptr;
    // Hidden controls take no mouse events, as they take no keys, drops or commands.
    const bool handled = deliver(code, record, false, [this, x, y](Control* c) {
        if (!c->isEnabled() || !c->isVisible() || !DETAIL::RectContains(c->getRect(), x, y)) return false;
        // Only the first control accepted is kept, which is the topmost under the pointer. It
        // becomes the hovered one even if it declines the event and a lower control handles it.
        if (mCandidate == nullptr) mCandidate = c;
        return true;
    });
    if (mCandidate != mHovered) {
        // The member is cleared when its control is removed, disabled or hidden, so comparing this
        // copy with it after each handler shows whether the control may still be used.
        Control* candidate = mCandidate;
        if (mHovered != nullptr) {
            Control* old = mHovered;
            // Cleared before the handler runs, so no reference is left if that handler deletes the
            // control.
            mHovered = nullptr;
            old->processEvent(kEventMouseLeft, nullptr);
            if (mCursorControl != nullptr) resetCursor();
        }
        // The candidate is still in the form unless a handler removed it.
        if (candidate != nullptr && candidate == mCandidate) {
            candidate->processEvent(kEventMouseEntered, nullptr);
            if (candidate == mCandidate) mHovered = candidate;
        }
    }
    return handled;
}

Control* Form::controlAt(int32_t x, int32_t y, int32_t* tabIndexOut) {
    for (auto it = mControls.rbegin(); it != mControls.rend(); ++it) {
        Control* c = *it;
        if (!c->isEnabled() || !DETAIL::RectContains(c->getRect(), x, y)) continue;
        if (c->hasTabIndex()) {
            if (tabIndexOut != nullptr) *tabIndexOut = c->tabIndexAt(x, y);
            return c;
        }
        // A control without a tab index is searched through the container it hosts. If nothing is
        // hit there, the search goes on with the controls beneath.
        if (FormContainer* hosted = c->getSubFormContainer()) {
            if (Control* hit = hosted->controlAt(x, y, tabIndexOut)) return hit;
        }
    }
    return nullptr;
}

Control* Form::controlByTabIndex(int32_t index) {
    if (index == -1) return nullptr;
    for (auto it = mControls.rbegin(); it != mControls.rend(); ++it) {
        Control* c = *it;
        if (c->hasTabIndex()) {
            // A control with its own tab index answers for itself, and a container it may host is
            // not searched.
            if (c->isTabIndex(index)) return c;
        } else if (FormContainer* hosted = c->getSubFormContainer()) {
            if (Control* hit = hosted->controlByTabIndex(index)) return hit;
        }
    }
    return nullptr;
}

// ---- size and appearance ----

void Form::setSize(const Size& size) {
    if (size == getSize()) return;
    if (!mResizable) {
        mWidth = size.width;
        mHeight = size.height;
    } else {
        // Each dimension is clamped on its own: with a minimum of 100 by 50, a request for 80 by
        // 60 gives 100 by 60. A request that clamps to the present size causes no layout or
        // repaint.
        const Size clamped{std::max(size.width, mMinWidth), std::max(size.height, mMinHeight)};
        const Size old{mWidth, mHeight};
        if (clamped == old) return;
        mWidth = clamped.width;
        mHeight = clamped.height;
        handleSizeChange(old);
    }
    setNeedsRedraw();
    requestRepaint();
}

void Form::handleSizeChange(const Size& oldSize) {
    const int32_t dx = mWidth - oldSize.width;
    const int32_t dy = mHeight - oldSize.height;
    // The difference of the halves, not half the difference, keeps centred controls from drifting
    // over many small steps. Growing from 300 to 301 to 302 gives 0 and then 1, whereas halving
    // each step of 1 would give 0 both times.
    const int32_t hx = mWidth / 2 - oldSize.width / 2;
    const int32_t hy = mHeight / 2 - oldSize.height / 2;
    for (Control* control : mControls) {
        Rect r = control->getRect();
        const int32_t sizing = control->getSizing();
        // The low four bits hold the horizontal rule and the bits above them the vertical one:
        // 0x21 stretches the width and moves the control down with the bottom edge.
        ApplyRule(sizing & 0xf, dx, hx, r.left, r.right);
        ApplyRule(sizing >> 4, dy, hy, r.top, r.bottom);
        control->layout(r);
    }
}

void Form::setMinimumSize(bool resizable, const Size& size) {
    mResizable = resizable;
    // A form that can't be resized has its present size as its minimum, and the size passed in is
    // ignored.
    mMinWidth = resizable ? size.width : mWidth;
    mMinHeight = resizable ? size.height : mHeight;
}

void Form::updateAppearance() {
    mBackground.acquire(getPictureManager());
    // No background shows what lies below; a colour by its alpha; a picture by its own flag.
    const int32_t mode = mBackground.getMode();
    const QX::UIA::Picture* picture = mBackground.getLoadedPicture();
    if (mode == PanelItem::kModeNone)
        mTransparent = true;
    else if (mode == PanelItem::kModeColour)
        mTransparent = (mBackground.getColour() >> 24) != 0xffu;
    else if (mode == PanelItem::kModePicture || mode == PanelItem::kModeResizablePicture)
        mTransparent = picture != nullptr && picture->isTransparent();
    else
        mTransparent = false;
    Rect area{0, 0, mWidth, mHeight};
    // Measuring may change the area, so the form takes its size back from it. This has to follow
    // acquire, which gets the picture.
    mBackground.measure(area);
    mWidth = area.right - area.left;
    mHeight = area.bottom - area.top;
    if (!mResizable) {
        mMinWidth = mViewWidth = mWidth;
        mMinHeight = mViewHeight = mHeight;
    }
    if (mContainer != nullptr) mContainer->formSizeChanged(this);
    const bool wasReady = mAppearanceReady;
    mAppearanceReady = true;
    // Attaches the controls only when the appearance becomes ready, so repeated updates, such as
    // after a background change, don't attach them again.
    if (!wasReady)
        for (Control* control : mControls)
            control->attach(this);
    requestRepaint();
}

void Form::releaseAppearance() {
    mGrab = mHovered = mCandidate = mCursorControl = nullptr;
    // Focus is given up here while the controls still exist; the destructor relies on this, as its
    // own loop does not do it.
    for (Control* control : mControls)
        if (control->hasKeyFocus()) setKeyFocus(control, false);
    mBackground.release(getPictureManager());
    mAppearanceReady = false;
}

void Form::setBackgroundMode(int32_t mode) {
    if (!mBackground.setMode(mode)) return;
    updateAppearance();
    setNeedsRedraw();
}

void Form::setBackgroundPicture(int32_t pictureId) {
    if (pictureId == mBackground.getPictureId()) return;
    mBackground.setPicture(pictureId, getPictureManager());
    updateAppearance();
    setNeedsRedraw();
}

void Form::setBackgroundColour(uint32_t argb) {
    if (!mBackground.setColour(argb)) return;
    updateAppearance();
    setNeedsRedraw();
}

bool Form::loadFromResource(int32_t id) {
    // Stays -1 if the resource can't be opened; by then the old controls are gone, so a failed
    // load leaves an empty form.
    mResourceId = -1;
    deleteAllControls();
    // Clears the ready flag, so that updateAppearance below attaches the newly read controls.
    releaseAppearance();
    if (mResources == nullptr) return false;
    std::unique_ptr<QX::GP::Stream> stream = mResources->openResource(id, "FRM");
    if (stream == nullptr) return false;
    // The result is not passed on: a record that stops early still counts as loaded, and
    // getReadError tells why it stopped.
    read(*stream);
    stream.reset();
    mResourceId = id;
    updateAppearance();
    return true;
}

} // namespace QX::KGL
