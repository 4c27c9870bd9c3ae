// The appearance page as a user meets it: tessorn.exe started with tests/data/knob-panel.ens; F4
// shows the properties window, a click on a knob of the panel gives it the knob and the header's
// appearance switch shows the knob's page (tests/data/properties-appearance-knob.png); a click on
// its type's "Vertical Fader" and a length typed into its fader size redraw the control on the
// panel (the screen equals the panel's back buffer and tests/data/knob-appearance-changed.png), and
// Ctrl+Z takes the length, then the type back. A click on the panel's background gives the window
// the instrument (its page as properties-appearance-instrument.png); the page's "Color Scheme"
// menu, "Save as Custom", writes the instrument's back colour (as the panel shows it) into the
// settings as "Custom Back Color" with red and blue exchanged. The lamp's and the level meter's
// pages of tests/data/panel-controls.ens look as kept in tests/data. The program_appearance step
// runs it.
#include "Events_UIA.h"
#include "GuiTest_WIN32.h"
#include "PanelWindow_WIN32_test.h"
#include "ProgramPropertiesWindow_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"
#include "StructureWindow_WIN32_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>

// Named: the test programs compile their files together.
namespace appearancepagetest {

using namespace tessorn::testing::program;
using namespace tessorn::testing::program::properties;

constexpr char kPanelTitle[] = "Knobs - Panel";
constexpr POINT kLevelKnob = {32, 63};
// The header's appearance switch.
constexpr POINT kAppearanceSwitch = {71, 39};
// The knob page's sub-forms start 71 ("SubType") and 235 ("SubSizeFader") pixels down the page:
// the type's third switch ("Vertical Fader") and the fader's "Length" field.
constexpr POINT kVerticalFader = {12, kPageTop + 71 + 68};
constexpr POINT kFaderLength = {35, kPageTop + 235 + 28};
// The properties window's left edge on the screen, right of the panel window.
constexpr int kPropertiesLeft = 720;
// The panel's background (below the instrument's box) and a point inside the box that shows the
// instrument's back colour.
constexpr POINT kPanelBackground = {300, 200};
constexpr POINT kInstrumentBack = {100, 98};
// The instrument page's "Color Scheme" menu; its popup opens over it, the first entry ("Save as
// Custom") at the menu's own place (its first row starts 4 pixels below the menu's top).
constexpr POINT kColourScheme = {161, kPageTop + 222};
constexpr POINT kSaveAsCustom = {124, kPageTop + 223};
constexpr char kSettingsKey[] = "Software\\Orvane\\Tessorn 4";

TEST(ProgramAppearance, TheKnobsTypeAndSizeRedrawThePanelAndUndoBringsItBack) {
    StructureSession session("appearance");
    if (!session.skip.empty()) GTEST_SKIP() << session.skip;
    gui::Watchdog watchdog(300, "program-appearance");
    HWND panel = nullptr, panelPainter = nullptr;
    ASSERT_EQ(session.startWithWindow("knob-panel.ens", kPanelTitle, &panel, &panelPainter), "");
    RunningProgram& run = session.run();

    // Beside the panel, which the test photographs.
    HWND properties = ShowPropertiesAt(run, kPropertiesLeft);
    ASSERT_NE(properties, nullptr) << "F4 showed no properties window" << run.windowList();
    const gui::Image empty = ShownOnTop(run, properties, session.dumps(), "appearance-empty");
    ASSERT_TRUE(session.click(panelPainter, kLevelKnob));
    const gui::Image knob = ChangedFrom(run, properties, session.dumps(), empty, "appearance-knob");
    ASSERT_FALSE(knob.pixels.empty()) << "the click on the knob did not change the window";
    ASSERT_TRUE(ClickOnTop(run, properties, kAppearanceSwitch));
    const gui::Image page = ChangedFrom(run, properties, session.dumps(), knob, "appearance-page");
    ASSERT_FALSE(page.pixels.empty()) << "the appearance switch did not change the window";
    ExpectKeptPicture(session.data(), page, "properties-appearance-knob.png");

    // The panel as the fixture has it, the knob selected.
    const gui::Image before = session.shown(panelPainter, "appearance-panel-before");
    ASSERT_FALSE(before.pixels.empty());

    // The type: the knob becomes a vertical fader on the panel.
    ASSERT_TRUE(ClickOnTop(run, properties, kVerticalFader));
    const gui::Image fader = session.changedFrom(panelPainter, before, "appearance-panel-fader");
    ASSERT_FALSE(fader.pixels.empty()) << "the click on Vertical Fader did not change the panel";
    // The size: a longer fader.
    ASSERT_TRUE(ClickOnTop(run, properties, kFaderLength, 2));
    ASSERT_TRUE(run.pressKey('1') && run.pressKey('5') && run.pressKey('0') && run.pressKey(VK_RETURN));
    const gui::Image longer = session.changedFrom(panelPainter, fader, "appearance-panel-longer");
    ASSERT_FALSE(longer.pixels.empty()) << "the typed length did not change the panel";
    ExpectKeptPicture(session.data(), longer, "knob-appearance-changed.png");

    // Ctrl+Z: the length goes first, then the type, one press each (the clicks into the field and
    // the confirmed length make one step); the panel comes back as it was.
    ASSERT_TRUE(run.toFront(run.main()) && run.pressCtrl('Z'));
    EXPECT_TRUE(session.becomes(panelPainter, fader, "appearance-panel-undone-length"))
        << "Ctrl+Z did not take the length back";
    ASSERT_TRUE(run.toFront(run.main()) && run.pressCtrl('Z'));
    EXPECT_TRUE(session.becomes(panelPainter, before, "appearance-panel-undone"))
        << "the second Ctrl+Z did not take the type back on the panel";
    EXPECT_TRUE(Becomes(run, properties, session.dumps(), page, "appearance-page-undone"))
        << "the page does not show the knob again";

    PostMessageA(run.main(), WM_COMMAND, MAKEWPARAM(QX::UIA::kExitCommandId, 0), 0);
    if (HWND box = session.waitForAnyDialog(3000)) {
        run.toFront(box);
        run.pressKey('N');
    }
    EXPECT_EQ(run.waitForEnd(), 0u);
}

// The window's picture once two pictures in a row agree (empty when it never settled).
gui::Image Settled(RunningProgram& run, HWND window, const std::string& dumps, const std::string& name) {
    gui::Image last, now;
    const bool settled = gui::pumpUntil(
        [&] {
            last = std::move(now);
            now = ShownOnTop(run, window, dumps, name);
            if (!now.pixels.empty() && now.pixels == last.pixels) return true;
            Sleep(200);
            return false;
        },
        10000);
    return settled ? now : gui::Image{};
}

// The lamp's and the level meter's appearance pages of tests/data/panel-controls.ens, each shown by
// a click on its control on the Meter panel and the header's appearance switch, look as kept in
// tests/data (properties-appearance-lamp.png, properties-appearance-meter.png).
TEST(ProgramAppearance, TheLampAndMeterPagesLookAsKept) {
    StructureSession session("appearance_meter");
    if (!session.skip.empty()) GTEST_SKIP() << session.skip;
    gui::Watchdog watchdog(300, "program-appearance-meter");
    HWND panel = nullptr, panelPainter = nullptr;
    ASSERT_EQ(session.startWithWindow("panel-controls.ens", "Meter - Panel", &panel, &panelPainter), "");
    RunningProgram& run = session.run();

    // Beside the panel, which the test photographs.
    HWND properties = ShowPropertiesAt(run, kPropertiesLeft);
    ASSERT_NE(properties, nullptr) << "F4 showed no properties window" << run.windowList();
    // The lamp (left, below its label) and the meter's segments beside it.
    const struct Control {
        POINT at;
        const char* name;
        const char* kept;
    } controls[] = {{{28, 54}, "lamp", "properties-appearance-lamp.png"},
                    {{57, 100}, "meter", "properties-appearance-meter.png"}};
    gui::Image shown = ShownOnTop(run, properties, session.dumps(), "appearance-meter-empty");
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(session.click(panelPainter, c.at));
        const std::string name = std::string("appearance-") + c.name;
        const gui::Image selected = ChangedFrom(run, properties, session.dumps(), shown, name + "-selected");
        ASSERT_FALSE(selected.pixels.empty())
            << "the click on the " << c.name << " did not change the window";
        ASSERT_TRUE(ClickOnTop(run, properties, kAppearanceSwitch));
        shown = Settled(run, properties, session.dumps(), name + "-page");
        ASSERT_FALSE(shown.pixels.empty()) << "the " << c.name << "'s page did not settle";
        ExpectKeptPicture(session.data(), shown, c.kept);
    }

    PostMessageA(run.main(), WM_COMMAND, MAKEWPARAM(QX::UIA::kExitCommandId, 0), 0);
    if (HWND box = session.waitForAnyDialog(3000)) {
        run.toFront(box);
        run.pressKey('N');
    }
    EXPECT_EQ(run.waitForEnd(), 0u);
}

// The pixel of the image (0xAARRGGBB), 0 outside it.
uint32_t PixelAt(const gui::Image& image, POINT at) {
    if (at.x < 0 || at.y < 0 || at.x >= image.width || at.y >= image.height) return 0;
    return image.pixels[static_cast<size_t>(at.y) * image.width + at.x];
}

TEST(ProgramAppearance, SaveAsCustomWritesTheBackColourWithRedAndBlueExchanged) {
    StructureSession session("appearance_custom");
    if (!session.skip.empty()) GTEST_SKIP() << session.skip;
    gui::Watchdog watchdog(300, "program-appearance-custom");
    // No custom colours from an earlier run.
    RegDeleteKeyValueA(HKEY_CURRENT_USER, kSettingsKey, "Custom Back Color");
    ASSERT_EQ(ReadUserSetting("Custom Back Color"), "(absent)");
    HWND panel = nullptr, panelPainter = nullptr;
    ASSERT_EQ(session.startWithWindow("knob-panel.ens", kPanelTitle, &panel, &panelPainter), "");
    RunningProgram& run = session.run();
    const gui::Image shownPanel = session.shown(panelPainter, "appearance-custom-panel");
    const uint32_t back = PixelAt(shownPanel, kInstrumentBack) & 0xffffffu;
    ASSERT_NE(back, 0u);

    // Beside the panel, which the test photographs.
    HWND properties = ShowPropertiesAt(run, kPropertiesLeft);
    ASSERT_NE(properties, nullptr) << "F4 showed no properties window" << run.windowList();
    const gui::Image empty = ShownOnTop(run, properties, session.dumps(), "appearance-custom-empty");
    ASSERT_TRUE(session.click(panelPainter, kPanelBackground));
    const gui::Image instrument =
        ChangedFrom(run, properties, session.dumps(), empty, "appearance-custom-instrument");
    ASSERT_FALSE(instrument.pixels.empty()) << "the click on the background did not change the window";
    ASSERT_TRUE(ClickOnTop(run, properties, kAppearanceSwitch));
    const gui::Image page =
        ChangedFrom(run, properties, session.dumps(), instrument, "appearance-custom-page");
    ASSERT_FALSE(page.pixels.empty()) << "the appearance switch did not change the window";
    ExpectKeptPicture(session.data(), page, "properties-appearance-instrument.png");

    ASSERT_TRUE(ClickOnTop(run, properties, kColourScheme));
    gui::Image opened = ChangedFrom(run, properties, session.dumps(), page, "appearance-custom-menu", 5000);
    if (opened.pixels.empty()) {
        // A click that reached the window before it took input opens nothing: the user clicks again.
        ASSERT_TRUE(ClickOnTop(run, properties, kColourScheme));
        opened = ChangedFrom(run, properties, session.dumps(), page, "appearance-custom-menu");
    }
    ASSERT_FALSE(opened.pixels.empty()) << "the click on Color Scheme opened no menu";
    ASSERT_TRUE(ClickOnTop(run, properties, kSaveAsCustom));
    // 0xAARRGGBB with red and blue exchanged, as the settings keep it.
    const uint32_t swapped = 0xff000000u | ((back & 0xffu) << 16) | (back & 0xff00u) | ((back >> 16) & 0xffu);
    const std::string expected = std::to_string(swapped);
    std::string stored;
    gui::pumpUntil(
        [&] {
            stored = ReadUserSetting("Custom Back Color");
            if (stored == expected) return true;
            Sleep(100);
            return false;
        },
        kStepMs);
    EXPECT_EQ(stored, expected) << "the panel's back colour is " << std::hex << back;

    PostMessageA(run.main(), WM_COMMAND, MAKEWPARAM(QX::UIA::kExitCommandId, 0), 0);
    if (HWND box = session.waitForAnyDialog(3000)) {
        run.toFront(box);
        run.pressKey('N');
    }
    EXPECT_EQ(run.waitForEnd(), 0u);
}

} // namespace appearancepagetest
