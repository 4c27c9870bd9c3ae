// The program as a user runs it, under the run's display: tessorn.exe is started as its own process
// and driven from here like a user drives it, through the keyboard (SendInput), the system's window
// messages and what the screen shows (window titles, message box texts, a screenshot). Its settings
// are read back from the registry of the run's prefix after it has ended.
#include "Events_UIA.h"
#include "GuiTest_WIN32.h"
#include "RunningProgram_WIN32_test.h"
#include "ModuleFiles.h"
#include "ModuleTypeId.h"
#include "TEnsemble.h"
#include "TFileName.h"
#include "TSModul.h"
#include "TStr.h"
#include "TessornController.h"

#include "Common/Init_GP.h"
#include "System/Registry_GP.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace tessorn::testing::program;
namespace fs = std::filesystem;

TEST(ProgramWin32, StartsToTheMainWindowWithItsMenuBarAndExitsWithCodeZero) {
    if (!gui::displayAvailable()) GTEST_SKIP() << "needs the run's display";
    const std::string program = ProgramPath();
    ASSERT_FALSE(program.empty()) << "TESSORN_PROGRAM names the program";
    gui::Watchdog watchdog(180, "program-start");

    RunningProgram run;
    ASSERT_EQ(run.startAndSettle(program), "");
    HWND main = run.main();

    // The menu bar stands between the caption and the client area (its items are the process's
    // own and cannot be read from here: the screenshot shows them).
    RECT window = {};
    GetWindowRect(main, &window);
    POINT clientTop = {0, 0};
    ClientToScreen(main, &clientTop);
    const int nonClient = clientTop.y - window.top;
    EXPECT_GE(nonClient, GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU))
        << "no menu bar above the client area";
    EXPECT_GT(window.right - window.left, 100);
    gui::Image image;
    EXPECT_TRUE(gui::screenshot(window, "program-main-window", &image));

    // File > Exit: the unchanged ensemble asks nothing, the process ends with code 0.
    PostMessageA(main, WM_COMMAND, MAKEWPARAM(QX::UIA::kExitCommandId, 0), 0);
    EXPECT_EQ(run.waitForEnd(), 0u);
    std::printf("exit command to the process's end: %.2f s\n", run.exitSeconds());

    // The exit left the main window's placement for the next start.
    EXPECT_EQ(ReadUserSetting("MainWindowSize"),
              std::to_string(window.right - window.left) + " " + std::to_string(window.bottom - window.top));
    EXPECT_NE(ReadUserSetting("MainWindowPos"), "(absent)");
}

// ---- A session: open, change, save, the question at close ----

// The fixtures of the session, written by the program's own writers in this process (under a
// settings key of their own): an ensemble with only its hidden modules and an instrument "Lead".
void WriteSessionFiles(const std::string& ensemble, const std::string& instrument) {
    const bool startedLibrary = !QX::GP::isStarted();
    if (startedLibrary) {
        ASSERT_TRUE(QX::GP::init(QX::GP::kLibraryVersion, QX::GP::kLibraryBuild));
    }
    const bool ownStore = QX::GP::Registry::instance() == nullptr;
    if (ownStore) {
        ASSERT_TRUE(QX::GP::Registry::create("Tessorn 4 Program Test", "Tsn4"));
    }
    {
        TessornController controller;
        ASSERT_TRUE(controller.CreateEnsemble());
        TFileName name;
        name.SetPath(TStr(ensemble.c_str()));
        ASSERT_TRUE(controller.SaveEnsembleFile(name.GetFileName()));
        TSModul* root = controller.GetAttachedEnsemble()->mpTopModule;
        TSModul* lead = root->InsertIntoParent(root->CreateModule(MT_Instrument));
        lead->mName = "Lead";
        name.SetPath(TStr(instrument.c_str()));
        SaveModuleFile(*lead, name);
    }
    if (ownStore) QX::GP::Registry::destroy();
    if (startedLibrary) QX::GP::exit();
}

std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ProgramWin32, OpensChangesAndSavesByKeysAndAsksBeforeClosingWithChanges) {
    if (!gui::displayAvailable()) GTEST_SKIP() << "needs the run's display";
    const std::string program = ProgramPath();
    ASSERT_FALSE(program.empty()) << "TESSORN_PROGRAM names the program";
    const fs::path folder = fs::temp_directory_path() / "tessorn_program_session";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path song = folder / "Song.ens";
    const fs::path lead = folder / "Lead.ism";
    WriteSessionFiles(song.string(), lead.string());
    ASSERT_TRUE(fs::exists(song) && fs::exists(lead));
    const std::string written = Contents(song);
    const auto writtenTime = fs::last_write_time(song);
    // Made after the fixtures: the watchdog's thread never meets the platform library.
    gui::Watchdog watchdog(400, "program-session");

    RunningProgram run;
    ASSERT_EQ(run.startAndSettle(program), "");

    // Ctrl+O, the path typed, Enter: the title names the ensemble, unchanged.
    ASSERT_EQ(run.openThroughTheDialog(song.string()), "");
    EXPECT_TRUE(run.waitForTitle("Tessorn 4 - Song.ens")) << run.title();

    // An instrument file opened the same way goes into the ensemble: a change, marked in the title.
    ASSERT_EQ(run.openThroughTheDialog(lead.string()), "");
    EXPECT_TRUE(run.waitForTitle("Tessorn 4 - Song.ens *")) << run.title();

    // Ctrl+S writes the ensemble with its instrument; the mark goes.
    ASSERT_TRUE(run.toFront(run.main()));
    ASSERT_TRUE(run.pressCtrl('S'));
    EXPECT_TRUE(run.waitForTitle("Tessorn 4 - Song.ens")) << run.title();
    const std::string saved = Contents(song);
    EXPECT_NE(saved, written);
    EXPECT_NE(saved.find("Lead"), std::string::npos) << "the instrument is in the saved file";
    EXPECT_NE(fs::last_write_time(song), writtenTime);

    // A second change; closing the window asks whether to save it, Cancel keeps the program.
    ASSERT_EQ(run.openThroughTheDialog(lead.string()), "");
    ASSERT_TRUE(run.waitForTitle("Tessorn 4 - Song.ens *")) << run.title();
    const std::string question = "Save changes to " + song.string() + " ?";
    PostMessageA(run.main(), WM_CLOSE, 0, 0);
    HWND box = run.waitForDialog("Tessorn 4");
    ASSERT_NE(box, nullptr) << "no question at close";
    EXPECT_EQ(RunningProgram::MessageOf(box), question);
    RECT area = {};
    GetWindowRect(box, &area);
    gui::Image image;
    EXPECT_TRUE(gui::screenshot(area, "program-save-question", &image));
    ASSERT_TRUE(run.toFront(box));
    ASSERT_TRUE(run.pressKey(VK_ESCAPE)); // Cancel
    ASSERT_TRUE(run.waitUntilGone(box));
    gui::pumpUntilIdle(200, 2000);
    EXPECT_TRUE(run.running()) << "Cancel ended the program";
    EXPECT_TRUE(IsWindow(run.main()) && IsWindowVisible(run.main()));
    EXPECT_EQ(run.title(), "Tessorn 4 - Song.ens *");
    EXPECT_EQ(Contents(song), saved) << "Cancel saved nothing";

    // File > Exit asks again; No ends the program with code 0 and leaves the file as it was.
    const auto exitStarted = std::chrono::steady_clock::now();
    PostMessageA(run.main(), WM_COMMAND, MAKEWPARAM(QX::UIA::kExitCommandId, 0), 0);
    box = run.waitForDialog("Tessorn 4");
    ASSERT_NE(box, nullptr) << "no question at exit";
    EXPECT_EQ(RunningProgram::MessageOf(box), question);
    ASSERT_TRUE(run.toFront(box));
    ASSERT_TRUE(run.pressKey('N')); // No
    EXPECT_EQ(run.waitForEnd(), 0u);
    std::printf("exit command to the process's end: %.2f s\n", SecondsSince(exitStarted));
    EXPECT_EQ(Contents(song), saved) << "No saved nothing";

    // What the exit left in the settings for the next start.
    const struct {
        const char* name;
        std::string value; // empty: present with any value
    } settings[] = {
        {"LastEnsPath", song.string()},
        {"File1", song.string()},
        {"MainWindowSize", ""},
        {"MainWindowPos", ""},
        {"MainWindowShowMode", ""},
        {"ExternalSync", "0"},
        {"MasterSync", "0"},
    };
    for (const auto& setting : settings) {
        SCOPED_TRACE(setting.name);
        const std::string value = ReadUserSetting(setting.name);
        EXPECT_NE(value, "(absent)");
        if (!setting.value.empty()) {
            EXPECT_EQ(value, setting.value);
        }
    }
    fs::remove_all(folder);
}

} // namespace
