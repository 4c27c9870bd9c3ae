// The form library started over a started program for tests on the run's X server, with the
// program's resources (the compiled forms embedded in the test program) open while a test runs.
#pragma once

#include "GuiTest_WIN32.h"
#include "Init_KGL.h"
#include "ResourceManager_KGL.h"
#include "UiaTestProgram_test.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kgltest {

class KglGuiTest : public ::testing::Test {
protected:
    // The watchdog's limit in seconds and the picture and font indexes the resources open with.
    explicit KglGuiTest(int watchdogSeconds, int32_t pictureIndex = 0, int32_t fontIndex = 0)
        : dog{watchdogSeconds, ::testing::UnitTest::GetInstance()->current_test_info()->name()},
          mPictureIndex(pictureIndex), mFontIndex(fontIndex) {}

    // Skips the test without the run's X server. A fixture's own SetUp calls this first and goes on
    // only when Ready().
    void SetUp() override {
        if (!tessorn::testing::gui::displayAvailable()) GTEST_SKIP() << "needs the run's X server";
        ASSERT_TRUE(program.started);
        ASSERT_TRUE(QX::KGL::InitKGL(QX::KGL::kKGLVersion, QX::KGL::kKGLBuild));
        started = true;
        ASSERT_TRUE(resources.open(mPictureIndex, mFontIndex));
    }
    void TearDown() override {
        tessorn::testing::gui::pumpUntilIdle(20, 500);
        resources.close();
        if (started) QX::KGL::ExitKGL();
    }
    bool Ready() const { return !IsSkipped() && !HasFatalFailure(); }

    uia_test::StartedProgram program;
    tessorn::testing::gui::Watchdog dog;
    QX::KGL::ResourceManager resources;
    bool started = false;

private:
    int32_t mPictureIndex;
    int32_t mFontIndex;
};

} // namespace kgltest
