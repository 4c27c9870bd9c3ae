// The window side of an instrument's holder: its panel window (the ensemble panel for the top
// structure) reached through the program's module windows, and the screen sets over the placements
// of the window and of the instrument's boxes.

#include "CtrlData.h"

#include "DocumentObserver.h"
#include "ModuleWindows.h"
#include "TEnsemble.h"
#include "TSModul.h"
#include "TreeWalk.h"
#include "ViewCommands.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Used when a slot is stored with the window closed and neither that slot nor slot 0 holds a
// placement.
constexpr TWndProperty::Placement kPanelWindowDefault{0, 50, 50, 0, 0, 450, 300, 0};

// Null when the module, its ensemble or the observer is missing, so a non-null result also proves
// the module exists.
IModuleWindows* WindowsOf(const TSModul* module) {
    const TEnsemble* ensemble = module != nullptr ? module->mpEnsemble : nullptr;
    return ensemble != nullptr && ensemble->mpObserver != nullptr ? ensemble->mpObserver->GetModuleWindows()
                                                                  : nullptr;
}

// An opening stamp of 0 counts as closed. Null windows are accepted, so a true result lets the
// caller use the pointer without another test.
bool IsWindowOpen(IModuleWindows* windows, TSModul& module) {
    return windows != nullptr && windows->OpeningStamp(module, ModuleWindowKind::kPanel) != 0;
}

InstrData* InstrDataOf(const TSModul& module) {
    return dynamic_cast<InstrData*>(module.mpCtrlData);
}

// The instrument modules below the root (walking into macros, not the root itself), in walking
// order.
std::vector<TSModul*> InstrumentsBelow(TSModul* root) {
    std::vector<TSModul*> found;
    treewalk::Walk(root, [&](TSModul& module) {
        if (&module != root && module.mType == MT_Instrument) found.push_back(&module);
    });
    return found;
}

// Places the record's views at the point without redrawing them (the record keeps its size).
void MoveRecord(CtrlViewData& record, TPoint position) {
    // The new right and bottom come from the old width and height, read before the assignment
    // replaces the area. The record moves even when no view hook is installed.
    record.mArea =
        TArea(position.x, position.y, position.x + record.mArea.Width(), position.y + record.mArea.Height());
    const ModuleViewHooks& hooks = GetModuleViewHooks();
    if (hooks.moveView == nullptr) return;
    for (CtrlView* view : {record.mpViewA, record.mpViewB})
        if (view != nullptr) hooks.moveView(*view, position);
}

} // namespace

void InstrViewData::ShowPanel(int32_t panel) {
    // Anything but panel A shows panel B (as a stored panel word reads).
    const auto raw = static_cast<uint32_t>(panel);
    // Bit 0 wins and the minimized bit is carried over; other bits are dropped. Codes 1 and 3 both
    // give 1, codes 0 and 2 both give 2. Comparing after this step means a 0 arriving while 2 is
    // shown changes nothing.
    const auto shown = static_cast<int32_t>(((raw & 1u) != 0 ? 1u : 2u) | (raw & kMinimized));
    if (shown == mPanel) return;
    // Set before the hooks run, so a hook that asks the record for its panel gets the new one.
    mPanel = shown;
    const ModuleViewHooks& hooks = GetModuleViewHooks();
    for (CtrlView* view : {mpViewA, mpViewB}) {
        if (view == nullptr) continue;
        if (hooks.notifyView != nullptr) hooks.notifyView(*view, 0x7fffffff);
        if (hooks.showBoxChildren != nullptr) {
            hooks.showBoxChildren(*view, false);
            hooks.showBoxChildren(*view, true);
        }
    }
}

void InstrViewData::CreateChildViews(TessornKGLControlContainer& container, int32_t /*panel*/) {
    // The panel passed in is ignored; the record's own state picks the children.
    CtrlViewData::CreateChildViews(container, ShownPanel());
}

// The current group of the ensemble selects the set, clamped to the table, so a group of -1 uses
// set 0, as does a module without an ensemble. The pointer leads into this object's own table, and
// the same slot means another entry once the group changes, so fetch it anew for each operation.
PanelProperty* InstrData::Property(int32_t slot) {
    if (slot < 0 || slot >= kSlotsPerSet) return nullptr;
    TEnsemble* ensemble = mpModule != nullptr ? mpModule->mpEnsemble : nullptr;
    const int32_t set =
        ensemble != nullptr ? std::clamp(ensemble->GetPlacements().currentGroup, 0, kNumSets - 1) : 0;
    return &mProperties[set][slot];
}

void InstrData::OpenPanelWindow(int32_t panel, int32_t slot) {
    (void)panel; // the window shows record A's box, the ensemble panel record B's
    IModuleWindows* windows = WindowsOf(mpModule);
    if (windows == nullptr) return;
    // An open window is only raised; the requested slot is not applied to it.
    if (IsWindowOpen(windows, *mpModule)) {
        windows->BringToFront(*mpModule, ModuleWindowKind::kPanel);
        return;
    }
    // The panel codes of a stored slot come along with its placement; the window's own opening
    // takes the placement (and the defaults of a slot 0 never stored).
    PanelProperty* zero = Property(0);
    PanelProperty* stored = Property(slot);
    // A slot out of range gives null here and leaves slot 0 as it is, though its number still goes
    // to Open.
    if (stored != nullptr && stored != zero && stored->IsStored()) *zero = *stored;
    windows->Open(*mpModule, ModuleWindowKind::kPanel, slot);
}

void InstrData::UpdateWindowTitle() {
    IModuleWindows* windows = WindowsOf(mpModule);
    if (IsWindowOpen(windows, *mpModule)) windows->UpdateTitle(*mpModule, ModuleWindowKind::kPanel);
}

void InstrData::ClosePanelWindow() {
    IModuleWindows* windows = WindowsOf(mpModule);
    if (IsWindowOpen(windows, *mpModule)) windows->Close(*mpModule, ModuleWindowKind::kPanel);
}

void InstrData::BringPanelWindowToTop() {
    IModuleWindows* windows = WindowsOf(mpModule);
    if (IsWindowOpen(windows, *mpModule)) windows->BringToFront(*mpModule, ModuleWindowKind::kPanel);
}

// The placement comes from the open window, else from what the slot already stores, else from slot
// 0, else from the default. After that an instrument records its own panel code, while the
// ensemble root writes the box values into the same slot of each instrument below it.
void InstrData::StoreScreenSet(int32_t slot) {
    PanelProperty* property = Property(slot);
    if (property == nullptr || mpModule == nullptr) return;
    IModuleWindows* windows = WindowsOf(mpModule);
    if (IsWindowOpen(windows, *mpModule)) {
        windows->StorePlacement(*mpModule, ModuleWindowKind::kPanel, *property);
    } else if (!property->IsStored()) {
        const PanelProperty* zero = Property(0);
        if (zero != property && zero->IsStored()) {
            // The slot keeps the box values it holds of its own.
            const PanelProperty own = *property;
            *property = *zero;
            if (own.mStoredMark != 0) {
                property->mOwnPanelCode = own.mOwnPanelCode;
                property->mEnsemblePanelCode = own.mEnsemblePanelCode;
                property->mBoxPosition = own.mBoxPosition;
                property->mColumn = own.mColumn;
                property->mRow = own.mRow;
                property->mAutoLayout = own.mAutoLayout;
                property->mStoredMark = own.mStoredMark;
            }
        } else {
            TWndProperty::Placement placement = kPanelWindowDefault;
            placement.extra = mpModule->IsEnsembleRoot() ? -1 : 0;
            property->SetDefault(placement);
        }
        property->SetExtraValue(0);
    }
    property->SetStored(true);
    if (!mpModule->IsEnsembleRoot()) {
        property->mOwnPanelCode = GetData(1)->mPanel;
        return;
    }
    const TEnsemble* ensemble = mpModule->mpEnsemble;
    const int32_t autoLayout = ensemble != nullptr && ensemble->GetAutomaticLayout() ? 1 : 0;
    for (TSModul* instrument : InstrumentsBelow(mpModule)) {
        InstrData* data = InstrDataOf(*instrument);
        PanelProperty* box = data != nullptr ? data->Property(slot) : nullptr;
        if (box == nullptr) continue;
        const InstrViewData* b = data->GetData(2);
        box->mEnsemblePanelCode = b->mPanel;
        // Only the top left corner is kept; applying the slot moves the box and leaves its size.
        box->mBoxPosition = TPoint(b->mArea.left, b->mArea.top);
        box->mColumn = data->mColumn;
        box->mRow = data->mRow;
        box->mAutoLayout = autoLayout;
        box->mStoredMark = 1;
    }
}

// The root restores the instrument boxes, another module only its own panel; the window placement
// follows last, and only if the window is open.
void InstrData::ApplyScreenSet(int32_t slot, bool flag) {
    PanelProperty* property = Property(slot);
    if (property == nullptr || mpModule == nullptr) return;
    if (mpModule->IsEnsembleRoot()) {
        struct Box {
            InstrData* data;
            const PanelProperty* stored;
            int64_t order;
        };
        std::vector<Box> boxes;
        for (TSModul* instrument : InstrumentsBelow(mpModule)) {
            InstrData* data = InstrDataOf(*instrument);
            const PanelProperty* stored = data != nullptr ? data->Property(slot) : nullptr;
            // A box with no values in this slot stays where it is.
            if (stored == nullptr || stored->mStoredMark == 0) continue;
            // Sorts by row, then column, or by y, then x for free placement. Row 1 column 9 gives
            // 65545 and comes before row 2 column 3 with 131075. The 64-bit type keeps the product
            // from overflowing.
            const int64_t order = stored->mAutoLayout != 0
                                      ? int64_t{stored->mRow} * 65536 + stored->mColumn
                                      : int64_t{stored->mBoxPosition.y} * 65536 + stored->mBoxPosition.x;
            boxes.push_back(Box{data, stored, order});
        }
        // Stable, so boxes with equal keys keep their walking order.
        std::stable_sort(boxes.begin(), boxes.end(),
                         [](const Box& a, const Box& b) { return a.order < b.order; });
        TEnsemble* ensemble = mpModule->mpEnsemble;
        const ModuleViewHooks& hooks = GetModuleViewHooks();
        for (const Box& box : boxes) {
            InstrViewData* b = box.data->GetData(2);
            MoveRecord(*b, box.stored->mBoxPosition);
            box.data->mColumn = box.stored->mColumn;
            box.data->mRow = box.stored->mRow;
            const bool autoLayout = box.stored->mAutoLayout != 0;
            // The layout mode belongs to the ensemble but is stored with each box, so normally the
            // first box that differs switches it and the rest find it already set.
            if (ensemble != nullptr && ensemble->GetAutomaticLayout() != autoLayout) {
                ensemble->SetAutomaticLayout(autoLayout);
                if (hooks.applyLayout != nullptr) hooks.applyLayout(*ensemble);
            }
            b->ShowPanel(box.stored->mEnsemblePanelCode);
        }
        // A layout run inside the loop saw later boxes with their old columns and rows, so
        // automatic layout is run again once all of them are restored.
        if (!boxes.empty() && ensemble != nullptr && ensemble->GetAutomaticLayout() &&
            hooks.applyLayout != nullptr)
            hooks.applyLayout(*ensemble);
    } else if (property->mOwnPanelCode != 0) {
        GetData(1)->ShowPanel(property->mOwnPanelCode);
    }
    IModuleWindows* windows = WindowsOf(mpModule);
    if (IsWindowOpen(windows, *mpModule))
        windows->ApplyPlacement(*mpModule, ModuleWindowKind::kPanel, *property, flag);
}
