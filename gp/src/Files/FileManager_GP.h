// Files and folders by file name: existence, creation, moving and deletion. Every failure is
// answered as false, without a reason.
#pragma once

namespace QX::GP {

class FileName;

namespace FileManager {

// A file or folder of the name's path exists (wildcards in the path make it a search).
bool exists(const FileName& name);
// For a name of kind 1 with a file type: true when the file exists, otherwise creates it empty
// and answers whether that worked. Other names: false.
bool createFile(const FileName& name);
// Moves or renames the file or folder; fails when the target exists.
bool move(const FileName& from, const FileName& to);
// Deletes the file.
bool remove(const FileName& name);
// The name's folder (FileName::getDirectoryPath) exists; false for an empty name.
bool directoryExists(const FileName& name);
// True when the name's folder exists; otherwise creates it (its parent must exist).
bool createDirectory(const FileName& name);
// Clears the name and makes it the directory name of the folder of temporary files.
bool getTempDirectory(FileName& name);

} // namespace FileManager
} // namespace QX::GP
