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

#if defined(_WIN32)
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// The file kinds a folder's list shows, by extension.
constexpr const char* kListedExtensions[] = {"ssf", "ens", "ism",  "mdl", "qtf", "map",
                                             "wav", "aif", "aiff", "sd2", "mid", "midi"};

QX::UIA::DragDropFormat gFileDragFormat = QX::UIA::kFileNameDragFormat;
QX::UIA::DragDropFormat gStructureDragFormat = 0;

std::vector<MenuEntry>& InsertMenuTree() {
    static std::vector<MenuEntry> tree;
    return tree;
}

// Separators are left out of the copy.
void CopyMenuTree(const std::vector<MenuEntry>& menu, std::vector<MenuEntry>& out) {
    for (const MenuEntry& entry : menu) {
        if (entry.kind == MenuEntry::kSeparator) continue;
        MenuEntry copy;
        copy.kind = entry.kind;
        copy.text = entry.text;
        copy.id = entry.id;
        if (entry.kind == MenuEntry::kSubMenu) CopyMenuTree(entry.items, copy.items);
        out.push_back(std::move(copy));
    }
}

// The menu text without the mnemonic marks.
std::string PlainText(const std::string& text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] != '&') continue;
        plain += text[i];
    }
    return plain;
}

bool HasSubgroups(const MenuEntry& entry) {
    return std::any_of(entry.items.begin(), entry.items.end(),
                       [](const MenuEntry& e) { return e.kind == MenuEntry::kSubMenu; });
}

bool IsListedExtension(const std::string& extension) {
    return std::any_of(std::begin(kListedExtensions), std::end(kListedExtensions),
                       [&](const char* listed) { return extension == listed; });
}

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
    std::vector<FolderEntry> entries;
    if (folder.empty()) return entries;
    std::string start = folder;
    if (start.back() != kSeparator) start += kSeparator;
    void* handle = QX::GP::FileSystem::openDirectory(start);
    if (handle == nullptr) return entries;
    QX::GP::FileSystem::DirectoryEntry entry;
    while (QX::GP::FileSystem::readDirectory(handle, entry)) {
        if (entry.name.empty() || entry.name == "." || entry.name == "..") continue;
        FolderEntry listed;
        listed.folder = entry.isDirectory;
        // A name that begins with its only dot has no extension.
        const size_t dot = entry.name.rfind('.');
        if (!listed.folder && dot != std::string::npos && dot > 0)
            listed.extension = browser::LowerText(entry.name.substr(dot + 1));
        listed.name = std::move(entry.name);
        entries.push_back(std::move(listed));
    }
    QX::GP::FileSystem::closeDirectory(handle);
    return entries;
}

// The top-level modules whose ports the Wiring tab shows.
constexpr int32_t kListedModuleTypes[] = {MT_Instrument, MT_AudioIn, MT_AudioOut};

bool IsListedModuleType(int32_t type) {
    return std::find(std::begin(kListedModuleTypes), std::end(kListedModuleTypes), type) !=
           std::end(kListedModuleTypes);
}

int32_t WiringIcon(int32_t type) {
    if (type == MT_AudioIn) return 21;
    return type == MT_AudioOut ? 22 : 8;
}

std::vector<TSModul*> ListedModules(TSModul* top) {
    std::vector<TSModul*> modules;
    if (top == nullptr) return modules;
    for (int32_t i = 0; i < ChildCountOf(*top); ++i)
        if (TSModul* child = ChildOf(*top, i); child != nullptr && IsListedModuleType(ModuleTypeOf(*child)))
            modules.push_back(child);
    return modules;
}

bool IsWired(const TOutPort& output, const TInPort* input) {
    for (int i = 0; i < output.GetNumConnections(); ++i)
        if (output.GetConnection(i) == input) return true;
    return false;
}

} // namespace

BrowserFormCore::BrowserFormCore(TTessorn* controller, QX::KGL::Form& form)
    : mpController(controller), mForm(form), mSort(browser::ReadSortSettings()),
      mpFileNameDrag(std::make_unique<QX::UIA::DragDropFileNameData>()),
      mpStructureDrag(std::make_unique<DragDropStructureData>()) {
    BrowserTreeControl::RegisterControls();
    RegisterBrowser();
}

BrowserFormCore::~BrowserFormCore() {
    // A drag that still carries a payload of this browser ends with it.
    const QX::UIA::DragDropData* data = QX::UIA::DragDropManager::getInfo().data;
    if (QX::UIA::DragDropManager::isRunning() &&
        (data == mpFileNameDrag.get() || data == mpStructureDrag.get()))
        QX::UIA::DragDropManager::endDrag();
    // The tree goes with the form; its items are freed by its destructor.
    if (mpTree != nullptr) mpTree->removeListener(this);
    if (mpList != nullptr) mpList->removeListener(this);
    UnregisterBrowser();
}

QX::KGL::SwitchControl* BrowserFormCore::Switch(int32_t id) const {
    return dynamic_cast<QX::KGL::SwitchControl*>(mForm.getControl(id));
}

void BrowserFormCore::OnLoad() {
    if (IsLoaded()) return;
    mpTree = dynamic_cast<BrowserTreeControl*>(mForm.getControl(kTree));
    mpList = dynamic_cast<QX::KGL::ListControl*>(mForm.getControl(kList));
    if (mpTree == nullptr || mpList == nullptr) {
        mpTree = nullptr;
        mpList = nullptr;
        return;
    }
    mpTreeFrame = mForm.getControl(kTreeFrame);
    mpListFrame = mForm.getControl(kListFrame);
    mpSplitLeft = mForm.getControl(kSplitLeft);
    mpSplitRight = mForm.getControl(kSplitRight);
    mpDisksMenu = dynamic_cast<QX::KGL::ButtonMenuControl*>(mForm.getControl(kDisksMenu));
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
    if (!LoadDisksAndFavorites()) SelectTab(3, false);
    UpdateNavigationButtons();
}

// ---- Layout ----

void BrowserFormCore::handleSizeChange(const QX::KGL::Size& oldSize) {
    if (!IsLoaded() || mpSplitLeft == nullptr || mpSplitRight == nullptr) return;
    const QX::KGL::Size size = mForm.getSize();
    const int32_t w = size.width;
    const int32_t h = size.height;
    const QX::KGL::Rect handle = mpSplitLeft->getRect();
    const int32_t handleHeight = handle.bottom - handle.top;
    const int32_t top =
        oldSize.height > 0 ? static_cast<int32_t>(int64_t{handle.top} * h / oldSize.height) : handle.top;
    mpSplitLeft->layout({handle.left, top, handle.left + w / 2, top + handleHeight});
    mpSplitRight->layout({w / 2, top, w, top + handleHeight});
    if (mpTreeFrame != nullptr) {
        const QX::KGL::Rect frame = mpTreeFrame->getRect();
        mpTreeFrame->layout({frame.left, frame.top, frame.left + w - 10, top});
        const QX::KGL::Rect area{frame.left + 1, frame.top + 1, frame.left + w - 11, top - 1};
        mpTree->layout(area);
        const bool shown =
            area.right - area.left >= 20 && area.bottom - area.top > 2 * mpTree->getRowHeight();
        if (!shown) mpTree->deselectAll(mpTree->getRoot(), false);
        mpTree->setVisible(shown);
        mpTree->setEnabled(shown);
    }
    if (mpListFrame != nullptr) {
        mpListFrame->layout({5, top + handleHeight, w - 5, h - 4});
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

void BrowserFormCore::OnSplitEvent(int32_t controlId, int32_t code, void* data) {
    if (controlId == kSplitRight && mpSplitRight != nullptr) {
        const QX::KGL::Rect right = mpSplitRight->getRect();
        const QX::KGL::Rect left = mpSplitLeft->getRect();
        mpSplitLeft->layout({left.left, right.top, left.right, right.top + (left.bottom - left.top)});
    }
    const QX::KGL::Rect handle = mpSplitLeft->getRect();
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
    const int32_t top = std::max(treeTop + 40, std::min(move->y - mSplitOffset, lowest));
    if (top == handle.top) return;
    mpSplitLeft->layout({handle.left, top, handle.right, top + height});
    handleSizeChange(mForm.getSize());
}

// ---- Tabs ----

void BrowserFormCore::ClearTreeAndList() {
    if (!IsLoaded()) return;
    mpList->clear();
    mpTree->Clear();
    mpShownNode = nullptr;
    mpStructureNode = nullptr;
    for (int32_t id : {kModulesSwitch, kStructSwitch, kWiringSwitch, kInstrSwitch, kMacrosSwitch})
        if (QX::KGL::SwitchControl* s = Switch(id)) s->setValue(0);
}

void BrowserFormCore::TurnOnSwitch(int32_t id, BrowserTreeControl::History& history) {
    if (QX::KGL::SwitchControl* s = Switch(id)) s->setValue(1);
    mHistory = &history;
}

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
    default:
        BuildWiringTab();
        break;
    }
    return true;
}

void BrowserFormCore::BuildDisksTab() {
    mCurrentTab = 3;
    ClearTreeAndList();
    mShownFavorite = mpDisksMenu != nullptr ? mpDisksMenu->getValue() : 0;
    mHistory = nullptr;
    if (mShownFavorite > 0) {
        AddFavoriteRoot();
        UseFavoriteHistory();
    } else if (!mDisksFolder.empty()) {
        Node* root = mpTree->AddItemNode(mpTree->getRoot(), mDisksFolder, true);
        if (root != nullptr) {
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

void BrowserFormCore::BuildStructTab() {
    mCurrentTab = kStructSwitch;
    ClearTreeAndList();
    mpStructureNode = mpTree->AddItemNode(mpTree->getRoot(), "Structure", false);
    TSModul* top = TopModule();
    if (mpStructureNode != nullptr && top != nullptr) {
        mpStructureNode->text = ModuleName(*top);
        mpStructureNode->icon = mpStructureNode->openIcon = 7;
        BrowserTreeControl::ItemOf(mpStructureNode)->SetObject(kModuleItem, top);
        mpStructureNode->expanded = true;
        AddModuleChildren(*top, mpStructureNode);
    }
    TurnOnSwitch(kStructSwitch, mStructPath);
    RestoreOpenPath();
    mForm.setNeedsRedraw();
}

void BrowserFormCore::AddModuleChildren(TSModul& structure, Node* node) {
    for (int32_t i = 0; i < ChildCountOf(structure); ++i) {
        TSModul* child = ChildOf(structure, i);
        if (child == nullptr) continue;
        const int32_t type = ModuleTypeOf(*child);
        if (!IsStructureType(type)) continue;
        Node* added = mpTree->AddItemNode(node, ModuleName(*child), false);
        if (added == nullptr) continue;
        added->icon = added->openIcon = type == MT_Instrument ? 8 : 9;
        BrowserTreeControl::ItemOf(added)->SetObject(kModuleItem, child);
    }
}

void BrowserFormCore::BuildModulesTab() {
    mCurrentTab = kModulesSwitch;
    ClearTreeAndList();
    if (InsertMenuTree().empty()) {
        int32_t popupId = 0;
        RecordInsertMenu(InsertModuleMenuEntries(popupId));
    }
    for (MenuEntry& entry : InsertMenuTree()) {
        if (entry.kind != MenuEntry::kSubMenu) continue;
        Node* root = mpTree->AddItemNode(mpTree->getRoot(), PlainText(entry.text), false);
        if (root == nullptr) continue;
        BrowserTreeControl::ItemOf(root)->SetObject(kCatalogueItem, &entry);
        root->icon = root->openIcon = HasSubgroups(entry) ? 19 : 18;
    }
    TurnOnSwitch(kModulesSwitch, mModulesPath);
    RestoreOpenPath();
    mForm.setNeedsRedraw();
}

void BrowserFormCore::BuildInstrTab() {
    mCurrentTab = kInstrSwitch;
    ClearTreeAndList();
    if (const QX::GP::FileName* folder = Directory(kInstrDir))
        AddFolderNodes(folder->path(), mpTree->getRoot(), kFavoriteFolder, true);
    TurnOnSwitch(kInstrSwitch, mInstrPath);
    RestoreOpenPath();
    mForm.setNeedsRedraw();
}

void BrowserFormCore::BuildMacrosTab() {
    mCurrentTab = kMacrosSwitch;
    ClearTreeAndList();
    if (const QX::GP::FileName* folder = Directory(kMacroDir))
        AddFolderNodes(folder->path(), mpTree->getRoot(), kFavoriteFolder, true);
    TurnOnSwitch(kMacrosSwitch, mMacrosPath);
    RestoreOpenPath();
    mForm.setNeedsRedraw();
}

TSModul* BrowserFormCore::TopModule() const {
    if (mpTopStructure != nullptr) return mpTopStructure;
    TEnsemble* ensemble = mpController != nullptr ? mpController->GetAttachedEnsemble() : nullptr;
    return ensemble != nullptr ? TopStructure(*ensemble) : nullptr;
}

void BrowserFormCore::AddWiringRoots() {
    for (TSModul* module : ListedModules(TopModule())) {
        Node* root = mpTree->AddItemNode(mpTree->getRoot(), ModuleName(*module), true);
        if (root == nullptr) continue;
        BrowserTreeControl::ItemOf(root)->SetPair(kWiringItem, module, nullptr, 1);
        root->icon = root->openIcon = WiringIcon(ModuleTypeOf(*module));
    }
}

void BrowserFormCore::AddPortNodes(TSModul& module, Node* node) {
    for (int32_t i = 0; i < InputCountOf(module); ++i) {
        TInPort* port = InputOf(module, i);
        if (port == nullptr || port->IsEvent()) continue;
        if (Node* added = mpTree->AddItemNode(node, PortNameOf(*port).GetText(), false)) {
            BrowserTreeControl::ItemOf(added)->SetPair(kWiringItem, port, &module, 4);
            added->icon = added->openIcon = 23;
        }
    }
    for (int32_t i = 0; i < OutputCountOf(module); ++i) {
        TOutPort* port = OutputOf(module, i);
        if (port == nullptr || port->IsEvent()) continue;
        if (Node* added = mpTree->AddItemNode(node, PortNameOf(*port).GetText(), false)) {
            BrowserTreeControl::ItemOf(added)->SetPair(kWiringItem, port, &module, 5);
            added->icon = added->openIcon = 24;
        }
    }
}

void BrowserFormCore::FillWiringList(const BrowserItemPair& shown) {
    if (shown.side != 4 && shown.side != 5) {
        SetColumns({"", "", "", "", ""}, {-1, -1, -1, -1, -1});
        return;
    }
    const bool fromOutput = shown.side == 5;
    SetColumns({"", "Wire", "Module", fromOutput ? "Input" : "Output", " #"}, {16, 22, 78, 31, 12});
    mpList->setSelectionMode(0);
    std::vector<browser::ListRow> rows;
    for (TSModul* module : ListedModules(TopModule())) {
        if (module == shown.second) continue;
        const int32_t count = fromOutput ? InputCountOf(*module) : OutputCountOf(*module);
        std::vector<std::string> names;
        std::vector<void*> ports;
        for (int32_t i = 0; i < count; ++i) {
            if (fromOutput) {
                TInPort* port = InputOf(*module, i);
                if (port == nullptr || port->IsEvent()) continue;
                names.push_back(PortNameOf(*port).GetText());
                ports.push_back(port);
            } else {
                TOutPort* port = OutputOf(*module, i);
                if (port == nullptr || port->IsEvent()) continue;
                names.push_back(PortNameOf(*port).GetText());
                ports.push_back(port);
            }
        }
        const std::vector<std::string> shownNames = browser::AlignedPortNames(names);
        for (size_t i = 0; i < ports.size(); ++i) {
            browser::ListRow row;
            const bool wired =
                fromOutput ? IsWired(*static_cast<TOutPort*>(shown.first), static_cast<TInPort*>(ports[i]))
                           : IsWired(*static_cast<TOutPort*>(ports[i]), static_cast<TInPort*>(shown.first));
            row.texts[1] = wired ? "  X" : "";
            row.texts[2] = ModuleName(*module);
            row.sortTexts[2] = browser::LowerText(row.texts[2]);
            row.texts[3] = shownNames[i];
            row.sortTexts[3] = browser::LowerText(shownNames[i]);
            const int32_t index = fromOutput ? static_cast<TInPort*>(ports[i])->GetIndex()
                                             : static_cast<TOutPort*>(ports[i])->GetIndex();
            char number[16];
            std::snprintf(number, sizeof number, "%2d", index + 1);
            row.texts[4] = number;
            row.data = reinterpret_cast<intptr_t>(ports[i]);
            row.tag = 23;
            rows.push_back(row);
        }
    }
    browser::FillList(*mpList, rows);
    mpList->sortDirections[static_cast<size_t>(mSort.wireColumn)] = mSort.wireDirection;
    mpList->sortByColumn(mSort.wireColumn);
}

bool BrowserFormCore::ToggleWire(int32_t row) {
    const BrowserTreeItemRef* item = BrowserTreeControl::ItemOf(mpShownNode);
    const BrowserItemPair* shown = item != nullptr && item->kind == kWiringItem ? item->GetPair() : nullptr;
    if (shown == nullptr || (shown->side != 4 && shown->side != 5) || row < 0 || row >= mpList->getRowCount())
        return false;
    void* other = reinterpret_cast<void*>(mpList->getRowData(row));
    TInPort* input = static_cast<TInPort*>(shown->side == 5 ? other : shown->first);
    TOutPort* output = static_cast<TOutPort*>(shown->side == 5 ? shown->first : other);
    TEnsemble* ensemble =
        shown->second != nullptr ? EnsembleOf(*static_cast<TSModul*>(shown->second)) : nullptr;
    if (input == nullptr || output == nullptr || ensemble == nullptr) return false;
    const bool wired = IsWired(*output, input);
    if (!wired && output->IsFull()) {
        MessageOkId(20015);
        return true;
    }
    if (!wired && !input->CanConnectFrom(output)) return true;
    if (mpController != nullptr) mpController->StopAudio();
    try {
        if (wired)
            DeleteWireCommands(ensemble, input, output, true);
        else
            ensemble->GetUndoManager().Execute(std::make_unique<WireCreateCommand>(input, output));
    } catch (const std::exception& failure) {
        MessageOk(std::string(failure.what()));
    }
    if (mpController != nullptr) mpController->StartAudio();
    const BrowserItemPair again = *shown;
    mpList->clear();
    FillWiringList(again);
    return true;
}

void BrowserFormCore::BuildWiringTab() {
    mCurrentTab = kWiringSwitch;
    ClearTreeAndList();
    AddWiringRoots();
    TurnOnSwitch(kWiringSwitch, mWiringPath);
    RestoreOpenPath();
    mForm.setNeedsRedraw();
}

void BrowserFormCore::RefreshStructureTab() {
    if (!IsLoaded() || mCurrentTab != kStructSwitch) return;
    const bool updating = mUpdating;
    mUpdating = true;
    mpTree->StoreExpandedPaths();
    BuildStructTab();
    mpTree->RestoreExpandedPaths();
    RestoreOpenPath();
    mUpdating = updating;
}

void BrowserFormCore::RestoreOpenPath() {
    if (mHistory == nullptr) return;
    const bool updating = mUpdating;
    mUpdating = true;
    Node* node = nullptr;
    const bool found = mpTree->GoToCurrent(*mHistory, node);
    mUpdating = updating;
    if (found) {
        ShowItemInList(node);
    } else if (!mpTree->getRoot()->children.empty()) {
        Node* first = mpTree->getRoot()->children.front().get();
        mpTree->SelectOnly(first);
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
        if (!isFolder && entry.extension != "ssf") continue;
        any = true;
        const std::string& name = entry.name;
        Node* node = mpTree->AddItemNode(parent, name, true);
        if (node == nullptr) continue;
        if (isFolder) {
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

std::string BrowserFormCore::FolderPathOfItem(const Node* node) const {
    std::string path;
    for (const Node* n = node; n != nullptr;) {
        const BrowserTreeItemRef* item = BrowserTreeControl::ItemOf(n);
        if (item == nullptr) break;
        const std::string& element = item->Text();
        if (element.empty() || element.back() != kSeparator) path.insert(path.begin(), kSeparator);
        path.insert(0, element);
        n = item->parent;
        if (n == nullptr || BrowserTreeControl::ItemOf(n) == nullptr) break;
    }
    return path;
}

bool BrowserFormCore::ExpandItem(Node* node) {
    const BrowserTreeItemRef* item = BrowserTreeControl::ItemOf(node);
    if (item == nullptr) return false;
    if (!node->children.empty()) return true;
    if (item->kind == kModuleItem && item->object != nullptr) {
        AddModuleChildren(*static_cast<TSModul*>(item->object), node);
        return true;
    }
    if (item->kind == kCatalogueItem && item->object != nullptr) {
        for (MenuEntry& entry : static_cast<MenuEntry*>(item->object)->items) {
            if (entry.kind != MenuEntry::kSubMenu) continue;
            Node* group = mpTree->AddItemNode(node, PlainText(entry.text), false);
            if (group == nullptr) continue;
            BrowserTreeControl::ItemOf(group)->SetObject(kCatalogueItem, &entry);
            group->icon = group->openIcon = HasSubgroups(entry) ? 19 : 18;
        }
        return true;
    }
    if (item->kind == kWiringItem) {
        const BrowserItemPair* pair = item->GetPair();
        if (pair != nullptr && pair->side == 1) AddPortNodes(*static_cast<TSModul*>(pair->first), node);
        return true;
    }
    if (IsFolderKind(item->kind)) return AddFolderNodes(FolderPathOfItem(node), node, item->kind, false);
    return false;
}

void BrowserFormCore::ShowAndPush(Node* node) {
    mpTree->SelectOnly(node);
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
        mpTree->RemoveChildren(node);
        if (!mUpdating && node != mpShownNode) ShowAndPush(node);
        return true;
    default:
        return false;
    }
}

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

bool BrowserFormCore::GoUp() {
    Node* selected = mpTree->getSelectedNode();
    if (selected == nullptr || selected == mpTree->getRoot()) {
        if (mpTree->getRoot()->children.empty()) return false;
        selected = mpTree->getRoot()->children.front().get();
        mpTree->SelectOnly(selected);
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
    mUpdating = true;
    Node* parent = nullptr;
    const bool up = mpTree->GoUp(parent);
    if (up) {
        if (!relocated) {
            mpTree->RemoveChildren(parent);
            parent->expanded = false;
        }
        mpTree->SelectOnly(parent);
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
    const BrowserTreeControl::History empty;
    const BrowserTreeControl::History& history = mHistory != nullptr ? *mHistory : empty;
    if (QX::KGL::SwitchControl* back = Switch(kBackSwitch))
        back->setVisible(!BrowserTreeControl::IsAtFirst(history));
    if (QX::KGL::SwitchControl* forward = Switch(kForwardSwitch))
        forward->setVisible(!BrowserTreeControl::IsAtLast(history));
    Node* node = mpTree->getSelectedNode();
    if (node == nullptr && !mpTree->getRoot()->children.empty())
        node = mpTree->getRoot()->children.front().get();
    bool upShown = false;
    if (node != nullptr && node != mpTree->getRoot())
        upShown = !mpTree->IsRootContainer(mpTree->ParentOf(node)) ||
                  (RootOutsideDisksTree(node) && (node == mpTree->getSelectedNode() ||
                                                  BrowserTreeControl::ItemOf(node)->kind == kFavoriteFolder));
    if (QX::KGL::SwitchControl* upSwitch = Switch(kUpSwitch)) upSwitch->setVisible(upShown);
}

// ---- Lists ----

void BrowserFormCore::SetColumns(const std::array<const char*, 5>& titles,
                                 const std::array<int32_t, 5>& widths) {
    for (size_t c = 0; c < 5; ++c) {
        mpList->titles[c] = titles[c];
        mpList->widths[c] = widths[c];
        mpList->editable[c] = 0;
    }
}

void BrowserFormCore::ShowItemInList(Node* node) {
    if (!IsLoaded()) return;
    mpList->clear();
    mpList->setDragEnabled(false);
    mpFileNameDrag->clear();
    mpStructureDrag->types.clear();
    mpShownNode = node;
    const BrowserTreeItemRef* item = BrowserTreeControl::ItemOf(node);
    if (item == nullptr) return;
    if (item->kind == kSnapshotFileItem)
        FillSnapshotFileList(node);
    else if (item->kind == kCatalogueItem && item->object != nullptr)
        FillModuleList(*static_cast<const MenuEntry*>(item->object));
    else if (item->kind == kModuleItem && item->object != nullptr)
        FillChildrenList(*static_cast<TSModul*>(item->object));
    else if (item->kind == kWiringItem && item->GetPair() != nullptr)
        FillWiringList(*item->GetPair());
    else if (IsFolderKind(item->kind))
        FillFileList(FolderPathOfItem(node));
    mpList->invalidate(0);
}

void BrowserFormCore::FillFileList(const std::string& folder) {
    SetColumns({"", "Name", "", "", ""},
               {mpList->widths[0] > 0 ? mpList->widths[0] : 16, mNameColumnWidth, -1, -1, -1});
    mpList->setSelectionMode(2);
    std::vector<browser::ListRow> rows;
    for (const FolderEntry& entry : FolderEntries(folder)) {
        if (entry.folder || !IsListedExtension(entry.extension)) continue;
        browser::ListRow row;
        row.texts[1] = entry.name;
        row.sortTexts[1] = browser::LowerText(row.texts[1]);
        if (entry.extension == "ssf") row.tag = 10;
        rows.push_back(row);
    }
    browser::FillList(*mpList, rows);
    mpList->setDragEnabled(true);
    mpList->sortDirections[1] = mSort.fileDirection;
    mpList->sortByColumn(1);
}

void BrowserFormCore::FillSnapshotFileList(const Node* node) {
    SetColumns({"", "#", "Name", "", ""}, {16, 18, 130, -1, -1});
    std::string path = BrowserTreeControl::ItemOf(node)->Text();
    const BrowserTreeItemRef* item = BrowserTreeControl::ItemOf(node);
    if (item->parent != nullptr && BrowserTreeControl::ItemOf(item->parent) != nullptr &&
        path.find(kSeparator) == std::string::npos)
        path = FolderPathOfItem(item->parent) + path;
    std::vector<std::string> names;
    const bool read = browser::ReadSnapshotFilePreview(QX::GP::FileName(path), names);
    bool selectable = false;
    browser::FillList(*mpList, browser::SnapshotFileRows(read, names, selectable));
    mpList->setSelectionMode(selectable ? 2 : 0);
    if (selectable) {
        mpList->sortDirections[static_cast<size_t>(mSort.snapsColumn)] = mSort.snapsDirection;
        mpList->sortByColumn(mSort.snapsColumn);
    }
}

void BrowserFormCore::FillModuleList(const MenuEntry& group) {
    SetColumns({"", "Module", "", "", ""}, {-1, mNameColumnWidth, -1, -1, -1});
    mpList->setSelectionMode(2);
    std::vector<browser::ListRow> rows;
    for (const MenuEntry& entry : group.items) {
        if (entry.kind != MenuEntry::kItem) continue;
        browser::ListRow row;
        row.texts[1] = PlainText(entry.text);
        row.sortTexts[1] = browser::LowerText(row.texts[1]);
        row.data = entry.id;
        rows.push_back(row);
    }
    browser::FillList(*mpList, rows);
    mpList->setDragEnabled(true);
}

void BrowserFormCore::FillChildrenList(TSModul& structure) {
    std::vector<browser::ListRow> rows;
    for (int32_t i = 0; i < ChildCountOf(structure); ++i) {
        TSModul* child = ChildOf(structure, i);
        if (child == nullptr) continue;
        const int32_t type = ModuleTypeOf(*child);
        if (!IsStructureType(type)) continue;
        browser::ListRow row;
        row.texts[1] = ModuleName(*child);
        row.sortTexts[1] = browser::LowerText(row.texts[1]);
        row.data = reinterpret_cast<intptr_t>(child);
        row.tag = type == MT_Instrument ? 8 : 9;
        rows.push_back(row);
    }
    if (rows.empty()) {
        SetColumns({"", "", "", "", ""}, {-1, -1, -1, -1, -1});
        return;
    }
    SetColumns({"", "Name", "", "", ""}, {16, mNameColumnWidth, -1, -1, -1});
    mpList->setSelectionMode(2);
    browser::FillList(*mpList, rows);
    for (int32_t r = 0; r < mpList->getRowCount(); ++r)
        if (IsModuleSelected(*reinterpret_cast<TSModul*>(mpList->getRowData(r))))
            mpList->selectRow(r, true, false, false);
    mpList->sortDirections[1] = mSort.nameDirection;
    mpList->sortByColumn(1);
}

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
    return false;
}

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
    const auto found = std::find(types.begin(), types.end(), ListedModuleType(row));
    if (found != types.end()) types.erase(found);
}

bool BrowserFormCore::StartDrag(QX::UIA::DragDropFormat format, QX::UIA::DragDropData* data) {
    QX::UIA::DragDropInfo info;
    info.mode = QX::UIA::DragDropInfo::kFreeDrag;
    info.format = format;
    info.source = mHostWindow ? mHostWindow() : nullptr;
    info.data = data;
    info.ownsData = false;
    QX::UIA::DragDropManager::startDrag(info);
    return true;
}

bool BrowserFormCore::DragFiles() {
    mpFileNameDrag->clear();
    for (int32_t r = 0; r < mpList->getRowCount(); ++r) {
        QX::GP::FileName name;
        if (mpList->getRow(r)->selected && ListedFile(r, name)) mpFileNameDrag->push_back(name);
    }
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
        mEditing = true;
        return true;
    case QX::KGL::kNotifyCellEditEnded:
    case QX::KGL::kNotifyCellEditAborted:
        mEditing = false;
        return true;
    case QX::KGL::kNotifyRowButton:
        return OnListMouse(event);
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
    if (!IsLoaded()) return false;
    switch (controlId) {
    case kTree:
        return data != nullptr &&
               OnTreeEvent(code, static_cast<QX::KGL::TreeControl::TreeEvent*>(data)->node);
    case kList:
        return data != nullptr && OnListEvent(code, *static_cast<QX::KGL::ListEvent*>(data));
    case kDisksMenu: {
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
        return SelectTab(controlId, true);
    }
}

// ---- Structure commands ----

TSModul* BrowserFormCore::ShownStructure() const {
    if (!IsLoaded() || mCurrentTab != kStructSwitch) return nullptr;
    const BrowserTreeItemRef* item = BrowserTreeControl::ItemOf(mpTree->getSelectedNode());
    return item != nullptr && item->kind == kModuleItem ? static_cast<TSModul*>(item->object) : nullptr;
}

bool BrowserFormCore::IsStructureCommandEnabled(int32_t command) const {
    TSModul* structure = ShownStructure();
    if (structure == nullptr) return false;
    TEnsemble* ensemble = EnsembleOf(*structure);
    const bool locked = ensemble != nullptr && ensemble->IsPanelLocked();
    std::vector<QX::KGL::ListControl::Row*> selected;
    mpList->getSelectedRows(selected);
    switch (command) {
    case 1550:
    case 1551:
    case 1553:
        return !locked && !selected.empty();
    case 1552:
        return !locked && CanPasteInto(*structure);
    case 1554:
        return mpList->getRowCount() > 0;
    case 1555:
    case 1556:
        return !selected.empty();
    default:
        return false;
    }
}

bool BrowserFormCore::OnStructureCommand(int32_t command) {
    if (mEditing || command < 1550 || command > 1556) return false;
    TSModul* structure = ShownStructure();
    if (structure == nullptr) return false;
    TEnsemble* ensemble = EnsembleOf(*structure);
    const bool locked = ensemble != nullptr && ensemble->IsPanelLocked();
    try {
        switch (command) {
        case 1551:
            if (!locked) CopySelectionToClipboard(*structure, mpController);
            break;
        case 1550:
            if (!locked) {
                CopySelectionToClipboard(*structure, mpController);
                DeleteSelectedModulesAndWires(*structure, mpController);
            }
            break;
        case 1552:
            if (!locked && CanPasteInto(*structure)) PasteClipboardInto(*structure, mpController);
            break;
        case 1553:
            if (!locked) DeleteSelectedModulesAndWires(*structure, mpController);
            break;
        case 1554:
            for (int32_t r = 0; r < mpList->getRowCount(); ++r)
                mpList->selectRow(r, true, true, false);
            break;
        case 1555:
            ToggleMuteOfSelection(*structure);
            break;
        case 1556:
            ToggleMonoOfSelection(*structure);
            break;
        default:
            return false;
        }
    } catch (const std::exception& error) {
        MessageOk(std::string("Copying structure failed!\n") + error.what());
    }
    return true;
}

bool BrowserFormCore::OnStructureKey(int32_t keyCode, int32_t modifiers, bool repeat) {
    if (mEditing || ShownStructure() == nullptr) return false;
    if (keyCode != 21 || modifiers != 0 || repeat || !IsStructureCommandEnabled(1553)) return false;
    return OnStructureCommand(1553);
}

void BrowserFormCore::RecordInsertMenu(const std::vector<MenuEntry>& menu) {
    if (!InsertMenuTree().empty()) return;
    CopyMenuTree(menu, InsertMenuTree());
}

void BrowserFormCore::ReleaseSharedLists() {
    InsertMenuTree().clear();
    browser::Favorites().clear();
}
