// The splash screen: a pop-up window without title bar showing form 28, centred on the desktop's
// work area, shown while the controller restores its settings and destroyed when the restore has
// returned.
#pragma once

#include "Window_KGL_WIN32.h"
#include "Window_UIA_WIN32.h"

namespace QX::KGL {
class App;
class Form;
} // namespace QX::KGL

namespace tessorn::gui {

class SplashScreen : public QX::KGL::Window<QX::UIA::PopupWindow> {
public:
    // Loads the form from the application's resources; the parent is the main window.
    SplashScreen(QX::KGL::App* application, QX::UIA::WindowBase* parent);
    // The same over a resource manager of the caller's.
    SplashScreen(QX::KGL::ResourceManager* resources, QX::UIA::WindowBase* parent);
    ~SplashScreen() override;

    // Creates the window at its place, shows it and paints it at once (the message loop need not
    // run yet).
    void Show();
    QX::KGL::Form* GetForm() const { return mpForm; }

private:
    QX::KGL::App* mpApplication = nullptr;
    QX::KGL::Form* mpForm;
    QX::UIA::WindowBase* mpParentWindow;
};

} // namespace tessorn::gui
