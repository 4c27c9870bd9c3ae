#include "Files/VolumeManager_GP.h"

#include <windows.h>

namespace QX::GP {

namespace {

class SystemDrives : public VolumeManager::DriveSource {
public:
    std::string logicalDriveStrings() override {
        // The length first, then the text into a buffer one byte longer; a drive that arrives
        // between the two calls makes the text longer: ask again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const DWORD length = GetLogicalDriveStringsA(0, nullptr);
            if (length == 0) return std::string();
            std::string buffer(static_cast<std::size_t>(length) + 1, '\0');
            const DWORD written = GetLogicalDriveStringsA(static_cast<DWORD>(buffer.size()), buffer.data());
            if (written == 0) return std::string();
            if (written < buffer.size()) {
                buffer.resize(written);
                buffer.push_back('\0'); // the empty entry that ends the list
                return buffer;
            }
        }
        return std::string();
    }
    int driveType(const std::string& root) override { return static_cast<int>(GetDriveTypeA(root.c_str())); }
    // The user's profile folder.
    std::string homeFolder() override {
        char buffer[MAX_PATH] = {};
        const DWORD length = GetEnvironmentVariableA("USERPROFILE", buffer, sizeof buffer);
        if (length == 0 || length >= sizeof buffer) return std::string();
        std::string folder(buffer, length);
        if (folder.back() != '\\') folder += '\\';
        return folder;
    }
};

} // namespace

VolumeManager::DriveSource& VolumeManager::systemDriveSource() {
    static SystemDrives drives;
    return drives;
}

} // namespace QX::GP
