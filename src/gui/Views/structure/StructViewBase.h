// StructViewBase: the content of a structure window, the scrollable view of one instrument's, one
// macro's or the ensemble's top structure. Its children are the boxes of the structure's modules
// (each holding its port boxes) and the wires between them. It adds to the window-view core the
// commands on the selection (cut, copy, paste, duplicate, delete, select all, mute and mono), the
// background and selection menus, the clicks on the empty background (which also set the
// structure's insert point), the drops of instrument and macro files and of module types, and the
// deletions that wait until the event that asked for them has been handled. Every edit is one
// undoable command or undo group of the ensemble's UndoManager.
//
// StructView (an instrument's or a macro's structure) and EnsembleStructView (the ensemble's top
// structure) are the two windows (StructView.h). The Windows program hosts them in its MDI child
// windows; the module model reaches the open window of a structure through the view hooks
// (StructureViewHooks.h). UI thread only.
#pragma once

#include "StructureView.h"
#include "TArea.h"
#include "WindowViewCore.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class BaseCommand;
class TEnsemble;
class TInPort;
class TOutPort;
class TSModul;
class TTessorn;
class TWndProperty;

namespace QX::GP {
class FileName;
}
namespace QX::KGL {
class PopupMenu;
}
namespace QX::UIA {
class EventTarget;
}

class StructViewBase : public WindowViewCore, public StructureView {
public:
    // The form's and its scrolling pane's background.
    static constexpr uint32_t kBackground = 0xFF38464Eu;
    // Where a structure's boxes go that nothing else places, and the step of every paste and of
    // each further module type of one drop.
    static constexpr int32_t kDropStep = 4;

    // Commands of the structure windows.
    enum Command : int32_t {
        kSaveAs = 1500,
        kCut = 1550,
        kCopy = 1551,
        kPaste = 1552,
        kDelete = 1553,
        kSelectAll = 1554,
        kMuteUnmute = 1555,
        kMonoPoly = 1556,
        kDuplicate = 1561,
        kUnmuteSelection = 1562,
        kMuteSelection = 1563,
        kSetSelectionToPoly = 1564,
        kSetSelectionToMono = 1565,
        kProperties = 3003,
        kShowPanel = 3020,
        kShowInStructure = 3022,
        kShowPanel2 = 3100,
        kOpenMacro = 3101,
        kOpenInstrument = 3102,
        kSetProtected = 3104,
        kSetUnprotected = 3105,
    };
    // The first id of the submenus of the window's popup menus.
    static constexpr int32_t kFirstSubmenuId = 1000;
    // The messages.
    static constexpr int32_t kAudioTerminalMessage = 20029;
    // The bits of a box's menu flags that offer mute and mono.
    static constexpr int32_t kOffersMute = 0x20;
    static constexpr int32_t kOffersMono = 0x40;

    // One line of a structure menu: a command, a separator (id kSeparator), or a submenu with its
    // own lines (the insert catalogue).
    struct MenuLine {
        static constexpr int32_t kSeparator = -1;
        std::string text;
        int32_t id = kSeparator;
        std::vector<MenuLine> submenu;
    };

    // The structure (not owned); the controller may be null (then nothing reaches the program's
    // windows, dialogs or audio switch).
    StructViewBase(TSModul& structure, TTessorn* controller);
    // Drops the pending wire deletions; the boxes and wires go with the form.
    ~StructViewBase() override;

    // The open structure window of the structure; null when none is open.
    static StructViewBase* Of(const TSModul& structure);
    TSModul& GetStructure() const { return GetModule(); }
    // Whether the structure is the ensemble's top structure.
    bool IsTopStructure() const;

    // ---- commands ----
    // Phase 0 executes, 1 answers enabled, 2 checked (always 0 here); true for the ids of the
    // table of structure commands and for those the window-view core takes.
    bool HandleCommand(int32_t id, int32_t phase, int32_t* value) override;
    void CopySelection();
    void CutSelection();
    void DeleteSelection();
    void DuplicateSelection();
    bool CanPaste() const;
    void PasteClipboard();
    void SelectAll();
    void ShowInParentStructure();
    void ShowPanel();
    void OpenMacroFile();
    void OpenInstrumentFile();
    bool CanUnmuteSelection() const;
    bool CanMuteSelection() const;
    bool CanSetSelectionToPoly() const;
    bool CanSetSelectionToMono() const;

    // ---- events ----
    // The window-view core's handling, then the deferred wire deletions and module deletions (with
    // one processing update when any ran), then, for an event the core left, the drops.
    int handleEvent(int code, void* record) override;
    // Deletes the requested wires, each as its own step "Delete Wire"; true when any was requested.
    bool FlushPendingWireDeletes();
    // The deletion that Cut or Delete asked for; true when anything was deleted.
    bool FlushPendingDelete();
    // A wire's own menu asks for its deletion after the current event.
    void AddPendingWireDelete(TInPort* input, TOutPort* output);
    void QueueWireDeletion(TInPort* input, TOutPort* output) override { AddPendingWireDelete(input, output); }
    // The boxes and wires are the window's children.
    TessornKGLControlContainer& GetBoxContainer() override { return *this; }
    const std::vector<std::pair<TInPort*, TOutPort*>>& GetPendingWireDeletes() const { return mPendingWires; }

    // ---- the background and the selection ----
    // The insert point goes to the point (view coordinates), snapped; a right press.
    bool OnBackgroundRightPress(const TPoint& point);
    // A left press on the empty background: insert point, CPU-display switch with Alt, the
    // structure becomes the selected object and its instrument the current one.
    bool OnBackgroundClick(const TPoint& point, bool alt);
    bool OnBackgroundDoubleClick(const TPoint& point);
    // The background menu and the menu of a selection of two or more boxes at a content point.
    virtual bool ShowBackgroundMenu(const TPoint& point);
    bool ShowSelectionMenu(const TPoint& point);
    // A moved box enters the pending move step with its module's structure position.
    bool AddMovedChild(TessornKGLControlBase* box);

    // The lines of the menus (what ShowBackgroundMenu and ShowSelectionMenu show).
    virtual std::vector<MenuLine> BackgroundMenuLines() const;
    static std::vector<MenuLine> SelectionMenuLines();

    // The insert point of the structure (content coordinates) from a view point: the point moved by
    // the scroll offset, snapped.
    TPoint SnappedContentPoint(const TPoint& viewPoint) const;
    // Where the next module inserted, dropped or pasted into the structure goes.
    static TPoint InsertPointOf(const TSModul& structure);

    // ---- the window ----
    // Stores the hosting window's placement into record 0 of the structure's current bank.
    void OnWindowClosing() override;
    // Makes the boxes of the structure's visible children and their wires through the structure's
    // view data (ModViewWithStructureData::PopulateWindow), which this window is attached to while it
    // exists.
    void CreateChildViews();
    // Makes the box of one child through its view data (ModViewData::CreateView).
    void CreateChildView(TSModul& child);
    // The box of the child in this window (its view data's box); null when it has none here.
    TessornKGLControlBase* FindBoxOf(const TSModul& child) const;

    // The menu flags of a child's box (kOffersMute, kOffersMono); until set, every box offers both.
    using MenuFlagsQuery = int32_t (*)(TSModul& child);
    static void SetMenuFlagsQuery(MenuFlagsQuery query);
    // The insert catalogue's submenus as menu lines ("Insert Module", "Insert Macro", "Insert
    // Instrument"; with instrumentsOnly the lines of "Insert Instrument" alone); until set, none.
    using CatalogueMaker = std::vector<MenuLine> (*)(bool instrumentsOnly);
    static void SetInsertCatalogue(CatalogueMaker maker);
    static std::vector<MenuLine> InsertCatalogueLines(bool instrumentsOnly);
    // The command that makes a module mono or polyphonic; until set, the mono operations do nothing.
    using MonoCommandMaker = std::unique_ptr<BaseCommand> (*)(TSModul& module, bool mono);
    static void SetMonoCommandMaker(MonoCommandMaker maker);
    static std::unique_ptr<BaseCommand> MakeMonoCommand(TSModul& module, bool mono);
    // The last used folder of macro (or instrument) files, which the open dialogs start in and
    // remember (none: the dialogs start where they like and nothing is remembered).
    using FolderQuery = QX::GP::FileName* (*)(bool macros);
    static void SetFileFolders(FolderQuery folders);

    // ---- the core's hooks ----
    void OnRightPress(QX::UIA::MouseButtonEvent& event) override;
    bool OnLeftPress(QX::UIA::MouseButtonEvent& event) override;
    bool OnDoubleClick(QX::UIA::MouseButtonEvent& event) override;
    bool ViewMenu(const TPoint& point) override { return ShowBackgroundMenu(point); }
    bool SelectionMenu(const TPoint& point) override { return ShowSelectionMenu(point); }
    bool RecordMovedChild(TessornKGLControlBase* view) override { return AddMovedChild(view); }

protected:
    // Shows the lines at a content point and answers the chosen id (-1 for none); the window's own
    // command handler enables them. Here submenus' entries follow their caption in one menu.
    virtual int32_t ShowMenuLines(const std::vector<MenuLine>& lines, const TPoint& point);
    // The drops of files and module types (events 1300 and 1301); 1 when taken.
    int HandleDrop(int code, void* record);
    // What a drag that this window accepts names as its target (the hosting window).
    virtual QX::UIA::EventTarget* GetDropTarget() { return nullptr; }

private:
    std::vector<std::pair<TInPort*, TOutPort*>> mPendingWires;
};

// ---- operations on a structure, shared with the other windows ----

// Message 20029 and true when a selected child is an Audio In or Audio Out.
bool SelectionHasAudioTerminal(TSModul& structure);
// Writes the selection with its wires into the ensemble's structure clipboard; throws what failed
// (the clipboard is emptied then). Audio stops meanwhile.
void CopySelectionToClipboard(TSModul& structure, TTessorn* controller);
// Whether the ensemble's structure clipboard can be pasted into the structure (only instruments
// into the top structure).
bool CanPasteInto(const TSModul& structure);
// Pastes the structure clipboard into the structure at its insert point; a failed read empties
// the clipboard with its message. Audio stops meanwhile.
void PasteClipboardInto(TSModul& structure, TTessorn* controller);
// "Duplicate" of the selection.
void DuplicateSelectionOf(TSModul& structure, TTessorn* controller);
// Deletes the selected children and the selected wires of the others as the step "Delete
// Modules/Wires"; true when anything was deleted.
bool DeleteSelectedModulesAndWires(TSModul& structure, TTessorn* controller);
// Takes the selected children (but Voice Spreaders) out of the processing, one command each.
void DequeueSelectedModules(TSModul& structure);
// The mute and mono commands of the selection, one undo group each.
void ToggleMuteOfSelection(TSModul& structure);
void UnmuteSelection(TSModul& structure);
void MuteSelection(TSModul& structure);
void ToggleMonoOfSelection(TSModul& structure);
void SetSelectionToPoly(TSModul& structure);
void SetSelectionToMono(TSModul& structure);
