/*
 * Answers the file calls with the ANSI functions of Windows, passing paths on unchanged. Listing a
 * folder needs its own state, because FindFirstFileA opens the search and delivers the first entry
 * in one step; openDirectory keeps that entry for the first readDirectory. closeDirectory must
 * follow each successful open, since it ends the search and frees the state.
 */
#include "Files/FileSystem_GP.h"

#include <windows.h>

#include <cstring>
#include <new>

namespace QX::GP::FileSystem {

namespace {

bool hasWildcard(const std::string& path) {
    return path.find_first_of("*?") != std::string::npos;
}

// The state behind the void* handle, owned by the caller from openDirectory to closeDirectory.
struct Enumeration {
    HANDLE find = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAA data{};
    bool pending = false; // data holds the first entry, not yet read
};

void toEntry(const WIN32_FIND_DATAA& data, DirectoryEntry& entry) {
    entry.name = data.cFileName;
    entry.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace

std::string nativePath(const std::string& path) {
    return path;
}

bool pathExists(const std::string& path) {
    if (path.empty()) return false;
    // GetFileAttributesA takes no wildcards, so such paths go through a search instead.
    if (!hasWildcard(path)) return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(path.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    FindClose(find);
    return true;
}

bool isDirectory(const std::string& path) {
    if (path.empty()) return false;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool createEmptyFile(const std::string& path) {
    if (path.empty()) return false;
    HANDLE file =
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    return CloseHandle(file) != FALSE;
}

bool movePath(const std::string& from, const std::string& to) {
    // MoveFileA fails when the target exists, so no check is needed before it.
    return !from.empty() && !to.empty() && MoveFileA(from.c_str(), to.c_str()) != FALSE;
}

bool deleteFile(const std::string& path) {
    return !path.empty() && DeleteFileA(path.c_str()) != FALSE;
}

bool createDirectory(const std::string& path) {
    return !path.empty() && CreateDirectoryA(path.c_str(), nullptr) != FALSE;
}

bool tempDirectory(std::string& path, std::size_t maxLength) {
    char buffer[MAX_PATH + 1024];
    const DWORD length = GetTempPathA(static_cast<DWORD>(sizeof buffer), buffer);
    // On success the length leaves out the closing zero; when the buffer is too small it is the
    // size needed, which the last test catches.
    if (length == 0 || length > maxLength || length >= sizeof buffer) return false;
    path.assign(buffer, length);
    return true;
}

void* openDirectory(const std::string& folder) {
    // Running out of memory is answered like an unreadable folder, with null.
    auto* e = new (std::nothrow) Enumeration;
    if (!e) return nullptr;
    // "C:\a\" becomes "C:\a\*.*", which also matches names without a dot.
    const std::string pattern = folder + "*.*";
    e->find = FindFirstFileA(pattern.c_str(), &e->data);
    if (e->find == INVALID_HANDLE_VALUE) {
        // The caller gets null and has nothing to close, so the state is freed here.
        delete e;
        return nullptr;
    }
    e->pending = true;
    return e;
}

bool readDirectory(void* handle, DirectoryEntry& entry) {
    auto* e = static_cast<Enumeration*>(handle);
    if (!e) return false;
    // Without this step the first entry would be overwritten by FindNextFileA and lost.
    if (e->pending) {
        e->pending = false;
        toEntry(e->data, entry);
        return true;
    }
    if (!FindNextFileA(e->find, &e->data)) return false;
    toEntry(e->data, entry);
    return true;
}

void closeDirectory(void* handle) {
    auto* e = static_cast<Enumeration*>(handle);
    if (!e) return;
    // The search handle lives in the state, so it is closed before the state is deleted.
    FindClose(e->find);
    delete e;
}

} // namespace QX::GP::FileSystem
