// Main of every test program: no test may ever wait on a message box.
#include "MessageRecorder.h"

#include <gtest/gtest.h>

namespace {
class ClearMessagesListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { tessorn::testing::clearRecordedMessages(); }
};
} // namespace

int main(int argc, char** argv) {
    tessorn::testing::installMessageRecorder();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ClearMessagesListener);
    return RUN_ALL_TESTS();
}
