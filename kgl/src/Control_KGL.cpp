/*
 * Carries the behaviour that controls share. State changes gather redraw flags in the control or
 * dirty regions in its form, and paint later runs drawContent for each clip rectangle. Work that
 * needs the form, such as focus, mouse grab, timers, pictures and fonts, goes through mForm and
 * does nothing, or answers null or false, while there is none. Changes reach the listeners through
 * notifyListeners. A process-wide table of names and create functions makes controls by type name.
 */
#include "Control_KGL.h"

#include "Form_KGL.h"
#include "ResourceManager_KGL.h"

#include <algorithm>

namespace QX::KGL {

namespace {

// Shared by all controls. It is read at each invalidate(0), so a new mask leaves flags that are
// already set as they are.
uint32_t gAllPartsMask = 0xffffu;

struct FactoryEntry {
    std::string name;
    ControlCreateFunction create;
};
// The table is built at the first call, so a registration that runs during another source file's
// static initialisation still finds it constructed.
std::vector<FactoryEntry>& Factories() {
    static std::vector<FactoryEntry> table;
    return table;
}

} // namespace

uint32_t GetAllPartsMask() {
    return gAllPartsMask;
}

void SetAllPartsMask(uint32_t mask) {
    gAllPartsMask = mask;
}

int Control::handleEvent(int code, void* record) {
    if (code == QX::UIA::kEventMouseButton && record != nullptr) {
        const auto* e = static_cast<const QX::UIA::MouseButtonEvent*>(record);
        if (e->button == 1 && e->action != 2 && mForm != nullptr) mForm->setKeyFocus(this, mFocusable);
        return 0;
    }
    if (code == kEventKeyTargetReleased) {
        onKeyTargetReleased();
        return 1;
    }
    return 0;
}

void Control::setLayer(int32_t layer) {
    // The cast makes negative layers huge, so one comparison covers both ends: -1 becomes
    // 4294967295 and ends as 6, as 8 does, while 7 stays.
    if (static_cast<uint32_t>(layer) > 7u) layer = 6;
    if (layer == mLayer) return;
    // Stored before the form is called, so that the form sees the new layer while it re-sorts.
    mLayer = layer;
    if (mForm != nullptr) mForm->reinsertControl(this);
}

void Control::raise() {
    if (mForm != nullptr) mForm->raiseControl(this);
}

void Control::layout(const Rect& wanted) {
    // The comparison uses the clamped rectangle, so a request that clamps to the present place
    // causes no redraw.
    const Rect rect = ClampToForm(wanted);
    if (rect == mRect) return;
    invalidate(0);
    if (mForm == nullptr) {
        mRect = rect;
        return;
    }
    // Must be taken before mRect changes. Only the old area outside the new one is handed to the
    // form: a control moved from x 0..10 to x 5..15 exposes x 0..5. The new area is covered by the
    // flags set above.
    QX::GP::Region exposed(mRect);
    mRect = rect;
    QX::GP::Region::subtract(exposed, exposed, QX::GP::Region(mRect));
    mForm->addDirtyRegion(exposed);
    mForm->requestRepaint();
}

bool Control::getOpaqueRegion(QX::GP::Region& out) const {
    if (isTransparent()) return false;
    out.setRect(mRect);
    return true;
}

void Control::setEnabled(bool enabled) {
    if (enabled == mEnabled) return;
    mEnabled = enabled;
    if (mForm != nullptr) mForm->onControlEnabledChanged(this);
}

void Control::setVisible(bool visible) {
    if (visible == mVisible) return;
    mVisible = visible;
    if (mForm != nullptr) mForm->onControlVisibilityChanged(this);
    // Hiding sets no flags of the control; the form has been told in both cases.
    if (visible) invalidate(0);
}

int32_t Control::tabIndexAt(int32_t /*x*/, int32_t /*y*/) const {
    return getTabIndex(0);
}

void Control::setUserData(int32_t /*which*/, intptr_t value) {
    if (value == mUserData) return;
    mUserData = value;
    invalidate(0);
}

void Control::invalidate(uint32_t flags) {
    mRedrawFlags |= flags == 0 ? gAllPartsMask : flags;
}

// The base does not track parts: any single flag yields the whole rectangle.
bool Control::getDirtyRegion(QX::GP::Region& out, uint32_t flags) const {
    if (flags == 0) return false;
    out.setRect(mRect);
    return true;
}

void Control::drawContent(QX::UIA::Picture& /*picture*/) {}

// Each rectangle is narrowed to the clip the picture came with, so drawing stays inside the
// caller's clip. Origin and clip are put back after every rectangle, because drawContent may
// change them and the next pass starts from the caller's state.
bool Control::paint(QX::UIA::Picture& picture, const QX::GP::Region& clip) {
    for (Rect r : clip.rects()) {
        const Rect savedClip = picture.getClipRect();
        const bool clipping = picture.isClipping();
        const int32_t originX = picture.getOriginX();
        const int32_t originY = picture.getOriginY();
        if (clipping) {
            r = {std::max(r.left, savedClip.left), std::max(r.top, savedClip.top),
                 std::min(r.right, savedClip.right), std::min(r.bottom, savedClip.bottom)};
            // Rectangles that do not meet give crossed edges: 20..30 within a clip of 0..10 gives
            // left 20, right 10. They become the default rectangle, and drawContent still runs.
            if (r.isEmpty()) r = {};
        }
        picture.setClipRect(r);
        drawContent(picture);
        picture.setOrigin(originX, originY);
        if (clipping)
            picture.setClipRect(savedClip);
        else
            picture.resetClip();
    }
    return true;
}

void Control::addListener(ControlListener* listener) {
    mListeners.push_back(listener);
}

void Control::removeListener(ControlListener* listener) {
    auto it = std::find(mListeners.begin(), mListeners.end(), listener);
    // An unknown listener leaves the removal count alone, so a running walk does not start
    // searching for nothing.
    if (it == mListeners.end()) return;
    mListeners.erase(it);
    ++mListenerRemovals;
}

bool Control::read(QX::GP::Stream& stream) {
    const int32_t version = stream.readInt32();
    // Later versions are read with the layout of version 6. The fields stay in locals until the
    // whole record has been checked, so a short or damaged one changes nothing.
    if (version >= 6) {
        Rect rect;
        rect.left = stream.readInt32();
        rect.top = stream.readInt32();
        rect.right = stream.readInt32();
        rect.bottom = stream.readInt32();
        const int transparent = stream.readUInt8();
        const int32_t sizing = stream.readInt32();
        const int32_t layer = stream.readInt32();
        // A rectangle beyond the form range is damage, not a place a form could show.
        if (!stream.isGood() || !IsFormRect(rect)) return false;
        layout(rect);
        mTransparent = transparent != 0;
        mSizing = sizing;
        // Stored directly, unlike setLayer: the value is neither limited to 0..7 nor re-sorted in
        // the form, so 12 stays 12.
        mLayer = layer;
        return true;
    }
    // Older records begin with a string, which the caller has to free, and an int32; neither is
    // kept.
    delete[] stream.readShortString();
    stream.readInt32();
    if (version == 2) {
        stream.readInt32();
    } else if (version == 3) {
        const int32_t transparent = stream.readInt32();
        stream.readInt32();
        if (stream.isGood()) mTransparent = transparent != 0;
    } else if (version == 4 || version == 5) {
        const int32_t transparent = stream.readInt32();
        // Version 4 has no sizing field, so reading it sets mSizing to 0 rather than keeping the
        // old value.
        const int32_t sizing = version == 5 ? stream.readInt32() : 0;
        if (stream.isGood()) {
            mTransparent = transparent != 0;
            mSizing = sizing;
        }
    }
    // Versions without a branch, such as 0, 1 or -3, change no field and only report the state of
    // the stream.
    return stream.isGood();
}

// Order and widths must stay in step with the version 6 branch of read: 29 bytes, all int32 except
// the one-byte transparent flag.
bool Control::write(QX::GP::Stream& stream) {
    stream.writeInt32(6);
    stream.writeInt32(mRect.left);
    stream.writeInt32(mRect.top);
    stream.writeInt32(mRect.right);
    stream.writeInt32(mRect.bottom);
    stream.writeUInt8(mTransparent ? 1 : 0);
    stream.writeInt32(mSizing);
    stream.writeInt32(mLayer);
    return stream.isGood();
}

bool Control::notifyListeners(int32_t code, void* data, bool stopAtFirst) {
    // A walk over a copy: a listener may add or remove listeners while it is called. One removed
    // meanwhile is skipped.
    const std::vector<ControlListener*> present = mListeners;
    // A count is compared rather than the list size, because one removal and one addition would
    // leave the size equal. The control must outlive the walk, since its members are read again
    // between calls.
    const uint32_t removals = mListenerRemovals;
    bool handled = false;
    for (ControlListener* listener : present) {
        // The search starts only after a removal, so an undisturbed walk needs no lookups. It goes
        // by pointer: a listener entered twice and removed once is still found, and is called for
        // both copied entries.
        if (mListenerRemovals != removals &&
            std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
            continue;
        if (listener->controlChanged(mId, code, data)) {
            handled = true;
            if (stopAtFirst) return true;
        }
    }
    return handled;
}

bool Control::notifyDraw(QX::UIA::Picture& picture, const QX::GP::Region& region) {
    // Lives on the stack, so listeners may use the record only during the call.
    DrawRecord record{&picture, &region};
    return notifyListeners(kNotifyDraw, &record, false);
}

// An unchanged state is not filtered out: setting the same focus again marks the control and
// notifies again. The new state is stored first, so listeners already see it.
void Control::setKeyFocus(bool focus) {
    if (!mFocusable) return;
    mHasKeyFocus = focus;
    if (!focus) mFocusMark = false;
    invalidate(0);
    FocusChangedRecord record;
    record.focus = focus ? 1 : 0;
    notifyListeners(kNotifyFocusChanged, &record, false);
}

// Hands over the gathered flags and clears them; flags set afterwards count for the next redraw.
uint32_t Control::takeRedrawFlags() {
    const uint32_t flags = mRedrawFlags;
    mRedrawFlags = 0;
    return flags;
}

void Control::grabMouse() {
    if (mForm != nullptr) mForm->grabMouse(this);
}

void Control::releaseMouseGrab() {
    if (mForm != nullptr) mForm->releaseMouseGrab();
}

bool Control::hasMouseGrab() const {
    return mForm != nullptr && mForm->getGrabControl() == this;
}

void Control::setCursor(void* cursor) {
    if (mForm != nullptr) mForm->setCursor(this, cursor);
}

void Control::resetCursor() {
    if (mForm != nullptr) mForm->resetCursor();
}

void Control::beginKeyTarget() {
    if (mForm == nullptr) return;
    // Passes true whatever mFocusable says, unlike the mouse press in handleEvent.
    mForm->setKeyFocus(this, true);
    mForm->setKeyTarget(this, true);
}

void Control::endKeyTarget() {
    if (mForm != nullptr) mForm->setKeyTarget(this, false);
}

void Control::mapPointToScreen(TPoint& point) const {
    if (mForm != nullptr) mForm->mapPointToScreen(point);
}

void Control::subscribeTimer(int32_t key, int32_t divider) {
    if (mForm != nullptr) mForm->subscribeTimer(this, key, divider);
}

void Control::unsubscribeTimer(int32_t key) {
    if (mForm != nullptr) mForm->unsubscribeTimer(this, key);
}

PictureManager* Control::getPictureManager() const {
    return mForm != nullptr ? mForm->getPictureManager() : nullptr;
}

FontManager* Control::getFontManager() const {
    return mForm != nullptr ? mForm->getFontManager() : nullptr;
}

QX::UIA::Picture* Control::acquirePicture(int32_t id) {
    PictureManager* pictures = getPictureManager();
    return pictures != nullptr ? pictures->acquire(id) : nullptr;
}

bool Control::releasePicture(int32_t id) {
    PictureManager* pictures = getPictureManager();
    return pictures != nullptr && pictures->release(id);
}

bool Control::acquireItem(PanelItem& item) {
    // The form test comes first, so without a form the item is not called with a null manager. The
    // other item helpers work the same way.
    return mForm != nullptr && item.acquire(getPictureManager());
}

bool Control::releaseItem(PanelItem& item) {
    return mForm != nullptr && item.release(getPictureManager());
}

bool Control::acquireItem(TextItem& item) {
    return mForm != nullptr && item.acquire(getFontManager());
}

bool Control::releaseItem(TextItem& item) {
    return mForm != nullptr && item.release(getFontManager());
}

bool Control::acquireItem(TextPanelItem& item) {
    return mForm != nullptr && item.acquire(getPictureManager(), getFontManager());
}

bool Control::releaseItem(TextPanelItem& item) {
    return mForm != nullptr && item.release(getPictureManager(), getFontManager());
}

bool Control::setItemPicture(PanelItem& item, int32_t id) {
    return mForm != nullptr && item.setPicture(id, getPictureManager());
}

bool Control::setItemFont(TextItem& item, int32_t id) {
    return mForm != nullptr && item.setFont(id, getFontManager());
}

void AddControlFactory(const std::string& name, ControlCreateFunction create) {
    // Duplicates are not checked; the later entry stays in the table, but the front-to-back search
    // finds the earlier one.
    Factories().push_back({name, create});
}

void RegisterControlType(ControlNameFunction name, ControlCreateFunction create) {
    AddControlFactory(name(), create);
}

Control* CreateControlByType(const std::string& name) {
    for (const FactoryEntry& entry : Factories()) {
        if (entry.name != name) continue;
        Control* control = entry.create();
        // A create function may answer null, which is returned as it is, without trying a later
        // entry of the same name.
        if (control != nullptr) control->setTypeName(entry.name);
        return control;
    }
    return nullptr;
}

void ClearControlFactories() {
    // Controls made earlier keep their type name, which is their own copy of the string.
    Factories().clear();
}

} // namespace QX::KGL
