// The shell dialogs that choose a file to open, a file to save and a folder: the caller names a
// title, an initial file or folder and the file-type groups of the filter list; the dialog builds
// the filter text, preselects a filter and hands back the chosen name with its file type.
//
// The filter list is plain data and built on every platform; the system dialog itself is shown
// only under Windows. A seam answers the dialog in the system's place (tests).
#pragma once

#include "TextBuffer_UIA.h"

#include "Files/FileName_GP.h"
#include "Files/FileTypeHandle_GP.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace QX::UIA {

class WindowBase;

// The walk over every extension of every type of a group, in group order; types without
// extensions are skipped. An empty slot of the group stands for the standard Unknown type.
class FileTypeExtensionIterator {
public:
    explicit FileTypeExtensionIterator(QX::GP::FileTypeGroupHandle group);
    // The current type; null past the end.
    QX::GP::FileTypeHandle type() const { return mType; }
    bool atEnd() const { return mType.isNull(); }
    // The current extension (without dot); only while not at the end.
    const std::string& extension() const;
    // Steps to the next extension, of this type or of the next type that has one.
    void next();

private:
    // From the type at the current index on, the first with an extension becomes the current type.
    void findType();

    QX::GP::FileTypeGroupHandle mGroup;
    std::size_t mTypeIndex = 0;
    QX::GP::FileTypeHandle mType;
    std::size_t mExtensionIndex = 0;
};

// What the system dialog is asked: the filled dialog record in plain data.
struct FileDialogRequest {
    int kind = 0;
    void* owner = nullptr; // the owner window's system handle
    // Pairs of description and pattern, each ended by a zero, the list ended by another zero.
    std::string filter;
    // 1-based; 0 when nothing is preselected.
    int filterIndex = 0;
    std::string initialFolder;
    // Open and save: the initial file's full path; folder: the initial folder without trailing "\".
    std::string fileName;
    std::string defaultExtension;
    TextBuffer title;
};

// What the system dialog answered when the user confirmed.
struct FileDialogAnswer {
    std::string path;
    // 1-based index of the chosen filter (open and save).
    int filterIndex = 0;
};

class FileDialog {
public:
    enum Kind : int { kOpen = 0, kSave = 1, kFolder = 2 };
    // Room of the system dialog's path buffers, terminator included.
    static constexpr std::size_t kPathBufferSize = 261;

    struct FilterEntry {
        QX::GP::FileTypeGroupHandle group; // null for a single type
        QX::GP::FileTypeHandle type;       // the group's first type, or the single type
        bool singular = false;             // described by the singular name
    };

    // Answers a dialog in the system's place: true with the answer filled for a confirmed dialog,
    // false for a cancelled one.
    using Seam = std::function<bool(const FileDialogRequest&, FileDialogAnswer&)>;

    FileDialog();
    ~FileDialog();
    FileDialog(const FileDialog&) = delete;
    FileDialog& operator=(const FileDialog&) = delete;

    // Empties both names, the groups, the entries, the preselection and the title.
    void reset();
    // Copies the text; null removes the title.
    void setTitle(const char* text) { mTitle.set(text); }
    void addFileType(QX::GP::FileTypeGroupHandle group) { mGroups.push_back(group); }

    // Empties the result, then shows the dialog of the kind (open, save, folder) owned by the window
    // (null: none). True when a name was chosen.
    bool run(int kind, WindowBase* owner);
    bool showDialog(int kind, void* ownerHandle);
    void getFileName(QX::GP::FileName& out) const { out = mResult; }
    const QX::GP::FileName& getResultName() const { return mResult; }

    // Builds the entries for the kind; answers the index of the entry to preselect, or -1.
    int buildFilterList(int kind);
    // Appends the entry's description and pattern, each ended by a zero, to the filter text; the
    // first extension without wildcards becomes the default extension when none is set yet.
    static void appendFilter(const FilterEntry& entry, std::string& filter, std::string& defaultExtension);
    static void appendExtension(const std::string& extension, std::string& description, std::string& pattern,
                                std::string& defaultExtension, bool first);

    const std::vector<FilterEntry>& entries() const { return mEntries; }
    bool hasAllFiles() const { return mHasAllFiles; }

    // Replaces the seam (empty: the system dialog) and answers the one used before.
    static Seam setSeam(Seam seam);

    // Set by the callers directly.
    QX::GP::FileName initial;
    QX::GP::FileTypeGroupHandle preferredGroup;
    // After a save dialog: the type of the chosen filter.
    QX::GP::FileTypeHandle chosenType;

private:
    // The request of an open or save dialog, or of a folder dialog.
    void prepareFileRequest(int kind, FileDialogRequest& request);
    void prepareFolderRequest(FileDialogRequest& request) const;
    // Takes the confirmed answer into the result.
    void acceptFile(int kind, const FileDialogAnswer& answer);
    // The platform's dialog (or the seam); false when cancelled or failed.
    static bool runSystemDialog(FileDialogRequest& request, FileDialogAnswer& answer);
    // The process's current directory, or "" when it does not fit the path buffer.
    static std::string currentDirectory();

    QX::GP::FileName mResult;
    std::vector<QX::GP::FileTypeGroupHandle> mGroups;
    std::vector<FilterEntry> mEntries;
    bool mHasAllFiles = false;
    TextBuffer mTitle;
};

} // namespace QX::UIA
