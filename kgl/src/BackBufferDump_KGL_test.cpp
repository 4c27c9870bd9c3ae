#include "BackBufferDump_KGL.h"

#include "Picture_UIA.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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
    fs::remove_all(folder);
    fs::create_directories(folder);
    QX::UIA::Picture picture;
    ASSERT_TRUE(picture.create(3, 2));
    picture.fill(0xff000000u);
    picture.setPixel(0, 0, 0x80112233u);
    picture.setPixel(2, 1, 0xffa0b0c0u);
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
    std::string rows(18, '\0');
    rows.replace(0, 3, "\x11\x22\x33");
    rows.replace(15, 3, "\xa0\xb0\xc0");
    EXPECT_EQ(Contents(file), header + rows);

    QX::UIA::Picture wider;
    ASSERT_TRUE(wider.create(4, 1));
    wider.fill(0xff010203u);
    ASSERT_TRUE(QX::KGL::DumpBackBuffer(wider, window));
    EXPECT_EQ(Contents(file), std::string("P6\n4 1\n255\n") +
                                  std::string("\x01\x02\x03\x01\x02\x03\x01\x02\x03\x01\x02\x03", 12));
    EXPECT_FALSE(fs::exists(file + ".part"));

    QX::KGL::SetBackBufferDumpFolder("");
    fs::remove_all(folder);
}

} // namespace
