// The scrollable view that fills a panel or structure window: the window-view core (its children,
// selection, moves, fit, hints and commands, WindowViewCore) in the MDI child window that hosts it.
// An owner opens the window in this order: construct the view, CreateWindow, add the child views,
// RestoreWindow with the placement, SetWindowIcon, RaiseWindow, ShowCreatedWindow. The window owns the view
// and deletes it when the platform window is destroyed; the view never deletes the window. Without
// a window every window operation does nothing (and answers false or 0).
//
// The panel views (PanelViewBase) derive from WindowView; the structure windows are their
// platform-neutral views (StructView, EnsembleStructView) hosted the same way (HostedView). The
// hosting window and the module windows' list hold either as its WindowViewHost. What such a view
// fills in: OnRightPress (required), OnLeftPress, OnDoubleClick, ViewMenu and
// SelectionMenu (its menus, through TrackPopupMenu), CanFrameSelect, RecordMovedChild (true, with
// its own entry in the move command, makes a drag one undo step "Move Module"), OnShown, and
// HandleCommand for its commands (falling back on this one). A structure view's wire drag carries a
// WireDragData in the "Tessorn::Wire" format, which this view draws (DrawWireTo); the view hooks'
// scroll of a structure or panel move reaches the view as ScrollContent; the view's redrawAll (and
// with it OnWindowClosing) runs while the hosting window is destroyed and still exists.
#pragma once

#include "WindowViewCore.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// The view's CreateWindow is its own operation, not the platform's macro of that name.
#ifdef CreateWindow
#undef CreateWindow
#endif

namespace QX::UIA {
class DeviceContext;
}

class TTessorn;
class TWndProperty;
class TessornWindow;

namespace QX::KGL {
class PopupMenu;
}

// The platform window's part of a hosted view: the MDI child window (TessornWindow) and what the
// window-view core asks of it. HostedView joins it to a view core; the host reaches the view as
// View().
class WindowViewHost {
public:
    WindowViewHost(const WindowViewHost&) = delete;
    WindowViewHost& operator=(const WindowViewHost&) = delete;
    virtual ~WindowViewHost();

    WindowViewCore& View() const { return mView; }

    // Raises the opening count, makes the hosting window (once), adds the form to its form
    // manager and gives the window the controller's activation counter plus one (the counter
    // follows).
    void CreateWindow();
    // Switches the content's auto-fit on and fits it, then creates the platform window inside the
    // main window at the record's position, with the record's size when the record has one,
    // scrolled to the record rectangle's top-left; the form takes the client size as its view size.
    void RestoreWindow(const TWndProperty& property);
    // Shows the window, lowers the opening count, then the view's OnShown.
    void ShowCreatedWindow();
    void SetWindowIcon(int32_t resourceId);
    // The panels' name for SetWindowIcon: the show mode of a window is the icon resource of its kind
    // (7101 panel windows, 7102 structure windows).
    void ShowWindowMode(int32_t mode) { SetWindowIcon(mode); }
    void SetTitle(const std::string& text);
    const std::string& GetTitle() const { return mTitle; }
    // The window's placement from and into a record (TessornWindow::ApplyPlacement, StorePlacement).
    void ApplyWindowProperty(const TWndProperty& property);
    void StoreWindowProperty(TWndProperty& property) const;
    // Destroys the platform window, which deletes window and view.
    void DestroyWindow();
    bool RaiseWindow();
    int32_t GetActivationNumber() const;
    // Called by the hosting window after it painted: the selection frame and the dragged wire
    // again, which the paint covered.
    virtual void DrawOverlays(QX::UIA::DeviceContext* dc);
    // The hosting window is gone (it deletes the view right after).
    void ForgetWindow() { mpWindow = nullptr; }

    TessornWindow* GetWindow() const { return mpWindow; }
    // While above 0 the window is being opened (the panel views skip their layout work).
    int32_t GetOpeningCount() const { return mOpeningCount; }

protected:
    explicit WindowViewHost(WindowViewCore& view) : mView(view) {}

    // What the view core asks of the platform window (HostedView passes its hooks here).
    void InvertFigureOnWindow(const TPoint* points, int32_t count, bool closed);
    int32_t TrackMenuOnWindow(QX::UIA::HPopupMenu* menu, TessornCmdHandler* target,
                              const TPoint* screenPoint);
    // The window's menu of the form library menu's items (text and shortcut caption, id, check
    // mark, separators, submenus).
    int32_t TrackMenuOnWindow(QX::KGL::PopupMenu* menu, TessornCmdHandler* target, const TPoint* screenPoint);
    // The window's menu of the lines, their sub-menus nested.
    int32_t TrackMenuTreeOnWindow(const std::vector<ViewMenuLine>& lines, TessornCmdHandler* target,
                                  const TPoint* screenPoint);
    static int32_t MouseButtonsDown();
    static bool IsWireFormat(QX::UIA::DragDropFormat format);
    bool IsHostNormal() const;
    void SetHostClientSize(int32_t width, int32_t height);

private:
    WindowViewCore& mView;
    TessornWindow* mpWindow = nullptr;
    int32_t mOpeningCount = 0;
    std::string mTitle;
    // The paint's device context while DrawOverlays runs (the overlays go into it).
    QX::UIA::DeviceContext* mpPaintDC = nullptr;
};

// A view core of any kind (the window-view core, a structure view) in the platform window.
template <class Core> class HostedView : public Core, public WindowViewHost {
public:
    // The form takes the resource manager of the main controller that opens it (none in a
    // program without one).
    HostedView(TSModul& module, TTessorn* controller)
        : Core(module, controller), WindowViewHost(static_cast<WindowViewCore&>(*this)) {}
    // Removes a shown hint and forgets its source; the child views are not deleted here.
    ~HostedView() override = default;

protected:
    void InvertFigure(const TPoint* points, int32_t count, bool closed) override {
        InvertFigureOnWindow(points, count, closed);
    }
    int32_t TrackMenuAt(QX::UIA::HPopupMenu* menu, TessornCmdHandler* target,
                        const TPoint* screenPoint) override {
        return TrackMenuOnWindow(menu, target, screenPoint);
    }
    int32_t TrackMenuAt(QX::KGL::PopupMenu* menu, TessornCmdHandler* target,
                        const TPoint* screenPoint) override {
        return TrackMenuOnWindow(menu, target, screenPoint);
    }
    int32_t TrackMenuTreeAt(const std::vector<ViewMenuLine>& lines, TessornCmdHandler* target,
                            const TPoint* screenPoint) override {
        return TrackMenuTreeOnWindow(lines, target, screenPoint);
    }
    int32_t GetMouseButtonsDown() const override { return MouseButtonsDown(); }
    bool IsWireDragFormat(QX::UIA::DragDropFormat format) const override { return IsWireFormat(format); }
    bool IsWindowNormal() const override { return IsHostNormal(); }
    void SetWindowClientSize(int32_t width, int32_t height) override { SetHostClientSize(width, height); }
};

// The window view of the panel windows.
class WindowView : public HostedView<WindowViewCore> {
public:
    using HostedView::HostedView;
};
