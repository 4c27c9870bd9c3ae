/*
 * Maps the wave view's cursor kinds to shared Windows system cursors, which need no destroying,
 * and registers that mapping through a plain function pointer.
 */
#include "WaveLoopCursors.h"

#include "WaveLoopControl.h"

#include <windows.h>

namespace {

void* SystemCursor(WaveLoopControl::Cursor cursor) {
    switch (cursor) {
    case WaveLoopControl::kResizeCursor:
        return LoadCursor(nullptr, IDC_SIZEWE);
    case WaveLoopControl::kHandCursor:
        return LoadCursor(nullptr, IDC_HAND);
    default:
        return LoadCursor(nullptr, IDC_ARROW);
    }
}

} // namespace

void InstallWaveLoopCursors() {
    WaveLoopControl::SetCursorSource(&SystemCursor);
}
