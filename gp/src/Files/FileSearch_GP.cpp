/*
 * Walks a folder tree without recursion: each level has a directory handle, mDepth is the current
 * level and mCurrentFolder its path. Each call to next resumes at the entry after the last one
 * read. Depth, handle and path must change together, or entries would be joined to the wrong
 * folder.
 */
#include "Files/FileSearch_GP.h"

#include "Files/FileName_GP.h"
#include "Files/FileSystem_GP.h"
#include "Files/FileTypeManager_GP.h"

namespace QX::GP {

namespace {

// The folder path without its last folder name (both end with '\').
void dropLastFolder(std::string& folder) {
    // The closing '\' goes first, so that rfind meets the one before the last name: "C:\a\b\"
    // becomes "C:\a\".
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    const std::size_t sep = folder.rfind('\\');
    folder.erase(sep == std::string::npos ? 0 : sep + 1);
}

} // namespace

FileSearch::FileSearch(FileTypeHandle filter, const FileName& start, bool recursive)
    : mRecursive(recursive), mFilter(FileTypeManager::typeOrUnknown(filter)),
      mCurrentFolder(start.getDirectoryPath()) {
    mNotStarted[0] = true;
}

FileSearch::~FileSearch() {
    // A search may be dropped half-way, with a handle open on several levels. Level 0 is closed
    // nowhere else.
    for (int level = mDepth; level >= 0; --level) {
        FileSystem::closeDirectory(mFindHandles[static_cast<std::size_t>(level)]);
        mFindHandles[static_cast<std::size_t>(level)] = nullptr;
    }
}

bool FileSearch::next(FileName& out, int* depth) {
    // No registry: the null filter stands for Unknown (every entry).
    const bool everything = !mFilter || mFilter == FileTypeManager::getStandardType(kStandardTypeUnknown);
    const bool directoriesOnly =
        !everything && mFilter == FileTypeManager::getStandardType(kStandardTypeDirectory);
    for (;;) {
        out.clear();
        const auto level = static_cast<std::size_t>(mDepth);
        FileSystem::DirectoryEntry entry;
        bool found;
        if (mNotStarted[level]) {
            mNotStarted[level] = false;
            mFindHandles[level] = FileSystem::openDirectory(mCurrentFolder);
        }
        // A folder that could not be opened has a null handle, which reads as an empty folder.
        found = FileSystem::readDirectory(mFindHandles[level], entry);
        if (!found) {
            if (mDepth == 0) return false;
            FileSystem::closeDirectory(mFindHandles[level]);
            mFindHandles[level] = nullptr;
            --mDepth;
            dropLastFolder(mCurrentFolder);
            continue;
        }
        if (entry.name == "." || entry.name == "..") continue;

        // Taken before mDepth may grow: the depth answered is that of the folder holding the
        // entry.
        const int foundDepth = mDepth;
        if (entry.isDirectory) {
            bool wentDown = false;
            if (mRecursive && mDepth + 1 < kMaxLevels) {
                // This just prepares the level; the folder is opened on the next pass, after it
                // has been answered.
                ++mDepth;
                mNotStarted[static_cast<std::size_t>(mDepth)] = true;
                mFindHandles[static_cast<std::size_t>(mDepth)] = nullptr;
                mCurrentFolder += entry.name + '\\';
                wentDown = true;
            }
            // A folder the filter does not want has still been entered for its files.
            if (!everything && !directoriesOnly) continue;
            // After going down, mCurrentFolder already ends with this folder's name.
            out.setParentDirectory(wentDown ? mCurrentFolder : mCurrentFolder + entry.name + '\\');
            if (depth) *depth = foundDepth;
            return true;
        }
        if (directoriesOnly) continue;
        out.setParentDirectory(mCurrentFolder);
        out.setFileName(entry.name);
        FileTypeManager::getTypeOfFile(out);
        if (everything || out.fileType() == mFilter) {
            if (depth) *depth = foundDepth;
            return true;
        }
    }
}

} // namespace QX::GP
