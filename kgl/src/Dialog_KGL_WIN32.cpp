/*
 * Shows the forms of a form manager in a dialog window. The dialog is itself a manager container,
 * and mContent, a child window inside it, is the host of the forms. show completes the description
 * and creates the dialog; the created event then sizes it and creates mContent. Both containers
 * refer to the same managers, so the setters here update both.
 */
#include "Dialog_KGL_WIN32.h"

namespace QX::KGL {

using QX::UIA::WindowDescription;

void CompleteDescription(WindowDescription& description, ManagerContainer& container) {
    if ((description.flags & WindowDescription::kParent) == 0 && container.getParent() != nullptr) {
        description.parent = container.getParent()->getWindow();
        description.flags |= WindowDescription::kParent;
    }
    if ((description.flags & WindowDescription::kSize) == 0) {
        const TPoint size =
            container.getFormManager() != nullptr ? container.getFormManager()->getMaxFormSize() : TPoint();
        // The forms' size is added to the given corner: left 100 and width 300 give right 400. It
        // is marked as a client size, so the frame comes on top.
        description.area.right = description.area.left + size.x;
        description.area.bottom = description.area.top + size.y;
        description.flags |= WindowDescription::kSize | WindowDescription::kClientSize;
    }
}

Dialog::Dialog(ManagerContainer* parentContainer, FormManager* formManager, bool owns)
    : ManagerContainer(parentContainer, formManager, owns), mContent(this, getFormManager(), false) {
    getFormManager()->setHost(&mContent);
}

void Dialog::setFormManager(FormManager* formManager, bool owns) {
    ManagerContainer::setFormManager(formManager, owns);
    // Passes false so that mContent never owns the manager; ownership stays with the dialog's own
    // base.
    mContent.setFormManager(formManager, false);
    if (formManager != nullptr) formManager->setHost(&mContent);
}

void Dialog::setResourceManager(ResourceManager* resourceManager) {
    ManagerContainer::setResourceManager(resourceManager);
    mContent.setResourceManager(resourceManager);
}

int Dialog::show(const WindowDescription& description, uint32_t mode) {
    WindowDescription copy = description;
    // Read from the caller's description, because CompleteDescription sets kSize in the copy.
    mSizeFromForms = (description.flags & WindowDescription::kSize) == 0;
    CompleteDescription(copy, *this);
    return QX::UIA::Dialog::create(copy, mode) ? 1 : 0;
}

int Dialog::handleEvent(int code, void* record) {
    using namespace QX::UIA;
    const int answer = DialogBase::handleEvent(code, record);
    FormManager* manager = getFormManager();
    if (code == kEventCreated) {
        WindowDescription content;
        content.flags =
            WindowDescription::kBackground | WindowDescription::kParent | WindowDescription::kSize;
        content.background = 0;
        content.parent = this;
        const TPoint size = manager != nullptr ? manager->getMaxFormSize() : TPoint();
        if (mSizeFromForms) setSize(size.x, size.y, true);
        content.area = {0, 0, size.x, size.y};
        // Created only now, because the dialog is its parent window and has to exist first.
        mContent.create(content);
        if (manager != nullptr) manager->paintForms(manager->getPicture(), false);
        mContent.setFocus();
    } else if ((code == kEventCaptureLost || code == kEventFocusLost) && manager != nullptr) {
        // The manager's answer is dropped; the base's answer is returned.
        manager->processEvent(code, record);
    }
    return answer;
}

} // namespace QX::KGL
