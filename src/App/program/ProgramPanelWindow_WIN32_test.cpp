// The instrument's panel window closed in the running program keeps its place: tessorn.exe
// started with a copy of tests/data/knob-panel.ens, the panel window moved and closed as the
// user's window manager does, the ensemble saved with Ctrl+S and the program quit; the saved file,
// read back, holds the moved placement in the instrument's screen-set slot 0 (from which the next
// opening of the window places it) and the window as closed. The program_panel_window step runs it.
#include "GuiTest_WIN32.h"
#include "NullSinkRecording_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"

#include "Common/Init_GP.h"
#include "CtrlData.h"
#include "ModuleTypeId.h"
#include "ModuleWindows.h"
#include "System/Registry_GP.h"
#include "TEnsemble.h"
#include "TFileName.h"
#include "TSModul.h"
#include "TStr.h"
#include "TessornController.h"
#include "WndProperty.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace tessorn::testing::program;
namespace fs = std::filesystem;

constexpr char kMovedPanelTitle[] = "Knobs - Panel";
// Where the test puts the panel window, in the main window's client area.
constexpr RECT kMovedPlace = {148, 92, 148 + 372, 92 + 244};

HWND FindMovedPanelWindow(HWND main) {
    struct Search {
        HWND found = nullptr;
    } search;
    EnumChildWindows(
        main,
        [](HWND child, LPARAM context) {
            if (TitleOf(child) == kMovedPanelTitle && IsWindowVisible(child)) {
                reinterpret_cast<Search*>(context)->found = child;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

FILETIME SavedFileTime(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

// The platform library and a settings store of the test's own while the saved file is read.
class SavedFileSession {
public:
    SavedFileSession() {
        mStartedLibrary =
            !QX::GP::isStarted() && QX::GP::init(QX::GP::kLibraryVersion, QX::GP::kLibraryBuild);
        mOwnStore = QX::GP::Registry::instance() == nullptr &&
                    QX::GP::Registry::create("Tessorn 4 Panel Window Test", "Tsn4");
    }
    ~SavedFileSession() {
        if (mOwnStore) QX::GP::Registry::destroy();
        if (mStartedLibrary) QX::GP::exit();
    }
    SavedFileSession(const SavedFileSession&) = delete;
    SavedFileSession& operator=(const SavedFileSession&) = delete;

private:
    bool mStartedLibrary = false;
    bool mOwnStore = false;
};

TEST(ProgramPanelWindow, AClosedPanelWindowKeepsItsPlaceInTheSavedFile) {
    const char* data = std::getenv("TESSORN_TEST_DATA");
    if (!gui::displayAvailable()) GTEST_SKIP() << "needs the run's display";
    if (ProgramPath().empty() || data == nullptr)
        GTEST_SKIP() << "TESSORN_PROGRAM and TESSORN_TEST_DATA name the program and the source tree";
    gui::Watchdog watchdog(300, "program-panel-window");
    const fs::path folder =
        fs::temp_directory_path() / ("tessorn_panel_window_" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string copy = (folder / "moved-panel.ens").string();
    ASSERT_TRUE(CopyFileA(WindowsPath(std::string(data) + "/tests/data/knob-panel.ens").c_str(), copy.c_str(),
                          FALSE));

    {
        RunningProgram run;
        ASSERT_EQ(run.startAndSettle(ProgramPath(), {copy}), "");
        ASSERT_TRUE(run.waitForTitle("Tessorn 4 - moved-panel.ens")) << "the title reads " << run.title();
        HWND panel = nullptr;
        gui::pumpUntil(
            [&] {
                panel = FindMovedPanelWindow(run.main());
                if (panel == nullptr) Sleep(50);
                return panel != nullptr;
            },
            kStepMs);
        ASSERT_NE(panel, nullptr) << "no panel window titled " << kMovedPanelTitle << run.windowList();

        // Moved and sized, then closed with its close box's command.
        ASSERT_TRUE(SetWindowPos(panel, nullptr, kMovedPlace.left, kMovedPlace.top,
                                 kMovedPlace.right - kMovedPlace.left, kMovedPlace.bottom - kMovedPlace.top,
                                 SWP_NOZORDER));
        gui::pumpUntilIdle(50, 500);
        PostMessageA(panel, WM_SYSCOMMAND, SC_CLOSE, 0);
        ASSERT_TRUE(run.waitUntilGone(panel)) << "the panel window did not close" << run.windowList();

        // Saved with Ctrl+S, then quit.
        const FILETIME before = SavedFileTime(copy);
        ASSERT_TRUE(run.toFront(run.main()));
        ASSERT_TRUE(run.pressCtrl('S'));
        const bool saved = gui::pumpUntil(
            [&] {
                const FILETIME now = SavedFileTime(copy);
                if (CompareFileTime(&now, &before) != 0) return true;
                Sleep(100);
                return false;
            },
            kStepMs);
        ASSERT_TRUE(saved) << "Ctrl+S did not write the file" << run.windowList();
        Sleep(500);
        PostMessageA(run.main(), WM_CLOSE, 0, 0);
        EXPECT_EQ(run.waitForEnd(), 0u) << run.windowList();
    }

    SavedFileSession session;
    TessornController controller;
    ASSERT_TRUE(controller.CreateEnsemble());
    TFileName name;
    name.SetPath(TStr(copy.c_str()));
    ASSERT_TRUE(controller.LoadEnsembleFile(name.GetFileName()));
    TSModul* top = controller.GetAttachedEnsemble()->mpTopModule;
    TSModul* instrument = nullptr;
    for (int32_t i = 0; top != nullptr && i < top->mNumChildren; ++i)
        if (top->mppChild[i]->mType == MT_Instrument) instrument = top->mppChild[i];
    ASSERT_NE(instrument, nullptr);
    auto* holder = dynamic_cast<InstrData*>(instrument->mpCtrlData);
    ASSERT_NE(holder, nullptr);
    const PanelProperty* zero = holder->Property(0);
    ASSERT_NE(zero, nullptr);
    EXPECT_TRUE(zero->IsStored());
    EXPECT_EQ(zero->GetPosition(), TPoint(kMovedPlace.left, kMovedPlace.top));
    EXPECT_EQ(zero->GetRect().Width(), kMovedPlace.right - kMovedPlace.left);
    EXPECT_EQ(zero->GetRect().Height(), kMovedPlace.bottom - kMovedPlace.top);
    EXPECT_EQ(zero->GetExtraValue(), 0) << "stored as closed";
    const TWndProperty* opening = OpeningPlacement(*instrument, ModuleWindowKind::kPanel, 0);
    ASSERT_NE(opening, nullptr);
    EXPECT_EQ(opening->GetPosition(), TPoint(kMovedPlace.left, kMovedPlace.top))
        << "where the next opening places it";

    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

} // namespace
