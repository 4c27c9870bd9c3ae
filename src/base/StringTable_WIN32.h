// Where the Windows string table is loaded from: the instance handle of the program's module. The
// application library installs its module's handle as the source; until then the executable's
// own handle serves.
#pragma once

#include <windows.h>

using StringTableInstanceSource = HINSTANCE (*)();

// Installs the source of the instance handle (null: the executable's own handle again).
void SetStringTableInstanceSource(StringTableInstanceSource source);
