// What the program hands the main controller of its windows: the recent-ensemble list on the menu
// bar, the application's shortcuts and the tool windows made so far (the OSC window, the browser
// and the snapshot window); the other kinds answer none.
#pragma once

#include "ControllerParts.h"

namespace QX::UIA {
class Application;
}

class TessornParts final : public IControllerParts {
public:
    explicit TessornParts(QX::UIA::Application& application) : mApplication(application) {}

    std::unique_ptr<IToolWindow> CreateToolWindow(ToolWindowKind kind, TTessorn& controller) override;
    std::unique_ptr<IRecentFiles> CreateRecentFiles() override;
    // The key word becomes an accelerator of the application.
    void BindShortcut(uint32_t key, int32_t command) override;
    void RunPreferences(TTessorn& controller) override;
    void RunAboutBox(TTessorn& controller) override;
    // Batch processing: the "Batch Processing" dialog over the main window.
    void RunBatchDialog(TTessorn& controller) override;

private:
    QX::UIA::Application& mApplication;
};
