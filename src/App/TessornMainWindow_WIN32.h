// The program's MDI frame window: it carries the menu bar, lists its child windows at the end of the
// "&View" menu, takes dropped ensemble files, runs the controller's overload follow-up on the
// application timer and stores and takes its placement for the controller.
#pragma once

#include "MainWindowPlacement.h"
#include "Window_UIA_WIN32.h"

class TTessorn;

namespace QX::KGL {
class ResourceManager;
}

class TessornMainWindow : public QX::UIA::MDIFrameWindow, public IMainWindowPlacement {
public:
    static constexpr int kIconId = 7000;
    static constexpr const char* kTitle = "Tessorn 4";

    // Deletes itself when its window is destroyed; the resource manager is not used.
    TessornMainWindow(TTessorn* controller, QX::KGL::ResourceManager* resources);
    ~TessornMainWindow() override;

    // The frame with the title "Tessorn 4", MDI children from id 1, the window menu before the
    // last menu; then its icon and the dropped-files format.
    void Create();

    int handleEvent(int code, void* record) override;

    void StorePlacement(TWndProperty& property) override;
    void ApplyPlacement(const TWndProperty& property) override;

private:
    TTessorn* mpController;
    QX::UIA::EventTimerSubscription* mpTimer = nullptr;
};
