// Folders the test programs get from ctest: POSIX paths, which a Windows build under Wine reaches
// through drive Z:.
#pragma once

#include <cstdlib>
#include <string>

namespace testfolders {

// The path in the form this build opens: under Windows a POSIX path becomes "Z:\...".
inline std::string ForThisBuild(std::string path) {
#if defined(_WIN32)
    if (!path.empty() && path[0] == '/') {
        for (char& c : path)
            if (c == '/') c = '\\';
        path = "Z:" + path;
    }
#endif
    return path;
}

// The folder named by an environment variable, in the form this build opens; empty when unset.
inline std::string FromEnv(const char* variable) {
    const char* folder = std::getenv(variable);
    return folder != nullptr && *folder != 0 ? ForThisBuild(folder) : std::string();
}

} // namespace testfolders
