// The structure-editor side of a module: where its box sits in its parent's structure, whether it
// is shown there, and the box while the parent's structure window is open. An instrument or macro
// also keeps its own structure window, that window's placements per screen set and the point
// where the next inserted module goes. Both are written with the module (the view record of the
// module record) and read back.
//
// The boxes, port views and wire views belong to the structure editor, which the model reaches
// only through ModuleViewHooks (ViewCommands.h); the structure window itself is opened and closed
// through the controller's module windows (ModuleWindows.h). Without them the data is kept and
// nothing is shown.
#pragma once

#include "TArea.h"
#include "WndProperty.h"

#include <cstdint>

class ModView;
class StructureView;
class TInOut;
class TSModul;

class ModViewData {
public:
    static constexpr std::int32_t kVersion = 1;

    // Visible, rectangle 0, no box.
    explicit ModViewData(TSModul* module);
    ModViewData(const ModViewData&) = delete;
    ModViewData& operator=(const ModViewData&) = delete;
    virtual ~ModViewData() = default;

    // A ModViewWithStructureData for a macro or instrument (panel kind 9 or 10), a plain
    // ModViewData for every other module; null without a module.
    static ModViewData* Create(TSModul* module);

    // The child's box is made in this structure's open window (nothing here: only a structure has
    // children and a window).
    virtual void CreateChildView(ModViewData& child) { (void)child; }

    virtual void Write(TInOut& stream) const;
    // `recordVersion` is the version of the module record being read.
    virtual void Read(TInOut& stream, std::int32_t recordVersion);

    TSModul* GetModule() const { return mpModule; }
    ModView* GetView() const { return mpView; }
    bool IsVisible() const { return mVisible != 0; }
    void SetVisible(bool visible) { mVisible = visible ? 1 : 0; }
    const TArea& GetArea() const { return mArea; }
    // The version of the record as last read.
    std::int32_t GetVersion() const { return mVersion; }

    // Stores the box rectangle; with moveView a box that exists moves there too.
    void SetArea(const TArea& area, bool moveView);
    // Passes the redraw code to the box (0: every flag); the box's answer, 0 without a box.
    std::int32_t UpdateView(std::int32_t code);
    // Makes the module's box in the structure view: nothing for a Voice Spreader, an invisible
    // module or one whose box exists. The box takes the stored rectangle, its port views and the
    // views of its wires, and draws itself whole.
    void CreateView(StructureView& view);
    // The box makes the port views it lacks and places them again (after a port change).
    void RebuildPortViews();
    // The box makes the views of its wires that are missing in the parent's open window.
    void CreateWireViews();
    // Asks the parent's structure data to make this module's box (only while that window is open).
    void ShowInParentWindow();
    // Takes the box out of its window, which deletes it (and through DetachViews forgets it here).
    void RemoveView();
    // Called by the box when it leaves its window: the views of the module's wires go, and the box
    // is forgotten.
    void DetachViews();
    // The box lays itself out again.
    void RefreshView();

    // The box's own link, set by CreateView and cleared by DetachViews; a box made elsewhere (a
    // provisional box of a drag) registers here too.
    void SetView(ModView* view) { mpView = view; }

    TSModul* mpModule;
    std::int32_t mVersion = 0;
    std::int32_t mVisible = 1;
    TArea mArea;
    ModView* mpView = nullptr;
};

// The structure-view data of an instrument or macro: the box, then the structure's window records
// per screen set, the structure picture option and one word.
class ModViewWithStructureData : public ModViewData {
public:
    static constexpr std::int32_t kVersion = 4;
    static constexpr int kScreenSets = 2;
    static constexpr int kWindows = 9;
    // Where the first module inserted into a structure goes.
    static constexpr TPoint kDefaultInsertPoint{8, 8};

    explicit ModViewWithStructureData(TSModul* module);

    void CreateChildView(ModViewData& child) override;
    void Write(TInOut& stream) const override;
    void Read(TInOut& stream, std::int32_t recordVersion) override;

    // --- The structure window ---

    // Opens the structure window at the placement of record n (0: its working placement), or
    // brings it to the top when it is open.
    void OpenWindow(std::int32_t n);
    // Destroys the open window with its view.
    void CloseWindow();
    // The structure window's view registers here when it is made for this structure (then
    // PopulateWindow fills it) and unregisters when it goes.
    void AttachWindow(StructureView* view) { mpWindowView = view; }
    void DetachWindow() { mpWindowView = nullptr; }
    StructureView* GetWindowView() const { return mpWindowView; }
    bool IsWindowOpen() const { return mpWindowView != nullptr; }
    // The boxes of the visible children in the open window, then every drawn wire placed between
    // its two port views. Boxes that exist stay.
    void PopulateWindow();
    // Record n of the current bank: the open window's placement; a closed window keeps a stored
    // record, else takes a stored record 0 or the default placement. Then extra value 0, stored.
    void StoreWindowProperty(std::int32_t n);
    // Applies record n to the open window (flag passed on).
    void ApplyWindowProperty(std::int32_t n, bool flag);
    // The open window's title becomes "<name> - Structure".
    void SetTitle();
    // Record n of the bank that the ensemble's window-property group selects; null when n is not a
    // record.
    TWndProperty* WindowRecord(std::int32_t n);

    // --- Insert point and box picture ---

    void SetInsertPoint(TPoint point) { mInsertPoint = point; }
    TPoint GetInsertPoint() const { return mInsertPoint; }
    // A changed value is stored and the box is told (update code 4); false when it was that already.
    bool SetBoxPictureValue(std::int32_t value);
    std::int32_t GetBoxPictureValue() const { return mPictureOption; }
    // Stores the value without telling the box (its caller does); false when it was that already.
    bool SetIconIndex(std::int32_t index) {
        if (mPictureOption == index) return false;
        mPictureOption = index;
        return true;
    }

    // The union of the non-empty box rectangles of the children other than `excluded`, moved so
    // that its corner lies at the smaller of its own and the excluded child's corner; empty when no
    // other child has a box.
    TArea GetChildrenBounds(const TSModul* excluded) const;

    // The structure lock: a stored word that keeps the structure's window closed; the panels'
    // commands that open the structure are disabled while it is set.
    bool IsStructureLocked() const { return mWord != 0; }

    std::int32_t mStructureVersion = 0;
    StructureView* mpWindowView = nullptr;
    TWndProperty mWindows[kScreenSets][kWindows];
    TPoint mInsertPoint = kDefaultInsertPoint;
    // The box picture value (the frame index of the structure icon).
    std::int32_t mPictureOption = 0;
    // The structure lock word, kept as read and written back unchanged.
    std::int32_t mWord = 0;
};

// A new view data object of the kind the module's type has (ModViewData::Create).
ModViewData* CreateModViewData(TSModul& module);
