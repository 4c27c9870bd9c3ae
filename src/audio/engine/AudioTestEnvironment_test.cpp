// The platform library and the shared tables for the whole audio test program: structure updates
// reach the module model's event routines, which read the shared tables.
#include "SharedTables.h"

#include "Common/Init_GP.h"

#include <gtest/gtest.h>

namespace {

class AudioTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!QX::GP::isStarted()) {
            ASSERT_TRUE(QX::GP::init(QX::GP::kLibraryVersion, QX::GP::kLibraryBuild));
            mStarted = true;
        }
        ASSERT_TRUE(InitAudioTables());
    }
    void TearDown() override {
        ExitSharedTables();
        if (mStarted) QX::GP::exit();
        mStarted = false;
    }

private:
    bool mStarted = false;
};

[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new AudioTestEnvironment);

} // namespace
