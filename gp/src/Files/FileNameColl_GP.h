// An ordered collection of file names with searches by file type and type group (types are
// compared by handle). Positions are indexes into the collection.
#pragma once

#include "Files/FileName_GP.h"
#include "Files/FileTypeHandle_GP.h"

#include <cstddef>
#include <vector>

namespace QX::GP {

class FileNameColl : public std::vector<FileName> {
public:
    using std::vector<FileName>::vector;

    // Some element has the type.
    bool containsType(FileTypeHandle type) const;
    // Some element's type is one of [first, last).
    bool containsAnyType(const FileTypeHandle* first, const FileTypeHandle* last) const;
    // Some element's type is a member of the group (null: the group of all files).
    bool containsGroup(FileTypeGroupHandle group) const;

    // Scan from position: at the first match, copy it to out, set position just behind it and
    // answer true; with none, position ends at the end and the answer is false.
    bool findNextOfType(FileTypeHandle type, std::size_t& position, FileName& out) const;
    bool findNextOfAnyType(const FileTypeHandle* first, const FileTypeHandle* last, std::size_t& position,
                           FileName& out) const;
    // Also takes an element of the Unknown type whose extension names a member of the group (the
    // element is copied out as it is, with the Unknown type).
    bool findNextOfGroup(FileTypeGroupHandle group, std::size_t& position, FileName& out) const;
};

} // namespace QX::GP
