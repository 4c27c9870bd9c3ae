// The path of the running program on Windows.
#include "TFileName.h"

#include <windows.h>

#include <vector>

TStr ExecutablePath() {
    // A path longer than the buffer comes back cut: grow the buffer rather than take a cut path
    // for the program's folder.
    std::vector<char> buffer(MAX_PATH + 1);
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), size);
        if (length == 0) return TStr();
        if (length < size) return TStr(buffer.data());
        if (buffer.size() >= 32768) return TStr();
        buffer.resize(buffer.size() * 2);
    }
}
