/*
 * Runs the single drag of the process on state kept in this unit. startDrag copies the description
 * and prepares the event record; takeWindowEvent then passes mouse events to processMouseEvent,
 * where moves go to dragOver and the finishing button event runs drop, notifyEnd and endDrag in
 * that order. dragOver asks the window under the mouse for a target, and drop delivers to the
 * target of the latest dragOver, so it does nothing without one. dropImmediately runs the whole
 * sequence in one call.
 */
#include "DragDrop_UIA.h"

#include "WindowBase_UIA.h"

namespace QX::UIA {

namespace {

DragDropPlatform gBasePlatform;
// Never null: without an installed platform it points to the base object, so the manager calls it
// unchecked.
DragDropPlatform* gPlatform = &gBasePlatform;

bool gRunning = false;
DragDropInfo gInfo;
DragDropEvent gEvent;
// The last window other than the source whose cursor the drag touched; it gets its own cursor back
// when the drag moves on.
WindowBase* gCursorWindow = nullptr;
void* gDefaultDropCursor = nullptr;
void* gDefaultNoDropCursor = nullptr;
uint32_t gFormatMask = 0;

bool isCaptured(int mode) {
    return mode == DragDropInfo::kCapturedDrag || mode == DragDropInfo::kCapturedDrag2;
}

// The receiver gets a temporary copy, so changes it makes to the record do not reach the drag.
int sendShort(EventTarget* target, int code) {
    DragDropShortEvent record{gEvent.format, gEvent.data, false};
    return target->processEvent(code, &record);
}

} // namespace

bool DragDropPlatform::hasWindow(WindowBase* window) {
    return window && window->getHandle() != nullptr;
}
// This and the three requests below use the window without a null check, so callers test it first.
void DragDropPlatform::setCursor(WindowBase* window, void* cursor) {
    window->setCursor(cursor);
}
void DragDropPlatform::clearCursor(WindowBase* window) {
    window->clearCursor();
}
void DragDropPlatform::setCapture(WindowBase* window) {
    window->setCapture();
}
void DragDropPlatform::releaseCapture(WindowBase* window) {
    window->releaseCapture();
}

// Answers null when the base was in use, so passing the answer back later restores the earlier
// state. The platform is not owned and must live until it is replaced.
DragDropPlatform* DragDropManager::setPlatform(DragDropPlatform* platform) {
    DragDropPlatform* previous = gPlatform == &gBasePlatform ? nullptr : gPlatform;
    gPlatform = platform ? platform : &gBasePlatform;
    return previous;
}

void DragDropManager::startDrag(const DragDropInfo& info) {
    // A drag that still runs is replaced; the data it owns would otherwise be lost.
    if (gRunning && gInfo.ownsData && gInfo.data && gInfo.data != info.data) delete gInfo.data;
    gInfo = info;
    gRunning = true;
    if (!gInfo.dropCursor && gInfo.mode != DragDropInfo::kImmediateDrop)
        gInfo.dropCursor = gDefaultDropCursor ? gDefaultDropCursor
                                              : gPlatform->standardCursor(DragDropPlatform::kHandCursor);
    if (!gInfo.noDropCursor)
        gInfo.noDropCursor = gDefaultNoDropCursor ? gDefaultNoDropCursor
                                                  : gPlatform->standardCursor(DragDropPlatform::kNoCursor);
    // The target starts as null, so a drop before the first dragOver is refused.
    gEvent = DragDropEvent{gInfo.format, gInfo.data, false, gInfo.x, gInfo.y, nullptr, nullptr};
    if (gInfo.mode != DragDropInfo::kImmediateDrop && gInfo.source) {
        gPlatform->setCursor(gInfo.source, gInfo.dropCursor);
        // A free drag takes no capture, so the other windows go on getting their own mouse moves.
        if (gInfo.mode != DragDropInfo::kFreeDrag) gPlatform->setCapture(gInfo.source);
    }
    gCursorWindow = nullptr;
}

void DragDropManager::endDrag() {
    if (!gRunning) return;
    // Not running before the capture goes: a handler of the lost capture may end the drag again.
    gRunning = false;
    if (isCaptured(gInfo.mode) && gPlatform->hasWindow(gInfo.source)) gPlatform->releaseCapture(gInfo.source);
    // Resets the last other window first, then the source.
    setDropCursor(gInfo.source, nullptr);
    if (gInfo.ownsData && gInfo.data) {
        DragDropData* data = gInfo.data;
        gInfo.data = nullptr;
        // A listener may have put other data into the event during drop; the event's pointer is
        // cleared only if it is the one about to be deleted.
        if (gEvent.data == data) gEvent.data = nullptr;
        delete data;
    }
}

bool DragDropManager::isDragging() {
    return gRunning && gInfo.mode == DragDropInfo::kFreeDrag;
}
bool DragDropManager::isImmediateDrop() {
    return gRunning && gInfo.mode == DragDropInfo::kImmediateDrop;
}
bool DragDropManager::isRunning() {
    return gRunning;
}

bool DragDropManager::processMouseEvent(WindowBase* window, int code, void* record) {
    if (!window || !gRunning || gInfo.mode == DragDropInfo::kImmediateDrop) return false;
    // With the capture held, the source is the window that gets the mouse, so events of others do
    // not belong to the drag.
    if (isCaptured(gInfo.mode) && window != gInfo.source) return false;
    if (code == kEventMouseButton) {
        // Action 2 completes the drag, with the end events sent even if nothing accepted the drop.
        // endDrag comes last because the steps before it still use the data it may delete. Other
        // button actions are consumed without effect.
        if (static_cast<MouseButtonEvent*>(record)->action == 2) {
            drop(window);
            notifyEnd(window);
            endDrag();
        }
        return true;
    }
    if (code == kEventMouseMove) {
        auto* move = static_cast<MouseMoveEvent*>(record);
        return dragOver(window, move->x, move->y) != 0;
    }
    return false;
}

bool DragDropManager::takeWindowEvent(WindowBase* window, int code, void* record) {
    if (!gRunning) return false;
    if (code >= 1000 && code <= 1099) {
        // Marked before the event is processed, so it counts even when the drag does not consume
        // it.
        gPlatform->markMouseEvent();
        return processMouseEvent(window, code, record);
    }
    // Only the low 16 bits hold the key code: 0x20001 matches as well as 1.
    if (code == kEventKeyDown && (static_cast<KeyEvent*>(record)->keyValue & 0xFFFF) == 1) {
        endDrag();
        return true;
    }
    return false;
}

int DragDropManager::dragOver(WindowBase* window, int x, int y) {
    if (!gPlatform->hasWindow(window)) return 0;
    // Without capture the button may be released where no window of the program sees it, so the
    // button state is asked at each move. The base platform reports 0, which ends a free drag at
    // its first move.
    if (gInfo.mode == DragDropInfo::kFreeDrag && gPlatform->mouseButtons() == 0) {
        endDrag();
        return 1;
    }
    EventTarget* previous = gEvent.target;
    gEvent.x = x;
    gEvent.y = y;
    // Cleared before asking, so a window has to accept again on each move.
    gEvent.target = nullptr;
    gEvent.cursor = nullptr;
    const int result = window->processEvent(kEventDragOver, &gEvent);
    // The old target hears of leaving only after the new window has answered, and not at all if
    // that answer names it again.
    if (previous && previous != gEvent.target) sendShort(previous, kEventDragLeave);
    void* cursor = gInfo.noDropCursor;
    // Acceptance is decided by the stored target, not by the result: a window that answers 1
    // without a target still shows the no-drop cursor.
    if (gEvent.target) cursor = gEvent.cursor ? gEvent.cursor : gInfo.dropCursor;
    setDropCursor(window, cursor);
    return result;
}

bool DragDropManager::drop(WindowBase* window) {
    if (!gPlatform->hasWindow(window) || !gEvent.target) return false;
    if (gInfo.listener) {
        DragDropShortEvent pending{gEvent.format, gEvent.data, false};
        gInfo.listener->processEvent(kEventDropPending, &pending);
        // The listener may supply or exchange the data and the flag at the last moment; the drop
        // event below carries its values.
        gEvent.data = pending.data;
        gEvent.flag = pending.flag;
    }
    setDropCursor(window, gPlatform->standardCursor(DragDropPlatform::kWaitCursor));
    // The capture goes before the target runs, so its handler does not work while the source holds
    // the mouse.
    if (isCaptured(gInfo.mode) && gPlatform->hasWindow(gInfo.source)) gPlatform->releaseCapture(gInfo.source);
    DragDropDropEvent record;
    // Copies only the base part; reserved keeps its 0.
    static_cast<DragDropEvent&>(record) = gEvent;
    gEvent.target->processEvent(kEventDrop, &record);
    return true;
}

bool DragDropManager::notifyEnd(WindowBase* window) {
    if (!gPlatform->hasWindow(window)) return false;
    // Read before the first event, because a receiver may start another drag and so overwrite
    // gInfo.
    EventTarget* source = gInfo.source;
    EventTarget* listener = gInfo.listener;
    sendShort(window, kEventDragEnd);
    if (source && source != window) sendShort(source, kEventDragEnd);
    if (listener && listener != window && listener != source) sendShort(listener, kEventDragEnd);
    return true;
}

bool DragDropManager::dropImmediately(WindowBase* window, DragDropFormat format, DragDropData* data, int x,
                                      int y) {
    DragDropInfo info;
    info.mode = DragDropInfo::kImmediateDrop;
    info.format = format;
    info.source = window;
    info.x = x;
    info.y = y;
    info.data = data;
    startDrag(info);
    bool dropped = false;
    // An answer of 0 ends the drag without drop or end events. A nonzero answer without a target
    // sends the end events but still returns false.
    if (dragOver(window, x, y) != 0) {
        dropped = drop(window);
        notifyEnd(window);
    }
    endDrag();
    return dropped;
}

// startDrag reads these, so a running drag keeps the cursors it began with.
void DragDropManager::setDefaultCursors(void* dropCursor, void* noDropCursor) {
    gDefaultDropCursor = dropCursor;
    gDefaultNoDropCursor = noDropCursor;
}

void DragDropManager::setDropCursor(WindowBase* window, void* cursor) {
    WindowBase* previous = gCursorWindow;
    // The source is not recorded, as endDrag resets it by itself.
    if (window != gInfo.source) gCursorWindow = window;
    if (previous && previous != window) gPlatform->clearCursor(previous);
    if (!window) return;
    if (cursor)
        gPlatform->setCursor(window, cursor);
    else
        gPlatform->clearCursor(window);
}

DragDropFormat DragDropManager::registerFormat() {
    // From an empty mask this yields 1, 2, 4 and so on, since the mask plus one is the next free
    // bit: after 1 and 2 the mask is 3, giving 4.
    const DragDropFormat format = (gFormatMask & 0xFFFFFFu) + 1;
    gFormatMask |= format;
    return format;
}
void DragDropManager::registerFixedFormat(DragDropFormat format) {
    gFormatMask |= format;
}
bool DragDropManager::hasFormats() {
    return gFormatMask != 0;
}
void DragDropManager::clearFormats() {
    gFormatMask = 0;
}

// Both getters refer to the live state, which changes with the drag; copy what must outlast it.
const DragDropInfo& DragDropManager::getInfo() {
    return gInfo;
}
const DragDropEvent& DragDropManager::getEvent() {
    return gEvent;
}

} // namespace QX::UIA
