// The content of the browser window (form 95): the tree of disks, folders, the module catalogue
// and the current structure above, the list of the shown node's content below, the tab switches,
// the history buttons and the split handle between tree and list. The form that hosts it (the
// program's browser tool window) hands it its loaded controls, its size changes, its control
// notifications and its menu commands.
#pragma once

#include "BrowserSettings.h"
#include "BrowserTreeControl.h"
#include "DragDrop_UIA.h"
#include "Files/FileName_GP.h"
#include "Files/VolumeManager_GP.h"
#include "Form_KGL.h"
#include "ListControl_KGL.h"
#include "MenuEntry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class BrowserProperty;
class ModuleTypesDragData;
class TInstr;
class TInPort;
class TOutPort;
class TSModul;
class TSnapBank;
class TTessorn;

// The payload of module types dragged out of the Modules tab: the structure windows and instrument
// boxes take the types (a catalogue row's command id less the insert base) in the order given.
using DragDropStructureData = ModuleTypesDragData;

namespace QX::UIA {
struct MenuEvent;
}
namespace browser {
struct ListRow;
}

namespace QX::KGL {
class ButtonMenuControl;
class LabelControl;
class SwitchControl;
} // namespace QX::KGL

class BrowserFormCore : public QX::KGL::ControlListener, public QX::GP::VolumeManagerListener {
public:
    static constexpr int32_t kFormId = 95;
    enum ControlId : int32_t {
        kTree = 1,
        kList = 2,
        kDisksMenu = 3,
        kTreeFrame = 4,
        kListFrame = 5,
        kUnused = 6,
        kStructSwitch = 7,
        kModulesSwitch = 8,
        kInstrSwitch = 10,
        kMacrosSwitch = 11,
        kWiringSwitch = 12,
        kBackSwitch = 13,
        kForwardSwitch = 14,
        kUpSwitch = 17,
        kSplitLeft = 18,
        kSplitRight = 19,
    };
    // Item kinds of the tree's nodes.
    enum Kind : int32_t {
        kModuleItem = 1,
        kBankItem = 2,
        kSnapshotsItem = 3,
        kCatalogueItem = 4,
        kWiringItem = 5,
        kFavoriteFolder = 7,
        kHomeFolder = 8,
        kFixedFolder = 9,
        kRemovableFolder = 10,
        kNetworkFolder = 11,
        kCdFolder = 12,
        kSnapshotFileItem = 14,
    };
    static bool IsFolderKind(int32_t kind) { return kind >= kFavoriteFolder && kind <= kCdFolder; }

    // The controller may be null (no structure, no commands).
    BrowserFormCore(TTessorn* controller, QX::KGL::Form& form);
    ~BrowserFormCore() override;
    BrowserFormCore(const BrowserFormCore&) = delete;
    BrowserFormCore& operator=(const BrowserFormCore&) = delete;

    // The controls of the loaded form: taken once, set up and listened to; the Disks tab shown.
    void OnLoad();
    bool IsLoaded() const { return mpTree != nullptr && mpList != nullptr; }
    // Lays the form out after a size change (the form has its new size already).
    void handleSizeChange(const QX::KGL::Size& oldSize);

    bool controlChanged(int32_t controlId, int32_t code, void* data) override;

    // Tabs: 3 the Disks tree, 7 Struct, 8 Modules, 10 Instr., 11 Macros, 12 Wiring. False for other
    // ids. A second click on an active tab's switch shows the Disks tab.
    bool SelectTab(int32_t tab, bool refresh);
    int32_t CurrentTab() const { return mCurrentTab; }
    void BuildDisksTab();
    void BuildStructTab();
    void BuildModulesTab();
    void BuildInstrTab();
    void BuildMacrosTab();
    void BuildWiringTab();
    // A structure changed: the Struct or Wiring tab is built again with its open nodes.
    void RefreshStructureTab();
    // The structure the Struct and Wiring tabs show in place of the controller's ensemble's (a
    // structure of its own in a tool or test; null: the controller's).
    void SetTopStructure(TSModul* top) { mpTopStructure = top; }
    // The folder to list in the Disks tab in place of the volumes (empty: the volumes).
    void SetDisksFolder(const std::string& folder) { mDisksFolder = folder; }

    // The list shows the node's content; the node's path joins the tab's history.
    void ShowItemInList(BrowserTreeControl::Node* node);
    bool ExpandItem(BrowserTreeControl::Node* node);
    bool AddFolderNodes(const std::string& folder, BrowserTreeControl::Node* parent, int32_t kind,
                        bool fullPaths);
    // The folder of a folder node's item and its ancestors', ending with a separator.
    std::string FolderPathOfItem(const BrowserTreeControl::Node* node) const;
    void FillFileList(const std::string& folder);
    void FillSnapshotFileList(const BrowserTreeControl::Node* node);
    void FillModuleList(const MenuEntry& group);
    void FillChildrenList(TSModul& structure);

    // The Wiring tab: the top structure's instruments, Audio Ins and Audio Outs with their ports;
    // a port's list holds every port of the other listed modules it could be wired with, "  X" on
    // those it is wired with. A click on a row wires or unwires the two ports as one step; an output
    // that holds its 40 wires takes no more (message 20015).
    void AddWiringRoots();
    void FillWiringList(const BrowserItemPair& shown);
    bool ToggleWire(int32_t row);

    bool GoBack();
    bool GoForward();
    bool GoUp();
    void UpdateNavigationButtons();

    // Drags out of the list. A catalogue row's module type and a folder row's file follow the
    // list's selection in the two payloads; a drag of selected rows starts on the first move of
    // the pointer after a press on a row (the list's drag start). File rows whose type cannot be
    // determined are left out. The payloads stay the browser's: a drag that still carries one ends
    // with the browser.
    static void SetDragFormats(QX::UIA::DragDropFormat files, QX::UIA::DragDropFormat modules);
    // What names the window that starts the drags (the form's host, null while it has none).
    void SetHostWindow(std::function<QX::UIA::WindowBase*()> host) { mHostWindow = std::move(host); }
    bool AddFileToDrag(int32_t row);
    bool RemoveFileFromDrag(int32_t row);
    void AddModuleToDrag(int32_t row);
    void RemoveModuleFromDrag(int32_t row);
    // Fill the payload from the selected rows in row order and start the drag; false when no row
    // gave anything to drag.
    bool DragFiles();
    bool DragModules();
    const QX::UIA::DragDropFileNameData& FileDrag() const { return *mpFileNameDrag; }
    const DragDropStructureData& StructureDrag() const { return *mpStructureDrag; }
    // A double click on a row of a structure's list opens that instrument's or macro's structure
    // window; false for other modules.
    bool OpenListedStructure(int32_t row);

    // The copy of the Insert menu that the Modules tab shows (made once).
    static void RecordInsertMenu(const std::vector<MenuEntry>& menu);
    static void ReleaseSharedLists();

    // ---- Lifecycle, stored properties, column widths, folder tabs, renaming and opening ----
    // Set by the controller at exit: from then on the state is not stored into the properties.
    void SetClosing() { mClosing = true; }
    bool IsClosing() const { return mClosing; }
    // Whether a window hosts the form; whether it is shown.
    bool HasWindow() const;
    bool IsVisible() const;
    // The browser record of the controller's ensemble read from or written to the settings store
    // (nothing without an ensemble).
    void LoadProperty();
    void SaveProperty() const;
    // While a window hosts the loaded form: the current tab, the visibility, the form size, the
    // split handle's top and the 13 column widths; then the record is marked stored. Nothing for
    // null or without a window.
    void StoreToProperty(BrowserProperty* record) const;
    // The form size (while no window hosts the form), the split handle's top (unless -1), the 13
    // column widths and, with a window, the record's tab. Nothing for null or before the form is
    // loaded.
    void RestoreFromProperty(const BrowserProperty* record);
    // The form is to be shown in a window anew: its state is stored first (once loaded).
    void redrawAll();
    // Unless closing, the state into the ensemble's record and the settings store; then the tree and
    // list are emptied and the tab switches turned off.
    void StoreState();
    // The shown folder tab built again (Instr., Macros or else the Disks tab) when the window is
    // shown again; RefreshFolderTab rebuilds the Instr. or Macros tab with its open nodes after its
    // folder was scanned again.
    void RebuildFolderTab();
    void RefreshFolderTab();
    void AddInstrumentFolderRoots();
    void AddMacroFolderRoots();
    // The tab's switch on and the history pointed at the tab's open path.
    void UseModulesPath();
    void UseStructPath();
    void UseWiringPath();
    void UseInstrPath();
    void UseMacrosPath();
    void UpdateUpButton();
    // The copy of a menu without its separators, and its release.
    static void CopyMenuTree(const std::vector<MenuEntry>& menu, std::vector<MenuEntry>& list);
    static void FreeMenuTree(std::vector<MenuEntry>& list);
    // A list column resized by the user: its width (at least the column's minimum) is kept in the
    // width group of the shown list; false when the list's kind keeps no width for the column.
    bool TrackColumnWidth(int32_t column);
    // A cell edited in place: a module row renames the module (one undo step), a snapshot row the
    // snapshot. False for other kinds and row -1.
    bool OnListCellEdited(int32_t row, int32_t column);
    // A double click on a folder's file row: an ensemble or instrument file is opened (after the
    // event, in place of the open ensemble), a MIDI file goes to the MIDI file player, a snapshot
    // file fills a new bank of the current instrument. False for other files.
    bool OpenListedFile(int32_t row);

    BrowserTreeControl* GetTree() const { return mpTree; }
    QX::KGL::ListControl* GetList() const { return mpList; }
    const BrowserTreeControl::History* GetHistory() const { return mHistory; }
    BrowserTreeControl::Node* GetShownNode() const { return mpShownNode; }

    // Structure commands of the Edit menu, snapshot banks and the snapshot-file reader.
    // The Edit menu's structure commands (1550 to 1556) while the Struct tab shows a structure
    // and no cell is being edited; false when not handled (another tab, a cell being edited, no
    // structure, another command). Each calls the structure window's own operation on the shown
    // structure; Cut and Delete stop audio around the change and update its processing.
    bool OnStructureCommand(int32_t command);
    // Enables or greys the item of one of the seven commands; false for other items (the form's
    // own handling runs).
    bool UpdateStructureCommand(QX::UIA::MenuEvent& item);
    bool IsStructureCommandEnabled(int32_t command) const;
    // The Delete key (no modifier, not a repeat) as command 1553 when enabled.
    bool OnStructureKey(int32_t keyCode, int32_t modifiers, bool repeat);
    // The module of the selected node of the Struct tab; null on other tabs and other nodes.
    TSModul* ShownStructure() const;
    bool CutStructure();
    bool CopyStructure();
    bool PasteStructure();
    bool DeleteStructure();
    bool SelectAllRows();
    bool ToggleMute();
    bool ToggleMono();
    // Under a "Snapshots" node: one node per bank holding a used snapshot, in bank order, named
    // by the bank, icon 11 for the instrument's current bank and 10 for the others.
    void AddBankNodes(BrowserTreeControl::Node* node);
    // The used slots of a bank: "%3d" of the slot plus one and the name; the current snapshot's
    // row selected when the bank is the instrument's current one.
    void FillSnapshotList(TSnapBank& bank, TInstr& instrument);
    // FillSnapshotList for the bank of a bank node or a "Snapshots" node; false for other items.
    bool ShowSnapshotsOf(const BrowserTreeItemRef* item);
    // A double click on a bank's row: the bank selected as a step when it is not the current one,
    // then the row's snapshot recalled.
    bool RecallListedSnapshot(int32_t row);
    // The snapshot names of the file into mSnapshotNames (at most 127, their count mSnapshotCount);
    // false for a file that cannot be read as a snapshot file.
    bool ReadSnapshotFilePreview(const std::string& path);
    const std::vector<std::string>& SnapshotNames() const { return mSnapshotNames; }
    int32_t SnapshotCount() const { return mSnapshotCount; }
    // Module content lists, wiring nodes and lists, catalogue roots, notifications from the
    // controller, all browsers.
    // The "Structure" root takes the top module (its name, icon 7) and its children.
    void SetStructureRoot();
    // An instrument gets a "Snapshots" node when one of its banks holds a used snapshot; an
    // instrument or macro its instrument, macro and sample-holding children.
    void ExpandModule(TSModul& module, BrowserTreeControl::Node* node);
    void AddModuleChildren(TSModul& structure, BrowserTreeControl::Node* node);
    // A catalogue group's subgroups.
    void AddGroupNodes(BrowserTreeControl::Node* node);
    // A Wiring root's listed inputs, then its listed outputs; a port node adds nothing.
    void ExpandPort(BrowserTreeControl::Node* node);
    // An input (output) is listed when its definition marks it variable and it does not carry
    // events now, or else when its own kind is audio.
    static bool IsListedInput(const TInPort& port);
    static bool IsListedOutput(const TOutPort& port);
    bool HasListedInputs(const TSModul& module) const;
    bool HasListedOutputs(const TSModul& module) const;
    void AddInputPortNodes(TSModul& module, BrowserTreeControl::Node* node);
    void AddOutputPortNodes(TSModul& module, BrowserTreeControl::Node* node);
    void AddCatalogueRoots();
    // The cell's text, and its lower-case text as its sort text.
    void SetCellWithSortText(int32_t row, int32_t column, const std::string& text);
    // The icon tag of a file's row by its type; -1 for a type without one.
    static int32_t FileTypeIcon(const QX::GP::FileName& file);
    static int32_t FileTypeIcon(const std::string& extension);
    // A kind-1 node's list: a structure's instrument and macro children, a tape deck's audio file
    // or a sampler's map.
    void FillModuleContent(TSModul& module);
    // The rows of the structure's instrument and macro children; the number of rows added.
    int32_t AddChildrenRows(TSModul& structure);
    void FillSampleList(TSModul& module);
    void FillMapList(TSModul& sampler);
    // Every input of the other listed top-level modules that the output could feed, "  X" on those
    // it feeds; every output that could feed the input, "  X" on the one that does.
    void FillStructureInputs(TOutPort& port);
    void FillStructureOutputs(TInPort& port);
    // What the controller tells a shown browser.
    void NotifyModuleSelected(TSModul* module);
    void NotifyModuleDeselected(TSModul* module);
    void NotifyModuleRenamed(TSModul* module);
    void NotifyInPortRenamed(TInPort* port);
    void NotifyOutPortRenamed(TOutPort* port);
    // Every shown browser refreshes its Instr. or Macros tab after the library folders were read
    // again; a sweep started while one runs returns at once.
    static void RefreshAllBrowsers();
    // Whether the browser's window is shown (the host tells; without a host, never).
    void SetShownTest(std::function<bool()> shown) { mIsShown = std::move(shown); }
    // Favourites, the Disks menu, remembered paths and volumes. The favourites are shared by all
    // browsers (and running copies of the program) through the settings store; the Disks menu
    // shows "Disks" (entry 0, the volumes) and one entry per favourite, and when it opens offers
    // "Add to Favorites" for a selected folder and "Remove Favorite <label>" for the favourite
    // shown. Each tab and favourite remembers the path last visited; only the browser that last
    // navigated in it writes it back.
    bool LoadFavorites();
    void SaveFavorites();
    void LoadCurrentPaths();
    void SaveCurrentPaths();
    void RebuildDisksMenu(bool offerAdd, const std::string* removeLabel);
    bool OnDisksMenuEvent(int32_t code, void* data);
    void AddFavorite();
    void RemoveFavorite();
    void AddFavoriteRoot();
    void UseFavoriteHistory();
    void ClaimOpenPath();
    // The favourite the Disks tab shows (0: the Disks tree).
    int32_t ShownFavorite() const { return mShownFavorite; }
    // A folder path with NULs in place of the separators (a tree path).
    static std::string ReplaceSeparator(const std::string& path);
    // The volumes: read into the Disks tree, one root each (none for floppy drives); kept up to
    // date by the volume manager's notifications.
    void RescanVolumes();
    void AddVolumeRoots();
    void AddVolumeRoot(const QX::GP::VolumeInfo& volume);
    // The item kind of a volume's root by its drive type (0: no root).
    static int32_t VolumeItemKind(int32_t driveType);
    static void SetVolumeIcon(BrowserTreeControl::Node* node, int32_t kind);
    void onVolumeChanged(int mode, const QX::GP::VolumeInfo& volume);
    void volumeChanged(int change, const QX::GP::Volume& volume) override { onVolumeChanged(change, volume); }
    static const std::vector<QX::GP::VolumeInfo>& KnownVolumes();
    static int32_t LastFavorite();

private:
    void ClearTreeAndList();
    void TurnOnSwitch(int32_t id, BrowserTreeControl::History& history);
    void RestoreOpenPath();
    void ShowAndPush(BrowserTreeControl::Node* node);
    bool OnTreeEvent(int32_t code, BrowserTreeControl::Node* node);
    bool OnListEvent(int32_t code, const QX::KGL::ListEvent& event);
    bool OnListMouse(const QX::KGL::ListEvent& event);
    bool OnListRowSelected(int32_t row);
    bool OnListRowDeselected(int32_t row);
    // The file of a folder row: the shown folder's path and the row's name, its type looked up;
    // false when the type cannot be determined.
    bool ListedFile(int32_t row, QX::GP::FileName& name) const;
    // The module type of a catalogue row; -1 for none.
    int32_t ListedModuleType(int32_t row) const;
    bool StartDrag(QX::UIA::DragDropFormat format, QX::UIA::DragDropData* data);
    void OnSplitEvent(int32_t controlId, int32_t code, void* data);
    void SetColumns(const std::array<const char*, 5>& titles, const std::array<int32_t, 5>& widths);
    QX::KGL::SwitchControl* Switch(int32_t id) const;
    TSModul* TopModule() const;

    TTessorn* mpController;
    QX::KGL::Form& mForm;
    BrowserTreeControl* mpTree = nullptr;
    QX::KGL::ListControl* mpList = nullptr;
    QX::KGL::Control* mpTreeFrame = nullptr;
    QX::KGL::Control* mpListFrame = nullptr;
    QX::KGL::Control* mpSplitLeft = nullptr;
    QX::KGL::Control* mpSplitRight = nullptr;
    QX::KGL::ButtonMenuControl* mpDisksMenu = nullptr;
    BrowserTreeControl::Node* mpStructureNode = nullptr;
    BrowserTreeControl::Node* mpShownNode = nullptr;
    browser::SortSettings mSort;
    int32_t mCurrentTab = -1;
    bool mUpdating = false;
    bool mEditing = false;
    // The file types that appear as tree nodes inside folders, by lower-case extension: folders
    // themselves (the empty one) and snapshot files. Filled at construction.
    std::vector<std::string> mFolderTypes;
    int32_t mSplitOffset = -1;
    int32_t mNameColumnWidth = 152;
    std::string mDisksFolder;
    TSModul* mpTopStructure = nullptr;
    // Open paths of the tabs: Disks, Modules, Struct, Wiring, Instr., Macros.
    BrowserTreeControl::History mFilesPath, mModulesPath, mStructPath, mWiringPath, mInstrPath, mMacrosPath;
    BrowserTreeControl::History* mHistory = nullptr;
    std::function<QX::UIA::WindowBase*()> mHostWindow;
    std::unique_ptr<QX::UIA::DragDropFileNameData> mpFileNameDrag;
    std::unique_ptr<DragDropStructureData> mpStructureDrag;

    // ---- Lifecycle, stored properties, column widths, folder tabs, renaming and opening ----
    BrowserProperty* EnsembleRecord() const;
    void TakeSwitches();
    bool mClosing = false;
    QX::KGL::SwitchControl* mpStructSwitch = nullptr;
    QX::KGL::SwitchControl* mpModulesSwitch = nullptr;
    QX::KGL::SwitchControl* mpUpSwitch = nullptr;
    QX::KGL::SwitchControl* mpBackSwitch = nullptr;
    QX::KGL::SwitchControl* mpForwardSwitch = nullptr;
    QX::KGL::SwitchControl* mpWiringSwitch = nullptr;
    QX::KGL::SwitchControl* mpInstrSwitch = nullptr;
    QX::KGL::SwitchControl* mpMacrosSwitch = nullptr;
    // The column widths beside mNameColumnWidth: name and samples, number and name, type and name,
    // name and map, type and port.
    std::array<int32_t, 2> mNameSamplesWidths{100, 45};
    std::array<int32_t, 2> mIdNameWidths{18, 130};
    std::array<int32_t, 2> mTypeNameWidths{50, 95};
    std::array<int32_t, 3> mNameMapWidths{102, 22, 22};
    std::array<int32_t, 4> mTypePortWidths{22, 78, 31, 12};
    // Structure commands of the Edit menu, snapshot banks and the snapshot-file reader.
    void SetSnapshotColumns();
    // Audio stopped, the structure changed by the step, its processing updated, audio started.
    void ChangeStructure(TSModul& structure, const std::function<void()>& step);
    std::vector<std::string> mSnapshotNames;
    int32_t mSnapshotCount = 0;
    // Module content lists, wiring nodes and lists, notifications, all browsers.
    // The file types a folder's list shows, and the types of the top-level modules whose ports the
    // wiring lists show.
    // (The types by their extensions: snapshot file, ensemble, instrument, macro, table file,
    // sample map, WAV, AIFF, SD2 and MIDI files.)
    static std::vector<std::string> ListTypes();
    static std::vector<int32_t> ListedModuleTypes();
    bool IsListedType(const std::string& extension) const;
    bool IsListedModule(const TSModul& module) const;
    // The listed top-level modules but the one given, in the top structure's order.
    std::vector<TSModul*> ListedModulesBeside(const TSModul* own) const;
    void ShowWiringRows(const char* portTitle, std::vector<browser::ListRow> rows);
    // A renamed port's row in the shown wiring list, when the list shows ports of its side (the
    // list of an output node, side 5, shows inputs).
    void ShowPortName(const void* port, const TSModul& module, int32_t listingSide, const std::string& name);
    std::vector<std::string> mListTypes = ListTypes();
    std::vector<int32_t> mListedModuleTypes = ListedModuleTypes();
    std::function<bool()> mIsShown;
    // Favourites, the Disks menu, remembered paths and volumes.
    void RegisterBrowser();
    void UnregisterBrowser();
    // The volumes and the favourites at the first load; true when the Disks tab was selected.
    bool LoadDisksAndFavorites();
    // Every browser that shows a favourite points its history at that favourite again (after the
    // shared favourites changed).
    static void RepointFavoriteHistories();
    // A root of the Home folder, or of a favourite or library folder outside the Disks tree, put in
    // its place in the Disks tree; the node there (null when it was not found).
    BrowserTreeControl::Node* RelocateIntoDisksTree(BrowserTreeControl::Node* node);
    bool DisksTreeShown() const;
    // A root of the Home folder, or of kind 7 while the Disks tab does not show the Disks tree.
    bool RootOutsideDisksTree(const BrowserTreeControl::Node* node) const;
    int32_t mFavoritesMagic = -1;
    bool mInDisksMenu = false;
    int32_t mShownFavorite = -1;
    int32_t mSeparatorEntry = -1;
    int32_t mAddEntry = -1;
    int32_t mRemoveEntry = -1;
};

// Every browser form, in the order they were made.
extern std::vector<BrowserFormCore*> gBrowsers;
// The copy of the Insert menu that the Modules tab shows.
extern std::vector<MenuEntry> gInsertMenuTree;
