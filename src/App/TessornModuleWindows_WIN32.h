// The program's panel and structure windows of modules, as the main controller reaches them
// (IModuleWindows): each open window is a TessornWindow inside the main window hosting a
// view of the module (a panel window's PanelView or EnsemblePanelView with its instrument boxes; a
// structure window's StructView or, for the top structure, EnsembleStructView with the boxes of
// the structure's modules), titled with the module's name followed by " - Panel" or
// " - Structure", with icon 7101 (panel) or 7102 (structure). Opening an open window brings it to
// the front. A window the user closes leaves the list by itself.
#pragma once

#include "ModuleWindows.h"

#include <map>
#include <utility>

class TTessorn;
class WindowViewHost;

class TessornModuleWindows final : public IModuleWindows {
public:
    static constexpr int32_t kPanelIcon = 7101;
    static constexpr int32_t kStructureIcon = 7102;

    explicit TessornModuleWindows(TTessorn& controller);
    // Destroys the windows still open.
    ~TessornModuleWindows() override;

    int32_t OpeningStamp(TSModul& module, ModuleWindowKind kind) const override;
    void Open(TSModul& module, ModuleWindowKind kind, int32_t slot) override;
    void Close(TSModul& module, ModuleWindowKind kind) override;
    void BringToFront(TSModul& module, ModuleWindowKind kind) override;
    void StorePlacement(TSModul& module, ModuleWindowKind kind, TWndProperty& record) override;
    void ApplyPlacement(TSModul& module, ModuleWindowKind kind, const TWndProperty& record,
                        bool flag) override;
    // Panel windows are titled with the module's name followed by " - Panel", structure windows
    // followed by " - Structure".
    void UpdateTitle(TSModul& module, ModuleWindowKind kind) override;

    // The open window's view (null when the window is not open).
    WindowViewHost* Find(TSModul& module, ModuleWindowKind kind) const;

private:
    template <class Base> class ModuleView;
    using Key = std::pair<TSModul*, ModuleWindowKind>;

    TTessorn& mController;
    std::map<Key, WindowViewHost*> mViews;
};
