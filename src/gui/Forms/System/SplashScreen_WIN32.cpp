/*
 * Builds the splash window around a form loaded from resources and puts it on screen without
 * waiting for a message loop. The constructor hands the form to the window's form manager; Show
 * then works out a position from the desktop's work area, opens the window there and paints it. If
 * the form did not load, mpForm is null and Show opens an empty window of the usual size instead.
 */
#include "SplashScreen_WIN32.h"

#include "App_KGL_WIN32.h"
#include "AppModule_UIA.h"
#include "Form_KGL.h"
#include "SplashPlacement.h"
#include "ToolWindows_WIN32.h"

namespace tessorn::gui {

SplashScreen::SplashScreen(QX::KGL::App* application, QX::UIA::WindowBase* parent)
    : SplashScreen(application != nullptr ? application->getResourceManager() : nullptr, parent) {
    // Set in the body, because a constructor that delegates can have no other initialiser.
    mpApplication = application;
}

SplashScreen::SplashScreen(QX::KGL::ResourceManager* resources, QX::UIA::WindowBase* parent)
    : QX::KGL::Window<QX::UIA::PopupWindow>(nullptr, nullptr, true), mpForm(new QX::KGL::Form),
      mpParentWindow(parent) {
    setResourceManager(resources);
    QX::KGL::FormManager& manager = *getFormManager();
    // The manager owns the forms it takes, so the destructor deletes none; a form it refuses still
    // belongs to this class and is deleted below.
    manager.setOwnsForms(true);
    if (manager.appendFormFromResource(mpForm, kSplashFormId, true) < 0) {
        // The manager did not take it.
        delete mpForm;
        mpForm = nullptr;
    }
}

SplashScreen::~SplashScreen() {
    if (getHandle() != nullptr) destroy();
}

void SplashScreen::Show() {
    QX::UIA::WindowDescription description;
    description.flags = QX::UIA::WindowDescription::kBackground | QX::UIA::WindowDescription::kPosition;
    description.style = QX::UIA::kDialogFrame;
    description.background = 0x00B0B0B0;
    if (mpParentWindow != nullptr) {
        description.flags |= QX::UIA::WindowDescription::kParent;
        description.parent = mpParentWindow;
    }
    RECT work{};
    QX::UIA::GetWorkArea(work);
    const QX::KGL::Size size =
        mpForm != nullptr ? mpForm->getSize() : QX::KGL::Size{kSplashFormWidth, kSplashFormHeight};
    const std::int32_t width = size.width, height = size.height;
    const SplashPoint at = SplashPosition(work.left, work.top, work.right, work.bottom, width, height);
    // The record names no size, so the window takes its form's; without the form it keeps the
    // form's usual size.
    description.area = TArea(at.x, at.y, at.x, at.y);
    if (mpForm == nullptr) {
        description.flags |= QX::UIA::WindowDescription::kSize | QX::UIA::WindowDescription::kClientSize;
        description.area = TArea(at.x, at.y, at.x + width, at.y + height);
    }
    OpenToolWindow(*this, description);
    show(true);
    // Paints now: a caller busy with its start-up may not pump messages for some time.
    update();
}

} // namespace tessorn::gui
