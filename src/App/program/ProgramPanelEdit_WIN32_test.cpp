// The program's panel edited as a user edits it: tessorn.exe started with a copy of
// tests/data/knob-panel.ens (an instrument of three knobs, its panel window open and locked), driven
// through real right-clicks on the controls, the instrument's box and the empty panel, the menu
// items chosen with the keys, and real key presses on a selected knob. What the panel shows is read
// from its back buffer once the screen shows it: the control's menu duplicates and deletes a knob
// (each one step of the history) only while the panel is unlocked; the value keys of a locked panel
// turn a knob as far as the mouse would; an arrow key moves a control of an unlocked panel by 4
// pixels (40 with Ctrl) as one step; the box copies its controls to the other panel, shows that
// panel, and folds up to its header and back. The program_panel_edit step runs it.
#include "GuiTest_WIN32.h"
#include "NullSinkRecording_WIN32_test.h"
#include "PanelWindow_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"

#include "GalleryPng_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace panel_edit {

using namespace tessorn::testing::program;
namespace fs = std::filesystem;

constexpr char kTitle[] = "Tessorn 4 - knob-panel.ens";
constexpr char kPanelTitle[] = "Knobs - Panel";
// Points of the panel window's client area: the middle of the level knob's picture, the gap between
// the level and the attack knob inside the instrument's box (the box, not a control), a point of the
// box's header and a point of the panel outside the box.
constexpr POINT kLevelKnob = {32, 63};
constexpr POINT kBoxGap = {64, 70};
constexpr POINT kBoxHeader = {100, 14};
constexpr POINT kEmptyPanel = {400, 250};
// The panel window's background (the panel's colour outside every box), 0x00RRGGBB.
constexpr uint32_t kPanelBackground = 0x282d32;

// The program started with a copy of the knob panel (so that nothing can write into the source
// tree), its panel window found and its back buffers written into a folder of the test's own.
class PanelEdit {
public:
    std::string skip;
    RunningProgram run;
    HWND painter = nullptr;

    PanelEdit() {
        const char* data = std::getenv("TESSORN_TEST_DATA");
        if (!gui::displayAvailable())
            skip = "needs the run's display";
        else if (ProgramPath().empty() || data == nullptr)
            skip = "TESSORN_PROGRAM and TESSORN_TEST_DATA name the program and the source tree";
        if (!skip.empty()) return;
        const fs::path root =
            fs::temp_directory_path() / ("tessorn_panel_edit_" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(root);
        fs::create_directories(root / "buffers");
        mRoot = root.string();
        mDumps = (root / "buffers").string();
        const fs::path ensemble = root / "knob-panel.ens";
        fs::copy_file(WindowsPath(std::string(data) + "/tests/data/knob-panel.ens"), ensemble);
        mOutput = std::getenv("TESSORN_GUI_OUTPUT") != nullptr ? std::getenv("TESSORN_GUI_OUTPUT") : "";
    }
    ~PanelEdit() {
        std::error_code ignored;
        if (!mRoot.empty()) fs::remove_all(mRoot, ignored);
    }

    // Starts the program with the copy and finds the painting window of its panel window; what went
    // wrong, or empty.
    std::string start() {
        SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", mDumps.c_str());
        const std::string started =
            run.startAndSettle(ProgramPath(), {(fs::path(mRoot) / "knob-panel.ens").string()});
        SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", nullptr);
        if (!started.empty()) return started;
        if (!run.waitForTitle(kTitle)) return "the title reads " + run.title();
        HWND panel = nullptr;
        gui::pumpUntil(
            [&] {
                panel = FindChildWindow(run.main(), kPanelTitle);
                if (panel == nullptr) Sleep(50);
                return panel != nullptr;
            },
            kStepMs);
        if (panel == nullptr) return std::string("no panel window titled ") + kPanelTitle + run.windowList();
        painter = PaintingWindow(panel, mDumps);
        if (painter == nullptr) return "the panel window wrote no back buffer";
        return {};
    }

    // The panel's back buffer once the screen shows it (kept as <name>.png in the GUI output).
    gui::Image shown(const std::string& name) {
        gui::Image shot, buffer;
        EXPECT_EQ(ClientWrongPixelsOnceShown(painter, mDumps, name, &shot, &buffer), 0) << name;
        if (!mOutput.empty())
            kgltest::WritePng("Z:" + mOutput + "/" + name + ".png", buffer.width, buffer.height,
                              buffer.pixels);
        return buffer;
    }
    // The panel's picture once it differs from the one given and has settled (an empty picture
    // after the step's time).
    gui::Image changedFrom(const gui::Image& before, const std::string& name) {
        return SettledChange([&] { return shown(name); }, before);
    }
    // Whether the panel comes to show the picture.
    bool becomes(const gui::Image& expected, const std::string& name) {
        return PictureBecomes([&] { return shown(name); }, expected, name);
    }

    // A step of the menu helpers that failed, told on the test's output.
    static void Tell(const char* what) { std::fprintf(stderr, "menu step failed: %s\n", what); }
    static bool Refused(const char* what) {
        Tell(what);
        return false;
    }
    // A right-click at the point of the panel: the height of the popup menu that it opens (0 when
    // none opened).
    int rightClickMenu(POINT at) {
        // On a loaded machine the menu can close as soon as it opens (the main window loses its
        // activation to a late focus report of the X server) or the click can come before the
        // window takes input; the click is then made again, the main window brought forward first.
        HWND menu = nullptr;
        for (int attempt = 0; attempt < 3 && menu == nullptr; ++attempt) {
            if (attempt > 0) Tell("no menu after the right click; clicking again");
            if (!run.toFront(run.main())) {
                Tell("the main window did not come to the front");
                return 0;
            }
            if (!gui::pointClient(painter, at.x, at.y)) {
                Tell("the pointer did not reach the point");
                return 0;
            }
            if (!gui::sendRightButton(true) || !gui::sendRightButton(false)) {
                Tell("the right button was refused");
                return 0;
            }
            gui::pumpUntil(
                [&] {
                    for (HWND window : run.windows())
                        if (ClassOf(window) == "#32768") menu = window;
                    if (menu == nullptr) Sleep(50);
                    return menu != nullptr;
                },
                5000);
        }
        if (menu == nullptr) {
            Tell("no menu opened");
            return 0;
        }
        // Keys sent before the menu's loop takes them are lost.
        Sleep(700);
        RECT rect = {};
        GetWindowRect(menu, &rect);
        mMenu = menu;
        gui::Image picture;
        gui::screenshot(rect, "menu-" + std::to_string(++mMenus), &picture);
        return rect.bottom - rect.top;
    }
    // The open menu's item of the number (from 1, separators skipped), chosen with the keys: Home
    // selects the first item whatever the pointer's place selected, Down goes on, Return chooses;
    // 0 closes the menu with Escape. False when the menu stayed.
    bool choose(int item) {
        const bool keys = item > 0 ? run.pressKey(VK_HOME) : run.pressKey(VK_ESCAPE);
        if (!keys) return Refused("the menu's first key was refused");
        for (int i = 1; i < item; ++i) {
            Sleep(200);
            if (!run.pressKey(VK_DOWN)) return Refused("Down was refused");
        }
        Sleep(200);
        if (item > 0 && !run.pressKey(VK_RETURN)) return Refused("Return was refused");
        if (!run.waitUntilGone(mMenu)) return Refused("the menu stayed");
        gui::pumpUntilIdle(100, 1000);
        return away() || Refused("the pointer did not leave the box");
    }
    // The left button pressed and released at the point without moving.
    bool click(POINT at) {
        if (!gui::pointClient(painter, at.x, at.y) || !gui::sendLeftButton(true)) return false;
        gui::pumpUntilIdle(50, 300);
        const bool released = gui::sendLeftButton(false);
        gui::pumpUntilIdle(100, 1000);
        return released && away();
    }
    // The mouse leaves the box for the empty panel, so that no control shows its hint over it.
    bool away() { return gui::pointClient(painter, kEmptyPanel.x, kEmptyPanel.y); }
    // A drag with the left button, then away from the box.
    bool drag(POINT from, POINT to) { return Drag(painter, from, to) && away(); }
    // The keys pressed and released one after the other, with Ctrl held when asked.
    bool press(uint16_t key, int times = 1, bool ctrl = false) {
        for (int i = 0; i < times; ++i) {
            const bool sent = ctrl ? run.pressChord({VK_CONTROL}, key) : run.pressKey(key);
            if (!sent) return false;
            Sleep(60);
        }
        gui::pumpUntilIdle(100, 1000);
        return true;
    }

private:
    std::string mRoot;
    std::string mDumps;
    std::string mOutput;
    HWND mMenu = nullptr;
    int mMenus = 0;
};

// The pixels of the block (x, y, width, height) of the picture.
std::vector<uint32_t> Block(const gui::Image& image, int x, int y, int width, int height) {
    std::vector<uint32_t> block;
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column)
            block.push_back(row >= 0 && row < image.height && column >= 0 && column < image.width
                                ? image.at(column, row)
                                : 0xffffffff);
    return block;
}

// The inside of the level knob's value box, moved by (dx, dy).
std::vector<uint32_t> ValueBox(const gui::Image& image, int dx, int dy) {
    return Block(image, 16 + dx, 86 + dy, 32, 8);
}

// The level knob's picture and value box (without its label, which a selection colours), moved by
// (dx, dy), its first rows.
std::vector<uint32_t> KnobGraphic(const gui::Image& image, int dx, int dy, int rows) {
    return Block(image, 12 + dx, 46 + dy, 48, rows);
}

TEST(ProgramPanelEdit, TheKnobsMenuAndKeysFollowThePanelsLock) {
    PanelEdit edit;
    if (!edit.skip.empty()) GTEST_SKIP() << edit.skip;
    gui::Watchdog watchdog(400, "program-panel-edit-knob");
    ASSERT_EQ(edit.start(), "");
    RunningProgram& run = edit.run;
    const gui::Image opened = edit.shown("edit-opened");

    // The panel is locked: a click selects the level knob without turning it; each value key then
    // turns it as far as the mouse or another key does.
    ASSERT_TRUE(edit.click(kLevelKnob));
    const gui::Image selected = edit.shown("edit-locked-selected");
    ASSERT_TRUE(edit.press(VK_UP));
    const gui::Image oneUp = edit.changedFrom(selected, "edit-key-up");
    ASSERT_FALSE(oneUp.pixels.empty()) << "Up did not turn the selected knob of the locked panel";
    struct KeyCase {
        const char* what;
        uint16_t key;
        int times;
        const gui::Image* expected;
    };
    gui::Image tenUp, top, bottom;
    const KeyCase back[] = {{"Down one position back", VK_DOWN, 1, &selected},
                            {"Right one position up", VK_RIGHT, 1, &oneUp},
                            {"Left one position back", VK_LEFT, 1, &selected}};
    for (const KeyCase& c : back) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(edit.press(c.key, c.times));
        EXPECT_TRUE(edit.becomes(*c.expected, std::string("edit-key-") + c.what));
    }
    ASSERT_TRUE(edit.press(VK_PRIOR));
    tenUp = edit.changedFrom(selected, "edit-key-page-up");
    ASSERT_FALSE(tenUp.pixels.empty()) << "Page Up did not turn the knob";
    EXPECT_NE(tenUp.pixels, oneUp.pixels) << "Page Up turned the knob by one position";
    ASSERT_TRUE(edit.press(VK_END));
    bottom = edit.changedFrom(tenUp, "edit-key-end");
    ASSERT_FALSE(bottom.pixels.empty()) << "End did not turn the knob";
    ASSERT_TRUE(edit.press(VK_HOME));
    top = edit.changedFrom(bottom, "edit-key-home");
    ASSERT_FALSE(top.pixels.empty()) << "Home did not turn the knob";
    const KeyCase steps[] = {
        {"ten Up from the start are Page Up", VK_UP, 10, &tenUp},
        {"two Up more reach the top (Home)", VK_UP, 2, &top},
        {"Up at the top stays there", VK_UP, 1, &top},
    };
    // Back to the start first: the level knob starts 12 positions below its top (-12 of 0), which
    // two Page Down and eight Up from the top reach.
    ASSERT_TRUE(edit.press(VK_NEXT));
    ASSERT_TRUE(edit.press(VK_NEXT));
    ASSERT_TRUE(edit.press(VK_UP, 8));
    EXPECT_TRUE(edit.becomes(selected, "edit-key-back-to-start"))
        << "Page Down twice and Up 8 times from Home";
    for (const KeyCase& c : steps) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(edit.press(c.key, c.times));
        EXPECT_TRUE(edit.becomes(*c.expected, std::string("edit-key-") + c.what));
    }
    // The mouse turned to the lowest position shows what End shows.
    ASSERT_TRUE(edit.drag(kLevelKnob, POINT{kLevelKnob.x, kLevelKnob.y + 200}));
    EXPECT_TRUE(edit.becomes(bottom, "edit-drag-bottom")) << "End and the lowest position differ";
    EXPECT_EQ(run.title(), kTitle) << "playing a locked panel changed the file";

    // The knob's menu on the locked panel lacks Duplicate and Delete: it is shorter than on the
    // unlocked panel, and its first items change no knob.
    const int lockedMenu = edit.rightClickMenu(kLevelKnob);
    ASSERT_GT(lockedMenu, 0) << "no menu on the knob" << run.windowList();
    ASSERT_TRUE(edit.choose(0));

    // Unlocked from the panel's menu ("Unlock Panel", the second item of a locked panel's menu).
    ASSERT_GT(edit.rightClickMenu(kEmptyPanel), 0);
    ASSERT_TRUE(edit.choose(2));
    Sleep(500);
    const gui::Image unlocked = edit.shown("edit-unlocked");

    const int unlockedMenu = edit.rightClickMenu(kLevelKnob);
    ASSERT_GT(unlockedMenu, 0);
    EXPECT_GT(unlockedMenu, lockedMenu) << "the menu of the unlocked panel has no more items";
    ASSERT_TRUE(edit.choose(0));
    const gui::Image before = edit.shown("edit-before-duplicate");

    // Duplicate (the first item): a second knob 4 pixels right of and below the first, one step
    // of the history.
    ASSERT_GT(edit.rightClickMenu(kLevelKnob), 0);
    ASSERT_TRUE(edit.choose(1));
    const gui::Image duplicated = edit.changedFrom(before, "edit-duplicated");
    ASSERT_FALSE(duplicated.pixels.empty()) << "Duplicate showed no second knob";
    EXPECT_EQ(ValueBox(duplicated, 4, 4), ValueBox(before, 0, 0))
        << "the copy is not 4 pixels right and down";
    EXPECT_TRUE(run.waitForTitle(std::string(kTitle) + " *")) << "the title reads " << run.title();
    ASSERT_TRUE(run.toFront(run.main()) && run.pressCtrl('Z'));
    const gui::Image undone = edit.changedFrom(duplicated, "edit-duplicate-undone");
    ASSERT_FALSE(undone.pixels.empty()) << "Ctrl+Z did not take the copy away";
    EXPECT_EQ(KnobGraphic(undone, 0, 0, 56), KnobGraphic(before, 0, 0, 56)) << "one Ctrl+Z left the copy";

    // Delete (the second item): the knob is gone, its place shows the box; Ctrl+Z brings it back.
    ASSERT_GT(edit.rightClickMenu(kLevelKnob), 0);
    ASSERT_TRUE(edit.choose(2));
    const gui::Image deleted = edit.changedFrom(before, "edit-deleted");
    ASSERT_FALSE(deleted.pixels.empty()) << "Delete changed nothing";
    EXPECT_EQ(deleted.at(kLevelKnob.x, kLevelKnob.y), deleted.at(kBoxGap.x, kBoxGap.y))
        << "the level knob's place does not show the box";
    ASSERT_TRUE(run.toFront(run.main()) && run.pressCtrl('Z'));
    const gui::Image restored = edit.changedFrom(deleted, "edit-delete-undone");
    ASSERT_FALSE(restored.pixels.empty()) << "Ctrl+Z did not bring the knob back";
    EXPECT_EQ(KnobGraphic(restored, 0, 0, 52), KnobGraphic(before, 0, 0, 52))
        << "one Ctrl+Z did not bring the knob back in its place";

    // The arrow keys move the selected knob by 4 pixels, 40 with Ctrl; one Ctrl+Z puts it back.
    ASSERT_TRUE(edit.click(kLevelKnob));
    const gui::Image still = edit.shown("edit-move-start");
    struct MoveCase {
        const char* what;
        uint16_t key;
        bool ctrl;
        int dx, dy;
    };
    const MoveCase moves[] = {
        {"Left", VK_LEFT, false, -4, 0}, {"Down", VK_DOWN, false, 0, 4}, {"Ctrl+Down", VK_DOWN, true, 0, 40}};
    // The level knob's rectangle in the window (the box at (4, 4), the knob at (8, 28) in it),
    // less the rows that a move of 40 takes below the box.
    const int knobX = 12, knobY = 32, knobWidth = 48, knobHeight = 24;
    for (const MoveCase& c : moves) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(edit.press(c.key, 1, c.ctrl));
        const gui::Image moved = edit.changedFrom(still, std::string("edit-moved-") + c.what);
        ASSERT_FALSE(moved.pixels.empty()) << "the knob did not move";
        EXPECT_EQ(Block(moved, knobX + c.dx, knobY + c.dy, knobWidth, knobHeight),
                  Block(still, knobX, knobY, knobWidth, knobHeight))
            << "the knob is not where the key moves it";
        EXPECT_TRUE(run.waitForTitle(std::string(kTitle) + " *"));
        ASSERT_TRUE(run.pressCtrl('Z'));
        EXPECT_TRUE(edit.becomes(still, std::string("edit-move-undone-") + c.what))
            << "one Ctrl+Z did not put the knob back";
    }

    // "Lock Panel" (the first item of the unlocked panel's menu) locks it again: the knob's menu is
    // the short one once more.
    ASSERT_GT(edit.rightClickMenu(kEmptyPanel), 0);
    ASSERT_TRUE(edit.choose(1));
    EXPECT_EQ(edit.rightClickMenu(kLevelKnob), lockedMenu) << "Lock Panel did not lock the panel";
    ASSERT_TRUE(edit.choose(0));
}

TEST(ProgramPanelEdit, TheBoxCopiesItsControlsShowsTheOtherPanelAndFolds) {
    PanelEdit edit;
    if (!edit.skip.empty()) GTEST_SKIP() << edit.skip;
    gui::Watchdog watchdog(400, "program-panel-edit-box");
    ASSERT_EQ(edit.start(), "");
    RunningProgram& run = edit.run;
    // A right click on the box selects its instrument, whose name the header then shows in the
    // selected font: the picture that the steps below come back to is the selected box.
    const gui::Image first = edit.shown("box-first");
    ASSERT_GT(edit.rightClickMenu(kBoxGap), 0) << "no menu on the box" << run.windowList();
    ASSERT_TRUE(edit.choose(0));
    const gui::Image opened = edit.changedFrom(first, "box-opened");
    ASSERT_FALSE(opened.pixels.empty()) << "the header did not show the instrument selected";

    // "Minimize View" (the box menu's second item): only the header is left; "Restore View" (the
    // same place) brings the box back as it was.
    ASSERT_GT(edit.rightClickMenu(kBoxGap), 0) << "no menu on the box" << run.windowList();
    ASSERT_TRUE(edit.choose(2));
    const gui::Image folded = edit.changedFrom(opened, "box-minimized");
    ASSERT_FALSE(folded.pixels.empty()) << "Minimize View changed nothing";
    EXPECT_EQ(folded.at(kLevelKnob.x, kLevelKnob.y), kPanelBackground) << "the knobs still show";
    EXPECT_EQ(folded.at(kBoxGap.x, kBoxGap.y), kPanelBackground) << "the box below its header still shows";
    EXPECT_EQ(folded.at(kBoxHeader.x, kBoxHeader.y), opened.at(kBoxHeader.x, kBoxHeader.y))
        << "the header went with the box";
    ASSERT_GT(edit.rightClickMenu(kBoxHeader), 0) << "no menu on the folded box's header";
    ASSERT_TRUE(edit.choose(2));
    EXPECT_TRUE(edit.becomes(opened, "box-restored")) << "Restore View did not bring the box back";

    // "View B" shows panel B, on which the knobs have their own places; "Copy controls to other
    // Panel" on panel A gives B the layout of A as one step of the history.
    ASSERT_GT(edit.rightClickMenu(kBoxGap), 0);
    ASSERT_TRUE(edit.choose(1));
    const gui::Image panelB = edit.changedFrom(opened, "box-view-b");
    ASSERT_FALSE(panelB.pixels.empty()) << "View B shows what panel A shows";
    ASSERT_GT(edit.rightClickMenu(kBoxHeader), 0);
    ASSERT_TRUE(edit.choose(1));
    ASSERT_TRUE(edit.becomes(opened, "box-view-a")) << "View A did not show panel A again";

    // The locked panel's box menu has no copy items: unlocked first ("Unlock Panel", its fourth
    // item).
    ASSERT_GT(edit.rightClickMenu(kBoxHeader), 0);
    ASSERT_TRUE(edit.choose(4));
    Sleep(500);
    const gui::Image unlocked = edit.shown("box-unlocked");
    // Unlocked: View B, Minimize View, Lock Panel, Select All, Copy controls from other Panel, Copy
    // controls to other Panel.
    ASSERT_GT(edit.rightClickMenu(kBoxHeader), 0);
    ASSERT_TRUE(edit.choose(6));
    EXPECT_TRUE(run.waitForTitle(std::string(kTitle) + " *")) << "the copy was not a change of the file";
    EXPECT_TRUE(edit.becomes(unlocked, "box-copied")) << "copying to B changed what A shows";
    ASSERT_GT(edit.rightClickMenu(kBoxHeader), 0);
    ASSERT_TRUE(edit.choose(1));
    // The header's view switches show panel B now; below the header strip (the box at (4, 4), the
    // strip 23 high) B shows what A showed.
    const gui::Image copiedB = edit.changedFrom(unlocked, "box-copied-view-b");
    ASSERT_FALSE(copiedB.pixels.empty()) << "View B changed nothing";
    EXPECT_TRUE(SameInside(copiedB, unlocked, RECT{0, 4 + 23, copiedB.width, copiedB.height}))
        << "panel B does not show the controls of A";

    // One Ctrl+Z: B has its own layout again.
    const gui::Image unlockedB = edit.shown("box-copied-b");
    ASSERT_TRUE(run.toFront(run.main()) && run.pressCtrl('Z'));
    const gui::Image undone = edit.changedFrom(unlockedB, "box-copy-undone");
    ASSERT_FALSE(undone.pixels.empty()) << "Ctrl+Z did not take the copy back";
    EXPECT_NE(undone.pixels, unlocked.pixels);
}

} // namespace panel_edit
