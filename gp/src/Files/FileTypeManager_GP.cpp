/*
 * Keeps one process-wide table of file types and type groups and hands out handles that point
 * straight into it. init opens a scope, adds the standard entries through the same addType and
 * addGroup an application uses, and closes it; the application then brackets its own additions
 * with beginRegistration and endRegistration. One scope can be open at a time, and closed scopes
 * come off last first, cutting both vectors back to the counts in the mark. Lookups go through the
 * types in registration order and fall back on Unknown.
 */
#include "Files/FileTypeManager_GP.h"

#include "Common/CString_GP.h"
#include "Files/FileManager_GP.h"
#include "Files/FileName_GP.h"

#include <algorithm>
#include <array>
#include <memory>

namespace QX::GP {

namespace {

// The vectors own the entries through unique_ptr, so an entry keeps its address when a vector
// grows, and the raw pointers inside handles stay good until the entry is destroyed.
struct Registry {
    std::vector<std::unique_ptr<FileType>> types;
    std::vector<std::unique_ptr<FileTypeGroup>> groups;
    std::array<FileTypeHandle, kStandardTypeCount> standardTypes{};
    std::array<FileTypeGroupHandle, kStandardGroupCount> standardGroups{};
    bool started = false;
    // The open scope's counts; -1 when no scope is open.
    int32_t openTypeCount = -1;
    int32_t openGroupCount = -1;
    // Scopes opened and not yet removed; closing a scope does not lower it. With the library's
    // scope and one application scope it is 2.
    int32_t depth = 0;
    FileTypeManager::RegistrationMark libraryMark;
};

Registry& registry() {
    static Registry r;
    return r;
}

bool scopeOpen(const Registry& r) {
    return r.openTypeCount >= 0;
}

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    return compareText(a.c_str(), b.c_str(), false) == 0;
}

struct StandardType {
    const char* name;
    const char* pluralName;
    const char* extension;
    const char* secondExtension;
};

// init takes row i as standard type i, so the rows must stay in the order of StandardFileType.
constexpr StandardType kStandardTypes[kStandardTypeCount] = {
    {"Unknown", "All Files", "*", nullptr},
    {"Directory", "Directories", "*", nullptr},
    {"Volume", "Volumes", "*", nullptr},
    {"WAV File", "WAV Files", "wav", nullptr},
    {"AIFF File", "AIFF Files", "aif", "aiff"},
    {"SD2 File", "SD2 Files", "sd2", nullptr},
    {"MIDI File", "MIDI Files", "mid", nullptr},
    {"Executable File", "Executable Files", "exe", "com"},
    {"Dynamic Link Library", "Dynamic Link Libraries", "dll", nullptr},
    {"GIF File", "GIF Files", "gif", nullptr},
    {"Bitmap File", "Bitmap Files", "bmp", nullptr},
    {"Picture File", "Picture Files", "pic", nullptr},
};

} // namespace

bool FileTypeGroup::contains(FileTypeHandle type) const {
    return std::find(mMembers.begin(), mMembers.end(), type) != mMembers.end();
}

FileTypeGroupHandle::FileTypeGroupHandle(FileTypeHandle type) noexcept {
    const FileTypeHandle t = FileTypeManager::typeOrUnknown(type);
    if (t) *this = t->group();
}

bool FileTypeManager::init() {
    Registry& r = registry();
    if (r.started) return true;
    // Set before anything is added, because addType and addGroup answer null handles while the
    // registry is not started.
    r.started = true;
    const RegistrationMark mark = beginRegistration();
    for (int i = 0; i < kStandardTypeCount; ++i) {
        const StandardType& s = kStandardTypes[i];
        const FileTypeHandle type = addType(s.name, s.pluralName, s.extension, "????");
        if (s.secondExtension) addExtension(type, s.secondExtension);
        r.standardTypes[static_cast<std::size_t>(i)] = type;
    }
    // No new group here, but Unknown's own. The twelve types bring twelve groups, and the four
    // addGroup calls below make it sixteen.
    r.standardGroups[kStandardGroupAll] = r.standardTypes[kStandardTypeUnknown]->group();
    r.standardGroups[kStandardGroupAudio] = addGroup("Audio File", "Audio Files");
    addTypeToGroup(r.standardTypes[kStandardTypeWav], r.standardGroups[kStandardGroupAudio]);
    addTypeToGroup(r.standardTypes[kStandardTypeAiff], r.standardGroups[kStandardGroupAudio]);
    r.standardGroups[kStandardGroupSample] = addGroup("Sample File", "Sample Files");
    r.standardGroups[kStandardGroupBitmap] = addGroup("Bitmap File", "Bitmap Files");
    r.standardGroups[kStandardGroupMidi] = addGroup("Midi Sequence", "Midi Sequences");
    addTypeToGroup(r.standardTypes[kStandardTypeMidi], r.standardGroups[kStandardGroupMidi]);
    endRegistration(mark);
    r.libraryMark = mark;
    return true;
}

// Everything is released, including types of a scope the application failed to remove, and the
// registry returns to its first state: no handle of the old run stays reachable through the
// standard tables, and a later init starts with depth 0.
void FileTypeManager::exit() {
    Registry& r = registry();
    if (!r.started) return;
    // Takes effect only when the library's scope is the last one left and no scope is open. With
    // an application scope still registered, depth is 2 and not 0 + 1, so the call is refused and
    // the clears below release everything.
    removeRegistration(r.libraryMark);
    r.libraryMark = RegistrationMark{};
    // Removing a scope does not touch these tables, so their pointers to destroyed entries are
    // cleared here.
    r.standardTypes.fill(FileTypeHandle());
    r.standardGroups.fill(FileTypeGroupHandle());
    r.groups.clear();
    r.types.clear();
    r.openTypeCount = -1;
    r.openGroupCount = -1;
    r.depth = 0;
    r.started = false;
}

bool FileTypeManager::isStarted() {
    return registry().started;
}

FileTypeManager::RegistrationMark FileTypeManager::beginRegistration() {
    Registry& r = registry();
    if (scopeOpen(r)) return RegistrationMark{};
    r.openTypeCount = static_cast<int32_t>(r.types.size());
    r.openGroupCount = static_cast<int32_t>(r.groups.size());
    // The mark takes the depth before it is raised, so it names the latest scope only while
    // r.depth equals mark.depth + 1; endRegistration and removeRegistration both test for that.
    const RegistrationMark mark{r.depth, r.openTypeCount, r.openGroupCount};
    ++r.depth;
    return mark;
}

void FileTypeManager::endRegistration(int32_t depth, int32_t typeCount, int32_t groupCount) {
    Registry& r = registry();
    // While a scope is open its counts are not negative, so a refused mark of {-1, -1, -1} fails
    // here and leaves the real scope open.
    if (!scopeOpen(r) || typeCount != r.openTypeCount || groupCount != r.openGroupCount ||
        r.depth != depth + 1)
        return;
    r.openTypeCount = -1;
    r.openGroupCount = -1;
}

void FileTypeManager::removeRegistration(int32_t depth, int32_t typeCount, int32_t groupCount) {
    Registry& r = registry();
    if (depth < 0 || scopeOpen(r) || r.depth == 0 || r.depth != depth + 1 || typeCount < 0 || groupCount < 0)
        return;
    // Capped at the current sizes, so the resizes below can only shrink the vectors. For an
    // application mark of {1, 12, 16} the first 12 types and 16 groups stay.
    const auto keepTypes = std::min(static_cast<std::size_t>(typeCount), r.types.size());
    const auto keepGroups = std::min(static_cast<std::size_t>(groupCount), r.groups.size());
    // Groups of earlier scopes may have been given types of this scope (an application type added
    // to a standard group): take those out so that no group keeps a handle of a destroyed type.
    for (std::size_t g = 0; g < keepGroups; ++g) {
        auto& members = r.groups[g]->mMembers;
        // Must run before the types are destroyed, as it compares members with the entries from
        // keepTypes on.
        members.erase(std::remove_if(members.begin(), members.end(),
                                     [&](FileTypeHandle t) {
                                         for (std::size_t i = keepTypes; i < r.types.size(); ++i)
                                             if (t.get() == r.types[i].get()) return true;
                                         return false;
                                     }),
                      members.end());
    }
    r.types.resize(keepTypes);
    r.groups.resize(keepGroups);
    --r.depth;
}

FileTypeHandle FileTypeManager::addType(const char* name, const char* pluralName,
                                        const char* defaultExtension, const char* /*typeCode*/) {
    Registry& r = registry();
    if (!r.started || !scopeOpen(r)) return FileTypeHandle();
    auto group = std::make_unique<FileTypeGroup>();
    group->mName = name ? name : "";
    group->mPluralName = pluralName ? pluralName : "";
    auto type = std::make_unique<FileType>();
    type->mName = group->mName;
    type->mPluralName = group->mPluralName;
    if (defaultExtension) type->mExtensions.emplace_back(defaultExtension);
    // The handle is taken before the unique_ptr moves into the registry; the move leaves the
    // group's address unchanged.
    type->mGroup = FileTypeGroupHandle(group.get());
    const FileTypeHandle handle(type.get());
    group->mMembers.push_back(handle);
    r.groups.push_back(std::move(group));
    r.types.push_back(std::move(type));
    return handle;
}

FileTypeGroupHandle FileTypeManager::addGroup(const char* name, const char* pluralName) {
    Registry& r = registry();
    if (!r.started || !scopeOpen(r)) return FileTypeGroupHandle();
    auto group = std::make_unique<FileTypeGroup>();
    group->mName = name ? name : "";
    group->mPluralName = pluralName ? pluralName : "";
    const FileTypeGroupHandle handle(group.get());
    r.groups.push_back(std::move(group));
    return handle;
}

void FileTypeManager::addTypeToGroup(FileTypeHandle type, FileTypeGroupHandle group) {
    if (!type || !group) return;
    group.mGroup->mMembers.push_back(type);
}

void FileTypeManager::addExtension(FileTypeHandle type, const char* extension) {
    if (!type || !extension) return;
    type.mType->mExtensions.emplace_back(extension);
}

FileTypeHandle FileTypeManager::getStandardType(int index) {
    if (index < 0 || index >= kStandardTypeCount) return FileTypeHandle();
    return registry().standardTypes[static_cast<std::size_t>(index)];
}

FileTypeGroupHandle FileTypeManager::getGroup(int index) {
    if (index < 0 || index >= kStandardGroupCount) return FileTypeGroupHandle();
    return registry().standardGroups[static_cast<std::size_t>(index)];
}

FileTypeHandle FileTypeManager::typeOrUnknown(FileTypeHandle type) {
    return type ? type : getStandardType(kStandardTypeUnknown);
}

FileTypeGroupHandle FileTypeManager::groupOrAll(FileTypeGroupHandle group) {
    return group ? group : getGroup(kStandardGroupAll);
}

std::string FileTypeManager::defaultExtension(FileTypeHandle type) {
    const FileTypeHandle t = typeOrUnknown(type);
    if (!t || t->extensions().empty()) return std::string();
    return t->extensions().front();
}

FileTypeHandle FileTypeManager::findTypeByExtension(const std::string& extension) {
    // Extensions are compared as whole texts, so "*" is no wildcard here: it finds Unknown because
    // that type is registered first, and "wa" does not match "wav".
    for (const auto& type : registry().types)
        for (const std::string& ext : type->mExtensions)
            if (equalsIgnoringCase(ext, extension)) return FileTypeHandle(type.get());
    return getStandardType(kStandardTypeUnknown);
}

FileTypeHandle FileTypeManager::findUniqueTypeByExtension(const std::string& extension) {
    FileTypeHandle found;
    // Counts matching entries, not types, so the loops run to the end. "*" is held by Unknown,
    // Directory and Volume: count reaches 3 and the answer is the null handle.
    int count = 0;
    for (const auto& type : registry().types)
        for (const std::string& ext : type->mExtensions)
            if (equalsIgnoringCase(ext, extension)) {
                found = FileTypeHandle(type.get());
                ++count;
            }
    if (count == 0) return getStandardType(kStandardTypeUnknown);
    return count == 1 ? found : FileTypeHandle();
}

bool FileTypeManager::getTypeOfFile(FileName& name) {
    // The test for an empty extension must come before substr(1), which throws std::out_of_range
    // on an empty string.
    if (name.kind() != kKindFile || name.extension().empty() || !FileManager::exists(name)) return false;
    // Drops the leading dot, as registered extensions have none: ".AIFF" is looked up as "AIFF"
    // and matches "aiff".
    const FileTypeHandle type = findUniqueTypeByExtension(name.extension().substr(1));
    // Null means that several entries match. No match at all gives Unknown, which is not null and
    // is set on the name.
    if (!type) return false;
    return name.setFileType(type);
}

} // namespace QX::GP
