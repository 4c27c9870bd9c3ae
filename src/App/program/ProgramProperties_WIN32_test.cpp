// The properties window as a user meets it: tessorn.exe started with tests/data/knob-panel.ens; F4
// shows the window titled "Properties" (its screen equals its back buffer), F4 hides it and shows it
// again; a click on a knob of the panel and a click on a box of the instrument's structure window
// each give the window the module (its header changes); the header's four page switches each change
// what it shows; the knob's function page looks as tests/data/properties-window-knob.png; a number
// typed into it changes the ensemble and Ctrl+Z takes it back; at exit the window's place is in the
// settings under "ProManager  WndProp ".
#include "Events_UIA.h"
#include "GuiTest_WIN32.h"
#include "PanelWindow_WIN32_test.h"
#include "ProgramPropertiesWindow_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"
#include "StructureWindow_WIN32_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>

// Named: the test programs compile their files together.
namespace propertieswindowtest {

using namespace tessorn::testing::program;
using namespace tessorn::testing::program::properties;

constexpr char kPanelTitle[] = "Knobs - Panel";
constexpr char kStructureTitle[] = "Knobs - Structure";
constexpr POINT kLevelKnob = {32, 63};
// The middles of the header's page switches (function, info, appearance, send/receive).
constexpr POINT kPageSwitches[] = {{17, 39}, {44, 39}, {71, 39}, {98, 39}};
// The middle of the knob page's "MOUSE RESO" field (its range sub-form starts 4 pixels down).
constexpr POINT kMouseResolution = {164, kPageTop + 4 + 68};

// The header of the window's picture: its top 55 rows (title and page switches).
gui::Image Header(const gui::Image& image) {
    gui::Image header;
    header.width = image.width;
    header.height = std::min(image.height, 55);
    header.pixels.assign(image.pixels.begin(),
                         image.pixels.begin() + static_cast<size_t>(header.width) * header.height);
    return header;
}

bool WaitUntilHidden(HWND window) {
    return gui::pumpUntil(
        [&] {
            if (!IsWindowVisible(window)) return true;
            Sleep(50);
            return false;
        },
        kStepMs);
}

TEST(ProgramProperties, F4ShowsTheWindowAndAClickedModuleOrPageSwitchChangesIt) {
    StructureSession session("properties");
    if (!session.skip.empty()) GTEST_SKIP() << session.skip;
    gui::Watchdog watchdog(400, "program-properties");
    HWND panel = nullptr, panelPainter = nullptr;
    ASSERT_EQ(session.startWithWindow("knob-panel.ens", kPanelTitle, &panel, &panelPainter), "");
    RunningProgram& run = session.run();

    // F4: the window, on the screen as its back buffer.
    ASSERT_EQ(WaitForTopWindow(run, "Properties", 500), nullptr) << "shown before F4";
    ASSERT_TRUE(run.toFront(run.main()) && run.pressKey(VK_F4));
    HWND properties = WaitForTopWindow(run, "Properties");
    ASSERT_NE(properties, nullptr) << "F4 showed no window titled Properties" << run.windowList();
    EXPECT_EQ(GetWindow(properties, GW_OWNER), run.main()) << "the main window owns the window";
    const gui::Image first = ShownOnTop(run, properties, session.dumps(), "properties-window");
    ASSERT_FALSE(first.pixels.empty());
    EXPECT_EQ(first.width, 208);

    // F4 hides it, F4 shows it again.
    ASSERT_TRUE(run.toFront(run.main()) && run.pressKey(VK_F4));
    EXPECT_TRUE(WaitUntilHidden(properties)) << "F4 did not hide the window";
    ASSERT_TRUE(run.toFront(run.main()) && run.pressKey(VK_F4));
    EXPECT_EQ(WaitForTopWindow(run, "Properties"), properties) << "F4 did not show the window again";

    // A click on the level knob gives the window the knob: the header's title changes.
    ASSERT_TRUE(session.click(panelPainter, kLevelKnob));
    const gui::Image knob = ChangedFrom(run, properties, session.dumps(), first, "properties-knob");
    ASSERT_FALSE(knob.pixels.empty()) << "the click on the knob did not change the window";
    // Its title names the knob's type, the Info switch on.
    ExpectKeptPicture(session.data(), Header(knob), "properties-header-knob.png");

    // The page switches: each changes the window (the switches and the page shown).
    gui::Image before = knob;
    int page = 0;
    for (POINT at : {kPageSwitches[0], kPageSwitches[2], kPageSwitches[3], kPageSwitches[1]}) {
        ASSERT_TRUE(ClickOnTop(run, properties, at));
        const gui::Image after = ChangedFrom(run, properties, session.dumps(), before,
                                             "properties-page-" + std::to_string(page++));
        EXPECT_FALSE(after.pixels.empty()) << "the page switch at " << at.x << " changed nothing";
        if (!after.pixels.empty()) before = after;
    }

    // A number typed into the knob's function page ("MOUSE RESO") and confirmed: the ensemble is
    // changed (" *" in the title) and Ctrl+Z brings the page back as it was.
    ASSERT_TRUE(ClickOnTop(run, properties, kFunctionSwitch));
    const gui::Image knobPage = ChangedFrom(run, properties, session.dumps(), before, "properties-knob-page");
    ASSERT_FALSE(knobPage.pixels.empty()) << "the function switch changed nothing";
    // The whole window as kept: header, label page and the knob's range and snapshot sub-forms.
    ExpectKeptPicture(session.data(), knobPage, "properties-window-knob.png");
    const std::string title = run.title();
    ASSERT_EQ(title.find(" *"), std::string::npos) << title;
    ASSERT_TRUE(ClickOnTop(run, properties, kMouseResolution, 2));
    ASSERT_TRUE(run.pressKey('7') && run.pressKey(VK_RETURN));
    const gui::Image typed = ChangedFrom(run, properties, session.dumps(), knobPage, "properties-typed");
    EXPECT_FALSE(typed.pixels.empty()) << "the typed number did not show";
    EXPECT_TRUE(run.waitForTitle(title + " *")) << "the title reads " << run.title();
    ASSERT_TRUE(run.toFront(run.main()) && run.pressCtrl('Z'));
    EXPECT_TRUE(Becomes(run, properties, session.dumps(), knobPage, "properties-typed-undone"))
        << "Ctrl+Z did not bring the page back";

    // The instrument's structure window from the panel window's menu; a click on a box there
    // gives the window that module.
    ASSERT_TRUE(run.toFront(run.main()));
    ASSERT_TRUE(gui::pointClient(panelPainter, kLevelKnob.x, kLevelKnob.y));
    ASSERT_TRUE(gui::sendRightButton(true) && gui::sendRightButton(false));
    ASSERT_NE(session.waitForMenu(), nullptr) << "no menu on the knob";
    ASSERT_TRUE(run.pressKey(VK_HOME) && run.pressKey(VK_DOWN) && run.pressKey(VK_DOWN) &&
                run.pressKey(VK_RETURN));
    HWND structure = session.waitForWindow(kStructureTitle);
    ASSERT_NE(structure, nullptr) << ChildTitles(run.main());
    HWND structurePainter = session.painter(structure);
    ASSERT_NE(structurePainter, nullptr);
    const gui::Image boxes = session.shown(structurePainter, "properties-structure");
    const std::vector<FoundBox> found = FindBoxes(boxes);
    ASSERT_FALSE(found.empty()) << "no module box in the structure window";
    // The fixture's boxes stand on top of each other from the first one's corner down: clicks down
    // its middle reach the boxes whose labels show, until one of another type than the knob is the
    // window's object.
    const gui::Image shownBefore = ShownOnTop(run, properties, session.dumps(), "properties-before-box");
    bool changed = false;
    const FoundBox& top = found.front();
    for (int y = top.y + 4; y < boxes.height && !changed; y += 8) {
        if (boxes.at(top.x + top.width / 2, y) == kStructureBackground) break;
        ASSERT_TRUE(session.click(structurePainter, POINT{top.x + top.width / 2, y}));
        changed = !ChangedFrom(run, properties, session.dumps(), shownBefore, "properties-box", 3000)
                       .pixels.empty();
    }
    EXPECT_TRUE(changed) << "no click on a box changed the window";

    // At exit the window's place goes into the settings.
    RECT place{};
    ASSERT_TRUE(GetWindowRect(properties, &place));
    PostMessageA(run.main(), WM_COMMAND, MAKEWPARAM(QX::UIA::kExitCommandId, 0), 0);
    if (HWND box = session.waitForAnyDialog(3000)) {
        // A question about unsaved changes: No.
        run.toFront(box);
        run.pressKey('N');
    }
    EXPECT_EQ(run.waitForEnd(), 0u);
    EXPECT_EQ(ReadUserSetting("ProManager  WndProp PosX"), std::to_string(place.left));
    EXPECT_EQ(ReadUserSetting("ProManager  WndProp PosY"), std::to_string(place.top));
}

} // namespace propertieswindowtest
