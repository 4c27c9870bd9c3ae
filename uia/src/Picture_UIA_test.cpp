// Pictures in their TGA form and their properties record: the writer's bytes, the readers' pixel
// orders and byte orders, and sizes that the data cannot back.
#include "Picture_UIA.h"

#include "Streams/MemoryStorage_GP.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using QX::GP::MemoryStorage;
using QX::GP::Stream;
using QX::UIA::Picture;
using QX::UIA::PictureProperties;

// The storage's position is taken as the length, so this holds right after sequential writing.
// Room in the block beyond the position is left out.
std::vector<uint8_t> Bytes(MemoryStorage& storage) {
    const auto* block = static_cast<const uint8_t*>(storage.getBlock());
    return std::vector<uint8_t>(block, block + storage.getPosition());
}

// Writes through a growing memory storage in the byte order; answers the bytes.
template <class Write>
std::vector<uint8_t> Written(Write write, int byteOrder = QX::GP::kByteOrderLittleEndian) {
    MemoryStorage storage;
    EXPECT_TRUE(storage.create(QX::GP::kModeReadWrite, 64, 4096));
    Stream stream(&storage);
    stream.setByteOrder(byteOrder);
    write(stream);
    return Bytes(storage);
}

// Reads from exactly the bytes (a fixed block, so that the bytes left are the bytes given).
template <class Read>
bool ReadFrom(std::vector<uint8_t> bytes, Read read, int byteOrder = QX::GP::kByteOrderLittleEndian) {
    // The vector is a by-value parameter: data() gives a writable pointer, and the bytes outlive
    // the storage and the stream, which are destroyed first.
    MemoryStorage storage;
    EXPECT_TRUE(storage.attach(QX::GP::kModeRead, bytes.data(), static_cast<int>(bytes.size())));
    Stream stream(&storage);
    stream.setByteOrder(byteOrder);
    return read(stream);
}

// Builds the 18 bytes of a TGA header: type 2 (uncompressed true colour) at byte 2, then width,
// height, depth and descriptor from byte 12 on. Both sizes are stored low byte first, so a width
// of 65535 gives FF FF and 3 gives 03 00. Descriptor 0 means that the bottom row is stored first,
// 0x20 that the top row is.
std::vector<uint8_t> Header(int width, int height, int depth, int descriptor) {
    return {0,
            0,
            2,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            static_cast<uint8_t>(width),
            static_cast<uint8_t>(width >> 8),
            static_cast<uint8_t>(height),
            static_cast<uint8_t>(height >> 8),
            static_cast<uint8_t>(depth),
            static_cast<uint8_t>(descriptor)};
}

// Gives neighbouring pixels different values: (0, 0) is 0x1020DB40, (1, 0) is 0x20410B80 and (0,
// 1) is 0x1120DB40. Swapped rows, columns or colour bytes therefore show up in a comparison.
Picture Pattern(int width, int height) {
    Picture picture;
    EXPECT_TRUE(picture.create(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y,
                             0x10203040u * static_cast<uint32_t>(x + 1) +
                                 0x01000000u * static_cast<uint32_t>(y) + 0x0000AB00u);
    return picture;
}

TEST(PictureTga, WritesHeaderAndBottomRowFirstAndReadsBackTheSamePixelsAndBytes) {
    Picture picture = Pattern(3, 2);
    int64_t answered = 0;
    const std::vector<uint8_t> bytes = Written([&](Stream& s) { answered = picture.writeTGA(s); });
    // Six pixels of 4 bytes after the header make 18 + 24 = 42 bytes. A wrong size ends the test
    // here, because the lines below index into the bytes.
    ASSERT_EQ(bytes.size(), 18u + 3 * 2 * 4);
    EXPECT_EQ(answered, static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 18), Header(3, 2, 32, 0));
    // The first pixel stored is the bottom row's first, little-endian (B, G, R, A).
    const uint32_t bottomLeft = picture.getPixel(0, 1);
    // The bottom-left pixel is 0x1120DB40, so byte 18 must be its blue 0x40 and byte 21 its alpha
    // 0x11.
    EXPECT_EQ(bytes[18], static_cast<uint8_t>(bottomLeft));
    EXPECT_EQ(bytes[21], static_cast<uint8_t>(bottomLeft >> 24));

    Picture back;
    ASSERT_TRUE(ReadFrom(bytes, [&](Stream& s) { return back.readTGA(s, true); }));
    ASSERT_EQ(back.getWidth(), 3);
    ASSERT_EQ(back.getHeight(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(back.getPixel(x, y), picture.getPixel(x, y)) << x << "," << y;
    // The alpha bytes of this pattern run from 0x10 to 0x31, so none is opaque and the reader must
    // report transparency.
    EXPECT_TRUE(back.isTransparent());
    EXPECT_EQ(Written([&](Stream& s) { back.writeTGA(s); }), bytes);
}

// One stored picture of 1 x 2 pixels and what reading it must give. The expected top and bottom
// are the pixels (0, 0) and (0, 1) as 0xAARRGGBB, whichever row was stored first.
struct DepthCase {
    const char* what;
    int depth;
    int descriptor;
    std::vector<uint8_t> data; // two pixels, one column, as stored
    int byteOrder;
    uint32_t top, bottom;
    bool transparent;
};

TEST(PictureTga, ReadsEachDepthRowOrderAndByteOrder) {
    const int le = QX::GP::kByteOrderLittleEndian, be = QX::GP::kByteOrderBigEndian;
    // Pixels without an alpha byte must get one: at 24 bits the bytes 4, 5, 6 become the opaque
    // 0xFF060504. At 16 bits a five-bit channel moves up by 3 bits, so 31 becomes 248 (0xF8), and
    // the word 0 becomes a wholly transparent 0.
    const DepthCase cases[] = {
        {"32 bottom-up", 32, 0, {1, 2, 3, 0xFF, 4, 5, 6, 0x80}, le, 0x80060504u, 0xFF030201u, true},
        {"32 top-down", 32, 0x20, {1, 2, 3, 0xFF, 4, 5, 6, 0xFF}, le, 0xFF030201u, 0xFF060504u, false},
        {"32 byte-swapped", 32, 0x20, {0xFF, 3, 2, 1, 0xFF, 6, 5, 4}, be, 0xFF030201u, 0xFF060504u, false},
        {"24 bottom-up: last stored row on top",
         24,
         0,
         {1, 2, 3, 4, 5, 6},
         le,
         0xFF060504u,
         0xFF030201u,
         false},
        {"16: 0x7FFF is grey 248, 0 is transparent", 16, 0x20, {0xFF, 0x7F, 0, 0}, le, 0xFFF8F8F8u, 0u, true},
        {"16 byte-swapped", 16, 0x20, {0x7F, 0xFF, 0, 0}, be, 0xFFF8F8F8u, 0u, true},
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = Header(1, 2, c.depth, c.descriptor);
        // Header stores the sizes low byte first, but a big-endian stream takes the high byte
        // first: without the swap the height 2 would read as 512. The other non-zero header fields
        // are single bytes, and the case data is already in its stored order.
        if (c.byteOrder == be) {
            std::swap(bytes[12], bytes[13]);
            std::swap(bytes[14], bytes[15]);
        }
        bytes.insert(bytes.end(), c.data.begin(), c.data.end());
        Picture picture;
        ASSERT_TRUE(ReadFrom(
            bytes, [&](Stream& s) { return picture.readTGA(s, true); }, c.byteOrder));
        ASSERT_EQ(picture.getWidth(), 1);
        ASSERT_EQ(picture.getHeight(), 2);
        EXPECT_EQ(picture.getPixel(0, 0), c.top);
        EXPECT_EQ(picture.getPixel(0, 1), c.bottom);
        EXPECT_EQ(picture.isTransparent(), c.transparent);
    }
}

// The image id between the header and the pixels is skipped, however long.
TEST(PictureTga, SkipsTheImageId) {
    // 255 is the longest id that the length byte can announce, and it would turn into -1 if the
    // byte were taken as signed.
    for (int idLength : {1, 7, 255}) {
        SCOPED_TRACE(idLength);
        std::vector<uint8_t> bytes = Header(1, 2, 32, 0x20);
        bytes[0] = static_cast<uint8_t>(idLength);
        // The filler differs from the pixel bytes, so an id that is not skipped shows: with one id
        // byte the first pixel would read as 0x030201EE.
        bytes.insert(bytes.end(), static_cast<size_t>(idLength), 0xEE);
        bytes.insert(bytes.end(), {1, 2, 3, 0xFF, 4, 5, 6, 0x80});
        Picture picture;
        ASSERT_TRUE(ReadFrom(bytes, [&](Stream& s) { return picture.readTGA(s, true); }));
        EXPECT_EQ(picture.getPixel(0, 0), 0xFF030201u);
        EXPECT_EQ(picture.getPixel(0, 1), 0x80060504u);
    }
}

TEST(PictureTga, RefusesSizesTheDataCannotBackAndOtherDepthsLeavingNoPixels) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Four pixels of 4 bytes need 16 bytes after the header; this one gets 15.
    std::vector<uint8_t> oneShort = Header(2, 2, 32, 0);
    oneShort.resize(oneShort.size() + 15);
    // Ten bytes end before the width, which starts at byte 12.
    std::vector<uint8_t> headerCut = Header(1, 1, 32, 0);
    headerCut.resize(10);
    // The header announces 200 id bytes but 104 bytes follow it. That would be plenty for the
    // single pixel, so the refusal has to come from the id length.
    std::vector<uint8_t> idCut = Header(1, 1, 32, 0);
    idCut[0] = 200;
    idCut.resize(idCut.size() + 4 + 100);
    // 65535 x 65535 x 4 is 17,179,344,900 bytes, which does not fit in 32 bits; a size worked out
    // in 32 bits would wrap.
    const Case cases[] = {
        {"65535 x 65535 x 4 bytes promised, none there", Header(65535, 65535, 32, 0)},
        {"one byte short", oneShort},
        {"depth 8", Header(1, 1, 8, 0)},
        {"header cut", headerCut},
        {"an image id longer than the data", idCut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The picture starts with pixels of its own, so the checks below show that a refused read
        // drops the old content instead of merely leaving an empty picture empty.
        Picture picture = Pattern(2, 1);
        EXPECT_FALSE(ReadFrom(c.bytes, [&](Stream& s) { return picture.readTGA(s, false); }));
        EXPECT_EQ(picture.getWidth(), 0);
        EXPECT_EQ(picture.getHeight(), 0);
        EXPECT_EQ(picture.getPixels(), nullptr);
    }
}

TEST(PictureProperties, RecordIs33BytesInTheStreamsByteOrderAndReadsBack) {
    PictureProperties p;
    p.setTransparent(true);
    p.setFramesSideBySide(true);
    p.setFrameCount(7);
    p.setTopBottomBorders(true);
    p.setLeftRightBorders(true);
    p.setTopBorder(1);
    p.setBottomBorder(2);
    p.setLeftBorder(3);
    // Four different bytes, so that a value read in the wrong byte order cannot pass by chance.
    p.setRightBorder(0x01020304u);
    for (int order : {QX::GP::kByteOrderLittleEndian, QX::GP::kByteOrderBigEndian}) {
        const std::vector<uint8_t> bytes = Written([&](Stream& s) { p.write(s); }, order);
        ASSERT_EQ(bytes.size(), static_cast<size_t>(PictureProperties::kRecordBytes));
        // The version takes four bytes, so the low byte of version 1 is the first one in
        // little-endian order and the fourth in big-endian order. The flag at byte 4 is a single
        // byte and stays put in both.
        const uint8_t versionLow = order == QX::GP::kByteOrderLittleEndian ? bytes[0] : bytes[3];
        EXPECT_EQ(versionLow, 1);
        EXPECT_EQ(bytes[4], 1); // transparent
        PictureProperties back;
        ASSERT_TRUE(ReadFrom(
            bytes, [&](Stream& s) { return back.read(s) && s.isGood(); }, order));
        EXPECT_TRUE(back.isTransparent());
        EXPECT_EQ(back.getFrameLayout(), 2);
        EXPECT_EQ(back.getFrameCount(), 7);
        EXPECT_EQ(back.getBorderFlags(), 3);
        EXPECT_EQ(back.getRightBorder(), 0x01020304u);
        // Comparing the whole record again also covers fields that have no expectation above, such
        // as the top, bottom and left borders.
        EXPECT_EQ(Written([&](Stream& s) { back.write(s); }, order), bytes);
    }
}

} // namespace
