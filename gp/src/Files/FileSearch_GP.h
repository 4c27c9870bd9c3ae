// Walks a folder, optionally with its sub-folders, and hands out the entries that match a file
// type: the standard Unknown type (or no type) matches every entry, the standard Directory type
// folders only, any other type the files of that type (found from their extensions). Entries come
// in the system's order; a folder is answered before its contents. At most kMaxLevels folders are
// open at once (the start folder and the levels below it); deeper folders are answered but not
// entered. One thread at a time; no lock.
#pragma once

#include "Files/FileTypeHandle_GP.h"

#include <array>
#include <string>

namespace QX::GP {

class FileName;

class FileSearch {
public:
    static constexpr int kMaxLevels = 100;

    // Searches the folder of start (FileName::getDirectoryPath).
    FileSearch(FileTypeHandle filter, const FileName& start, bool recursive);
    ~FileSearch();
    FileSearch(const FileSearch&) = delete;
    FileSearch& operator=(const FileSearch&) = delete;

    // The next matching entry: a file name, or a directory name ending with '\'. depth, when
    // given, receives the level of the folder the entry was found in (0: the start folder).
    // Answers false when the search is complete (and again on every later call).
    bool next(FileName& out, int* depth = nullptr);

private:
    bool mRecursive;
    FileTypeHandle mFilter;
    int mDepth = 0;
    std::array<void*, kMaxLevels> mFindHandles{};
    std::array<bool, kMaxLevels> mNotStarted{};
    std::string mCurrentFolder;
};

} // namespace QX::GP
