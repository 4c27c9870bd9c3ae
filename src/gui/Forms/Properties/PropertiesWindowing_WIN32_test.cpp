/*
 * Holds the started program in one file-level pointer from the start call to the stop call. The
 * display is checked before the program is made, so a run without one leaves the pointer as it
 * was.
 */
#include "PropertiesWindowing_test.h"

#include "GuiTest_WIN32.h"
#include "UiaTestProgram_test.h"

#include <memory>

namespace propertiestest {

namespace {
std::unique_ptr<uia_test::StartedProgram> gProgram;
} // namespace

std::string StartWindowing() {
    if (!tessorn::testing::gui::displayAvailable()) return "needs the run's X server";
    gProgram = std::make_unique<uia_test::StartedProgram>();
    return gProgram->started ? "" : "the application module did not start";
}

void StopWindowing() {
    // Pumps while the program still exists, so that messages left by the test are handled before
    // it is released.
    tessorn::testing::gui::pumpUntilIdle(20, 500);
    gProgram.reset();
}

} // namespace propertiestest
