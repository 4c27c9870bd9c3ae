// The display controls as a user meets them: tessorn.exe started with a copy of
// tests/data/display-views.ens (four instruments, each with its panel window open in the saved
// arrangement: an Event Table in its table view, an ADSR envelope in its graph, an XY field fed a
// sine and a cosine at audio rate, a Sampler in its wave view) and a stored audio device. Each panel
// window, brought to the front, shows on the screen what its back buffer holds; the XY field's
// instrument is heard in the null sink as the circle it feeds the field (the sine on the left, the
// cosine on the right); the ensemble saved with Ctrl+S (into the copy, in the test's own folder)
// reads back with its table and its sample.
#include "GuiTest_WIN32.h"
#include "NullSinkRecording_WIN32_test.h"
#include "PanelWindow_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"

#include "GalleryPng_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

// A namespace of its own: the program tests are compiled in batches, beside the other panel tests.
namespace displayviewstest {

using namespace tessorn::testing::program;
namespace fs = std::filesystem;

constexpr char kTitle[] = "Tessorn 4 - display-views.ens";

// The instruments of the ensemble, by the titles of their panel windows.
const char* const kInstruments[] = {"Table", "Envelope", "XY", "Sampler"};

// What the test needs of the run: the display, the recording, the program and the sources.
struct DisplaysRun {
    std::string skip;
    std::string program;
    std::string raw;  // the recording of the null sink
    std::string data; // the source tree
};

DisplaysRun DisplaysPrerequisites() {
    DisplaysRun run;
    const char* raw = std::getenv("TESSORN_NULL_SINK_RAW");
    const char* data = std::getenv("TESSORN_TEST_DATA");
    if (!gui::displayAvailable())
        run.skip = "needs the run's display";
    else if (raw == nullptr)
        run.skip = "runs in the program_display_views step, which plays into the null sink";
    else if (ProgramPath().empty() || data == nullptr)
        run.skip = "TESSORN_PROGRAM and TESSORN_TEST_DATA name the program and the source tree";
    if (!run.skip.empty()) return run;
    run.program = ProgramPath();
    run.data = data;
    run.raw = "Z:" + std::string(raw);
    return run;
}

// The panel window made the active MDI child, above the other panel windows, as a click on its
// title bar makes it.
void Activate(HWND panel) {
    SendMessageA(GetParent(panel), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(panel), 0);
    gui::pumpUntilIdle(50, 1000);
}

// Both channels of the recording from the frame on, as far as the file holds them now: left and
// right of each frame after another.
std::vector<int16_t> FramesFrom(const std::string& path, std::size_t frame) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(0, std::ios::end);
    const std::size_t frames = static_cast<std::size_t>(in.tellg()) / 4;
    std::vector<int16_t> both;
    if (frames <= frame) return both;
    both.resize((frames - frame) * 2);
    in.seekg(static_cast<std::streamoff>(frame * 4));
    in.read(reinterpret_cast<char*>(both.data()), static_cast<std::streamsize>(both.size() * 2));
    both.resize(static_cast<std::size_t>(in.gcount()) / 4 * 2);
    return both;
}

// The file's bytes.
std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ProgramDisplayViews, EachPanelShowsItsBackBufferTheFieldIsFedACircleAndTheSaveKeepsTheData) {
    const DisplaysRun displaysRun = DisplaysPrerequisites();
    if (!displaysRun.skip.empty()) GTEST_SKIP() << displaysRun.skip;
    StoreDevice(-1);
    if (HasFatalFailure()) return;
    gui::Watchdog watchdog(500, "program-display-views");
    const fs::path folder =
        fs::temp_directory_path() / ("tessorn_display_views_" + std::to_string(GetCurrentProcessId()));
    const std::string dumps = (folder / "buffers").string();
    fs::remove_all(folder);
    fs::create_directories(dumps);
    // The program opens (and saves) a copy in the test's folder, never the committed file.
    const fs::path committed = WindowsPath(displaysRun.data + "/tests/data/display-views.ens");
    const fs::path copy = folder / "display-views.ens";
    fs::copy_file(committed, copy);
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", dumps.c_str());

    RunningProgram run;
    const std::string started = run.startAndSettle(displaysRun.program, {copy.string()});
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", nullptr);
    ASSERT_EQ(started, "");
    ASSERT_FALSE(run.deviceDialogShown()) << "the program did not take the stored device";
    ASSERT_TRUE(run.waitForTitle(kTitle)) << "the title reads " << run.title();

    // Every panel window opened with the file; each, at the front, is its back buffer on the screen.
    std::map<std::string, HWND> painters;
    for (const char* instrument : kInstruments) {
        SCOPED_TRACE(instrument);
        const std::string title = std::string(instrument) + " - Panel";
        HWND panel = nullptr;
        gui::pumpUntil(
            [&] {
                panel = FindChildWindow(run.main(), title);
                if (panel == nullptr) Sleep(50);
                return panel != nullptr;
            },
            kStepMs);
        ASSERT_NE(panel, nullptr) << "no panel window titled " << title << run.windowList();
        Activate(panel);
        HWND painter = PaintingWindow(panel, dumps);
        ASSERT_NE(painter, nullptr) << "the panel window wrote no back buffer";
        painters[instrument] = painter;
        gui::Image shot, buffer;
        EXPECT_EQ(ClientWrongPixelsOnceShown(painter, dumps, std::string("program-displays-") + instrument,
                                             &shot, &buffer),
                  0);
        std::string name = instrument;
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (const char* output = std::getenv("TESSORN_GUI_OUTPUT")) {
            EXPECT_TRUE(kgltest::WritePng(std::string("Z:") + output + "/display-views-" + name + ".png",
                                          shot.width, shot.height, shot.pixels));
        }
    }

    // The field's instrument plays from the start: the left channel is the sine and the right the
    // cosine about 0.5, so every frame lies 0.4 of full scale from (0.5, 0.5).
    {
        std::vector<int16_t> frames;
        const bool heard = gui::pumpUntil(
            [&] {
                frames = FramesFrom(displaysRun.raw, 0);
                std::size_t first = 0;
                while (first + 1 < frames.size() && frames[first] < kLoud && frames[first + 1] < kLoud)
                    first += 2;
                // A tenth of a second, after a tenth of a second to settle.
                if (frames.size() >= first + 2 * 8820) {
                    frames.assign(frames.begin() + static_cast<std::ptrdiff_t>(first + 2 * 4410),
                                  frames.begin() + static_cast<std::ptrdiff_t>(first + 2 * 8820));
                    return true;
                }
                Sleep(100);
                return false;
            },
            kStepMs);
        ASSERT_TRUE(heard) << "the field's instrument is not heard";
        double worst = 0.0;
        double left = 1.0, right = 1.0;
        for (std::size_t i = 0; i + 1 < frames.size(); i += 2) {
            const double x = frames[i] / 32768.0;
            const double y = frames[i + 1] / 32768.0;
            const double off = std::fabs(std::hypot(x - 0.5, y - 0.5) - 0.4);
            if (off > worst) {
                worst = off;
                left = x;
                right = y;
            }
        }
        EXPECT_LT(worst, 0.01) << "a frame off the circle: (" << left << ", " << right << ")";
    }

    // Ctrl+S saves the ensemble into the copy it was opened from; the file is written anew, with the
    // table's values and the sample in it.
    const auto before = fs::last_write_time(copy);
    ASSERT_TRUE(run.toFront(run.main()));
    ASSERT_TRUE(run.pressCtrl('S'));
    const bool saved = gui::pumpUntil(
        [&] {
            if (fs::last_write_time(copy) != before) return true;
            Sleep(100);
            return false;
        },
        kStepMs);
    EXPECT_TRUE(saved) << "Ctrl+S wrote nothing" << run.windowList();
    Sleep(500);
    const std::string written = Bytes(copy);
    EXPECT_NE(written.find("display-views.wav"), std::string::npos) << "the sample's name is gone";
    EXPECT_GE(written.size(), Bytes(committed).size() - 1024) << "the sample's data is gone";

    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

} // namespace displayviewstest
