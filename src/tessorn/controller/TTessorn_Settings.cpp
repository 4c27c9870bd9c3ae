// The controller's start and exit: the tool windows, the switches kept in the settings store, the
// devices, the clock sync and the start-up document.
#include "TTessorn.h"

#include "AudioProcessingLink.h"
#include "EventForwarding.h"
#include "Settings.h"
#include "TEnsCom.h"
#include "TEnsemble.h"
#include "TSModul.h"

namespace {

constexpr const char* kToolWindowsRestore = "Tool Windows Restore Window Settings";
// GetToolWindowsRestoreSetting moves a value found under this name to the one above and deletes it
// here.
constexpr const char* kBrowserRestore = "Browser Restore Window Settings";
constexpr int32_t kStartControlRate = 400;
constexpr float kSetupSampleRate = 44100.0f;
// The panel views' panel-lock toggle, Ctrl+L.
constexpr int32_t kPanelLockCommand = 3002;
constexpr uint32_t kPanelLockShortcut = 0x2000004C;

bool SettingOn(const char* name, int defaultValue) {
    return GetSettingInt(TStr(name), defaultValue) != 0;
}

// Closing order at exit.
constexpr ToolWindowKind kExitOrder[] = {kToolbox,        kPlayerWindow, kRecorderWindow,   kBrowserWindow,
                                         kSnapshotWindow, kOscWindow,    kPropertiesWindow, kMapEditorWindow};

} // namespace

// Reading can also write. A value under the browser's name takes precedence over the other one: a
// stored 5 is deleted, written as 1 under the tool windows' name, and answered with true. The next
// call finds only the new name.
bool GetToolWindowsRestoreSetting() {
    // The default has to differ from 0, because a stored 0 is a choice to be moved and not a
    // missing value.
    const int absent = -0x7FFFFFFF;
    const int old = GetSettingInt(TStr(kBrowserRestore), absent);
    if (old != absent) {
        DeleteSetting(TStr(kBrowserRestore));
        SetSettingInt(TStr(kToolWindowsRestore), old != 0 ? 1 : 0);
        return old != 0;
    }
    return SettingOn(kToolWindowsRestore, 0);
}

void SetToolWindowsRestoreSetting(bool on) {
    SetSettingInt(TStr(kToolWindowsRestore), on ? 1 : 0);
}

// Only empty places are filled, so a repeated call keeps the windows that exist and tries again
// for those that could not be created.
void TTessorn::CreateToolWindows() {
    if (mParts == nullptr) return;
    for (int kind = 0; kind < kToolWindowCount; ++kind) {
        if (mToolWindows[static_cast<size_t>(kind)] == nullptr)
            mToolWindows[static_cast<size_t>(kind)] =
                mParts->CreateToolWindow(static_cast<ToolWindowKind>(kind), *this);
    }
    BindToolWindows();
}

void TTessorn::CreateRecentFiles() {
    if (mParts == nullptr || mRecentFiles != nullptr) return;
    mRecentFiles = mParts->CreateRecentFiles();
    if (mRecentFiles != nullptr) mRecentFiles->AttachToMenu(mMenuBar);
}

// These pointers do not own anything; they mirror mToolWindows and must be bound again after each
// change there. The cast gives null for an empty place and for a window without the interface, so
// users of the pointers check for null.
void TTessorn::BindToolWindows() {
    mToolbox = dynamic_cast<IToolboxWindow*>(GetToolWindow(kToolbox));
    mPlayerbox = GetToolWindow(kPlayerWindow);
    mRecorderbox = GetToolWindow(kRecorderWindow);
    mOscWindow = GetToolWindow(kOscWindow);
    mBrowser = dynamic_cast<IBrowserWindow*>(GetToolWindow(kBrowserWindow));
    mSnapshots = dynamic_cast<ISnapshotWindow*>(GetToolWindow(kSnapshotWindow));
    mProperties = dynamic_cast<IPropertiesWindow*>(GetToolWindow(kPropertiesWindow));
    mMapEditor = dynamic_cast<IMapEditorWindow*>(GetToolWindow(kMapEditorWindow));
}

IToolWindow* TTessorn::GetToolWindow(ToolWindowKind kind) const {
    return kind >= 0 && kind < kToolWindowCount ? mToolWindows[static_cast<size_t>(kind)].get() : nullptr;
}

// A dialog belongs to the properties window while that is shown and has a window, otherwise to the
// main window.
QX::UIA::WindowBase* TTessorn::GetDialogOwner() const {
    if (mProperties != nullptr && mProperties->IsShown())
        if (QX::UIA::WindowBase* window = mProperties->GetWindow()) return window;
    return mMainWindow;
}

void TTessorn::SetPropertiesPopupContainer(QX::KGL::FormManager* container) {
    if (mProperties != nullptr) mProperties->SetPopupContainer(container);
}

bool TTessorn::ShowToolWindowsFromProperties() {
    if (mToolbox != nullptr) mToolbox->Show(SettingOn("ShowToolbar", 1));
    for (ToolWindowKind kind :
         {kBrowserWindow, kSnapshotWindow, kPlayerWindow, kRecorderWindow, kMapEditorWindow})
        ShowByCurrentPlacement(kind);
    if (mProperties != nullptr) {
        mProperties->Show(false);
        // The window is emptied as well as hidden, and the selection is cleared with it, so
        // neither keeps pointing to the former object.
        mProperties->SetObject(nullptr);
    }
    mSelectedObject = nullptr;
    return true;
}

// The order matters: audio stops before the ensemble is set up and the start-up document opens,
// and starts again only after the engine has taken up the structure. The result is false only
// without an attached ensemble.
bool TTessorn::RestoreFromSettings() {
    TEnsemble* ensemble = mpAttachedEnsemble;
    if (ensemble == nullptr) return false;
    CreateToolWindows();
    mShowHints = SettingOn("ShowHints", 0) ? 1 : 0;
    mGlobalEventLoopDisabled = SettingOn("GlobalEventLoopDisabled", 0) ? 1 : 0;
    // The forwarding of events reads its own switch: the stored choice must reach it too.
    ::SetGlobalEventLoopDisabled(mGlobalEventLoopDisabled != 0);
    SetupOptimization();
    CreateRecentFiles();
    if (mDevice == nullptr || !mDevice->LoadDeviceSettings()) {
        // The dialog is modal: a job without windows does not ask.
        if (mDevice != nullptr && !IsBatchMode()) mDevice->ShowSetupDialog();
        // This also follows the dialog and covers a missing device. Where the bridge reports no
        // base rate, 44100 gives a list of selectable rates from 11025 (1/4) to 176400 (4/1).
        SetSampleRate(kSetupSampleRate);
    }
    // StartAudio near the end lifts this suspension.
    StopAudio();
    for (int direction : {1, 0}) {
        for (int32_t channel = 0; channel < 16; ++channel)
            CallBridgeDevice(direction, channel, 0);
    }
    ResetEnsembleView();
    ensemble->GetPlacements().currentGroup = 0;
    UpdateMidiOutPorts();
    if (SettingOn("OscWasRunning", 0) && ensemble->GetEnsCom() != nullptr) ensemble->GetEnsCom()->StartOsc();
    IAudioProcessing* engine = ensemble->GetEngine();
    if (engine != nullptr) {
        // The two exclude each other: with both stored, master sync (clock out) wins.
        if (SettingOn("ExternalSync", 0)) engine->SetExternalSync(true);
        if (SettingOn("MasterSync", 0)) engine->SetMidiClockOut(true);
        engine->SetControlRate(kStartControlRate);
    }
    OpenStartupFile();
    // The path is taken after opening, so the setting names the document that is now current.
    SetSettingString(TStr("LastEnsPath"), TStr(mEnsembleFile.path().c_str()));
    if (engine != nullptr && ensemble->mpTopModule != nullptr)
        engine->UpdateProcessing(ensemble->mpTopModule);
    if (mParts != nullptr) mParts->BindShortcut(kPanelLockShortcut, kPanelLockCommand);
    StartAudio();
    UpdateToolbox();
    return true;
}

// A batch job leaves the stored settings as they are and closes no windows here. Otherwise the
// sync switches are saved first, while the ensemble can still hand out its engine.
int32_t TTessorn::Exit() {
    if (IsBatchMode()) {
        mpOwnedEnsemble.reset();
        mpAttachedEnsemble = nullptr;
        return 1;
    }
    if (mpAttachedEnsemble != nullptr) {
        const IAudioProcessing* engine = mpAttachedEnsemble->GetEngine();
        SetSettingInt(TStr("ExternalSync"), engine != nullptr && engine->IsExternalSync() ? 1 : 0);
        SetSettingInt(TStr("MasterSync"), engine != nullptr && engine->IsMidiClockOut() ? 1 : 0);
    }
    for (ToolWindowKind kind : kExitOrder) {
        // The move empties the place in mToolWindows, so the binding below yields null for this
        // window. The window itself lives until the end of this pass.
        std::unique_ptr<IToolWindow> window = std::move(mToolWindows[static_cast<size_t>(kind)]);
        if (window == nullptr) continue;
        // The field goes first: what the window does while it closes no longer reaches it.
        BindToolWindows();
        window->Close();
    }
    mSelectedObject = nullptr;
    // The ensemble goes after the windows, so they still find it while they close.
    mpOwnedEnsemble.reset();
    mpAttachedEnsemble = nullptr;
    if (mRecentFiles != nullptr) {
        // The list leaves the menu before it is destroyed, so the menu does not keep a reference
        // to it.
        mRecentFiles->DetachFromMenu();
        mRecentFiles.reset();
    }
    return 1;
}
