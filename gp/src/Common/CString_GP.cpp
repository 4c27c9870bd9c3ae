/*
 * Compares two null-terminated texts byte by byte, exactly or through toupper.
 */
#include "CString_GP.h"

#include <cctype>

namespace QX::GP {

int compareText(const char* a, const char* b, bool caseSensitive) {
    // toupper needs values in the unsigned char range; a plain char above 0x7F may be negative.
    const auto* p = reinterpret_cast<const unsigned char*>(a);
    const auto* q = reinterpret_cast<const unsigned char*>(b);
    if (caseSensitive) {
        for (;; ++p, ++q) {
            if (*p != *q) return *p < *q ? -1 : 1;
            if (*p == 0) return 0;
        }
    }
    for (;; ++p, ++q) {
        int x = std::toupper(*p);
        int y = std::toupper(*q);
        if (x != y) return x - y;
        if (x == 0) return 0;
    }
}

} // namespace QX::GP
