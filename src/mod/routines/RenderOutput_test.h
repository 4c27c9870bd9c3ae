// Rendered test signals for the independent checks that run after mod_tests
// (testdata/check_renders.py): each render is a raw little-endian float32 file `<name>.f32` with a
// description `<name>.txt` of "key value" lines (the routine, the coefficients the event routines
// left in the voice memory, the frame count). The folder comes from TESSORN_MOD_RENDERS, which the
// ctest entry sets; without it nothing is written.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <string>
#include <utility>
#include <vector>

namespace rendertest {

// The folder in the form this build opens, made when missing; empty when no folder is given.
inline std::string RenderFolder() {
    const char* folder = std::getenv("TESSORN_MOD_RENDERS");
    if (folder == nullptr || *folder == 0) return {};
    std::string path = folder;
#if defined(_WIN32)
    if (path[0] == '/') {
        for (char& c : path)
            if (c == '/') c = '\\';
        path = "Z:" + path;
    }
    return path + "\\";
#else
    return path + "/";
#endif
}

// Writes the render; answers false when the folder is set and a write fails (no folder: true).
inline bool WriteRender(const std::string& name, const std::vector<float>& samples,
                        const std::vector<std::pair<std::string, double>>& description) {
    const std::string folder = RenderFolder();
    if (folder.empty()) return true;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::FILE* data = std::fopen((folder + name + ".f32").c_str(), "wb");
    if (data == nullptr) return false;
    const bool written = std::fwrite(samples.data(), sizeof(float), samples.size(), data) == samples.size();
    const bool closed = std::fclose(data) == 0;
    std::FILE* text = std::fopen((folder + name + ".txt").c_str(), "w");
    if (text == nullptr) return false;
    bool ok = std::fprintf(text, "frames %zu\n", samples.size()) > 0;
    for (const auto& [key, value] : description)
        ok = ok && std::fprintf(text, "%s %.17g\n", key.c_str(), value) > 0;
    ok = (std::fclose(text) == 0) && ok;
    return written && closed && ok;
}

} // namespace rendertest
