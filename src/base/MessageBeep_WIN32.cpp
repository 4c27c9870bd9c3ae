/*
 * Sounds the program's alert as the Windows default beep.
 */
#include "TMessageText.h"

#include <windows.h>

void MessageBeepWrap() {
    MessageBeep(MB_OK);
}
