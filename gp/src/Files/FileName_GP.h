// The platform library's path object: a full path in Windows syntax (drive letters, back-slash
// separators, UNC names) kept together with its parts, a registered file type and a kind. The
// parts are derived from the path again after every change.
//
// Texts are 8-bit strings in the system code page; the split respects double-byte characters (a
// lead byte and its trail byte are never taken for a separator or a dot).
#pragma once

#include "Files/FileTypeHandle_GP.h"

#include <cstddef>
#include <string>

namespace QX::GP {

// What a file name denotes.
enum FileNameKind : int {
    kKindNothing = 0,
    kKindFile = 1,
    kKindDirectory = 2,
    kKindVolume = 3,
};

class FileName {
public:
    // Longest volume, directory, base name or extension a valid name may have. Longer parts are
    // kept whole (never cut, which would name another file or folder) and fail validation.
    static constexpr std::size_t kMaxPartLength = 255;

    // Tells whether a byte starts a double-byte character in the code page of the path texts.
    using LeadByteTest = bool (*)(unsigned char byte);

    FileName();
    // Path from the text (null counts as empty), no file type, kind 0; parsed without validation.
    explicit FileName(const char* text);
    explicit FileName(const std::string& text);
    FileName(const FileName& other);
    FileName& operator=(const FileName& other);
    ~FileName();

    // Path from the text, kind and file type kept; parsed without validation.
    void assign(const std::string& text);
    // The same, with validation: answers whether the name is valid for its kind (see parse).
    bool assignRaw(const std::string& text);
    // Empty path and parts, no file type, kind 0.
    void clear();

    // Each rebuilds the path from the parts with one part replaced and parses it again.
    void setVolume(const std::string& text);                  // kind 0 becomes 3
    void setDirectory(const std::string& text);               // kind 0 or 3 becomes 2
    void setParentDirectory(const std::string& text);         // text is a full folder path; kind 0 becomes 2
    void setFileName(const std::string& text);                // name and extension; kind becomes 1
    void setBaseName(const std::string& text);                // kind becomes 1
    void setExtension(const std::string& text, bool withDot); // kind unchanged

    // Answers whether the type differs from the previous one.
    bool setFileType(FileTypeHandle type);
    // Replaces the extension with the default extension of the file type (of Unknown when there
    // is none); answers whether the name had no extension before.
    bool addTypeExtension();

    // Volume and directory: the folder that holds the name (for a directory name, itself).
    std::string getDirectoryPath() const;
    // Steps through the folder names of the directory part; see the source for the protocol.
    // Answers the position for the next call, or -1 when there is no further folder.
    int getPathElement(int position, std::string& element, bool fromBack) const;
    // compareText of path and text without regard to case.
    int comparePath(const std::string& text) const;
    // Same bytes (case counts).
    bool operator==(const FileName& other) const;
    bool operator!=(const FileName& other) const { return !(*this == other); }

    const std::string& path() const { return mPath; }
    const std::string& volume() const { return mVolume; }
    const std::string& directory() const { return mDirectory; }
    const std::string& baseName() const { return mBaseName; }
    const std::string& extension() const { return mExtension; }
    // Base name and extension.
    std::string fileName() const { return mBaseName + mExtension; }
    FileTypeHandle fileType() const { return mFileType; }
    int kind() const { return mKind; }
    bool isEmpty() const { return mPath.empty(); }

    // Every '/' becomes '\'; for kind 2 a '\' is appended when the text does not end with one.
    static void convertSlashes(std::string& text, int kind);
    // When the path begins with two separators, volume receives the server and share part
    // (\\server\share, or the whole path when nothing follows the share) and the answer is true;
    // otherwise volume is emptied and the answer is false.
    static bool splitUNCServer(const std::string& path, std::string& volume);

    // Replaces the lead-byte test of the split (null: the system code page's) and answers the one
    // used before. Tests use it to parse names in a double-byte code page.
    static LeadByteTest setLeadByteTest(LeadByteTest test);
    // The system code page's test (one form per platform).
    static bool systemIsLeadByte(unsigned char byte);

private:
    bool parse(bool validate);
    void rebuild(const std::string& path);

    std::string mPath;
    std::string mVolume;
    std::string mDirectory;
    std::string mBaseName;
    std::string mExtension;
    FileTypeHandle mFileType;
    int mKind = kKindNothing;
};

} // namespace QX::GP
