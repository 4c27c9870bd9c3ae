// The tool windows that live as MDI children of the main window (the browser and the snapshot
// window): a form-library window over an MDI child that shows one tool form it does not own, and
// the form side that makes the window when it is first shown and forgets it when the window is
// destroyed. The form keeps its placement in the ensemble's current tool placements.
#pragma once

#include "BrowserFormCore.h"
#include "SnapshotFormCore.h"
#include "ControllerWindows.h"
#include "Form_KGL.h"
#include "ToolWindowProperties.h"
#include "Window_KGL_WIN32.h"
#include "Window_UIA_WIN32.h"

#include <cstdint>

class TTessorn;
class TWndProperty;
class ToolChildForm;

class ToolChildWindow : public QX::KGL::Window<QX::UIA::MDIChildWindow> {
public:
    using FormWindow = QX::KGL::Window<QX::UIA::MDIChildWindow>;

    // Auto-delete on; the form manager shows the form without owning it.
    ToolChildWindow(TTessorn* controller, ToolChildForm* form, const char* title, int32_t iconId);

    // The window inside the main window at the record's position (only the position); its size
    // follows the form. Then the icon.
    void Create(const TWndProperty& property);

    // On its end the form releases its pictures and fonts and forgets the window first.
    int handleEvent(int code, void* record) override;

private:
    TTessorn* mpController;
    ToolChildForm* mpForm;
    const char* mTitle;
    int32_t mIconId;
};

class ToolChildForm : public QX::KGL::Form {
public:
    explicit ToolChildForm(TTessorn& controller);
    // Destroys a window that still exists.
    ~ToolChildForm() override;

    // Makes the window at the current placement when showing and there is none; then shows or
    // hides it, and brings it to the front when showing.
    void ShowChild(bool show);
    bool IsChildShown() const;
    // Destroys the window.
    void CloseChild();
    // The window is being destroyed: the form keeps what it must, then forgets it.
    void WindowGone() {
        WindowGoing();
        mpWindow = nullptr;
    }
    ToolChildWindow* GetChildWindow() const { return mpWindow; }
    TTessorn& GetController() const { return mController; }

protected:
    // The window of this form, not yet created.
    virtual ToolChildWindow* MakeWindow() = 0;
    // The form's record in the current tool placements (null without an ensemble).
    virtual TWndProperty* CurrentRecord() const = 0;
    // The form's size when its record gives none.
    virtual QX::KGL::Size DefaultFormSize() const = 0;
    // A window was made for the form and placed (a new window after one was destroyed too).
    virtual void WindowMade() {}
    // The window is being destroyed and still exists.
    virtual void WindowGoing() {}
    // The window's position into the record (nothing without a window).
    void StoreChildPosition(TWndProperty& record) const;
    void TakeChildPosition(const TWndProperty& record);
    // The current tool placements of the attached ensemble (null without one).
    ScreenSetPlacements::ToolSet* CurrentTools() const;

private:
    TTessorn& mController;
    ToolChildWindow* mpWindow = nullptr;
};

// A tool form whose placement is the member Slot of a set of tool placements, seen by the
// controller through Interface: whether it is shown, closing it, its window, its record in the
// current placements, and its position and visibility into and out of a set.
template <class Record, Record ScreenSetPlacements::ToolSet::*Slot, class Interface>
class PlacedToolForm : public ToolChildForm, public Interface {
public:
    using ToolChildForm::ToolChildForm;

    bool IsShown() const override { return IsChildShown(); }
    void Close() override { CloseChild(); }
    void StorePlacement(ScreenSetPlacements::ToolSet& set) override {
        StoreChildPosition(set.*Slot);
        (set.*Slot).SetVisible(IsChildShown() ? 1 : 0);
    }
    void TakePlacement(const ScreenSetPlacements::ToolSet& set) override { TakeChildPosition(set.*Slot); }
    QX::UIA::WindowBase* GetWindow() const override { return GetChildWindow(); }

protected:
    TWndProperty* CurrentRecord() const override { return Own(CurrentTools()); }
    // The form's record in the current placements (null without an ensemble).
    Record* Own(ScreenSetPlacements::ToolSet* tools) const {
        return tools != nullptr ? &(tools->*Slot) : nullptr;
    }
};

// The browser (form 95) and the snapshot window (form 96): their content over the tool form's
// window handling.
// The browser reads its record from the settings store when it is made, restores the record's tab,
// split handle and column widths into a new window, stores them with its placement, and stores its
// state before its window goes.
class BrowserMainForm final
    : public PlacedToolForm<BrowserProperty, &ScreenSetPlacements::ToolSet::browser, IBrowserWindow> {
public:
    explicit BrowserMainForm(TTessorn& controller);

    // Showing rebuilds a shown folder tab: the folder may have changed while the window was hidden.
    void Show(bool show) override;
    void ShowWindow() override { Show(true); }
    // The controller stored the placement as the program quits: from then on, and at the close that
    // follows, the state is not stored again (the windows going do not count as closed by the user).
    void SetPlacementStored() override { mContent.SetClosing(); }
    void Close() override;
    void StorePlacement(ScreenSetPlacements::ToolSet& set) override;
    void ModuleSelected(TSModul* module) override { mContent.NotifyModuleSelected(module); }
    void ModuleDeselected(TSModul* module) override { mContent.NotifyModuleDeselected(module); }
    void ModuleRenamed(TSModul* module) override { mContent.NotifyModuleRenamed(module); }
    void StructureChanged(TSModul*) override { mContent.RefreshStructureTab(); }
    void InPortRenamed(TInPort* port) override { mContent.NotifyInPortRenamed(port); }
    void OutPortRenamed(TOutPort* port) override { mContent.NotifyOutPortRenamed(port); }

    // The Edit menu's structure commands and the Delete key go to the Struct tab first.
    int handleEvent(int code, void* record) override;
    void updateAppearance() override;
    void handleSizeChange(const QX::KGL::Size& oldSize) override;
    BrowserFormCore& GetContent() { return mContent; }

protected:
    ToolChildWindow* MakeWindow() override;
    // The record's form size, else the form's own.
    QX::KGL::Size DefaultFormSize() const override;
    void WindowMade() override;
    void WindowGoing() override;

private:
    BrowserFormCore mContent;
};

// The snapshot window keeps its own part of the placement: the form size, the width of the Name
// column, the shown instrument and the controller's link switch ("SnapShot WndProp " and
// "SnapShot ContentProp " in the settings).
class SnapshotMainForm final
    : public PlacedToolForm<SnapViewProperty, &ScreenSetPlacements::ToolSet::snapView, ISnapshotWindow> {
public:
    // Reads the window's settings into the current placement.
    explicit SnapshotMainForm(TTessorn& controller);

    bool IsShown() const override { return IsWindowShown(); }
    bool IsWindowShown() const { return IsChildShown(); }
    // Showing refreshes the whole window: the document may have changed while it was hidden. The
    // window made by the first show takes the current placement.
    void Show(bool show) override;
    void ShowWindow(int32_t /*how*/) override { Show(true); }
    // Quitting: the window's end stores nothing, then the window goes.
    void Close() override;
    void MarkClosing() { mClosing = true; }
    void SetPlacementStored() override { MarkClosing(); }
    void StorePlacement(ScreenSetPlacements::ToolSet& set) override { StoreProperty(set.snapView); }
    void TakePlacement(const ScreenSetPlacements::ToolSet& set) override { RestoreProperty(set.snapView); }
    // The window's position and size (when it exists) and whether it is shown; once a window took
    // the placement, also the Name column's width, the form size, the shown instrument's module id
    // (-1 none) and the link switch.
    void StoreProperty(SnapViewProperty& property) const;
    // With a window: its position, the form size (a size below the form's minimum is none the
    // window stored and is passed over), the Name column's width, the instrument of the module with
    // the stored id (the top structure's when that is no instrument), the link switch; then a full
    // refresh of a shown window.
    void RestoreProperty(const SnapViewProperty& property);
    // The current placement from and into the settings.
    void LoadSettings();
    void SaveSettings() const;
    QX::UIA::WindowBase* GetWindow() const override { return GetChildWindow(); }
    TInstr* GetInstrument() const override { return mContent.GetShownInstrument(); }
    void SetInstrument(TInstr* instrument) override { mContent.ShowInstrument(instrument); }
    void Update(int32_t what) override { mContent.Update(what); }
    void MarkDirty(int32_t bits) override { mContent.MarkDirty(bits); }

    // The timer's deferred refresh, the step keys and the delete key; a resized window gives the
    // form its size, not below the form's minimum.
    int handleEvent(int code, void* record) override;
    void updateAppearance() override;
    void handleSizeChange(const QX::KGL::Size& oldSize) override;
    SnapshotFormCore& GetContent() { return mContent; }

protected:
    ToolChildWindow* MakeWindow() override;
    QX::KGL::Size DefaultFormSize() const override { return {208, 420}; }
    // Unless quitting, the placement is stored and written first; the instrument is forgotten.
    void WindowGoing() override;

private:
    void FollowWindowSize();

    SnapshotFormCore mContent;
    bool mClosing = false;
    // A window took the placement: the form's column width, size and link are the placement's.
    bool mPropertyTaken = false;
};

class BrowserWindow final : public ToolChildWindow {
public:
    static constexpr int32_t kIconId = 7103;
    BrowserWindow(TTessorn* controller, BrowserMainForm* form)
        : ToolChildWindow(controller, form, "Browser", kIconId) {}
};

class SnapShotWindow final : public ToolChildWindow {
public:
    static constexpr int32_t kIconId = 7104;
    SnapShotWindow(TTessorn* controller, SnapshotMainForm* form)
        : ToolChildWindow(controller, form, "Snapshots", kIconId) {}
};
