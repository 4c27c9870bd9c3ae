#include "StringTable.h"

#include <vector>

bool LoadResString(std::string& out, unsigned id) {
    // A load fills at most size - 1 characters, so a text that leaves fewer than two bytes free
    // may have been cut: load again into a buffer 256 bytes larger until it clearly fits.
    int size = 256;
    std::vector<char> buffer(static_cast<size_t>(size));
    int n = LoadStringIfExists(id, buffer.data(), size);
    while (size - n <= 2) {
        size += 256;
        buffer.assign(static_cast<size_t>(size), '\0');
        n = LoadStringIfExists(id, buffer.data(), size);
    }
    out.assign(buffer.data(), static_cast<size_t>(n));
    return n > 0;
}
