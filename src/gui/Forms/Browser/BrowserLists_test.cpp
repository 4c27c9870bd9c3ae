/*
 * Checks the preview reader, the row builders and the port name padding. The reader gets byte
 * images built here field by field, and also a bank written by an instrument, which is then put
 * through a sweep of streams. Row tests pass their rows through a real list control where sorting
 * matters, so they cover the sort texts and the control's ordering together.
 */
#include "BrowserLists.h"

#include "EditTestSupport_test.h"
#include "RecordMutation_test.h"
#include "SnapshotBankFileHeader.h"
#include "TEnsemble.h"
#include "TInOut.h"
#include "TInstr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using browser::ListRow;

// A snapshot file's head and slot records as the format lays them out (the values only skipped by
// the browser are zeros).
std::vector<uint8_t> SnapshotFile(const std::string& tag, const std::string& third, int32_t version,
                                  int32_t count, const std::vector<std::string>& names) {
    MemoryFile file;
    file.create(QX::GP::kModeReadWrite, 0, 4096);
    // The count is written as given and not taken from the names, so a case can claim more records
    // than it holds, or a negative number.
    file << TStr(tag.c_str()) << TStr("APPLICATION_NAME") << TStr(third.c_str()) << version << count;
    // Version 342 is where a record grows from one word to four; the reader must make the same
    // choice through SlotWords.
    const int words = version < 342 ? 1 : 4;
    for (const std::string& name : names) {
        file << TStr(name.c_str());
        for (int w = 0; w < words; ++w)
            file << 0;
    }
    const auto written = static_cast<size_t>(file.getPosition());
    std::vector<uint8_t> bytes = recordmutation::BytesOf(file);
    // Cut to the write position, so a count beyond the records meets the end of the data and not
    // an unused rest of the buffer.
    bytes.resize(written);
    return bytes;
}

bool Preview(const std::vector<uint8_t>& bytes, std::vector<std::string>& names) {
    MemoryFile file;
    recordmutation::Load(file, bytes);
    return browser::ReadSnapshotFilePreview(file, names);
}

std::vector<std::string> Names(int n) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i)
        names.push_back("S" + std::to_string(i));
    return names;
}

TEST(SnapshotFilePreview, ReadsTheNamesOfTheVersionsItKnows) {
    const std::string tag = SnapshotBankFileHeader::kFormatTag;
    const std::vector<std::string> three = {"One", "", "Three"};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool read;
        std::vector<std::string> names;
    } cases[] = {
        {"version 357, four words each", SnapshotFile(tag, "", 357, 3, three), true, three},
        {"version 341, one word each", SnapshotFile(tag, "", 341, 3, three), true, three},
        {"no snapshots", SnapshotFile(tag, "", 357, 0, {}), true, {}},
        {"version 358 is newer", SnapshotFile(tag, "", 358, 3, three), false, {}},
        {"another first string", SnapshotFile("Other", tag, 357, 3, three), false, {}},
        {"128 names show 127", SnapshotFile(tag, "", 357, 128, Names(128)), true, Names(127)},
        {"a count beyond the data", SnapshotFile(tag, "", 357, 5, three), false, {}},
        {"a negative count", SnapshotFile(tag, "", 357, -1, {}), false, {}},
        {"a huge count", SnapshotFile(tag, "", 357, 0x7fffffff, three), false, {}},
        {"nothing", {}, false, {}},
    };
    for (const Case& c : cases) {
        // Starts with a stale entry, so a failed read passes only if it empties the list.
        std::vector<std::string> names = {"left over"};
        EXPECT_EQ(Preview(c.bytes, names), c.read) << c.name;
        EXPECT_EQ(names, c.names) << c.name;
    }
    // The record of version 341 is shorter: its bytes read as version 357 run out.
    std::vector<uint8_t> shortRecords = SnapshotFile(tag, "", 341, 3, three);
    std::vector<std::string> names;
    // The version follows three strings, each with a 4-byte length: the tag, 16 characters, and an
    // empty one. It is stored low byte first, so 357 becomes 101 and then 1. The three short
    // records take 11 + 8 + 13 = 32 bytes, while version 357 needs at least 3 * 20 = 60, so the
    // size check refuses them.
    shortRecords[4 + tag.size() + 4 + 16 + 4] = 357 & 0xff;
    shortRecords[4 + tag.size() + 4 + 16 + 5] = 357 >> 8;
    EXPECT_FALSE(Preview(shortRecords, names));
}

TEST(SnapshotFilePreview, DamagedFilesGiveTheInvalidRowOrNames) {
    // A bank written by the program: two named snapshots of an instrument.
    edittest::EditStructure s;
    TSModul* module = s.Create(9);
    TInstr* instr = module->mpInstr;
    ASSERT_NE(instr, nullptr);
    // Two slots with gaps around them: the file holds only the stored snapshots, in slot order, so
    // the preview gives two names in a row.
    for (int32_t slot : {3, 17}) {
        instr->StoreSnapshotDirect(slot);
        instr->RenameSnapshot(slot, TStr("Snap %d", slot));
    }
    MemoryFile written;
    written.create(QX::GP::kModeReadWrite, 0, 1024);
    instr->WriteBankFile(written);
    const auto size = static_cast<size_t>(written.getPosition());
    std::vector<uint8_t> bytes = recordmutation::BytesOf(written);
    bytes.resize(size);
    std::vector<std::string> names;
    ASSERT_TRUE(Preview(bytes, names));
    EXPECT_EQ(names, (std::vector<std::string>{"Snap 3", "Snap 17"}));

    int invalid = 0, named = 0;
    // The exact result differs from stream to stream, so only rules that hold for every outcome
    // are checked: at least one row, at most 127 names, and a message that can't be selected when
    // the read fails. An ASSERT in the lambda leaves only that one call.
    recordmutation::Sweep(bytes, [&](TInOut& in) {
        std::vector<std::string> got;
        const bool read = browser::ReadSnapshotFilePreview(in, got);
        // Starts as true, so the false expected after a failed read must come from the call.
        bool selectable = true;
        const std::vector<ListRow> rows = browser::SnapshotFileRows(read, got, selectable);
        ASSERT_FALSE(rows.empty());
        ASSERT_LE(got.size(), 127u);
        if (!read) {
            ++invalid;
            EXPECT_EQ(rows[0].texts[0], "Invalid snapshot file!");
            EXPECT_FALSE(selectable);
        } else if (!got.empty()) {
            ++named;
            EXPECT_EQ(rows.size(), got.size());
        }
    });
    // Both counters must move, or the sweep would pass without having reached one of the branches.
    // A successful read without names counts in neither.
    EXPECT_GT(invalid, 0);
    EXPECT_GT(named, 0);
}

TEST(BrowserRows, BankSlotsAreNumberedInThreeCharactersAndSortByValue) {
    std::vector<bool> used(128, false);
    std::vector<std::string> names(128);
    used[3] = used[17] = true;
    names[3] = "Pad";
    names[17] = "bass";
    const std::vector<ListRow> rows = browser::BankSnapshotRows(names, used);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].texts[1], "  4");
    EXPECT_EQ(rows[1].texts[1], " 18");
    EXPECT_EQ(rows[0].data, 3);
    EXPECT_EQ(rows[1].data, 17);

    QX::KGL::ListControl list;
    browser::FillList(list, rows);
    // Direction -1 is descending. " 18" comes first because its second character '1' is greater
    // than the space in "  4".
    list.sortDirections[1] = -1;
    list.sortByColumn(1);
    EXPECT_EQ(list.getRow(0)->texts[1], " 18");
    // By plain bytes "Pad" would come first, as 'P' is less than 'b'; the lower-case sort texts
    // put "bass" before "pad".
    list.sortDirections[2] = 1;
    list.sortByColumn(2);
    EXPECT_EQ(list.getRow(0)->texts[2], "bass") << "names sort without regard to case";
}

TEST(BrowserRows, CaseEqualNamesKeepTheirOrderInEitherDirection) {
    std::vector<ListRow> rows;
    for (const char* name : {"b.wav", "A.wav", "a.WAV", "B.WAV", "a.wav"}) {
        ListRow row;
        row.texts[1] = name;
        row.sortTexts[1] = browser::LowerText(name);
        // The data word records the starting position, which lets the test tell names apart that
        // compare as equal.
        row.data = static_cast<intptr_t>(rows.size());
        rows.push_back(row);
    }
    struct Case {
        // Rows 1, 2 and 4 are "a.wav" and rows 0 and 3 are "b.wav" once lowered. Descending swaps
        // the two groups but keeps the order inside each; simply reversing the ascending list
        // would give 3, 0, 4, 2, 1.
        int32_t direction;
        std::vector<intptr_t> order;
    } cases[] = {{1, {1, 2, 4, 0, 3}}, {-1, {0, 3, 1, 2, 4}}};
    for (const Case& c : cases) {
        // A new list for each direction, so the second sort starts from the original order and not
        // from the first result.
        QX::KGL::ListControl list;
        browser::FillList(list, rows);
        list.sortDirections[1] = c.direction;
        list.sortByColumn(1);
        std::vector<intptr_t> order;
        for (int32_t i = 0; i < list.getRowCount(); ++i)
            order.push_back(list.getRowData(i));
        EXPECT_EQ(order, c.order) << c.direction;
    }
}

TEST(BrowserRows, NumericPortNamesArePaddedToTheLongest) {
    // The dot counts as a character, so "2" gets two spaces beside "1.5". "x1" holds a letter and
    // is neither padded nor measured.
    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> shown;
    } cases[] = {
        {{"1", "12", "In"}, {" 1", "12", "In"}},
        {{"1.5", "2", "x1"}, {"1.5", "  2", "x1"}},
        {{"L", "R"}, {"L", "R"}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(browser::AlignedPortNames(c.names), c.shown);
}

TEST(BrowserRows, SnapshotFileRowsByOutcome) {
    // Starts as true so that the file without names has to clear it; the second call then has to
    // set it again.
    bool selectable = true;
    std::vector<ListRow> rows = browser::SnapshotFileRows(true, {}, selectable);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].texts[2], "No snapshots.");
    EXPECT_FALSE(selectable);
    rows = browser::SnapshotFileRows(true, {"x", "Y"}, selectable);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(selectable);
    EXPECT_EQ(rows[1].texts[1], "  2");
    EXPECT_EQ(rows[1].sortTexts[2], "y");
}

} // namespace
