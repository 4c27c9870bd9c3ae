/*
 * Opens /dev/full for writing and checks that bytes the device refuses are reported, whether the
 * refusal shows at a flush, a close, a large write or a size query. The fixture skips the test
 * where the device is missing and starts the file type registry only if it is not yet running.
 * Small writes succeed at first because they are merely buffered.
 */
#include "Files/FileTypeManager_GP.h"
#include "Streams/FileStorage_GP.h"
#include "Streams/FileStream_GP.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

using namespace QX::GP;

// The device that refuses every write with "no space left": a full disk, on demand.
class FullDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
        if (!FileTypeManager::isStarted()) {
            ASSERT_TRUE(FileTypeManager::init());
            mStartedTypes = true;
        }
        mName = FileName("/dev/full");
        // FileStorage::open refuses a name without a file type, so the device needs one too.
        mName.setFileType(FileTypeManager::getStandardType(kStandardTypeUnknown));
    }
    void TearDown() override {
        // Also runs after a skipped SetUp; the flag is still false then, so a registry started
        // elsewhere keeps running.
        if (mStartedTypes) FileTypeManager::exit();
    }
    FileName mName;
    bool mStartedTypes = false;
};

TEST_F(FullDeviceTest, FailedFlushIsRecorded) {
    FileStream st;
    ASSERT_TRUE(st.open(mName, kModeWrite));
    st.writeInt32(1); // buffered: the runtime accepts it for now
    EXPECT_FALSE(st.flush());
    EXPECT_EQ(st.getFileStorage().getState(), kStateError);
    EXPECT_TRUE(st.getFileStorage().hasWriteFailed());
    EXPECT_FALSE(st.isGood());
    EXPECT_FALSE(st.close());
}

TEST_F(FullDeviceTest, FailedCloseIsRecorded) {
    FileStorage s;
    ASSERT_TRUE(s.open(mName, kModeWrite));
    EXPECT_EQ(s.write("abcd", 4), 4);
    EXPECT_FALSE(s.close());
    EXPECT_EQ(s.getState(), kStateError);
    EXPECT_TRUE(s.hasWriteFailed());
    // The first close told the failure and left the error state; this one only has to reach the
    // closed state.
    EXPECT_TRUE(s.close());
    EXPECT_EQ(s.getState(), kStateClosed);
}

TEST_F(FullDeviceTest, FailedWriteIsRecorded) {
    FileStorage s;
    ASSERT_TRUE(s.open(mName, kModeWrite));
    const std::vector<char> big(1 << 20, 'x'); // more than the runtime buffers
    EXPECT_EQ(s.write(big.data(), static_cast<int>(big.size())), 0);
    EXPECT_EQ(s.getState(), kStateError);
    EXPECT_TRUE(s.hasWriteFailed());
    s.setPosition(0, kSeekStart);
    EXPECT_EQ(s.getState(), kStateError);
    EXPECT_FALSE(s.close());
}

TEST_F(FullDeviceTest, FailedWriteShowsAtTheSizeQueryBeforeASeek) {
    FileStorage s;
    ASSERT_TRUE(s.open(mName, kModeWrite));
    EXPECT_EQ(s.write("ab", 2), 2);
    s.getSize(); // pushes the buffer out first
    EXPECT_TRUE(s.hasWriteFailed());
    EXPECT_EQ(s.getState(), kStateError);
}

} // namespace
