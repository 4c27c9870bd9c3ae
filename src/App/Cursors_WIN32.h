// The program's three cursors (resources 1000 to 1002 of the executable): a dragged item, and the
// same over a window that accepts the drop and over one that refuses it.
#pragma once

#include <windows.h>

extern HCURSOR gDragItemCursor;   // 1000
extern HCURSOR gDropAcceptCursor; // 1001
extern HCURSOR gDropRefuseCursor; // 1002

// Loads the three cursors and hands 1001 and 1002 to the window library as its drop cursors;
// false (and nothing handed over) when the executable lacks one of them.
bool RegisterCursors();
// Takes the drop cursors back from the window library and clears the three handles.
void UnregisterCursors();
