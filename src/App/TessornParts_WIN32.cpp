#include "TessornParts_WIN32.h"

#include "AboutDialog_WIN32.h"
#include "Application_UIA.h"
#include "BatchProcDlg_WIN32.h"
#include "DeckBars_WIN32.h"
#include "MapEditorManager.h"
#include "OscMainForm.h"
#include "PrefsDialog_WIN32.h"
#include "PropertiesManager.h"
#include "RecentFileList.h"
#include "TTessorn.h"
#include "ToolChildWindow_WIN32.h"
#include "ToolboxForm_WIN32.h"

// The tool windows that exist so far; the others come with their windows.
std::unique_ptr<IToolWindow> TessornParts::CreateToolWindow(ToolWindowKind kind, TTessorn& controller) {
    if (kind == kOscWindow) return std::make_unique<tessorn::gui::OscMainForm>(controller);
    // The browser and the snapshot window as MDI children of the main window.
    if (kind == kBrowserWindow) return std::make_unique<BrowserMainForm>(controller);
    if (kind == kSnapshotWindow) return std::make_unique<SnapshotMainForm>(controller);
    // The player and recorder bars over the main window.
    if (kind == kPlayerWindow) return std::make_unique<tessorn::gui::PlayerboxForm>(controller);
    if (kind == kRecorderWindow) return std::make_unique<tessorn::gui::RecorderboxForm>(controller);
    if (kind == kToolbox) return std::make_unique<tessorn::gui::ToolboxForm>(controller);
    if (kind == kPropertiesWindow) return std::make_unique<tessorn::gui::PropertiesManager>(controller);
    if (kind == kMapEditorWindow) return std::make_unique<MapEditorManager>(&controller);
    return nullptr;
}

std::unique_ptr<IRecentFiles> TessornParts::CreateRecentFiles() {
    return std::make_unique<RecentFileList>();
}

void TessornParts::BindShortcut(uint32_t key, int32_t command) {
    mApplication.setAccelerator(key, command);
}

void TessornParts::RunPreferences(TTessorn& controller) {
    tessorn::gui::RunPreferencesDialog(controller);
}

void TessornParts::RunAboutBox(TTessorn& controller) {
    tessorn::gui::RunAboutBox(controller.GetMainWindow(), controller.GetResourceManager());
}

// Batch processing
void TessornParts::RunBatchDialog(TTessorn& controller) {
    tessorn::gui::RunBatchDialog(controller);
}
