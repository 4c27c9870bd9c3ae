/*
 * Passes the requests of a window's owner to the implementation in mImpl, testing the pointer on
 * each call. The pointer is null until setImpl, and the Win32 implementation sets it back to null
 * once its window is gone, so an owner may outlive its window and still be called.
 */
#include "WindowBase_UIA.h"

#include "WindowImpl_UIA.h"

namespace QX::UIA {

// forgetOwner must come before destroy: the messages sent while the window goes would otherwise
// reach this half-destroyed object, and the implementation could delete its owner a second time.
WindowBase::~WindowBase() {
    if (mImpl) {
        mImpl->forgetOwner();
        mImpl->destroy();
    }
}

// The value is kept here as well, because it may be set before an implementation exists;
// WindowImplWin32::create picks it up later.
void WindowBase::setAutoDelete(bool value) {
    mDeleteWithWindow = value;
    if (mImpl) mImpl->setDeleteOwner(value);
}

void WindowBase::setCursor(void* cursor) {
    if (mImpl) mImpl->setCursor(cursor);
}

void WindowBase::clearCursor() {
    if (mImpl) mImpl->clearCursor();
}

bool WindowBase::isVisible() const {
    return mImpl && mImpl->isVisible();
}

DeviceContext* WindowBase::getDC() {
    return mImpl ? mImpl->getDC() : nullptr;
}

void WindowBase::releaseDC(DeviceContext* dc) {
    if (mImpl) mImpl->releaseDC(dc);
}

void WindowBase::setTitle(const char* text) {
    if (mImpl) mImpl->setTitle(text);
}

void WindowBase::setIcon(void* module, int iconId) {
    if (mImpl) mImpl->setIcon(module, iconId);
}

bool WindowBase::show(bool visible) {
    if (mImpl) mImpl->show(visible);
    return visible;
}

void WindowBase::bringToTop() {
    if (mImpl) mImpl->bringToTop();
}

void WindowBase::destroy() {
    if (mImpl) mImpl->destroy();
}

void WindowBase::invalidate() {
    if (mImpl) mImpl->invalidate();
}

void WindowBase::invalidateRect(const TArea& area) {
    if (mImpl) mImpl->invalidateRect(area);
}

void WindowBase::update() {
    if (mImpl) mImpl->update();
}

void WindowBase::getRect(TArea& area, bool client) const {
    if (mImpl)
        mImpl->getRect(area, client);
    else
        area = TArea(0, 0, 0, 0);
}

void WindowBase::getPosition(TPoint& point, bool client) const {
    if (mImpl)
        mImpl->getPosition(point, client);
    else
        point = TPoint(-1, -1);
}

// The answer does not tell whether the window moved. setSize below follows the same rule.
bool WindowBase::setPosition(const TPoint& point, bool client) {
    if (mImpl) mImpl->setPosition(point, client);
    return client;
}

// Both sizes are zeroed first, so that the caller gets 0 x 0 without a window.
void WindowBase::getSize(int& width, int& height, bool client) const {
    width = height = 0;
    if (mImpl) mImpl->getSize(width, height, client);
}

bool WindowBase::setSize(int width, int height, bool client) {
    if (mImpl) mImpl->setSize(width, height, client);
    return client;
}

// Without a window the area keeps the caller's values; clientToScreen treats its point alike.
void WindowBase::rectToScreen(TArea& area) const {
    if (mImpl) mImpl->rectToScreen(area);
}

void WindowBase::clientToScreen(TPoint& point) const {
    if (mImpl) mImpl->clientToScreen(point);
}

void WindowBase::setCapture() {
    if (mImpl) mImpl->setCapture();
}

bool WindowBase::releaseCapture() {
    return mImpl && mImpl->releaseCapture();
}

void WindowBase::setFocus() {
    if (mImpl) mImpl->setFocus();
}

bool WindowBase::releaseFocus() {
    return mImpl && mImpl->releaseFocus();
}

void WindowBase::acceptFiles(int dragType) {
    if (mImpl) mImpl->acceptFiles(dragType);
}

void* WindowBase::getHandle() const {
    return mImpl ? mImpl->getNativeHandle() : nullptr;
}

} // namespace QX::UIA
