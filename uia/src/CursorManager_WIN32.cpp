/*
 * Keeps a table of system cursor handles that init fills, get reads and exit empties. A flag makes
 * a repeated init or exit do nothing, and init may load the table again after exit.
 */
#include "CursorManager_WIN32.h"

#include "AppModule_UIA.h"

namespace QX::UIA {

namespace {

bool gDone = false;
HCURSOR gCursors[CursorManager::kCursorCount] = {};

} // namespace

bool CursorManager::init() {
    if (gDone) return true;
    // The order must match the Cursor enumeration, because get uses its values as indices into the
    // table filled from here.
    static const LPCSTR ids[kCursorCount] = {IDC_ARROW,    IDC_CROSS,   IDC_HAND,     IDC_IBEAM,
                                             IDC_NO,       IDC_SIZEALL, IDC_SIZENESW, IDC_SIZENS,
                                             IDC_SIZENWSE, IDC_SIZEWE,  IDC_UPARROW,  IDC_WAIT};
    for (int i = 0; i < kCursorCount; ++i)
        gCursors[i] = loadSystemCursor(ids[i]);
    gDone = true;
    return true;
}

void CursorManager::exit() {
    if (!gDone) return;
    // System cursors are shared: they are forgotten, never destroyed.
    for (HCURSOR& cursor : gCursors)
        cursor = nullptr;
    gDone = false;
}

HCURSOR CursorManager::get(Cursor cursor) {
    // kCursorCount and values outside the enumeration answer null.
    return cursor >= 0 && cursor < kCursorCount ? gCursors[cursor] : nullptr;
}

HCURSOR CursorManager::loadCursor(int id) {
    return LoadCursorA(GetAppModule()->getInstance(), MAKEINTRESOURCEA(id));
}

HCURSOR CursorManager::loadSystemCursor(LPCSTR id) {
    return LoadCursorA(nullptr, id);
}

} // namespace QX::UIA
