// The program heard: tessorn.exe started with tests/data/sine-note.ens on its command line and a
// stored audio device (the settings that the Audio Setup dialog stores), a note played on it, and
// the note found at its pitch in what the PulseAudio null sink's monitor recorded. The program_sound
// step (ksa/testdata/null_sink_run.py) runs these tests with the recording growing in the file that
// TESSORN_NULL_SINK_RAW names (16-bit stereo at 44100 Hz); without it they skip.
#include "GuiTest_WIN32.h"
#include "RunningProgram_WIN32_test.h"

#include "Events_UIA.h"
#include "tests/data/ToneAnalysis.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace tessorn::testing::program;

constexpr double kRate = 44100.0;
// A sample louder than this belongs to the note (the sine peaks near 20000).
constexpr int kLoud = 1000;
// The part of the note that is analysed: 0.74 s, taken 0.1 s after the note's start (past the
// envelope's attack).
constexpr std::size_t kAnalysed = 32768;
constexpr std::size_t kSettle = 4410;

std::string WindowsPath(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// The recording of the null sink's monitor, which parec extends while the test runs.
class Recording {
public:
    explicit Recording(std::string path) : mPath(std::move(path)) {}

    // The left channel's samples from the frame on, as far as the file holds them now.
    std::vector<int16_t> leftFrom(std::size_t frame) const {
        std::ifstream in(mPath, std::ios::binary);
        in.seekg(0, std::ios::end);
        const std::size_t frames = static_cast<std::size_t>(in.tellg()) / 4;
        std::vector<int16_t> left;
        if (frames <= frame) return left;
        std::vector<int16_t> both((frames - frame) * 2);
        in.seekg(static_cast<std::streamoff>(frame * 4));
        in.read(reinterpret_cast<char*>(both.data()), static_cast<std::streamsize>(both.size() * 2));
        both.resize(static_cast<std::size_t>(in.gcount()) / 2);
        for (std::size_t i = 0; i + 1 < both.size(); i += 2)
            left.push_back(both[i]);
        return left;
    }
    std::size_t frames() const {
        std::ifstream in(mPath, std::ios::binary | std::ios::ate);
        return in ? static_cast<std::size_t>(in.tellg()) / 4 : 0;
    }

private:
    std::string mPath;
};

// The index of the first loud sample, or -1.
long FirstLoud(const std::vector<int16_t>& samples) {
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (std::abs(samples[i]) > kLoud) return static_cast<long>(i);
    return -1;
}

// The device that the program finds stored, as the Audio Setup dialog stores it: the first
// PulseAudio MME device, instrument channels 1 and 2 on its outputs 1 and 2, 50 ms latency.
void StoreDevice() {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Orvane\\Tessorn 4", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::string device = "MME PulseAudio";
    EXPECT_EQ(RegSetValueExA(key, "AB AudioDevice", 0, REG_SZ, reinterpret_cast<const BYTE*>(device.c_str()),
                             static_cast<DWORD>(device.size() + 1)),
              ERROR_SUCCESS);
    const struct {
        const char* name;
        DWORD value;
    } numbers[] = {{"AB OutputChannel 0", 0}, {"AB OutputChannel 1", 1}, {"AB Latency", 50}};
    for (const auto& n : numbers)
        EXPECT_EQ(RegSetValueExA(key, n.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n.value),
                                 sizeof n.value),
                  ERROR_SUCCESS);
    RegCloseKey(key);
}

// Waits until the recording holds the note (a loud sample after the frame) and enough of it to
// analyse; the note's samples from its start, or empty after the step's time.
std::vector<int16_t> WaitForNote(const Recording& recording, std::size_t from) {
    std::vector<int16_t> note;
    gui::pumpUntil(
        [&] {
            const std::vector<int16_t> left = recording.leftFrom(from);
            const long start = FirstLoud(left);
            if (start >= 0 && left.size() - static_cast<std::size_t>(start) >= kSettle + kAnalysed) {
                note.assign(left.begin() + start, left.end());
                return true;
            }
            Sleep(100);
            return false;
        },
        kStepMs);
    return note;
}

// Waits until the last 0.1 s of the recording are quiet.
bool WaitForQuiet(const Recording& recording) {
    return gui::pumpUntil(
        [&] {
            const std::size_t frames = recording.frames();
            const std::vector<int16_t> tail = recording.leftFrom(frames > 4410 ? frames - 4410 : 0);
            if (tail.size() >= 4410 && FirstLoud(tail) < 0) return true;
            Sleep(100);
            return false;
        },
        kStepMs);
}

TEST(ProgramSound, ANoteFromTheComputerKeyboardIsHeardAtItsPitch) {
    if (!gui::displayAvailable()) GTEST_SKIP() << "needs the run's display";
    const char* raw = std::getenv("TESSORN_NULL_SINK_RAW");
    if (raw == nullptr) GTEST_SKIP() << "runs in the program_sound step, which records the null sink";
    const std::string program = ProgramPath();
    ASSERT_FALSE(program.empty()) << "TESSORN_PROGRAM names the program";
    const char* data = std::getenv("TESSORN_TEST_DATA");
    ASSERT_NE(data, nullptr) << "TESSORN_TEST_DATA names the source tree";
    const std::string ensemble = WindowsPath(std::string(data) + "/tests/data/sine-note.ens");
    StoreDevice();
    if (HasFatalFailure()) return;
    const Recording recording("Z:" + std::string(raw));
    gui::Watchdog watchdog(400, "program-sound");

    RunningProgram run;
    ASSERT_EQ(run.startAndSettle(program, {ensemble}), "");
    EXPECT_FALSE(run.deviceDialogShown()) << "the program did not take the stored device";
    ASSERT_TRUE(run.waitForTitle("Tessorn 4 - sine-note.ens")) << run.title();
    ASSERT_TRUE(WaitForQuiet(recording)) << "the sink is not quiet before the note";

    // Q held down plays middle C (note 60) on the keyboard's channel; the note sounds until Q goes up.
    const std::size_t before = recording.frames();
    ASSERT_TRUE(run.toFront(run.main()));
    const gui::Key q{'Q', static_cast<uint16_t>(MapVirtualKeyA('Q', MAPVK_VK_TO_VSC))};
    ASSERT_TRUE(gui::queueKeys({{q, false}}));
    const std::vector<int16_t> note = WaitForNote(recording, before);
    ASSERT_TRUE(gui::queueKeys({{q, true}}));
    ASSERT_FALSE(note.empty()) << "no note in the recording after Q went down";
    const std::vector<int16_t> analysed(note.begin() + kSettle, note.begin() + kSettle + kAnalysed);
    const double frequency = testensembles::StrongestFrequency(analysed, kRate);
    std::printf("the note is heard at %.2f Hz (note 60: %.2f Hz)\n", frequency,
                testensembles::NoteFrequency(60));
    EXPECT_NEAR(frequency, testensembles::NoteFrequency(60), testensembles::NoteFrequency(60) * 0.01);
    EXPECT_TRUE(WaitForQuiet(recording)) << "the note went on after Q went up";

    PostMessageA(run.main(), WM_COMMAND, MAKEWPARAM(QX::UIA::kExitCommandId, 0), 0);
    EXPECT_EQ(run.waitForEnd(), 0u);
}

} // namespace
