// The picture readers against files that ImageMagick and a python struct writer made
// (uia/testdata/make_pictures.py), BMP refusals, and a truncation and byte-flip sweep over both
// readers that must never read or write outside the picture.
#include "Picture_UIA.h"

#include "Streams/MemoryStorage_GP.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using QX::GP::MemoryStorage;
using QX::GP::Stream;
using QX::UIA::Picture;

// A file that cannot be opened gives an empty vector, not an error, so a caller learns of it only
// from the size or from a reader's refusal.
std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The length test must come first: for a text shorter than the ending, the unsigned subtraction
// would wrap to a huge position and compare would throw.
bool EndsWith(const std::string& text, const char* end) {
    const std::string e(end);
    return text.size() >= e.size() && text.compare(text.size() - e.size(), e.size(), e) == 0;
}

// Reads the bytes with the reader the name's extension asks for.
bool ReadPicture(Picture& picture, std::vector<uint8_t> bytes, bool bmp) {
    // The storage is attached to the by-value copy in bytes, which as a parameter outlives both
    // the storage and the stream. A failed attach returns false and so counts as a refusal by the
    // reader.
    MemoryStorage storage;
    if (!storage.attach(QX::GP::kModeRead, bytes.data(), static_cast<int>(bytes.size()))) return false;
    Stream stream(&storage);
    return bmp ? picture.readBMP(stream) : picture.readTGA(stream, true);
}

TEST(PictureFiles, ReadToThePixelsImageMagickReports) {
    const char* folder = std::getenv("TESSORN_UIA_FIXTURES");
    // Missing fixtures fail the test and do not skip it, so a run outside ctest cannot look like a
    // pass.
    if (folder == nullptr)
        GTEST_FAIL() << "run through ctest, which makes the files with uia/testdata/make_pictures.py";
    std::ifstream list(std::string(folder) + "/pictures.txt");
    std::string line;
    int files = 0;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        std::string name, expectedName;
        int width = 0, height = 0;
        fields >> name >> expectedName >> width >> height;
        SCOPED_TRACE(name);
        const std::vector<uint8_t> expected = FileBytes(std::string(folder) + "/" + expectedName);
        // The expected file is raw, 4 bytes a pixel and no header. Stopping here on a wrong size
        // keeps the indexing below inside the vector.
        ASSERT_EQ(expected.size(), static_cast<size_t>(width * height * 4));
        Picture picture;
        ASSERT_TRUE(
            ReadPicture(picture, FileBytes(std::string(folder) + "/" + name), EndsWith(name, ".bmp")));
        ASSERT_EQ(picture.getWidth(), width);
        ASSERT_EQ(picture.getHeight(), height);
        bool anyClear = false;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t* e = &expected[static_cast<size_t>(y * width + x) * 4];
                // The file's byte order is red, green, blue, alpha, while a pixel is a word with
                // alpha on top: bytes 01 02 03 FF become 0xFF010203.
                const uint32_t want = static_cast<uint32_t>(e[3]) << 24 | static_cast<uint32_t>(e[0]) << 16 |
                                      static_cast<uint32_t>(e[1]) << 8 | e[2];
                anyClear |= e[3] != 255;
                EXPECT_EQ(picture.getPixel(x, y), want) << x << "," << y;
            }
        // The TGA reader has to set the transparent flag exactly when some pixel's alpha is below
        // 255. For BMP files only the pixels are compared.
        if (!EndsWith(name, ".bmp")) {
            EXPECT_EQ(picture.isTransparent(), anyClear);
        }
        ++files;
    }
    // Without this count a missing or empty list would run the loop zero times and pass. It has to
    // change along with the list.
    EXPECT_EQ(files, 9);
}

// A BMP with the 40-byte info header; the rows as given (bottom-up unless height < 0).
std::vector<uint8_t> Bmp(int32_t width, int32_t height, int bits, const std::vector<uint8_t>& data,
                         int32_t offset = 54, int32_t headerSize = 40) {
    // Builds 14 bytes of file header and 40 of info header, 54 in all. offset and headerSize only
    // change the numbers written in their fields; the layout and the place of the data stay the
    // same, which lets a caller make headers that contradict the file.
    std::vector<uint8_t> b = {'B', 'M'};
    // Takes 64 bits so that the size sum and negative heights pass through the same shifts; the
    // low four bytes are written, lowest first.
    auto i32 = [&](int64_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto i16 = [&](int v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    i32(54 + static_cast<int64_t>(data.size()));
    i16(0);
    i16(0);
    i32(offset);
    i32(headerSize);
    i32(width);
    i32(height);
    i16(1);
    i16(bits);
    // Compression, image size, the two resolutions and the two colour counts. Compression 0 means
    // plain, uncompressed rows.
    for (int i = 0; i < 6; ++i)
        i32(0);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

TEST(PictureFiles, BmpReaderRefusesWhatItCannotReadLeavingNoPixels) {
    const std::vector<uint8_t> twoRows = {1, 2, 3, 0, 4, 5, 6, 0}; // 1 x 2, 24 bits, 1 padding byte
    std::vector<uint8_t> notBm = Bmp(1, 2, 24, twoRows);
    notBm[1] = 'A';
    // Several sizes are picked to overflow 32-bit arithmetic. Width 0x40000001 x 4 bytes x height
    // 4 is 2^34 + 16, which wraps to a harmless-looking 16; -2^31 has no positive counterpart in
    // int32; and offset -8 read as unsigned is 4294967288. The header cut at 20 bytes ends in the
    // middle of the width field.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"no BM signature", notBm},
        {"another info header size", Bmp(1, 2, 24, twoRows, 54, 108)},
        {"16 bits", Bmp(1, 2, 16, twoRows)},
        {"8 bits", Bmp(1, 2, 8, twoRows)},
        {"one byte short", Bmp(1, 2, 24, {1, 2, 3, 0, 4, 5, 6})},
        {"height 2^31 - 1", Bmp(1, 0x7FFFFFFF, 24, twoRows)},
        {"height -2^31", Bmp(1, INT32_MIN, 24, twoRows)},
        {"negative width", Bmp(-1, 2, 32, twoRows)},
        {"width x 4 x height beyond 2^32", Bmp(0x40000001, 4, 32, twoRows)},
        {"pixel data offset past the end", Bmp(1, 2, 24, twoRows, 1000)},
        {"pixel data offset negative as int32", Bmp(1, 2, 24, twoRows, -8)},
        {"header cut", std::vector<uint8_t>(notBm.begin() + 0, notBm.begin() + 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Picture picture;
        // The picture starts with pixels of its own, so the checks below prove that a refusal
        // drops the old ones and does not merely fail to add new ones.
        ASSERT_TRUE(picture.create(2, 2));
        EXPECT_FALSE(ReadPicture(picture, c.bytes, true));
        EXPECT_EQ(picture.getWidth(), 0);
        EXPECT_EQ(picture.getPixels(), nullptr);
    }
    // The good one of the same bytes, bottom-up then top-down, and the padding skipped.
    for (int32_t height : {2, -2}) {
        Picture picture;
        ASSERT_TRUE(ReadPicture(picture, Bmp(1, height, 24, twoRows), true)) << height;
        // Pixels are stored blue, green, red, and 24-bit ones get alpha 255. With height 2 the
        // first stored row is the bottom one, so the top pixel comes from 4, 5, 6 and reads
        // 0xFF060504.
        EXPECT_EQ(picture.getPixel(0, 0), height > 0 ? 0xFF060504u : 0xFF030201u);
        EXPECT_EQ(picture.getPixel(0, 1), height > 0 ? 0xFF030201u : 0xFF060504u);
    }
}

// Every truncation and, at every byte, two changed values: a reader may refuse, but must not touch
// memory outside the picture (the sanitizers watch), and a picture it accepts has its pixels.
TEST(PictureFiles, TruncatedAndFlippedFilesNeverBreakTheReaders) {
    std::vector<std::pair<std::vector<uint8_t>, bool>> seeds;
    for (int bits : {24, 32})
        for (int32_t height : {3, -3}) {
            // A 24-bit row is 3 x 3 = 9 bytes plus 3 of padding to reach a multiple of 4. Both
            // depths come to 36 bytes for three rows.
            std::vector<uint8_t> data(static_cast<size_t>(bits == 24 ? 3 * (3 * 3 + 3) : 3 * 3 * 4));
            for (size_t i = 0; i < data.size(); ++i)
                data[i] = static_cast<uint8_t>(i * 7 + 1);
            seeds.push_back({Bmp(3, height, bits, data), true});
        }
    for (int depth : {16, 24, 32})
        for (int descriptor : {0, 0x20}) {
            // The 18-byte TGA header: type 2 is uncompressed true colour, width 3 and height 2 are
            // low byte first, and descriptor bit 0x20 puts the first row at the top. The pixel
            // bytes follow directly, without row padding.
            std::vector<uint8_t> tga = {0,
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
                                        3,
                                        0,
                                        2,
                                        0,
                                        static_cast<uint8_t>(depth),
                                        static_cast<uint8_t>(descriptor)};
            for (int i = 0; i < 3 * 2 * depth / 8; ++i)
                tga.push_back(static_cast<uint8_t>(i * 13 + 3));
            seeds.push_back({tga, false});
        }
    int accepted = 0, refused = 0;
    // An ASSERT in this lambda leaves only the lambda, so the sweep goes on to the next input
    // after a failure.
    auto check = [&](const std::vector<uint8_t>& bytes, bool bmp) {
        Picture picture;
        if (ReadPicture(picture, bytes, bmp)) {
            ++accepted;
            const int64_t count = static_cast<int64_t>(picture.getWidth()) * picture.getHeight();
            // Stops a reader that believes a damaged header and reports a picture far larger than
            // its input could fill.
            ASSERT_LE(count, static_cast<int64_t>(bytes.size()));
            // An accepted picture may be empty, and count - 1 would then index before the start.
            // The volatile makes the read of the last pixel really happen, so a sanitizer can
            // notice a buffer that is too small.
            if (count > 0) {
                ASSERT_NE(picture.getPixels(), nullptr);
                volatile uint32_t last = picture.getPixels()[count - 1];
                (void)last;
            }
        } else {
            ++refused;
            ASSERT_EQ(picture.getPixels(), nullptr);
        }
    };
    for (const auto& [seed, bmp] : seeds) {
        // Each proper prefix of the seed, from no bytes at all to one byte short.
        for (size_t n = 0; n < seed.size(); ++n)
            check(std::vector<uint8_t>(seed.begin(), seed.begin() + n), bmp);
        // The first value inverts all bits of the byte. The second, 0x80, turns a 32-bit field
        // negative when it lands in its top byte, which reaches the sign handling of sizes and
        // offsets.
        for (size_t i = 0; i < seed.size(); ++i)
            for (uint8_t value : {static_cast<uint8_t>(seed[i] ^ 0xFF), uint8_t{0x80}}) {
                std::vector<uint8_t> bytes = seed;
                bytes[i] = value;
                check(bytes, bmp);
            }
    }
    // A sweep in which every input was refused, or every one accepted, would leave one branch of
    // check untested, so both must have occurred.
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
