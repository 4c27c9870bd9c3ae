/*
 * Drives a browser window with a tree above and a list below, plus switches that choose what the
 * tree shows: disks, structure, modules, instruments, macros or wiring. A tab builder empties both
 * views, adds its root items, points mHistory at that tab's history and then reopens the last
 * path. Tree items are filled with children when they expand, and showing an item fills the list
 * according to the item's kind. Control events enter through controlChanged, which passes them on
 * to the tree, list, menu and splitter handlers. mpShownNode ties the list to its tree item, and
 * mUpdating keeps tree events raised by the code itself from being recorded as navigation.
 */
#include "BrowserFormCore.h"

#include "BrowserLists.h"
#include "DirectorySettings.h"
#include "DocumentAccess.h"
#include "Files/FileName_GP.h"
#include "Files/FileSystem_GP.h"
#include "Files/FileTypeManager_GP.h"
#include "Files/VolumeManager_GP.h"
#include "ModuleCatalogue.h"
#include "ModuleTypeId.h"
#include "ModuleTypeTable.h"
#include "PopupMenu_KGL.h"
#include "StructViewBase.h"
#include "TMessageText.h"
#include "SwitchControl_KGL.h"
#include "TEnsemble.h"
#include "TFileName.h"
#include "TSModul.h"
#include "TTessorn.h"
#include "TInPort.h"
#include "TOutPort.h"
#include "UndoManager.h"
#include "WindowViewCore.h"
#include "WireCommands.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <exception>

namespace {

using Node = BrowserTreeControl::Node;

constexpr char kSeparator = browser::kPathSeparator;

// The formats are shared by all browsers. SetDragFormats replaces both, and a drag reads them at
// the moment it starts.
QX::UIA::DragDropFormat gFileDragFormat = QX::UIA::kFileNameDragFormat;
QX::UIA::DragDropFormat gStructureDragFormat = 0;

// An entry of a folder: its last element, its extension in lower case without the dot, and
// whether it is a folder.
struct FolderEntry {
    std::string name;
    std::string extension;
    bool folder = false;
};

// The entries of a folder, not recursively, in the order the system reports them. Read from the
// folder's enumeration itself: a file search would parse a file name and look its type up (a
// file-system call) for every entry, which the lists do not need.
std::vector<FolderEntry> FolderEntries(const std::string& folder) {
    // An empty folder name and a folder that cannot be opened both give an empty result, so
    // callers cannot tell them from a folder without entries.
    std::vector<FolderEntry> entries;
    if (folder.empty()) return entries;
    std::string start = folder;
    if (start.back() != kSeparator) start += kSeparator;
    void* handle = QX::GP::FileSystem::openDirectory(start);
    if (handle == nullptr) return entries;
    QX::GP::FileSystem::DirectoryEntry entry;
    while (QX::GP::FileSystem::readDirectory(handle, entry)) {
        // The links to the folder itself and to its parent would otherwise show up as subfolders,
        // and expanding them would lead round in circles.
        if (entry.name.empty() || entry.name == "." || entry.name == "..") continue;
        FolderEntry listed;
        listed.folder = entry.isDirectory;
        // A name that begins with its only dot has no extension.
        const size_t dot = entry.name.rfind('.');
        // "Lead.Old.SSF" gives "ssf", since the last dot counts. Folders keep an empty extension
        // even when their name contains a dot.
        if (!listed.folder && dot != std::string::npos && dot > 0)
            listed.extension = browser::LowerText(entry.name.substr(dot + 1));
        // The name is moved out only after the extension has been cut from it.
        listed.name = std::move(entry.name);
        entries.push_back(std::move(listed));
    }
    // Reached on the normal way out of the loop. The early returns above happen only while no
    // handle is open.
    QX::GP::FileSystem::closeDirectory(handle);
    return entries;
}

bool IsWired(const TOutPort& output, const TInPort* input) {
    return output.IsConnectedTo(input);
}

} // namespace

// The copy of the Insert menu that the Modules tab shows, shared by all browsers.
std::vector<MenuEntry> gInsertMenuTree;

BrowserFormCore::BrowserFormCore(TTessorn* controller, QX::KGL::Form& form)
    : mpController(controller), mForm(form), mSort(browser::ReadSortSettings()),
      mpFileNameDrag(std::make_unique<QX::UIA::DragDropFileNameData>()),
      mpStructureDrag(std::make_unique<DragDropStructureData>()) {
    // AddFolderNodes gives a folder the empty string as its type, so the first entry is what lets
    // subfolders into the tree. Removing it would leave only files.
    mFolderTypes = {std::string(), FileKindExtension(kFileKindSsf)};
    BrowserTreeControl::RegisterControls();
    RegisterBrowser();
}

BrowserFormCore::~BrowserFormCore() {
    // A drag that still carries a payload of this browser ends with it.
    const QX::UIA::DragDropData* data = QX::UIA::DragDropManager::getInfo().data;
    // StartDrag hands the manager a plain pointer with ownsData false. Without this check a
    // running drag would go on pointing at a payload that is destroyed with this object. Drags
    // started elsewhere are left alone.
    if (QX::UIA::DragDropManager::isRunning() &&
        (data == mpFileNameDrag.get() || data == mpStructureDrag.get()))
        QX::UIA::DragDropManager::endDrag();
    // The tree goes with the form; its items are freed by its destructor.
    if (mpTree != nullptr) mpTree->removeListener(this);
    if (mpList != nullptr) mpList->removeListener(this);
    UnregisterBrowser();
}

// Maps a control id to the pointer kept for it. The result is null for other ids and for a switch
// the form does not have, so callers test it before use.
QX::KGL::SwitchControl* BrowserFormCore::Switch(int32_t id) const {
    switch (id) {
    case kStructSwitch:
        return mpStructSwitch;
    case kModulesSwitch:
        return mpModulesSwitch;
    case kUpSwitch:
        return mpUpSwitch;
    case kBackSwitch:
        return mpBackSwitch;
    case kForwardSwitch:
        return mpForwardSwitch;
    case kWiringSwitch:
        return mpWiringSwitch;
    case kInstrSwitch:
        return mpInstrSwitch;
    case kMacrosSwitch:
        return mpMacrosSwitch;
    default:
        return nullptr;
    }
}

// Looks up the controls once the form exists; a second call returns at once. Listeners are
// attached before the first tab is built.
void BrowserFormCore::OnLoad() {
    if (IsLoaded()) return;
    mpTree = dynamic_cast<BrowserTreeControl*>(mForm.getControl(kTree));
    mpList = dynamic_cast<QX::KGL::ListControl*>(mForm.getControl(kList));
    if (mpTree == nullptr || mpList == nullptr) {
        // The tree and the list are needed together. If one of them is missing, both pointers are
        // dropped, so no later code works with half a browser.
        mpTree = nullptr;
        mpList = nullptr;
        return;
    }
    // The frames, split handles and Disks menu are optional, and the code that uses them tests for
    // null.
    mpTreeFrame = mForm.getControl(kTreeFrame);
    mpListFrame = mForm.getControl(kListFrame);
    mpSplitLeft = mForm.getControl(kSplitLeft);
    mpSplitRight = mForm.getControl(kSplitRight);
    mpDisksMenu = dynamic_cast<QX::KGL::ButtonMenuControl*>(mForm.getControl(kDisksMenu));
    TakeSwitches();
    for (QX::KGL::Control* control : {static_cast<QX::KGL::Control*>(mpTree),
                                      static_cast<QX::KGL::Control*>(mpList), mpSplitLeft, mpSplitRight})
        if (control != nullptr) control->addListener(this);
    mpTree->setShowRoot(false);
    mpList->minimumWidths.fill(10);
    for (int32_t id : {kStructSwitch, kModulesSwitch, kWiringSwitch, kInstrSwitch, kMacrosSwitch, kBackSwitch,
                       kForwardSwitch, kUpSwitch})
        if (QX::KGL::SwitchControl* s = Switch(id)) s->addListener(this);
    mForm.deleteControlById(kUnused);
    if (mpDisksMenu != nullptr) {
        mpDisksMenu->setItems("Disks");
        mpDisksMenu->addListener(this);
    }
    // The Disks tab is the fallback when loading the disks and favourites reports false. The
    // second argument is false so that this does not count as a click on an active tab.
    if (!LoadDisksAndFavorites()) SelectTab(3, false);
    UpdateNavigationButtons();
}

// ---- Layout ----

void BrowserFormCore::handleSizeChange(const QX::KGL::Size& oldSize) {
    // Places everything from the left split handle: the tree fills the space above it and the list
    // the space below. Without both handles there is nothing to measure from and the layout stays
    // as it is.
    if (!IsLoaded() || mpSplitLeft == nullptr || mpSplitRight == nullptr) return;
    const QX::KGL::Size size = mForm.getSize();
    const int32_t w = size.width;
    const int32_t h = size.height;
    const QX::KGL::Rect handle = mpSplitLeft->getRect();
    const int32_t handleHeight = handle.bottom - handle.top;
    // The handle keeps its relative height. With the handle at 200 in a form 400 high, growing to
    // 600 gives 200 * 600 / 400 = 300. The 64-bit product avoids overflow, and an old height of 0
    // keeps the position instead of dividing by it.
    const int32_t top =
        oldSize.height > 0 ? static_cast<int32_t>(int64_t{handle.top} * h / oldSize.height) : handle.top;
    mpSplitLeft->layout({handle.left, top, handle.left + w / 2, top + handleHeight});
    mpSplitRight->layout({w / 2, top, w, top + handleHeight});
    if (mpTreeFrame != nullptr) {
        const QX::KGL::Rect frame = mpTreeFrame->getRect();
        mpTreeFrame->layout({frame.left, frame.top, frame.left + w - 10, top});
        // One pixel inside the frame on each side, so that the tree does not paint over the
        // border.
        const QX::KGL::Rect area{frame.left + 1, frame.top + 1, frame.left + w - 11, top - 1};
        mpTree->layout(area);
        // A tree too narrow, or not higher than two rows, is hidden and disabled. With rows 16
        // high it needs more than 32. Its selection is dropped first, so nothing stays selected
        // out of sight.
        const bool shown =
            area.right - area.left >= 20 && area.bottom - area.top > 2 * mpTree->getRowHeight();
        if (!shown) mpTree->deselectAll(mpTree->getRoot(), false);
        mpTree->setVisible(shown);
        mpTree->setEnabled(shown);
    }
    if (mpListFrame != nullptr) {
        mpListFrame->layout({5, top + handleHeight, w - 5, h - 4});
        // The list area is w - 12 wide, so the limit of 30 below hides the list in a form narrower
        // than 42.
        const QX::KGL::Rect area{6, top + handleHeight + 1, w - 6, h - 5};
        mpList->layout(area);
        const bool shown =
            area.right - area.left >= 30 && area.bottom - area.top > 2 * mpList->getRowHeight();
        if (!shown) mpList->clearSelection(false);
        mpList->setVisible(shown);
        mpList->setEnabled(shown);
    }
    mForm.setNeedsRedraw();
}

// Handles dragging of the split bar, which consists of two handles that must stay at the same
// height. A button event sets or ends the drag, and mouse moves then shift the bar.
void BrowserFormCore::OnSplitEvent(int32_t controlId, int32_t code, void* data) {
    // When the right handle reports, the left one is first brought to its height. The rest can
    // then work from the left handle alone.
    if (controlId == kSplitRight && mpSplitRight != nullptr) {
        const QX::KGL::Rect right = mpSplitRight->getRect();
        const QX::KGL::Rect left = mpSplitLeft->getRect();
        mpSplitLeft->layout({left.left, right.top, left.right, right.top + (left.bottom - left.top)});
    }
    const QX::KGL::Rect handle = mpSplitLeft->getRect();
    // The offset is the distance from the handle's top to the pointer, so the bar does not jump
    // when gripped. A press at y 206 on a handle at 200 stores 6, and a move to 250 then puts the
    // top at 244. An offset of -1 means no drag is running, and moves are ignored.
    if (code == QX::KGL::kNotifyValueChanged && data != nullptr) {
        const auto* event = static_cast<const QX::KGL::SwitchEvent*>(data);
        const auto* button = static_cast<const QX::UIA::MouseButtonEvent*>(event->event);
        if (event->code == QX::UIA::kEventMouseButton && button != nullptr && button->button == 1 &&
            button->action != 2)
            mSplitOffset = button->y - handle.top;
        else
            mSplitOffset = -1;
        return;
    }
    if (code != QX::UIA::kEventMouseMove || data == nullptr || mSplitOffset < 0) return;
    const auto* move = static_cast<const QX::UIA::MouseMoveEvent*>(data);
    const int32_t height = handle.bottom - handle.top;
    const int32_t treeTop = mpTreeFrame != nullptr ? mpTreeFrame->getRect().top : 0;
    const int32_t lowest = mForm.getSize().height - 40 - height;
    // Keeps 40 pixels for the tree and 40 below the bar. In a form 500 high with a handle of 8,
    // the lowest top is 452, so a move that asks for 600 stops there. The outer max wins if the
    // form is too small for both limits.
    const int32_t top = std::max(treeTop + 40, std::min(move->y - mSplitOffset, lowest));
    if (top == handle.top) return;
    mpSplitLeft->layout({handle.left, top, handle.right, top + height});
    // Passing the current size as the old one makes the scaling a factor of 1, so the top just set
    // is kept and only the areas around it are laid out again.
    handleSizeChange(mForm.getSize());
}

// ---- Tabs ----

void BrowserFormCore::ClearTreeAndList() {
    if (!IsLoaded()) return;
    mpList->clear();
    mpTree->Clear();
    // Both pointers refer to nodes of the tree that was just emptied and must not outlive them.
    mpShownNode = nullptr;
    mpStructureNode = nullptr;
    for (int32_t id : {kModulesSwitch, kStructSwitch, kWiringSwitch, kInstrSwitch, kMacrosSwitch})
        if (QX::KGL::SwitchControl* s = Switch(id)) s->setValue(0);
}

// The history is kept by address, not copied, so it has to outlive the time its tab is shown.
// Navigation from here on reads and extends that very object.
void BrowserFormCore::TurnOnSwitch(int32_t id, BrowserTreeControl::History& history) {
    if (QX::KGL::SwitchControl* s = Switch(id)) s->setValue(1);
    mHistory = &history;
}

// Returns false for an id that is not a tab and changes nothing then. The values -1 and 3 both
// mean the Disks tab. refresh is true for a click on a switch, which allows the active tab to be
// toggled off.
bool BrowserFormCore::SelectTab(int32_t tab, bool refresh) {
    if (!IsLoaded()) return false;
    switch (tab) {
    case -1:
    case 3:
        BuildDisksTab();
        return true;
    case kStructSwitch:
    case kModulesSwitch:
    case kInstrSwitch:
    case kMacrosSwitch:
    case kWiringSwitch:
        break;
    default:
        return false;
    }
    // A second click on the active tab goes back to the Disks tab.
    if (refresh && mCurrentTab == tab) {
        BuildDisksTab();
        return true;
    }
    switch (tab) {
    case kStructSwitch:
        BuildStructTab();
        break;
    case kModulesSwitch:
        BuildModulesTab();
        break;
    case kInstrSwitch:
        BuildInstrTab();
        break;
    case kMacrosSwitch:
        BuildMacrosTab();
        break;
    // Only kWiringSwitch can arrive here, because the first switch has already returned for the
    // other ids.
    default:
        BuildWiringTab();
        break;
    }
    return true;
}

// Picks the roots in order of precedence: the favourite chosen in the menu, then the folder in
// mDisksFolder, then the volumes.
void BrowserFormCore::BuildDisksTab() {
    mCurrentTab = 3;
    ClearTreeAndList();
    mShownFavorite = mpDisksMenu != nullptr ? mpDisksMenu->getValue() : 0;
    // Forgets the history of the previous tab, so that its path cannot be reopened in this tree.
    mHistory = nullptr;
    if (mShownFavorite > 0) {
        AddFavoriteRoot();
        UseFavoriteHistory();
    } else if (!mDisksFolder.empty()) {
        Node* root = mpTree->AddItemNode(mpTree->getRoot(), mDisksFolder, true);
        if (root != nullptr) {
            // A root item carries its whole path as text, because FolderPathOfItem builds the
            // paths of everything below by starting from it.
            BrowserTreeControl::ItemOf(root)->SetText(kFavoriteFolder, mDisksFolder);
            root->icon = 5;
            root->openIcon = 6;
        }
        mHistory = &mFilesPath;
    } else {
        AddVolumeRoots();
        mHistory = &mFilesPath;
    }
    RestoreOpenPath();
    mForm.setNeedsRedraw();
}

// The order matters here as in the other builders: clearing resets mpStructureNode, so the node is
// added after it, and the history has to be chosen before RestoreOpenPath reads it.
void BrowserFormCore::BuildStructTab() {
    mCurrentTab = kStructSwitch;
    ClearTreeAndList();
    mpStructureNode = mpTree->AddItemNode(mpTree->getRoot(), "Structure", false);
    SetStructureRoot();
    UseStructPath();
    RestoreOpenPath();
    mForm.setNeedsRedraw();
}

void BrowserFormCore::BuildModulesTab() {
    mCurrentTab = kModulesSwitch;
    ClearTreeAndList();
    AddCatalogueRoots();
    UseModulesPath();
    RestoreOpenPath();
    mForm.setNeedsRedraw();
}

void BrowserFormCore::BuildInstrTab() {
    mCurrentTab = kInstrSwitch;
    ClearTreeAndList();
    AddInstrumentFolderRoots();
    UseInstrPath();
    RestoreOpenPath();
    mForm.setNeedsRedraw();
}

void BrowserFormCore::BuildMacrosTab() {
    mCurrentTab = kMacrosSwitch;
    ClearTreeAndList();
    AddMacroFolderRoots();
    UseMacrosPath();
    RestoreOpenPath();
    mForm.setNeedsRedraw();
}

// A structure set in mpTopStructure takes precedence over the one found through the controller's
// attached ensemble. The result is null if neither exists.
TSModul* BrowserFormCore::TopModule() const {
    if (mpTopStructure != nullptr) return mpTopStructure;
    TEnsemble* ensemble = mpController != nullptr ? mpController->GetAttachedEnsemble() : nullptr;
    return ensemble != nullptr ? TopStructure(*ensemble) : nullptr;
}

// Connects or disconnects the port shown in the tree and the port in the given list row. False
// means that the row is no wiring partner. True means the click was dealt with, even when no wire
// was changed.
bool BrowserFormCore::ToggleWire(int32_t row) {
    const BrowserTreeItemRef* item = BrowserTreeControl::ItemOf(mpShownNode);
    const BrowserItemPair* shown = item != nullptr && item->kind == kWiringItem ? item->GetPair() : nullptr;
    if (shown == nullptr || (shown->side != 4 && shown->side != 5) || row < 0 || row >= mpList->getRowCount())
        return false;
    // On side 5 the shown port is the output and the rows hold inputs; on side 4 it is the other
    // way round. The casts rely on this, so a change to the side values or the row data has to be
    // matched here.
    void* other = reinterpret_cast<void*>(mpList->getRowData(row));
    TInPort* input = static_cast<TInPort*>(shown->side == 5 ? other : shown->first);
    TOutPort* output = static_cast<TOutPort*>(shown->side == 5 ? shown->first : other);
    TEnsemble* ensemble =
        shown->second != nullptr ? EnsembleOf(*static_cast<TSModul*>(shown->second)) : nullptr;
    if (input == nullptr || output == nullptr || ensemble == nullptr) return false;
    const bool wired = IsWired(*output, input);
    // A full output matters only for a new wire. An existing one can still be removed from it.
    if (!wired && output->IsFull()) {
        MessageOkId(20015);
        return true;
    }
    if (!wired && !input->CanConnectFrom(output)) return true;
    // Audio is stopped while the wires change. The restart stands after the try block, so it is
    // also reached when a standard exception was caught and shown.
    if (mpController != nullptr) mpController->StopAudio();
    try {
        if (wired)
            ensemble->DeleteWire(input, output, true);
        else
            ensemble->GetUndoManager().Execute(std::make_unique<WireCreateCommand>(input, output));
    } catch (const std::exception& failure) {
        MessageOk(std::string(failure.what()));
    }
    if (mpController != nullptr) mpController->StartAudio();
    // The pair is copied before the list is emptied, and the refill then shows the wires as they
    // are now, including after a failed attempt.
    const BrowserItemPair again = *shown;
    mpList->clear();
    FillWiringList(again);
    return true;
}

void BrowserFormCore::BuildWiringTab() {
    mCurrentTab = kWiringSwitch;
    ClearTreeAndList();
    AddWiringRoots();
    UseWiringPath();
    RestoreOpenPath();
    mForm.setNeedsRedraw();
}

// Rebuilds the Structure tab while keeping what the user had open. The expanded paths are stored
// before the rebuild destroys the nodes, and are put back on the new ones.
void BrowserFormCore::RefreshStructureTab() {
    if (!IsLoaded() || mCurrentTab != kStructSwitch) return;
    // The old value is saved rather than assumed to be false, so a call made while another update
    // is running does not end that update's protection early.
    const bool updating = mUpdating;
    mUpdating = true;
    mpTree->StoreExpandedPaths();
    BuildStructTab();
    mpTree->RestoreExpandedPaths();
    // BuildStructTab has already reopened the path once, but before the expanded items were back.
    // This second pass shows the right item in the finished tree.
    RestoreOpenPath();
    mUpdating = updating;
}

// Shows the history's current entry in a freshly built tree. If it cannot be found, the first root
// is selected and recorded instead, so a tab that has roots does not open with an empty list. With
// no history nothing happens.
void BrowserFormCore::RestoreOpenPath() {
    if (mHistory == nullptr) return;
    const bool updating = mUpdating;
    mUpdating = true;
    Node* node = nullptr;
    // While mUpdating is set, OnTreeEvent still loads the children of items that expand, but
    // leaves the list and the history alone.
    const bool found = mpTree->GoToCurrent(*mHistory, node);
    mUpdating = updating;
    if (found) {
        ShowItemInList(node);
    } else if (!mpTree->getRoot()->children.empty()) {
        Node* first = mpTree->getRoot()->children.front().get();
        mpTree->selectOnly(first);
        ShowItemInList(first);
        mpTree->PushHistory(*mHistory, first);
    }
    UpdateNavigationButtons();
}

// ---- Tree ----

bool BrowserFormCore::AddFolderNodes(const std::string& folder, Node* parent, int32_t kind, bool fullPaths) {
    if (folder.empty() || parent == nullptr) return false;
    std::string base = folder;
    if (base.back() != kSeparator) base += kSeparator;
    bool any = false;
    for (const FolderEntry& entry : FolderEntries(base)) {
        const bool isFolder = entry.folder;
        const std::string type = isFolder ? std::string() : entry.extension;
        if (std::find(mFolderTypes.begin(), mFolderTypes.end(), type) == mFolderTypes.end()) continue;
        any = true;
        const std::string& name = entry.name;
        Node* node = mpTree->AddItemNode(parent, name, true);
        if (node == nullptr) continue;
        if (isFolder) {
            // A subfolder takes over the kind it was called with, so everything below a favourite
            // or a library stays of that kind. With fullPaths the item can stand as a root;
            // otherwise it holds only its name and depends on its parents for the path.
            BrowserTreeControl::ItemOf(node)->SetText(kind, fullPaths ? base + name : name);
            node->icon = 5;
            node->openIcon = 6;
        } else {
            BrowserTreeControl::ItemOf(node)->SetText(kSnapshotFileItem, fullPaths ? base + name : name);
            node->icon = node->openIcon = 10;
        }
    }
    return any;
}

// Joins the item texts from the node up to its topmost item. The result ends with a separator.
// Writing / for the separator, "Bass" below "Sounds" below "/home" grows from "Bass/" to
// "Sounds/Bass/" to "/home/Sounds/Bass/". A null node gives an empty string.
std::string BrowserFormCore::FolderPathOfItem(const Node* node) const {
    std::string path;
    for (const Node* n = node; n != nullptr;) {
        const BrowserTreeItemRef* item = BrowserTreeControl::ItemOf(n);
        if (item == nullptr) break;
        const std::string& element = item->Text();
        // A text that already ends with the separator, as the root of a volume may, does not get a
        // second one.
        if (element.empty() || element.back() != kSeparator) path.insert(path.begin(), kSeparator);
        path.insert(0, element);
        n = item->parent;
        // The tree's own root carries no item, and the climb ends below it.
        if (n == nullptr || BrowserTreeControl::ItemOf(n) == nullptr) break;
    }
    return path;
}

// Loads the children of an item when they are first needed, by a method that depends on its kind.
// The result is false if the kind cannot expand or a folder has nothing to show.
bool BrowserFormCore::ExpandItem(Node* node) {
    const BrowserTreeItemRef* item = BrowserTreeControl::ItemOf(node);
    if (item == nullptr) return false;
    // Children that are present are kept as they are. Collapsing removes them, so the next
    // expansion reads the folder or module anew.
    if (!node->children.empty()) return true;
    if (item->kind == kModuleItem && item->object != nullptr) {
        ExpandModule(*static_cast<TSModul*>(item->object), node);
        return true;
    }
    if (item->kind == kSnapshotsItem) {
        AddBankNodes(node);
        return true;
    }
    if (item->kind == kCatalogueItem && item->object != nullptr) {
        AddGroupNodes(node);
        return true;
    }
    if (item->kind == kWiringItem) {
        ExpandPort(node);
        return true;
    }
    // The children get bare names, because FolderPathOfItem adds the parents' elements itself.
    // Full paths here would double them.
    if (IsFolderKind(item->kind)) return AddFolderNodes(FolderPathOfItem(node), node, item->kind, false);
    return false;
}

// The common path for navigation by the user: select, fill the list, record in the history,
// refresh the buttons. The list step sets mpShownNode, so later tree events for the same node are
// not recorded again.
void BrowserFormCore::ShowAndPush(Node* node) {
    mpTree->selectOnly(node);
    ShowItemInList(node);
    if (mHistory != nullptr) mpTree->PushHistory(*mHistory, node);
    ClaimOpenPath();
    UpdateNavigationButtons();
}

bool BrowserFormCore::OnTreeEvent(int32_t code, Node* node) {
    if (BrowserTreeControl::ItemOf(node) == nullptr) return false;
    switch (code) {
    case QX::KGL::TreeControl::kNotifySelected:
        if (!mUpdating && node != mpShownNode) ShowAndPush(node);
        return true;
    case QX::KGL::TreeControl::kNotifyExpanded:
        if (!mUpdating && node != mpShownNode) ShowAndPush(node);
        return ExpandItem(node);
    case QX::KGL::TreeControl::kNotifyCollapsed:
        // If the item shown so far lay below the collapsed one, its node is gone now. The
        // comparison then differs and the view moves to the collapsed item.
        mpTree->RemoveChildren(node);
        if (!mUpdating && node != mpShownNode) ShowAndPush(node);
        return true;
    default:
        return false;
    }
}

// Moves within the history and shows the item found there. Nothing is pushed, since that would
// record the step back as a new visit. GoForward works the same way.
bool BrowserFormCore::GoBack() {
    Node* node = nullptr;
    const bool found = mHistory != nullptr && mpTree->GoBack(*mHistory, node);
    if (found) {
        ShowItemInList(node);
        ClaimOpenPath();
    }
    UpdateNavigationButtons();
    return found;
}

bool BrowserFormCore::GoForward() {
    Node* node = nullptr;
    const bool found = mHistory != nullptr && mpTree->GoForward(*mHistory, node);
    if (found) {
        ShowItemInList(node);
        ClaimOpenPath();
    }
    UpdateNavigationButtons();
    return found;
}

// Moves the selection to the parent item, starting from the first root if nothing is selected. It
// returns false in an empty tree or when there is nothing further up.
bool BrowserFormCore::GoUp() {
    Node* selected = mpTree->getSelectedNode();
    if (selected == nullptr || selected == mpTree->getRoot()) {
        if (mpTree->getRoot()->children.empty()) return false;
        selected = mpTree->getRoot()->children.front().get();
        mpTree->selectOnly(selected);
    }
    // The Home folder, a favourite's or a library's root goes up in the Disks tree.
    bool relocated = false;
    if (RootOutsideDisksTree(selected)) {
        if (RelocateIntoDisksTree(selected) == nullptr) {
            UpdateNavigationButtons();
            return false;
        }
        relocated = true;
    }
    const bool updating = mUpdating;
    // The steps below select, record and show the parent themselves. The flag keeps tree events
    // they may cause from recording it twice.
    mUpdating = true;
    Node* parent = nullptr;
    const bool up = mpTree->GoUp(parent);
    if (up) {
        // The parent is closed after an ordinary step up, which frees the node that was left.
        // After a relocation it stays open as the Disks tree was built.
        if (!relocated) {
            mpTree->RemoveChildren(parent);
            parent->expanded = false;
        }
        mpTree->selectOnly(parent);
        if (mHistory != nullptr) mpTree->PushHistory(*mHistory, parent);
        ClaimOpenPath();
        ShowItemInList(parent);
    }
    mUpdating = updating;
    UpdateNavigationButtons();
    return up;
}

void BrowserFormCore::UpdateNavigationButtons() {
    if (!IsLoaded()) return;
    // A tab without a history is treated like one with an empty history, so both buttons go
    // through the same test.
    const BrowserTreeControl::History empty;
    const BrowserTreeControl::History& history = mHistory != nullptr ? *mHistory : empty;
    if (QX::KGL::SwitchControl* back = Switch(kBackSwitch))
        back->setVisible(!BrowserTreeControl::IsAtFirst(history));
    if (QX::KGL::SwitchControl* forward = Switch(kForwardSwitch))
        forward->setVisible(!BrowserTreeControl::IsAtLast(history));
    UpdateUpButton();
}

// ---- Lists ----

void BrowserFormCore::SetColumns(const std::array<const char*, 5>& titles,
                                 const std::array<int32_t, 5>& widths) {
    for (size_t c = 0; c < 5; ++c) {
        mpList->titles[c] = titles[c];
        mpList->widths[c] = widths[c];
        // Editing is switched off for all columns here, so a list that allows it must set its flag
        // after this call.
        mpList->editable[c] = 0;
    }
}

// Fills the list for a tree item, choosing the method by the item's kind. A node without an item
// leaves the list empty.
void BrowserFormCore::ShowItemInList(Node* node) {
    if (!IsLoaded()) return;
    mpList->clear();
    // The drag payloads belong to the rows that were just removed. Files or modules chosen under
    // the previous item must not travel with the next drag.
    mpList->setDragEnabled(false);
    mpFileNameDrag->clear();
    mpStructureDrag->types.clear();
    // Set before the list is filled, because the row handlers and ListedFile take the item from
    // here to interpret a row.
    mpShownNode = node;
    const BrowserTreeItemRef* item = BrowserTreeControl::ItemOf(node);
    if (item == nullptr) return;
    if (item->kind == kSnapshotFileItem)
        FillSnapshotFileList(node);
    else if (item->kind == kCatalogueItem && item->object != nullptr)
        FillModuleList(*static_cast<const MenuEntry*>(item->object));
    else if (item->kind == kModuleItem && item->object != nullptr)
        FillModuleContent(*static_cast<TSModul*>(item->object));
    else if (item->kind == kWiringItem && item->GetPair() != nullptr)
        FillWiringList(*item->GetPair());
    else if (IsFolderKind(item->kind))
        FillFileList(FolderPathOfItem(node));
    else
        ShowSnapshotsOf(item);
    mpList->invalidate(0);
}

// Lists the files of a folder; subfolders appear only in the tree. The icon column keeps a width
// the list already has and starts at 16 otherwise.
void BrowserFormCore::FillFileList(const std::string& folder) {
    SetColumns({"", "Name", "", "", ""},
               {mpList->widths[0] > 0 ? mpList->widths[0] : 16, mNameColumnWidth, -1, -1, -1});
    mpList->setSelectionMode(2);
    std::vector<FolderEntry> entries = FolderEntries(folder);
    std::vector<browser::ListRow> rows;
    rows.reserve(entries.size());
    for (FolderEntry& entry : entries) {
        if (entry.folder || !IsListedType(entry.extension)) continue;
        browser::ListRow& row = rows.emplace_back();
        // The lower-case copy makes the order independent of case, so "bass" and "Bass" sort
        // together. It is taken before the name is moved into the visible text.
        row.sortTexts[1] = browser::LowerText(entry.name);
        row.texts[1] = std::move(entry.name);
        row.tag = FileTypeIcon(entry.extension);
    }
    browser::FillList(*mpList, std::move(rows));
    mpList->setDragEnabled(true);
    mpList->sortDirections[1] = mSort.fileDirection;
    mpList->sortByColumn(1);
}

void BrowserFormCore::FillSnapshotFileList(const Node* node) {
    SetSnapshotColumns();
    std::string path = BrowserTreeControl::ItemOf(node)->Text();
    const BrowserTreeItemRef* item = BrowserTreeControl::ItemOf(node);
    // An item added with its full path is used as it is. A bare file name contains no separator
    // and gets the folder of its parent in front, which already ends with one.
    if (item->parent != nullptr && BrowserTreeControl::ItemOf(item->parent) != nullptr &&
        path.find(kSeparator) == std::string::npos)
        path = FolderPathOfItem(item->parent) + path;
    const bool read = ReadSnapshotFilePreview(path);
    bool selectable = false;
    // The outcome of the read is passed on to the row builder, which also decides through
    // selectable whether the rows can be picked. If not, selection is off and the rows keep the
    // order they were given.
    browser::FillList(*mpList, browser::SnapshotFileRows(read, mSnapshotNames, selectable));
    mpList->setSelectionMode(selectable ? 2 : 0);
    if (selectable) {
        mpList->sortDirections[static_cast<size_t>(mSort.snapsColumn)] = mSort.snapsDirection;
        mpList->sortByColumn(mSort.snapsColumn);
    }
}

void BrowserFormCore::FillChildrenList(TSModul& structure) {
    // Several rows: the rows of selected modules are selected as they are added.
    mpList->setSelectionMode(2);
    // A structure without children shows blank column titles instead of a "Name" heading over
    // nothing.
    if (AddChildrenRows(structure) == 0) {
        SetColumns({"", "", "", "", ""}, {-1, -1, -1, -1, -1});
        return;
    }
    SetColumns({"", "Name", "", "", ""}, {16, mNameColumnWidth, -1, -1, -1});
    // A module's name is edited in place.
    mpList->editable[1] = 1;
    mpList->sortDirections[1] = mSort.nameDirection;
    mpList->sortByColumn(1);
}

// Acts on button 1 only and ignores events with action 2. A simple press is enough to switch a
// wire, while opening a structure or file and recalling a snapshot need action 3.
bool BrowserFormCore::OnListMouse(const QX::KGL::ListEvent& event) {
    const BrowserTreeItemRef* item = BrowserTreeControl::ItemOf(mpShownNode);
    const auto* button = static_cast<const QX::UIA::MouseButtonEvent*>(event.event);
    if (item == nullptr || event.eventCode != QX::UIA::kEventMouseButton || button == nullptr ||
        button->button != 1 || button->action == 2)
        return false;
    if (item->kind == kWiringItem) return event.row >= 0 && ToggleWire(event.row);
    if (item->kind == kModuleItem) {
        if (event.row < 0 && !event.header && item->object != nullptr) {
            // A press on the empty part of the list deselects every module of the shown structure.
            auto* structure = static_cast<TSModul*>(item->object);
            for (int32_t i = 0; i < ChildCountOf(*structure); ++i)
                if (TSModul* child = ChildOf(*structure, i)) SetModuleSelected(*child, false);
            return false;
        }
        return button->action == 3 && event.row >= 0 && OpenListedStructure(event.row);
    }
    if (IsFolderKind(item->kind) && event.row >= 0 && button->action == 3) return OpenListedFile(event.row);
    if (item->kind == kBankItem || item->kind == kSnapshotsItem)
        return button->action == 3 && event.row >= 0 && RecallListedSnapshot(event.row);
    return false;
}

// What a selected row means depends on the shown item: a module is selected in its structure,
// while a catalogue entry or a file joins the drag payload.
bool BrowserFormCore::OnListRowSelected(int32_t row) {
    const BrowserTreeItemRef* item = BrowserTreeControl::ItemOf(mpShownNode);
    if (item == nullptr || row < 0) return false;
    if (item->kind == kModuleItem) {
        if (auto* module = reinterpret_cast<TSModul*>(mpList->getRowData(row)))
            SetModuleSelected(*module, true);
        return true;
    }
    if (item->kind == kCatalogueItem) {
        AddModuleToDrag(row);
        return true;
    }
    if (IsFolderKind(item->kind)) {
        AddFileToDrag(row);
        return true;
    }
    return false;
}

bool BrowserFormCore::OnListRowDeselected(int32_t row) {
    const BrowserTreeItemRef* item = BrowserTreeControl::ItemOf(mpShownNode);
    if (item == nullptr) return false;
    if (row < 0) {
        // The whole selection went at once.
        mpFileNameDrag->clear();
        mpStructureDrag->types.clear();
        return false;
    }
    if (item->kind == kModuleItem) {
        // The row's data is the module itself, so the list and the structure keep the same
        // selection.
        if (auto* module = reinterpret_cast<TSModul*>(mpList->getRowData(row)))
            SetModuleSelected(*module, false);
        return true;
    }
    if (item->kind == kCatalogueItem) {
        RemoveModuleFromDrag(row);
        return true;
    }
    if (IsFolderKind(item->kind)) {
        RemoveFileFromDrag(row);
        return true;
    }
    return false;
}

// ---- Drags ----

void BrowserFormCore::SetDragFormats(QX::UIA::DragDropFormat files, QX::UIA::DragDropFormat modules) {
    gFileDragFormat = files;
    gStructureDragFormat = modules;
}

// Builds the full file name of a row, and succeeds only for a file whose type is known. The name
// may already have been changed when the result is false, so callers use it only on success.
bool BrowserFormCore::ListedFile(int32_t row, QX::GP::FileName& name) const {
    const BrowserTreeItemRef* item = BrowserTreeControl::ItemOf(mpShownNode);
    const QX::KGL::ListControl::Row* listed = mpList->getRow(row);
    if (item == nullptr || !IsFolderKind(item->kind) || listed == nullptr || listed->texts[1].empty())
        return false;
    name = QX::GP::FileName(FolderPathOfItem(mpShownNode));
    name.setFileName(listed->texts[1]);
    // The look-up gives the Unknown type to an extension that no type has.
    using QX::GP::FileTypeManager;
    return FileTypeManager::getTypeOfFile(name) &&
           name.fileType() != FileTypeManager::getStandardType(QX::GP::kStandardTypeUnknown);
}

// Turns a row's menu command into a module type. Commands from the base up to base + 1999 count:
// base + 17 gives 17, while base + 2000 gives -1, as does a row that is not in a catalogue list.
int32_t BrowserFormCore::ListedModuleType(int32_t row) const {
    const BrowserTreeItemRef* item = BrowserTreeControl::ItemOf(mpShownNode);
    if (item == nullptr || item->kind != kCatalogueItem || mpList->getRow(row) == nullptr) return -1;
    const intptr_t id = mpList->getRowData(row);
    if (id < kInsertModuleCommandBase || id >= kInsertModuleCommandBase + 2000) return -1;
    return static_cast<int32_t>(id - kInsertModuleCommandBase);
}

bool BrowserFormCore::AddFileToDrag(int32_t row) {
    QX::GP::FileName name;
    if (!ListedFile(row, name)) return false;
    mpFileNameDrag->push_back(name);
    return true;
}

bool BrowserFormCore::RemoveFileFromDrag(int32_t row) {
    QX::GP::FileName name;
    if (!ListedFile(row, name)) return false;
    auto& files = *mpFileNameDrag;
    // Files are compared by path, as the name was built afresh from the row and is not the object
    // in the payload.
    const auto found = std::find_if(files.begin(), files.end(),
                                    [&](const QX::GP::FileName& file) { return file.path() == name.path(); });
    if (found == files.end()) return false;
    files.erase(found);
    return true;
}

void BrowserFormCore::AddModuleToDrag(int32_t row) {
    const int32_t type = ListedModuleType(row);
    if (type >= 0) mpStructureDrag->types.push_back(type);
}

void BrowserFormCore::RemoveModuleFromDrag(int32_t row) {
    auto& types = mpStructureDrag->types;
    // A row that is no module gives -1. That is never found, because only types from 0 upwards are
    // put in.
    const auto found = std::find(types.begin(), types.end(), ListedModuleType(row));
    if (found != types.end()) types.erase(found);
}

bool BrowserFormCore::StartDrag(QX::UIA::DragDropFormat format, QX::UIA::DragDropData* data) {
    QX::UIA::DragDropInfo info;
    info.mode = QX::UIA::DragDropInfo::kFreeDrag;
    info.format = format;
    info.source = mHostWindow ? mHostWindow() : nullptr;
    info.data = data;
    // The payload stays the property of this browser and is used again for later drags. The
    // destructor ends a drag that still refers to it.
    info.ownsData = false;
    QX::UIA::DragDropManager::startDrag(info);
    return true;
}

bool BrowserFormCore::DragFiles() {
    // The payload is collected again from the selected rows when the drag starts. It then matches
    // the selection and follows the order of the list, whatever order the rows were clicked in.
    mpFileNameDrag->clear();
    for (int32_t r = 0; r < mpList->getRowCount(); ++r) {
        QX::GP::FileName name;
        if (mpList->getRow(r)->selected && ListedFile(r, name)) mpFileNameDrag->push_back(name);
    }
    // With nothing usable selected no drag is started and the result is false.
    return !mpFileNameDrag->empty() && StartDrag(gFileDragFormat, mpFileNameDrag.get());
}

bool BrowserFormCore::DragModules() {
    mpStructureDrag->types.clear();
    for (int32_t r = 0; r < mpList->getRowCount(); ++r) {
        const int32_t type = mpList->getRow(r)->selected ? ListedModuleType(r) : -1;
        if (type >= 0) mpStructureDrag->types.push_back(type);
    }
    return !mpStructureDrag->types.empty() && StartDrag(gStructureDragFormat, mpStructureDrag.get());
}

bool BrowserFormCore::OpenListedStructure(int32_t row) {
    const BrowserTreeItemRef* item = BrowserTreeControl::ItemOf(mpShownNode);
    if (item == nullptr || item->kind != kModuleItem) return false;
    auto* module = reinterpret_cast<TSModul*>(mpList->getRowData(row));
    if (module == nullptr) return false;
    // Only structures can be opened; a row with another kind of module is left to other handling.
    if (!IsStructureType(ModuleTypeOf(*module))) return false;
    TSModul::OpenStructure(*module, 0);
    return true;
}

bool BrowserFormCore::OnListEvent(int32_t code, const QX::KGL::ListEvent& event) {
    const BrowserTreeItemRef* item = BrowserTreeControl::ItemOf(mpShownNode);
    switch (code) {
    case QX::KGL::kNotifyRowSelected:
        return OnListRowSelected(event.row);
    case QX::KGL::kNotifyRowDeselected:
        return OnListRowDeselected(event.row);
    case QX::KGL::kNotifyRowDragStart:
        if (item == nullptr) return false;
        if (item->kind == kCatalogueItem) return DragModules();
        if (IsFolderKind(item->kind)) return DragFiles();
        return false;
    case QX::KGL::kNotifyRowPressedSelected:
        // The press opens the cell for editing only where the column is editable.
        mEditing = event.column >= 0 && event.column < QX::KGL::ListControl::kColumns &&
                   mpList->editable[static_cast<size_t>(event.column)] != 0;
        return true;
    case QX::KGL::kNotifyCellEditEnded:
        // The flag is cleared before the edited text is handled, so that code already sees the
        // editing as finished.
        mEditing = false;
        OnListCellEdited(event.row, event.column);
        return true;
    case QX::KGL::kNotifyCellEditAborted:
        mEditing = false;
        return true;
    case QX::KGL::kNotifyColumnResized:
        TrackColumnWidth(event.column);
        return true;
    case QX::KGL::kNotifyRowButton:
        return OnListMouse(event);
    // Remembers the chosen order in mSort, from which later lists take theirs. Wiring and snapshot
    // lists keep both column and direction. Folder and structure lists are sorted by name, so only
    // the direction of column 1 is kept.
    case QX::KGL::kNotifyColumnSorted: {
        if (item == nullptr || event.column < 0 || event.column >= QX::KGL::ListControl::kColumns)
            return true;
        const int32_t direction = mpList->sortDirections[static_cast<size_t>(event.column)];
        if (item->kind == kWiringItem)
            browser::StoreWireSort(mSort, event.column, direction);
        else if (item->kind == kSnapshotFileItem)
            browser::StoreSnapsSort(mSort, event.column, direction);
        else if (IsFolderKind(item->kind))
            browser::StoreFilesSort(mSort, mpList->sortDirections[1]);
        else if (item->kind == kModuleItem)
            browser::StoreStructureSort(mSort, mpList->sortDirections[1]);
        return true;
    }
    default:
        return false;
    }
}

// ---- Events ----

bool BrowserFormCore::controlChanged(int32_t controlId, int32_t code, void* data) {
    // Entry point for events of all the controls this object listens to. The tree, list, menu and
    // splitter take their own codes; what is left are switches, for which only a changed value
    // counts.
    if (!IsLoaded()) return false;
    switch (controlId) {
    case kTree:
        return data != nullptr &&
               OnTreeEvent(code, static_cast<QX::KGL::TreeControl::TreeEvent*>(data)->node);
    case kList:
        return data != nullptr && OnListEvent(code, *static_cast<QX::KGL::ListEvent*>(data));
    case kDisksMenu: {
        // Handling the menu can make the menu report again. The flag answers such a nested event
        // with true instead of starting the work a second time.
        if (mInDisksMenu) return true;
        mInDisksMenu = true;
        const bool handled = OnDisksMenuEvent(code, data);
        mInDisksMenu = false;
        return handled;
    }
    case kSplitLeft:
    case kSplitRight:
        OnSplitEvent(controlId, code, data);
        return true;
    default:
        break;
    }
    if (code != QX::KGL::kNotifyValueChanged) return false;
    // Switches report a press and a release: act on the release (or the immediate report).
    if (data != nullptr) {
        const auto* event = static_cast<const QX::KGL::SwitchEvent*>(data);
        const auto* button = static_cast<const QX::UIA::MouseButtonEvent*>(event->event);
        // Action 1 is the press. Acting on it as well would run each click twice, and a tab switch
        // would open its tab and go straight back to the Disks tab.
        if (event->code == QX::UIA::kEventMouseButton && button != nullptr && button->action == 1)
            return true;
    }
    switch (controlId) {
    case kBackSwitch:
        GoBack();
        return true;
    case kForwardSwitch:
        GoForward();
        return true;
    case kUpSwitch:
        GoUp();
        return true;
    default:
        // The remaining ids go to the tabs as clicks. One that is no tab is turned down there with
        // false.
        return SelectTab(controlId, true);
    }
}

// The first menu that has entries is kept and later calls change nothing, so browsers opened one
// after another work with the same tree.
void BrowserFormCore::RecordInsertMenu(const std::vector<MenuEntry>& menu) {
    if (!gInsertMenuTree.empty()) return;
    CopyMenuTree(menu, gInsertMenuTree);
}

// Frees the menu copy and the favourites for all browsers at once, not for a single one.
void BrowserFormCore::ReleaseSharedLists() {
    FreeMenuTree(gInsertMenuTree);
    browser::Favorites().clear();
}
