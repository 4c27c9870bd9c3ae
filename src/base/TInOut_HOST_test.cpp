/*
 * Checks that a save to a full disk ends in a std::logic_error the saver can catch, whether the
 * refusal comes at a write, a flush or the close. The fixture aims a name at /dev/full, skips the
 * test where that device is missing, and stops the file-type registry afterwards only if it
 * started it itself.
 */
#include "TInOut.h"

#include "Files/FileTypeManager_GP.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

namespace {

// The device that refuses every write with "no space left": a full disk, on demand.
class FullDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
        if (!QX::GP::FileTypeManager::isStarted()) {
            ASSERT_TRUE(QX::GP::FileTypeManager::init());
            startedTypes_ = true;
        }
        name_ = QX::GP::FileName("/dev/full");
        name_.setFileType(QX::GP::FileTypeManager::getStandardType(QX::GP::kStandardTypeUnknown));
    }
    void TearDown() override {
        if (startedTypes_) QX::GP::FileTypeManager::exit();
    }
    QX::GP::FileName name_;
    bool startedTypes_ = false;
};

TEST_F(FullDiskTest, SaveThatTheRuntimeHeldBackFailsAtClose) {
    TFile file;
    ASSERT_TRUE(file.OpenForWriting(name_));
    // These few bytes fit the runtime's buffer, so the writes seem to succeed; the device refuses
    // them only when Close pushes them out.
    file << 1 << TStr("a few bytes, held in the runtime's buffer");
    try {
        file.Close();
        FAIL() << "a save to a full disk looked complete";
    } catch (const std::logic_error& e) {
        EXPECT_EQ(std::string(e.what()), TFile::WriteErrorText(name_));
    }
    EXPECT_FALSE(file.isOpen());
}

TEST_F(FullDiskTest, LargeWriteAndFlushFailAtOnce) {
    TFile file;
    ASSERT_TRUE(file.OpenForWriting(name_));
    const std::vector<int16_t> samples(1 << 20); // more than the runtime buffers
    // Order 0 needs no conversion, while order 1 writes through converted blocks; both routes must
    // report the refusal.
    for (int order : {0, 1}) {
        file.SetByteOrder(order);
        EXPECT_THROW(file.WriteShorts(samples.data(), static_cast<int32_t>(samples.size())),
                     std::logic_error);
        EXPECT_TRUE(file.IsFailed());
    }
    EXPECT_THROW(file.Flush(), std::logic_error);
    EXPECT_THROW(file.Close(), std::logic_error);
    // The failed Close above has closed the file all the same, so this one finds nothing open.
    EXPECT_NO_THROW(file.Close());
}

TEST_F(FullDiskTest, DestructorDoesNotThrow) {
    // The 42 is still held back when the scope ends, so the destructor meets the refusal; an
    // exception leaving it would end the program.
    EXPECT_NO_THROW({
        TFile file;
        file.OpenForWriting(name_);
        file << 42;
    });
}

} // namespace
