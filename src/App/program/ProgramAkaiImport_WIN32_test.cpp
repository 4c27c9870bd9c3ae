// The Akai import as a user meets it: tessorn.exe started with tests/data/display-views.ens (its
// "Sampler" panel window open) while TESSORN_AKAI_IMAGE names an Akai medium written by the test.
// A right press on the sampler's view opens its menu; "AKAI Import" opens the "Import" dialog,
// which lists the image's drive, partition "A", the volume and its programs; the screen shows the
// dialog's back buffer; "Load Prg as Map" writes the program's samples as WAV files into the
// "AkaiPath" folder (testdata/check_akai_wavs.py reads them with sox afterwards), the second
// program chosen in its list as well. Without an Akai medium the same command shows "Error - Can not access
// AKAI CD!". The map editor's "Akai Import" fills the editor's map the same way; the matrix page then
// shows the imported zone. Started with tests/data/map-editor.ens (its sampler wired to the keys and
// to the Audio Out; display-views.ens's "XY" instrument plays into the sink all the time), the
// editor's import of a sine program makes Q and W of the computer keyboard play the imported sample
// at keys 60 and 62; the check script finds each pitch in the null sink's recording.
#include "AkaiTestImage_test.h"
#include "BackBufferDump_KGL.h"
#include "GuiTest_WIN32.h"
#include "NullSinkRecording_WIN32_test.h"
#include "PanelWindow_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The matrix page cut out of the map editor's picture (ProgramMapMatrix_WIN32_test.cpp).
namespace mapmatrixtest {
bool PageOf(const tessorn::testing::gui::Image& shot, tessorn::testing::gui::Image* page, POINT* origin);
} // namespace mapmatrixtest

// Named: the test programs compile their files together.
namespace akaiimporttest {

using namespace tessorn::testing::program;
namespace fs = std::filesystem;

constexpr char kTitle[] = "Tessorn 4 - display-views.ens";
constexpr char kPanelTitle[] = "Sampler - Panel";
// The middle of the sampler's wave view in the client area of the window that paints the panel.
constexpr POINT kSamplerView = {110, 94};
// Form 107: the middle of "Load Prg as Map" and of the program list's second row.
constexpr POINT kLoadProgram = {166, 332};
constexpr POINT kSecondProgram = {338, 60 + 16 + 16 + 8};
constexpr int kAkaiImportUps = 2, kOpenMapEditorUps = 6;
// The map editor: the header's edit menu (form 16, control 2) and page switch (control 30).
constexpr char kEditorTitle[] = "Sample Map Editor";
constexpr POINT kEditorEditMenu = {141, 42};
// The edit menu's last row ("Akai Import") once the menu is open (its rows are 11.75 pixels high
// from 39).
constexpr POINT kEditorAkaiImport = {86, 174};
constexpr POINT kEditorPageSwitch = {418, 42};

// The medium: a volume "PIANOS" whose program "GRAND" plays the stereo pair "GRAND C3  -L" and
// "GRAND C3  -R" (44100 Hz) over every key and whose program "BELL" plays the mono "BELL" (22050 Hz).
std::vector<akaitest::Volume> Medium() {
    using namespace akaitest;
    Volume volume;
    volume.name = "PIANOS";
    std::vector<int16_t> tone(44100);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>((i / 50) % 2 == 0 ? 12000 : -12000); // 441 Hz
    Sample bell{"BELL", tone};
    bell.rate = 22050;
    bell.rateFlag = 0;
    volume.samples = {{"GRAND C3  -L", tone}, {"GRAND C3  -R", tone}, bell};
    volume.programs = {{"GRAND", {{0, 127, 0, 0, {{"GRAND C3  -L"}, {"GRAND C3  -R"}}}}},
                       {"BELL", {{0, 127, 0, 0, {{"BELL"}}}}}};
    return {volume};
}

void StoreSetting(const char* name, const std::string& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Orvane\\Tessorn 4", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
}

// Whether a popup menu (window class "#32768") of the process is shown.
bool MenuShown(const RunningProgram& run) {
    for (HWND window : run.windows())
        if (ClassOf(window) == "#32768") return true;
    return false;
}

// An item of the sampler's menu chosen through real input: the right button on the view, then the
// item by its keys, counted up from the last item ("Properties"; the structure's line is passed
// over): "AKAI Import" two up, "Open Map Editor" six up.
::testing::AssertionResult ChooseSamplerMenuItem(RunningProgram& run, HWND painter, int upsFromLast) {
    // The panel window above the other panel windows, as a click on its title bar makes it.
    for (HWND panel = painter; panel != nullptr; panel = GetParent(panel))
        if (TitleOf(panel) == kPanelTitle) {
            SendMessageA(GetParent(panel), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(panel), 0);
            break;
        }
    gui::pumpUntilIdle(50, 1000);
    if (!run.toFront(run.main()) || !gui::pointClient(painter, kSamplerView.x, kSamplerView.y) ||
        !gui::sendRightButton(true) || !gui::sendRightButton(false))
        return ::testing::AssertionFailure() << "the right button did not reach the panel";
    const bool menu = gui::pumpUntil(
        [&] {
            if (MenuShown(run)) return true;
            Sleep(50);
            return false;
        },
        kStepMs);
    if (!menu) return ::testing::AssertionFailure() << "no menu came up" << run.windowList();
    bool keys = run.pressKey(VK_END);
    for (int i = 0; i < upsFromLast; ++i)
        keys = keys && run.pressKey(VK_UP);
    if (!keys || !run.pressKey(VK_RETURN))
        return ::testing::AssertionFailure() << "the keys did not reach the menu";
    return ::testing::AssertionSuccess();
}

// The process's visible top-level window with the title, once it takes input; null after the
// step's time.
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

bool WaitForFile(const fs::path& file) {
    return gui::pumpUntil(
        [&] {
            if (fs::exists(file) && fs::file_size(file) > 44) return true;
            Sleep(100);
            return false;
        },
        kStepMs);
}

// The panel window's painter once the program runs with the ensemble.
HWND SamplerPainter(RunningProgram& run, const std::string& dumps) {
    HWND panel = nullptr;
    gui::pumpUntil(
        [&] {
            panel = FindChildWindow(run.main(), kPanelTitle);
            if (panel == nullptr) Sleep(50);
            return panel != nullptr;
        },
        kStepMs);
    return panel != nullptr ? PaintingWindow(panel, dumps) : nullptr;
}

TEST(ProgramAkaiImport, TheSamplersAkaiImportLoadsProgramsOfTheMediumAsWavFiles) {
    const SinkStepRun sinkRun = SinkStepPrerequisites("program_akai_import", "display-views.ens");
    if (!sinkRun.skip.empty()) GTEST_SKIP() << sinkRun.skip;
    StoreDevice(-1);
    if (HasFatalFailure()) return;
    gui::Watchdog watchdog(500, "program-akai-import");
    // The WAV files go beside the recording, where the check script finds them.
    const fs::path wavs = fs::path(sinkRun.raw).parent_path() / "akai";
    const fs::path folder =
        fs::temp_directory_path() / ("tessorn_akai_program_" + std::to_string(GetCurrentProcessId()));
    const std::string dumps = (folder / "buffers").string();
    fs::remove_all(folder);
    fs::remove_all(wavs);
    fs::create_directories(dumps);
    fs::create_directories(wavs);
    const fs::path image = folder / "medium.img";
    {
        const std::vector<uint8_t> bytes = akaitest::Image(Medium());
        std::ofstream(image, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    StoreSetting("AkaiPath", wavs.string() + "\\");
    if (HasFatalFailure()) return;
    SetEnvironmentVariableA("TESSORN_AKAI_IMAGE", image.string().c_str());
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", dumps.c_str());
    RunningProgram run;
    const std::string started = run.startAndSettle(sinkRun.program, {sinkRun.ensemble});
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", nullptr);
    SetEnvironmentVariableA("TESSORN_AKAI_IMAGE", nullptr);
    ASSERT_EQ(started, "");
    ASSERT_TRUE(run.waitForTitle(kTitle)) << "the title reads " << run.title();
    HWND painter = SamplerPainter(run, dumps);
    ASSERT_NE(painter, nullptr) << "no painted panel window titled " << kPanelTitle << run.windowList();

    ASSERT_TRUE(ChooseSamplerMenuItem(run, painter, kAkaiImportUps));
    HWND dialog = WaitForWindow(run, "Import");
    ASSERT_NE(dialog, nullptr) << "no dialog titled Import" << run.windowList();
    HWND page = PaintingWindow(dialog, dumps);
    ASSERT_NE(page, nullptr) << "the dialog wrote no back buffer";
    gui::Image shot, buffer;
    EXPECT_EQ(ClientWrongPixelsOnceShown(page, dumps, "program-akai-import", &shot, &buffer), 0)
        << "the Import dialog's screen differs from its back buffer";

    // The first program is chosen on opening: its pair becomes one stereo sample file.
    ASSERT_TRUE(gui::pointClient(page, kLoadProgram.x, kLoadProgram.y) && gui::sendLeftButton(true) &&
                gui::sendLeftButton(false));
    EXPECT_TRUE(WaitForFile(wavs / "GRAND_C3__.wav")) << "no WAV of the stereo pair in " << wavs.string();
    // The second program chosen in its list, then loaded.
    ASSERT_TRUE(gui::pointClient(page, kSecondProgram.x, kSecondProgram.y) && gui::sendLeftButton(true) &&
                gui::sendLeftButton(false));
    gui::pumpUntilIdle(50, 1000);
    ASSERT_TRUE(gui::pointClient(page, kLoadProgram.x, kLoadProgram.y) && gui::sendLeftButton(true) &&
                gui::sendLeftButton(false));
    EXPECT_TRUE(WaitForFile(wavs / "BELL.wav")) << "no WAV of the second program in " << wavs.string();
    PostMessageA(dialog, WM_CLOSE, 0, 0);
    ASSERT_TRUE(run.waitUntilGone(dialog));

    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// The map editor's "Akai Import": "Open Map Editor" of the sampler's menu opens the editor on the
// sampler, the last row of the header's edit menu opens "Import", "Load Prg as Map" fills the map
// with the first program's stereo pair; the matrix page shows the imported zone over every key
// (tests/data/map-akai-matrix.png).
TEST(ProgramAkaiImport, TheMapEditorsAkaiImportFillsTheMapOfItsMatrixPage) {
    const SinkStepRun sinkRun = SinkStepPrerequisites("program_akai_import", "display-views.ens");
    if (!sinkRun.skip.empty()) GTEST_SKIP() << sinkRun.skip;
    StoreDevice(-1);
    if (HasFatalFailure()) return;
    gui::Watchdog watchdog(500, "program-akai-map-editor");
    const fs::path wavs = fs::path(sinkRun.raw).parent_path() / "akai-editor";
    const fs::path folder =
        fs::temp_directory_path() / ("tessorn_akai_editor_" + std::to_string(GetCurrentProcessId()));
    const std::string dumps = (folder / "buffers").string();
    fs::remove_all(folder);
    fs::remove_all(wavs);
    fs::create_directories(dumps);
    fs::create_directories(wavs);
    const fs::path image = folder / "medium.img";
    {
        const std::vector<uint8_t> bytes = akaitest::Image(Medium());
        std::ofstream(image, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    StoreSetting("AkaiPath", wavs.string() + "\\");
    if (HasFatalFailure()) return;
    SetEnvironmentVariableA("TESSORN_AKAI_IMAGE", image.string().c_str());
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", dumps.c_str());
    RunningProgram run;
    const std::string started = run.startAndSettle(sinkRun.program, {sinkRun.ensemble});
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", nullptr);
    SetEnvironmentVariableA("TESSORN_AKAI_IMAGE", nullptr);
    ASSERT_EQ(started, "");
    ASSERT_TRUE(run.waitForTitle(kTitle)) << "the title reads " << run.title();

    HWND sampler = SamplerPainter(run, dumps);
    ASSERT_NE(sampler, nullptr) << "no painted panel window titled " << kPanelTitle << run.windowList();
    ASSERT_TRUE(ChooseSamplerMenuItem(run, sampler, kOpenMapEditorUps));
    HWND editor = WaitForWindow(run, kEditorTitle);
    ASSERT_NE(editor, nullptr) << "no window titled " << kEditorTitle << run.windowList();
    HWND painter = PaintingWindow(editor, dumps);
    ASSERT_NE(painter, nullptr) << "the editor wrote no back buffer";
    ASSERT_TRUE(run.toFront(editor));
    ASSERT_TRUE(gui::pointClient(painter, kEditorEditMenu.x, kEditorEditMenu.y) &&
                gui::sendLeftButton(true) && gui::sendLeftButton(false));
    gui::pumpUntilIdle(50, 1000);
    // The menu opens below the switch in the editor's own window; its last row is "Akai Import".
    ASSERT_TRUE(run.clickUntil(painter, kEditorAkaiImport.x, kEditorAkaiImport.y,
                               [&] {
                                   for (HWND window : run.windows())
                                       if (TitleOf(window) == "Import") return true;
                                   Sleep(50);
                                   return false;
                               }))
        << "the edit menu's last row opened no Import dialog" << run.windowList();
    HWND dialog = WaitForWindow(run, "Import");
    ASSERT_NE(dialog, nullptr) << "no dialog titled Import" << run.windowList();
    HWND page = PaintingWindow(dialog, dumps);
    ASSERT_NE(page, nullptr) << "the dialog wrote no back buffer";
    ASSERT_TRUE(run.toFront(dialog));
    ASSERT_TRUE(gui::pointClient(page, kLoadProgram.x, kLoadProgram.y) && gui::sendLeftButton(true) &&
                gui::sendLeftButton(false));
    ASSERT_TRUE(WaitForFile(wavs / "GRAND_C3__.wav")) << "no WAV of the stereo pair in " << wavs.string();
    gui::pumpUntilIdle(100, 2000);
    PostMessageA(dialog, WM_CLOSE, 0, 0);
    ASSERT_TRUE(run.waitUntilGone(dialog));

    // The matrix page: the imported zone over the keys, as the back buffer and the kept picture show.
    ASSERT_TRUE(run.toFront(editor));
    ASSERT_TRUE(gui::pointClient(painter, kEditorPageSwitch.x, kEditorPageSwitch.y) &&
                gui::sendLeftButton(true) && gui::sendLeftButton(false));
    gui::pumpUntilIdle(50, 1000);
    gui::Image shot, buffer, matrix;
    POINT origin = {};
    const bool shown = gui::pumpUntil(
        [&] {
            if (ClientWrongPixelsOnceShown(painter, dumps, "program-akai-matrix", &shot, &buffer) != 0)
                return false;
            if (mapmatrixtest::PageOf(shot, &matrix, &origin)) return true;
            Sleep(100);
            return false;
        },
        kStepMs);
    ASSERT_TRUE(shown) << "no matrix page on the screen, or the screen differs from the back buffer";
    ExpectKeptPicture(sinkRun.data, matrix, "map-akai-matrix.png");

    PostMessageA(editor, WM_CLOSE, 0, 0);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// The medium played from the keys: a volume "TONES" whose program "SINE" plays the sample "SINE C3"
// (2 s of a 441 Hz sine at 44100 Hz, root key 60, taken as the zone's root key) over every key.
std::vector<akaitest::Volume> PlayedMedium() {
    using namespace akaitest;
    Volume volume;
    volume.name = "TONES";
    std::vector<int16_t> sine(2 * 44100);
    for (std::size_t i = 0; i < sine.size(); ++i)
        sine[i] =
            static_cast<int16_t>(std::lround(12000.0 * std::sin(2.0 * 3.14159265358979 * (i % 100) / 100.0)));
    volume.samples = {{"SINE C3", sine}};
    Zone zone{"SINE C3"};
    zone.byteA = 1; // the sample's own root key
    volume.programs = {{"SINE", {{0, 127, 0, 0, {zone}}}}};
    return {volume};
}

// A key of the computer keyboard and the tone its zone plays from the imported sine.
struct PlayedKey {
    char key;
    double hertz;
};
constexpr PlayedKey kPlayedKeys[] = {{'Q', 441.0}, {'W', 441.0 * 1.122462048309373}};

// Holds the key down until the recording has the note, lets it go and waits for quiet; the tone's
// frequency and the note's first and last frame in the recording go to the notes file.
bool PlayKey(RunningProgram& run, const Recording& recording, const PlayedKey& played, std::ofstream& notes) {
    if (!run.toFront(run.main())) return false;
    const gui::Key key{static_cast<uint16_t>(played.key),
                       static_cast<uint16_t>(MapVirtualKeyA(static_cast<UINT>(played.key), MAPVK_VK_TO_VSC))};
    const std::size_t before = recording.frames();
    if (!gui::queueKeys({{key, false}})) return false;
    const std::vector<int16_t> note = WaitForNote(recording, before);
    const std::size_t end = recording.frames();
    gui::queueKeys({{key, true}});
    if (note.empty()) return false;
    notes << played.hertz << ' ' << end - note.size() << ' ' << end << '\n';
    return WaitForQuiet(recording);
}

// The map editor's import played: started with map-editor.ens (quiet until a key plays), the
// editor's "Akai Import" loads the sine program into the sampler's map; Q and W then play it at
// their pitches and the sink is quiet again after each.
TEST(ProgramAkaiImport, AKeyPlaysTheSampleTheMapEditorImported) {
    const SinkStepRun sinkRun = SinkStepPrerequisites("program_akai_import", "map-editor.ens");
    if (!sinkRun.skip.empty()) GTEST_SKIP() << sinkRun.skip;
    StoreDevice(-1);
    if (HasFatalFailure()) return;
    gui::Watchdog watchdog(500, "program-akai-played");
    const Recording recording(sinkRun.raw);
    const fs::path out = fs::path(sinkRun.raw).parent_path();
    const fs::path wavs = out / "akai-played";
    const fs::path folder =
        fs::temp_directory_path() / ("tessorn_akai_played_" + std::to_string(GetCurrentProcessId()));
    const std::string dumps = (folder / "buffers").string();
    fs::remove_all(folder);
    fs::remove_all(wavs);
    fs::create_directories(dumps);
    fs::create_directories(wavs);
    std::ofstream notes(out / "akai-notes.txt", std::ios::trunc);
    ASSERT_TRUE(notes.good());
    const fs::path image = folder / "medium.img";
    {
        const std::vector<uint8_t> bytes = akaitest::Image(PlayedMedium());
        std::ofstream(image, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    StoreSetting("AkaiPath", wavs.string() + "\\");
    if (HasFatalFailure()) return;
    SetEnvironmentVariableA("TESSORN_AKAI_IMAGE", image.string().c_str());
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", dumps.c_str());
    RunningProgram run;
    const std::string started = run.startAndSettle(sinkRun.program, {sinkRun.ensemble});
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", nullptr);
    SetEnvironmentVariableA("TESSORN_AKAI_IMAGE", nullptr);
    ASSERT_EQ(started, "");
    ASSERT_TRUE(run.waitForTitle("Tessorn 4 - map-editor.ens")) << "the title reads " << run.title();
    ASSERT_TRUE(WaitForQuiet(recording)) << "the sink is not quiet after the start";

    HWND sampler = SamplerPainter(run, dumps);
    ASSERT_NE(sampler, nullptr) << "no painted panel window titled " << kPanelTitle << run.windowList();
    ASSERT_TRUE(ChooseSamplerMenuItem(run, sampler, kOpenMapEditorUps));
    HWND editor = WaitForWindow(run, kEditorTitle);
    ASSERT_NE(editor, nullptr) << "no window titled " << kEditorTitle << run.windowList();
    HWND painter = PaintingWindow(editor, dumps);
    ASSERT_NE(painter, nullptr) << "the editor wrote no back buffer";
    ASSERT_TRUE(run.toFront(editor));
    ASSERT_TRUE(gui::pointClient(painter, kEditorEditMenu.x, kEditorEditMenu.y) &&
                gui::sendLeftButton(true) && gui::sendLeftButton(false));
    gui::pumpUntilIdle(50, 1000);
    ASSERT_TRUE(run.clickUntil(painter, kEditorAkaiImport.x, kEditorAkaiImport.y,
                               [&] {
                                   for (HWND window : run.windows())
                                       if (TitleOf(window) == "Import") return true;
                                   Sleep(50);
                                   return false;
                               }))
        << "the edit menu's last row opened no Import dialog" << run.windowList();
    HWND dialog = WaitForWindow(run, "Import");
    ASSERT_NE(dialog, nullptr) << "no dialog titled Import" << run.windowList();
    HWND page = PaintingWindow(dialog, dumps);
    ASSERT_NE(page, nullptr) << "the dialog wrote no back buffer";
    ASSERT_TRUE(run.toFront(dialog));
    ASSERT_TRUE(gui::pointClient(page, kLoadProgram.x, kLoadProgram.y) && gui::sendLeftButton(true) &&
                gui::sendLeftButton(false));
    ASSERT_TRUE(WaitForFile(wavs / "SINE_C3.wav")) << "no WAV of the sine in " << wavs.string();
    gui::pumpUntilIdle(100, 2000);
    PostMessageA(dialog, WM_CLOSE, 0, 0);
    ASSERT_TRUE(run.waitUntilGone(dialog));
    PostMessageA(editor, WM_CLOSE, 0, 0);
    gui::pumpUntilIdle(50, 1000);
    EXPECT_TRUE(WaitForQuiet(recording)) << "the sink is not quiet after the import";

    for (const PlayedKey& played : kPlayedKeys)
        EXPECT_TRUE(PlayKey(run, recording, played, notes))
            << "no note, or no quiet after it, for " << played.key;

    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

TEST(ProgramAkaiImport, WithoutAnAkaiMediumTheDialogSaysItCannotAccessIt) {
    const SinkStepRun sinkRun = SinkStepPrerequisites("program_akai_import", "display-views.ens");
    if (!sinkRun.skip.empty()) GTEST_SKIP() << sinkRun.skip;
    StoreDevice(-1);
    if (HasFatalFailure()) return;
    gui::Watchdog watchdog(300, "program-akai-no-medium");
    const fs::path folder =
        fs::temp_directory_path() / ("tessorn_akai_nomedium_" + std::to_string(GetCurrentProcessId()));
    const std::string dumps = (folder / "buffers").string();
    fs::remove_all(folder);
    fs::create_directories(dumps);
    // An image that is no Akai medium.
    const fs::path image = folder / "blank.img";
    {
        const std::vector<uint8_t> bytes = akaitest::Image(Medium(), false);
        std::ofstream(image, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    SetEnvironmentVariableA("TESSORN_AKAI_IMAGE", image.string().c_str());
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", dumps.c_str());
    RunningProgram run;
    const std::string started = run.startAndSettle(sinkRun.program, {sinkRun.ensemble});
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", nullptr);
    SetEnvironmentVariableA("TESSORN_AKAI_IMAGE", nullptr);
    ASSERT_EQ(started, "");
    ASSERT_TRUE(run.waitForTitle(kTitle)) << "the title reads " << run.title();
    HWND painter = SamplerPainter(run, dumps);
    ASSERT_NE(painter, nullptr) << "no painted panel window titled " << kPanelTitle << run.windowList();
    ASSERT_TRUE(ChooseSamplerMenuItem(run, painter, kAkaiImportUps));
    HWND box = nullptr;
    gui::pumpUntil(
        [&] {
            for (HWND window : run.windows())
                if (ClassOf(window) == "#32770" &&
                    RunningProgram::MessageOf(window) == "Error - Can not access AKAI CD!")
                    box = window;
            if (box == nullptr) Sleep(50);
            return box != nullptr;
        },
        kStepMs);
    ASSERT_NE(box, nullptr) << "no box \"Error - Can not access AKAI CD!\"" << run.windowList();
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(run.waitUntilGone(box));
    HWND dialog = WaitForWindow(run, "Import");
    ASSERT_NE(dialog, nullptr) << "no dialog titled Import" << run.windowList();
    PostMessageA(dialog, WM_CLOSE, 0, 0);
    EXPECT_TRUE(run.waitUntilGone(dialog));
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

} // namespace akaiimporttest
