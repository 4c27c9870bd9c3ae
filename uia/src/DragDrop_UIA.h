// Drag and drop inside the program: the one drag that can run at a time, turned from the mouse events
// of the windows into the drag events 1300 to 1304, and the drag format ids. Files dropped from the
// shell run through the same steps as an immediate drop.
#pragma once

#include "EventTarget_UIA.h"

#include "Files/FileNameColl_GP.h"

#include <cstdint>

namespace QX::UIA {

class WindowBase;

// The kind of a drag's data; 0x8000 is the file names dropped from the shell.
using DragDropFormat = uint32_t;
constexpr DragDropFormat kFileNameDragFormat = 0x8000;

// The payload of a drag.
class DragDropData {
public:
    DragDropData() = default;
    virtual ~DragDropData() = default;
    DragDropData(const DragDropData&) = delete;
    DragDropData& operator=(const DragDropData&) = delete;
};

// File names as a drag payload (the shell's drops among them).
class DragDropFileNameData : public DragDropData, public QX::GP::FileNameColl {};

// What starts a drag.
struct DragDropInfo {
    enum Mode : int { kImmediateDrop = 0, kFreeDrag = 1, kCapturedDrag = 2, kCapturedDrag2 = 3 };
    int mode = kImmediateDrop;
    DragDropFormat format = kFileNameDragFormat;
    WindowBase* source = nullptr;
    int reserved1 = 0; // kept, never read
    EventTarget* listener = nullptr;
    int x = 0, y = 0;
    DragDropData* data = nullptr;
    bool ownsData = false;           // the data is deleted when the drag ends
    int reserved2[4] = {0, 0, 0, 0}; // kept, never read
    void* dropCursor = nullptr;      // over an accepting window; null: the default
    void* noDropCursor = nullptr;    // over a window that does not accept; null: the default
};

// The record of the drag events. 1300 carries it whole: a receiver that accepts the drop stores
// itself in target and may store a cursor. 1301 carries a copy; 1302 to 1304 read only the first
// three fields.
struct DragDropEvent {
    DragDropFormat format = kFileNameDragFormat;
    DragDropData* data = nullptr;
    bool flag = false;
    int32_t x = 0, y = 0;
    EventTarget* target = nullptr;
    void* cursor = nullptr;
};
// The drop event's record: the drag-over record and a word 0.
struct DragDropDropEvent : DragDropEvent {
    int32_t reserved = 0;
};
// The record of 1302, 1303 and 1304.
struct DragDropShortEvent {
    DragDropFormat format;
    DragDropData* data;
    bool flag;
};

// What the manager needs of the platform. The base serves a program without a window system: no
// mouse buttons, no standard cursors, and the window requests forwarded to the window objects.
class DragDropPlatform {
public:
    enum StandardCursor { kHandCursor, kNoCursor, kWaitCursor };
    virtual ~DragDropPlatform() = default;
    // Pressed mouse buttons: 1 left, 2 right, 4 middle.
    virtual int32_t mouseButtons() { return 0; }
    virtual void* standardCursor(StandardCursor /*cursor*/) { return nullptr; }
    // A window handed a mouse event to the manager (the message loop's forwarding reads it).
    virtual void markMouseEvent() {}
    // The window object has a platform window.
    virtual bool hasWindow(WindowBase* window);
    virtual void setCursor(WindowBase* window, void* cursor);
    virtual void clearCursor(WindowBase* window);
    virtual void setCapture(WindowBase* window);
    virtual void releaseCapture(WindowBase* window);
};

// The process-wide drag state. UI thread only.
class DragDropManager {
public:
    // Installs the platform (null: the base's behaviour); answers the one used before.
    static DragDropPlatform* setPlatform(DragDropPlatform* platform);

    // Starts a drag, replacing one that runs.
    static void startDrag(const DragDropInfo& info);
    // Ends the running drag: releases the capture of a captured drag, resets the cursors and
    // deletes the owned data. Nothing when none runs.
    static void endDrag();
    static bool isDragging();      // a free drag runs
    static bool isImmediateDrop(); // an immediate drop runs
    static bool isRunning();       // any drag runs

    // A mouse event (1000-1099) of a window while a drag runs; true when the drag consumed it.
    static bool processMouseEvent(WindowBase* window, int code, void* record);
    // The drag's offer of a window's event, before the window sees it: mouse events go to
    // processMouseEvent; Escape (key down with key code 1) ends the drag. True when consumed.
    static bool takeWindowEvent(WindowBase* window, int code, void* record);

    // Moves the drag over the window: 1300 to it, 1303 to a previous target it replaced; sets the
    // cursor. Answers the window's answer to 1300. Ends a free drag with no button down (answer 1).
    static int dragOver(WindowBase* window, int x, int y);
    // Drops on the accepting target (1302 to the listener first, then 1301); false without target.
    static bool drop(WindowBase* window);
    // 1304 to the window, the source and the listener, each once.
    static bool notifyEnd(WindowBase* window);
    // An immediate drop of data on the window at (x, y), as the shell's file drops run; the data
    // stays the caller's. True when the window accepted it.
    static bool dropImmediately(WindowBase* window, DragDropFormat format, DragDropData* data, int x, int y);

    // The program's cursors over accepting and refusing windows.
    static void setDefaultCursors(void* dropCursor, void* noDropCursor);
    // Sets the cursor of the window (null: its own) and resets the last other window's.
    static void setDropCursor(WindowBase* window, void* cursor);

    static DragDropFormat registerFormat();
    static void registerFixedFormat(DragDropFormat format);
    static bool hasFormats();
    static void clearFormats();

    // The state, for the window implementation and the tests.
    static const DragDropInfo& getInfo();
    static const DragDropEvent& getEvent();
};

} // namespace QX::UIA
