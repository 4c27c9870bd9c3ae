// The browser's content lists and the nodes they hang from: the module nodes of the Struct tab
// with an instrument's "Snapshots" node, the catalogue's roots and groups, the Wiring tab's port
// nodes and its two port lists, a module's content (its instrument and macro children, a tape's
// audio file, a sampler's map), the icon tags of a folder's files, and what the controller tells a
// shown browser (selection and renames). Also the list of all browsers and their folder sweep.
#include "BrowserFormCore.h"

#include "BrowserLists.h"
#include "DocumentAccess.h"
#include "Files/FileName_GP.h"
#include "ModuleCatalogue.h"
#include "ModuleTypeId.h"
#include "ModuleTypeTable.h"
#include "TAudioFileBuf.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"
#include "TInPort.h"
#include "TInstr.h"
#include "TOutPort.h"
#include "TRecordBuffer.h"
#include "TSModul.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

using Node = BrowserTreeControl::Node;

// The icon tags of the files a list shows, by the extension that names their type.
struct FileTag {
    // Kept in lower case and without a dot, because FileTypeIcon lower-cases what it is given and
    // then compares whole strings.
    const char* extension;
    int32_t tag;
};
// Several extensions may share one tag: wav, aif, aiff and sd2 all give 12. The table also covers
// tga, bmp and txt, which ListTypes does not name, so having a tag here does not make a file
// listed.
constexpr FileTag kFileTags[] = {{"ens", 7},  {"ism", 8},   {"mdl", 9},  {"ssf", 10}, {"wav", 12},
                                 {"aif", 12}, {"aiff", 12}, {"sd2", 12}, {"map", 13}, {"mid", 14},
                                 {"qtf", 15}, {"tga", 16},  {"bmp", 16}, {"txt", 17}};

// The format must take exactly one int. The callers pass a minimum width, so short numbers are
// padded on the left and line up: "%3d" turns 60 into " 60" and 127 into "127". A wider number is
// written in full, and at most 11 characters of an int32_t leave room in the 32 bytes.
std::string Formatted(const char* format, int32_t value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A "Snapshots" node belongs to an instrument with a used snapshot in one of its banks.
bool HoldsUsedSnapshot(const TInstr& instrument) {
    // One used snapshot settles the question, so the banks after it are not counted.
    for (int32_t row = 0; row < TInstr::kMaxBanks; ++row)
        if (instrument.CountUsedSnapshots(row) > 0) return true;
    return false;
}

// The icon of a module's node in the Struct tab; 0 for a module that gets none.
int32_t ModuleNodeIcon(const TSModul& module) {
    // Instruments and macros are decided before sample data is asked about, so they get a node
    // even when they hold no audio. For other modules audio is the condition for having a node at
    // all.
    const int32_t type = ModuleTypeOf(module);
    if (type == MT_Instrument) return 8;
    if (type == MT_Macro) return 9;
    if (!module.HasSampleData()) return 0;
    if (IsTapeDeckType(type)) return 12;
    const TAudioFileMap* map = SampleMapOf(module);
    // A sampler with one entry looks like a single audio file (12), and from two entries on it
    // looks like a map (13). The same numbers stand for wav and map files in kFileTags. A module
    // with audio but no map falls back to 12.
    return map != nullptr && map->GetNumEntries() >= 2 ? 13 : 12;
}

// The menu text without the mnemonic marks.
std::string PlainMenuText(const std::string& text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        // An '&' is dropped when another character than '&' follows it. "&Filter" becomes
        // "Filter". In "Sine && Saw" the first '&' is kept because an '&' follows, and the second
        // is dropped before the blank, which leaves "Sine & Saw". A single '&' at the very end
        // stays.
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] != '&') continue;
        plain += text[i];
    }
    return plain;
}

// Looks at the direct items alone, which is enough to choose the icon of a group that can be
// opened further.
bool HasSubgroups(const MenuEntry& entry) {
    return std::any_of(entry.items.begin(), entry.items.end(),
                       [](const MenuEntry& e) { return e.kind == MenuEntry::kSubMenu; });
}

Node* AddGroupNode(BrowserTreeControl& tree, Node* parent, MenuEntry& entry) {
    Node* node = tree.AddItemNode(parent, PlainMenuText(entry.text), false);
    if (node == nullptr) return nullptr;
    // The node refers to the entry itself, and AddGroupNodes later reads the subgroups through
    // this pointer. The menu tree must therefore neither move nor drop its entries while catalogue
    // nodes exist.
    BrowserTreeControl::ItemOf(node)->SetObject(BrowserFormCore::kCatalogueItem, &entry);
    node->icon = node->openIcon = HasSubgroups(entry) ? 19 : 18;
    return node;
}

// The other end's ports of one listed module as a wiring list shows them: each port with its
// shown name (names of digits and dots padded to the longest such name of the module).
template <class Port> struct ListedPorts {
    // Parallel to names: the port at index i is shown under names[i], so both must keep the same
    // length and order.
    std::vector<Port*> ports;
    std::vector<std::string> names;
};

// The ports of one side: their count, the port at an index, the side in a wiring node's pair.
struct InputSide {
    using Port = TInPort;
    // The number AddPortNodes stores in a port node's pair. FillWiringList picks the pointer type
    // to cast back to from it, so it must match the type of the stored port: 4 goes with TInPort
    // and 5 with TOutPort.
    static constexpr int32_t kSide = 4;
    static constexpr int32_t kIcon = 23;
    static int32_t Count(const TSModul& module) { return InputCountOf(module); }
    static TInPort* At(const TSModul& module, int32_t i) { return InputOf(module, i); }
    // Reads the type's declaration, not the ports the module has at the moment. The port table
    // must exist, since it is not tested for null here.
    static bool Declared(const TModDat& data) { return data.inPorts->count > 0; }
};
struct OutputSide {
    using Port = TOutPort;
    static constexpr int32_t kSide = 5;
    static constexpr int32_t kIcon = 24;
    static int32_t Count(const TSModul& module) { return OutputCountOf(module); }
    static TOutPort* At(const TSModul& module, int32_t i) { return OutputOf(module, i); }
    static bool Declared(const TModDat& data) { return data.outPorts->count > 0; }
};

// A port is listed when its definition marks it variable and it does not carry events now, or
// else when its own kind is audio.
template <class Port> bool IsListedPort(const Port& port) {
    // The definition flag takes precedence: a flagged port is judged by what it carries now, and
    // its mKind is not looked at.
    if (port.HasDefinitionFlag()) return !port.IsEvent();
    return !IsEventKind(port.mKind);
}

// Collects the ports in index order together with their plain names. The names are aligned in one
// go at the end, because the padding depends on the longest one of the module.
template <class Side> ListedPorts<typename Side::Port> ListedPortsOf(const TSModul& module) {
    ListedPorts<typename Side::Port> listed;
    std::vector<std::string> names;
    for (int32_t i = 0; i < Side::Count(module); ++i)
        if (auto* port = Side::At(module, i); port != nullptr && IsListedPort(*port)) {
            listed.ports.push_back(port);
            names.push_back(PortNameOf(*port).GetText());
        }
    listed.names = browser::AlignedPortNames(names);
    return listed;
}

// The type declares ports of the side, or a variable port of it carries no events now.
template <class Side> bool HasListedPorts(const TSModul& module) {
    // A declared port is enough for a yes, whatever it carries now. A true result therefore does
    // not promise that AddPortNodes will find a port to list, as that filters each port by
    // IsListedPort. Without a declaration the module's own ports decide.
    const TModDat* data = module.GetModDat();
    if (data != nullptr && Side::Declared(*data)) return true;
    for (int32_t i = 0; i < Side::Count(module); ++i)
        if (const auto* port = Side::At(module, i);
            port != nullptr && port->HasDefinitionFlag() && !port->IsEvent())
            return true;
    return false;
}

template <class Side> void AddPortNodes(BrowserTreeControl& tree, TSModul& module, Node* node) {
    // Nodes follow the port index, so the first child made here belongs to the first listed port.
    // They take the plain port name, not the aligned one of the lists.
    for (int32_t i = 0; i < Side::Count(module); ++i) {
        auto* port = Side::At(module, i);
        if (port == nullptr || !IsListedPort(*port)) continue;
        if (Node* added = tree.AddItemNode(node, PortNameOf(*port).GetText(), false)) {
            // The port goes first and its module second. FillWiringList casts the first pointer
            // according to the side, so neither the order nor the side may change alone.
            BrowserTreeControl::ItemOf(added)->SetPair(BrowserFormCore::kWiringItem, port, &module,
                                                       Side::kSide);
            added->icon = added->openIcon = Side::kIcon;
        }
    }
}

// Compares addresses and never follows the given pointer, so the raw data of a list row can be
// passed without knowing which kind of port it refers to.
template <class Side> bool OwnsPort(const TSModul& module, const void* port) {
    for (int32_t i = 0; i < Side::Count(module); ++i)
        if (Side::At(module, i) == port) return true;
    return false;
}

// Set while the sweep over all browsers runs.
bool gRefreshingAll = false;

} // namespace

std::vector<std::string> BrowserFormCore::ListTypes() {
    return {"ssf", "ens", "ism", "mdl", "qtf", "map", "wav", "aif", "aiff", "sd2", "mid", "midi"};
}

std::vector<int32_t> BrowserFormCore::ListedModuleTypes() {
    return {MT_Instrument, MT_AudioIn, MT_AudioOut};
}

// The comparison is exact: with "wav" in the list, neither "WAV" nor ".wav" matches. The caller
// has to pass the extension in the form that ListTypes uses.
bool BrowserFormCore::IsListedType(const std::string& extension) const {
    return std::find(mListTypes.begin(), mListTypes.end(), extension) != mListTypes.end();
}

// The one test for taking part in the Wiring tab. The roots, the rows of the other modules and the
// rename handlers all go through it, which keeps them in agreement.
bool BrowserFormCore::IsListedModule(const TSModul& module) const {
    return std::find(mListedModuleTypes.begin(), mListedModuleTypes.end(), ModuleTypeOf(module)) !=
           mListedModuleTypes.end();
}

// ---- Struct tab ----

void BrowserFormCore::SetStructureRoot() {
    TSModul* top = TopModule();
    // Without a structure the node keeps its former text and item.
    if (mpStructureNode == nullptr || top == nullptr) return;
    mpStructureNode->text = ModuleName(*top);
    mpStructureNode->icon = mpStructureNode->openIcon = 7;
    // This node exists already and does not come from AddItemNode here, so its item and the item's
    // parent are filled in by hand.
    BrowserTreeItemRef* item = BrowserTreeControl::ItemOf(mpStructureNode);
    if (item == nullptr) return;
    item->SetObject(kModuleItem, top);
    item->parent = mpTree->getRoot();
    mpStructureNode->expanded = true;
    // ExpandModule appends children without looking for ones that are already there, so the node
    // should come here without children.
    ExpandModule(*top, mpStructureNode);
}

void BrowserFormCore::ExpandModule(TSModul& module, Node* node) {
    const int32_t type = ModuleTypeOf(module);
    if (type == MT_Instrument) {
        TInstr* instrument = OwningInstrument(module);
        // The owner may be null, in which case the instrument still gets its child modules below,
        // just no "Snapshots" node.
        if (instrument != nullptr && HoldsUsedSnapshot(*instrument)) {
            if (Node* snapshots = mpTree->AddItemNode(node, "Snapshots", false)) {
                // Here the pair holds the current bank first and the instrument second. Side 0
                // differs from the sides 1, 4 and 5 of the wiring nodes.
                BrowserTreeControl::ItemOf(snapshots)->SetPair(kSnapshotsItem, instrument->GetCurrentBank(),
                                                               instrument, 0);
                snapshots->icon = snapshots->openIcon = 20;
            }
        }
    }
    // Stands outside the instrument branch so that macros get their children too. It comes after
    // it so that "Snapshots" is the first child of an instrument.
    if (IsStructureType(type)) AddModuleChildren(module, node);
}

void BrowserFormCore::AddModuleChildren(TSModul& structure, Node* node) {
    // Goes one level deep. The children of a nested structure are added when its own node is
    // handed to ExpandModule.
    for (int32_t i = 0; i < ChildCountOf(structure); ++i) {
        TSModul* child = ChildOf(structure, i);
        // Icon 0 covers two cases at once, a missing child and a module that gets no node. That
        // makes it certain below that child is not null.
        const int32_t icon = child != nullptr ? ModuleNodeIcon(*child) : 0;
        if (icon == 0) continue;
        Node* added = mpTree->AddItemNode(node, ModuleName(*child), false);
        if (added == nullptr) continue;
        added->icon = added->openIcon = icon;
        BrowserTreeControl::ItemOf(added)->SetObject(kModuleItem, child);
    }
}

// ---- Modules tab ----

void BrowserFormCore::AddCatalogueRoots() {
    // The tree is recorded when it is still empty and reused afterwards. Group nodes point into
    // its entries, so recording it again while they are shown would leave them with old addresses.
    if (gInsertMenuTree.empty()) {
        int32_t popupId = 0;
        RecordInsertMenu(InsertModuleMenuEntries(popupId));
    }
    // Taken by reference because AddGroupNode keeps the entry's address; a copy would be gone
    // after the loop step. Top-level entries that are not submenus get no root.
    for (MenuEntry& entry : gInsertMenuTree)
        if (entry.kind == MenuEntry::kSubMenu) AddGroupNode(*mpTree, mpTree->getRoot(), entry);
}

void BrowserFormCore::FillModuleList(const MenuEntry& group) {
    SetColumns({"", "Module", "", "", ""}, {-1, mNameColumnWidth, -1, -1, -1});
    mpList->setSelectionMode(2);
    std::vector<browser::ListRow> rows;
    for (const MenuEntry& entry : group.items) {
        // Submenus are left out of the list, since AddGroupNodes shows them as nodes in the tree.
        if (entry.kind != MenuEntry::kItem) continue;
        browser::ListRow row;
        row.texts[1] = PlainMenuText(entry.text);
        row.sortTexts[1] = browser::LowerText(row.texts[1]);
        // These rows carry a menu id, whereas the module and port rows carry an address. Code that
        // casts row data must first know which kind of list is shown.
        row.data = entry.id;
        rows.push_back(row);
    }
    browser::FillList(*mpList, std::move(rows));
    mpList->setDragEnabled(true);
}

void BrowserFormCore::AddGroupNodes(Node* node) {
    const BrowserTreeItemRef* item = BrowserTreeControl::ItemOf(node);
    // The object is an untyped pointer, so the kind must be checked before the cast below.
    if (item == nullptr || item->kind != kCatalogueItem || item->object == nullptr) return;
    for (MenuEntry& entry : static_cast<MenuEntry*>(item->object)->items)
        if (entry.kind == MenuEntry::kSubMenu) AddGroupNode(*mpTree, node, entry);
}

// ---- Wiring tab ----

bool BrowserFormCore::IsListedInput(const TInPort& port) {
    return IsListedPort(port);
}

bool BrowserFormCore::IsListedOutput(const TOutPort& port) {
    return IsListedPort(port);
}

bool BrowserFormCore::HasListedInputs(const TSModul& module) const {
    return HasListedPorts<InputSide>(module);
}

bool BrowserFormCore::HasListedOutputs(const TSModul& module) const {
    return HasListedPorts<OutputSide>(module);
}

void BrowserFormCore::AddWiringRoots() {
    TSModul* top = TopModule();
    if (top == nullptr) return;
    // Wiring roots come from the direct children of the top structure. Modules deeper inside an
    // instrument are not reached.
    for (int32_t i = 0; i < ChildCountOf(*top); ++i) {
        TSModul* module = ChildOf(*top, i);
        if (module == nullptr) continue;
        const int32_t type = ModuleTypeOf(*module);
        if (!IsListedModule(*module)) continue;
        Node* root = mpTree->AddItemNode(mpTree->getRoot(), ModuleName(*module), true);
        if (root == nullptr) continue;
        // Side 1 marks a module node. The module takes the first place, where a port node has its
        // port, and the second place stays empty.
        BrowserTreeControl::ItemOf(root)->SetPair(kWiringItem, module, nullptr, 1);
        // The three types of ListedModuleTypes are told apart here. An instrument is the remaining
        // case and gets 8.
        root->icon = root->openIcon = type == MT_AudioIn ? 21 : type == MT_AudioOut ? 22 : 8;
    }
}

void BrowserFormCore::ExpandPort(Node* node) {
    const BrowserTreeItemRef* item = BrowserTreeControl::ItemOf(node);
    const BrowserItemPair* pair = item != nullptr && item->kind == kWiringItem ? item->GetPair() : nullptr;
    // Nodes of side 4 or 5 are ports and have nothing below them. The test also protects the cast,
    // because only side 1 has a module as its first pointer.
    if (pair == nullptr || pair->side != 1 || pair->first == nullptr) return;
    auto& module = *static_cast<TSModul*>(pair->first);
    // Inputs come before outputs under a module. Each port is still filtered on its own when the
    // nodes are made.
    if (HasListedInputs(module)) AddInputPortNodes(module, node);
    if (HasListedOutputs(module)) AddOutputPortNodes(module, node);
}

void BrowserFormCore::AddInputPortNodes(TSModul& module, Node* node) {
    AddPortNodes<InputSide>(*mpTree, module, node);
}

void BrowserFormCore::AddOutputPortNodes(TSModul& module, Node* node) {
    AddPortNodes<OutputSide>(*mpTree, module, node);
}

void BrowserFormCore::FillWiringList(const BrowserItemPair& shown) {
    // An output (5) is offered the inputs it could feed, and an input (4) the outputs that could
    // feed it. A module node, or a pair without a port, gets five untitled columns.
    if (shown.side == 5 && shown.first != nullptr)
        FillStructureInputs(*static_cast<TOutPort*>(shown.first));
    else if (shown.side == 4 && shown.first != nullptr)
        FillStructureOutputs(*static_cast<TInPort*>(shown.first));
    else
        SetColumns({"", "", "", "", ""}, {-1, -1, -1, -1, -1});
}

namespace {

// The wiring list's rows of one listed module: the module's name, the port's shown name, its
// number, the mark where the two ports are wired.
template <class Port, class Wired>
void AddWiringRows(std::vector<browser::ListRow>& rows, const TSModul& module,
                   const ListedPorts<Port>& listed, Wired wired) {
    // The name and its sort form are the same for all rows of the module, so they are made once
    // before the loop.
    const std::string name = ModuleName(module);
    const std::string sortName = browser::LowerText(name);
    for (size_t i = 0; i < listed.ports.size(); ++i) {
        browser::ListRow& row = rows.emplace_back();
        row.texts[1] = wired(*listed.ports[i]) ? "  X" : "";
        row.texts[2] = name;
        row.sortTexts[2] = sortName;
        row.texts[3] = listed.names[i];
        row.sortTexts[3] = browser::LowerText(listed.names[i]);
        // Port indexes start at 0 and are shown from 1: index 0 gives " 1" and index 11 gives
        // "12".
        row.texts[4] = Formatted("%2d", listed.ports[i]->GetIndex() + 1);
        // The port's address identifies the row later. ShowPortName finds a renamed port by it,
        // and NotifyModuleRenamed uses it to tell whose port the row shows.
        row.data = reinterpret_cast<intptr_t>(listed.ports[i]);
        row.tag = 23;
    }
}

} // namespace

// Leaves out the module that owns the shown port, so a port is not offered connections within its
// own module. The result is empty when there is no top structure.
std::vector<TSModul*> BrowserFormCore::ListedModulesBeside(const TSModul* own) const {
    std::vector<TSModul*> modules;
    TSModul* top = TopModule();
    for (int32_t i = 0; top != nullptr && i < ChildCountOf(*top); ++i)
        if (TSModul* module = ChildOf(*top, i); module != nullptr && module != own && IsListedModule(*module))
            modules.push_back(module);
    return modules;
}

void BrowserFormCore::ShowWiringRows(const char* portTitle, std::vector<browser::ListRow> rows) {
    SetColumns({"", "Wire", "Module", portTitle, " #"},
               {16, mTypePortWidths[0], mTypePortWidths[1], mTypePortWidths[2], mTypePortWidths[3]});
    mpList->setSelectionMode(0);
    browser::FillList(*mpList, std::move(rows));
    // sortByColumn is told the column alone, so the remembered direction has to be in place before
    // the call.
    mpList->sortDirections[static_cast<size_t>(mSort.wireColumn)] = mSort.wireDirection;
    mpList->sortByColumn(mSort.wireColumn);
}

// The shown port is the output here, so it is asked about each listed input. In
// FillStructureOutputs the rows are the outputs and each is asked about the one shown input; the
// question goes to the output in both cases.
void BrowserFormCore::FillStructureInputs(TOutPort& port) {
    std::vector<browser::ListRow> rows;
    for (const TSModul* module : ListedModulesBeside(port.mpMod))
        AddWiringRows(rows, *module, ListedPortsOf<InputSide>(*module),
                      [&](const TInPort& input) { return port.IsConnectedTo(&input); });
    ShowWiringRows("Input", std::move(rows));
}

void BrowserFormCore::FillStructureOutputs(TInPort& port) {
    std::vector<browser::ListRow> rows;
    for (const TSModul* module : ListedModulesBeside(port.mpMod))
        AddWiringRows(rows, *module, ListedPortsOf<OutputSide>(*module),
                      [&](const TOutPort& output) { return output.IsConnectedTo(&port); });
    ShowWiringRows("Output", std::move(rows));
}

// ---- Module content ----

void BrowserFormCore::SetCellWithSortText(int32_t row, int32_t column, const std::string& text) {
    // The list sorts by the lower-case text while it shows the text as written. Changing a cell
    // through here keeps the two together.
    mpList->setCellText(row, column, text.c_str(), browser::LowerText(text).c_str());
}

int32_t BrowserFormCore::FileTypeIcon(const std::string& extension) {
    const std::string lower = browser::LowerText(extension);
    for (const FileTag& known : kFileTags)
        if (lower == known.extension) return known.tag;
    // An unknown extension, or an empty one, gives -1.
    return -1;
}

int32_t BrowserFormCore::FileTypeIcon(const QX::GP::FileName& file) {
    const std::string& extension = file.extension();
    // Takes the extension with or without its dot: ".TXT" loses the dot here and its capitals in
    // the overload above, and so finds tag 17.
    return FileTypeIcon(!extension.empty() && extension.front() == '.' ? extension.substr(1) : extension);
}

void BrowserFormCore::FillModuleContent(TSModul& module) {
    // Sample data is tested first, so a sampler with an empty map is treated like a module without
    // audio and does not reach FillMapList. Of the modules with audio, tape decks show one file
    // and the others their map.
    if (!module.HasSampleData())
        FillChildrenList(module);
    else if (IsTapeDeckType(ModuleTypeOf(module)))
        FillSampleList(module);
    else
        FillMapList(module);
}

int32_t BrowserFormCore::AddChildrenRows(TSModul& structure) {
    std::vector<browser::ListRow> rows;
    for (int32_t i = 0; i < ChildCountOf(structure); ++i) {
        TSModul* child = ChildOf(structure, i);
        // Skips modules that are not structures, even samplers with audio, which do have a node in
        // the tree. The list beside an instrument can thus be shorter than its branch.
        if (child == nullptr || !child->IsStructure()) continue;
        browser::ListRow& row = rows.emplace_back();
        row.texts[1] = ModuleName(*child);
        row.sortTexts[1] = browser::LowerText(row.texts[1]);
        row.data = reinterpret_cast<intptr_t>(child);
        row.tag = ModuleTypeOf(*child) == MT_Instrument ? 8 : 9;
    }
    // Remembers where the new rows begin. The loop below casts row data to modules, which is right
    // for these rows but need not be for rows that were there before.
    const int32_t first = mpList->getRowCount();
    // Counted before the rows are moved away, because the vector's size cannot be relied on after
    // that.
    const auto added = static_cast<int32_t>(rows.size());
    browser::AppendRows(*mpList, std::move(rows));
    for (int32_t r = first; r < mpList->getRowCount(); ++r)
        if (IsModuleSelected(*reinterpret_cast<TSModul*>(mpList->getRowData(r))))
            mpList->selectRow(r, true, false, false);
    return added;
}

void BrowserFormCore::FillSampleList(TSModul& module) {
    SetColumns({"", "Name", "Samples", "", ""}, {16, mNameSamplesWidths[0], mNameSamplesWidths[1], -1, -1});
    mpList->setSelectionMode(0);
    TRecordBuffer* tape = TapeDeckOf(module);
    // The columns are set up already, so a module without a deck shows the titles above no rows.
    if (tape == nullptr) return;
    const int32_t row = mpList->addRow();
    SetCellWithSortText(row, 1, tape->GetFileName().fileName());
    // The width of 8 right-aligns the frame count: 300 becomes "     300".
    mpList->setCellText(row, 2, Formatted("%8d", tape->GetDataFrames()).c_str(), nullptr);
    mpList->setRowIcon(row, 12);
}

void BrowserFormCore::FillMapList(TSModul& sampler) {
    SetColumns({"", "Name", "left", "right", ""},
               {16, mNameMapWidths[0], mNameMapWidths[1], mNameMapWidths[2], -1});
    mpList->setSelectionMode(0);
    const TAudioFileMap* map = SampleMapOf(sampler);
    if (map == nullptr) return;
    std::vector<browser::ListRow> rows;
    for (int32_t i = 0; i < map->GetNumEntries(); ++i) {
        const TAudioFileMapEntry* entry = map->GetEntryAt(i);
        if (entry == nullptr) continue;
        browser::ListRow& row = rows.emplace_back();
        // An entry without audio data still gets its row and key range, with a blank name.
        if (TAudioFileBuf* data = entry->GetAudioData()) row.texts[1] = data->GetFileName().fileName();
        row.sortTexts[1] = browser::LowerText(row.texts[1]);
        row.texts[2] = Formatted("%3d", entry->GetLowKey());
        row.texts[3] = Formatted("%3d", entry->GetHighKey());
        row.tag = 12;
    }
    browser::AppendRows(*mpList, std::move(rows));
    // As in the wiring lists, the direction must be set before the sort. The rows then stand in
    // the remembered order, not in that of the map's entries.
    mpList->sortDirections[static_cast<size_t>(mSort.mapColumn)] = mSort.mapDirection;
    mpList->sortByColumn(mSort.mapColumn);
}

// ---- Notifications ----

void BrowserFormCore::NotifyModuleSelected(TSModul* module) {
    // The rows are matched by module address, which makes sense on the Struct tab; elsewhere the
    // call does nothing.
    if (!IsLoaded() || module == nullptr || mCurrentTab != kStructSwitch) return;
    TSModul* parent = ParentOf(*module);
    // The top structure has no parent and so no row that could be selected.
    if (parent == nullptr) return;
    Node* node = nullptr;
    // When the parent's node is selected already, it is not shown again, so the rows and their
    // selection stay as they are.
    if (mpTree->FindNodeOfObject(mpTree->getRoot(), node, parent) && node != mpTree->getSelectedNode())
        ShowAndPush(node);
    // The search must follow ShowAndPush, which may have filled the list with other rows. A row is
    // missing when the module is no structure, since AddChildrenRows leaves such modules out.
    const int32_t row = mpList->findRowByData(reinterpret_cast<intptr_t>(module));
    if (row < 0) return;
    // In mode 1 the new row replaces the old selection. In other modes it is added to the rows
    // already selected.
    if (mpList->getSelectionMode() == 1) mpList->clearSelection(false);
    mpList->selectRow(row, true, false, false);
    mpList->scrollToRow(row, false);
    mpList->invalidate(0);
}

void BrowserFormCore::NotifyModuleDeselected(TSModul* module) {
    if (!IsLoaded() || module == nullptr || mCurrentTab != kStructSwitch) return;
    // Unlike the selecting call, this one never changes the shown node: a module that is not in
    // the current list needs no update.
    const int32_t row = mpList->findRowByData(reinterpret_cast<intptr_t>(module));
    if (row < 0) return;
    mpList->selectRow(row, false, false, false);
    mpList->invalidate(0);
}

void BrowserFormCore::NotifyModuleRenamed(TSModul* module) {
    if (!IsLoaded() || module == nullptr) return;
    if (mCurrentTab == kStructSwitch || mCurrentTab == kWiringSwitch) {
        Node* renamed = nullptr;
        mpTree->RenameModuleNode(renamed, module);
    }
    // What the list holds depends on the shown node, not on the renamed one, so its kind decides
    // how rows are searched and which column has the name.
    const BrowserTreeItemRef* item = BrowserTreeControl::ItemOf(mpShownNode);
    if (item == nullptr) return;
    const std::string name = ModuleName(*module);
    if (item->kind == kModuleItem) {
        // One row at most is updated, and it stays where it is because the list is not sorted
        // again after a rename.
        const int32_t row = mpList->findRowByData(reinterpret_cast<intptr_t>(module));
        if (row >= 0) SetCellWithSortText(row, 1, name);
    } else if (const BrowserItemPair* pair = item->GetPair();
               item->kind == kWiringItem && pair != nullptr && IsListedModule(*module)) {
        // The rows hold the other end's ports: outputs beside an input, inputs beside an output.
        for (int32_t r = 0; r < mpList->getRowCount(); ++r) {
            // A module can own several rows here, one for each listed port, so all rows are
            // checked instead of stopping at the first match.
            const auto* port = reinterpret_cast<const void*>(mpList->getRowData(r));
            const bool ofModule = pair->side == 4 ? OwnsPort<OutputSide>(*module, port)
                                                  : pair->side == 5 && OwnsPort<InputSide>(*module, port);
            if (ofModule) SetCellWithSortText(r, 2, name);
        }
    }
    mpList->invalidate(0);
}

void BrowserFormCore::NotifyInPortRenamed(TInPort* port) {
    if (!IsLoaded() || port == nullptr || mCurrentTab != kWiringSwitch) return;
    Node* renamed = nullptr;
    mpTree->RenameInputPortNode(renamed, port);
    // Passes 5 because inputs are listed while an output is shown. The output counterpart passes 4
    // for the same reason.
    ShowPortName(port, *port->mpMod, 5, PortNameOf(*port).GetText());
}

void BrowserFormCore::NotifyOutPortRenamed(TOutPort* port) {
    if (!IsLoaded() || port == nullptr || mCurrentTab != kWiringSwitch) return;
    Node* renamed = nullptr;
    mpTree->RenameOutputPortNode(renamed, port);
    ShowPortName(port, *port->mpMod, 4, PortNameOf(*port).GetText());
}

void BrowserFormCore::ShowPortName(const void* port, const TSModul& module, int32_t listingSide,
                                   const std::string& name) {
    const BrowserTreeItemRef* item = BrowserTreeControl::ItemOf(mpShownNode);
    const BrowserItemPair* pair = item != nullptr && item->kind == kWiringItem ? item->GetPair() : nullptr;
    // The side test makes sure that the rows hold ports of the renamed kind. If another node is
    // shown, the tree alone takes the new name.
    if (pair != nullptr && pair->side == listingSide && IsListedModule(module)) {
        const int32_t row = mpList->findRowByData(reinterpret_cast<intptr_t>(port));
        if (row >= 0) SetCellWithSortText(row, 3, name);
    }
    mpList->invalidate(0);
}

// ---- All browsers ----

void BrowserFormCore::RefreshAllBrowsers() {
    // A refresh or a shown test may start another sweep. Returning here keeps that from recursing
    // and from refreshing the same browsers twice.
    if (gRefreshingAll) return;
    gRefreshingAll = true;
    // A copy: a refresh may make or remove browsers.
    const std::vector<BrowserFormCore*> browsers = gBrowsers;
    // A browser without an mIsShown function counts as hidden and is passed over.
    for (BrowserFormCore* browser : browsers)
        if (browser->mIsShown && browser->mIsShown()) browser->RefreshFolderTab();
    gRefreshingAll = false;
}
