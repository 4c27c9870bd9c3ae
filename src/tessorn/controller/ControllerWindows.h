// The tool windows as the main controller holds them: the toolbox, player and recorder boxes, the
// browser, the snapshot window, the properties window, the sample-map editor and the OSC window.
// The controller reaches each through its interface here; a window that the program has not made
// is null, and every controller service that concerns it then does nothing.
#pragma once

#include "ToolWindowProperties.h"

#include <cstdint>

class TAudioFileMap;
class TInPort;
class TInstr;
class TOutPort;
class TSModul;
namespace QX::KGL {
class FormManager;
}
namespace QX::UIA {
class WindowBase;
}

// What every tool window answers: whether it is shown, showing or hiding it, and closing it (after
// storing what it keeps, as the browser and the snapshot window do) before it is deleted.
class IToolWindow {
public:
    IToolWindow() = default;
    IToolWindow(const IToolWindow&) = delete;
    IToolWindow& operator=(const IToolWindow&) = delete;
    virtual ~IToolWindow() = default;

    virtual bool IsShown() const = 0;
    virtual void Show(bool show) = 0;
    virtual void Close() {}
    // Screen sets: the window stores its placement into its own record of the set, and takes the
    // placement of its record.
    virtual void StorePlacement(ScreenSetPlacements::ToolSet& set) { (void)set; }
    virtual void TakePlacement(const ScreenSetPlacements::ToolSet& set) { (void)set; }
    // The browser and the snapshot window: the placement is stored already, so closing does not
    // store it again.
    virtual void SetPlacementStored() {}
    // The window itself, as the owner of the dialogs opened from it (null: none).
    virtual QX::UIA::WindowBase* GetWindow() const { return nullptr; }
};

// The toolbox: clock, sync, tempo, MIDI learn and CPU displays, and its sample-rate list.
class IToolboxWindow : public IToolWindow {
public:
    virtual void UpdateDisplay() = 0;
};

// The snapshot window of one instrument.
class ISnapshotWindow : public IToolWindow {
public:
    // Shows the window (the argument is the window's own, passed on unchanged).
    virtual void ShowWindow(int32_t how) = 0;
    virtual TInstr* GetInstrument() const = 0;
    virtual void SetInstrument(TInstr* instrument) = 0;
    // Rebuilds the window (-1: everything).
    virtual void Update(int32_t what) = 0;
    // ORs bits into the refresh mask that the window's timer works off.
    virtual void MarkDirty(int32_t bits) = 0;
};

// The module browser.
class IBrowserWindow : public IToolWindow {
public:
    virtual void ShowWindow() = 0;
    virtual void ModuleSelected(TSModul* module) = 0;
    virtual void ModuleDeselected(TSModul* module) = 0;
    virtual void ModuleRenamed(TSModul* module) = 0;
    virtual void StructureChanged(TSModul* structure) = 0;
    virtual void InPortRenamed(TInPort* port) = 0;
    virtual void OutPortRenamed(TOutPort* port) = 0;
};

// The properties window of one module.
class IPropertiesWindow : public IToolWindow {
public:
    virtual TSModul* GetObject() const = 0;
    virtual void SetObject(TSModul* module) = 0;
    // Reads the shown module's properties anew.
    virtual void Reload() = 0;
    // The flag that the shown object was cleared (the window lost its module).
    virtual bool WasCleared() const = 0;
    virtual void ResetCleared() = 0;
    virtual void SetValue(int32_t value) = 0;
    // The container of a dialog opened from the window, closed when the window loses its object
    // (null: none).
    virtual void SetPopupContainer(QX::KGL::FormManager* container) { (void)container; }
};

// The sample-map editor.
class IMapEditorWindow : public IToolWindow {
public:
    // Shows the module's sample map (sampler modules only; others are ignored).
    virtual void SetModule(TSModul* module) = 0;
    // The editor's selected entry (-1: none).
    virtual void SetSelection(int32_t index) = 0;
    // The sample map shown, or null.
    virtual TAudioFileMap* GetMap() const = 0;
    // The shown map's selection or current entry changed: the editor pages follow.
    virtual void MapSelectionChanged() = 0;
};
