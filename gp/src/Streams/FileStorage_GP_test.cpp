#include "Files/FileTypeManager_GP.h"
#include "Streams/FileStorage_GP.h"
#include "Streams/FileStream_GP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace QX::GP;
namespace fs = std::filesystem;

// A fresh folder of temporary files for each test, removed afterwards; the file-type registry is
// started when no one else has started it.
class FileStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!FileTypeManager::isStarted()) {
            ASSERT_TRUE(FileTypeManager::init());
            mStartedTypes = true;
        }
        static std::atomic<int> counter{0};
        mFolder = fs::temp_directory_path() /
                  ("gp_streams_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                   std::to_string(counter++));
        fs::remove_all(mFolder);
        ASSERT_TRUE(fs::create_directories(mFolder));
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(mFolder, ignored);
        if (mStartedTypes) FileTypeManager::exit();
    }
    // A file name of kind 1 in the folder, with the WAV type unless typed is false.
    FileName name(const std::string& file, bool typed = true) const {
        FileName n((mFolder / file).string());
        if (typed) n.setFileType(FileTypeManager::getStandardType(kStandardTypeWav));
        return n;
    }
    std::string contents(const std::string& file) const {
        std::ifstream in(mFolder / file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path mFolder;
    bool mStartedTypes = false;
};

TEST_F(FileStorageTest, RoundTripThroughAFile) {
    const FileName file = name("take.wav");
    ASSERT_EQ(file.kind(), kKindFile);
    {
        FileStream out;
        ASSERT_TRUE(out.open(file, kModeWrite));
        EXPECT_EQ(out.getFileStorage().getMode(), kModeWrite);
        EXPECT_EQ(out.getFileStorage().getFileName(), file);
        out.writeInt32(0x01020304);
        out.writeInt16(-2);
        out.writeString("hello");
        EXPECT_TRUE(out.isGood());
        EXPECT_EQ(out.getStorage()->getPosition(), 4 + 2 + 4 + 5);
        EXPECT_TRUE(out.flush());
        EXPECT_TRUE(out.close());
        EXPECT_EQ(out.getFileStorage().getState(), kStateClosed);
        EXPECT_TRUE(out.getFileStorage().getFileName().isEmpty());
    }
    EXPECT_EQ(contents("take.wav"), std::string("\x04\x03\x02\x01\xFE\xFF\x05\0\0\0hello", 15));

    FileStream in;
    ASSERT_TRUE(in.open(file, kModeRead));
    EXPECT_EQ(in.getStorage()->getSize(), 15);
    EXPECT_EQ(in.readInt32(), 0x01020304);
    EXPECT_EQ(in.readInt16(), 0xFFFE);
    std::string text;
    EXPECT_TRUE(in.readString(text));
    EXPECT_EQ(text, "hello");
    // The last bytes were read exactly: the end state, still good.
    EXPECT_EQ(in.getFileStorage().getState(), kStateAtEnd);
    EXPECT_TRUE(in.isGood());
    // One more byte is a short read: the error state, and nothing more is read.
    EXPECT_EQ(in.readUInt8(), 0);
    EXPECT_EQ(in.getFileStorage().getState(), kStateError);
    EXPECT_TRUE(in.seek(4));
    EXPECT_EQ(in.readInt16(), 0xFFFE);
    EXPECT_TRUE(in.close());
}

TEST_F(FileStorageTest, OpenRefusesWhatItCannotDo) {
    FileStorage s;
    EXPECT_FALSE(s.open(name("untyped.wav", false), kModeWrite));
    EXPECT_FALSE(fs::exists(mFolder / "untyped.wav"));
    EXPECT_EQ(s.getState(), kStateClosed);
    EXPECT_FALSE(s.open(name("x.wav"), 7));
    EXPECT_FALSE(s.open(name("x.wav"), kModeNone));
    EXPECT_FALSE(fs::exists(mFolder / "x.wav"));

    // A missing file: the error state without a file, in which nothing happens.
    EXPECT_FALSE(s.open(name("missing.wav"), kModeRead));
    EXPECT_EQ(s.getState(), kStateError);
    EXPECT_TRUE(s.isOpen());
    char b[4];
    EXPECT_EQ(s.read(b, 4), 0);
    EXPECT_EQ(s.write(b, 4), 0);
    EXPECT_EQ(s.getPosition(), -1);
    EXPECT_EQ(s.getSize(), -1);
    s.setPosition(0, kSeekStart);
    EXPECT_EQ(s.getState(), kStateError);
    EXPECT_TRUE(s.close());
    EXPECT_EQ(s.getState(), kStateClosed);
}

TEST_F(FileStorageTest, ReadWriteModeCreatesKeepsAndSwitchesDirection) {
    const FileName file = name("rw.wav");
    FileStorage s;
    ASSERT_TRUE(s.open(file, kModeReadWrite)); // creates the missing file
    EXPECT_EQ(s.write("abcdef", 6), 6);
    ASSERT_TRUE(s.close());
    ASSERT_TRUE(s.open(file, kModeReadWrite)); // does not truncate
    char two[2];
    EXPECT_EQ(s.read(two, 2), 2);
    EXPECT_EQ(std::string(two, 2), "ab");
    // A write right after a read lands behind the bytes read.
    EXPECT_EQ(s.write("XY", 2), 2);
    EXPECT_EQ(s.read(two, 2), 2);
    EXPECT_EQ(std::string(two, 2), "ef");
    EXPECT_EQ(s.getState(), kStateAtEnd);
    ASSERT_TRUE(s.close());
    EXPECT_EQ(contents("rw.wav"), "abXYef");
}

TEST_F(FileStorageTest, FailedWriteToAReadOnlyStorageIsReported) {
    { std::ofstream(mFolder / "ro.wav", std::ios::binary) << "data"; }
    FileStream st;
    ASSERT_TRUE(st.open(name("ro.wav"), kModeRead));
    st.writeInt32(7);
    EXPECT_FALSE(st.isGood());
    EXPECT_EQ(st.getFileStorage().getState(), kStateError);
    EXPECT_TRUE(st.getFileStorage().hasWriteFailed());
    EXPECT_EQ(st.getStorage()->write("x", 1), 0);
    // A seek back does not make the failed write look done, and close reports it.
    EXPECT_FALSE(st.seek(0));
    EXPECT_FALSE(st.flush());
    EXPECT_FALSE(st.close());
    EXPECT_EQ(st.getFileStorage().getState(), kStateError);
    EXPECT_TRUE(st.close()); // the failure was told once; now closed
    EXPECT_EQ(st.getFileStorage().getState(), kStateClosed);
    EXPECT_EQ(contents("ro.wav"), "data");
}

TEST_F(FileStorageTest, LengthsAndPositionsFromTheFileAreChecked) {
    {
        std::ofstream(mFolder / "bad.wav", std::ios::binary) << std::string("\xF0\xFF\xFF\x7F"
                                                                            "abc",
                                                                            7);
    }
    FileStream st;
    ASSERT_TRUE(st.open(name("bad.wav"), kModeRead));
    std::string text = "keep";
    EXPECT_FALSE(st.readString(text));
    EXPECT_EQ(text, "");
    EXPECT_LT(text.capacity(), 64u);
    EXPECT_FALSE(st.isGood());
    EXPECT_TRUE(st.seek(7));
    EXPECT_FALSE(st.seek(8)); // beyond the end of a file opened for reading
    EXPECT_FALSE(st.isGood());
    EXPECT_FALSE(st.seek(-1));
    EXPECT_TRUE(st.seek(4));
    EXPECT_EQ(st.readUInt8(), 'a');
}

} // namespace
