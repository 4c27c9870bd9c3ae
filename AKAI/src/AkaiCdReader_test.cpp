#include "AkaiCdReader.h"

#include "AkaiImageBuilder_test.h"
#include "AkaiImageTransport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

namespace {

// An image whose every byte tells its offset.
std::vector<uint8_t> PatternImage(uint32_t blocks) {
    std::vector<uint8_t> image(size_t(blocks) * kAkaiImageBlockSize);
    for (size_t i = 0; i < image.size(); ++i) {
        image[i] = uint8_t(i * 7 + i / 2048);
    }
    return image;
}

struct ReaderOnImage {
    explicit ReaderOnImage(std::vector<uint8_t> image) : bytes(image) {
        auto owned = std::make_unique<AkaiImageTransport>(std::move(image));
        transport = owned.get();
        reader = std::make_unique<AkaiCdReader>(std::move(owned));
        reader->ScanDrives();
        reader->SelectDrive(0);
    }
    std::vector<uint8_t> bytes;
    AkaiImageTransport* transport = nullptr;
    std::unique_ptr<AkaiCdReader> reader;
};

using Reads = std::vector<std::pair<uint32_t, uint32_t>>;

Reads ReadsOf(const AkaiImageTransport& transport) {
    Reads reads;
    for (const AkaiImageTransport::Read& r : transport.Reads()) {
        reads.emplace_back(r.block, r.count);
    }
    return reads;
}

} // namespace

// Each request reads exactly its bytes: partial first and last blocks through the block buffer,
// whole blocks straight into the caller's buffer in runs of at most 32, nothing for 0 bytes.
TEST(AkaiCdReader, ReadBytesIssuesTheReadsOfItsBlocksAndCopiesExactlyTheBytes) {
    struct Case {
        uint32_t offset;
        uint32_t length;
        Reads reads; // READ(10) commands after READ CAPACITY(10): first block, count
    };
    const Case cases[] = {
        {0, 0, {}},
        {4096, 0, {}},
        {100, 50, {{0, 1}}},
        {2048, 2048, {{1, 1}}},
        {0, 40 * 2048, {{0, 32}, {32, 8}}},
        {100, 4096, {{0, 1}, {1, 1}, {2, 1}}},
        {100, 1948, {{0, 1}}},
        {0, 100, {{0, 1}}},
        {2000, 100, {{0, 1}, {1, 1}}},
        {2048 * 3, 2048 * 33 + 5, {{3, 32}, {35, 1}, {36, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << "+" << c.length);
        ReaderOnImage on(PatternImage(64));
        // A guard byte behind the request shows that nothing more was written.
        std::vector<uint8_t> buffer(c.length + 1, 0xA5);
        EXPECT_TRUE(on.reader->ReadBytes(buffer.data(), c.length, c.offset));
        EXPECT_EQ(ReadsOf(*on.transport), c.reads);
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.end() - 1, on.bytes.begin() + c.offset));
        EXPECT_EQ(buffer.back(), 0xA5);
    }
}

// Requests beyond the medium, also where offset + length passes 2^32, fail without a read outside
// the caller's buffer.
TEST(AkaiCdReader, ReadBytesBeyondTheMediumFails) {
    struct Case {
        uint32_t offset;
        uint32_t length;
    };
    const Case cases[] = {{64 * 2048, 1}, {63 * 2048, 2049}, {0xFFFFFF00u, 0x200}, {0xFFFFFFFFu, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << "+" << c.length);
        ReaderOnImage on(PatternImage(64));
        std::vector<uint8_t> buffer(c.length);
        EXPECT_FALSE(on.reader->ReadBytes(buffer.data(), c.length, c.offset));
    }
    ReaderOnImage on(PatternImage(64));
    EXPECT_TRUE(on.reader->ReadBytes(nullptr, 0, 0xFFFFFFFFu));
}

TEST(AkaiCdReader, WithoutASelectedDriveReadsFailWithCode8) {
    AkaiCdReader reader(std::make_unique<AkaiImageTransport>(PatternImage(4)));
    ASSERT_TRUE(reader.ScanDrives());
    uint8_t byte = 0;
    EXPECT_FALSE(reader.ReadBytes(&byte, 1, 0));
    EXPECT_EQ(reader.ErrorCode(), kAkaiNoCurrentDrive);
    reader.ClearErrorCode();
    EXPECT_FALSE(reader.ReadSectors(0, &byte, 1));
    EXPECT_EQ(reader.ErrorCode(), kAkaiNoCurrentDrive);
    // Without a transport nothing is found and nothing read.
    AkaiCdReader none(nullptr);
    EXPECT_FALSE(none.IsAvailable());
    EXPECT_FALSE(none.ScanDrives());
}

// A medium that answers no block size (here: an image shorter than one block) is never read.
TEST(AkaiCdReader, ADriveWithoutABlockSizeReadsNothing) {
    ReaderOnImage on(std::vector<uint8_t>(100, 1));
    uint8_t byte = 0;
    EXPECT_FALSE(on.reader->ReadBytes(&byte, 1, 0));
    EXPECT_FALSE(on.reader->IsAkaiMedium());
    EXPECT_TRUE(on.transport->Reads().empty());
}

// The signature passes with at most 4 of its 128 bytes differing.
TEST(AkaiCdReader, SignatureToleratesFourDifferingBytes) {
    struct Case {
        std::vector<int> flipped; // offsets of changed bytes
        bool akai;
    };
    const Case cases[] = {{{}, true},
                          {{8, 135, 60, 61}, true},
                          {{8, 9, 10, 11, 12}, false},
                          {{8, 20, 40, 80, 135}, false},
                          {{7, 136, 200, 4095}, true}};
    for (const Case& c : cases) {
        akai_test::ImageBuilder b;
        b.Signature();
        std::vector<uint8_t> image = b.Finish(1);
        for (int at : c.flipped) {
            image[size_t(at)] ^= 0x40;
        }
        ReaderOnImage on(image);
        EXPECT_EQ(on.reader->IsAkaiMedium(), c.akai) << testing::PrintToString(c.flipped);
        EXPECT_EQ(on.reader->ErrorCode(), 0);
    }
    EXPECT_FALSE(ReaderOnImage(PatternImage(2)).reader->IsAkaiMedium());
}

// The image drive answers INQUIRY like a CD-ROM drive; selecting the current drive again keeps its
// device open, and closing makes it the drive read last.
TEST(AkaiCdReader, TheImageDriveIsACdRomKeptOpenAcrossSelections) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("akai_reader_" + std::to_string(testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "medium.img").string();
    {
        const std::vector<uint8_t> image = PatternImage(8);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    }
    auto owned = std::make_unique<AkaiImageTransport>(path);
    AkaiImageTransport& transport = *owned;
    AkaiCdReader reader(std::move(owned));
    ASSERT_TRUE(reader.ScanDrives());
    ASSERT_EQ(reader.Drives().Count(), 1);
    const AkaiCdDrive& drive = reader.Drives().At(0);
    EXPECT_EQ(drive.deviceType, kScsiCdRom);
    EXPECT_EQ(drive.vendor, AkaiImageTransport::kVendor);
    EXPECT_EQ(drive.product, AkaiImageTransport::kProduct);
    EXPECT_EQ(drive.revision, AkaiImageTransport::kRevision);
    EXPECT_EQ(drive.devicePath, path);
    const int opensAfterScan = transport.DeviceOpens();

    EXPECT_FALSE(reader.DriveChanged());
    reader.SelectDrive(0);
    EXPECT_TRUE(reader.DriveChanged());
    uint8_t bytes[3000];
    ASSERT_TRUE(reader.ReadBytes(bytes, sizeof bytes, 10));
    EXPECT_EQ(drive.blockSize, kAkaiImageBlockSize);
    reader.SelectDrive(0);
    ASSERT_TRUE(reader.ReadBytes(bytes, sizeof bytes, 5000));
    EXPECT_EQ(transport.DeviceOpens(), opensAfterScan + 1);
    reader.CloseDevice();
    EXPECT_FALSE(reader.DriveChanged());
    ASSERT_TRUE(reader.ReadBytes(bytes, sizeof bytes, 0));
    EXPECT_EQ(transport.DeviceOpens(), opensAfterScan + 2);
    EXPECT_THROW(reader.SelectDrive(1), ChainedListExeption);

    // An image that is not there lists no drive.
    AkaiCdReader missing(std::make_unique<AkaiImageTransport>((folder / "none.img").string()));
    EXPECT_TRUE(missing.ScanDrives());
    EXPECT_EQ(missing.Drives().Count(), 0);
    reader.CloseDevice();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

namespace {

// A reply to IOCTL_SCSI_GET_INQUIRY_DATA: buses, each a chain of inquiry records.
struct Device {
    uint8_t type;
    std::string vendor;
    std::string product;
    std::string revision;
};

std::vector<uint8_t> AdapterReply(const std::vector<std::vector<Device>>& buses) {
    std::vector<uint8_t> reply(2048, 0);
    reply[0] = uint8_t(buses.size());
    size_t at = 8 + 8 * buses.size();
    for (size_t b = 0; b < buses.size(); ++b) {
        size_t previous = 0;
        for (const Device& d : buses[b]) {
            // The bus's first record, or the previous record's link.
            akai_test::Put32(reply, previous != 0 ? previous + 8 : 8 + 8 * b, uint32_t(at));
            reply[at + 1] = 1;
            uint8_t* inquiry = reply.data() + at + 12;
            inquiry[0] = d.type;
            std::copy(d.vendor.begin(), d.vendor.end(), inquiry + 8);
            std::copy(d.product.begin(), d.product.end(), inquiry + 16);
            std::copy(d.revision.begin(), d.revision.end(), inquiry + 32);
            previous = at;
            at += 12 + 96;
        }
    }
    return reply;
}

char LetterOfLettered(const std::string& vendor, const std::string&, const std::string&) {
    return vendor.rfind("LET", 0) == 0 ? 'E' : 0;
}

std::vector<std::string> ListedProducts(const ChainedList<AkaiCdDrive>& drives) {
    std::vector<std::string> products;
    drives.ForEach([&](const AkaiCdDrive& d) {
        products.push_back(d.product + "@" + d.devicePath);
        return true;
    });
    return products;
}

} // namespace

// CD-ROM drives with or without a letter and disks without one are listed, once per vendor,
// product and revision; a lettered device ends its adapter's list.
TEST(AkaiCdReader, AdapterDevicesAreFilteredByTypeLetterAndDuplicates) {
    struct Case {
        const char* name;
        std::vector<std::vector<Device>> buses;
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        {"cd without letter", {{{5, "PLAIN", "CD1", "1"}}}, {"CD1@\\\\.\\PHYSICALDRIVE1"}},
        {"lettered disk skipped, unlettered disk listed",
         {{{0, "LETTER", "DISK1", "1"}, {0, "PLAIN", "DISK2", "1"}}},
         {"DISK2@\\\\.\\PHYSICALDRIVE1"}},
        {"other types skipped", {{{1, "PLAIN", "TAPE", "1"}, {31, "PLAIN", "NONE", "1"}}}, {}},
        {"duplicates once",
         {{{5, "PLAIN", "CD1", "1"}, {5, "PLAIN", "CD1", "1"}}, {{5, "PLAIN", "CD1", "1"}}},
         {"CD1@\\\\.\\PHYSICALDRIVE1"}},
        {"lettered cd ends the adapter",
         {{{5, "LETTER", "CD1", "1"}, {5, "PLAIN", "CD2", "1"}}, {{5, "PLAIN", "CD3", "1"}}},
         {"CD1@\\\\.\\E:"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChainedList<AkaiCdDrive> drives;
        const std::vector<uint8_t> reply = AdapterReply(c.buses);
        AkaiCdReader::AddAdapterDevices(drives, reply.data(), reply.size(), "\\\\.\\PHYSICALDRIVE1",
                                        &LetterOfLettered);
        EXPECT_EQ(ListedProducts(drives), c.listed);
    }
}

// Bus counts and record offsets that point outside the reply end the walk.
TEST(AkaiCdReader, AdapterRepliesWithBadOffsetsStayInside) {
    const std::vector<uint8_t> good = AdapterReply({{{5, "PLAIN", "CD1", "1"}}});
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
        size_t listed;
    };
    const Case cases[] = {
        {"first record past the end", 8, 2040, 0},
        {"first record far away", 8, 0xFFFFFFF0u, 0},
        {"next record loops back", 16 + 8, 16, 1},
        {"next record past the end", 16 + 8, 5000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> reply = good;
        akai_test::Put32(reply, c.at, c.value);
        ChainedList<AkaiCdDrive> drives;
        AkaiCdReader::AddAdapterDevices(drives, reply.data(), reply.size(), "p", nullptr);
        EXPECT_EQ(size_t(drives.Count()), c.listed);
    }
    ChainedList<AkaiCdDrive> drives;
    AkaiCdReader::AddAdapterDevices(drives, good.data(), 40, "p", nullptr);
    EXPECT_EQ(drives.Count(), 0);
}

// A mounted-device value names the drive when vendor, product and revision (blanks cut, every
// other character than letters and digits as "_") occur in its data in that order.
TEST(AkaiCdReader, MountedDeviceValuesGiveTheDriveLetter) {
    const std::string data = "\\??\\SCSI#CdRom&Ven_TESSORN&Prod_AKAI_CD_IMAGE&Rev_1.0#4&1#{x}";
    struct Case {
        std::string name;
        std::string data;
        char letter;
    };
    const Case cases[] = {
        {"\\DosDevices\\e:", data, 'E'},
        {"\\DosDevices\\Q:", data, 'Q'},
        {"\\??\\Volume{123}", data, 0},
        {"\\DosDevices\\", data, 0},
        {"\\DosDevices\\F:", "\\??\\SCSI#CdRom&Ven_OTHER&Prod_AKAI_CD_IMAGE&Rev_1.0", 0},
        {"\\DosDevices\\F:", "Rev_1.0&Prod_AKAI_CD_IMAGE&Ven_TESSORN", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AkaiMountedDeviceLetter(c.name, c.data, "TESSORN ", "AKAI CD IMAGE   ", "1.0 "), c.letter)
            << c.name << " " << c.data;
    }
}

TEST(AkaiCdReader, ChainedListWalksPastTheEndRaiseItsError) {
    ChainedList<int> list;
    EXPECT_EQ(list.Count(), 0);
    list.Append(std::make_unique<int>(4));
    list.Append(std::make_unique<int>(5));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.At(1), 5);
    for (int k : {2, 3, -1}) {
        try {
            list.At(k);
            ADD_FAILURE() << k;
        } catch (const ChainedListExeption& e) {
            EXPECT_EQ(e.code, 1);
            EXPECT_EQ(e.detail, k == 2   ? kChainedListEmptyNode
                                : k == 3 ? kChainedListPastEnd
                                         : kChainedListEmptyNode);
        }
    }
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
}
