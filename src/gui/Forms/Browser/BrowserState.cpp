// The browser's lifecycle and what it keeps: its record of window properties (tab, form size,
// split handle, column widths), the rebuilding of its folder tabs, the up button, the copy of the
// Insert menu, the widths of list columns resized by the user, renaming in place and opening the
// files of a folder's list.
#include "BrowserFormCore.h"

#include "BrowserLists.h"
#include "DirectorySettings.h"
#include "DocumentAccess.h"
#include "Files/FileName_GP.h"
#include "Files/FileTypeManager_GP.h"
#include "ModuleSettingCommands.h"
#include "ModuleTypeId.h"
#include "SwitchControl_KGL.h"
#include "TEnsemble.h"
#include "TFileName.h"
#include "TInOut.h"
#include "TInstr.h"
#include "TMessageText.h"
#include "TSModul.h"
#include "TTessorn.h"
#include "TAudioFileMap.h"
#include "ToolWindowProperties.h"
#include "UndoManager.h"
#include "WindowBase_UIA.h"

#include <algorithm>
#include <exception>
#include <memory>

namespace {

using Node = BrowserTreeControl::Node;

// The form is never smaller than this.
constexpr int32_t kMinimumFormWidth = 20;
constexpr int32_t kMinimumFormHeight = 40;

// Stores a resized column's width into a group of widths when the column is one of the group's
// (first is the group's first column).
template <size_t N>
bool StoreWidth(std::array<int32_t, N>& group, int32_t first, int32_t column, int32_t width) {
    // With first 1 and a group of two, columns 1 and 2 go to elements 0 and 1, while 0 and 3 are
    // refused and leave the group as it was.
    if (column < first || column >= first + static_cast<int32_t>(N)) return false;
    group[static_cast<size_t>(column - first)] = width;
    return true;
}

} // namespace

// ---- Lifecycle ----

bool BrowserFormCore::IsVisible() const {
    // The host is asked anew on each call, so a window that has been closed or replaced is
    // noticed. The function itself may be unset.
    QX::UIA::WindowBase* window = mHostWindow ? mHostWindow() : nullptr;
    return window != nullptr && window->getHandle() != nullptr && window->isVisible();
}

// A control that is missing from the form, or is not a switch, leaves its pointer null; code that
// uses these pointers has to allow for that.
void BrowserFormCore::TakeSwitches() {
    auto take = [this](int32_t id) { return dynamic_cast<QX::KGL::SwitchControl*>(mForm.getControl(id)); };
    mpStructSwitch = take(kStructSwitch);
    mpModulesSwitch = take(kModulesSwitch);
    mpUpSwitch = take(kUpSwitch);
    mpBackSwitch = take(kBackSwitch);
    mpForwardSwitch = take(kForwardSwitch);
    mpWiringSwitch = take(kWiringSwitch);
    mpInstrSwitch = take(kInstrSwitch);
    mpMacrosSwitch = take(kMacrosSwitch);
}

// Weaker than IsVisible: a window object is enough, even while it is hidden or has no handle yet.
bool BrowserFormCore::HasWindow() const {
    return mHostWindow && mHostWindow() != nullptr;
}

// The record lies inside the attached ensemble and belongs to it. The pointer is fetched again for
// each use, as it is good only as long as that ensemble is; it is null without a controller or an
// ensemble.
BrowserProperty* BrowserFormCore::EnsembleRecord() const {
    TEnsemble* ensemble = mpController != nullptr ? mpController->GetAttachedEnsemble() : nullptr;
    return ensemble != nullptr ? &ensemble->GetPlacements().current.browser : nullptr;
}

// Fills the record only. The form takes the values over in RestoreFromProperty.
void BrowserFormCore::LoadProperty() {
    if (BrowserProperty* record = EnsembleRecord()) record->Load();
}

void BrowserFormCore::SaveProperty() const {
    if (const BrowserProperty* record = EnsembleRecord()) record->Save();
}

// Copies the form's state into the record in memory; StoreState follows it with SaveProperty to
// write it out. A null record is accepted and ignored.
void BrowserFormCore::StoreToProperty(BrowserProperty* record) const {
    // Without a window the record keeps what the last window left in it.
    if (record == nullptr || !HasWindow() || !IsLoaded()) return;
    record->SetCurrentSwitch(mCurrentTab);
    record->SetVisible(IsVisible() ? 1 : 0);
    const QX::KGL::Size size = mForm.getSize();
    record->SetFormSize(TPoint(size.width, size.height));
    if (mpSplitLeft != nullptr) record->SetMover(mpSplitLeft->getRect().top);
    record->SetNameColumnWidth(mNameColumnWidth);
    record->SetNameSamplesWidths(mNameSamplesWidths);
    record->SetIdNameWidths(mIdNameWidths);
    record->SetTypeNameWidths(mTypeNameWidths);
    record->SetNameMapWidths(mNameMapWidths);
    record->SetTypePortWidths(mTypePortWidths);
    record->SetStored(true);
}

// The reverse of StoreToProperty, with two parts that depend on the window: the form size is
// applied only while there is none, and the tab is selected only when there is one. The split
// handle and the column widths are restored in both cases.
void BrowserFormCore::RestoreFromProperty(const BrowserProperty* record) {
    if (record == nullptr || !IsLoaded()) return;
    const bool hosted = HasWindow();
    const TPoint formSize = record->GetFormSize();
    // A stored size below either minimum is ignored as a whole, not enlarged, and the form keeps
    // the size it has.
    if (!hosted && formSize.x >= kMinimumFormWidth && formSize.y >= kMinimumFormHeight)
        mForm.setSize({formSize.x, formSize.y});
    // -1 means that no handle position was stored.
    if (record->GetMover() != -1 && mpSplitLeft != nullptr) {
        // A stored top that the form cannot hold is kept inside it as a drag keeps the handle.
        const QX::KGL::Rect handle = mpSplitLeft->getRect();
        const int32_t height = handle.bottom - handle.top;
        const int32_t treeTop = mpTreeFrame != nullptr ? mpTreeFrame->getRect().top : 0;
        // Leaves at least 40 above the handle, from the top of the tree, and 40 below it. With a
        // tree top of 20, a handle 6 high and a form height of 300, the top stays within 60 to
        // 254: a stored 500 becomes 254 and a stored 10 becomes 60. In a form too low for both
        // margins the upper one wins, because max is applied last.
        const int32_t top =
            std::max(treeTop + 40, std::min(record->GetMover(), mForm.getSize().height - 40 - height));
        if (handle.top != top) {
            mpSplitLeft->layout({handle.left, top, handle.right, top + height});
            // The form's size is unchanged; the call is made because the handle has moved.
            handleSizeChange(mForm.getSize());
        }
    }
    // Taken over before the tab is selected, so that list columns set up from then on get these
    // widths.
    mNameColumnWidth = record->GetNameColumnWidth();
    mNameSamplesWidths = record->GetNameSamplesWidths();
    mIdNameWidths = record->GetIdNameWidths();
    mTypeNameWidths = record->GetTypeNameWidths();
    mNameMapWidths = record->GetNameMapWidths();
    mTypePortWidths = record->GetTypePortWidths();
    // A stored tab that is none shows the Disks tab.
    if (hosted && !SelectTab(record->GetCurrentSwitch(), false)) SelectTab(3, false);
}

// More than a repaint: StoreState saves the record and the open paths and then clears the tree and
// list, so node pointers should not be kept across this call.
void BrowserFormCore::redrawAll() {
    if (IsLoaded()) StoreState();
    mForm.setNeedsRedraw();
}

void BrowserFormCore::StoreState() {
    // While closing, the record is left as it is, but the open paths below are still saved.
    if (!mClosing) {
        StoreToProperty(EnsembleRecord());
        SaveProperty();
    }
    // The open path of every tab and favourite this browser navigated in last.
    SaveCurrentPaths();
    // Comes after SaveCurrentPaths, which needs the tree and its selection still in place.
    ClearTreeAndList();
}

// ---- Folder tabs ----

void BrowserFormCore::AddInstrumentFolderRoots() {
    // Without a configured folder, or with an empty path, the tab simply gets no root. The root is
    // given the favourite folder kind, which UpdateUpButton looks at.
    if (const QX::GP::FileName* folder = Directory(kInstrDir); folder != nullptr && !folder->path().empty())
        AddFolderNodes(folder->path(), mpTree->getRoot(), kFavoriteFolder, true);
}

void BrowserFormCore::AddMacroFolderRoots() {
    if (const QX::GP::FileName* folder = Directory(kMacroDir); folder != nullptr && !folder->path().empty())
        AddFolderNodes(folder->path(), mpTree->getRoot(), kFavoriteFolder, true);
}

// This method and the four after it each hand TurnOnSwitch a switch together with the path member
// of the same tab. The two must match, or one tab would work with the path of another.
void BrowserFormCore::UseModulesPath() {
    TurnOnSwitch(kModulesSwitch, mModulesPath);
}

void BrowserFormCore::UseStructPath() {
    TurnOnSwitch(kStructSwitch, mStructPath);
}

void BrowserFormCore::UseWiringPath() {
    TurnOnSwitch(kWiringSwitch, mWiringPath);
}

void BrowserFormCore::UseInstrPath() {
    TurnOnSwitch(kInstrSwitch, mInstrPath);
}

void BrowserFormCore::UseMacrosPath() {
    TurnOnSwitch(kMacrosSwitch, mMacrosPath);
}

// Disks is the fallback: it is built whenever neither the instrument nor the macro switch is on,
// whichever other tab is current. Compare RefreshFolderTab, which leaves the other tabs alone.
void BrowserFormCore::RebuildFolderTab() {
    if (!IsLoaded()) return;
    if (mpInstrSwitch != nullptr && mpInstrSwitch->getValue() != 0)
        BuildInstrTab();
    else if (mpMacrosSwitch != nullptr && mpMacrosSwitch->getValue() != 0)
        BuildMacrosTab();
    else
        BuildDisksTab();
}

// Renews the instrument or macro tab in place: the expanded nodes are noted, the roots are added
// afresh, and the expansion and then the open path are restored.
void BrowserFormCore::RefreshFolderTab() {
    if (!IsLoaded()) return;
    const bool instruments = mpInstrSwitch != nullptr && mpInstrSwitch->getValue() != 0;
    const bool macros = mpMacrosSwitch != nullptr && mpMacrosSwitch->getValue() != 0;
    if (!instruments && !macros) return;
    // The previous value is put back at the end instead of false, so that a refresh inside a
    // larger update does not end that update's flag early.
    const bool updating = mUpdating;
    mUpdating = true;
    // Has to precede the clearing, as the expanded state is read from the nodes about to go; its
    // counterpart has to wait until the new roots are in.
    mpTree->StoreExpandedPaths();
    ClearTreeAndList();
    if (instruments)
        AddInstrumentFolderRoots();
    else
        AddMacroFolderRoots();
    mpTree->RestoreExpandedPaths();
    if (instruments)
        UseInstrPath();
    else
        UseMacrosPath();
    // Runs after the tab's own path has been put in use by the call above.
    RestoreOpenPath();
    mForm.setNeedsRedraw();
    mUpdating = updating;
}

// With nothing selected, the first root stands in for the selection when deciding whether the up
// button shows.
void BrowserFormCore::UpdateUpButton() {
    if (!IsLoaded() || mpUpSwitch == nullptr) return;
    Node* node = mpTree->getSelectedNode();
    // The tree's invisible top is no folder, so having it selected counts as having nothing
    // selected.
    if (node == mpTree->getRoot()) node = nullptr;
    if (node == nullptr && !mpTree->getRoot()->children.empty())
        node = mpTree->getRoot()->children.front().get();
    // A root has nothing above it in its tab, but the Home folder's, a favourite's or a library's
    // root goes up in the Disks tree.
    bool shown = false;
    // A node below a root shows the button. A root shows it only if it lies outside the Disks tree
    // and is either really selected or a favourite folder: such a root of another kind hides the
    // button while it merely stands in for a missing selection and shows it once selected.
    if (node != nullptr)
        shown = !mpTree->IsRootContainer(mpTree->ParentOf(node)) ||
                (RootOutsideDisksTree(node) && (node == mpTree->getSelectedNode() ||
                                                BrowserTreeControl::ItemOf(node)->kind == kFavoriteFolder));
    mpUpSwitch->setVisible(shown);
}

// ---- The copy of the Insert menu ----

void BrowserFormCore::CopyMenuTree(const std::vector<MenuEntry>& menu, std::vector<MenuEntry>& list) {
    // Appends to the list without emptying it first. Separators are dropped, so positions in the
    // copy do not match those in the menu. Submenus are copied level by level, leaving the copy
    // independent of the original.
    for (const MenuEntry& entry : menu) {
        if (entry.kind == MenuEntry::kSeparator) continue;
        MenuEntry copy;
        copy.kind = entry.kind;
        copy.text = entry.text;
        // A submenu is no command and gets the id 0 instead of the one it had.
        copy.id = entry.kind == MenuEntry::kSubMenu ? 0 : entry.id;
        if (entry.kind == MenuEntry::kSubMenu) CopyMenuTree(entry.items, copy.items);
        list.push_back(std::move(copy));
    }
}

void BrowserFormCore::FreeMenuTree(std::vector<MenuEntry>& list) {
    for (MenuEntry& entry : list)
        if (entry.kind == MenuEntry::kSubMenu) FreeMenuTree(entry.items);
    list.clear();
}

// ---- Column widths ----

bool BrowserFormCore::TrackColumnWidth(int32_t column) {
    const BrowserTreeItemRef* item = BrowserTreeControl::ItemOf(mpShownNode);
    if (!IsLoaded() || item == nullptr || column < 0 || column >= QX::KGL::ListControl::kColumns)
        return false;
    const auto c = static_cast<size_t>(column);
    // Raised to the column's minimum, so a column dragged to 5 with a minimum of 16 is remembered
    // as 16.
    const int32_t width = std::max(mpList->widths[c], mpList->minimumWidths[c]);
    switch (item->kind) {
    case kModuleItem: {
        const auto* module = static_cast<const TSModul*>(item->object);
        // The tape deck is tested before the sample map. A module with neither, or with an empty
        // map, falls through to the single name column below.
        if (module != nullptr && TapeDeckOf(*module) != nullptr)
            return StoreWidth(mNameSamplesWidths, 1, column, width);
        const TAudioFileMap* map = module != nullptr ? SampleMapOf(*module) : nullptr;
        if (map != nullptr && map->GetNumEntries() > 0) return StoreWidth(mNameMapWidths, 1, column, width);
        break;
    }
    case kBankItem:
    case kSnapshotsItem:
    case kSnapshotFileItem:
        return StoreWidth(mIdNameWidths, 1, column, width);
    case kWiringItem: {
        const BrowserItemPair* pair = item->GetPair();
        // Only these two sides have the type and port columns; for any other pair no width is
        // kept.
        if (pair == nullptr || (pair->side != 4 && pair->side != 5)) return false;
        return StoreWidth(mTypePortWidths, 1, column, width);
    }
    case kCatalogueItem:
        break;
    default:
        if (!IsFolderKind(item->kind)) return false;
        break;
    }
    // What arrives here has one remembered width, that of the name in column 1.
    if (column != 1) return false;
    mNameColumnWidth = width;
    return true;
}

// ---- Renaming in place ----

bool BrowserFormCore::OnListCellEdited(int32_t row, int32_t column) {
    const BrowserTreeItemRef* item = BrowserTreeControl::ItemOf(mpShownNode);
    const QX::KGL::ListControl::Row* edited = IsLoaded() ? mpList->getRow(row) : nullptr;
    if (item == nullptr || edited == nullptr || column < 0 || column >= QX::KGL::ListControl::kColumns)
        return false;
    const std::string& text = edited->texts[static_cast<size_t>(column)];
    if (item->kind == kModuleItem) {
        // In a module's list the row data is a module pointer; in the snapshot lists further down
        // it is a slot number. The kind of the shown item decides which, so it must be checked
        // before the cast.
        auto* module = reinterpret_cast<TSModul*>(edited->data);
        TEnsemble* ensemble = module != nullptr ? EnsembleOf(*module) : nullptr;
        if (module == nullptr) return false;
        const std::string old = ModuleName(*module);
        // An unchanged name ends here, so that no empty step enters the undo history.
        if (text == old) return true;
        try {
            // The command carries the old and the new name, which lets the rename be undone. A
            // module outside any ensemble has no undo manager and is renamed directly.
            auto command = std::make_unique<SetLabelCmd>(module, TStr(old.c_str()), TStr(text.c_str()));
            if (ensemble != nullptr)
                ensemble->GetUndoManager().Execute(std::move(command));
            else
                module->Rename(TStr(text.c_str()));
        } catch (const std::exception& failure) {
            MessageOk(failure.what());
        }
        return true;
    }
    if (item->kind == kBankItem || item->kind == kSnapshotsItem) {
        const BrowserItemPair* pair = item->GetPair();
        auto* instrument = pair != nullptr ? static_cast<TInstr*>(pair->second) : nullptr;
        if (instrument == nullptr) return false;
        instrument->RenameSnapshot(static_cast<int32_t>(edited->data), TStr(text.c_str()));
        return true;
    }
    return false;
}

// ---- Opening listed files ----

bool BrowserFormCore::OpenListedFile(int32_t row) {
    const BrowserTreeItemRef* item = BrowserTreeControl::ItemOf(mpShownNode);
    const QX::KGL::ListControl::Row* listed = IsLoaded() ? mpList->getRow(row) : nullptr;
    if (item == nullptr || !IsFolderKind(item->kind) || listed == nullptr || listed->texts[1].empty() ||
        mpController == nullptr)
        return false;
    QX::GP::FileName name(FolderPathOfItem(mpShownNode));
    name.setFileName(listed->texts[1]);
    // The name's extension comes with its dot.
    std::string extension = name.extension();
    // The kind is looked up without the dot: ".mid" becomes "mid".
    if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
    const int32_t kind = FileKindOfExtension(TStr(extension.c_str()));
    if (kind == kFileKindEns || kind == kFileKindIsm) {
        // The open replaces the document this list event came from: it runs once the event is over.
        name.setFileType(QX::GP::FileTypeManager::findTypeByExtension(extension));
        mpController->RequestEnsembleOpen(name);
        return true;
    }
    // The longer spelling is compared in lower case, so "MIDI" is accepted as well.
    if (kind == kFileKindMid || browser::LowerText(extension) == "midi")
        return mpController->LoadMidiFile(name);
    if (kind != kFileKindSsf) return false;
    TInstr* instrument = mpController->GetCurrentInstrument();
    if (instrument == nullptr) return false;
    TFile file;
    // The file is opened before a bank is created, so one that cannot be opened leaves no empty
    // bank behind.
    if (!file.OpenForReading(name)) return false;
    try {
        const int32_t bank = instrument->CreateSnapBank();
        // No bank could be created; the request still counts as handled.
        if (bank < 0) return true;
        instrument->SetBankName(bank, TStr(name.baseName().c_str()));
        instrument->ReadBankFile(file, instrument->FindFirstFreeSlot());
    } catch (const std::exception& failure) {
        MessageOk(failure.what());
    }
    return true;
}
