/*
 * Narrows the base class's directory search, started with the unknown type, to entries whose own
 * type is listed.
 */
#include "FileSearchMultipleTypes.h"

#include "Files/FileTypeManager_GP.h"

#include <algorithm>

FileSearchMultipleTypes::FileSearchMultipleTypes(const QX::GP::FileName& folder, bool recursive,
                                                 const std::vector<QX::GP::FileTypeHandle>* types)
    : QX::GP::FileSearch(QX::GP::FileTypeManager::getStandardType(QX::GP::kStandardTypeUnknown), folder,
                         recursive),
      types_(types) {}

bool FileSearchMultipleTypes::next(QX::GP::FileName& out) {
    // Rejected entries pass through out as well, so after false it may hold one of them.
    while (QX::GP::FileSearch::next(out)) {
        if (types_ != nullptr && std::find(types_->begin(), types_->end(), out.fileType()) != types_->end())
            return true;
    }
    return false;
}
