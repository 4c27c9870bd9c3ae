// The insert-from-file menus of the library folders (LibraryMenus.h); their Win32 popups are
// InsertFileMenu_WIN32.h.
#pragma once

#include "LibraryMenus.h"
