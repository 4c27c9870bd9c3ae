/*
 * Routes calls in two directions between a surrounding container and one chosen page. Events,
 * painting, hit tests and dirty regions go down to mCurrent, with a fallback when it is null.
 * Requests for focus, mouse capture, cursor and coordinate mapping go up to getContainer(), with
 * this form standing in for the page. Selecting, appending and removing pages decide what mCurrent
 * holds, and mPreviousId tells removeForm which page to return to. Pages share the form's origin,
 * so no coordinates are shifted on the way.
 */
#include "StackedForm_KGL.h"

#include "Picture_UIA.h"

#include <algorithm>

namespace QX::KGL {

using QX::GP::Region;

// Calls both base versions by qualified name. Going through setParent instead would make the two
// overrides call each other without end.
void StackedForm::setContainer(FormContainer* container) {
    Form::setContainer(container);
    FormContainer::setParent(container);
}

void StackedForm::setParent(FormContainer* parent) {
    FormContainer::setParent(parent);
    Form::setContainer(parent);
}

void StackedForm::addControl(Control* /*control*/) {}

bool StackedForm::loadFromResource(int32_t /*id*/) {
    return false;
}

bool StackedForm::read(QX::GP::Stream& /*stream*/) {
    return false;
}

bool StackedForm::write(QX::GP::Stream& /*stream*/) {
    return false;
}

void StackedForm::setCursor(Control* /*control*/, void* /*cursor*/) {}

int StackedForm::handleEvent(int code, void* record) {
    return mCurrent != nullptr ? mCurrent->processEvent(code, record) : 0;
}

bool StackedForm::handleMouseEvent(int code, void* record) {
    return mCurrent != nullptr && mCurrent->handleMouseEvent(code, record);
}

void StackedForm::setSize(const Size& size) {
    Form::setSize(size);
    // Read back after the base call, so pages get the size the form really holds. Hidden pages are
    // resized too and fit when they are selected later.
    const Size own = getSize();
    for (int i = 0; i < mCount; ++i)
        mEntries[i].form->resize(own);
}

void StackedForm::setEnabled(bool enabled) {
    Form::setEnabled(enabled);
    // Only the current page follows. This is also what finally enables a page that selectPage
    // chose while the form was disabled.
    if (mCurrent != nullptr) mCurrent->setEnabled(enabled);
}

bool StackedForm::isTransparent() const {
    return mCurrent != nullptr && mCurrent->isTransparent();
}

void StackedForm::clearDirty() {
    Form::clearDirty();
    if (mCurrent != nullptr) mCurrent->clearDirty();
}

void StackedForm::updateControls() {
    if (mCurrent != nullptr) mCurrent->updateControls();
}

Control* StackedForm::controlAt(int32_t x, int32_t y, int32_t* tabIndexOut) {
    return mCurrent != nullptr ? mCurrent->controlAt(x, y, tabIndexOut) : nullptr;
}

Control* StackedForm::controlByTabIndex(int32_t index) {
    return mCurrent != nullptr ? mCurrent->controlByTabIndex(index) : nullptr;
}

void StackedForm::resetCursor() {
    Form::resetCursor();
    mCursorForm = nullptr;
    FormContainer* parent = getContainer();
    if (parent != nullptr && parent->getCursorForm() == this) parent->resetCursor();
}

void StackedForm::onControlVisibilityChanged(Control* control) {
    if (FormContainer* parent = getContainer()) parent->onControlVisibilityChanged(control);
}

void StackedForm::onControlEnabledChanged(Control* control) {
    if (FormContainer* parent = getContainer()) parent->onControlEnabledChanged(control);
}

void StackedForm::setKeyTarget(Control* target, bool on) {
    if (FormContainer* parent = getContainer()) parent->setKeyTarget(target, on);
}

bool StackedForm::getDirtyRegion(Region& out) {
    if (needsRedraw()) {
        Region dropped;
        // The page is still asked, so whatever its getDirtyRegion does besides filling the region
        // happens here too. Its answer is dropped because the form's own region is returned.
        if (mCurrent != nullptr) mCurrent->getDirtyRegion(dropped);
        return Form::getDirtyRegion(out);
    }
    out.clear();
    if (mCurrent != nullptr) mCurrent->getDirtyRegion(out);
    // Fetched into a separate region so that it cannot overwrite what the page reported.
    Region own;
    Form::getDirtyRegion(own);
    Region::unite(out, out, own);
    return !out.isEmpty();
}

bool StackedForm::paint(QX::UIA::Picture& picture, const Region& update) {
    if (mCurrent == nullptr) return Form::paint(picture, update);
    const PictureDrawState saved(picture);
    const Size size = getSize();
    // The page may draw only where the form's area and the caller's clip overlap. For a 100 x 50
    // form and a caller's clip of (20, 10, 200, 40), the result is (20, 10, 100, 40).
    Rect clip{0, 0, size.width, size.height};
    if (saved.clipping) {
        clip.left = std::max(clip.left, saved.clip.left);
        clip.top = std::max(clip.top, saved.clip.top);
        clip.right = std::min(clip.right, saved.clip.right);
        clip.bottom = std::min(clip.bottom, saved.clip.bottom);
    }
    picture.setClipRect(clip);
    const bool painted = mCurrent->paint(picture, update);
    saved.restore(picture);
    return painted;
}

void StackedForm::selectPage(int32_t id) {
    Form* page = nullptr;
    for (int i = 0; i < mCount && page == nullptr; ++i)
        if (mEntries[i].form->getResourceId() == id) page = mEntries[i].form;
    if (page == nullptr) return;
    // Selecting the page already shown stores its own id here; removeForm treats that as having no
    // previous page.
    if (mCurrent != nullptr) mPreviousId = mCurrent->getResourceId();
    if (isEnabled())
        StackedForm::setFormVisible(page, true);
    else
        mCurrent = page;
}

int StackedForm::appendForm(Form* page, bool enabled) {
    if (page == nullptr) return -1;
    if (enabled && mCurrent != nullptr) FormContainer::setFormVisible(mCurrent, false);
    ensureResourceManager(page);
    // Read before the append, which changes mCount. Only a first page that is not resizable gives
    // its size to the form; a resizable page takes the form's size instead.
    const bool first = mCount == 0;
    if (page->isResizable())
        page->resize(getSize());
    else if (first)
        Form::setSize(page->getSize());
    const int count = FormContainer::appendForm(page, enabled);
    if (count < 0) return count;
    if (enabled) {
        mCurrent = page;
        if (isEnabled() && first) setNeedsRedraw();
    }
    return count;
}

void StackedForm::setFormVisible(Form* page, bool enabled) {
    // The old page is hidden before the new one is shown, so two pages are not visible together.
    // Hiding the current page leaves mCurrent pointing at it.
    if (enabled && mCurrent != nullptr && mCurrent != page) FormContainer::setFormVisible(mCurrent, false);
    FormContainer::setFormVisible(page, enabled);
    if (enabled) mCurrent = page;
}

void StackedForm::removeForm(Form* page) {
    if (page == nullptr || indexOf(page) < 0) return;
    // A replacement is chosen while the page is still in mEntries. With pages 11, 12, 13 and 13
    // shown before 11, removing 11 returns to 13; removing 13 then finds no previous id and takes
    // the first other entry, 12.
    if (page == mCurrent) {
        if (mPreviousId == -1 || mPreviousId == page->getResourceId()) {
            if (mCount < 2) {
                mCurrent = nullptr;
                setNeedsRedraw();
            } else {
                Form* other = mEntries[0].form == page ? mEntries[1].form : mEntries[0].form;
                if (isEnabled())
                    StackedForm::setFormVisible(other, true);
                else
                    mCurrent = other;
            }
            mPreviousId = -1;
        } else {
            selectPage(mPreviousId);
            // selectPage has just stored the id of the page being removed, so it is cleared again.
            mPreviousId = -1;
        }
        // A previous id that no page holds any more leaves the removed page current: drop it.
        if (mCurrent == page) {
            mCurrent = nullptr;
            setNeedsRedraw();
        }
    }
    FormContainer::setFormVisible(page, false);
    // Comes last, so the page is not touched after the container lets go of it.
    FormContainer::removeForm(page);
}

void StackedForm::removeAllForms() {
    // Cleared first, so mCurrent does not point at a page while the base removes them.
    mCurrent = nullptr;
    mPreviousId = -1;
    FormContainer::removeAllForms();
}

void StackedForm::formSizeChanged(Form* page) {
    FormContainer::formSizeChanged(page);
    if (FormContainer* parent = getContainer()) parent->formSizeChanged(this);
}

void StackedForm::setFocus(Control* control, Form* /*page*/, bool on) {
    if (FormContainer* parent = getContainer()) parent->setFocus(control, this, on);
}

bool StackedForm::captureMouse(Form* page) {
    // The outer container is asked only after this one accepts, so a refused capture goes no
    // further up.
    if (!FormContainer::captureMouse(page)) return false;
    if (FormContainer* parent = getContainer()) parent->captureMouse(this);
    return true;
}

bool StackedForm::releaseMouse() {
    if (!FormContainer::releaseMouse()) return false;
    if (FormContainer* parent = getContainer()) parent->releaseMouse();
    return true;
}

void StackedForm::setCursor(Form* page, void* cursor) {
    // The page is remembered here while the container is given this form, which resetCursor
    // compares with the container's cursor form.
    mCursorForm = page;
    if (FormContainer* parent = getContainer()) parent->setCursor(this, cursor);
}

// The page lies at the form's origin, so its rectangle is already in this form's coordinates and
// is passed on unchanged. Without a container the result is false and the rectangle keeps its
// values; the three mappings below work alike.
bool StackedForm::formRectToScreen(Form* /*page*/, Rect& rect) {
    FormContainer* parent = getContainer();
    return parent != nullptr && parent->formRectToScreen(this, rect);
}

bool StackedForm::formRectToWindow(Form* /*page*/, Rect& rect) {
    FormContainer* parent = getContainer();
    return parent != nullptr && parent->formRectToWindow(this, rect);
}

bool StackedForm::formPointToScreen(Form* /*page*/, TPoint& point) {
    FormContainer* parent = getContainer();
    return parent != nullptr && parent->formPointToScreen(this, point);
}

bool StackedForm::formPointToWindow(Form* /*page*/, TPoint& point) {
    FormContainer* parent = getContainer();
    return parent != nullptr && parent->formPointToWindow(this, point);
}

} // namespace QX::KGL
