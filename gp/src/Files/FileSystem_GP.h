// The few system calls on files and folders that the file manager and the directory search need,
// one form per platform. Paths are in the file names' syntax (Windows: drive letters, back-slash
// separators, UNC names). The host form maps them onto the POSIX tree the way Wine does: drive Z:
// is the root "/", a path without a drive is taken as it stands, other drives and UNC names do
// not exist there.
#pragma once

#include <string>

namespace QX::GP::FileSystem {

struct DirectoryEntry {
    std::string name;
    bool isDirectory = false;
};

// The path as the system calls take it (unchanged on Windows); empty when the host has no such path.
std::string nativePath(const std::string& path);

// A file or folder of that path exists; '*' and '?' in the last part make it a search.
bool pathExists(const std::string& path);
// The path names an existing folder.
bool isDirectory(const std::string& path);
// Creates the file empty, or truncates it (opened for writing, then closed).
bool createEmptyFile(const std::string& path);
// Moves or renames; fails when the target exists.
bool movePath(const std::string& from, const std::string& to);
// Deletes a file (never a folder).
bool deleteFile(const std::string& path);
// Creates one folder; its parent must exist.
bool createDirectory(const std::string& path);
// The folder of temporary files; false when there is none or it is longer than maxLength.
bool tempDirectory(std::string& path, std::size_t maxLength);

// Enumerates the entries of a folder (path ends with the separator), "." and ".." included where
// the system reports them. openDirectory answers null when the folder cannot be read.
void* openDirectory(const std::string& folder);
bool readDirectory(void* handle, DirectoryEntry& entry);
void closeDirectory(void* handle);

} // namespace QX::GP::FileSystem
