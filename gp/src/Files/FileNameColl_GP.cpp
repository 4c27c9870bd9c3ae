/*
 * Searches a collection by comparing type handles, either to tell whether a match is present or to
 * step through the matches with a position the caller keeps. The stepping searches share one scan
 * and differ only in the test they hand to it. Both group searches first replace a null group
 * through groupOrAll, but only the stepping one looks up the extension of Unknown elements, so the
 * two can disagree about the same collection.
 */
#include "Files/FileNameColl_GP.h"

#include "Files/FileTypeManager_GP.h"

#include <algorithm>

namespace QX::GP {

namespace {

// A null bound or an empty range matches nothing, since std::find then returns last.
bool inRange(FileTypeHandle type, const FileTypeHandle* first, const FileTypeHandle* last) {
    return first && last && std::find(first, last, type) != last;
}

bool isMember(FileTypeHandle type, FileTypeGroupHandle group) {
    return group && group->contains(type);
}

// The element's own type is a member, or the element is of the Unknown type and the type found
// from its extension is.
bool matchesGroup(const FileName& name, FileTypeGroupHandle group) {
    if (!group) return false;
    const FileTypeHandle unknown = FileTypeManager::getStandardType(kStandardTypeUnknown);
    FileTypeHandle lookedUp;
    bool lookedUpDone = false;
    for (FileTypeHandle member : group->members()) {
        if (name.fileType() == member) return true;
        // The check of unknown keeps untyped elements out of the lookup: if the standard type were
        // a null handle, it would equal their null type.
        if (unknown && name.fileType() == unknown) {
            // The lookup does not depend on the member, so it runs at most once per element, and
            // only after a member has failed to match directly.
            if (!lookedUpDone) {
                // getTypeOfFile stores its result in the name it is given; working on a copy
                // leaves the element Unknown.
                FileName copy(name);
                FileTypeManager::getTypeOfFile(copy);
                lookedUp = copy.fileType();
                lookedUpDone = true;
            }
            if (lookedUp == member) return true;
        }
    }
    return false;
}

// With three elements and a match at index 1, position 0 becomes 2, so the next call resumes
// behind the match. Without a match out is untouched, and a position beyond the end, such as 7, is
// brought back to 3.
template <typename Match>
bool findNext(const FileNameColl& coll, std::size_t& position, FileName& out, Match match) {
    for (; position < coll.size(); ++position) {
        if (match(coll[position])) {
            out = coll[position];
            ++position;
            return true;
        }
    }
    position = coll.size();
    return false;
}

} // namespace

// A null handle is a valid question here: it finds elements without a type.
bool FileNameColl::containsType(FileTypeHandle type) const {
    return std::any_of(begin(), end(), [&](const FileName& n) { return n.fileType() == type; });
}

bool FileNameColl::containsAnyType(const FileTypeHandle* first, const FileTypeHandle* last) const {
    return std::any_of(begin(), end(), [&](const FileName& n) { return inRange(n.fileType(), first, last); });
}

bool FileNameColl::containsGroup(FileTypeGroupHandle group) const {
    const FileTypeGroupHandle g = FileTypeManager::groupOrAll(group);
    return std::any_of(begin(), end(), [&](const FileName& n) { return isMember(n.fileType(), g); });
}

bool FileNameColl::findNextOfType(FileTypeHandle type, std::size_t& position, FileName& out) const {
    return findNext(*this, position, out, [&](const FileName& n) { return n.fileType() == type; });
}

bool FileNameColl::findNextOfAnyType(const FileTypeHandle* first, const FileTypeHandle* last,
                                     std::size_t& position, FileName& out) const {
    return findNext(*this, position, out,
                    [&](const FileName& n) { return inRange(n.fileType(), first, last); });
}

bool FileNameColl::findNextOfGroup(FileTypeGroupHandle group, std::size_t& position, FileName& out) const {
    const FileTypeGroupHandle g = FileTypeManager::groupOrAll(group);
    return findNext(*this, position, out, [&](const FileName& n) { return matchesGroup(n, g); });
}

} // namespace QX::GP
