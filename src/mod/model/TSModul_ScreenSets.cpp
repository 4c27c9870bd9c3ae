// The module tree's window walks: closing the panel and structure windows, bringing the panels to
// the front, and the screen sets over the window placements that instruments and macros keep.

#include "TSModul.h"

#include "CtrlData.h"
#include "ModuleTreeStream.h"
#include "TreeWalk.h"
#include "ModuleWindows.h"
#include "TEnsemble.h"
#include "DocumentObserver.h"
#include "ToolWindowProperties.h"

#include <algorithm>
#include <climits>

namespace {

// Closes, raises, stores, recalls and resets the panel and structure windows of a module tree as
// one set. The tree walks all go through ForEachWindow, which pairs each window with its placement
// record in slot n of the current layout group. Slot 0 holds the placement for opening, and
// OpeningPlacement fills it from a stored slot or the defaults. RecallScreenSet opens windows by
// the numbers StoreScreenSetOrder wrote, so a set needs StoreScreenSetPlacements and
// StoreScreenSetOrder before it can be recalled in its stacking order.
constexpr TWndProperty::Placement kPanelDefault{0, 50, 50, 0, 0, 450, 300, 0};
constexpr TWndProperty::Placement kStructureDefault{0, 75, 75, 0, 0, 450, 400, 0};

// Null without an ensemble or without an observer, so each caller has to test the result before it
// touches a window.
IModuleWindows* WindowsOf(const TSModul& module) {
    const TEnsemble* ensemble = module.mpEnsemble;
    return ensemble != nullptr && ensemble->mpObserver != nullptr ? ensemble->mpObserver->GetModuleWindows()
                                                                  : nullptr;
}

// The ensemble's current layout group, limited to the groups a record array holds (the structure
// records keep two in the files).
int32_t GroupIn(const TSModul& module, int32_t groups) {
    TEnsemble* ensemble = module.mpEnsemble;
    const int32_t group = ensemble != nullptr ? ensemble->GetPlacements().currentGroup : 0;
    // With two groups, a current group of 3 uses records of group 1, and a negative one uses group
    // 0.
    return std::clamp(group, 0, groups - 1);
}

// A window of a module with its record in slot n of the current group (null: the module has no
// such window, or n is not a slot).
struct WindowRecord {
    ModuleWindowKind kind;
    TWndProperty* record;
    // The same pointer as record when n is 0; the store walk compares the two before it copies.
    TWndProperty* slotZero;
    TWndProperty::Placement placement;
};

TWndProperty* PanelRecord(TSModul& module, int32_t n) {
    // A null mpCtrlData casts to null as well, so one test refuses modules without control data
    // and those with another kind of it.
    auto* data = dynamic_cast<InstrData*>(module.mpCtrlData);
    if (data == nullptr || n < 0 || n >= InstrData::kSlotsPerSet) return nullptr;
    return &data->mProperties[GroupIn(module, InstrData::kNumSets)][n];
}

// With make, a structure that has no view data yet gets it (as when it is written).
TWndProperty* StructureRecord(TSModul& module, int32_t n, bool make) {
    if (!module.IsStructure()) return nullptr;
    // Creating view data changes the module, so walks that merely read or close pass make as false
    // and skip structures that have none.
    if (make && module.mpModViewData == nullptr) module.mpModViewData = CreateModViewData(module);
    auto* data = dynamic_cast<ModViewWithStructureData*>(module.mpModViewData);
    if (data == nullptr || n < 0 || n >= ModViewWithStructureData::kWindows) return nullptr;
    return &data->mWindows[GroupIn(module, ModViewWithStructureData::kScreenSets)][n];
}

// Calls visit(module, WindowRecord) for the panel window and the structure window of every module
// of the tree that has one (make: as StructureRecord).
template <class Visit> void ForEachWindow(TSModul* root, int32_t n, bool make, Visit visit) {
    treewalk::Walk(root, [&](TSModul& module) {
        const int32_t extra = module.IsEnsembleRoot() ? -1 : 0;
        TWndProperty::Placement panel = kPanelDefault;
        TWndProperty::Placement structure = kStructureDefault;
        panel.extra = structure.extra = extra;
        if (TWndProperty* record = PanelRecord(module, n))
            visit(module, WindowRecord{ModuleWindowKind::kPanel, record, PanelRecord(module, 0), panel});
        // Slot 0 can be fetched with make false, because a record found here proves that the view
        // data already exists.
        if (TWndProperty* record = StructureRecord(module, n, make))
            visit(module, WindowRecord{ModuleWindowKind::kStructure, record,
                                       StructureRecord(module, 0, false), structure});
    });
}

template <class Act> void ForEachOfKind(TSModul* root, ModuleWindowKind kind, Act act) {
    IModuleWindows* windows = root != nullptr ? WindowsOf(*root) : nullptr;
    if (windows == nullptr) return;
    // Slot 0 is valid for both window kinds and serves only as the test that the module has such a
    // window; its contents are not read.
    ForEachWindow(root, 0, false, [&](TSModul& module, const WindowRecord& window) {
        if (window.kind == kind) act(*windows, module);
    });
}

} // namespace

void TSModul::OpenStructure(TSModul& module, int32_t slot) {
    TSModul* structure = &module;
    // The module itself counts, so a request on a structure opens that structure, and one on an
    // inner module opens the nearest structure above it.
    while (structure != nullptr && !structure->IsStructure())
        structure = structure->mpParent;
    if (structure == nullptr || WindowsOf(module) == nullptr) return;
    if (structure->mpModViewData == nullptr) structure->mpModViewData = CreateModViewData(*structure);
    if (auto* data = dynamic_cast<ModViewWithStructureData*>(structure->mpModViewData))
        data->OpenWindow(slot);
}

void TSModul::OpenPanel(TSModul& module, int32_t slot) {
    // A module without control data ends here and does not climb to an ancestor's panel.
    if (module.mpCtrlData == nullptr) return;
    // A request made on any control reaches the nearest enclosing holder of a panel.
    TSModul* holder = &module;
    while (holder != nullptr && dynamic_cast<InstrData*>(holder->mpCtrlData) == nullptr)
        holder = holder->mpParent;
    // A non-null holder passed the cast to InstrData in the loop, which the static_cast below
    // relies on.
    if (holder == nullptr || WindowsOf(module) == nullptr) return;
    // The top structure's panel is the ensemble panel, which shows the boxes of panel B.
    static_cast<InstrData*>(holder->mpCtrlData)->OpenPanelWindow(holder->IsEnsembleRoot() ? 2 : 1, slot);
}

// Prepares slot 0 for opening and returns it. If slot 2 is requested and stored, its record is
// copied over slot 0; if it is not stored or out of range, slot 0 stays as it is, or takes the
// defaults when nothing was stored there either. Null means the module has no such window.
TWndProperty* OpeningPlacement(TSModul& module, ModuleWindowKind kind, int32_t slot) {
    const bool panel = kind == ModuleWindowKind::kPanel;
    TWndProperty* zero = panel ? PanelRecord(module, 0) : StructureRecord(module, 0, true);
    if (zero == nullptr) return nullptr;
    TWndProperty* record = panel ? PanelRecord(module, slot) : StructureRecord(module, slot, false);
    if (record != nullptr && record != zero && record->IsStored()) {
        *zero = *record;
    } else if (!zero->IsStored()) {
        TWndProperty::Placement placement = panel ? kPanelDefault : kStructureDefault;
        placement.extra = module.IsEnsembleRoot() ? -1 : 0;
        zero->SetDefault(placement);
    }
    return zero;
}

// Covers this one module, not its subtree. A stamp of 0 stands for a window that is not open, so
// Close is called for open ones only.
void CloseModuleWindows(TSModul& module) {
    IModuleWindows* windows = WindowsOf(module);
    if (windows == nullptr) return;
    for (ModuleWindowKind kind : {ModuleWindowKind::kPanel, ModuleWindowKind::kStructure})
        if (windows->OpeningStamp(module, kind) != 0) windows->Close(module, kind);
}

void TSModul::ClosePanelsRecursive() {
    ForEachOfKind(this, ModuleWindowKind::kPanel, [](IModuleWindows& windows, TSModul& module) {
        windows.Close(module, ModuleWindowKind::kPanel);
    });
}

void TSModul::CloseStructureWindowsRecursive() {
    ForEachOfKind(this, ModuleWindowKind::kStructure, [](IModuleWindows& windows, TSModul& module) {
        windows.Close(module, ModuleWindowKind::kStructure);
    });
}

void TSModul::PanelsToFront() {
    ForEachOfKind(this, ModuleWindowKind::kPanel, [](IModuleWindows& windows, TSModul& module) {
        windows.BringToFront(module, ModuleWindowKind::kPanel);
    });
}

void TSModul::StoreScreenSetPlacements(int32_t n) {
    IModuleWindows* windows = WindowsOf(*this);
    // Passing make as true gives a structure without view data a record too, so that the set also
    // covers windows that were never opened.
    ForEachWindow(this, n, true, [&](TSModul& module, const WindowRecord& window) {
        if (window.kind == ModuleWindowKind::kPanel) {
            static_cast<InstrData*>(module.mpCtrlData)->StoreScreenSet(n);
            return;
        }
        TWndProperty& record = *window.record;
        // An open window writes its present placement. A closed one that is already stored keeps
        // its old placement, and a closed one without a record takes slot 0 or the default.
        // Without a window interface all structure windows count as closed.
        if (windows != nullptr && windows->OpeningStamp(module, window.kind) != 0) {
            windows->StorePlacement(module, window.kind, record);
        } else if (!record.IsStored()) {
            if (window.slotZero != window.record && window.slotZero->IsStored())
                record = *window.slotZero;
            else
                record.SetDefault(window.placement);
            record.SetExtraValue(0);
        }
        // Closed windows are marked stored as well: a stored record with number 0 is what makes a
        // recall close the window.
        record.SetStored(true);
    });
}

// Writes the opening stamp into each record, 0 for a closed window. This also replaces the number
// that a closed but previously stored record still carries from its last store.
void TSModul::StoreScreenSetOrder(int32_t n) {
    IModuleWindows* windows = WindowsOf(*this);
    ForEachWindow(this, n, false, [&](TSModul& module, const WindowRecord& window) {
        window.record->SetExtraValue(windows != nullptr ? windows->OpeningStamp(module, window.kind) : 0);
    });
}

// Finds the stored window with the lowest number above after. With numbers 0, 5 and 9, the call
// with 0 closes the first window and returns 5, the call with 5 returns 9, and the call with 9
// returns 0, which ends the sequence. Numbers must differ: of two equal ones, only the first
// visited is returned. isPanel is written only when a window is found.
int32_t TSModul::FindNextStoredWindow(int32_t after, int32_t n, TSModul*& found, bool& isPanel) {
    IModuleWindows* windows = WindowsOf(*this);
    found = nullptr;
    int32_t best = INT_MAX;
    ForEachWindow(this, n, false, [&](TSModul& module, const WindowRecord& window) {
        if (!window.record->IsStored()) return;
        const int32_t stamp = window.record->GetExtraValue();
        // Tied to after being 0, so that the closing happens on the first call of a recall and not
        // again on each later one.
        if (stamp == 0 && after == 0 && windows != nullptr) windows->Close(module, window.kind);
        if (stamp <= after || stamp >= best) return;
        best = stamp;
        found = &module;
        isPanel = window.kind == ModuleWindowKind::kPanel;
    });
    return found != nullptr ? best : 0;
}

bool TSModul::RecallScreenSet(int32_t n, bool flag) {
    bool stored = false;
    // Settled before the window interface is tested, so the answer is right even when no window
    // can be opened.
    ForEachWindow(this, n, false, [&](TSModul&, const WindowRecord& window) {
        if (window.record->IsStored()) stored = true;
    });
    IModuleWindows* windows = WindowsOf(*this);
    if (windows == nullptr) return stored;
    // The windows stored closed close on the first walk; the others open the lowest activation
    // number first, so that the one stored on top ends on top.
    TSModul* next = nullptr;
    bool panel = false;
    // Each returned number is greater than the last, so the loop ends once no higher one is left.
    for (int32_t after = 0; (after = FindNextStoredWindow(after, n, next, panel)) != 0;) {
        if (panel) {
            auto* data = static_cast<InstrData*>(next->mpCtrlData);
            data->OpenPanelWindow(next->IsEnsembleRoot() ? 2 : 1, n);
            data->ApplyScreenSet(n, flag);
        } else {
            TWndProperty* record = StructureRecord(*next, n, false);
            windows->Open(*next, ModuleWindowKind::kStructure, n);
            if (record != nullptr)
                windows->ApplyPlacement(*next, ModuleWindowKind::kStructure, *record, flag);
        }
    }
    return stored;
}

void TSModul::ResetScreenSet(int32_t n) {
    // The defaults are built per module in ForEachWindow, so the ensemble root gets its extra of
    // -1 and the others 0.
    ForEachWindow(this, n, false,
                  [](TSModul&, const WindowRecord& window) { window.record->SetDefault(window.placement); });
}

bool TSModul::IsScreenSetEmpty(int32_t n) {
    // A tree without any window records also counts as empty, and records of other layout groups
    // are not looked at.
    bool empty = true;
    ForEachWindow(this, n, false, [&](TSModul&, const WindowRecord& window) {
        if (window.record->IsStored()) empty = false;
    });
    return empty;
}

void TSModul::InitWindowProperties() {
    TWndProperty::Placement panel = kPanelDefault;
    TWndProperty::Placement structure = kStructureDefault;
    panel.extra = structure.extra = IsEnsembleRoot() ? -1 : 0;
    // One loop serves both kinds, because the record functions answer null for an index outside
    // their own range. Only this module and the current layout group are set.
    for (int32_t n = 0; n < ModViewWithStructureData::kWindows; ++n) {
        if (TWndProperty* record = PanelRecord(*this, n)) record->SetDefault(panel);
        if (TWndProperty* record = StructureRecord(*this, n, false)) record->SetDefault(structure);
    }
}
