// What the program's sound tests share: the recording of the PulseAudio null sink's monitor that
// the test step makes while the test runs (16-bit stereo at 44100 Hz, growing in the file that
// TESSORN_NULL_SINK_RAW names), the device settings the program finds stored, and the waits for a
// note and for quiet in the recording, and the sender into the program's loopback MIDI input.
#pragma once

#include "GuiTest_WIN32.h"
#include "RunningProgram_WIN32_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace tessorn::testing::program {

inline constexpr double kRate = 44100.0;
// A sample louder than this belongs to the note (the sine peaks near 20000).
inline constexpr int kLoud = 1000;
// The part of the note that is analysed: 0.74 s, taken 0.1 s after the note's start (past the
// envelope's attack).
inline constexpr std::size_t kAnalysed = 32768;
inline constexpr std::size_t kSettle = 4410;

inline std::string WindowsPath(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// What a test of a step that records the null sink (tessorn_program_sound_step) needs of the run:
// the display, the recording, the program and the source tree, or why it skips.
struct SinkStepRun {
    std::string skip;     // why the test skips, or empty
    std::string program;  // tessorn.exe, as a Windows path
    std::string ensemble; // the fixture of tests/data the test opens, as a Windows path (or empty)
    std::string raw;      // the recording of the null sink, as a Windows path
    std::string data;     // the source tree
};

// The run of the step named (for the skip's text) with the fixture of tests/data (none: null).
inline SinkStepRun SinkStepPrerequisites(const std::string& step, const char* fixture) {
    SinkStepRun run;
    const char* raw = std::getenv("TESSORN_NULL_SINK_RAW");
    const char* data = std::getenv("TESSORN_TEST_DATA");
    if (!gui::displayAvailable())
        run.skip = "needs the run's display";
    else if (raw == nullptr)
        run.skip = "runs in the " + step + " step, which plays into the null sink";
    else if (ProgramPath().empty() || data == nullptr)
        run.skip = "TESSORN_PROGRAM and TESSORN_TEST_DATA name the program and the source tree";
    if (!run.skip.empty()) return run;
    run.program = ProgramPath();
    run.data = data;
    if (fixture != nullptr) run.ensemble = WindowsPath(std::string(data) + "/tests/data/" + fixture);
    run.raw = "Z:" + std::string(raw);
    return run;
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
inline long FirstLoud(const std::vector<int16_t>& samples) {
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (std::abs(samples[i]) > kLoud) return static_cast<long>(i);
    return -1;
}

// The device that the program finds stored, as the Audio Setup dialog stores it: the first
// PulseAudio MME device, instrument channels 1 and 2 on its outputs 1 and 2, 50 ms latency, and the
// MIDI input port of the index switched on (none: -1).
inline void StoreDevice(int midiInput) {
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
    for (int port = 0; port < 16; ++port) {
        const std::string name = "AB MidiInPort " + std::to_string(port);
        const DWORD on = port == midiInput ? 1 : 0;
        EXPECT_EQ(
            RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on),
            ERROR_SUCCESS);
    }
    for (const auto& n : numbers)
        EXPECT_EQ(RegSetValueExA(key, n.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n.value),
                                 sizeof n.value),
                  ERROR_SUCCESS);
    RegCloseKey(key);
}

// Waits until the recording holds the note (a loud sample after the frame) and enough of it to
// analyse; the note's samples from its start, or empty after the step's time.
inline std::vector<int16_t> WaitForNote(const Recording& recording, std::size_t from) {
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
inline bool WaitForQuiet(const Recording& recording) {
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

// Sends short messages into the loopback MIDI input's mailslot, as another program (a sequencer, a
// virtual keyboard) does.
class LoopbackSender {
public:
    explicit LoopbackSender(const std::string& slot) : mPath("\\\\.\\mailslot\\" + slot) {}
    ~LoopbackSender() {
        if (mSlot != INVALID_HANDLE_VALUE) CloseHandle(mSlot);
    }
    // Waits until the program has opened the port (the mailslot exists).
    bool waitForPort() {
        return gui::pumpUntil(
            [&] {
                mSlot = CreateFileA(mPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
                if (mSlot != INVALID_HANDLE_VALUE) return true;
                Sleep(100);
                return false;
            },
            kStepMs);
    }
    bool send(uint8_t status, uint8_t data1, uint8_t data2) {
        const uint8_t bytes[4] = {status, data1, data2, 0};
        DWORD written = 0;
        return WriteFile(mSlot, bytes, sizeof bytes, &written, nullptr) && written == sizeof bytes;
    }

private:
    std::string mPath;
    HANDLE mSlot = INVALID_HANDLE_VALUE;
};

} // namespace tessorn::testing::program
