// The sample map editor filled and played as a user does it: tessorn.exe started with a copy of
// tests/data/map-editor.ens (the instrument "Sampler", whose Sampler "Keys" plays its empty map);
// the sampler's menu item "Open Map Editor" opens the editor, the header's page switch shows the
// matrix, and three WAV files (sine tones made by sox in the step's setup) dropped from the shell at
// the bottom of the matrix on key 60 become the zones 60, 61 and 62. Q, 2 and W of the computer
// keyboard then play them: each at its own pitch, since each zone's root key is its key. Ctrl+S
// saves the ensemble; started again with the saved file the keys play the same tones, and a second
// save writes the same bytes. Then the editor's list page: a click on the "Root" title sorts the
// rows by root key, highest first, and 67 typed into the first row's root key makes W sound five
// semitones lower; a third save keeps it. testdata/check_map_editor.py then finds each tone in the
// null sink's recording with numpy, reads the "entr" records of the saved files with struct and
// compares the first two files.
#include "BackBufferDump_KGL.h"
#include "GuiTest_WIN32.h"
#include "NullSinkRecording_WIN32_test.h"
#include "PanelWindow_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"

#include "Events_UIA.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The shell's drop of ProgramEnsemblePanel_WIN32_test.cpp: a DROPFILES block posted with WM_DROPFILES.
namespace ensemblepaneltest {
void* PostFilesDropped(HWND window, POINT point, const std::vector<std::string>& names);
void FreeDroppedBlock(HWND window, void* block);
} // namespace ensemblepaneltest

// Named: the test programs compile their files together.
namespace mapeditorplaytest {

using namespace tessorn::testing::program;
namespace fs = std::filesystem;

constexpr char kTitle[] = "Tessorn 4 - map-editor.ens";
constexpr char kPanelTitle[] = "Sampler - Panel";
constexpr char kEditorTitle[] = "Sample Map Editor";
// The middle of the sampler's wave view in the client area of the window that paints the panel.
constexpr POINT kSamplerView = {110, 94};
// The header's page switch (form 16, control 30) in the editor's client area.
constexpr POINT kPageSwitch = {418, 42};
// The matrix page: its size, and where the matrix's ground shows in it.
constexpr int kPageWidth = 455, kPageHeight = 219;
constexpr RECT kMatrixInPage = {7, 6, 449, 187};
constexpr uint32_t kMatrixGround = 0x002954u;
// Key 60 at the bottom of the matrix area, in the page: the viewport starts at 9, the centred
// keyboard is scrolled by 170 pixels, a key is 6 wide; the matrix area ends at row 126, above the
// keyboard strip. A drop there gives each file one key.
constexpr POINT kKey60BottomInPage = {9 - 170 + 60 * 6 + 3, 123};

// The list page below the header (56 high): the "Root" column's title, and its cell in the first
// row (the table's rows from 47 in the page, 18 high; the column from 249 to 279).
constexpr POINT kRootTitle = {264, 56 + 38};
constexpr POINT kFirstRootCell = {264, 56 + 47 + 8};
// The table's three rows, and the first row's "Root" cell, in the editor's client area.
constexpr RECT kRows = {11, 56 + 47, 549, 56 + 47 + 3 * 18};
constexpr RECT kFirstRootCellRect = {249, 56 + 47, 279, 56 + 47 + 16};

// The header's switches in the editor's client area ("Sel by Key", "List", "Wave"), with a point of
// each switch's face beside its text; and the strip of the header that holds them.
constexpr POINT kSelectByKeyFace = {300, 37}, kListFace = {380, 37}, kWaveFace = {470, 37};
constexpr RECT kSwitchStrip = {290, 30, 556, 54};

// Whether the pixel shows a switch that is on (its lit amber face) or off (grey).
bool LitAt(const gui::Image& image, POINT p) {
    const uint32_t c = image.at(p.x, p.y);
    return ((c >> 16) & 0xff) > 0xc0 && (c & 0xff) < 0x80;
}
bool GreyAt(const gui::Image& image, POINT p) {
    const uint32_t c = image.at(p.x, p.y);
    const int r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
    return std::abs(r - g) < 12 && std::abs(g - b) < 12 && r > 0x80;
}

gui::Image Cut(const gui::Image& image, const RECT& r) {
    gui::Image part;
    part.width = r.right - r.left;
    part.height = r.bottom - r.top;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            part.pixels.push_back(image.at(x, y));
    return part;
}

// The tones of the dropped files (made by the step's setup with sox), by the key that plays them.
struct Tone {
    const char* file;
    char key;
    double hertz;
};
constexpr Tone kTones[] = {
    {"tone-300.wav", 'Q', 300.0}, {"tone-470.wav", '2', 470.0}, {"tone-660.wav", 'W', 660.0}};

// Key 62's tone once its root key is 67: five semitones lower.
const Tone kRetuned = {"tone-660.wav", 'W', 660.0 * 0.74915353843834};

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

// The first band of rows (from the top) that hold the matrix's ground colour.
RECT GroundBox(const gui::Image& image) {
    RECT box = {INT_MAX, INT_MAX, -1, -1};
    for (int y = 0; y < image.height; ++y) {
        bool any = false;
        for (int x = 0; x < image.width; ++x)
            if ((image.at(x, y) & 0xffffffu) == kMatrixGround) {
                any = true;
                box.left = std::min<LONG>(box.left, x);
                box.right = std::max<LONG>(box.right, x + 1);
            }
        if (any) {
            box.top = std::min<LONG>(box.top, y);
            box.bottom = y + 1;
        } else if (box.bottom >= 0) {
            break;
        }
    }
    return box;
}

// The matrix page's origin in the window's picture, found by the matrix's ground; false when the
// page is not there whole.
bool PageOrigin(const gui::Image& shot, POINT* origin) {
    const RECT box = GroundBox(shot);
    if (box.right - box.left != kMatrixInPage.right - kMatrixInPage.left ||
        box.bottom - box.top != kMatrixInPage.bottom - kMatrixInPage.top)
        return false;
    origin->x = box.left - kMatrixInPage.left;
    origin->y = box.top - kMatrixInPage.top;
    return origin->x >= 0 && origin->y >= 0 && origin->x + kPageWidth <= shot.width &&
           origin->y + kPageHeight <= shot.height;
}

// Holds the key down until the recording has the tone, then lets it go and waits for quiet; the
// tone's frequency and its first and last frame in the recording go to the notes file. False when
// no tone came or it did not end.
bool PlayKey(RunningProgram& run, const Recording& recording, const Tone& tone, std::ofstream& notes) {
    if (!run.toFront(run.main())) return false;
    const gui::Key key{static_cast<uint16_t>(tone.key),
                       static_cast<uint16_t>(MapVirtualKeyA(static_cast<UINT>(tone.key), MAPVK_VK_TO_VSC))};
    const std::size_t before = recording.frames();
    if (!gui::queueKeys({{key, false}})) return false;
    const std::vector<int16_t> note = WaitForNote(recording, before);
    const std::size_t end = recording.frames();
    gui::queueKeys({{key, true}});
    if (note.empty()) return false;
    notes << tone.hertz << ' ' << end - note.size() << ' ' << end << '\n';
    return WaitForQuiet(recording);
}

// Starts the program with the ensemble and waits for its title and a quiet sink.
std::string Start(RunningProgram& run, const SinkStepRun& sink, const std::string& ensemble,
                  const Recording& recording, const std::string& dumps) {
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", dumps.c_str());
    std::string failure = run.startAndSettle(sink.program, {fs::path(ensemble).make_preferred().string()});
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", nullptr);
    if (!failure.empty()) return failure;
    if (run.deviceDialogShown()) return "the program did not take the stored device";
    if (!run.waitForTitle(kTitle)) return "the title reads " + run.title();
    if (!WaitForQuiet(recording)) return "the sink is not quiet after the start";
    return {};
}

// Ctrl+S on the main window; waits until the file has been written anew.
bool SaveEnsemble(RunningProgram& run, const fs::path& file) {
    std::error_code error;
    const auto before = fs::last_write_time(file, error);
    if (!run.toFront(run.main()) || !run.pressCtrl('S')) return false;
    return gui::pumpUntil(
        [&] {
            std::error_code e;
            if (fs::last_write_time(file, e) != before && !e) return true;
            Sleep(100);
            return false;
        },
        kStepMs);
}

// Whether the window's screen comes to equal its back buffer within the step's time (a busy
// machine may still be painting).
bool ShowsItsBuffer(HWND painter, const std::string& dumps, const char* name, gui::Image* shot,
                    gui::Image* buffer) {
    return gui::pumpUntil(
        [&] {
            if (ClientWrongPixelsOnceShown(painter, dumps, name, shot, buffer) == 0) return true;
            Sleep(100);
            return false;
        },
        kStepMs);
}

// "Open Map Editor" in the menu of the sampler's wave view (six items above the last, "Properties");
// the editor window and the window that paints it, both null with a fault of the test.
void OpenEditor(RunningProgram& run, const std::string& dumps, HWND* editorOut, HWND* painterOut) {
    *editorOut = *painterOut = nullptr;
    HWND panel = nullptr;
    gui::pumpUntil(
        [&] {
            panel = FindChildWindow(run.main(), kPanelTitle);
            if (panel == nullptr) Sleep(50);
            return panel != nullptr;
        },
        kStepMs);
    ASSERT_NE(panel, nullptr) << "no panel window titled " << kPanelTitle << run.windowList();
    HWND panelPainter = PaintingWindow(panel, dumps);
    ASSERT_NE(panelPainter, nullptr);
    SendMessageA(GetParent(panel), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(panel), 0);
    gui::pumpUntilIdle(50, 1000);
    ASSERT_TRUE(run.toFront(run.main()));
    ASSERT_TRUE(gui::pointClient(panelPainter, kSamplerView.x, kSamplerView.y) &&
                gui::sendRightButton(true) && gui::sendRightButton(false));
    ASSERT_TRUE(gui::pumpUntil(
        [&] {
            for (HWND window : run.windows())
                if (ClassOf(window) == "#32768") return true;
            Sleep(50);
            return false;
        },
        kStepMs))
        << "no menu came up" << run.windowList();
    ASSERT_TRUE(run.pressKey(VK_END));
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(run.pressKey(VK_UP));
    ASSERT_TRUE(run.pressKey(VK_RETURN));
    HWND editor = WaitForWindow(run, kEditorTitle);
    ASSERT_NE(editor, nullptr) << "\"Open Map Editor\" opened no window" << run.windowList();
    HWND painter = PaintingWindow(editor, dumps);
    ASSERT_NE(painter, nullptr) << "the editor wrote no back buffer";
    ASSERT_TRUE(run.toFront(editor));
    *editorOut = editor;
    *painterOut = painter;
}

// The file copied to the place of another (the runtime's overwriting copy refuses an existing
// target).
bool CopyOver(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::remove(to, error);
    return fs::copy_file(from, to, error);
}

// The sample folder ("AudioWorkDir") as the program stores it: the folder of the tones, where a
// user who drops them has been. The recorder's target starts in it, and the ensemble stores that
// target: both runs start with the same folder, so that their saves can be the same.
void StoreSampleFolder(const std::string& folder) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Orvane\\Tessorn 4", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, "AudioWorkDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                             static_cast<DWORD>(folder.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST(ProgramMapEditorPlay, DroppedFilesPlayAtTheirKeysAndSaveAndReopenKeepThem) {
    const SinkStepRun sink = SinkStepPrerequisites("program_map_editor_play", nullptr);
    if (!sink.skip.empty()) GTEST_SKIP() << sink.skip;
    const char* wavs = std::getenv("TESSORN_MAP_WAVS");
    if (wavs == nullptr) GTEST_SKIP() << "TESSORN_MAP_WAVS names the folder of the step's tones";
    StoreDevice(-1);
    if (HasFatalFailure()) return;
    StoreSampleFolder(WindowsPath(wavs) + "\\");
    if (HasFatalFailure()) return;
    gui::Watchdog watchdog(500, "program-map-editor-play");
    const Recording recording(sink.raw);
    // The step's output folder (beside the recording): the ensemble's copy, the saved files and the
    // notes for the check script.
    const fs::path out = fs::path(sink.raw).parent_path();
    const fs::path ensemble = out / "map-editor.ens";
    std::error_code ignored;
    ASSERT_TRUE(CopyOver(WindowsPath(sink.data + "/tests/data/map-editor.ens"), ensemble));
    const fs::path dumpsFolder = out / "buffers";
    fs::remove_all(dumpsFolder, ignored);
    fs::create_directories(dumpsFolder);
    const std::string dumps = dumpsFolder.string();
    std::ofstream notes(out / "map-notes.txt", std::ios::trunc);
    ASSERT_TRUE(notes.good());
    std::vector<std::string> files;
    for (const Tone& tone : kTones) {
        files.push_back(WindowsPath(std::string(wavs) + "/" + tone.file));
        ASSERT_TRUE(fs::exists(files.back())) << files.back() << " was not made by the step's setup";
    }

    {
        RunningProgram run;
        ASSERT_EQ(Start(run, sink, ensemble.string(), recording, dumps), "");
        HWND editor = nullptr, painter = nullptr;
        OpenEditor(run, dumps, &editor, &painter);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(run.toFront(editor));
        gui::Image shot, buffer;
        // The header's switches show their states: the list page and the wave/loop page shown (lit),
        // select-by-key off (grey).
        ASSERT_TRUE(ShowsItsBuffer(painter, dumps, "program-map-editor-play", &shot, &buffer))
            << "the editor's screen differs from its back buffer";
        EXPECT_TRUE(LitAt(shot, kListFace) && LitAt(shot, kWaveFace) && GreyAt(shot, kSelectByKeyFace))
            << "the header's switches do not show their states";
        ExpectKeptPicture(sink.data, Cut(shot, kSwitchStrip), "map-editor-switches.png");
        ASSERT_TRUE(gui::pointClient(painter, kPageSwitch.x, kPageSwitch.y) && gui::sendLeftButton(true) &&
                    gui::sendLeftButton(false));
        POINT origin = {};
        ASSERT_TRUE(gui::pumpUntil(
            [&] {
                if (ClientWrongPixelsOnceShown(painter, dumps, "program-map-editor-play", &shot, &buffer) !=
                    0)
                    return false;
                if (PageOrigin(buffer, &origin)) return true;
                Sleep(100);
                return false;
            },
            kStepMs))
            << "no matrix page on the screen";
        // The page switch went off with the list page.
        EXPECT_TRUE(GreyAt(shot, kListFace) && LitAt(shot, kWaveFace))
            << "the page switch still shows the list";

        // The three files dropped at the bottom of the matrix on key 60.
        const std::vector<uint32_t> empty = buffer.pixels;
        void* block = ensemblepaneltest::PostFilesDropped(
            painter, POINT{origin.x + kKey60BottomInPage.x, origin.y + kKey60BottomInPage.y}, files);
        ASSERT_NE(block, nullptr);
        const bool changed = gui::pumpUntil(
            [&] {
                if (ClientWrongPixelsOnceShown(painter, dumps, "program-map-editor-play", &shot, &buffer) ==
                        0 &&
                    buffer.pixels != empty)
                    return true;
                Sleep(100);
                return false;
            },
            kStepMs);
        ensemblepaneltest::FreeDroppedBlock(painter, block);
        ASSERT_TRUE(changed) << "the drop changed nothing on the matrix";
        EXPECT_TRUE(ShowsItsBuffer(painter, dumps, "program-map-editor-play", &shot, &buffer))
            << "the matrix on the screen differs from its back buffer";

        for (const Tone& tone : kTones)
            EXPECT_TRUE(PlayKey(run, recording, tone, notes)) << "no tone for " << tone.key;

        ASSERT_TRUE(SaveEnsemble(run, ensemble)) << "Ctrl+S wrote nothing" << run.windowList();
        ASSERT_TRUE(CopyOver(ensemble, out / "saved-1.ens"));
        PostMessageA(run.main(), WM_COMMAND, MAKEWPARAM(QX::UIA::kExitCommandId, 0), 0);
        EXPECT_EQ(run.waitForEnd(), 0u);
    }

    // Reopened: the keys play the same tones, and saving again writes the same file.
    {
        RunningProgram run;
        ASSERT_EQ(Start(run, sink, ensemble.string(), recording, dumps), "");
        for (const Tone& tone : kTones)
            EXPECT_TRUE(PlayKey(run, recording, tone, notes))
                << "no tone for " << tone.key << " after reopening";
        ASSERT_TRUE(SaveEnsemble(run, ensemble)) << "Ctrl+S wrote nothing" << run.windowList();
        ASSERT_TRUE(CopyOver(ensemble, out / "saved-2.ens"));

        // The list page (the editor's first page): a click on "Root" sorts by the root key, highest
        // first, so that the first row is key 62; its root key typed as 67 makes W play the tone of
        // key 62 five semitones lower.
        HWND editor = nullptr, painter = nullptr;
        OpenEditor(run, dumps, &editor, &painter);
        if (HasFatalFailure()) return;
        gui::Image shot, buffer;
        ASSERT_TRUE(ShowsItsBuffer(painter, dumps, "program-map-editor-list", &shot, &buffer))
            << "the editor's screen differs from its back buffer";
        EXPECT_TRUE(LitAt(shot, kListFace)) << "the editor does not show its list page";
        // Whether the back buffer's pixels in the rectangle differ from the ones given.
        const auto differs = [&](const RECT& r, const std::vector<uint32_t>& before) {
            gui::Image now;
            if (gui::readPpm(QX::KGL::BackBufferDumpFile(dumps, painter), &now) && now.width >= r.right &&
                now.height >= r.bottom && Cut(now, r).pixels != before)
                return true;
            Sleep(100);
            return false;
        };
        const std::vector<uint32_t> unsorted = Cut(buffer, kRows).pixels;
        ASSERT_TRUE(run.clickUntil(painter, kRootTitle.x, kRootTitle.y, [&] {
            return differs(kRows, unsorted);
        })) << "a click on \"Root\" left the rows as they were";
        gui::pumpUntilIdle(50, 1000);
        ASSERT_TRUE(ShowsItsBuffer(painter, dumps, "program-map-editor-list", &shot, &buffer));
        const std::vector<uint32_t> root = Cut(buffer, kFirstRootCellRect).pixels;
        // The first click selects the row, a click on the selected row's cell opens its edit.
        bool typed = false;
        for (int attempt = 0; attempt < 3 && !typed; ++attempt) {
            ASSERT_TRUE(run.clickUntil(
                painter, kFirstRootCell.x, kFirstRootCell.y, [] { return true; }, 1));
            gui::pumpUntilIdle(50, 1000);
            Sleep(600);
            ASSERT_TRUE(run.clickUntil(
                painter, kFirstRootCell.x, kFirstRootCell.y, [] { return true; }, 1));
            gui::pumpUntilIdle(100, 1500);
            ASSERT_TRUE(run.pressKey(VK_END));
            for (int i = 0; i < 4; ++i)
                ASSERT_TRUE(run.pressKey(VK_BACK));
            ASSERT_TRUE(gui::typeText("67") && run.pressKey(VK_RETURN));
            gui::pumpUntilIdle(50, 1000);
            typed = gui::pumpUntil([&] { return differs(kFirstRootCellRect, root); }, kStepMs / 6);
        }
        EXPECT_TRUE(typed) << "the typed root key did not show in the first row";
        EXPECT_TRUE(PlayKey(run, recording, kRetuned, notes)) << "no tone for W after the typed root key";
        ASSERT_TRUE(SaveEnsemble(run, ensemble)) << "Ctrl+S wrote nothing" << run.windowList();
        ASSERT_TRUE(CopyOver(ensemble, out / "saved-3.ens"));
        PostMessageA(run.main(), WM_COMMAND, MAKEWPARAM(QX::UIA::kExitCommandId, 0), 0);
        EXPECT_EQ(run.waitForEnd(), 0u);
    }
    // The sort order is kept for the next run: the root key (property 9) most significant, descending.
    EXPECT_EQ(ReadUserSetting("SampleMap SortPropertyRing  9"), "9");
    const std::string direction = ReadUserSetting("SampleMap SortPropertyDirection  9");
    EXPECT_TRUE(direction == "4294967295" || direction == "-1") << direction;
    notes.close();
    fs::remove_all(dumpsFolder, ignored);
}

} // namespace mapeditorplaytest
