/*
 * Asks Windows whether a byte starts a double-byte ANSI character.
 */
#include "Files/FileName_GP.h"

#include <windows.h>

namespace QX::GP {

bool FileName::systemIsLeadByte(unsigned char byte) {
    return IsDBCSLeadByte(byte) != FALSE;
}

} // namespace QX::GP
