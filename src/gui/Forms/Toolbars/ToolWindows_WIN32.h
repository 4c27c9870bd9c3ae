// Opening a tool window from its placement record: the record's position, size, owner and title.
// A record without an owner takes the owner that the window's container supplies (the window of its
// parent container); a record without a size makes the window's client area as large as the
// largest of its forms. Showing or hiding the window afterwards is the caller's step.
#pragma once

#include "Window_KGL_WIN32.h"
#include "Window_UIA_WIN32.h"

namespace tessorn::gui {

// The pop-up window of a form manager's window.
void OpenToolWindow(QX::KGL::Window<QX::UIA::PopupWindow>& window,
                    const QX::UIA::WindowDescription& placement);
// The same for a child window (the toolbox inside the main window).
void OpenChildToolWindow(QX::KGL::Window<QX::UIA::ChildWindow>& window,
                         const QX::UIA::WindowDescription& placement);

} // namespace tessorn::gui
