// The numbers of the drag-and-drop and clipboard formats of dropped files, wires and modules,
// taken from the window library at the module start (0 before and after).
#pragma once

#include "DragDrop_UIA.h"

extern QX::UIA::DragDropFormat gFileDropFormat;   // the fixed 0x8000
extern QX::UIA::DragDropFormat gWireDragFormat;   // "Tessorn::Wire"
extern QX::UIA::DragDropFormat gModuleDragFormat; // "Tessorn::Module"

// Marks the dropped-files format, then takes the wire format and the module format in turn.
void RegisterDragDropFormats();
// Empties the window library's set of formats in use and resets the three numbers.
void UnregisterDragDropFormats();
