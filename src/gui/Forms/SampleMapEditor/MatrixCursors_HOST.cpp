// The matrix's cursors on the host, which has no window system: none.
#include "MatrixMappingControl.h"

void* MatrixCursorHandle(MatrixCursor /*cursor*/) {
    return nullptr;
}
