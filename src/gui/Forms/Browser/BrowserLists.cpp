/*
 * Turns snapshot names into list rows and moves rows into a list control. A preview checks the
 * file's head, reads a count and then that many records, keeping each name and dropping the words
 * behind it. Its result and names are what SnapshotFileRows takes, while BankSnapshotRows starts
 * from a bank's slots; both put the number in column 1 and the name in column 2. FillList and
 * AppendRows then write such rows into the control. Nothing here keeps state between calls.
 */
#include "BrowserLists.h"

#include "SnapshotBankFileHeader.h"
#include "TInOut.h"
#include "TStr.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <utility>

namespace browser {

namespace {

std::string NameText(const TStr& text) {
    return std::string(text.GetText(), static_cast<size_t>(text.GetLength()));
}

} // namespace

bool ReadSnapshotFilePreview(TInOut& in, std::vector<std::string>& names) {
    names.clear();
    SnapshotBankFileHeader header;
    header.ReadStart(in);
    if (in.IsFailed() || !header.HasFormatTag() || header.IsNewer()) return false;
    int32_t count = 0;
    in >> count;
    if (in.IsFailed() || count < 0) return false;
    // Clamped before the size check and the loop, so a claimed count of 0x7fffffff asks for room
    // for 127 records only: with four words each, 127 * 20 = 2540 bytes.
    count = std::min(count, kPreviewNames);
    const int32_t words = header.SlotWords();
    // Each record holds at least its name's length and its words.
    if (!in.CanHold(count, 4 + 4 * int64_t{words})) return false;
    for (int32_t i = 0; i < count; ++i) {
        TStr name;
        in >> name;
        // The words are read only to bring the stream to the next name.
        for (int32_t w = 0; w < words; ++w) {
            int32_t skipped = 0;
            in >> skipped;
        }
        // A failure part way drops the names read so far: the caller gets the full preview or an
        // empty list.
        if (in.IsFailed()) {
            names.clear();
            return false;
        }
        names.push_back(NameText(name));
    }
    return true;
}

bool ReadSnapshotFilePreview(const QX::GP::FileName& file, std::vector<std::string>& names) {
    names.clear();
    try {
        TFile in;
        in.OpenForReading(file);
        const bool read = ReadSnapshotFilePreview(in, names);
        // Closed inside the try, so an exception from closing counts as a failed read, although
        // the names are already filled by then.
        in.Close();
        if (!read) names.clear();
        return read;
    } catch (const std::exception&) {
        names.clear();
        return false;
    }
}

std::string LowerText(const std::string& text) {
    std::string lower = text;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a signed char gives for bytes above 127.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

std::string SlotNumberText(int32_t slot) {
    char text[16];
    // Slot 3 gives "  4" and slot 127 gives "128". The equal width makes text order match number
    // order up to 999.
    std::snprintf(text, sizeof text, "%3d", slot + 1);
    return text;
}

std::vector<ListRow> BankSnapshotRows(const std::vector<std::string>& names, const std::vector<bool>& used) {
    std::vector<ListRow> rows;
    for (size_t slot = 0; slot < used.size(); ++slot) {
        if (!used[slot]) continue;
        ListRow row;
        row.texts[1] = SlotNumberText(static_cast<int32_t>(slot));
        // The used flags decide which rows exist; a slot beyond the end of the names gets an empty
        // name.
        row.texts[2] = slot < names.size() ? names[slot] : std::string();
        row.sortTexts[2] = LowerText(row.texts[2]);
        // The row's index can't stand for the slot once unused slots are skipped: slots 3 and 17
        // become rows 0 and 1.
        row.data = static_cast<intptr_t>(slot);
        row.tag = 10;
        rows.push_back(row);
    }
    return rows;
}

std::vector<ListRow> SnapshotFileRows(bool readable, const std::vector<std::string>& names,
                                      bool& selectable) {
    std::vector<ListRow> rows;
    // Set before the early returns, so the two message rows can't be selected.
    selectable = false;
    if (!readable) {
        rows.emplace_back().texts[0] = "Invalid snapshot file!";
        return rows;
    }
    if (names.empty()) {
        rows.emplace_back().texts[2] = "No snapshots.";
        return rows;
    }
    selectable = true;
    for (size_t i = 0; i < names.size(); ++i) {
        ListRow row;
        row.texts[1] = SlotNumberText(static_cast<int32_t>(i));
        row.texts[2] = names[i];
        row.sortTexts[2] = LowerText(names[i]);
        row.tag = 10;
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> AlignedPortNames(const std::vector<std::string>& names) {
    const auto numeric = [](const std::string& name) {
        return !name.empty() && name.find_first_not_of("0123456789.") == std::string::npos;
    };
    // Only numeric names count towards the width, so width - name.size() below can't go under
    // zero. "1.5" and "2" give width 3, and "2" becomes "  2".
    size_t width = 0;
    for (const std::string& name : names)
        if (numeric(name)) width = std::max(width, name.size());
    std::vector<std::string> aligned;
    for (const std::string& name : names)
        aligned.push_back(numeric(name) ? std::string(width - name.size(), ' ') + name : name);
    return aligned;
}

void FillList(QX::KGL::ListControl& list, std::vector<ListRow> rows) {
    list.clear();
    AppendRows(list, std::move(rows));
}

void AppendRows(QX::KGL::ListControl& list, std::vector<ListRow> rows) {
    // The rows are written in place: one layout and one redraw for the whole list.
    const int32_t first = list.addRows(static_cast<int32_t>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        QX::KGL::ListControl::Row* row = list.getRow(first + static_cast<int32_t>(i));
        if (row == nullptr) continue;
        for (size_t c = 0; c < 5; ++c) {
            row->texts[c] = std::move(rows[i].texts[c]);
            row->sortTexts[c] = std::move(rows[i].sortTexts[c]);
        }
        row->data = rows[i].data;
        // A negative tag leaves the icon of the new row as the control set it.
        if (rows[i].tag >= 0) row->icon = rows[i].tag;
    }
}

} // namespace browser
