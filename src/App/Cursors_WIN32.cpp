/*
 * Loads the program's cursors all or none: after either function returns, the three global handles
 * are all set or all null, and the drag-and-drop manager's defaults follow them.
 */
#include "Cursors_WIN32.h"

#include "CursorManager_WIN32.h"
#include "DragDrop_UIA.h"

HCURSOR gDragItemCursor = nullptr;
HCURSOR gDropAcceptCursor = nullptr;
HCURSOR gDropRefuseCursor = nullptr;

bool RegisterCursors() {
    gDragItemCursor = QX::UIA::CursorManager::loadCursor(1000);
    gDropAcceptCursor = QX::UIA::CursorManager::loadCursor(1001);
    gDropRefuseCursor = QX::UIA::CursorManager::loadCursor(1002);
    // A single missing cursor undoes the other two, so a false result never leaves some handles
    // set.
    if (!gDragItemCursor || !gDropAcceptCursor || !gDropRefuseCursor) {
        UnregisterCursors();
        return false;
    }
    QX::UIA::DragDropManager::setDefaultCursors(gDropAcceptCursor, gDropRefuseCursor);
    return true;
}

void UnregisterCursors() {
    // Cursors loaded from resources are shared by the system: nothing to destroy.
    if (gDropAcceptCursor) QX::UIA::DragDropManager::setDefaultCursors(nullptr, nullptr);
    gDragItemCursor = gDropAcceptCursor = gDropRefuseCursor = nullptr;
}
