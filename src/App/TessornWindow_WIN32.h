// The MDI child window that hosts one panel or structure view (a WindowViewHost: WindowView or
// another HostedView). It paints the view's
// form through its own form manager, fires the System Info modules' display clock on every timer
// tick, keeps its activation number (the controller's counter at its last activation, so that
// screen sets can order the windows by recency), stores and takes its placement with the view's
// scroll position, and, for the ensemble's top structure, opens an ensemble file dropped on it.
// It deletes itself and its view when its platform window is destroyed.
#pragma once

#include "Window_KGL_WIN32.h"
#include "Window_UIA_WIN32.h"

#include <cstdint>

class TTessorn;
class TWndProperty;
class WindowViewHost;

class TessornWindow : public QX::KGL::Window<QX::UIA::MDIChildWindow> {
public:
    using FormWindow = QX::KGL::Window<QX::UIA::MDIChildWindow>;

    // Auto-delete on; the form manager (owned, not owning its forms) gets the controller's
    // resource manager.
    TessornWindow(TTessorn* controller, WindowViewHost* view);
    // Takes a view that is still hosted down with the window.
    ~TessornWindow() override;

    void SetActivationNumber(int32_t number) { mActivationNumber = number; }
    int32_t GetActivationNumber() const { return mActivationNumber; }
    WindowViewHost* GetView() const { return mpView; }
    // True while the window hands a drop on to the controller: the drag manager still uses the
    // window after the drop, so whatever the drop opens must not close it.
    bool IsHandingOnDrop() const { return mHandingOnDrop; }

    // Show mode 0 normal, 1 maximised, 2 minimised; the rectangle has the size of the normal
    // placement and its top-left at the view's scroll position.
    void StorePlacement(TWndProperty& property) const;
    // Nothing without a view or an unstored record; mode 1 maximises, mode 0 restores; both then
    // place and size the window; every mode scrolls the view to the rectangle's top-left.
    void ApplyPlacement(const TWndProperty& property);

    int handleEvent(int code, void* record) override;

private:
    // Removes the view's form, lets it release its pictures and fonts and deletes it.
    void DropView();
    // The view's form takes the window's client size (at least 1 by 1).
    void FitViewToClient();

    TTessorn* mpController;
    WindowViewHost* mpView;
    int32_t mActivationNumber = 0;
    bool mHandingOnDrop = false;
};
