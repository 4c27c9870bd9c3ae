// The instrument header as a user meets it: tessorn.exe started with a copy of
// tests/data/instrument-header.ens (the "Header" instrument's panel window open, its box wide enough
// for every group of the header bar). The header on the screen equals the panel's back buffer and
// the picture kept in tests/data; the voice field, clicked, selected by a double click, typed "2"
// and entered, shows 2 and makes a step (the title gets " *"); Ctrl+Z brings the voice count back
// and the title without " *". A note-on through the program's loopback MIDI input lights the
// header's MIDI lamp, which goes out again after the notes. The program_instrument_header step runs
// them while the program plays into the PulseAudio null sink (MIDI input is taken by the running
// audio engine).
#include "GuiTest_WIN32.h"
#include "NullSinkRecording_WIN32_test.h"
#include "PanelWindow_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Named: the test programs compile their files together.
namespace instrumentheadertest {

using namespace tessorn::testing::program;
namespace fs = std::filesystem;

constexpr char kPanelTitle[] = "Header - Panel";
// The header bar in the panel window's client area: the box's top-left corner and the bar's size.
constexpr POINT kBox = {4, 4};
constexpr int kHeaderWidth = 519;
constexpr int kHeaderHeight = 23;
// The middle of the voice field (form rectangle 347, 7, 370, 16).
constexpr POINT kVoicesField = {kBox.x + 358, kBox.y + 11};

// The voices group of the header (form columns 313 to 459): the name changes its font when the
// header's step selects the instrument, the group only with the counts.
constexpr int kVoicesLeft = 313;
constexpr int kVoicesRight = 459;

// The columns left..right of the header bar; the whole bar by default.
gui::Image HeaderOf(const gui::Image& panel, int left = 0, int right = kHeaderWidth) {
    gui::Image header;
    header.width = right - left;
    header.height = kHeaderHeight;
    if (panel.width < kBox.x + kHeaderWidth || panel.height < kBox.y + kHeaderHeight) return {};
    for (int y = 0; y < kHeaderHeight; ++y)
        for (int x = left; x < right; ++x)
            header.pixels.push_back(panel.at(kBox.x + x, kBox.y + y));
    return header;
}

gui::Image VoicesOf(const gui::Image& panel) {
    return HeaderOf(panel, kVoicesLeft, kVoicesRight);
}

// The painter's screen once it equals its back buffer; empty when it never did.
gui::Image Shown(HWND painter, const std::string& dumps, const std::string& name) {
    gui::Image shot, buffer;
    if (ClientWrongPixelsOnceShown(painter, dumps, name, &shot, &buffer) != 0) return {};
    return shot;
}

// The voices group once the screen shows it different from (or equal to) the picture.
gui::Image VoicesWhen(HWND painter, const std::string& dumps, const std::string& name,
                      const gui::Image& other, bool equal) {
    gui::Image header;
    gui::pumpUntil(
        [&] {
            header = VoicesOf(Shown(painter, dumps, name));
            const bool reached = !header.pixels.empty() && (header.pixels == other.pixels) == equal;
            if (!reached) Sleep(100);
            return reached;
        },
        kStepMs);
    return header;
}

constexpr char kTitle[] = "Tessorn 4 - instrument-header.ens";

// The program started with a copy of the fixture in a folder of the test's own, its panel window
// sized as the user sizes it to show the whole box.
class HeaderRun {
public:
    HeaderRun() {
        folder = fs::temp_directory_path() /
                 ("tessorn_instrument_header_" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(folder);
        fs::create_directories(folder / "dumps");
        dumps = (folder / "dumps").string();
    }
    ~HeaderRun() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    // What went wrong, or empty once the panel window paints.
    std::string start(const std::string& data) {
        const std::string copy = (folder / "instrument-header.ens").string();
        if (!CopyFileA(WindowsPath(data + "/tests/data/instrument-header.ens").c_str(), copy.c_str(), FALSE))
            return "the fixture could not be copied";
        SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", dumps.c_str());
        const std::string started = run.startAndSettle(ProgramPath(), {copy});
        SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", nullptr);
        if (!started.empty()) return started;
        if (!run.waitForTitle(kTitle)) return "the title reads " + run.title();
        HWND panel = WaitForChildWindow(run.main(), kPanelTitle);
        if (panel == nullptr) return std::string("no panel window titled ") + kPanelTitle + run.windowList();
        // Wide enough for the whole box, as the user sizes it.
        if (!SetWindowPos(panel, nullptr, 0, 0, 640, 320, SWP_NOMOVE | SWP_NOZORDER))
            return "the panel window could not be sized";
        gui::pumpUntilIdle(50, 500);
        painter = PaintingWindow(panel, dumps);
        return painter != nullptr ? std::string() : "the panel window wrote no back buffer";
    }
    // Quits; a document still changed would ask first, and is not saved.
    void quit() {
        const bool changed = run.title() != kTitle;
        PostMessageA(run.main(), WM_CLOSE, 0, 0);
        if (HWND box = changed ? run.waitForDialog("Tessorn 4") : nullptr) {
            run.toFront(box);
            run.pressKey('N');
        }
        EXPECT_EQ(run.waitForEnd(), 0u) << run.windowList();
    }

    fs::path folder;
    std::string dumps;
    RunningProgram run;
    HWND painter = nullptr;
};

TEST(ProgramInstrumentHeader, TheVoiceFieldMakesAVoiceNumberStep) {
    const char* data = std::getenv("TESSORN_TEST_DATA");
    if (!gui::displayAvailable()) GTEST_SKIP() << "needs the run's display";
    if (ProgramPath().empty() || data == nullptr)
        GTEST_SKIP() << "TESSORN_PROGRAM and TESSORN_TEST_DATA name the program and the source tree";
    gui::Watchdog watchdog(300, "program-instrument-header");
    HeaderRun program;
    ASSERT_EQ(program.start(data), "");
    RunningProgram& run = program.run;
    HWND painter = program.painter;
    const std::string& dumps = program.dumps;
    const std::string title = kTitle;

    // The header as drawn: the screen is the back buffer, the back buffer the kept picture.
    const gui::Image opened = Shown(painter, dumps, "instrument-header-opened");
    ASSERT_FALSE(opened.pixels.empty()) << "the screen never showed the back buffer";
    const gui::Image header = HeaderOf(opened);
    ASSERT_FALSE(header.pixels.empty()) << "the panel is smaller than the header";
    ExpectKeptPicture(data, header, "instrument-header.png");

    // The voice field: typed 2 and entered.
    ASSERT_TRUE(run.toFront(run.main()));
    ASSERT_TRUE(gui::clickClient(painter, kVoicesField.x, kVoicesField.y));
    gui::pumpUntilIdle(100, 1000);
    ASSERT_TRUE(gui::pointClient(painter, kVoicesField.x, kVoicesField.y) && gui::sendLeftClicks(2));
    gui::pumpUntilIdle(100, 1000);
    ASSERT_TRUE(run.pressKey('2') && run.pressKey(VK_RETURN));
    EXPECT_TRUE(run.waitForTitle(title + " *")) << "no step: the title reads " << run.title();
    const gui::Image voices = VoicesOf(opened);
    const gui::Image two = VoicesWhen(painter, dumps, "instrument-header-two", voices, false);
    EXPECT_NE(two.pixels, voices.pixels) << "the voice field did not change";
    if (const char* output = std::getenv("TESSORN_GUI_OUTPUT"))
        kgltest::WritePng(std::string("Z:") + output + "/instrument-header-two.png", two.width, two.height,
                          two.pixels);

    // Ctrl+Z: the voice count as it was, the file unchanged again.
    ASSERT_TRUE(run.toFront(run.main()) && run.pressCtrl('Z'));
    EXPECT_TRUE(run.waitForTitle(title)) << "Ctrl+Z left the title " << run.title();
    const gui::Image undone = VoicesWhen(painter, dumps, "instrument-header-undone", voices, true);
    EXPECT_EQ(undone.pixels, voices.pixels) << "Ctrl+Z did not bring the voice count back";

    program.quit();
}

// The name, lamp and channel part of the header (left of the voices group) once the screen shows
// it different from (or equal to) the picture's. With a sender, MIDI keeps arriving meanwhile (a
// modulation wheel message each look): the lamp stays lit only a few timer ticks after the last
// input, shorter than a look at the screen may take.
gui::Image LampPartWhen(const HeaderRun& header, const std::string& name, const gui::Image& other, bool equal,
                        LoopbackSender* sender = nullptr) {
    gui::Image part;
    gui::pumpUntil(
        [&] {
            if (sender != nullptr) sender->send(0xB0, 1, 0);
            part = HeaderOf(Shown(header.painter, header.dumps, name), 0, kVoicesLeft);
            const bool reached = !part.pixels.empty() && (part.pixels == other.pixels) == equal;
            if (!reached) Sleep(50);
            return reached;
        },
        kStepMs);
    return part;
}

TEST(ProgramInstrumentHeader, TheMidiLampLightsWhenANoteArrivesAndGoesOutAfterIt) {
    const SinkStepRun sound = SinkStepPrerequisites("program_instrument_header", nullptr);
    if (!sound.skip.empty()) GTEST_SKIP() << sound.skip;
    gui::Watchdog watchdog(300, "program-instrument-header-midi");
    // The loopback input follows the machine's MIDI inputs (none under Wine here) and is the stored one.
    const std::string slot = "Tessorn Instrument Header Test";
    ASSERT_TRUE(SetEnvironmentVariableA("TESSORN_MIDI_LOOPBACK", slot.c_str()));
    StoreDevice(static_cast<int>(midiInGetNumDevs()));
    if (HasFatalFailure()) return;
    HeaderRun header;
    const std::string started = header.start(sound.data);
    SetEnvironmentVariableA("TESSORN_MIDI_LOOPBACK", nullptr);
    ASSERT_EQ(started, "");
    LoopbackSender sender(slot);
    ASSERT_TRUE(sender.waitForPort()) << "the program did not open the loopback MIDI input";

    const gui::Image opened = Shown(header.painter, header.dumps, "instrument-header-midi-opened");
    const gui::Image dark = HeaderOf(opened, 0, kVoicesLeft);
    ASSERT_FALSE(dark.pixels.empty()) << "the screen never showed the back buffer";

    // Middle C on channel 1, the instrument's channel: it sounds, and the lamp lights.
    const Recording recording(sound.raw);
    const std::size_t before = recording.frames();
    ASSERT_TRUE(sender.send(0x90, 60, 100));
    const gui::Image lit = LampPartWhen(header, "instrument-header-midi-lit", dark, false, &sender);
    EXPECT_FALSE(WaitForNote(recording, before).empty()) << "the note was not heard";
    EXPECT_NE(lit.pixels, dark.pixels) << "the lamp did not light on the note-on";
    if (const char* output = std::getenv("TESSORN_GUI_OUTPUT")) {
        kgltest::WritePng(std::string("Z:") + output + "/instrument-header-midi-lit.png", lit.width,
                          lit.height, lit.pixels);
        kgltest::WritePng(std::string("Z:") + output + "/instrument-header-midi-dark.png", dark.width,
                          dark.height, dark.pixels);
    }
    // After the note-off and a few timer ticks the lamp is out again: the header as it opened.
    ASSERT_TRUE(sender.send(0x80, 60, 0));
    EXPECT_EQ(LampPartWhen(header, "instrument-header-midi-out", dark, true).pixels, dark.pixels)
        << "the lamp stayed lit after the notes";
    header.quit();
}

} // namespace instrumentheadertest
