// The panel windows: the scrollable view of an instrument's panel window (PanelView, one
// instrument box: the instrument's own) and of the ensemble panel (EnsemblePanelView, the top
// structure's box and one box per instrument below it). Both are a PanelViewBase: the window view
// with the panel's context menus, its command handling, the deletion and duplication of selected
// controls and the insertion point for new controls (PanelWindowCore). Closing the window stores
// its placement into screen-set slot 0 of the module's holder, where the next opening finds it
// (also after the ensemble was saved and loaded again). The ensemble panel lays its boxes out in
// rows while the ensemble's automatic layout is on.
#pragma once

#include "EnsemblePanelLayout.h"
#include "PanelWindowCore.h"
#include "WindowView_WIN32.h"

#include <cstdint>
#include <vector>

class TEnsemble;

namespace QX::UIA {
class HMenu;
}

// The panel menu's lines into the popup: "Insert Instrument" becomes the submenu of the instrument
// library's files (ids 10000 to 11999, which the window view inserts) closed by "Open..." 3102.
void FillPanelMenu(QX::UIA::HMenu& menu, const std::vector<PanelMenuLine>& lines);

class PanelViewBase : public WindowView {
public:
    PanelViewBase(TSModul& module, TTessorn* controller, int32_t kind);
    ~PanelViewBase() override;

    // 0 for the ensemble panel, 1 for an instrument's panel window.
    int32_t GetKind() const { return mCore.GetKind(); }
    PanelWindowCore& GetCore() { return mCore; }

    virtual bool SetInsertPoint(const TPoint& point);
    virtual bool SelectPanelModule(const TPoint& point);
    virtual bool OpenPanelStructure();
    virtual bool PanelMenu(const TPoint& point);
    bool SelectionMenu(const TPoint& point) override;
    virtual void Relayout() {}
    virtual void ToggleLock();
    virtual void OnLockChanged() {}
    bool DeleteSelectedControls();
    bool DuplicateSelectedControls();

    // The child's control leaves the form; the view stays (its record deletes it).
    void RemoveChild(TessornKGLControlBase* child, bool redraw) override { mCore.RemoveChild(child, redraw); }
    // The window view's commands win; then the panel's.
    bool HandleCommand(int32_t id, int32_t phase, int32_t* value) override;
    // A control's own Delete is carried out after the event that asked for it.
    int handleEvent(int code, void* record) override;
    void OnRightPress(QX::UIA::MouseButtonEvent& event) override;
    bool OnLeftPress(QX::UIA::MouseButtonEvent& event) override;
    bool OnDoubleClick(QX::UIA::MouseButtonEvent& event) override;
    bool ViewMenu(const TPoint& point) override { return PanelMenu(point); }
    // Closing stores the window's placement into screen-set slot 0 of the module's holder.
    void OnWindowClosing() override;
    void OnPanelLockChanged() override { OnLockChanged(); }

protected:
    // Builds the popup of the lines and tracks it at the content point; the chosen id (0 none).
    virtual int32_t ShowMenuLines(const std::vector<PanelMenuLine>& lines, const TPoint& point);

private:
    PanelWindowCore mCore;
};

// An instrument's panel window: every child (the instrument's own box) sits at (4, 4).
class PanelView : public PanelViewBase {
public:
    PanelView(TSModul& module, TTessorn* controller);
    void AddChild(TessornKGLControlBase* child, bool redraw) override;
    // Locked: the box goes back to (4, 4), the pane to (0, 0), and the content is fitted again.
    void OnLockChanged() override;
};

// The ensemble panel of the top structure. While the ensemble's automatic layout is on, its
// boxes stand in rows (EnsemblePanelLayout): the container operations, the drags of boxes and the
// geometry requests go through the layout.
class EnsemblePanelView : public PanelViewBase {
public:
    // Commands the ensemble panel answers itself before the panel's handler.
    static constexpr int32_t kSwallowedFirst = 1554;
    static constexpr int32_t kSwallowedLast = 1556;

    EnsemblePanelView(TSModul& module, TTessorn* controller);
    ~EnsemblePanelView() override;

    // The view hooks' layout operation: the open ensemble panel of the ensemble follows its
    // automatic layout flag (switching, or rebuilding the rows from the stored places).
    static void ApplyLayout(TEnsemble& ensemble);
    // The open ensemble panel of the ensemble; null when none is open.
    static EnsemblePanelView* Of(const TEnsemble& ensemble);
    void SetAutomaticLayout(bool on) { mLayout.SetAutomaticLayout(on); }
    EnsemblePanelLayout& GetLayout() { return mLayout; }

    void AddChild(TessornKGLControlBase* child, bool redraw) override;
    void RemoveChild(TessornKGLControlBase* child, bool redraw) override;
    void SetChildRect(TessornKGLControlBase* view, const TArea& rect, bool redraw) override;
    void MoveSelected(const TPoint& offset, bool snap) override;
    void EndDrag() override;
    void RequestLayout() override;
    bool ContentChanged() override;
    void FitContent() override;
    void Relayout() override;
    void OnShown() override;
    bool SetInsertPoint(const TPoint& point) override;
    // A press inside an instrument box makes its module the selected object and its instrument
    // the current one.
    bool SelectPanelModule(const TPoint& point) override;
    bool HandleCommand(int32_t id, int32_t phase, int32_t* value) override;
    // Dragged files (event 1300 asks, 1301 drops) that hold ensemble or instrument files are taken:
    // the drop point becomes the insertion point; the first ensemble file is opened, else every
    // instrument file is inserted into the top structure.
    int handleEvent(int code, void* record) override;

private:
    bool HandleFileDrop(int code, QX::UIA::DragDropEvent& drag);

    EnsemblePanelLayout mLayout;
};

// Installs the ensemble panel's layout operation into the model's view hooks. Runs at the
// program's start; again changes nothing.
void InstallEnsemblePanelHooks();
