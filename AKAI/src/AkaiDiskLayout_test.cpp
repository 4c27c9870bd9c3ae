/*
 * Checks the name and type conversions directly, and the partition, volume and directory scans and
 * the block reads on small media built in memory. A test describes a medium with ImageBuilder,
 * takes the bytes from Finish, patches single bytes where it needs damage, and puts a library on
 * the result. EnsurePartitions has to succeed before the partitions are looked at, and a volume's
 * files must be listed before its block lookups mean anything.
 */
#include "AkaiDiskLayout.h"

#include "AkaiImageBuilder_test.h"
#include "AkaiLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace akai_test;

namespace {

// Results of the scan and the selection are not checked here; the callers assert EnsurePartitions,
// which needs a selected drive.
std::unique_ptr<AkaiLibrary> LibraryOn(std::vector<uint8_t> image) {
    auto library =
        std::make_unique<AkaiLibrary>(std::make_unique<AkaiImageTransport>(std::move(image)), SIZE_MAX);
    library->Reader().ScanDrives();
    library->Reader().SelectDrive(0);
    return library;
}

// Joins name and kind number, such as "XP:1" for an extended program, so one comparison covers
// names, kinds and order. GetFiles reads the directory on the first call.
std::vector<std::string> FileNames(AkaiVolumeRecord& volume) {
    std::vector<std::string> names;
    volume.GetFiles().ForEach([&](const AkaiFileRecord& f) {
        names.push_back(std::string(f.name) + ":" + std::to_string(f.kind));
        return true;
    });
    return names;
}

} // namespace

TEST(AkaiDiskLayout, NamesConvertFromTheSamplersCharacters) {
    struct Case {
        std::vector<uint8_t> bytes;
        bool cut;
        bool valid;
        std::string text;
    };
    // Code 41 is the first invalid one and stays as it was, which as text is ")". In the last case
    // the invalid 255 at the end counts as a non-space, so the eight spaces before it survive the
    // cut.
    const Case cases[] = {
        {{11, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}, true, true, "A"},
        {std::vector<uint8_t>(12, 10), true, true, ""},
        {std::vector<uint8_t>(12, 10), false, true, "            "},
        {{0, 9, 10, 36, 37, 38, 39, 40, 10, 12, 10, 10}, true, true, "09 Z#+-. B"},
        {{11, 41, 12, 10, 10, 10, 10, 10, 10, 10, 10, 10}, true, false, "A)B"},
        {{11, 12, 13, 10, 10, 10, 10, 10, 10, 10, 10, 255}, true, false, "ABC        \xff"},
    };
    for (const Case& c : cases) {
        // The thirteenth byte stays zero and ends the string when nothing is cut, as in the case
        // of twelve spaces.
        char name[13] = {};
        std::memcpy(name, c.bytes.data(), 12);
        EXPECT_EQ(AkaiNameToText(name, 12, c.cut), c.valid) << c.text;
        EXPECT_EQ(std::string(name), c.text);
    }
}

TEST(AkaiDiskLayout, TypeLettersAreTakenPlainOrWithBit7) {
    struct Case {
        uint8_t byte;
        bool accepted;
        uint8_t letter;
        bool extended;
    };
    // 0xF0, 0xF3 and 0xE1 are "p", "s" and "a" with bit 7 set. 0x80 has nothing below that bit,
    // and capital "P" is not among the letters.
    const Case cases[] = {{'p', true, 'p', false},  {'s', true, 's', false}, {0xF0, true, 'p', true},
                          {0xF3, true, 's', true},  {0xE1, true, 'a', true}, {'x', true, 'x', false},
                          {'z', false, 'z', false}, {0, false, 0, false},    {0x80, false, 0x80, false},
                          {'P', false, 'P', false}};
    for (const Case& c : cases) {
        uint8_t type = c.byte;
        // Starts as the opposite of the expected value, so the check fails if the function does
        // not write it.
        bool extended = !c.extended;
        EXPECT_EQ(AkaiFileTypeIndex(type, extended), c.accepted) << int(c.byte);
        EXPECT_EQ(type, c.letter) << int(c.byte);
        if (c.accepted) {
            EXPECT_EQ(extended, c.extended) << int(c.byte);
        }
    }
}

// Partitions start where the ones before them end, in 16 bits; a count above the table's 63 sizes
// reads no further than the table; an unreadable partition is dropped.
TEST(AkaiDiskLayout, PartitionTableGivesStartsAndVolumes) {
    struct Case {
        const char* name;
        std::vector<uint16_t> sizes;
        int count;
        std::vector<uint16_t> starts;
    };
    // In the wrapping case the starts are 0, 65530 and 65540 - 65536 = 4. A count of -1 makes the
    // builder store the number of sizes.
    const Case cases[] = {
        {"none", {}, 0, {}},
        {"three", {10, 20, 5}, -1, {0, 10, 30}},
        // The second partition lies beyond the image and is dropped.
        {"sizes past 65535 wrap", {65530, 10, 3}, -1, {0, 4}},
        {"count 200 reads 63 sizes", std::vector<uint16_t>(63, 1), 200, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageBuilder b;
        b.Signature();
        b.PartitionTable(c.sizes, c.count);
        uint16_t start = 0;
        for (uint16_t size : c.sizes) {
            // Writing an entry at block 65530 would grow the image to over 500 MB, so starts
            // beyond its 70 blocks get none. Entries at bytes 202 to 217 touch neither the
            // signature in block 0 nor the table in block 2, so partitions may start there.
            if (start < 70) {
                b.VolumeEntry(start, 0, "V" + std::to_string(start), 1);
            }
            start = uint16_t(start + size);
        }
        auto library = LibraryOn(b.Finish(70));
        ASSERT_TRUE(library->EnsurePartitions());
        std::vector<uint16_t> starts;
        library->Partitions().ForEach([&](const AkaiPartitionRecord& p) {
            starts.push_back(p.firstBlock);
            return true;
        });
        // Sixty-three partitions of one block each start at blocks 0 to 62.
        if (c.count == 200) {
            EXPECT_EQ(starts.size(), 63u);
            EXPECT_EQ(starts.back(), 62);
        } else {
            EXPECT_EQ(starts, c.starts);
        }
        // Each volume is named after its partition's start, so a list read from the wrong block
        // shows up by name.
        library->Partitions().ForEach([&](const AkaiPartitionRecord& p) {
            EXPECT_EQ(p.volumes.Count(), 1) << p.firstBlock;
            EXPECT_EQ(p.volumes.At(0).name, "V" + std::to_string(p.firstBlock));
            return true;
        });
    }
}

TEST(AkaiDiskLayout, VolumeListEndsAtAnUnusedEntryAndAnInvalidNameEmptiesIt) {
    ImageBuilder b;
    b.Signature();
    b.PartitionTable({10, 10});
    b.VolumeEntry(0, 0, "ONE", 3);
    b.VolumeEntry(0, 1, "TWO", 4);
    // The final 0 is the entry's used word: it ends the list, so "AFTER" behind it is not reached.
    b.VolumeEntry(0, 2, "GONE", 5, 0);
    b.VolumeEntry(0, 3, "AFTER", 6);
    b.VolumeEntry(10, 0, "GOOD", 3);
    b.VolumeEntry(10, 1, "BAD", 4);
    std::vector<uint8_t> image = b.Finish(20);
    // Patches the second character of the second entry in the partition at block 10. "GOOD" before
    // it is dropped too, yet the partition itself stays, with no volumes.
    image[10 * kBlock + 202 + 16 + 1] = 41;
    auto library = LibraryOn(image);
    ASSERT_TRUE(library->EnsurePartitions());
    ASSERT_EQ(library->Partitions().Count(), 2);
    const AkaiPartitionRecord& first = library->Partitions().At(0);
    ASSERT_EQ(first.volumes.Count(), 2);
    EXPECT_STREQ(first.volumes.At(1).name, "TWO");
    EXPECT_EQ(first.volumes.At(1).firstBlock, 4);
    EXPECT_EQ(library->Partitions().At(1).volumes.Count(), 0);
}

// Programs and samples are kept, plain or extended; other letters are skipped; an unknown type
// byte, a zero end word or an invalid name ends the scan.
TEST(AkaiDiskLayout, DirectoryKeepsProgramsAndSamples) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, uint8_t>> entries;
        int badNameAt; // entry whose name gets an invalid byte, or -1
        std::vector<std::string> files;
    };
    // The numbers after the colons are AkaiFileKind values. "A" and "D" have valid letters but are
    // neither programs nor samples, so they are skipped without ending the scan.
    const Case cases[] = {
        {"kinds",
         {{"P", 'p'}, {"XP", 0xF0}, {"S", 's'}, {"XS", 0xF3}, {"A", 0xE1}, {"D", 'd'}},
         -1,
         {"P:0", "XP:1", "S:2", "XS:3"}},
        {"unknown type ends", {{"P", 'p'}, {"Z", 'z'}, {"S", 's'}}, -1, {"P:0"}},
        {"invalid name ends", {{"P", 'p'}, {"BAD", 's'}, {"S", 's'}}, 1, {"P:0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageBuilder b;
        b.Signature();
        b.PartitionTable({20});
        b.VolumeEntry(0, 0, "VOL", 3);
        for (size_t i = 0; i < c.entries.size(); ++i) {
            b.DirectoryEntry(3, int(i), c.entries[i].first, c.entries[i].second, 100, uint16_t(5 + i));
        }
        std::vector<uint8_t> image = b.Finish(20);
        if (c.badNameAt >= 0) {
            // Overwrites the first character of the name with a code above 40; the valid "S"
            // behind it is then not reached.
            image[3 * kBlock + 24 * size_t(c.badNameAt)] = 200;
        }
        auto library = LibraryOn(image);
        ASSERT_TRUE(library->EnsurePartitions());
        EXPECT_EQ(FileNames(library->Partitions().At(0).volumes.At(0)), c.files);
    }
    // 341 entries fill the block; a zero end word stops earlier.
    ImageBuilder b;
    b.Signature();
    b.PartitionTable({20});
    b.VolumeEntry(0, 0, "VOL", 3);
    // Entry 300 gets the zero end word, so entries 0 to 299 remain although all 341 are written.
    for (int i = 0; i < kAkaiDirectoryEntries; ++i) {
        b.DirectoryEntry(3, i, "S" + std::to_string(i), 's', 10, 5, i == 300 ? 0 : 1);
    }
    auto library = LibraryOn(b.Finish(20));
    ASSERT_TRUE(library->EnsurePartitions());
    EXPECT_EQ(library->Partitions().At(0).volumes.At(0).GetFiles().Count(), 300);
}

// A file with another file inside its blocks is read around that file: a program of 3 blocks at
// block 10 with a file at blocks 11 and 12 comes from blocks 10, 13 and 14.
TEST(AkaiDiskLayout, ReadingAroundAFileInsideAnother) {
    ImageBuilder b;
    b.Signature();
    b.PartitionTable({4, 40});
    b.VolumeEntry(4, 0, "VOL", 3);
    // The partition starts at block 4, so its directory is absolute block 7. The size of 24476
    // bytes rounds up to 3 blocks, 10 to 12.
    b.DirectoryEntry(4 + 3, 0, "PROG", 'p', 3 * kBlock - 100, 10);
    b.DirectoryEntry(4 + 3, 1, "INNER", 's', 2 * kBlock, 11);
    std::vector<uint8_t> image = b.Finish(44);
    // Each block of the partition's files tells its number.
    for (uint32_t block = 8; block < 40; ++block) {
        std::fill_n(image.begin() + std::ptrdiff_t((4 + block) * kBlock), 4, uint8_t(block));
    }
    auto library = LibraryOn(image);
    ASSERT_TRUE(library->EnsurePartitions());
    AkaiVolumeRecord& volume = library->Partitions().At(1).volumes.At(0);
    // Fills the list that the lookups below search; without it they would find no files.
    volume.GetFiles();
    // Both files hold block 12; "PROG" comes first in the directory, so its index is returned.
    EXPECT_EQ(volume.FindFileContaining(12), 0);
    EXPECT_EQ(volume.FindFileContaining(13), -1);
    EXPECT_EQ(volume.NextFreeBlock(11), 13);
    EXPECT_EQ(volume.NextFreeBlock(20), 20);
    EXPECT_TRUE(volume.IsFileStart(11));
    EXPECT_FALSE(volume.IsFileStart(12));
    AkaiBlockReader& reader = library->BlockReader();
    // The first block is absolute, 14, and the last argument is the partition's start. After block
    // 10, block 11 begins "INNER", and the next block held by no file is 13.
    ASSERT_TRUE(reader.ReadBlocksSkippingFiles(volume, 4 + 10, 3, 4));
    ASSERT_EQ(reader.DataBytes(), 3 * kBlock);
    EXPECT_EQ(reader.Data()[0], 10);
    EXPECT_EQ(reader.Data()[kBlock], 13);
    EXPECT_EQ(reader.Data()[2 * kBlock], 14);
    // Consecutive blocks, in reads of 6 blocks.
    ASSERT_TRUE(reader.ReadBlocks(4 + 10, 8));
    // Block k = 6 is the first of the second read, so a wrong destination or start after the first
    // six would show there.
    for (uint32_t k = 0; k < 8; ++k) {
        EXPECT_EQ(reader.Data()[k * kBlock], 10 + k);
    }
    // Absolute block 44 is the first one past the partition's end.
    EXPECT_FALSE(reader.ReadBlocks(4 + 40, 1));
}

// When files cover every block of the partition, looking for a free block ends and fails the read.
TEST(AkaiDiskLayout, AFullyCoveredVolumeFailsTheReadInsteadOfLooping) {
    ImageBuilder b;
    b.Signature();
    b.PartitionTable({20});
    b.VolumeEntry(0, 0, "VOL", 3);
    b.DirectoryEntry(3, 0, "PROG", 'p', 3 * kBlock, 10);
    // 0xFFFFFF bytes take 2048 blocks, so this file holds blocks 0 to 2047 and "INNER" holds 11 to
    // 2058.
    b.DirectoryEntry(3, 1, "ALL", 's', 0xFFFFFF, 0);
    b.DirectoryEntry(3, 2, "INNER", 's', 0xFFFFFF, 11);
    // The 31 files follow each other without a gap: the first starts at 2059, the last at 63499,
    // and its 2048 blocks reach past 65535.
    for (int i = 3; i < 34; ++i) {
        b.DirectoryEntry(3, i, "F" + std::to_string(i), 's', 0xFFFFFF, uint16_t(11 + 2048 * (i - 2)));
    }
    auto library = LibraryOn(b.Finish(20));
    ASSERT_TRUE(library->EnsurePartitions());
    AkaiVolumeRecord& volume = library->Partitions().At(0).volumes.At(0);
    ASSERT_EQ(volume.GetFiles().Count(), 34);
    EXPECT_EQ(volume.NextFreeBlock(11), -1);
    // The second block would be 11, where "INNER" starts, so a free block is needed and none
    // exists.
    EXPECT_FALSE(library->BlockReader().ReadBlocksSkippingFiles(volume, 10, 3, 0));
    EXPECT_FALSE(library->LoadProgram(volume, 0, "PROG"));
}

// A drive change drops the partitions read; a failed table read keeps none and is tried again.
TEST(AkaiDiskLayout, PartitionsAreCachedUntilTheDriveChanges) {
    ImageBuilder b;
    b.Signature();
    b.PartitionTable({10});
    b.VolumeEntry(0, 0, "VOL", 3);
    auto transport = std::make_unique<AkaiImageTransport>(b.Finish(10));
    // The library takes ownership of the transport below; the reference stays valid because the
    // object itself does not move.
    AkaiImageTransport& image = *transport;
    AkaiLibrary library(std::move(transport), SIZE_MAX);
    library.Reader().ScanDrives();
    // No drive is selected yet, so this fails; the same call must succeed after the selection.
    EXPECT_FALSE(library.EnsurePartitions());
    library.Reader().SelectDrive(0);
    ASSERT_TRUE(library.EnsurePartitions());
    // The second call must be answered from the partitions kept, so the transport's read count may
    // not grow.
    const size_t reads = image.Reads().size();
    ASSERT_TRUE(library.EnsurePartitions());
    EXPECT_EQ(image.Reads().size(), reads);
    EXPECT_EQ(library.Partitions().Count(), 1);
}
