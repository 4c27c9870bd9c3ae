/*
 * Turns the caller's file-type groups and initial name into a plain request, has the seam or the
 * system dialog answer it, and turns the answer into a typed file name. For open and save, the
 * entry list built for the request is also what a save answer's filter index is looked up in, so
 * it must stay unchanged in between. The chosen type works both ways: it guides the preselection
 * before the dialog and holds the type of the chosen filter after a save.
 */
#include "FileDialog_UIA.h"

#include "Files/FileTypeManager_GP.h"

#include <utility>

namespace QX::UIA {

using QX::GP::FileTypeGroupHandle;
using QX::GP::FileTypeHandle;
using QX::GP::FileTypeManager;

namespace {

// Shared by all dialogs; while it is empty, the system dialog is shown.
FileDialog::Seam gSeam;

// Room for a path in the system dialog's buffers (the terminator takes the last place).
constexpr std::size_t kMaxPath = FileDialog::kPathBufferSize - 1;

FileTypeGroupHandle allFilesGroup() {
    return FileTypeManager::getGroup(QX::GP::kStandardGroupAll);
}

} // namespace

// ---- the walk over a group's extensions ----

FileTypeExtensionIterator::FileTypeExtensionIterator(FileTypeGroupHandle group) : mGroup(group) {
    // The walk stands on its first extension right after construction, or at the end for a null
    // group or one without extensions.
    findType();
}

const std::string& FileTypeExtensionIterator::extension() const {
    return mType->extensions()[mExtensionIndex];
}

void FileTypeExtensionIterator::next() {
    if (atEnd()) return;
    // With the types {jpg, jpeg}, {} and {png} the walk gives jpg, jpeg, png: once a type's
    // extensions run out, findType passes over the empty one.
    if (++mExtensionIndex < mType->extensions().size()) return;
    ++mTypeIndex;
    findType();
}

void FileTypeExtensionIterator::findType() {
    // Cleared before the search, so that finding nothing leaves the walk at its end.
    mType = FileTypeHandle();
    mExtensionIndex = 0;
    if (!mGroup) return;
    const std::vector<FileTypeHandle>& members = mGroup->members();
    for (; mTypeIndex < members.size(); ++mTypeIndex) {
        const FileTypeHandle type = FileTypeManager::typeOrUnknown(members[mTypeIndex]);
        if (type && !type->extensions().empty()) {
            mType = type;
            return;
        }
    }
}

// ---- FileDialog ----

FileDialog::FileDialog() {
    reset();
}

FileDialog::~FileDialog() = default;

void FileDialog::reset() {
    mResult.clear();
    initial.clear();
    mGroups.clear();
    mEntries.clear();
    preferredGroup = FileTypeGroupHandle();
    chosenType = FileTypeHandle();
    mHasAllFiles = false;
    mTitle.clear();
}

FileDialog::Seam FileDialog::setSeam(Seam seam) {
    // Handing back the earlier seam lets the caller put it back afterwards.
    return std::exchange(gSeam, std::move(seam));
}

// An open list has whole groups first, then the single types of groups with at least two, then
// "All Files". Images {jpg, png} and Text {txt} give Images, Text, jpg, png. A save list leaves
// out the whole groups, since a saved file gets one type. A later match replaces an earlier one:
// with jpg as the chosen type, Images matches at 0, but jpg at 2 is preselected.
int FileDialog::buildFilterList(int kind) {
    int index = -1;
    mEntries.clear();
    mHasAllFiles = false;
    if (kind == kFolder) return index;
    const FileTypeGroupHandle all = allFilesGroup();
    if (kind == kOpen) {
        for (FileTypeGroupHandle group : mGroups) {
            if (!group) continue;
            // Only noted here, so that it ends up last wherever the caller added it.
            if (group == all) {
                mHasAllFiles = true;
                continue;
            }
            if (group->members().empty()) continue;
            const FileTypeHandle first = group->members().front();
            if (group == preferredGroup || (chosenType && first == chosenType))
                index = static_cast<int>(mEntries.size());
            mEntries.push_back({group, first, false});
        }
    } else {
        for (FileTypeGroupHandle group : mGroups)
            if (group && group == all) mHasAllFiles = true;
    }
    for (FileTypeGroupHandle group : mGroups) {
        if (!group || group == all) continue;
        // A group with one type is already in the open list as a group, and its type would appear
        // twice.
        if (kind == kOpen && group->members().size() < 2) continue;
        for (FileTypeHandle type : group->members()) {
            if (chosenType && type == chosenType) index = static_cast<int>(mEntries.size());
            mEntries.push_back({FileTypeGroupHandle(), type, kind != kOpen});
        }
    }
    if (mHasAllFiles) {
        if (preferredGroup == all) index = static_cast<int>(mEntries.size());
        mEntries.push_back({all, FileTypeHandle(), false});
    }
    return index;
}

// For jpg and then jpeg the pattern grows to "*.jpg;*.jpeg" and the description gains "
// (*.jpg;*.jpeg"; appendFilter closes the parenthesis.
void FileDialog::appendExtension(const std::string& extension, std::string& description, std::string& pattern,
                                 std::string& defaultExtension, bool first) {
    if (first) {
        pattern += "*.";
        description += " (*.";
        if (defaultExtension.empty() && extension.find_first_of("*?") == std::string::npos)
            defaultExtension = extension;
    } else {
        pattern += ";*.";
        description += ";*.";
    }
    pattern += extension;
    description += extension;
}

void FileDialog::appendFilter(const FilterEntry& entry, std::string& filter, std::string& defaultExtension) {
    // A single type is walked through its own group, which holds just that type.
    const FileTypeGroupHandle group = entry.group ? entry.group : FileTypeGroupHandle(entry.type);
    std::string description, pattern;
    if (entry.group)
        description = entry.singular ? entry.group->name() : entry.group->pluralName();
    else if (entry.type)
        description = entry.singular ? entry.type->name() : entry.type->pluralName();
    bool first = true;
    for (FileTypeExtensionIterator walk(group); !walk.atEnd(); walk.next()) {
        appendExtension(walk.extension(), description, pattern, defaultExtension, first);
        first = false;
    }
    // With no extension walked, no parenthesis was opened and the pattern stays empty.
    if (!first) description += ")";
    filter += description;
    // Added as a single character, because a string literal would end at the zero and append
    // nothing.
    filter += '\0';
    filter += pattern;
    filter += '\0';
}

void FileDialog::prepareFileRequest(int kind, FileDialogRequest& request) {
    if (!initial.isEmpty()) {
        const std::string folder = initial.getDirectoryPath();
        // When the folder is too long, neither folder nor file name is filled in, and the current
        // directory is not used instead.
        if (folder.size() < kMaxPath) {
            request.initialFolder = folder;
            // A longer path would overflow the file-name buffer: it is refused, not cut.
            if (initial.kind() == QX::GP::kKindFile && initial.path().size() <= kMaxPath)
                request.fileName = initial.path();
        }
    } else {
        request.initialFolder = currentDirectory();
    }
    // Fills the entries that the loop below turns into text, and reads the chosen type, which
    // showDialog clears once the request is ready.
    const int preselected = buildFilterList(kind);
    for (const FilterEntry& entry : mEntries)
        appendFilter(entry, request.filter, request.defaultExtension);
    // Two zeros form an empty description and pattern, so the closing zero still follows a
    // complete pair.
    if (mEntries.empty()) request.filter.append(2, '\0');
    request.filter += '\0';
    // Moves from 0-based to 1-based; -1 becomes 0, which means no preselection.
    request.filterIndex = preselected + 1;
}

void FileDialog::prepareFolderRequest(FileDialogRequest& request) const {
    std::string folder = initial.isEmpty() ? std::string() : initial.getDirectoryPath();
    // "C:\Data\" becomes "C:\Data", while a path of just "\" is kept.
    if (folder.size() > 1 && folder.back() == '\\') folder.pop_back();
    // A path the buffer cannot hold is refused: the dialog starts without a selection.
    if (folder.size() <= kMaxPath) request.fileName = folder;
}

void FileDialog::acceptFile(int kind, const FileDialogAnswer& answer) {
    mResult.assign(answer.path);
    mResult.setFileName(mResult.fileName()); // the chosen name is a file
    if (kind == kSave) {
        // The answer counts from 1. An index of 0 wraps round to a huge value, fails the range
        // check and gives no type, as an index past the end does.
        const std::size_t entry = static_cast<std::size_t>(answer.filterIndex - 1);
        chosenType = entry < mEntries.size() ? mEntries[entry].type : FileTypeHandle();
        mResult.setFileType(chosenType);
        // "All Files" has no type: the name stays as typed.
        if (chosenType && mResult.extension().size() <= 1) mResult.addTypeExtension();
    } else {
        // After an open dialog the type is looked up for the file itself; the filter the user
        // picked plays no part.
        FileTypeManager::getTypeOfFile(mResult);
    }
}

bool FileDialog::showDialog(int kind, void* ownerHandle) {
    // An unknown kind is turned away before the result or the chosen type is touched.
    if (kind != kOpen && kind != kSave && kind != kFolder) return false;
    FileDialogRequest request;
    request.kind = kind;
    request.owner = ownerHandle;
    request.title = mTitle;
    if (kind == kFolder)
        prepareFolderRequest(request);
    else
        prepareFileRequest(kind, request);
    // Must follow the preparation, which needs the old value for the preselection. A cancelled
    // open or save dialog therefore leaves it empty, and the caller has to set it again to
    // preselect a type next time.
    if (kind != kFolder) chosenType = FileTypeHandle();
    FileDialogAnswer answer;
    const bool confirmed = gSeam ? gSeam(request, answer) : runSystemDialog(request, answer);
    if (kind == kFolder) {
        if (!confirmed || answer.path.empty()) return false;
        // The chosen path goes in as the directory part, and the standard directory type marks the
        // result as a folder.
        mResult.setParentDirectory(answer.path);
        mResult.setFileType(FileTypeManager::getStandardType(QX::GP::kStandardTypeDirectory));
        return true;
    }
    // A confirmed answer without a path counts as cancelled.
    if (!confirmed || answer.path.empty()) {
        mResult.clear();
        return false;
    }
    acceptFile(kind, answer);
    return true;
}

} // namespace QX::UIA
