// The windows that belong to modules: the panel window of an instrument and the structure window of
// an instrument or macro. The panel and structure editors own them; the module tree's walks (close,
// bring to front, screen sets) reach them through this interface, which the main controller holds.
// Without one every window counts as closed and nothing opens.
#pragma once

#include <cstdint>

class TSModul;
class TWndProperty;

enum class ModuleWindowKind : int32_t { kPanel, kStructure };

class IModuleWindows {
public:
    IModuleWindows() = default;
    IModuleWindows(const IModuleWindows&) = delete;
    IModuleWindows& operator=(const IModuleWindows&) = delete;
    virtual ~IModuleWindows() = default;

    // The open window's activation number (larger: brought to the front later); 0 when the
    // window is not open.
    virtual int32_t OpeningStamp(TSModul& module, ModuleWindowKind kind) const = 0;
    // Opens the window at the placement of the screen-set slot (0: the window's own placement).
    virtual void Open(TSModul& module, ModuleWindowKind kind, int32_t slot) = 0;
    virtual void Close(TSModul& module, ModuleWindowKind kind) = 0;
    virtual void BringToFront(TSModul& module, ModuleWindowKind kind) = 0;
    // The open window's placement into the record, and a stored record's placement into the open
    // window (flag: passed on from the recall).
    virtual void StorePlacement(TSModul& module, ModuleWindowKind kind, TWndProperty& record) = 0;
    virtual void ApplyPlacement(TSModul& module, ModuleWindowKind kind, const TWndProperty& record,
                                bool flag) = 0;
    // The open window takes its title anew from the module.
    virtual void UpdateTitle(TSModul& module, ModuleWindowKind kind) { (void)module, (void)kind; }
};

// The placement a window of the module opens at: record 0 of the current group, which takes a
// stored record of slot `slot` first, or the default placement when it was never stored. Null when
// the module has no such window.
TWndProperty* OpeningPlacement(TSModul& module, ModuleWindowKind kind, int32_t slot);
// The module's open panel and structure windows close (a module that goes away).
void CloseModuleWindows(TSModul& module);
