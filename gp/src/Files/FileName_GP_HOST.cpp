#include "Files/FileName_GP.h"

namespace QX::GP {

// The host build reads path texts as single-byte (UTF-8 bytes are never separators or dots).
bool FileName::systemIsLeadByte(unsigned char) {
    return false;
}

} // namespace QX::GP
