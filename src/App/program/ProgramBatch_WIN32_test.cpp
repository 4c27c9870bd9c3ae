// Batch processing as a user meets it: tessorn.exe started with the source and destination folders
// of testdata/make_batch_tree.py's tree stored as the last ones chosen; File > Batch Processing by
// its keys opens the "Batch Processing" dialog, whose screen shows its back buffer; a click on the
// audio switch and one on Start convert the tree under the progress dialog; the broken WAV of the
// tree ends the run with the warning that points to "BatchLog.txt"; Cancel closes the dialog.
// testdata/check_batch_tree.py then reads the converted tree and the log.
#include "BackBufferDump_KGL.h"
#include "GuiTest_WIN32.h"
#include "NullSinkRecording_WIN32_test.h"
#include "PanelWindow_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Named: the test programs compile their files together.
namespace batchprogramtest {

using namespace tessorn::testing::program;
namespace fs = std::filesystem;

constexpr char kDialogTitle[] = "Batch Processing";
constexpr char kWarning[] =
    "WARNING!\nSome files could not be correctly converted.\nPlease have a look in the BatchLog.txt file.";
// Form 156: the middles of the audio switch, Start and Cancel.
constexpr POINT kAudioSwitch = {21, 301};
constexpr POINT kStart = {295, 336};
constexpr POINT kCancel = {405, 336};

void StoreSetting(const char* name, const std::string& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Orvane\\Tessorn 4", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
}

// The process's visible top-level window with the title; null after the step's time.
HWND WaitForTitled(RunningProgram& run, const std::string& title) {
    HWND found = nullptr;
    gui::pumpUntil(
        [&] {
            for (HWND window : run.windows())
                if (TitleOf(window) == title) found = window;
            if (found == nullptr) Sleep(50);
            return found != nullptr;
        },
        kStepMs);
    return found;
}

// The process's message box with the text, when one is shown.
HWND MessageBoxWith(RunningProgram& run, const std::string& text) {
    for (HWND window : run.windows())
        if (ClassOf(window) == "#32770" && RunningProgram::MessageOf(window) == text) return window;
    return nullptr;
}

TEST(ProgramBatch, TheAudioKindConvertsTheTreeAndLogsEveryFile) {
    const char* tree = std::getenv("TESSORN_BATCH_TREE");
    if (!gui::displayAvailable()) GTEST_SKIP() << "needs the run's display";
    if (ProgramPath().empty() || tree == nullptr)
        GTEST_SKIP() << "runs in the program_batch step, after make_batch_tree.py made TESSORN_BATCH_TREE";
    gui::Watchdog watchdog(300, "program-batch");
    const fs::path folder =
        fs::temp_directory_path() / ("tessorn_batch_program_" + std::to_string(GetCurrentProcessId()));
    const std::string dumps = (folder / "buffers").string();
    fs::remove_all(folder);
    fs::create_directories(dumps);
    const std::string source = WindowsPath(std::string(tree) + "/source") + "\\";
    const std::string destination = WindowsPath(std::string(tree) + "/converted") + "\\";
    StoreSetting("BatchSrc", source);
    StoreSetting("BatchDest", destination);
    if (HasFatalFailure()) return;
    const fs::path log = fs::path(destination) / "BatchLog.txt";
    ASSERT_FALSE(fs::exists(log)) << "the tree is not fresh: " << log.string();

    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", dumps.c_str());
    RunningProgram run;
    const std::string started = run.startAndSettle(ProgramPath(), {});
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", nullptr);
    ASSERT_EQ(started, "");

    ASSERT_TRUE(run.chooseMenuByKeys("fb")) << "File > Batch Processing was refused" << run.windowList();
    HWND dialog = WaitForTitled(run, kDialogTitle);
    ASSERT_NE(dialog, nullptr) << "no window titled " << kDialogTitle << run.windowList();
    HWND page = PaintingWindow(dialog, dumps);
    ASSERT_NE(page, nullptr) << "the dialog wrote no back buffer";
    gui::Image shot, buffer;
    EXPECT_EQ(ClientWrongPixelsOnceShown(page, dumps, "program-batch", &shot, &buffer), 0)
        << "the Batch Processing dialog's screen differs from its back buffer";

    // The audio kind alone, then Start: the run ends with the warning (the tree holds a broken WAV).
    ASSERT_TRUE(run.toFront(dialog));
    ASSERT_TRUE(gui::clickClient(page, kAudioSwitch.x, kAudioSwitch.y));
    gui::pumpUntilIdle(50, 1000);
    HWND warning = nullptr;
    const bool ran = run.clickUntil(page, kStart.x, kStart.y, [&] {
        warning = MessageBoxWith(run, kWarning);
        if (warning == nullptr) Sleep(50);
        return warning != nullptr;
    });
    ASSERT_TRUE(ran) << "no box \"" << kWarning << "\" after Start" << run.windowList();
    EXPECT_TRUE(fs::exists(log)) << "no " << log.string();
    PostMessageA(warning, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(run.waitUntilGone(warning));

    // The dialog stays open for another run until Cancel closes it.
    ASSERT_TRUE(IsWindowVisible(dialog));
    EXPECT_TRUE(run.clickUntil(page, kCancel.x, kCancel.y, [&] { return !IsWindowVisible(dialog); }))
        << "Cancel left the dialog" << run.windowList();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

} // namespace batchprogramtest
