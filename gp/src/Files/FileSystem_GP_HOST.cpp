/*
 * Answers the file calls with POSIX functions. Calls that take a path turn it into a native one
 * first, and an empty result makes them fail before the system is asked. A directory handle is a
 * DIR pointer carried as void*: openDirectory makes it, readDirectory advances it and
 * closeDirectory releases it.
 */
#include "Files/FileSystem_GP.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace QX::GP::FileSystem {

namespace {

bool hasWildcard(const std::string& path) {
    return path.find_first_of("*?") != std::string::npos;
}

// '*' any run of characters, '?' one character; "*.*" matches every name, as on Windows.
bool matches(const char* pattern, const char* name) {
    if (pattern[0] == '*' && pattern[1] == '.' && pattern[2] == '*' && pattern[3] == 0) return true;
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '?' || *pattern == *name) {
            ++pattern;
            ++name;
        } else if (*pattern == '*') {
            // The star first stands for nothing; each later mismatch lets it take one character
            // more and tries the rest again. For "*.txt" and "a.b.txt" it takes "a", fails at 'b'
            // against 't', and ends up taking "a.b".
            star = pattern++;
            resume = name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over match the empty rest, so "ab*" accepts "ab".
    while (*pattern == '*')
        ++pattern;
    return *pattern == 0;
}

} // namespace

std::string nativePath(const std::string& path) {
    std::string s = path;
    if (s.size() >= 2 && s[1] == ':') {
        if (s[0] != 'Z' && s[0] != 'z') return std::string();
        s.erase(0, 2);
        // "Z:\tmp" becomes "/tmp", but a bare "Z:" would become empty, which means no such path;
        // it stands for the root instead.
        if (s.empty()) s = "/";
    } else if (s.size() >= 2 && (s[0] == '\\' || s[0] == '/') && (s[1] == '\\' || s[1] == '/')) {
        return std::string(); // UNC names
    }
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

bool pathExists(const std::string& path) {
    const std::string native = nativePath(path);
    if (native.empty()) return false;
    if (!hasWildcard(native)) {
        struct stat st;
        // lstat looks at a link itself, so a link whose target is gone still exists.
        return lstat(native.c_str(), &st) == 0;
    }
    const std::size_t slash = native.rfind('/');
    // The slash is kept, so "/a*" searches "/" and not an empty folder name.
    const std::string folder = slash == std::string::npos ? "." : native.substr(0, slash + 1);
    const std::string pattern = slash == std::string::npos ? native : native.substr(slash + 1);
    // Wildcards are matched in the last part alone; one in a folder finds nothing.
    if (hasWildcard(folder)) return false;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    bool found = false;
    while (const dirent* e = readdir(dir))
        if (matches(pattern.c_str(), e->d_name)) {
            found = true;
            break;
        }
    closedir(dir);
    return found;
}

bool isDirectory(const std::string& path) {
    const std::string native = nativePath(path);
    struct stat st;
    // stat follows links, so a link to a folder counts as a folder here, unlike in readDirectory.
    return !native.empty() && stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool createEmptyFile(const std::string& path) {
    const std::string native = nativePath(path);
    if (native.empty()) return false;
    const int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) return false;
    return close(fd) == 0;
}

bool movePath(const std::string& from, const std::string& to) {
    const std::string a = nativePath(from);
    const std::string b = nativePath(to);
    if (a.empty() || b.empty()) return false;
    struct stat st;
    if (lstat(b.c_str(), &st) == 0) return false; // as on Windows: never replace the target
    return rename(a.c_str(), b.c_str()) == 0;
}

bool deleteFile(const std::string& path) {
    const std::string native = nativePath(path);
    struct stat st;
    // The link itself is examined, so a link to a folder is removed like a file.
    if (native.empty() || lstat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return unlink(native.c_str()) == 0;
}

bool createDirectory(const std::string& path) {
    const std::string native = nativePath(path);
    return !native.empty() && mkdir(native.c_str(), 0777) == 0;
}

bool tempDirectory(std::string& path, std::size_t maxLength) {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = tmp && *tmp ? tmp : "/tmp";
    if (folder.back() != '/') folder += '/';
    // The added '/' counts towards the limit, and on failure path keeps its old value.
    if (folder.size() > maxLength) return false;
    path = folder;
    return true;
}

void* openDirectory(const std::string& folder) {
    const std::string native = nativePath(folder);
    if (native.empty()) return nullptr;
    return opendir(native.c_str());
}

bool readDirectory(void* handle, DirectoryEntry& entry) {
    DIR* dir = static_cast<DIR*>(handle);
    if (!dir) return false;
    const dirent* e = readdir(dir);
    if (!e) return false;
    entry.name = e->d_name;
    // Some file systems leave the type open, and then it is asked for relative to the open folder.
    // Either way links are not followed: a link to a folder is reported as no folder, which keeps
    // a recursive search from going round in circles.
    if (e->d_type == DT_UNKNOWN) {
        struct stat st;
        entry.isDirectory =
            fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    } else {
        entry.isDirectory = e->d_type == DT_DIR;
    }
    return true;
}

void closeDirectory(void* handle) {
    if (handle) closedir(static_cast<DIR*>(handle));
}

} // namespace QX::GP::FileSystem
