// The path of the running program in the host build (Linux: the link /proc/self/exe).
#include "TFileName.h"

#include <unistd.h>

#include <vector>

TStr ExecutablePath() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length <= 0) return TStr();
        if (static_cast<size_t>(length) < buffer.size()) {
            buffer[static_cast<size_t>(length)] = 0;
            return TStr(buffer.data());
        }
        if (buffer.size() >= 65536) return TStr();
        buffer.resize(buffer.size() * 2);
    }
}
