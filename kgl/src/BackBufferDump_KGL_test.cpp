/*
 * Checks the picture files byte by byte, first with the switch off and on, then with a reader
 * holding the old file open. Each test works in its own temporary folder. The dump folder is state
 * shared by the whole process, so both tests clear it at the end.
 */
#include "BackBufferDump_KGL.h"

#include "Picture_UIA.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string Contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Off, nothing is written; on, the window's file holds the picture's pixels as PPM rows top-down
// without alpha, and a second picture of another size replaces the first whole.
TEST(BackBufferDump, WritesTheWindowsPictureAsRgbRowsOnlyWhenAFolderIsSet) {
    const fs::path folder = fs::temp_directory_path() / "kgl_back_buffer_dump_test";
    // Clears what an earlier, interrupted run may have left, which would upset the checks for
    // absent files.
    fs::remove_all(folder);
    fs::create_directories(folder);
    QX::UIA::Picture picture;
    ASSERT_TRUE(picture.create(3, 2));
    picture.fill(0xff000000u);
    // The alpha 0x80 must neither appear in the file nor scale the colours: the bytes expected are
    // 11 22 33.
    picture.setPixel(0, 0, 0x80112233u);
    picture.setPixel(2, 1, 0xffa0b0c0u);
    // The handle only serves as a number for the file name and is never dereferenced.
    const void* window = reinterpret_cast<const void*>(uintptr_t{0x1234abcd});
    const std::string file = QX::KGL::BackBufferDumpFile(folder.string(), window);
    EXPECT_EQ(fs::path(file).filename().string(), "000000001234abcd.ppm");

    QX::KGL::SetBackBufferDumpFolder("");
    EXPECT_FALSE(QX::KGL::IsBackBufferDumpOn());
    EXPECT_FALSE(QX::KGL::DumpBackBuffer(picture, window));
    EXPECT_FALSE(fs::exists(file));

    QX::KGL::SetBackBufferDumpFolder(folder.string());
    EXPECT_TRUE(QX::KGL::IsBackBufferDumpOn());
    ASSERT_TRUE(QX::KGL::DumpBackBuffer(picture, window));
    const std::string header = "P6\n3 2\n255\n";
    // 3 * 2 pixels of 3 bytes make 18. Pixel (2, 1) starts at (1 * 3 + 2) * 3 = 15; the bytes
    // between the two set pixels stay zero from the black fill.
    std::string rows(18, '\0');
    rows.replace(0, 3, "\x11\x22\x33");
    rows.replace(15, 3, "\xa0\xb0\xc0");
    EXPECT_EQ(Contents(file), header + rows);

    QX::UIA::Picture wider;
    ASSERT_TRUE(wider.create(4, 1));
    wider.fill(0xff010203u);
    // The new picture has 12 pixel bytes where the old had 18, so leftovers of the old file would
    // show.
    ASSERT_TRUE(QX::KGL::DumpBackBuffer(wider, window));
    EXPECT_EQ(Contents(file), std::string("P6\n4 1\n255\n") +
                                  std::string("\x01\x02\x03\x01\x02\x03\x01\x02\x03\x01\x02\x03", 12));
    EXPECT_FALSE(fs::exists(file + ".part"));

    QX::KGL::SetBackBufferDumpFolder("");
    fs::remove_all(folder);
}

// A reader that holds the window's file open while the window paints again does not keep the new
// picture out: once it lets go, the file holds the picture of the last painting.
TEST(BackBufferDump, APictureWrittenWhileTheOldFileIsReadReplacesItAfterwards) {
    const fs::path folder = fs::temp_directory_path() / "kgl_back_buffer_dump_read_test";
    fs::remove_all(folder);
    fs::create_directories(folder);
    QX::KGL::SetBackBufferDumpFolder(folder.string());
    const void* window = reinterpret_cast<const void*>(uintptr_t{0x5678});
    const std::string file = QX::KGL::BackBufferDumpFile(folder.string(), window);
    QX::UIA::Picture picture;
    ASSERT_TRUE(picture.create(1, 1));
    picture.fill(0xff010203u);
    ASSERT_TRUE(QX::KGL::DumpBackBuffer(picture, window));

    std::FILE* reader = std::fopen(file.c_str(), "rb");
    ASSERT_NE(reader, nullptr);
    // Lets go after about 100 ms, well within the dump's 200 attempts at 5 ms apart. Where an open
    // file can be replaced, the first attempt already succeeds.
    std::thread release([reader] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::fclose(reader);
    });
    picture.fill(0xff040506u);
    const bool written = QX::KGL::DumpBackBuffer(picture, window);
    // Joined before any check, so the reader has closed the file by the time it is read and the
    // folder removed.
    release.join();
    EXPECT_TRUE(written);
    // The length 14 is 11 header bytes plus one pixel of 3.
    EXPECT_EQ(Contents(file), std::string("P6\n1 1\n255\n\x04\x05\x06", 14));
    EXPECT_FALSE(fs::exists(file + ".part"));

    QX::KGL::SetBackBufferDumpFolder("");
    fs::remove_all(folder);
}

} // namespace
