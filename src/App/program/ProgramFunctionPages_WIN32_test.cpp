// The instrument's function page as a user meets it: in a new ensemble an instrument from the
// library, the properties window (F4 when it is hidden), a click on the instrument's box shows its page; a
// voice count typed into "VOICES" changes the page and Ctrl+Z brings the page back as it was; a click on
// "Nearest" does the same. The program_function_pages step runs it.
#include "Events_UIA.h"
#include "GuiTest_WIN32.h"
#include "ProgramPropertiesWindow_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"
#include "StructureWindow_WIN32_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>

// Named: the test programs compile their files together.
namespace functionpagestest {

using namespace tessorn::testing::program;
using namespace tessorn::testing::program::properties;

// Middles of the instrument page's "VOICES" field and "Nearest" switch (their form rectangles).
constexpr POINT kVoicesField = {161, kPageTop + 147};
constexpr POINT kNearest = {14, kPageTop + 269};

TEST(ProgramFunctionPages, InstrumentPageTakesAValueAndUndoBringsItBack) {
    StructureSession session("function_pages");
    if (!session.skip.empty()) GTEST_SKIP() << session.skip;
    gui::Watchdog watchdog(300, "program-function-pages");
    // Started with a file whose record keeps the properties window hidden, then File > New.
    const std::string started = session.start({WindowsPath(session.data() + "/tests/data/knob-panel.ens")});
    RunningProgram& run = session.run();
    ASSERT_EQ(started, "") << run.windowList();

    HWND ensemble = nullptr;
    ASSERT_EQ(session.newEnsemble(&ensemble), "");
    HWND ensemblePainter = session.painter(ensemble);
    ASSERT_NE(ensemblePainter, nullptr);
    const gui::Image empty = session.shown(ensemblePainter, "function-pages-new");
    const std::optional<POINT> spot = EmptySpot(empty, 112, 80);
    ASSERT_TRUE(spot.has_value()) << "no empty place in the ensemble's structure";
    ASSERT_TRUE(session.click(ensemblePainter, *spot));
    ASSERT_TRUE(session.insertByKeys({2, 0})) << "Insert > Insert Instrument > voice" << run.windowList();
    const gui::Image withVoice = session.changedFrom(ensemblePainter, empty, "function-pages-voice");
    ASSERT_FALSE(withVoice.pixels.empty()) << "the instrument's box did not show";

    // F4 shows the window (a new ensemble may show it already).
    HWND properties = WaitForTopWindow(run, "Properties", 1000);
    if (properties == nullptr) {
        ASSERT_TRUE(run.toFront(run.main()) && run.pressKey(VK_F4));
        properties = WaitForTopWindow(run, "Properties");
    }
    ASSERT_NE(properties, nullptr) << "F4 showed no properties window" << run.windowList();
    ASSERT_TRUE(ClickOnTop(run, properties, kFunctionSwitch));
    const gui::Image before = ShownOnTop(run, properties, session.dumps(), "function-pages-before");
    ASSERT_TRUE(session.click(ensemblePainter, POINT{spot->x + 44, spot->y + 20}));
    const gui::Image page =
        ChangedFrom(run, properties, session.dumps(), before, "function-pages-instrument");
    ASSERT_FALSE(page.pixels.empty()) << "a click on the instrument's box did not change the window";

    // "VOICES": typed in place and confirmed.
    ASSERT_TRUE(ClickOnTop(run, properties, kVoicesField, 2));
    ASSERT_TRUE(run.pressKey('4') && run.pressKey(VK_RETURN));
    const gui::Image voices = ChangedFrom(run, properties, session.dumps(), page, "function-pages-voices");
    EXPECT_FALSE(voices.pixels.empty()) << "the typed voice count did not show";
    ASSERT_TRUE(run.toFront(run.main()) && run.pressCtrl('Z'));
    EXPECT_TRUE(Becomes(run, properties, session.dumps(), page, "function-pages-voices-undone"))
        << "Ctrl+Z did not bring the voice count back";

    // "Nearest": the voice assign switches change; Ctrl+Z brings the first mode back.
    ASSERT_TRUE(ClickOnTop(run, properties, kNearest));
    const gui::Image nearest = ChangedFrom(run, properties, session.dumps(), page, "function-pages-nearest");
    EXPECT_FALSE(nearest.pixels.empty()) << "the click on Nearest changed nothing";
    ASSERT_TRUE(run.toFront(run.main()) && run.pressCtrl('Z'));
    EXPECT_TRUE(Becomes(run, properties, session.dumps(), page, "function-pages-nearest-undone"))
        << "Ctrl+Z did not bring the voice assign mode back";

    PostMessageA(run.main(), WM_COMMAND, MAKEWPARAM(QX::UIA::kExitCommandId, 0), 0);
    if (HWND box = session.waitForAnyDialog(3000)) {
        run.toFront(box);
        run.pressKey('N');
    }
    EXPECT_EQ(run.waitForEnd(), 0u);
}

} // namespace functionpagestest
