// The Win32 side of drag and drop: the platform the manager uses, the message loop's mark and the
// shell's file drops.
#pragma once

#include "DragDrop_UIA.h"

#include <windows.h>

#include <shellapi.h>

namespace QX::UIA {

// The platform of the manager on Win32: mouse buttons from the keyboard state, the standard cursors,
// and the message loop's mark.
DragDropPlatform* Win32DragDropPlatform();

// A window handed a mouse event to the manager: the message loop does not forward it again.
void MarkDragMouseEvent();

// Files dropped from the shell on the window: the names (folders as directories) become a file-name
// payload dropped immediately at the drop point. The drop handle is released. True when the window
// accepted the drop.
bool DropShellFiles(WindowBase* window, HDROP drop);

} // namespace QX::UIA
