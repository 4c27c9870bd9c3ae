// The main controller's screen sets: storing, recalling and deleting the placements of the tool
// windows and of the module tree's panel and structure windows, set by set.

#include "TTessorn.h"

#include "Settings.h"
#include "TEnsemble.h"
#include "TSModul.h"
#include "ToolWindowProperties.h"

namespace {

using ToolSet = ScreenSetPlacements::ToolSet;

// The tool windows that take part in screen sets, in the order they store and take placements.
constexpr ToolWindowKind kScreenSetWindows[] = {kBrowserWindow,    kSnapshotWindow, kMapEditorWindow,
                                                kPropertiesWindow, kPlayerWindow,   kRecorderWindow};
// The windows whose stored placement makes a set count as used.
constexpr ToolWindowKind kCountingWindows[] = {kBrowserWindow, kSnapshotWindow, kPlayerWindow,
                                               kRecorderWindow};

bool IsSlot(int32_t n) {
    return n >= 0 && n < ScreenSetPlacements::kSlots;
}

// The browser and the snapshot window go through their current placement; the others store into
// and take from the set directly.
bool KeepsCurrent(ToolWindowKind kind) {
    return kind == kBrowserWindow || kind == kSnapshotWindow;
}

// Calls f with the kind's record of the set.
template <class Set, class F> decltype(auto) WithRecord(Set& set, ToolWindowKind kind, F f) {
    switch (kind) {
    case kBrowserWindow:
        return f(set.browser);
    case kSnapshotWindow:
        return f(set.snapView);
    case kMapEditorWindow:
        return f(set.sampleMap);
    case kPropertiesWindow:
        return f(set.properties);
    case kPlayerWindow:
        return f(set.playerBox);
    case kRecorderWindow:
        return f(set.recorderBox);
    default:
        return f(set.ctrlBox);
    }
}

bool IsStored(const ToolSet& set, ToolWindowKind kind) {
    return WithRecord(set, kind, [](const auto& record) { return record.IsStored(); });
}

// The browser's or the snapshot window's record copied between sets.
void CopyKept(ToolSet& to, const ToolSet& from, ToolWindowKind kind) {
    if (kind == kBrowserWindow) to.browser.Assign(from.browser, false);
    if (kind == kSnapshotWindow) to.snapView.Assign(from.snapView, false);
}

// The window stores its placement into its record of the set, which is stored then.
void StoreInto(IToolWindow& window, ToolSet& set, ToolWindowKind kind) {
    window.StorePlacement(set);
    WithRecord(set, kind, [](auto& record) { record.SetStored(true); });
}

} // namespace

void TTessorn::StoreScreenSet(int32_t n) {
    SaveScreenSetOfStructures(n);
    SaveScreenSetOfToolWindows(n);
}

void TTessorn::SaveScreenSetOfStructures(int32_t n) {
    TSModul* top = TopModule();
    if (IsBatchMode() || top == nullptr || !IsSlot(n)) return;
    top->StoreScreenSetPlacements(n);
    top->StoreScreenSetOrder(n);
}

void TTessorn::SaveScreenSetOfToolWindows(int32_t n) {
    if (IsBatchMode() || mpAttachedEnsemble == nullptr || n >= ScreenSetPlacements::kSlots) return;
    ScreenSetPlacements& placements = mpAttachedEnsemble->GetPlacements();
    const bool intoSet = n >= 0 && GetToolWindowsRestoreSetting();
    for (ToolWindowKind kind : kScreenSetWindows) {
        IToolWindow* window = GetToolWindow(kind);
        if (window == nullptr) continue;
        if (n < 0 || KeepsCurrent(kind)) StoreInto(*window, placements.current, kind);
        if (!intoSet) continue;
        ToolSet& set = placements.Tools(placements.currentGroup, n);
        if (KeepsCurrent(kind))
            CopyKept(set, placements.current, kind);
        else
            StoreInto(*window, set, kind);
    }
}

void TTessorn::RestoreScreenSetOfToolWindows(int32_t n, bool force) {
    if (mpAttachedEnsemble == nullptr || !IsSlot(n)) return;
    ScreenSetPlacements& placements = mpAttachedEnsemble->GetPlacements();
    const ToolSet& set = placements.Tools(placements.currentGroup, n);
    ToolSet& current = placements.current;
    const bool restore = force || GetToolWindowsRestoreSetting();
    for (ToolWindowKind kind : kScreenSetWindows) {
        IToolWindow* window = GetToolWindow(kind);
        if (window == nullptr) continue;
        if (restore && IsStored(set, kind)) {
            if (!KeepsCurrent(kind)) {
                window->TakePlacement(set);
                continue;
            }
            CopyKept(current, set, kind);
            window->TakePlacement(current);
            if (n > 0)
                window->Show(
                    WithRecord(current, kind, [](const auto& record) { return record.GetVisible(); }) != 0);
        } else if (n == 0 && (kind == kMapEditorWindow || kind == kPropertiesWindow)) {
            WithRecord(current, kind, [](auto& record) { record.SetVisible(0); });
        }
    }
}

void TTessorn::ApplyToolWindowVisibility() {
    // The toolbox follows the user's "ShowToolbar", not a document: its record is never stored from
    // the window, and showing or hiding the bar writes the setting, so a document's default record
    // would switch the bar off for good.
    if (IToolWindow* toolbox = GetToolWindow(kToolbox); toolbox != nullptr && mpAttachedEnsemble != nullptr)
        toolbox->Show(GetSettingInt(TStr("ShowToolbar"), 1) != 0);
    for (ToolWindowKind kind : {kPlayerWindow, kRecorderWindow, kBrowserWindow, kSnapshotWindow,
                                kPropertiesWindow, kMapEditorWindow})
        ShowByCurrentPlacement(kind);
}

void TTessorn::ShowByCurrentPlacement(ToolWindowKind kind) {
    IToolWindow* window = GetToolWindow(kind);
    if (mpAttachedEnsemble == nullptr || window == nullptr) return;
    const ToolSet& current = mpAttachedEnsemble->GetPlacements().current;
    window->Show(WithRecord(current, kind, [](const auto& record) { return record.GetVisible(); }) != 0);
}

bool TTessorn::RecallScreenSet(int32_t n, bool flag) {
    RestoreScreenSetOfToolWindows(n, false);
    if (n == 0) ApplyToolWindowVisibility();
    TSModul* top = TopModule();
    return top != nullptr && IsSlot(n) && top->RecallScreenSet(n, flag);
}

bool TTessorn::ApplyScreenSet(int32_t n, bool flag) {
    RestoreScreenSetOfToolWindows(n, false);
    if (n == 0) ShowToolWindowsFromProperties();
    TSModul* top = TopModule();
    return top != nullptr && IsSlot(n) && top->RecallScreenSet(n, flag);
}

bool TTessorn::IsScreenSetEmpty(int32_t n) {
    if (mpAttachedEnsemble == nullptr || !IsSlot(n)) return true;
    ScreenSetPlacements& placements = mpAttachedEnsemble->GetPlacements();
    const ToolSet& set = placements.Tools(placements.currentGroup, n);
    if (GetToolWindowsRestoreSetting()) {
        for (ToolWindowKind kind : kCountingWindows)
            if (GetToolWindow(kind) != nullptr && IsStored(set, kind)) return false;
    }
    TSModul* top = TopModule();
    return top == nullptr || top->IsScreenSetEmpty(n);
}

void TTessorn::DeleteScreenSet(int32_t n) {
    if (n != -1) {
        ClearScreenSet(n);
        return;
    }
    for (int32_t set = 1; set < ScreenSetPlacements::kSlots; ++set)
        ClearScreenSet(set);
}

void TTessorn::ClearScreenSet(int32_t n) {
    if (mpAttachedEnsemble == nullptr || !IsSlot(n)) return;
    if (TSModul* top = TopModule()) top->ResetScreenSet(n);
    ScreenSetPlacements& placements = mpAttachedEnsemble->GetPlacements();
    placements.SetDefaultToolWindowPlacements(n);
    placements.SetDefaultBrowserPlacement(n);
    placements.SetDefaultSnapshotWindowPlacement(n);
    placements.Tools(placements.currentGroup, n).SetStored(false);
}

void TTessorn::SaveToolWindowProperties() {
    if (mpAttachedEnsemble == nullptr) return;
    const ToolSet& current = mpAttachedEnsemble->GetPlacements().current;
    for (ToolWindowKind kind : kScreenSetWindows)
        if (GetToolWindow(kind) != nullptr)
            WithRecord(current, kind, [](const auto& record) { record.Save(); });
}
