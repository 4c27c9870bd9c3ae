// What the browser's lists show: the names of a snapshot file (read up to the names only, every
// count and length checked against the bytes that remain), the rows of a snapshot bank and of a
// snapshot file, the wiring lists' port names, and the filling of the list control with texts
// that sort without regard to case.
#pragma once

#include "ListControl_KGL.h"

#include <cstdint>
#include <string>
#include <vector>

class TInOut;

namespace QX::GP {
class FileName;
}

namespace browser {

// The separator of the system's paths, which the browser's folders and favourites are made of.
#if defined(_WIN32)
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

// At most this many names are read from a file (a count of 128 or more gives 127).
constexpr int32_t kPreviewNames = 127;

// The snapshot names of a snapshot file, in file order; false for a file of another format, a
// newer version, or one that ends or fails before the names do.
bool ReadSnapshotFilePreview(TInOut& in, std::vector<std::string>& names);
bool ReadSnapshotFilePreview(const QX::GP::FileName& file, std::vector<std::string>& names);

// A row of a browser list: the texts of columns 0 to 4, the data word and the icon tag (-1 none).
// A name's sort text is its lower-case text.
struct ListRow {
    std::string texts[5];
    std::string sortTexts[5];
    intptr_t data = 0;
    int32_t tag = -1;
};

std::string LowerText(const std::string& text);
// "%3d" of the slot number plus one.
std::string SlotNumberText(int32_t slot);

// The used slots of a bank, in slot order: the number, the name and the slot as data, tag 10.
std::vector<ListRow> BankSnapshotRows(const std::vector<std::string>& names, const std::vector<bool>& used);
// A snapshot file's rows: one per name; "No snapshots." in column 2 for a file without names;
// "Invalid snapshot file!" in column 0 for one that cannot be read. `selectable` tells whether its
// rows may be selected.
std::vector<ListRow> SnapshotFileRows(bool readable, const std::vector<std::string>& names, bool& selectable);
// Input or output names of one module as the wiring lists show them: names made only of digits and
// dots are padded on the left to the longest such name, so that they sort as numbers.
std::vector<std::string> AlignedPortNames(const std::vector<std::string>& names);

// Empties the list and adds the rows (their texts are moved into the list).
void FillList(QX::KGL::ListControl& list, std::vector<ListRow> rows);
// Adds the rows after the list's rows.
void AppendRows(QX::KGL::ListControl& list, std::vector<ListRow> rows);

} // namespace browser
