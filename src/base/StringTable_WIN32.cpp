#include "StringTable.h"
#include "StringTable_WIN32.h"

#include <atomic>

namespace {
std::atomic<StringTableInstanceSource> gSource{nullptr};
}

void SetStringTableInstanceSource(StringTableInstanceSource source) {
    gSource.store(source);
}

int LoadStringIfExists(unsigned id, char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return 0;
    buffer[0] = '\0';
    const StringTableInstanceSource source = gSource.load();
    HINSTANCE instance = source != nullptr ? source() : GetModuleHandleA(nullptr);
    // Entries are stored in blocks of 16; ask for the block first, so that a missing entry is not
    // looked for in vain.
    if (FindResourceA(instance, MAKEINTRESOURCEA(id / 16 + 1), MAKEINTRESOURCEA(6) /* RT_STRING */) ==
        nullptr)
        return 0;
    int n = LoadStringA(instance, id, buffer, size);
    return n > 0 ? n : 0;
}
