#include "Files/FileManager_GP.h"

#include "Files/FileName_GP.h"
#include "Files/FileSystem_GP.h"
#include "Files/FileTypeManager_GP.h"

namespace QX::GP::FileManager {

namespace {

constexpr std::size_t kMaxTempPathLength = 1023;

// The path without its trailing separator, except for a root (C:\, \\server\share\, \), which
// the system only knows with it.
std::string withoutTrailingSeparator(const std::string& path, const std::string& directory) {
    if (path.size() > 1 && path.back() == '\\' && directory.size() > 1)
        return path.substr(0, path.size() - 1);
    return path;
}

std::string folderPath(const FileName& name) {
    const std::string folder = name.getDirectoryPath();
    return withoutTrailingSeparator(folder, name.directory());
}

} // namespace

// A directory name ends with '\', which the system's search does not find: the separator is
// dropped so that an existing folder answers true as well.
bool exists(const FileName& name) {
    if (name.isEmpty()) return false;
    return FileSystem::pathExists(withoutTrailingSeparator(name.path(), name.directory()));
}

bool createFile(const FileName& name) {
    if (name.kind() != kKindFile || !name.fileType()) return false;
    if (exists(name)) return true;
    return FileSystem::createEmptyFile(name.path());
}

bool move(const FileName& from, const FileName& to) {
    if (from.isEmpty() || to.isEmpty()) return false;
    return FileSystem::movePath(from.path(), to.path());
}

bool remove(const FileName& name) {
    if (name.isEmpty()) return false;
    return FileSystem::deleteFile(name.path());
}

bool directoryExists(const FileName& name) {
    if (name.isEmpty()) return false;
    const std::string folder = folderPath(name);
    return !folder.empty() && FileSystem::isDirectory(folder);
}

bool createDirectory(const FileName& name) {
    if (directoryExists(name)) return true;
    const std::string folder = folderPath(name);
    return !folder.empty() && FileSystem::createDirectory(folder);
}

bool getTempDirectory(FileName& name) {
    name.clear();
    std::string folder;
    if (!FileSystem::tempDirectory(folder, kMaxTempPathLength) || folder.empty()) return false;
    name.setParentDirectory(folder);
    return true;
}

} // namespace QX::GP::FileManager
