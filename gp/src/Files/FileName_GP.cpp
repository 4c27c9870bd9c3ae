#include "Files/FileName_GP.h"

#include "Common/CString_GP.h"
#include "Files/FileTypeManager_GP.h"

#include <atomic>

namespace QX::GP {

namespace {

std::atomic<FileName::LeadByteTest> gLeadByteTest{nullptr};

FileName::LeadByteTest leadByteTest() {
    FileName::LeadByteTest test = gLeadByteTest.load(std::memory_order_relaxed);
    return test ? test : &FileName::systemIsLeadByte;
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// Index of the next character after the one at i (skips the trail byte of a double-byte
// character; a lead byte at the very end stands alone).
std::size_t nextChar(const std::string& s, std::size_t i, FileName::LeadByteTest isLead) {
    if (isLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) return i + 2;
    return i + 1;
}

// The first separator at or after from, or npos.
std::size_t findSeparator(const std::string& s, std::size_t from, FileName::LeadByteTest isLead) {
    for (std::size_t i = from; i < s.size(); i = nextChar(s, i, isLead))
        if (isSeparator(s[i])) return i;
    return std::string::npos;
}

bool isDriveOnly(const std::string& s) {
    if (s.size() != 2 || s[1] != ':') return false;
    const char c = s[0];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

struct Parts {
    std::string volume, directory, baseName, extension;
};

// Splits s[from..] into directory, base name and extension; with allowDrive, two leading
// characters ending in ':' are the volume.
void splitPlain(const std::string& s, std::size_t from, bool allowDrive, Parts& parts,
                FileName::LeadByteTest isLead) {
    std::size_t start = from;
    if (allowDrive && s.size() >= from + 2 && s[from + 1] == ':' &&
        !isLead(static_cast<unsigned char>(s[from]))) {
        parts.volume = s.substr(from, 2);
        start = from + 2;
    }
    std::size_t lastSep = std::string::npos;
    std::size_t lastDot = std::string::npos;
    for (std::size_t i = start; i < s.size(); i = nextChar(s, i, isLead)) {
        if (isSeparator(s[i]))
            lastSep = i;
        else if (s[i] == '.')
            lastDot = i;
    }
    const std::size_t nameStart = lastSep == std::string::npos ? start : lastSep + 1;
    parts.directory = s.substr(start, nameStart - start);
    if (lastDot != std::string::npos && lastDot >= nameStart) {
        parts.baseName = s.substr(nameStart, lastDot - nameStart);
        parts.extension = s.substr(lastDot);
    } else {
        parts.baseName = s.substr(nameStart);
        parts.extension.clear();
    }
}

} // namespace

FileName::LeadByteTest FileName::setLeadByteTest(LeadByteTest test) {
    LeadByteTest previous = gLeadByteTest.exchange(test);
    return previous ? previous : &FileName::systemIsLeadByte;
}

FileName::FileName() = default;

FileName::FileName(const char* text) : mPath(text ? text : "") {
    parse(false);
}

FileName::FileName(const std::string& text) : mPath(text) {
    parse(false);
}

FileName::FileName(const FileName& other)
    : mPath(other.mPath), mFileType(other.mFileType), mKind(other.mKind) {
    parse(false);
}

FileName& FileName::operator=(const FileName& other) {
    if (this == &other) return *this;
    mPath = other.mPath;
    mFileType = other.mFileType;
    mKind = other.mKind;
    parse(false);
    return *this;
}

FileName::~FileName() = default;

void FileName::assign(const std::string& text) {
    mPath = text;
    parse(false);
}

bool FileName::assignRaw(const std::string& text) {
    mPath = text;
    return parse(true);
}

void FileName::clear() {
    mPath.clear();
    mVolume.clear();
    mDirectory.clear();
    mBaseName.clear();
    mExtension.clear();
    mFileType = FileTypeHandle();
    mKind = kKindNothing;
}

void FileName::rebuild(const std::string& path) {
    mPath = path;
    parse(false);
}

void FileName::setVolume(const std::string& text) {
    if (mKind == kKindNothing) mKind = kKindVolume;
    rebuild(text + mDirectory + mBaseName + mExtension);
}

void FileName::setDirectory(const std::string& text) {
    std::string dir = text;
    convertSlashes(dir, kKindDirectory);
    if (mKind == kKindNothing || mKind == kKindVolume) mKind = kKindDirectory;
    rebuild(mVolume + dir + mBaseName + mExtension);
}

void FileName::setParentDirectory(const std::string& text) {
    std::string dir = text;
    convertSlashes(dir, kKindDirectory);
    if (mKind == kKindNothing) mKind = kKindDirectory;
    rebuild(dir + mBaseName + mExtension);
}

void FileName::setFileName(const std::string& text) {
    if (mKind == kKindDirectory || mKind == kKindVolume) mFileType = FileTypeHandle();
    mKind = kKindFile;
    rebuild(mVolume + mDirectory + text);
}

void FileName::setBaseName(const std::string& text) {
    if (mKind == kKindDirectory || mKind == kKindVolume) mFileType = FileTypeHandle();
    mKind = kKindFile;
    rebuild(mVolume + mDirectory + text + mExtension);
}

void FileName::setExtension(const std::string& text, bool withDot) {
    rebuild(mVolume + mDirectory + mBaseName + (withDot ? text : "." + text));
}

bool FileName::setFileType(FileTypeHandle type) {
    const bool changed = type != mFileType;
    mFileType = type;
    return changed;
}

bool FileName::addTypeExtension() {
    const bool hadNone = mExtension.empty();
    const std::string ext = FileTypeManager::defaultExtension(mFileType);
    if (ext.empty())
        setExtension(std::string(), true); // no registry: no default extension to give
    else
        setExtension(ext, false);
    return hadNone;
}

std::string FileName::getDirectoryPath() const {
    return mVolume + mDirectory;
}

int FileName::getPathElement(int position, std::string& element, bool fromBack) const {
    if (mKind == kKindNothing) return -1;
    if (mKind == kKindVolume) {
        element = mVolume;
        return -1;
    }
    const std::string& d = mDirectory;
    const int n = static_cast<int>(d.size());
    if (n <= 1) return -1;
    if (!fromBack) {
        if (position < 0 || position >= n - 1) return -1;
        const std::size_t open = d.find('\\', static_cast<std::size_t>(position));
        if (open == std::string::npos) return -1;
        const std::size_t close = d.find('\\', open + 1);
        if (close == std::string::npos) return -1;
        element = d.substr(open + 1, close - open - 1);
        return static_cast<int>(close);
    }
    int p = (position < 0 || position >= n - 1) ? n - 1 : position;
    while (p >= 1 && d[static_cast<std::size_t>(p)] != '\\')
        --p;
    if (p < 1) return -1;
    int q = p - 1;
    while (q >= 0 && d[static_cast<std::size_t>(q)] != '\\')
        --q;
    if (q < 0) return -1;
    element = d.substr(static_cast<std::size_t>(q + 1), static_cast<std::size_t>(p - q - 1));
    return q;
}

int FileName::comparePath(const std::string& text) const {
    return compareText(mPath.c_str(), text.c_str(), false);
}

bool FileName::operator==(const FileName& other) const {
    return mPath == other.mPath;
}

void FileName::convertSlashes(std::string& text, int kind) {
    const LeadByteTest isLead = leadByteTest();
    bool endsWithSeparator = false;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t next = nextChar(text, i, isLead);
        if (next == i + 1 && text[i] == '/') text[i] = '\\';
        endsWithSeparator = next == i + 1 && text[i] == '\\';
        i = next;
    }
    if (kind == kKindDirectory && !endsWithSeparator) text += '\\';
}

bool FileName::splitUNCServer(const std::string& path, std::string& volume) {
    volume.clear();
    if (path.size() < 2 || !isSeparator(path[0]) || !isSeparator(path[1])) return false;
    const LeadByteTest isLead = leadByteTest();
    const std::size_t serverEnd = findSeparator(path, 2, isLead);
    const std::size_t shareEnd =
        serverEnd == std::string::npos ? std::string::npos : findSeparator(path, serverEnd + 1, isLead);
    volume = shareEnd == std::string::npos ? path : path.substr(0, shareEnd);
    return true;
}

// Re-derives the parts from the path:
//  1. an empty path is kind 0 with empty parts (the file type is kept);
//  2. separators are normalised, except for volumes and a bare drive ("C:");
//  3. a UNC name's volume is \\server\share, the rest is split without a drive;
//  4. other names: an optional drive, the directory up to the last separator, the base name up to
//     the last dot after it and the extension from that dot;
//  5. a name that begins with its only dot (.profile) is a base name without extension;
//  6. kind 0 becomes 1, 2 or 3 by the first non-empty of base name, directory and volume;
//  7. directories and volumes carry the standard Directory and Volume types;
//  8. validation: a file or directory needs a directory, a file needs a base name, only a file
//     may have an extension, and no part may be longer than kMaxPartLength.
bool FileName::parse(bool validate) {
    if (mPath.empty()) {
        mKind = kKindNothing;
        mVolume.clear();
        mDirectory.clear();
        mBaseName.clear();
        mExtension.clear();
        return true;
    }
    if (mKind != kKindVolume && !isDriveOnly(mPath)) convertSlashes(mPath, mKind);

    const LeadByteTest isLead = leadByteTest();
    Parts parts;
    if (splitUNCServer(mPath, parts.volume))
        splitPlain(mPath, parts.volume.size(), false, parts, isLead);
    else
        splitPlain(mPath, 0, true, parts, isLead);
    if (parts.baseName.empty() && !parts.extension.empty()) parts.baseName.swap(parts.extension);
    mVolume = std::move(parts.volume);
    mDirectory = std::move(parts.directory);
    mBaseName = std::move(parts.baseName);
    mExtension = std::move(parts.extension);

    if (mKind == kKindNothing) {
        if (!mBaseName.empty())
            mKind = kKindFile;
        else if (!mDirectory.empty())
            mKind = kKindDirectory;
        else if (!mVolume.empty())
            mKind = kKindVolume;
    }
    if (mKind == kKindDirectory)
        mFileType = FileTypeManager::getStandardType(kStandardTypeDirectory);
    else if (mKind == kKindVolume)
        mFileType = FileTypeManager::getStandardType(kStandardTypeVolume);

    if (!validate) return true;
    if ((mKind == kKindFile || mKind == kKindDirectory) && mDirectory.empty()) return false;
    if (mKind == kKindFile && mBaseName.empty()) return false;
    if (mKind != kKindFile && !mExtension.empty()) return false;
    for (const std::string* part : {&mVolume, &mDirectory, &mBaseName, &mExtension})
        if (part->size() > kMaxPartLength) return false;
    return true;
}

} // namespace QX::GP
