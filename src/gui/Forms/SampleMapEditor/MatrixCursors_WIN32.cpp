// The matrix's cursors: the system's standard cursors.
#include "CursorManager_WIN32.h"
#include "MatrixMappingControl.h"

// Translates the matrix's own cursor values into the CursorManager's standard ones and returns
// what its get call hands out. Any value without a case of its own, kArrow among them, falls to
// the default and gets the arrow.
void* MatrixCursorHandle(MatrixCursor cursor) {
    using QX::UIA::CursorManager;
    switch (cursor) {
    case MatrixCursor::kHand:
        return CursorManager::get(CursorManager::kHand);
    case MatrixCursor::kSizeNWSE:
        return CursorManager::get(CursorManager::kSizeNWSE);
    case MatrixCursor::kSizeNESW:
        return CursorManager::get(CursorManager::kSizeNESW);
    case MatrixCursor::kSizeNS:
        return CursorManager::get(CursorManager::kSizeNS);
    case MatrixCursor::kSizeWE:
        return CursorManager::get(CursorManager::kSizeWE);
    case MatrixCursor::kSizeAll:
        return CursorManager::get(CursorManager::kSizeAll);
    default:
        return CursorManager::get(CursorManager::kArrow);
    }
}
