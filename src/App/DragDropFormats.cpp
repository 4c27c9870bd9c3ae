/*
 * Takes the program's drag format numbers from the window library and passes the wire number on to
 * the port boxes, on registering and again as 0 on clearing.
 */
#include "DragDropFormats.h"

#include "PortView.h"

using QX::UIA::DragDropFormat;
using QX::UIA::DragDropManager;

DragDropFormat gFileDropFormat = 0;
DragDropFormat gWireDragFormat = 0;
DragDropFormat gModuleDragFormat = 0;

void RegisterDragDropFormats() {
    gFileDropFormat = QX::UIA::kFileNameDragFormat;
    // The fixed number is marked first: the next two then come out as 0x8001 and 0x8002.
    DragDropManager::registerFixedFormat(gFileDropFormat);
    gWireDragFormat = DragDropManager::registerFormat();
    gModuleDragFormat = DragDropManager::registerFormat();
    // The port boxes start their wire drags in this format.
    PortView::SetWireDragFormat(gWireDragFormat);
}

void UnregisterDragDropFormats() {
    DragDropManager::clearFormats();
    gFileDropFormat = gWireDragFormat = gModuleDragFormat = 0;
    PortView::SetWireDragFormat(0);
}
