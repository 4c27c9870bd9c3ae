#include "Init_DSP.h"

#include "Common/Init_GP.h"
#include "Common/Message_GP.h"
#include "MessageRecorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace QX::DSP;

// Shows a box on the error output, where the death test reads it.
int printingSink(const char* text, const char* /*caption*/, int /*buttons*/, int /*defaultButton*/) {
    std::fprintf(stderr, "sink: %s\n", text);
    std::fflush(stderr);
    return QX::GP::kResultOk;
}

TEST(DspLibraryStart, StartsOnceWithTheBridgeWords) {
    ASSERT_FALSE(isStarted());
    checkVersion(0x70001u, 0x60031u);
    EXPECT_EQ(init(0x70001u, 0x60031u), 1);
    EXPECT_TRUE(isStarted());
    exit();
    EXPECT_FALSE(isStarted());
    EXPECT_EQ(init(kVersion, QX::GP::kLibraryBuild), 1); // a start after a stop
    exit();
    EXPECT_TRUE(tessorn::testing::recordedMessages().empty());
}

// Each wrong word, and a second start, ends the process with exit code 1 after a report naming
// the unit and the line of the check.
TEST(DspLibraryStartDeathTest, WrongWordsAndSecondStartEndTheProcess) {
    struct Bad {
        unsigned version, build;
        bool startFirst;
        const char* report;
    };
    const Bad cases[] = {
        {0x70000u, 0x60031u, false, "sink: Error Init_DSP:95"},
        {0x01030001u, 0x60031u, false, "sink: Error Init_DSP:95"},
        {0x70001u, 0x60030u, false, "sink: Error Init_DSP:98"},
        {0x70001u, 0x70031u, false, "sink: Error Init_DSP:101"},
        {0x70001u, 0x50031u, false, "sink: Error Init_DSP:101"},
        {0x70001u, 0x60031u, true, "sink: Error Init_DSP:53"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.report);
        EXPECT_EXIT(
            {
                QX::GP::setMessageSink(&printingSink);
                if (c.startFirst && init(kVersion, 0x60031u) != 1) std::_Exit(3);
                init(c.version, c.build);
                std::_Exit(2); // must not be reached
            },
            ::testing::ExitedWithCode(1), c.report);
    }
}

} // namespace
