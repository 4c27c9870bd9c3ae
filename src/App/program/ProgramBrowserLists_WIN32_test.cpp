// The browser's content lists as a user meets them: tessorn.exe started with
// tests/data/display-views.ens (five instruments in the top structure, among them "Sampler" with
// the Sampler "Wave", whose map holds one entry). F5 and the Struct switch show the structure; a
// double click on the "Sampler" row opens the instrument's structure window; a click on the
// instrument's node lists its content, the opened node shows "Wave", a click on it lists the map
// ("Name", "left", "right", tests/data/browser-lists-map.png); in the top structure's window
// (the toolbox's Structure switch) a click on an instrument's box selects its row in the browser's
// list; the instrument renamed on the properties window's label page shows its new name in the
// tree. Every picture equals the window's back buffer.
#include "GuiTest_WIN32.h"
#include "PanelWindow_WIN32_test.h"
#include "ProgramPropertiesWindow_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"
#include "StructureWindow_WIN32_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

// Named: the test programs compile their files together.
namespace browserliststest {

using namespace tessorn::testing::program;

// Points of the browser's form: the Struct switch, the tree's rows (15 pixels apart from the
// first one's middle), the list's rows (from the first one's middle).
constexpr POINT kStructSwitch = {129, 11};
constexpr int kFirstTreeRowY = 48, kTreeRowStep = 15, kTreeTextX = 50;
constexpr int kFirstListRowY = 263, kListRowStep = 15, kListTextX = 60;
// The tree and the list inside their frames.
constexpr RECT kTreeArea = {7, 42, 201, 220};
constexpr RECT kListArea = {7, 236, 201, 414};
// The structure's root and the instruments of its top structure, in the file's order; the list's
// rows sorted by name.
constexpr int kSamplerNode = 4;
constexpr int kSamplerRow = 1; // Envelope, Sampler, Table, Tape, XY
// The toolbox's Structure switch, which opens the top structure's window, titled by the structure's
// root.
constexpr POINT kToolboxStructure = {744, 16};
constexpr char kTopStructureTitle[] = "Ensemble - Structure";
// Where the clicks go down the top structure's boxes: right of the Audio Out, inside the
// instruments.
constexpr int kBoxColumnX = 86;
constexpr POINT kTopBackground = {300, 300};
// The name field of the properties window's label page (below its 55-pixel header).
constexpr POINT kLabelField = {127, 66};

POINT TreeRow(int row) {
    return {kTreeTextX, kFirstTreeRowY + row * kTreeRowStep};
}
POINT ListRow(int row) {
    return {kListTextX, kFirstListRowY + row * kListRowStep};
}

// The pointer brought over the point first, so that the form knows the control under it.
void Hover(HWND painter, POINT at) {
    gui::pointClient(painter, at.x + 3, at.y);
    gui::pumpUntilIdle(50, 300);
    gui::pointClient(painter, at.x, at.y);
    gui::pumpUntilIdle(50, 300);
    Sleep(200);
}

TEST(ProgramBrowserLists, TheStructTabListsASamplersMapAndFollowsSelectionAndRenames) {
    StructureSession session("browser_lists");
    if (!session.skip.empty()) GTEST_SKIP() << session.skip;
    gui::Watchdog watchdog(400, "program-browser-lists");
    // The toolbox's Structure switch opens the top structure below: the bar shows at start when the
    // user's "ShowToolbar" is on, which an earlier step may have turned off.
    const DWORD on = 1;
    ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, "Software\\Orvane\\Tessorn 4", "ShowToolbar", REG_DWORD, &on,
                              sizeof on),
              ERROR_SUCCESS);
    ASSERT_EQ(session.start({WindowsPath(session.data() + "/tests/data/display-views.ens")}), "");
    RunningProgram& run = session.run();
    auto click = [&](HWND painter, POINT at) {
        session.activate(painter);
        Hover(painter, at);
        return session.click(painter, at);
    };
    auto doubleClick = [&](HWND painter, POINT at) {
        session.activate(painter);
        Hover(painter, at);
        return session.doubleClick(painter, at);
    };

    ASSERT_TRUE(run.toFront(run.main()) && run.pressKey(VK_F5));
    HWND browser = session.waitForWindow("Browser");
    ASSERT_NE(browser, nullptr) << ChildTitles(run.main());
    HWND painter = session.painter(browser);
    ASSERT_NE(painter, nullptr);
    const gui::Image disks = session.shown(painter, "browser-lists-disks");
    ASSERT_FALSE(disks.pixels.empty());

    // The Struct tab: the structure's root open on its five instruments, the list showing them.
    ASSERT_TRUE(click(painter, kStructSwitch));
    const gui::Image structure = session.changedFrom(painter, disks, "browser-lists-struct");
    ASSERT_FALSE(structure.pixels.empty()) << "the Struct switch changed nothing";

    // A double click on the "Sampler" row: the instrument's structure window.
    ASSERT_TRUE(doubleClick(painter, ListRow(kSamplerRow)));
    HWND samplerWindow = session.waitForWindow("Sampler - Structure");
    ASSERT_NE(samplerWindow, nullptr) << ChildTitles(run.main());

    // The instrument's node: its list holds no instrument or macro; opened, it shows "Wave"
    // below it; a click on "Wave" lists the map.
    const gui::Image before = session.shown(painter, "browser-lists-before-node");
    ASSERT_TRUE(doubleClick(painter, TreeRow(kSamplerNode)));
    const gui::Image opened = session.changedFrom(painter, before, "browser-lists-opened");
    ASSERT_FALSE(opened.pixels.empty()) << "the double click did not open \"Sampler\"";
    EXPECT_FALSE(SameInside(opened, before, kTreeArea)) << "no node below \"Sampler\"";
    ASSERT_TRUE(click(painter, TreeRow(kSamplerNode + 1)));
    const gui::Image map = session.changedFrom(painter, opened, "browser-lists-map");
    ASSERT_FALSE(map.pixels.empty()) << "the click on \"Wave\" listed nothing";
    ExpectKeptPicture(session.data(), map, "browser-lists-map.png");

    // Back on the structure's root: a click on an instrument's box in the top structure's window
    // selects its row in the browser's list.
    ASSERT_TRUE(click(painter, TreeRow(0)));
    const gui::Image root = session.changedFrom(painter, map, "browser-lists-root");
    ASSERT_FALSE(root.pixels.empty());
    // The top structure's window from the toolbox's Structure switch.
    HWND toolbox = session.waitForWindow("Toolbox");
    ASSERT_NE(toolbox, nullptr) << ChildTitles(run.main());
    ASSERT_TRUE(run.toFront(run.main()) &&
                gui::pointClient(toolbox, kToolboxStructure.x, kToolboxStructure.y) &&
                gui::sendLeftButton(true) && gui::sendLeftButton(false));
    HWND top = session.waitForWindow(kTopStructureTitle);
    ASSERT_NE(top, nullptr) << ChildTitles(run.main());
    HWND topPainter = session.painter(top);
    ASSERT_NE(topPainter, nullptr);
    const gui::Image boxes = session.shown(topPainter, "browser-lists-top");
    ASSERT_FALSE(FindBoxes(boxes).empty()) << "no box in the top structure";
    // A click on the structure's background deselects every module: the row of the instrument
    // chosen in the list above is deselected.
    ASSERT_TRUE(click(topPainter, kTopBackground));
    const gui::Image deselected = session.changedFrom(painter, root, "browser-lists-deselected");
    ASSERT_FALSE(deselected.pixels.empty()) << "the deselection did not reach the browser";
    EXPECT_TRUE(SameInside(deselected, root, kTreeArea)) << "the tree stays";
    // The fixture's boxes stand on top of each other at the window's corner, the instruments' wider
    // than the Audio Out's: clicks down their right part reach the instruments until one selects a
    // row of the browser's list.
    gui::Image selected;
    for (int y = 12; y < boxes.height && selected.pixels.empty(); y += 8) {
        if (boxes.at(kBoxColumnX, y) == kStructureBackground) continue;
        ASSERT_TRUE(click(topPainter, POINT{kBoxColumnX, y}));
        gui::pumpUntil(
            [&] {
                const gui::Image now = session.shown(painter, "browser-lists-selected");
                if (!now.pixels.empty() && now.pixels != deselected.pixels) selected = now;
                if (selected.pixels.empty()) Sleep(100);
                return !selected.pixels.empty();
            },
            2000);
    }
    session.shown(topPainter, "browser-lists-top-clicked");
    ASSERT_FALSE(selected.pixels.empty()) << "no click on a box reached the browser";
    EXPECT_TRUE(SameInside(selected, deselected, kTreeArea)) << "the tree stays";

    // The instrument renamed on the properties window's label page: the tree shows the new name.
    ASSERT_TRUE(run.toFront(run.main()) && run.pressKey(VK_F4));
    HWND properties = properties::WaitForTopWindow(run, "Properties");
    ASSERT_NE(properties, nullptr);
    const gui::Image page = properties::ShownOnTop(run, properties, session.dumps(), "browser-lists-label");
    ASSERT_FALSE(page.pixels.empty());
    const std::string title = run.title();
    ASSERT_EQ(title.find(" *"), std::string::npos) << title;
    ASSERT_TRUE(properties::ClickOnTop(run, properties, kLabelField));
    ASSERT_TRUE(run.pressKey(VK_END) && gui::typeText("X") && run.pressKey(VK_RETURN));
    EXPECT_TRUE(run.waitForTitle(title + " *")) << "the title reads " << run.title();
    // F4 again hides the properties window, which stands over the browser.
    ASSERT_TRUE(run.toFront(run.main()) && run.pressKey(VK_F4));
    ASSERT_TRUE(run.waitUntilGone(properties));
    const gui::Image renamed = session.changedFrom(painter, selected, "browser-lists-renamed");
    ASSERT_FALSE(renamed.pixels.empty()) << "the rename did not reach the browser";
    EXPECT_FALSE(SameInside(renamed, selected, kTreeArea)) << "the tree shows the old name";
}

} // namespace browserliststest
