/*
 * Starts and ends the application's libraries and registrations. `Init` brings up the base library
 * first, then the window and form libraries, the view hooks, the audio library and the file,
 * cursor and drag registrations, and creates the application object last. `Exit` deletes that
 * object first, while everything it may use is still up, and ends the base library last. A new
 * start step therefore needs its counterpart at the matching place in `Exit`.
 */
#include "MainModule_WIN32.h"

#include "Common/CommonAllocator_GP.h"
#include "Common/Init_GP.h"
#include "Common/Message_GP.h"
#include "Cursors_WIN32.h"
#include "DragDropFormats.h"
#include "FileTypes.h"
#include "Files/VolumeManager_GP.h"
#include "Init_AB.h"
#include "Init_KGL.h"
#include "InstrView.h"
#include "InstrViewHeaderControl.h"
#include "PanelView_WIN32.h"
#include "PanelViewHooks.h"
#include "StructWindow_WIN32.h"
#include "StructureViewHooks.h"
#include "PopupMenu_KGL.h"
#include "PropertySubForms.h"
#include "System/Registry_GP.h"
#include "TableDialogs.h"
#include "TessornApp_WIN32.h"
#include "TessornKGLSubForm.h"

namespace {

// Colours handed to `setDefaults` for all popup menus of the form library.
constexpr uint32_t kPopupBackground = 0xFF335478;
constexpr uint32_t kPopupHighlight = 0xFFCCD4DD;
constexpr uint32_t kPopupShadow = 0x80000000;
constexpr uint32_t kPopupLine = 0xC0FFFFFF;
constexpr int32_t kFormDrawMode = 2;

} // namespace

// The result is that of `InitKGL` alone; the defaults and form types are set even when it is
// false.
bool RegisterKGLForms() {
    const bool started = QX::KGL::InitKGL(QX::KGL::kKGLVersion, MainModule::kBuild);
    QX::KGL::PopupMenu::setDefaults(MainModule::kPopupFont, kPopupBackground, kPopupHighlight, kPopupShadow,
                                    kPopupLine, true);
    QX::KGL::SetDefaultDrawMode(kFormDrawMode);
    RegisterViewFormTypes();
    RegisterPropertySubForms();
    InstallTableDialogs();
    return started;
}

// Only the result of `setApplication` decides the return value; the results of the earlier steps
// are not looked at.
bool MainModule::Init() {
    QX::GP::setMemoryReserve(kMemoryReserveKib);
    QX::GP::init(QX::GP::kLibraryVersion, kBuild);
    QX::GP::setMessageCaption(kApplicationName);
    QX::GP::Registry::create(kApplicationName, kCreatorTag);
    QX::UIA::InitUIA(QX::UIA::kUIAVersion, kBuild);
    RegisterKGLForms();
    // The panels' controls: their views come through the model's view hooks.
    InstallPanelViewHooks();
    InstallInstrViewHooks();
    InstallEnsemblePanelHooks();
    // The structure windows: their views reach the model through its view hooks too.
    InstallStructureViewHooks();
    InstallStructureWindows();
    QX::AB::InitAB(QX::AB::kVersion, kBuild);
    QX::GP::VolumeManager::init();
    RegisterFileTypes();
    RegisterCursors();
    RegisterDragDropFormats();
    // Handed to the module by `setApplication` and ended through `deleteApplication` in `Exit`, so
    // nothing here deletes it.
    auto* application = new TessornApp;
    application->setName(TessornApp::kName);
    return setApplication(application);
}

// Runs the same steps whatever the start's result was.
void MainModule::Exit(bool /*startResult*/) {
    deleteApplication();
    UnregisterDragDropFormats();
    UnregisterFileTypes();
    UnregisterCursors();
    QX::AB::ExitAB();
    QX::KGL::ExitKGL();
    QX::UIA::ExitUIA();
    QX::GP::Registry::destroy();
    QX::GP::VolumeManager::exit();
    QX::GP::exit();
}
