// What the panel windows (the ensemble panel and an instrument's panel window) add to the window
// view, apart from the platform window: the menus of the empty panel and of a selection of
// controls as lists of lines, the panel's command handling, the deletion and duplication of the
// selected controls, the panel lock and the insertion point for new controls. The Windows panel
// views (PanelViewBase and its two kinds) hold one and show its menus. UI thread only.
#pragma once

#include "TArea.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TEnsemble;
class TInstr;
class TSModul;
class TessornKGLControlBase;
class WindowViewCore;

// One line of a panel menu: a command, a separator (id -1), or the place of the "Insert
// Instrument" submenu (the instrument library and "Open...").
struct PanelMenuLine {
    static constexpr int32_t kSeparator = -1;
    static constexpr int32_t kInsertInstrumentMenu = -2;
    std::string text;
    int32_t id = kSeparator;
};

class PanelWindowCore {
public:
    // The two kinds of panel window.
    static constexpr int32_t kEnsemblePanel = 0;
    static constexpr int32_t kInstrumentPanel = 1;
    // The container margins of a panel window.
    static constexpr int32_t kMargin = 4;
    // The background of the form and its scroll pane.
    static constexpr uint32_t kBackground = 0xff282d32u;
    // Command ids the panel handles.
    enum Command : int32_t {
        kCut = 1550,
        kCopy = 1551,
        kPaste = 1552,
        kDelete = 1553,
        kSelectAll = 1554,
        kDuplicate = 1561,
        kSaveAs = 1500,
        kSetToDefault = 1227,
        kMidiLearn = 1228,
        kAutomaticLayout = 1353,
        kToggleLock = 3002,
        kProperties = 3003,
        kStructure = 3021,
        kStructure2 = 3100,
        kParentPanel = 3022,
        kOpenInstrument = 3102,
        kSnapshots = 3103,
        kProtect = 3104,
        kUnprotect = 3105,
        kLockPanel = 3106,
        kMute = 4009,
        kSolo = 4010,
    };

    // Shows the lines at a content point (negative: at the mouse); answers the chosen id, 0 for none.
    using MenuShower = std::function<int32_t(const std::vector<PanelMenuLine>& lines, const TPoint& point)>;

    PanelWindowCore(WindowViewCore& view, int32_t kind, MenuShower shower);

    int32_t GetKind() const { return mKind; }
    TSModul& GetModule() const;

    // The menus' lines.
    static std::vector<PanelMenuLine> EnsemblePanelMenuLines(bool ensembleProtected);
    static std::vector<PanelMenuLine> InstrumentPanelMenuLines(bool panelLocked);
    static std::vector<PanelMenuLine> SelectionMenuLines(bool editable);

    // The menu of the empty panel (the instrument's own for an instrument's window) and of a
    // selection; the chosen command is carried out. True when a menu was shown.
    bool PanelMenu(const TPoint& point);
    bool SelectionMenu(const TPoint& point);
    // Whether controls may be deleted and duplicated: the ensemble panel while the ensemble is not
    // protected, an instrument's window while its panel is not locked.
    bool IsEditingAllowed() const;

    // Phase 0 executes, 1 answers enabled (preset 1), 2 checked (preset 0); false for ids the
    // panel does not know.
    bool HandleCommand(int32_t id, int32_t phase, int32_t* value);

    // The view point, made a content point and snapped to the grid, becomes where controls
    // inserted into the window's module go.
    bool SetInsertPoint(const TPoint& viewPoint);
    bool SelectPanelModule(const TPoint& viewPoint);
    bool OpenPanelStructure();
    // Answers whether anything was selected. An instrument's box selected alone deletes the
    // instrument as the step "Delete Instrument": on the ensemble panel at once, from the
    // instrument's own window after the event (the window goes with it, DeletePendingInstrument).
    bool DeleteSelectedControls();
    // Deletes the instrument module with its boxes and windows as one undoable step "Delete
    // Instrument"; nothing for the top structure or a module that is no instrument.
    static void DeleteInstrument(TSModul& instrument);
    // The instrument a window asked to delete (TEnsemble::SetInstrumentToDelete), when it is still
    // in the ensemble; the request is cleared either way. Runs outside the window's events.
    static void DeletePendingInstrument(TEnsemble& ensemble);
    bool DuplicateSelectedControls();
    void ToggleLock();
    // "Open Instrument": the chosen instrument file is opened into the window's module.
    void OpenInstrumentFile();

    // Takes the child out of the window's container and its control off the form without deleting
    // it: a panel's views belong to their records, which delete them.
    void RemoveChild(TessornKGLControlBase* child, bool redraw);

    // The instrument the commands act on: the window's own, on the ensemble panel the current one.
    TInstr* CommandInstrument() const;
    // Set while the left mouse button is held (Delete and Duplicate wait).
    void SetLeftButtonDown(bool down) { mLeftButtonDown = down; }

private:
    bool IsEnsembleProtected() const;
    bool SelectionHoldsValueControl() const;
    bool EditGuard() const;
    std::vector<TSModul*> CollectSelected() const;

    WindowViewCore& mView;
    int32_t mKind;
    MenuShower mShower;
    bool mLeftButtonDown = false;
};
