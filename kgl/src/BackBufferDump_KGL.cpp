#include "BackBufferDump_KGL.h"

#include "Picture_UIA.h"

#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace QX::KGL {

namespace {
// How often the finished file is tried in place of the old one (5 ms apart).
constexpr int kReplaceAttempts = 200;
// Set once at the program's start, before any window exists; read on the user-interface thread.
std::string gFolder;
} // namespace

void SetBackBufferDumpFolder(const std::string& folder) {
    gFolder = folder;
}

bool IsBackBufferDumpOn() {
    return !gFolder.empty();
}

std::string BackBufferDumpFile(const std::string& folder, const void* windowHandle) {
    char name[32];
    std::snprintf(name, sizeof name, "%016" PRIx64 ".ppm",
                  static_cast<uint64_t>(reinterpret_cast<uintptr_t>(windowHandle)));
    return (std::filesystem::path(folder) / name).string();
}

bool DumpBackBuffer(const QX::UIA::Picture& picture, const void* windowHandle) {
    if (gFolder.empty() || picture.getPixels() == nullptr) return false;
    const int32_t width = picture.getWidth(), height = picture.getHeight();
    if (width <= 0 || height <= 0) return false;
    std::vector<char> bytes;
    bytes.reserve(static_cast<size_t>(width) * height * 3);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t pixel = picture.getPixel(x, y);
            bytes.push_back(static_cast<char>(pixel >> 16));
            bytes.push_back(static_cast<char>(pixel >> 8));
            bytes.push_back(static_cast<char>(pixel));
        }
    const std::string file = BackBufferDumpFile(gFolder, windowHandle);
    const std::string part = file + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << "P6\n" << width << ' ' << height << "\n255\n";
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) return false;
    }
    // Where renaming cannot replace a file, the old one goes first: a reader then finds none for a
    // moment, never half of one. While a reader holds the old file open neither works: the rename
    // is tried again for a while, so that the picture of the last painting is not lost.
    std::error_code error;
    for (int attempt = 0; attempt < kReplaceAttempts; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::filesystem::rename(part, file, error);
        if (!error) return true;
        std::filesystem::remove(file, error);
        std::filesystem::rename(part, file, error);
        if (!error) return true;
    }
    return false;
}

} // namespace QX::KGL
