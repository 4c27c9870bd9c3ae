#include "ToolWindows_WIN32.h"

namespace tessorn::gui {

// A form window completes the record from its container as it is made (QX::KGL::CompleteDescription):
// the owner from the parent container, the client size from the forms.
void OpenToolWindow(QX::KGL::Window<QX::UIA::PopupWindow>& window,
                    const QX::UIA::WindowDescription& placement) {
    window.create(placement);
}

void OpenChildToolWindow(QX::KGL::Window<QX::UIA::ChildWindow>& window,
                         const QX::UIA::WindowDescription& placement) {
    window.create(placement);
}

} // namespace tessorn::gui
