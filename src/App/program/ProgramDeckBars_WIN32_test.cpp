// The player and recorder bars as a user meets them: tessorn.exe started with
// tests/data/deck-bars.ens (an Audio In module wired to the Audio Out), Ctrl+F2 shows the "Player"
// bar, whose screen equals its back buffer; its "..." switch opens the file dialog, which takes
// tests/data/display-views.wav (sox's half second of a 441 Hz sine) by keys; Play puts the tone into
// the null sink's recording at its pitch. Ctrl+F3 shows the "Recorder" bar, equal to its back buffer
// too, and dragged by its background moves down; Rec and Pause before Play and Stop after it leave a WAV file
// holding at least the half second. With the player's Loop on, Play plays the half second again and
// again until Stop.
#include "BackBufferDump_KGL.h"
#include "GuiTest_WIN32.h"
#include "NullSinkRecording_WIN32_test.h"
#include "PanelWindow_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"

#include "Events_UIA.h"
#include "tests/data/ToneAnalysis.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Named: the test programs compile their files together.
namespace deckbarstest {

using namespace tessorn::testing::program;
namespace fs = std::filesystem;

constexpr char kTitle[] = "Tessorn 4 - deck-bars.ens";
// Form 2: the middles of "...", Play and Stop; form 3: of Rec and Stop.
constexpr POINT kPlayerChoose = {47, 12}, kPlayerPlay = {24, 32}, kPlayerStop = {112, 32},
                kPlayerLoop = {156, 32};
constexpr POINT kRecorderRecord = {22, 52}, kRecorderPause = {125, 52}, kRecorderStop = {161, 52};
// A point of form 3's background, and how far down the recorder bar is dragged from it.
constexpr POINT kRecorderBackground = {100, 63};
constexpr int kRecorderDrop = 160;
// Of the half-second tone: the part analysed, after its start.
constexpr std::size_t kToneSkip = 2205, kToneAnalysed = 16384;
// Looped, the tone still sounds in the quarter second that begins a second after its start.
constexpr std::size_t kLoopedFrom = 44100, kLoopedFrames = 11025;

void StoreFolder(const char* name, const std::string& folder) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Orvane\\Tessorn 4", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::string value = folder + "\\";
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
}

// The process's visible top-level window with the title; null after the step's time.
HWND WaitForWindow(RunningProgram& run, const std::string& title) {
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

// The main window in front, then Ctrl and the function key: the bar of the title, shown.
HWND ShowBar(RunningProgram& run, uint16_t key, const char* title) {
    if (!run.toFront(run.main()) || !run.pressChord({VK_CONTROL}, key)) return nullptr;
    return WaitForWindow(run, title);
}

// The bar brought above the main window first (Wine without a window manager raises an activated
// main window above the windows it owns), then the left button at the point.
bool Click(RunningProgram& run, HWND window, POINT at) {
    const bool clicked = run.toFront(window) && gui::pointClient(window, at.x, at.y) &&
                         gui::sendLeftButton(true) && gui::sendLeftButton(false);
    gui::pumpUntilIdle(50, 1000);
    return clicked;
}

// A drag with the left button from the window's client point by (dx, dy) on the screen: the
// points are the screen's, so that a window moving under the pointer does not move the path.
bool DragOnScreen(RunningProgram& run, HWND window, POINT from, int dx, int dy) {
    POINT start = from;
    if (!run.toFront(window) || !ClientToScreen(window, &start)) return false;
    HWND screen = GetDesktopWindow();
    if (!gui::pointClient(screen, start.x, start.y)) return false;
    gui::pumpUntilIdle(100, 500);
    Sleep(300);
    if (!gui::pointClient(screen, start.x, start.y) || !gui::sendLeftButton(true)) return false;
    gui::pumpUntilIdle(50, 500);
    const int steps = 20;
    for (int i = 1; i <= steps; ++i) {
        if (!gui::pointClient(screen, start.x + dx * i / steps, start.y + dy * i / steps)) return false;
        Sleep(20);
    }
    gui::pumpUntilIdle(50, 500);
    const bool released = gui::sendLeftButton(false);
    gui::pumpUntilIdle(100, 1000);
    return released;
}

// The data chunk's size of a WAV file (0 when it has none).
uint32_t WavDataBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char header[12] = {};
    if (!in.read(header, sizeof header) || std::string(header, 4) != "RIFF") return 0;
    char chunk[8] = {};
    while (in.read(chunk, sizeof chunk)) {
        uint32_t size = 0;
        std::memcpy(&size, chunk + 4, sizeof size);
        if (std::string(chunk, 4) == "data") return size;
        in.seekg(size + (size & 1u), std::ios::cur);
    }
    return 0;
}

// Of the recording from the frame on: the share of loud samples in the quarter second that begins
// a second after the first loud one, once the recording holds it (-1 after the step's time).
double LoudShareAfterASecond(const Recording& recording, std::size_t from) {
    double share = -1.0;
    gui::pumpUntil(
        [&] {
            const std::vector<int16_t> left = recording.leftFrom(from);
            const long start = FirstLoud(left);
            const std::size_t end = static_cast<std::size_t>(start) + kLoopedFrom + kLoopedFrames;
            if (start < 0 || left.size() < end) {
                Sleep(100);
                return false;
            }
            std::size_t loud = 0;
            for (std::size_t i = end - kLoopedFrames; i < end; ++i)
                loud += std::abs(left[i]) > kLoud;
            share = static_cast<double>(loud) / kLoopedFrames;
            return true;
        },
        kStepMs);
    return share;
}

// Play on the player bar, then the analysed part of the tone it put into the recording (empty
// after the step's time).
std::vector<int16_t> PlayAndHear(RunningProgram& run, HWND player, const Recording& recording) {
    const std::size_t before = recording.frames();
    if (!Click(run, player, kPlayerPlay)) return {};
    std::vector<int16_t> tone;
    gui::pumpUntil(
        [&] {
            const std::vector<int16_t> left = recording.leftFrom(before);
            const long start = FirstLoud(left);
            if (start >= 0 && left.size() - static_cast<std::size_t>(start) >= kToneSkip + kToneAnalysed) {
                const auto from = left.begin() + start + static_cast<long>(kToneSkip);
                tone.assign(from, from + static_cast<long>(kToneAnalysed));
                return true;
            }
            Sleep(100);
            return false;
        },
        kStepMs);
    return tone;
}

TEST(ProgramDeckBars, ThePlayerPlaysAChosenFileAndTheRecorderRecordsIt) {
    const SinkStepRun sinkRun = SinkStepPrerequisites("program_deck_bars", "deck-bars.ens");
    if (!sinkRun.skip.empty()) GTEST_SKIP() << sinkRun.skip;
    StoreDevice(-1);
    if (HasFatalFailure()) return;
    gui::Watchdog watchdog(500, "program-deck-bars");
    const fs::path folder =
        fs::temp_directory_path() / ("tessorn_deck_bars_" + std::to_string(GetCurrentProcessId()));
    const std::string dumps = (folder / "buffers").string();
    const fs::path records = folder / "records";
    fs::remove_all(folder);
    fs::create_directories(dumps);
    fs::create_directories(records);
    StoreFolder("AudioWorkDir", records.string());
    if (HasFatalFailure()) return;
    const Recording recording(sinkRun.raw);

    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", dumps.c_str());
    RunningProgram run;
    const std::string started = run.startAndSettle(sinkRun.program, {sinkRun.ensemble});
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", nullptr);
    ASSERT_EQ(started, "");
    ASSERT_TRUE(run.waitForTitle(kTitle)) << "the title reads " << run.title();

    // Ctrl+F2: the player bar, as its back buffer shows it.
    HWND player = ShowBar(run, VK_F2, "Player");
    ASSERT_NE(player, nullptr) << "Ctrl+F2 showed no player bar" << run.windowList();
    gui::Image shot, buffer;
    EXPECT_EQ(ClientWrongPixelsOnceShown(player, dumps, "program-player-bar", &shot, &buffer), 0)
        << "the player bar's screen differs from its back buffer";

    // "..." opens the file dialog; the sample's path and Enter choose it.
    ASSERT_TRUE(Click(run, player, kPlayerChoose));
    HWND dialog = WaitForWindow(run, "Select an Audio File...");
    ASSERT_NE(dialog, nullptr) << "no open dialog" << run.windowList();
    run.toFront(dialog);
    ASSERT_TRUE(gui::typeText(WindowsPath(sinkRun.data + "/tests/data/display-views.wav")) &&
                run.pressKey(VK_RETURN));
    ASSERT_TRUE(run.waitUntilGone(dialog)) << "the open dialog stayed" << run.windowList();
    ASSERT_TRUE(WaitForQuiet(recording)) << "the sink is not quiet before Play";

    // Ctrl+F3: the recorder bar, as its back buffer shows it; Rec.
    HWND recorder = ShowBar(run, VK_F3, "Recorder");
    ASSERT_NE(recorder, nullptr) << "Ctrl+F3 showed no recorder bar" << run.windowList();
    EXPECT_EQ(ClientWrongPixelsOnceShown(recorder, dumps, "program-recorder-bar", &shot, &buffer), 0)
        << "the recorder bar's screen differs from its back buffer";
    // Both bars open at one place: the recorder is dragged by its background below the player.
    RECT placed{};
    GetWindowRect(recorder, &placed);
    ASSERT_TRUE(DragOnScreen(run, recorder, kRecorderBackground, 0, kRecorderDrop));
    RECT moved{};
    GetWindowRect(recorder, &moved);
    EXPECT_NEAR(moved.top - placed.top, kRecorderDrop, 4) << "the drag did not move the recorder bar";
    EXPECT_NEAR(moved.left - placed.left, 0, 4) << "the drag moved the recorder bar sideways";
    ASSERT_TRUE(Click(run, recorder, kRecorderRecord));
    gui::pumpUntilIdle(100, 2000);
    for (HWND window : run.windows())
        EXPECT_NE(ClassOf(window), "#32770") << "Rec showed a message: " << RunningProgram::MessageOf(window);
    // Rec arms the recorder; Pause starts the armed recording.
    ASSERT_TRUE(Click(run, recorder, kRecorderPause));

    // Play: the half-second tone, at its pitch; the recorder's Stop then ends the file.
    ASSERT_TRUE(WaitForQuiet(recording)) << "the sink is not quiet before Play";
    const std::vector<int16_t> tone = PlayAndHear(run, player, recording);
    ASSERT_FALSE(tone.empty()) << "Play put nothing into the recording" << run.windowList();
    const double frequency = testensembles::StrongestFrequency(tone, kRate);
    std::printf("the player is heard at %.2f Hz\n", frequency);
    EXPECT_NEAR(frequency, 441.0, 4.41);
    ASSERT_TRUE(WaitForQuiet(recording)) << "the player went on after its file's end";
    ASSERT_TRUE(Click(run, recorder, kRecorderStop));
    const fs::path file = records / "untitled Audiofile.wav";
    EXPECT_TRUE(gui::pumpUntil(
        [&] {
            if (WavDataBytes(file) >= 22050u * 2u) return true;
            Sleep(100);
            return false;
        },
        kStepMs))
        << "the recorder wrote less than the half second played into " << file.string();
    std::printf("the recorder wrote %u bytes of samples\n", static_cast<unsigned>(WavDataBytes(file)));

    // Loop on, then Play: the half second comes again after its end, until Stop ends it.
    ASSERT_TRUE(Click(run, player, kPlayerLoop));
    ASSERT_TRUE(WaitForQuiet(recording)) << "the sink is not quiet before the looped Play";
    const std::size_t loopFrom = recording.frames();
    ASSERT_TRUE(Click(run, player, kPlayerPlay));
    const double share = LoudShareAfterASecond(recording, loopFrom);
    std::printf("looped, %.0f %% of the quarter second after a second is the tone\n", share * 100.0);
    EXPECT_GT(share, 0.5) << "the half second was not played again with Loop on";
    ASSERT_TRUE(Click(run, player, kPlayerStop));
    EXPECT_TRUE(WaitForQuiet(recording)) << "Stop did not end the looped playing";

    PostMessageA(run.main(), WM_COMMAND, MAKEWPARAM(QX::UIA::kExitCommandId, 0), 0);
    run.waitForEnd();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

} // namespace deckbarstest
