/*
 * Brings the program up in a fixed order and takes it down again. Run loads the shared resources,
 * builds the controller, hands it over to the audio bridge, connects its helpers and only then
 * creates the main window and restores the settings. The raw controller pointer stays valid as
 * long as the bridge exists and doubles as the sign that the program is running: Exit clears it,
 * and event handling falls back to the base class without it. Exit lets go of the users of a
 * resource before the resource itself.
 */
#include "TessornApp_WIN32.h"

#include "AppKeys.h"
#include "BackBufferDump_KGL.h"
#include "DirectorySettings.h"
#include "Menu_UIA_WIN32.h"
#include "MenuBar_WIN32.h"
#include "ModView.h"
#include "ModuleFiles.h"
#include "PanelFonts.h"
#include "ResourcePictures.h"
#include "SharedBmp.h"
#include "SplashScreen_WIN32.h"
#include "TAudioIO.h"
#include "TEnsemble.h"
#include "TessornAudioBridge.h"
#include "TessornController.h"
#include "TessornDeviceSide.h"
#include "TessornFileChooser_WIN32.h"
#include "TessornMainWindow_WIN32.h"
#include "TessornModuleWindows_WIN32.h"
#include "TessornParts_WIN32.h"

#include <cstdlib>

namespace {

constexpr int32_t kPictureIndexId = 1;
constexpr int32_t kFontIndexId = 1;

} // namespace

// The flags are compared for equality, not tested for a bit, so a further flag beside the file
// name rules the file out: "C:\Song.ens" alone is returned, "/regserver C:\Song.ens" gives an
// empty string.
std::string StartupFileOf(const QX::UIA::CommandLineInfo& commandLine) {
    return commandLine.flags == QX::UIA::CommandLineInfo::kFileName ? commandLine.fileName : std::string();
}

void LoadSettingsAndPanelFonts(QX::GP::Registry* store, QX::KGL::ResourceManager* resources) {
    LoadDirectorySettings(store);
    IFnt::AcquireAll(resources);
    // The panels' knob and fader pictures and the module boxes' lamps come from the program's
    // resources.
    InstallResourcePictureReader();
    ModView::CreateSharedResources();
}

void SaveSettingsAndPanelFonts(QX::GP::Registry* store, QX::KGL::ResourceManager* resources) {
    // Without this check the releases below would give back font uses that some other caller had
    // acquired.
    if (!AreDirectorySettingsLoaded()) return;
    ModView::ReleaseSharedResources();
    IFnt::ReleaseAll(resources);
    // Comes last because it ends the loaded state that the check above reads; a second call then
    // returns at once.
    SaveDirectorySettings(store);
}

TessornApp::TessornApp() = default;

// The module runs Exit before it deletes the application.
TessornApp::~TessornApp() = default;

bool TessornApp::Run() {
    QX::KGL::App::Run();
    // The program's tests name a folder here to compare the form windows' back buffers with the
    // screen.
    if (const char* folder = std::getenv("TESSORN_BACK_BUFFER_DUMP"); folder != nullptr && *folder != 0)
        QX::KGL::SetBackBufferDumpFolder(folder);
    getResourceManager()->open(kPictureIndexId, kFontIndexId);
    LoadSettingsAndPanelFonts(nullptr, getResourceManager());

    auto controller = std::make_unique<TessornController>();
    // The ensemble has to exist before the next step, which dereferences it to attach the audio
    // side.
    controller->CreateEnsemble();
    TAudioIO& audio = TAudioIO::AttachNew(*controller->GetAttachedEnsemble());
    // Taken before the unique_ptr is moved into the bridge. The move changes the owner, not the
    // object's address, so this pointer holds until mpBridge is reset.
    mpController = controller.get();
    mpBridge = std::make_unique<TessornAudioBridge>(std::move(controller), audio);
    mpDeviceSide = std::make_unique<TessornDeviceSide>(*mpBridge);
    mpParts = std::make_unique<TessornParts>(*this);
    // The controller gets plain pointers to its helpers, which this object owns; they have to
    // outlive the controller, and Exit resets them in that order.
    mpController->SetControllerParts(mpParts.get());
    mpController->SetDeviceSide(mpDeviceSide.get());
    mpController->SetResourceManager(getResourceManager());
    // The panel and structure windows of the modules.
    mpModuleWindows = std::make_unique<TessornModuleWindows>(*mpController);
    mpController->SetModuleWindows(mpModuleWindows.get());
    // The quit request stores the main window's placement in slot 0 and the settings first.
    TTessorn::CommandHooks hooks;
    hooks.storeMainWindowPlacement = [](TTessorn& c) {
        c.StoreMainWindowSlot(0);
        c.StoreMainWindowPlacement();
    };
    mpController->SetCommandHooks(hooks);

    // Needs the bridge, the device side and the controller from above, as it uses all three
    // without a check.
    if (!CreateMainWindow()) return false;

    auto splash = std::make_unique<tessorn::gui::SplashScreen>(this, mpMainWindow);
    splash->Show();
    QX::UIA::CommandLineInfo commandLine;
    parseCommandLine(commandLine);
    // The restore opens the file (once).
    mpController->SetCommandLineFile(StartupFileOf(commandLine));
    const bool restored = mpController->RestoreFromSettings();
    // Goes on success and failure alike, and ahead of the branch below, which may destroy the main
    // window the splash was made with.
    splash.reset();
    if (!restored) {
        // The destroy event makes the window take itself out of the controller, so the controller
        // keeps no pointer to it.
        if (mpMainWindow != nullptr && mpMainWindow->getHandle() != nullptr) mpMainWindow->destroy();
        return false;
    }
    return true;
}

bool TessornApp::CreateMainWindow() {
    QX::UIA::HMenuBar menuBar;
    menuBar.create();
    if (BuildMenuBar(menuBar)) setMenuBar(menuBar);
    // A plain pointer, because the window deletes itself when it is destroyed; this object must
    // not delete it.
    mpMainWindow = new TessornMainWindow(mpController, getResourceManager());
    mpMainWindow->Create();
    mpFileChooser = std::make_unique<TessornFileChooser>(mpMainWindow);
    SetFileChooser(mpFileChooser.get());
    mpController->SetMainWindow(mpMainWindow);
    mpController->SetParentWindow(mpMainWindow);
    mpDeviceSide->SetParentWindow(mpMainWindow);
    // Needs the created window's handle. Windows keeps window handles within 32 significant bits,
    // so the narrowing loses nothing.
    mpBridge->activate(static_cast<std::int32_t>(reinterpret_cast<intptr_t>(mpMainWindow->getHandle())));
    mpController->SetMenuBar(menuBar.getHandle());
    // The size passed is that of the primary display. Placement and slot are applied before the
    // show call.
    mpController->RestoreMainWindowPlacement(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    mpController->ApplyMainWindowSlot();
    mpMainWindow->show(true);
    return true;
}

void TessornApp::Exit(bool startResult) {
    if (mpController != nullptr) {
        // Audio stops while the ensemble is still attached, ahead of the controller's own exit.
        if (mpController->GetAttachedEnsemble() != nullptr) mpController->StopAudio();
        mpController->Exit();
        // The module windows go after the ensemble, whose modules close theirs.
        mpController->SetModuleWindows(nullptr);
        mpModuleWindows.reset();
        mpController->SetMainWindow(nullptr);
        mpController = nullptr;
        // Deletes the controller with the bridge that owns it. The device side and the parts
        // follow, since the controller still points to them until here.
        mpBridge.reset();
        mpDeviceSide.reset();
        mpParts.reset();
    }
    // Every window and module that could show a panel picture is gone.
    TBmpManager::Clear();
    if (mpFileChooser != nullptr) {
        SetFileChooser(nullptr);
        mpFileChooser.reset();
    }
    // Read before the save, which clears this state; a second Exit therefore stores neither group
    // of settings.
    if (AreDirectorySettingsLoaded()) {
        SaveSettingsAndPanelFonts(nullptr, getResourceManager());
        // The module-file preferences ("CreateBackups", "ReloadLastEns") go with the folders.
        SaveModuleFileSettings();
    }
    // Only after the panel fonts went back to this manager's font manager in the step above.
    getResourceManager()->close();
    QX::KGL::App::Exit(startResult);
}

// Offers an event to the controller, then to the base class, and only what both leave alone to the
// application keys. The first taker ends the chain with 1, so an application key works only where
// neither of the others wants it.
int TessornApp::handleEvent(int code, void* record) {
    if (mpController == nullptr) return QX::KGL::App::handleEvent(code, record);
    if (mpController->processEvent(code, record) != 0) return 1;
    if (QX::KGL::App::handleEvent(code, record) != 0) return 1;
    // The cast to KeyEvent below holds for these two codes only.
    if (code != QX::UIA::kEventKeyDown && code != QX::UIA::kEventKeyUp) return 0;
    ControllerKeyActions actions(*mpController,
                                 [this](int32_t keyValue) { return holdsAccelerator(keyValue); });
    return HandleApplicationKey(actions, code, *static_cast<const QX::UIA::KeyEvent*>(record)) ? 1 : 0;
}
