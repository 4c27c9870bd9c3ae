/*
 * Keeps the box and structure-window state of a module and turns it into calls on two outside
 * interfaces: the hook table for boxes, and the controller's module windows. Hook pointers are
 * fetched at each call and tested for null, so without an editor the data still loads, changes and
 * saves. Opening a structure window attaches a view, and PopulateWindow then asks each child's
 * data for its box before wires are placed. A removed box reports back through DetachViews, which
 * drops the wire views and the pointer. Read must take fields in the order in which Write puts
 * them out.
 */
#include "ModViewData.h"

#include "DocumentObserver.h"
#include "ModuleWindows.h"
#include "PortRecord.h"
#include "TEnsemble.h"
#include "TInOut.h"
#include "TInPort.h"
#include "TOutPort.h"
#include "TSModul.h"
#include "ViewCommands.h"
#include "Wire.h"

#include <algorithm>

namespace {

// Each link of the chain from module to ensemble to observer may be missing, which gives null.
// Callers therefore test the result before use.
IModuleWindows* StructureWindowsOf(const TSModul* module) {
    const TEnsemble* ensemble = module != nullptr ? module->mpEnsemble : nullptr;
    return ensemble != nullptr && ensemble->mpObserver != nullptr ? ensemble->mpObserver->GetModuleWindows()
                                                                  : nullptr;
}

// Panel kinds of the modules that hold a structure of their own.
constexpr int kViewDataMacroKind = 9;
constexpr int kViewDataInstrumentKind = 10;

} // namespace

// The module may be null, for data that is just read or written as a record, so methods that need
// the module test it first.
ModViewData::ModViewData(TSModul* module) : mpModule(module) {}

// The caller owns the new object. A type without type data counts as kind 0, and IsStructure()
// still gives the structure kind to a structure module whose panel kind is neither 9 nor 10.
ModViewData* ModViewData::Create(TSModul* module) {
    if (module == nullptr) return nullptr;
    const TModDat* data = module->GetModDat();
    const int kind = data != nullptr ? data->ctrlKind : 0;
    if (kind == kViewDataMacroKind || kind == kViewDataInstrumentKind || module->IsStructure())
        return new ModViewWithStructureData(module);
    return new ModViewData(module);
}

// Because the argument is a reference, the null case of Create cannot arise here.
ModViewData* CreateModViewData(TSModul& module) {
    return ModViewData::Create(&module);
}

// Writes the current kVersion, not the mVersion that was read, so a saved record carries the
// version of the layout being written.
void ModViewData::Write(TInOut& stream) const {
    stream << kVersion << (mVisible != 0 ? 1 : 0) << mArea;
}

void ModViewData::Read(TInOut& stream, std::int32_t) {
    // The version is kept but selects no layout here: the visible flag and the rectangle follow in
    // every case. Any nonzero flag becomes 1.
    mVersion = portrecord::ReadInt(stream);
    mVisible = portrecord::ReadInt(stream) != 0 ? 1 : 0;
    stream >> mArea;
    portrecord::CheckRead(stream);
}

void ModViewData::SetArea(const TArea& area, bool moveView) {
    mArea = area;
    const ModuleViewHooks& hooks = GetModuleViewHooks();
    if (moveView && mpView != nullptr && hooks.moveBox != nullptr) hooks.moveBox(*mpView, area.TopLeft());
}

std::int32_t ModViewData::UpdateView(std::int32_t code) {
    const ModuleViewHooks& hooks = GetModuleViewHooks();
    if (mpView == nullptr || hooks.notifyBox == nullptr) return 0;
    return hooks.notifyBox(*mpView, code);
}

void ModViewData::CreateView(StructureView& view) {
    // The test for an existing box makes repeated calls harmless: filling a window twice does not
    // make a second box for the same module.
    if (mpModule == nullptr || mpModule->IsVoiceSpreader() || mVisible == 0 || mpView != nullptr) return;
    const ModuleViewHooks& hooks = GetModuleViewHooks();
    if (hooks.createBox == nullptr) return;
    mpView = hooks.createBox(view, *mpModule, mArea);
}

void ModViewData::RebuildPortViews() {
    const ModuleViewHooks& hooks = GetModuleViewHooks();
    if (mpView != nullptr && mVisible != 0 && hooks.rebuildBoxPorts != nullptr)
        hooks.rebuildBoxPorts(*mpView);
}

void ModViewData::CreateWireViews() {
    if (mpModule == nullptr || mpModule->mpParent == nullptr || mpView == nullptr || mVisible == 0) return;
    // The cast gives null both when the parent has no view data and when its data is of the plain
    // kind, so one test covers both.
    auto* parent = dynamic_cast<ModViewWithStructureData*>(mpModule->mpParent->mpModViewData);
    const ModuleViewHooks& hooks = GetModuleViewHooks();
    if (parent == nullptr || parent->GetWindowView() == nullptr || hooks.createBoxWires == nullptr) return;
    hooks.createBoxWires(*mpView, *parent->GetWindowView());
}

void ModViewData::ShowInParentWindow() {
    if (mpModule == nullptr || mVisible == 0 || mpModule->mpParent == nullptr) return;
    // Goes through the virtual CreateChildView: a structure's data checks its window and calls
    // back to CreateView here, while plain data does nothing.
    if (ModViewData* parent = mpModule->mpParent->mpModViewData) parent->CreateChildView(*this);
}

void ModViewData::RemoveView() {
    ModView* view = mpView;
    if (view == nullptr) return;
    const ModuleViewHooks& hooks = GetModuleViewHooks();
    if (hooks.removeBox != nullptr) {
        // mpView is not cleared on this path. The box is expected to call DetachViews as it leaves
        // its window, and until then the pointer stays set. Without the hook no box will call
        // back, so DetachViews runs directly.
        hooks.removeBox(*view);
    } else {
        DetachViews();
    }
}

void ModViewData::DetachViews() {
    if (mpModule != nullptr) {
        // An input holds at most one wire, an output any number, hence the inner loop for outputs.
        // Removing a wire's view must leave the connection counts alone, since the loops run by
        // index.
        for (int i = 0; i < mpModule->mNumInPorts; ++i) {
            TInPort* input = mpModule->mppInPort[i];
            if (input != nullptr && input->mpWire != nullptr) input->mpWire->RemoveView();
        }
        for (int i = 0; i < mpModule->mNumOutPorts; ++i) {
            TOutPort* output = mpModule->mppOutPort[i];
            if (output == nullptr) continue;
            for (int c = 0; c < output->mNumConnections; ++c)
                if (Wire* wire = output->GetWire(c)) wire->RemoveView();
        }
    }
    mpView = nullptr;
}

void ModViewData::RefreshView() {
    const ModuleViewHooks& hooks = GetModuleViewHooks();
    if (mpView != nullptr && hooks.refreshBox != nullptr) hooks.refreshBox(*mpView);
}

// ---------------------------------------------------------------------------------------------
// Instruments and macros

ModViewWithStructureData::ModViewWithStructureData(TSModul* module) : ModViewData(module) {}

void ModViewWithStructureData::CreateChildView(ModViewData& child) {
    if (mpWindowView != nullptr && child.IsVisible()) child.CreateView(*mpWindowView);
}

// The base record comes first with its own version 1, then this class's kVersion, 4, which hides
// the base constant. Window records follow bank by bank: 2 banks of 9 make 18 records.
void ModViewWithStructureData::Write(TInOut& stream) const {
    ModViewData::Write(stream);
    stream << kVersion << kScreenSets << kWindows;
    for (const auto& set : mWindows)
        for (const TWndProperty& window : set)
            window.Write(stream);
    stream << mPictureOption << mWord;
}

void ModViewWithStructureData::Read(TInOut& stream, std::int32_t recordVersion) {
    ModViewData::Read(stream, recordVersion);
    const std::int32_t version = portrecord::ReadInt(stream);
    // Records before version 3 hold no bank count, so one bank is assumed and the next number is
    // already the window count.
    const std::int32_t sets = version >= 3 ? portrecord::ReadInt(stream) : 1;
    const std::int32_t windows = portrecord::ReadInt(stream);
    // More banks or records than held are refused as a damaged file is; each window record holds
    // at least its version and its stored flag.
    if (version < 1 || sets < 1 || sets > kScreenSets || windows < 0 || windows > kWindows ||
        !stream.CanHold(static_cast<std::int64_t>(sets) * windows, 8))
        portrecord::Refuse();
    mStructureVersion = version;
    for (int set = 0; set < sets; ++set) {
        for (int w = 0; w < windows; ++w) {
            mWindows[set][w].Read(stream);
            portrecord::CheckRead(stream);
            // Only the working placement of such old files counts.
            if (w > 0 && recordVersion < 346) mWindows[set][w].SetStored(false);
        }
    }
    // Runs after the stored flags were cleared above, so bank 1 receives the cleared flags too.
    // Just the records read are copied.
    if (version < 3)
        for (int w = 0; w < windows; ++w)
            mWindows[1][w] = mWindows[0][w];
    // Version 1 ends after the windows, versions 2 and 3 add the picture value, and version 4 adds
    // the word. A field that the record lacks keeps its present value.
    if (version > 1) mPictureOption = portrecord::ReadInt(stream);
    if (version > 3) mWord = portrecord::ReadInt(stream);
    portrecord::CheckRead(stream);
}

TWndProperty* ModViewWithStructureData::WindowRecord(std::int32_t n) {
    if (n < 0 || n >= kWindows) return nullptr;
    TEnsemble* ensemble = mpModule != nullptr ? mpModule->mpEnsemble : nullptr;
    const std::int32_t group = ensemble != nullptr ? ensemble->GetPlacements().currentGroup : 0;
    // The clamp keeps any group number inside the array: -1 selects bank 0 and 5 selects bank 1.
    return &mWindows[std::clamp(group, 0, kScreenSets - 1)][n];
}

void ModViewWithStructureData::OpenWindow(std::int32_t n) {
    IModuleWindows* windows = StructureWindowsOf(mpModule);
    if (windows == nullptr) return;
    if (mpWindowView != nullptr) {
        windows->BringToFront(*mpModule, ModuleWindowKind::kStructure);
        return;
    }
    windows->Open(*mpModule, ModuleWindowKind::kStructure, n);
    // A window whose view did not fill itself gets its boxes here.
    PopulateWindow();
}

void ModViewWithStructureData::CloseWindow() {
    IModuleWindows* windows = StructureWindowsOf(mpModule);
    // mpWindowView is left as it is here; it becomes null when the view calls DetachWindow.
    if (mpWindowView != nullptr && windows != nullptr)
        windows->Close(*mpModule, ModuleWindowKind::kStructure);
}

void ModViewWithStructureData::PopulateWindow() {
    if (mpWindowView == nullptr || mpModule == nullptr) return;
    for (int i = 0; i < mpModule->mNumChildren; ++i) {
        TSModul* child = mpModule->mppChild[i];
        if (child != nullptr && child->mpModViewData != nullptr) CreateChildView(*child->mpModViewData);
    }
    // A second pass, because a wire runs between two boxes and the other one may belong to a later
    // child. Going through inputs alone meets each wire once.
    for (int i = 0; i < mpModule->mNumChildren; ++i) {
        TSModul* child = mpModule->mppChild[i];
        if (child == nullptr) continue;
        for (int p = 0; p < child->mNumInPorts; ++p) {
            TInPort* input = child->mppInPort[p];
            if (input != nullptr && input->mpWire != nullptr) input->mpWire->PlaceView();
        }
    }
}

void ModViewWithStructureData::StoreWindowProperty(std::int32_t n) {
    TWndProperty* record = WindowRecord(n);
    if (record == nullptr) return;
    IModuleWindows* windows = StructureWindowsOf(mpModule);
    if (mpWindowView != nullptr && windows != nullptr) {
        windows->StorePlacement(*mpModule, ModuleWindowKind::kStructure, *record);
        // The extra value and stored flag set at the end apply to a closed window alone.
        return;
    }
    if (!record->IsStored()) {
        // Index 0 is in range, so this pointer is not null. When n is 0 it is the same unstored
        // record, and the default placement, at position 75, 75, is used.
        TWndProperty* zero = WindowRecord(0);
        if (zero->IsStored()) {
            *record = *zero;
        } else {
            TWndProperty::Placement placement{0, 75, 75, 0, 0, 450, 400, 0};
            record->SetDefault(placement);
        }
    }
    record->SetExtraValue(0);
    record->SetStored(true);
}

void ModViewWithStructureData::ApplyWindowProperty(std::int32_t n, bool flag) {
    TWndProperty* record = WindowRecord(n);
    IModuleWindows* windows = StructureWindowsOf(mpModule);
    if (record != nullptr && mpWindowView != nullptr && windows != nullptr)
        windows->ApplyPlacement(*mpModule, ModuleWindowKind::kStructure, *record, flag);
}

void ModViewWithStructureData::SetTitle() {
    IModuleWindows* windows = StructureWindowsOf(mpModule);
    if (mpWindowView != nullptr && windows != nullptr)
        windows->UpdateTitle(*mpModule, ModuleWindowKind::kStructure);
}

bool ModViewWithStructureData::SetBoxPictureValue(std::int32_t value) {
    if (mPictureOption == value) return false;
    // Stored before the update goes out, so a box that asks for the value while handling the code
    // gets the new one.
    mPictureOption = value;
    constexpr std::int32_t kBoxPictureChanged = 4;
    if (mpModule != nullptr) mpModule->UpdateStructureView(kBoxPictureChanged);
    return true;
}

TArea ModViewWithStructureData::GetChildrenBounds(const TSModul* excluded) const {
    TArea bounds;
    bool empty = true;
    if (mpModule == nullptr) return bounds;
    for (int i = 0; i < mpModule->mNumChildren; ++i) {
        const TSModul* child = mpModule->mppChild[i];
        if (child == nullptr || child == excluded || child->mpModViewData == nullptr) continue;
        const TArea& area = child->mpModViewData->GetArea();
        // An empty rectangle would distort the union: a child at (0, 0, 0, 30) would pull the
        // corner to 0, 0.
        if (area.left >= area.right || area.top >= area.bottom) continue;
        // The first rectangle is copied, not merged, since merging with the initial zero rectangle
        // would also pull in the origin.
        if (empty) {
            bounds = area;
            empty = false;
            continue;
        }
        bounds.left = std::min(bounds.left, area.left);
        bounds.top = std::min(bounds.top, area.top);
        bounds.right = std::max(bounds.right, area.right);
        bounds.bottom = std::max(bounds.bottom, area.bottom);
    }
    if (empty) return bounds;
    std::int32_t x = bounds.left;
    std::int32_t y = bounds.top;
    // The excluded child's corner counts even if its rectangle is empty. With boxes (100, 50, 188,
    // 106) and (20, 200, 108, 256) the union is (20, 50, 188, 256). An excluded corner at 10, 30
    // gives x = 10 and y = 30, so the result is (10, 20, 178, 226). With the corner at 300, 300
    // the union's own is smaller, and the result starts at 0, 0.
    if (excluded != nullptr && excluded->mpModViewData != nullptr) {
        x = std::min(x, excluded->mpModViewData->GetArea().left);
        y = std::min(y, excluded->mpModViewData->GetArea().top);
    }
    // Box rectangles are screen coordinates well inside 32 bits; the move saturates all the same.
    auto shift = [](std::int32_t value, std::int32_t by) {
        const std::int64_t moved = static_cast<std::int64_t>(value) - by;
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(moved, INT32_MIN, INT32_MAX));
    };
    bounds.left = shift(bounds.left, x);
    bounds.right = shift(bounds.right, x);
    bounds.top = shift(bounds.top, y);
    bounds.bottom = shift(bounds.bottom, y);
    return bounds;
}
