// The main window's placement: kept in slot 0 of the ensemble's main-window records, taken from the
// settings at start and written back when the window closes.
#include "TTessorn.h"

#include "MainWindowPlacement.h"
#include "Settings.h"
#include "TEnsemble.h"
#include "ToolWindowProperties.h"
#include "WindowBase_UIA.h"

#include <algorithm>

namespace {

constexpr const char* kShowModeSetting = "MainWindowShowMode";
constexpr const char* kPositionSetting = "MainWindowPos";
constexpr const char* kSizeSetting = "MainWindowSize";
// Show modes run from 0 to 2; a value outside that range is not taken from the settings.
constexpr int32_t kShowModes = 3;
constexpr int32_t kSlots = ScreenSetPlacements::kSlots;

// The cast gives null both for a null window and for one without the placement interface, so
// callers need a single check.
IMainWindowPlacement* PlacedWindow(QX::UIA::WindowBase* window) {
    return dynamic_cast<IMainWindowPlacement*>(window);
}

} // namespace

// The slot's present values serve as fallbacks for settings that are absent or out of range. Only
// the record changes here; ApplyMainWindowSlot hands it to the window.
void TTessorn::RestoreMainWindowPlacement(int32_t screenWidth, int32_t screenHeight) {
    if (mpAttachedEnsemble == nullptr) return;
    TWndProperty& slot = mpAttachedEnsemble->GetPlacements().main[0];
    const TArea defaultRect = slot.GetRect();
    int32_t showMode = GetSettingInt(TStr(kShowModeSetting), slot.GetShowMode());
    if (showMode < 0 || showMode >= kShowModes) showMode = slot.GetShowMode();
    const TPoint position = GetSettingPoint(TStr(kPositionSetting), slot.GetPosition());
    TPoint size = GetSettingPoint(TStr(kSizeSetting), TPoint(defaultRect.Width(), defaultRect.Height()));
    // One bad dimension discards both, so a saved 800 by 0 becomes the slot's default width and
    // height.
    if (size.x <= 0 || size.y <= 0) size = TPoint(defaultRect.Width(), defaultRect.Height());
    // A screen dimension of 0 or less means no limit on that axis. With a 1920 by 1080 screen, a
    // saved 2560 by 900 becomes 1920 by 900.
    if (screenWidth > 0) size.x = std::min(size.x, screenWidth);
    if (screenHeight > 0) size.y = std::min(size.y, screenHeight);
    slot.SetDefault({showMode, position.x, position.y, 0, 0, size.x, size.y, -1});
    slot.SetStored(true);
}

void TTessorn::ApplyMainWindowSlot() {
    IMainWindowPlacement* window = PlacedWindow(mMainWindow);
    if (window == nullptr || mpAttachedEnsemble == nullptr) return;
    window->ApplyPlacement(mpAttachedEnsemble->GetPlacements().main[0]);
}

void TTessorn::StoreMainWindowSlot(int32_t slot) {
    IMainWindowPlacement* window = PlacedWindow(mMainWindow);
    // The range check must precede the cast below, which would turn a negative slot into a huge
    // index.
    if (window == nullptr || mpAttachedEnsemble == nullptr || slot < 0 || slot >= kSlots) return;
    window->StorePlacement(mpAttachedEnsemble->GetPlacements().main[static_cast<size_t>(slot)]);
}

// Writes what slot 0 holds without asking the window, so StoreMainWindowSlot(0) has to run first
// for the latest placement to be saved.
void TTessorn::StoreMainWindowPlacement() {
    if (mpAttachedEnsemble == nullptr) return;
    const TWndProperty& slot = mpAttachedEnsemble->GetPlacements().main[0];
    const TArea rect = slot.GetRect();
    SetSettingInt(TStr(kShowModeSetting), slot.GetShowMode());
    SetSettingPoint(TStr(kPositionSetting), slot.GetPosition());
    SetSettingPoint(TStr(kSizeSetting), TPoint(rect.Width(), rect.Height()));
}
