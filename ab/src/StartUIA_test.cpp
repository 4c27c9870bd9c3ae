// The guarded start of the UI framework: a failed or throwing start is undone and reported.
#include "StartUIA.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

int gExits = 0;
unsigned gVersion = 0, gBuild = 0;
void CountExit() {
    ++gExits;
}

TEST(StartUIA, AFailedOrThrowingStartIsUndoneAndASuccessMarksTheFrameworkStarted) {
    struct Case {
        const char* name;
        QX::AB::UIAStartFunction start;
        bool result;
        int exits;
    } cases[] = {
        {"succeeds",
         [](unsigned v, unsigned b) {
             gVersion = v;
             gBuild = b;
             return true;
         },
         true, 0},
        {"answers false", [](unsigned, unsigned) { return false; }, false, 1},
        {"throws", [](unsigned, unsigned) -> bool { throw std::runtime_error("no display"); }, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the other state, so the mark must follow the outcome.
        QX::AB::StartUIAWith([](unsigned, unsigned) { return true; }, &CountExit, 0, 0);
        if (c.result) QX::AB::StartUIAWith([](unsigned, unsigned) { return false; }, &CountExit, 0, 0);
        gExits = 0;
        EXPECT_EQ(QX::AB::StartUIAWith(c.start, &CountExit, 0x01030000u, 0x60031u), c.result);
        EXPECT_EQ(QX::AB::IsUIAStarted(), c.result);
        EXPECT_EQ(gExits, c.exits);
    }
    EXPECT_EQ(gVersion, 0x01030000u);
    EXPECT_EQ(gBuild, 0x60031u);
}

} // namespace
