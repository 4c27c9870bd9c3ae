#include "Files/VolumeManager_GP.h"

namespace QX::GP {

namespace {

// The host has one tree; it is shown as the fixed drive Z:, as Wine shows it and as the host's
// file calls read it.
class HostDrives : public VolumeManager::DriveSource {
public:
    std::string logicalDriveStrings() override { return std::string("Z:\\\0\0", 5); }
    int driveType(const std::string&) override { return VolumeManager::kDriveFixed; }
    // The host's tree has no home volume of its own.
};

} // namespace

VolumeManager::DriveSource& VolumeManager::systemDriveSource() {
    static HostDrives drives;
    return drives;
}

} // namespace QX::GP
