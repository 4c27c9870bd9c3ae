// The program's application object: its run step builds the audio bridge with the main controller,
// the menu bar and the main window, shows the splash screen while the controller restores its
// settings (which opens the file named on the command line), and its exit step takes all of that
// down again. It takes a few keys before any window (AppKeys.h).
#pragma once

#include "App_KGL_WIN32.h"
#include "AppModule_UIA.h"

#include <memory>
#include <string>

namespace QX::GP {
class Registry;
}
namespace QX::KGL {
class ResourceManager;
}

class IControllerParts;
class TessornAudioBridge;
class TessornController;
class TessornDeviceSide;
class TessornFileChooser;
class TessornMainWindow;
class TessornModuleWindows;

class TessornApp : public QX::KGL::App {
public:
    static constexpr const char* kName = "Tessorn 4";

    TessornApp();
    ~TessornApp() override;

    bool Run() override;
    // Safe to run twice: a second run finds no controller.
    void Exit(bool startResult) override;
    int handleEvent(int code, void* record) override;

    // The menu bar, the main window, the devices (activated over the window) and the window's
    // placement from the settings; true.
    bool CreateMainWindow();

    TessornController* GetController() const { return mpController; }
    TessornMainWindow* GetMainWindowObject() const { return mpMainWindow; }

private:
    TessornController* mpController = nullptr;
    std::unique_ptr<TessornAudioBridge> mpBridge;
    std::unique_ptr<TessornDeviceSide> mpDeviceSide;
    std::unique_ptr<IControllerParts> mpParts;
    // The panel and structure windows of the modules.
    std::unique_ptr<TessornModuleWindows> mpModuleWindows;
    TessornMainWindow* mpMainWindow = nullptr;
    // The open and save questions of the controller and the models, as file dialogs over the main
    // window; installed while the main window exists.
    std::unique_ptr<TessornFileChooser> mpFileChooser;
};

// The file the start opens: the command line's file name when it gave one and no switch; else
// empty.
std::string StartupFileOf(const QX::UIA::CommandLineInfo& commandLine);
// The start's shared resources: the folders, colours and the ensemble's shared tables from the
// settings store (null: the process's; LoadDirectorySettings), then the panel fonts of the resource
// manager's font manager (IFnt::AcquireAll), the reader of the panels' resource pictures
// (InstallResourcePictureReader) and the module boxes' lamps (ModView::CreateSharedResources).
// Once: a second call takes nothing twice.
void LoadSettingsAndPanelFonts(QX::GP::Registry* store, QX::KGL::ResourceManager* resources);
// After a load: releases the module boxes' lamps and the panel fonts, then stores the folders and
// frees what their load made (SaveDirectorySettings). Without a load nothing.
void SaveSettingsAndPanelFonts(QX::GP::Registry* store, QX::KGL::ResourceManager* resources);
