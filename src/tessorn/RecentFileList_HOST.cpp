#include "RecentFileList.h"

// Without menus the attach only loads the list.
void RecentFileList::AttachToMenu(void*) {
    Attach();
}
