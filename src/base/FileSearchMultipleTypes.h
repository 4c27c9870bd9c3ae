// A directory search that hands out the entries of any of several file types.
#pragma once

#include "Files/FileName_GP.h"
#include "Files/FileSearch_GP.h"
#include "Files/FileTypeHandle_GP.h"

#include <vector>

class FileSearchMultipleTypes : public QX::GP::FileSearch {
public:
    // Searches the folder of folder (with its sub-folders when recursive) for entries whose file
    // type is in types. The list stays the caller's and must outlive the search; a null list
    // matches nothing.
    FileSearchMultipleTypes(const QX::GP::FileName& folder, bool recursive,
                            const std::vector<QX::GP::FileTypeHandle>* types);

    // The next entry of a wanted type; false when the search is complete.
    bool next(QX::GP::FileName& out);

private:
    const std::vector<QX::GP::FileTypeHandle>* types_;
};
