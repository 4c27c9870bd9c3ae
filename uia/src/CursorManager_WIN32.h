// The twelve standard system cursors, loaded once at the library start, and the program's own.
#pragma once

#include <windows.h>

namespace QX::UIA {

class CursorManager {
public:
    // In the order they are loaded.
    enum Cursor {
        kArrow,
        kCross,
        kHand,
        kIBeam,
        kNo,
        kSizeAll,
        kSizeNESW,
        kSizeNS,
        kSizeNWSE,
        kSizeWE,
        kUpArrow,
        kWait,
        kCursorCount
    };

    // Loads the standard cursors once; true.
    static bool init();
    static void exit();
    // A standard cursor (null before init).
    static HCURSOR get(Cursor cursor);
    // A cursor resource of the program's module; a system cursor.
    static HCURSOR loadCursor(int id);
    static HCURSOR loadSystemCursor(LPCSTR id);
};

} // namespace QX::UIA
