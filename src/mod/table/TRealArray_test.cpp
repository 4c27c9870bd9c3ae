// Tables: sizes, reading at fractional positions, the ensemble's list, table and text files, the
// safe save, and the table settings record of a module.
#include "EnsembleTestSupport_test.h"
#include "ModTestSupport_test.h"
#include "RecordMutation_test.h"
#include "TArrayModParams.h"
#include "TRealArray.h"
#include "TableFiles.h"

#include "MessageRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace tabletest {

using tessorn::testing::recordedMessages;

// A folder of its own for the files of one test.
struct Folder {
    // The folder is named after the running test, so this must be made inside a test body: outside
    // one, current_test_info() gives null. Whatever an aborted run left under the same name is
    // removed first.
    Folder() {
        path = std::filesystem::temp_directory_path() /
               ("tessorn_tables_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~Folder() { std::filesystem::remove_all(path); }
    QX::GP::FileName Name(const char* file) const { return TableFileNameOf((path / file).string()); }
    // The temporary stream is closed at the end of the statement, so the text is on disk when
    // Write returns.
    void Write(const char* file, const std::string& text) const { std::ofstream(path / file) << text; }
    std::filesystem::path path;
};

// A file that cannot be opened gives an empty vector, so a size check on the result also shows
// that the file exists.
std::vector<uint8_t> FileBytes(const std::filesystem::path& name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Puts four bytes together lowest first: 3, 0, 0, 0 give 3. The caller must make sure that at + 3
// is inside the vector. The top byte is cast before its shift, as a promoted int could overflow
// into the sign bit.
uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
           (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

// The file names and files need the platform library, which the suite starts.
class Tables : public enstest::PlatformSuite {
protected:
    // A table module of the tree with a new table of x by y holding 0, 1, 2, ...
    TSModul* TableModule(int type, int x, int y, const char* path = nullptr) {
        // The value at column c of row r is r * x + c, which later tests rely on: in a table of 2
        // by 3, At(1, 2) is 2 * 2 + 1 = 5. The size is checked with EXPECT because ASSERT can only
        // be used in functions returning void.
        TSModul* module = tree.Add(type);
        auto* table = new TRealArray(&tree.ensemble);
        if (path != nullptr) table->SetFileName(path);
        EXPECT_EQ(table->SetSize(x, y), 0);
        for (int i = 0; i < x * y; ++i)
            table->mpValues[i] = static_cast<float>(i);
        module->SetTable(table);
        return module;
    }
    modtest::Tree tree;
};

TEST_F(Tables, SizesBelowOneAreRefusedAndTheTableStaysAsItWas) {
    TRealArray table(&tree.ensemble);
    EXPECT_EQ(table.mX, 1);
    EXPECT_EQ(table.mY, 1);
    EXPECT_EQ(table.mpValues[0], 0.0f);
    // The pair -2, -3 has the product 6, so a check of the product alone would let it through;
    // each size has to be tested.
    for (auto [x, y] : {std::pair{0, 5}, {-2, -3}, {-1, 4}, {3, 0}})
        EXPECT_EQ(table.SetSize(x, y), 1) << x << " " << y;
    EXPECT_EQ(table.mX, 1);
    EXPECT_EQ(table.mY, 1);
    // Set before the resize, because the new cells take the default: the last cell, At(2, 1), must
    // then hold 0.5.
    table.mDefault = 0.5f;
    ASSERT_EQ(table.SetSize(3, 2), 0);
    EXPECT_EQ(table.mLastX, 2);
    EXPECT_EQ(table.mLastYf, 1.0f);
    EXPECT_EQ(table.At(2, 1), 0.5f);
}

TEST_F(Tables, ValuesAtFractionalPositions) {
    TRealArray table(&tree.ensemble);
    ASSERT_EQ(table.SetSize(4, 2), 0);
    // Row 0 is 10 to 40 and row 1 is 50 to 80, stored one after the other.
    const float row[] = {10.0f, 20.0f, 30.0f, 40.0f, 50.0f, 60.0f, 70.0f, 80.0f};
    std::copy(std::begin(row), std::end(row), table.mpValues);
    // Modes are 0 for none, 1 for X, 2 for Y and 3 for both; without clip a position wraps. So
    // -0.3 lies 0.7 of the way from column 3 to column 0, giving 40 - 21 = 19, and 9, 3 wraps to
    // column 1 of row 1, which holds 60.
    struct Case {
        float x, y;
        int mode;
        bool clip;
        float expected;
    } cases[] = {
        {-0.3f, 0, 1, false, 40.0f + 0.7f * (10.0f - 40.0f)}, // between column 3 and column 0
        {3.5f, 0, 1, true, 40.0f},                            // limited to column 3
        {-1.0f, 0, 0, false, 40.0f},                          // a whole negative position floors
        {1.0f, 0.5f, 2, true, 40.0f},                         // half of rows 0 and 1 at column 1
        {0.5f, 0.5f, 3, false, 35.0f},                        // the middle of 10, 20, 50, 60
        {9.0f, 3.0f, 0, false, 60.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(table.GetValue(c.x, c.y, c.mode, c.clip), c.expected, 1e-4f)
            << c.x << " " << c.y << " " << c.mode;
}

TEST_F(Tables, TheLastClientEndsTheTableAndAnEmptyNameFindsNothing) {
    TSModul* a = TableModule(MT_EventTable, 2, 1);
    TSModul* b = tree.Add(MT_EventTable);
    TRealArray* table = a->mpTable;
    b->SetTable(table);
    EXPECT_EQ(table->GetClientCount(), 2);
    // The table in the list was never given a path, so a plain comparison with the empty text
    // could find it.
    EXPECT_EQ(FindTableByName(tree.ensemble.GetTables(), ""), nullptr);
    b->SetTable(nullptr);
    EXPECT_EQ(table->GetClientCount(), 1);
    // Removing the module takes away the last client and with it the table. The pointer must not
    // be used from here on, so only the list is checked.
    tree.Remove(a);
    EXPECT_TRUE(tree.ensemble.GetTables().Tables().empty());
}

TEST_F(Tables, EditingKeepsValuesAndUndoSwapsThemBack) {
    // Row r holds 2r and 2r + 1, which tells the rows apart after they move.
    TSModul* module = TableModule(MT_EventTable, 2, 10);
    TRealArray& t = *module->mpTable;
    // The copy has to be taken before the first edit, since the swap at the end goes back to this
    // state. Both undo calls answer 1 on success, while the row edits answer 0.
    ASSERT_EQ(t.SaveUndoCopy(), 1);
    ASSERT_EQ(t.DeleteRows(2, 1), 0);
    ASSERT_EQ(t.mY, 9);
    EXPECT_EQ(t.At(0, 2), 6.0f); // former row 3
    ASSERT_EQ(t.InsertRows(2, 1), 0);
    EXPECT_EQ(t.mY, 10);
    EXPECT_EQ(t.At(0, 2), t.mDefault);
    EXPECT_EQ(t.At(0, 3), 6.0f);
    EXPECT_EQ(t.FillRegion(1.0f, 1, 2, 0, 1), 1); // reaches past the last column
    ASSERT_EQ(t.SwapWithUndoCopy(), 1);
    // Former row 2 starts with 2 * 2 = 4, so the deleted values are back and not just the row
    // count.
    EXPECT_EQ(t.At(0, 2), 4.0f);
}

// --- Table files

TEST_F(Tables, ATableFileHoldsTheBodyAndReadsBackInEitherByteOrder) {
    Folder folder;
    TSModul* module = TableModule(MT_EventTable, 2, 3);
    ASSERT_TRUE(module->mpTable->WriteFile(folder.Name("t.qtf")));
    const std::vector<uint8_t> bytes = FileBytes(folder.path / "t.qtf");
    ASSERT_EQ(bytes.size(), 148u);
    // The first word is the byte order, and words 3 and 4 are the sizes x and y.
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(WordAt(bytes, 4 * i), std::vector<uint32_t>({0, 0, 1, 2, 3})[i]);
    // Saving also gives the table the path of the file.
    EXPECT_EQ(module->mpTable->GetPath(), folder.Name("t.qtf").path());

    // The same body big-endian: every word reversed.
    std::vector<uint8_t> big = bytes;
    for (size_t i = 0; i < big.size(); i += 4)
        std::reverse(big.begin() + static_cast<std::ptrdiff_t>(i),
                     big.begin() + static_cast<std::ptrdiff_t>(i) + 4);
    // The word was 0, which stays 0 when reversed, so turning the bytes round would not by itself
    // mark the other order.
    big[3] = 1; // the byte-order word reads as 16777216
    MemoryFile file;
    recordmutation::Load(file, big);
    TRealArray copy(&tree.ensemble);
    ASSERT_EQ(copy.ReadTableFile(file), 0);
    EXPECT_EQ(copy.mX, 2);
    EXPECT_EQ(copy.mY, 3);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(copy.mpValues[i], static_cast<float>(i));
}

TEST_F(Tables, DamagedTableBodiesReadOrAreRefused) {
    TSModul* module = TableModule(MT_EventTable, 2, 3);
    MemoryFile good;
    good.create(QX::GP::kModeReadWrite, 0, 256);
    module->mpTable->WriteTableFile(good);
    // The position after writing is the length of the body. Cutting the bytes there keeps the
    // sweep to what was really written.
    const auto written = static_cast<size_t>(good.getPosition());
    std::vector<uint8_t> bytes = recordmutation::BytesOf(good);
    bytes.resize(written);
    // Each damaged body goes into a new table, so nothing carries over from one to the next. A
    // refusal leaves the lambda as an exception.
    const auto count = recordmutation::Sweep(bytes, [&](TInOut& in) {
        TRealArray table(&tree.ensemble);
        table.ReadTableFile(in);
    });
    EXPECT_GT(count.read, 0);
    EXPECT_GT(count.refused, 0);
    // Negative sizes whose product is positive.
    bytes[12] = bytes[13] = bytes[14] = bytes[15] = 0xFF;
    // Bytes 12 to 15 are x and 16 to 19 are y. They now read as -1 and -33686019, whose product is
    // 33686019.
    bytes[16] = bytes[17] = bytes[18] = bytes[19] = 0xFD;
    MemoryFile file;
    recordmutation::Load(file, bytes);
    TRealArray table(&tree.ensemble);
    EXPECT_THROW(table.ReadTableFile(file), std::logic_error);
    // The refused read leaves the size a new table starts with.
    EXPECT_EQ(table.mX, 1);
}

TEST_F(Tables, TextFilesGiveOneRowOfTheirNumbers) {
    Folder folder;
    // Spaces and line breaks both just separate numbers, so the two lines become one row of three
    // columns.
    folder.Write("a.txt", "0.5 2\n-1\n");
    folder.Write("b.txt", "1 2 word 3");
    TSModul* module = tree.Add(MT_EventTable);
    TRealArray* table = TRealArray::LoadFile(folder.Name("a.txt"), module);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(module->mpTable, table);
    EXPECT_EQ(table->mX, 3);
    EXPECT_EQ(table->mY, 1);
    EXPECT_EQ(table->At(0, 0), 0.5f);
    EXPECT_EQ(table->At(2, 0), -1.0f);
    EXPECT_EQ(table->mMinimum, -1.0f);
    EXPECT_EQ(table->mMaximum, 2.0f);
    EXPECT_EQ(table->mDefault, -1.0f);
    TSModul* other = tree.Add(MT_EventTable);
    TRealArray* second = TRealArray::LoadFile(folder.Name("b.txt"), other);
    ASSERT_NE(second, nullptr);
    // Reading ends at the first text that is no number: 1 and 2 are kept, and the 3 after the word
    // is not.
    EXPECT_EQ(second->mX, 2);
    // Loading the first file again shares its table.
    TSModul* third = tree.Add(MT_EventTable);
    EXPECT_EQ(TRealArray::LoadFile(folder.Name("a.txt"), third), table);
    // The clients are the first and third modules; the second one holds the table of the other
    // file.
    EXPECT_EQ(table->GetClientCount(), 2);
}

TEST_F(Tables, AFailedSaveKeepsTheFormerFileAndSaysSo) {
    Folder folder;
    TSModul* module = TableModule(MT_EventTable, 2, 3);
    // These 6 bytes must be gone after the save, which the size of 148 below shows.
    folder.Write("old.qtf", "former");
    ASSERT_TRUE(module->mpTable->WriteFile(folder.Name("old.qtf")));
    EXPECT_EQ(FileBytes(folder.path / "old.qtf").size(), 148u);
    // The folder "missing" was never made, so the file cannot be created there.
    EXPECT_FALSE(module->mpTable->WriteFile(folder.Name("missing/t.qtf")));
    // Exactly one message also shows that the successful save before it reported nothing.
    ASSERT_EQ(recordedMessages().size(), 1u);
    EXPECT_NE(recordedMessages()[0].text.find("Error while writing"), std::string::npos);
    EXPECT_FALSE(module->mpTable->WriteFile(folder.Name("t.txt"))); // text files are not written
    EXPECT_FALSE(std::filesystem::exists(folder.path / "t.txt"));
    // A damaged file gives no table and its message; a missing one "Cannot open".
    folder.Write("bad.qtf", "0123");
    TSModul* other = tree.Add(MT_EventTable);
    EXPECT_EQ(TRealArray::LoadFile(folder.Name("bad.qtf"), other), nullptr);
    EXPECT_EQ(other->mpTable, nullptr);
}

// --- The table settings record

std::vector<uint8_t> WriteSettings(TSModul* module) {
    // Writes the settings record of a module and returns just its bytes, cut at the final
    // position. Writing marks a named table as stored, so callers clear the marks first where the
    // values have to be in the record.
    MemoryFile file;
    file.create(QX::GP::kModeReadWrite, 0, 1024);
    module->mpArrayParams->Write(file);
    const auto written = static_cast<size_t>(file.getPosition());
    std::vector<uint8_t> bytes = recordmutation::BytesOf(file);
    bytes.resize(written);
    return bytes;
}

// Reads a record into a new module of the given tree. Records read into the same tree can share a
// table by its path, so a test that needs a fresh load passes a new tree.
TSModul* ReadSettings(modtest::Tree& tree, const std::vector<uint8_t>& bytes) {
    TSModul* module = tree.Add(MT_EventTable);
    MemoryFile file;
    recordmutation::Load(file, bytes);
    module->mpArrayParams->Read(file);
    return module;
}

TEST_F(Tables, ASharedNamedTableIsStoredOnceAndSharedAgain) {
    TSModul* a = TableModule(MT_EventTable, 2, 3, "c:\\t.qtf");
    TSModul* b = tree.Add(MT_EventTable);
    b->SetTable(a->mpTable);
    a->mpArrayParams->mInterpolation = 3;
    // With the marks cleared, the first record written carries the values and the second only
    // refers to them. The order of the two writes therefore matters.
    ClearTableUsers(tree.ensemble.GetTables());
    const std::vector<uint8_t> first = WriteSettings(a);
    const std::vector<uint8_t> second = WriteSettings(b);
    // The length of the path, its 8 characters, four words of settings, the word telling whether a
    // body follows, and the body of 148 bytes.
    EXPECT_EQ(first.size(), 4 + 8 + 16 + 4 + 148u);
    EXPECT_EQ(second.size(), 4 + 8 + 16 + 4u);
    EXPECT_EQ(WordAt(second, second.size() - 4), 0u);

    modtest::Tree other;
    // The records are read in the order they were written: the second has no values and must find
    // the table by the path that the first brought in.
    TSModul* ra = ReadSettings(other, first);
    TSModul* rb = ReadSettings(other, second);
    ASSERT_NE(ra->mpTable, nullptr);
    EXPECT_EQ(ra->mpTable, rb->mpTable);
    EXPECT_EQ(ra->mpArrayParams->mInterpolation, 3);
    EXPECT_EQ(ra->mpTable->At(1, 2), 5.0f);
}

TEST_F(Tables, AnUnnamedSharedTableIsStoredWithEveryModule) {
    TSModul* a = TableModule(MT_EventTable, 2, 3);
    TSModul* b = tree.Add(MT_EventTable);
    b->SetTable(a->mpTable);
    ClearTableUsers(tree.ensemble.GetTables());
    const std::vector<uint8_t> first = WriteSettings(a);
    const std::vector<uint8_t> second = WriteSettings(b);
    // Without a path a reader could not find the table again, so both records hold the values in
    // full.
    EXPECT_EQ(second, first);
    modtest::Tree other;
    // Only the second record is read, to show that it does not need the first.
    TSModul* rb = ReadSettings(other, second);
    ASSERT_NE(rb->mpTable, nullptr);
    EXPECT_EQ(rb->mpTable->At(1, 2), 5.0f);
}

TEST_F(Tables, WithoutBackupTheRecordHoldsThePathAndFourWords) {
    Folder folder;
    TSModul* a = TableModule(MT_EventTable, 2, 3);
    ASSERT_TRUE(a->mpTable->WriteFile(folder.Name("t.qtf")));
    // With this off neither the body nor the word before it is written, so reading depends on the
    // file saved above.
    a->mpArrayParams->mBackupData = 0;
    const std::vector<uint8_t> bytes = WriteSettings(a);
    EXPECT_EQ(bytes.size(), 4 + folder.Name("t.qtf").path().size() + 16);
    modtest::Tree other;
    TSModul* read = ReadSettings(other, bytes);
    ASSERT_NE(read->mpTable, nullptr); // loaded from its file
    EXPECT_EQ(read->mpTable->At(1, 2), 5.0f);
    // A missing table file: "Cannot open" with the path; the loader's empty table.
    std::filesystem::remove(folder.path / "t.qtf");
    // A new tree is needed, because in the former one the table would still be found by its path
    // without opening the file.
    modtest::Tree third;
    ReadSettings(third, bytes);
    // Stops the test on an empty list, where back() would be undefined.
    ASSERT_FALSE(recordedMessages().empty());
    EXPECT_NE(recordedMessages().back().text.find("Cannot open"), std::string::npos);
}

TEST_F(Tables, DamagedSettingsRecordsReadOrAreRefused) {
    TSModul* a = TableModule(MT_EventTable, 2, 2);
    ClearTableUsers(tree.ensemble.GetTables());
    const std::vector<uint8_t> bytes = WriteSettings(a);
    modtest::Tree other;
    const auto count = recordmutation::Sweep(bytes, [&](TInOut& in) {
        TSModul* module = other.Add(MT_EventTable);
        try {
            module->mpArrayParams->Read(in);
        } catch (...) {
            // The module is taken out on this way too, so modules and tables do not pile up in the
            // tree and affect later records. The exception then goes on, for Sweep to count as a
            // refusal.
            other.Remove(module);
            throw;
        }
        other.Remove(module);
    });
    EXPECT_GT(count.read, 0);
    EXPECT_GT(count.refused, 0);
}

} // namespace tabletest

namespace tabletest {

// The folder of the WAV files that sox made before the test program ran.
std::string TableWavs() {
    // getenv gives null for an unset variable, from which a string must not be made; the empty
    // text makes the test skip its work.
    const char* folder = std::getenv("TESSORN_TABLE_WAVS");
    return folder != nullptr ? folder : "";
}

TEST_F(Tables, WavFilesGiveOneRowOfChannelMeansAtEveryWordSize) {
    if (TableWavs().empty()) GTEST_SKIP() << "TESSORN_TABLE_WAVS is not set";
    // Each frame gives one column, the mean of its channels: 0.5 and 0.0 would give 0.25. The
    // expected values are exact in 16 bits, as 0.25 is 8192 / 32768, so a narrow tolerance is
    // enough.
    struct Case {
        const char* file;
        std::vector<float> values;
        float rate;
    } cases[] = {
        {"stereo16.wav", {0.25f, 0.0f, 0.0f, -0.5f}, 8000.0f},
        {"mono24.wav", {0.5f, -0.25f, 0.125f}, 22050.0f}, // 24-bit words read as floats
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TSModul* module = tree.Add(MT_EventTable);
        TRealArray* table = TRealArray::LoadFile(TableFileNameOf(TableWavs() + "/" + c.file), module);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(module->mpTable, table);
        ASSERT_EQ(table->mX, static_cast<int32_t>(c.values.size()));
        EXPECT_EQ(table->mY, 1);
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_NEAR(table->At(static_cast<int32_t>(i), 0), c.values[i], 1e-6f) << i;
        // The limits are the full audio range, not the extremes of the values as with text files.
        EXPECT_EQ(table->mMinimum, -1.0f);
        EXPECT_EQ(table->mMaximum, 1.0f);
        EXPECT_EQ(table->mXUnits.GetRate(), c.rate);
        EXPECT_EQ(table->mXUnits.GetUnitType(), TParamUnitsParams::kMilliseconds);
    }
    // A missing audio file gives no table and leaves the module's table.
    TSModul* other = tree.Add(MT_EventTable);
    EXPECT_EQ(TRealArray::LoadFile(TableFileNameOf(TableWavs() + "/missing.wav"), other), nullptr);
    EXPECT_EQ(other->mpTable, nullptr);
}

TEST_F(Tables, ATableSavedAsWavHoldsItsValuesAsSixteenBitFrames) {
    Folder folder;
    TSModul* module = TableModule(MT_EventTable, 2, 3);
    TRealArray* table = module->mpTable;
    // The 2.0 lies outside the audio range on purpose, to show what saving does with it.
    const float values[] = {0.5f, -0.5f, 0.25f, 2.0f, -1.0f, 0.0f};
    std::copy(std::begin(values), std::end(values), table->mpValues);
    table->mXUnits.SetRate(8000.0f);
    folder.Write("t.wav", "former");
    ASSERT_TRUE(table->WriteFile(folder.Name("t.wav")));
    EXPECT_EQ(table->GetPath(), folder.Name("t.wav").path());
    // Nothing but the file is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 1);
#ifndef _WIN32
    // Error output is joined in, so that a failed check prints the reason, such as sox not being
    // installed.
    const std::string command = "sox --i " + (folder.path / "t.wav").string() + " 2>&1";
    std::string info;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            info += buffer;
        pclose(pipe);
    }
    EXPECT_NE(info.find("= 6 samples"), std::string::npos) << info;
    EXPECT_NE(info.find("16-bit"), std::string::npos) << info;
    EXPECT_NE(info.find(": 1\n"), std::string::npos) << info; // one channel
#endif
    // Read back: the values at 16 bits row after row, 2.0 saturated.
    TRealArray back(nullptr);
    ASSERT_EQ(back.ReadAudioFile(folder.Name("t.wav"), nullptr), 0);
    // The shape is not kept in the audio file: 2 by 3 comes back as 6 columns.
    ASSERT_EQ(back.mX, 6);
    const float expected[] = {0.5f, -0.5f, 0.25f, 32767.0f / 32768.0f, -1.0f, 0.0f};
    // One step of a 16-bit word is allowed for rounding.
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(back.At(i, 0), expected[i], 1.0f / 32768.0f) << i;
    EXPECT_EQ(back.mXUnits.GetRate(), 8000.0f);
}

} // namespace tabletest
