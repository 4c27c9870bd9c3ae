// The ensemble panel as a user meets it: tessorn.exe started with tests/data/ensemble-panel.ens (two
// instruments, "Bass" and "Lead", whose boxes the automatic layout puts side by side in the first
// row; the ensemble panel open in the saved arrangement). The panel on the screen is its back buffer
// and the picture kept in tests/data; a real drag of the "Lead" box's header by more than 20 pixels down
// takes it out of its row and drops it into a new row below (the kept picture of that); a drag of
// less than 20 pixels leaves everything where it was; switching "Automatic Layout" off in the
// Settings menu widens the top box to 300 pixels, and switching it on again lays the boxes out as
// they stand. An ensemble file dropped on the panel from the shell (WM_DROPFILES) is opened in place
// of the one shown. The program_ensemble_panel step runs it; without it the test skips.
#include "Events_UIA.h"
#include "GuiTest_WIN32.h"
#include "NullSinkRecording_WIN32_test.h"
#include "PanelWindow_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"

#include "GalleryPng_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace ensemblepaneltest {

using namespace tessorn::testing::program;
namespace fs = std::filesystem;

constexpr char kTitle[] = "Tessorn 4 - ensemble-panel.ens";
constexpr char kPanelSuffix[] = " - Panel";
// A point of the "Lead" box's header strip (the box spans 108..208 and 31..131 of the panel: the top
// box, 23 tall, then the first row 4 pixels below it; the header is the box's top 23 pixels), on
// the instrument's name, which takes no click: the header's switches lie to its right.
constexpr POINT kLeadBox = {124, 42};

using EnsemblePanelRun = SinkStepRun;

EnsemblePanelRun Prerequisites() {
    return SinkStepPrerequisites("program_ensemble_panel", "ensemble-panel.ens");
}

// The visible MDI child whose title ends in the suffix (or is the suffix).
HWND FindChildWindowEndingIn(HWND main, const std::string& suffix) {
    struct Search {
        std::string suffix;
        HWND found;
    } search{suffix, nullptr};
    EnumChildWindows(
        main,
        [](HWND child, LPARAM context) {
            auto* search = reinterpret_cast<Search*>(context);
            const std::string title = TitleOf(child);
            if (IsWindowVisible(child) && title.size() >= search->suffix.size() &&
                title.compare(title.size() - search->suffix.size(), search->suffix.size(), search->suffix) ==
                    0) {
                search->found = child;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// "Automatic Layout" of the Settings menu, through the keys: Alt, T opens the menu on its first
// item ("Sample Rate"); four steps down (the separator is passed over) reach the item.
bool ChooseAutomaticLayout(RunningProgram& run) {
    if (!run.toFront(run.main()) || !run.pressKey(VK_MENU)) return false;
    const DWORD thread = GetWindowThreadProcessId(run.main(), nullptr);
    const bool inMenu = gui::pumpUntil(
        [&] {
            GUITHREADINFO info = {};
            info.cbSize = sizeof info;
            if (GetGUIThreadInfo(thread, &info) && (info.flags & GUI_INMENUMODE) != 0) return true;
            Sleep(20);
            return false;
        },
        kStepMs);
    if (!inMenu || !gui::typeText("T")) return false;
    Sleep(300);
    for (int i = 0; i < 4; ++i)
        if (!run.pressKey(VK_DOWN)) return false;
    return run.pressKey(VK_RETURN);
}

// Photographs the panel until it shows something other than `before` (bounded); the last picture.
gui::Image ShownOnceChanged(HWND painter, const std::string& dumps, const std::string& name,
                            const gui::Image& before) {
    gui::Image shot, buffer;
    gui::pumpUntil(
        [&] {
            ClientWrongPixelsOnceShown(painter, dumps, name, &shot, &buffer);
            if (!(buffer.pixels == before.pixels)) return true;
            Sleep(100);
            return false;
        },
        5000);
    return shot;
}

TEST(ProgramEnsemblePanel, TheBoxesStandInRowsAndADragMovesOneToAnotherRow) {
    const EnsemblePanelRun panelRun = Prerequisites();
    if (!panelRun.skip.empty()) GTEST_SKIP() << panelRun.skip;
    StoreDevice(-1);
    if (HasFatalFailure()) return;
    gui::Watchdog watchdog(500, "program-ensemble-panel");
    const std::string dumps =
        (fs::temp_directory_path() / ("tessorn_ensemble_buffers_" + std::to_string(GetCurrentProcessId())))
            .string();
    fs::remove_all(dumps);
    fs::create_directories(dumps);
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", dumps.c_str());

    RunningProgram run;
    const std::string started = run.startAndSettle(panelRun.program, {panelRun.ensemble});
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", nullptr);
    ASSERT_EQ(started, "");
    ASSERT_FALSE(run.deviceDialogShown()) << "the program did not take the stored device";
    ASSERT_TRUE(run.waitForTitle(kTitle)) << "the title reads " << run.title();

    HWND panel = nullptr;
    gui::pumpUntil(
        [&] {
            panel = FindChildWindowEndingIn(run.main(), kPanelSuffix);
            if (panel == nullptr) Sleep(50);
            return panel != nullptr;
        },
        kStepMs);
    ASSERT_NE(panel, nullptr) << "no ensemble panel" << run.windowList();
    HWND painter = PaintingWindow(panel, dumps);
    ASSERT_NE(painter, nullptr) << "the ensemble panel wrote no back buffer";

    // The two boxes side by side below the top box.
    gui::Image shot, opened;
    ASSERT_EQ(ClientWrongPixelsOnceShown(painter, dumps, "program-ensemble-panel", &shot, &opened), 0);
    ExpectKeptPicture(panelRun.data, shot, "ensemble-panel.png");

    // Less than 20 pixels: the box stays in its row.
    ASSERT_TRUE(run.toFront(run.main()));
    ASSERT_TRUE(Drag(painter, kLeadBox, POINT{kLeadBox.x + 12, kLeadBox.y + 16}));
    gui::Image small;
    ASSERT_EQ(ClientWrongPixelsOnceShown(painter, dumps, "program-ensemble-panel-small", &shot, &small), 0);
    // The press selects the instrument, whose header shows its name in the selected font: below the
    // header strip the panel is as it was.
    EXPECT_TRUE(SameInside(small, opened, RECT{0, kLeadBox.y + 20, small.width, small.height}))
        << "a drag of less than 20 pixels moved a box";

    // Far down: the box leaves the first row and starts a second one below it.
    ASSERT_TRUE(Drag(painter, kLeadBox, POINT{kLeadBox.x, kLeadBox.y + 130}));
    shot = ShownOnceChanged(painter, dumps, "program-ensemble-panel-moved", opened);
    gui::Image moved;
    ASSERT_EQ(ClientWrongPixelsOnceShown(painter, dumps, "program-ensemble-panel-moved", &shot, &moved), 0);
    ExpectKeptPicture(panelRun.data, shot, "ensemble-panel-moved.png");

    // "Automatic Layout" off: the boxes stay, the top box is 300 wide again.
    ASSERT_TRUE(ChooseAutomaticLayout(run));
    shot = ShownOnceChanged(painter, dumps, "program-ensemble-panel-off", moved);
    gui::Image off;
    ASSERT_EQ(ClientWrongPixelsOnceShown(painter, dumps, "program-ensemble-panel-off", &shot, &off), 0);
    EXPECT_FALSE(off.pixels == moved.pixels) << "switching the layout off left the top box as it was";
    // On again: the boxes go into rows as they stand, which is where they were.
    ASSERT_TRUE(ChooseAutomaticLayout(run));
    shot = ShownOnceChanged(painter, dumps, "program-ensemble-panel-on", off);
    gui::Image on;
    ASSERT_EQ(ClientWrongPixelsOnceShown(painter, dumps, "program-ensemble-panel-on", &shot, &on), 0);
    EXPECT_TRUE(on.pixels == moved.pixels) << "switching the layout on again did not give the rows back";

    PostMessageA(run.main(), WM_COMMAND, MAKEWPARAM(QX::UIA::kExitCommandId, 0), 0);
    std::error_code ignored;
    fs::remove_all(dumps, ignored);
}

// Files dropped on a window of the program as the shell drops them: a DROPFILES block (wide names,
// each ended by a zero, and a final zero; the drop point in the window's client coordinates) in the
// program's own memory, where the window's DragQueryFile reads it, posted with WM_DROPFILES. The
// block is fixed memory, so that its address is its handle. Answers the block, null on failure; the
// caller frees it with FreeDroppedBlock once the drop is taken.
void* PostFilesDropped(HWND window, POINT point, const std::vector<std::string>& names) {
    std::wstring list;
    for (const std::string& name : names) {
        list.append(name.begin(), name.end());
        list.push_back(L'\0');
    }
    list.push_back(L'\0');
    std::vector<char> block(sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
    DROPFILES header = {};
    header.pFiles = sizeof(DROPFILES);
    header.pt = point;
    header.fNC = FALSE;
    header.fWide = TRUE;
    std::memcpy(block.data(), &header, sizeof header);
    std::memcpy(block.data() + sizeof header, list.data(), list.size() * sizeof(wchar_t));
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, id);
    if (process == nullptr) return nullptr;
    void* there = VirtualAllocEx(process, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    SIZE_T written = 0;
    const bool ok =
        there != nullptr && WriteProcessMemory(process, there, block.data(), block.size(), &written) &&
        written == block.size() && PostMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(there), 0);
    if (!ok && there != nullptr) VirtualFreeEx(process, there, 0, MEM_RELEASE);
    CloseHandle(process);
    return ok ? there : nullptr;
}

void FreeDroppedBlock(HWND window, void* block) {
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    if (HANDLE process = OpenProcess(PROCESS_VM_OPERATION, FALSE, id)) {
        VirtualFreeEx(process, block, 0, MEM_RELEASE);
        CloseHandle(process);
    }
}

TEST(ProgramEnsemblePanel, AnEnsembleFileDroppedOnThePanelIsOpened) {
    const EnsemblePanelRun panelRun = Prerequisites();
    if (!panelRun.skip.empty()) GTEST_SKIP() << panelRun.skip;
    StoreDevice(-1);
    if (HasFatalFailure()) return;
    gui::Watchdog watchdog(300, "program-ensemble-panel-drop");

    RunningProgram run;
    ASSERT_EQ(run.startAndSettle(panelRun.program, {panelRun.ensemble}), "");
    ASSERT_FALSE(run.deviceDialogShown()) << "the program did not take the stored device";
    ASSERT_TRUE(run.waitForTitle(kTitle)) << "the title reads " << run.title();
    HWND panel = nullptr;
    gui::pumpUntil(
        [&] {
            panel = FindChildWindowEndingIn(run.main(), kPanelSuffix);
            if (panel == nullptr) Sleep(50);
            return panel != nullptr;
        },
        kStepMs);
    ASSERT_NE(panel, nullptr) << "no ensemble panel" << run.windowList();

    // The knob panel's file, dropped below the boxes.
    const std::string dropped = WindowsPath(panelRun.data + "/tests/data/knob-panel.ens");
    void* block = PostFilesDropped(panel, POINT{60, 200}, {dropped});
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(run.waitForTitle("Tessorn 4 - knob-panel.ens")) << "the title reads " << run.title();
    // Its instrument's panel window opens with it.
    HWND knobs = nullptr;
    gui::pumpUntil(
        [&] {
            knobs = FindChildWindowEndingIn(run.main(), "Knobs - Panel");
            if (knobs == nullptr) Sleep(50);
            return knobs != nullptr;
        },
        kStepMs);
    EXPECT_NE(knobs, nullptr) << run.windowList();

    FreeDroppedBlock(run.main(), block);
    PostMessageA(run.main(), WM_COMMAND, MAKEWPARAM(QX::UIA::kExitCommandId, 0), 0);
}

} // namespace ensemblepaneltest
