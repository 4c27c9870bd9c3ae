// The scrollable view that fills a panel or structure window: a scrollable form that shows one
// module (an instrument, a macro or the ensemble's top structure) and owns the mechanics of the
// MDI child window that hosts it. An owner opens the window in this order: construct the view,
// CreateWindow, RestoreWindow with the placement, SetIcon, BringWindowToTop, ShowWindow. The window
// owns the view and deletes it when the platform window is destroyed; the view never deletes the
// window. Without a window every window operation does nothing (and answers false or 0).
//
// The view shows no child views yet: its content is empty.
#pragma once

#include "ScrollableForm_KGL.h"

#include <windows.h>

#include <cstdint>
#include <string>

// The view's CreateWindow is its own operation, not the platform's macro of that name.
#ifdef CreateWindow
#undef CreateWindow
#endif

class TSModul;
class TTessorn;
class TWndProperty;
class TessornWindow;

class WindowView : public QX::KGL::ScrollableForm {
public:
    // The form takes the resource manager of the main controller that opens it (none in a
    // program without one).
    WindowView(TSModul& module, TTessorn* controller);
    ~WindowView() override;
    WindowView(const WindowView&) = delete;
    WindowView& operator=(const WindowView&) = delete;

    // Raises the opening count, makes the hosting window (once), adds the form to its form
    // manager and gives the window the controller's activation counter plus one (the counter
    // follows).
    void CreateWindow();
    // Creates the platform window inside the main window at the record's position, with the
    // record's size as client size when the record has one, scrolled to the record rectangle's
    // top-left; the form takes the client size as its view size.
    void RestoreWindow(const TWndProperty& property);
    // Shows the window and lowers the opening count.
    void ShowWindow();
    void SetIcon(int32_t resourceId);
    void SetTitle(const std::string& text);
    const std::string& GetTitle() const { return mTitle; }
    // The window's placement from and into a record (TessornWindow::ApplyPlacement, StorePlacement).
    void ApplyWindowProperty(const TWndProperty& property);
    void StoreWindowProperty(TWndProperty& property) const;
    // Destroys the platform window, which deletes window and view.
    void DestroyWindow();
    bool BringWindowToTop();
    int32_t GetActivationNumber() const;
    // Called by the hosting window after it painted (the view draws no overlays yet).
    virtual void DrawOverlays() {}
    // The hosting window is gone (it deletes the view right after).
    void ForgetWindow() { mpWindow = nullptr; }

    TSModul& GetModule() const { return mModule; }
    TTessorn* GetController() const { return mpController; }
    TessornWindow* GetWindow() const { return mpWindow; }
    // While above 0 the window is being opened.
    int32_t GetOpeningCount() const { return mOpeningCount; }

private:
    TessornWindow* mpWindow = nullptr;
    int32_t mOpeningCount = 0;
    TSModul& mModule;
    TTessorn* mpController;
    std::string mTitle;
};
