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

#include "Common/Init_GP.h"
#include "System/Registry_GP.h"
#include "TEnsemble.h"
#include "TFileName.h"
#include "TRealArray.h"
#include "TSModul.h"
#include "TStr.h"
#include "TessornController.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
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
const char* const kInstruments[] = {"Table", "Envelope", "XY", "Sampler", "Tape"};

using DisplaysRun = SinkStepRun;

DisplaysRun DisplaysPrerequisites() {
    return SinkStepPrerequisites("program_display_views", nullptr);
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

// The bounding box of the pixels of the colour in the picture (empty when there is none) and their
// count.
struct ColourBox {
    RECT box = {0, 0, 0, 0};
    int count = 0;
};

ColourBox BoxOf(const gui::Image& image, uint32_t colour) {
    ColourBox found;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            if (image.at(x, y) != colour) continue;
            if (found.count++ == 0) found.box = {x, y, x + 1, y + 1};
            found.box.left = std::min<LONG>(found.box.left, x);
            found.box.top = std::min<LONG>(found.box.top, y);
            found.box.right = std::max<LONG>(found.box.right, x + 1);
            found.box.bottom = std::max<LONG>(found.box.bottom, y + 1);
        }
    return found;
}

// The table display's background, 0x00RRGGBB.
constexpr uint32_t kGraphBackground = 0x4c4c4c;

// The bounding box of the pixels of the colour inside the region of the picture.
RECT BoxIn(const gui::Image& image, uint32_t colour, const RECT& region) {
    RECT box = {0, 0, 0, 0};
    bool any = false;
    for (int y = std::max<int>(region.top, 0); y < std::min<int>(region.bottom, image.height); ++y)
        for (int x = std::max<int>(region.left, 0); x < std::min<int>(region.right, image.width); ++x) {
            if (image.at(x, y) != colour) continue;
            if (!any) box = {x, y, x + 1, y + 1};
            any = true;
            box.left = std::min<LONG>(box.left, x);
            box.top = std::min<LONG>(box.top, y);
            box.right = std::max<LONG>(box.right, x + 1);
            box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    return box;
}

// The first and last column inside the rectangle where the two pictures differ; (-1, -1) when
// they do not.
std::pair<int, int> ChangedColumns(const gui::Image& a, const gui::Image& b, const RECT& r) {
    std::pair<int, int> columns = {-1, -1};
    for (int x = r.left; x < r.right; ++x)
        for (int y = r.top; y < r.bottom; ++y)
            if (a.at(x, y) != b.at(x, y)) {
                if (columns.first < 0) columns.first = x;
                columns.second = x;
                break;
            }
    return columns;
}

// The run of the colour on the row that is longest, as (first column, last column + 1); (0, 0) when
// the row holds none.
std::pair<int, int> LongestRun(const gui::Image& image, int y, uint32_t colour, int left, int right) {
    std::pair<int, int> best = {0, 0};
    for (int x = left; x < right;) {
        if (image.at(x, y) != colour) {
            ++x;
            continue;
        }
        int end = x;
        while (end < right && image.at(end, y) == colour)
            ++end;
        if (end - x > best.second - best.first) best = {x, end};
        x = end;
    }
    return best;
}

// The horizontal scroll bar's thumb colours: while the zoom fits the data, and zoomed.
constexpr uint32_t kThumbFitting = 0xa0a0a0;
constexpr uint32_t kThumbZoomed = 0xc0c0c0;

// The item of the popup menu that the process shows, counted from the menu's end (1 the last item,
// separators skipped), chosen with keys: End selects the last item whatever the pointer selected,
// Up goes back, Return chooses. False when no menu showed or it stayed open.
bool ChooseFromMenuEnd(RunningProgram& run, int fromEnd) {
    HWND menu = nullptr;
    gui::pumpUntil(
        [&] {
            for (HWND window : run.windows())
                if (ClassOf(window) == "#32768") menu = window;
            if (menu == nullptr) Sleep(50);
            return menu != nullptr;
        },
        kStepMs);
    if (menu == nullptr) return false;
    // The pointer leaves the menu, which opened under it: an item under the pointer would take the
    // selection back from the keys. Keys sent before the menu's loop takes them are lost: each
    // waits until the program is idle in that loop.
    RECT shown = {};
    GetWindowRect(menu, &shown);
    const POINT away = {shown.right + 40, shown.bottom + 40};
    POINT client = away;
    ScreenToClient(run.main(), &client);
    gui::pointClient(run.main(), client.x, client.y);
    run.waitForInputIdle(5000);
    Sleep(700);
    auto press = [&](uint16_t key) {
        if (!run.pressKey(key)) return false;
        run.waitForInputIdle(2000);
        Sleep(150);
        return true;
    };
    if (!press(VK_END)) return false;
    for (int i = 1; i < fromEnd; ++i)
        if (!press(VK_UP)) return false;
    RECT rect = {};
    GetWindowRect(menu, &rect);
    gui::Image picture;
    static int menus = 0;
    gui::screenshot(rect, "program-displays-menu-" + std::to_string(++menus), &picture);
    return run.pressKey(VK_RETURN) && run.waitUntilGone(menu);
}

// The circle that the field shows: the colour whose pixels span a square of about the expected
// diameter (the trace's colour), every one of its pixels within a pixel of the circle through the
// square's middle; what is wrong, or empty.
std::string CheckCircle(const gui::Image& shot, double radius) {
    std::map<uint32_t, int> counts;
    for (uint32_t pixel : shot.pixels)
        ++counts[pixel];
    for (const auto& [colour, count] : counts) {
        if (count < 200) continue;
        const ColourBox ring = BoxOf(shot, colour);
        const double width = ring.box.right - ring.box.left;
        const double height = ring.box.bottom - ring.box.top;
        if (std::fabs(width - 2 * radius) > 3 || std::fabs(height - 2 * radius) > 3) continue;
        const double cx = (ring.box.left + ring.box.right) / 2.0;
        const double cy = (ring.box.top + ring.box.bottom) / 2.0;
        for (int y = ring.box.top; y < ring.box.bottom; ++y)
            for (int x = ring.box.left; x < ring.box.right; ++x) {
                if (shot.at(x, y) != colour) continue;
                const double off = std::hypot(x + 0.5 - cx, y + 0.5 - cy) - radius;
                if (std::fabs(off) > 1.0)
                    return "the pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") lies " +
                           std::to_string(off) + " pixels off the circle";
            }
        return {};
    }
    return "no colour of the field traces a circle of radius " + std::to_string(radius);
}

// What a saved display-views ensemble holds, read back by the program's own reader: the values
// of the Event Table "Values" (row after row).
struct Saved {
    std::string failure;
    std::vector<float> table;
    int32_t tableWidth = 0;
};

// The module of the name among the structure's children, or null.
TSModul* ChildNamed(TSModul* structure, const char* name) {
    for (int32_t i = 0; structure != nullptr && i < structure->mNumChildren; ++i)
        if (std::string(structure->mppChild[i]->mName.GetText()) == name) return structure->mppChild[i];
    return nullptr;
}

Saved ReadSaved(const fs::path& path) {
    Saved saved;
    // The platform library and a settings store of the test's own while the file is read.
    const bool startedLibrary =
        !QX::GP::isStarted() && QX::GP::init(QX::GP::kLibraryVersion, QX::GP::kLibraryBuild);
    const bool ownStore = QX::GP::Registry::instance() == nullptr &&
                          QX::GP::Registry::create("Tessorn 4 Display Views Test", "Tsn4");
    {
        TessornController controller;
        TFileName name;
        name.SetPath(TStr(path.string().c_str()));
        if (!controller.CreateEnsemble() || !controller.LoadEnsembleFile(name.GetFileName())) {
            saved.failure = "the saved file does not read back";
        } else {
            TSModul* top = controller.GetAttachedEnsemble()->mpTopModule;
            TSModul* values = ChildNamed(ChildNamed(top, "Table"), "Values");
            if (values == nullptr || values->mpTable == nullptr) {
                saved.failure = "no table";
            } else {
                const TRealArray& table = *values->mpTable;
                saved.tableWidth = table.mX;
                for (int32_t y = 0; y < table.mY; ++y)
                    for (int32_t x = 0; x < table.mX; ++x)
                        saved.table.push_back(table.At(x, y));
            }
        }
    }
    if (ownStore) QX::GP::Registry::destroy();
    if (startedLibrary) QX::GP::exit();
    return saved;
}

// Ctrl+S in the running program: true once the file has been written anew.
bool SaveWithCtrlS(RunningProgram& run, const fs::path& file) {
    const auto before = fs::last_write_time(file);
    if (!run.toFront(run.main()) || !run.pressCtrl('S')) return false;
    const bool saved = gui::pumpUntil(
        [&] {
            if (fs::last_write_time(file) != before) return true;
            Sleep(100);
            return false;
        },
        kStepMs);
    // The writer finishes the file it has begun.
    Sleep(500);
    return saved;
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
    const fs::path copy = folder / "display-views.ens";
    fs::copy_file(WindowsPath(displaysRun.data + "/tests/data/display-views.ens"), copy);
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", dumps.c_str());

    RunningProgram run;
    const std::string started = run.startAndSettle(displaysRun.program, {copy.string()});
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", nullptr);
    ASSERT_EQ(started, "");
    ASSERT_FALSE(run.deviceDialogShown()) << "the program did not take the stored device";
    ASSERT_TRUE(run.waitForTitle(kTitle)) << "the title reads " << run.title();

    // Every panel window opened with the file; each, at the front, is its back buffer on the screen.
    std::map<std::string, HWND> panels;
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
        panels[instrument] = panel;
        painters[instrument] = painter;
        gui::Image shot, buffer;
        EXPECT_EQ(ClientWrongPixelsOnceShown(painter, dumps, std::string("program-displays-") + instrument,
                                             &shot, &buffer),
                  0);
        // The kept pictures: the XY field's trace grows while the program plays, so its picture
        // is checked for the circle below instead.
        if (std::string(instrument) != "XY") {
            std::string name = instrument;
            for (char& c : name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            ExpectKeptPicture(displaysRun.data, shot, "display-views-" + name + ".png");
        }
    }

    // The field plots the points its inputs get at audio rate, the trace kept: a circle of 0.4 of
    // the field's 150 pixels about its middle, each of its pixels within a pixel of the circle.
    {
        std::string wrong = "no picture";
        gui::Image shot, buffer;
        Activate(panels["XY"]);
        gui::pumpUntil(
            [&] {
                if (ClientWrongPixelsOnceShown(painters["XY"], dumps, "program-displays-xy-circle", &shot,
                                               &buffer) == 0)
                    wrong = CheckCircle(shot, 0.4 * 150);
                if (!wrong.empty()) Sleep(200);
                return wrong.empty();
            },
            30000);
        EXPECT_EQ(wrong, "");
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
        // A block that the busy machine did not play in time reaches the sink as silence: such
        // frames are no points of the field and are not counted, but most frames are points.
        double worst = 0.0;
        double left = 1.0, right = 1.0;
        std::size_t points = 0;
        for (std::size_t i = 0; i + 1 < frames.size(); i += 2) {
            if (frames[i] == 0 && frames[i + 1] == 0) continue;
            ++points;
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
        EXPECT_GT(points, frames.size() / 2 * 9 / 10) << "the sink heard mostly silence";
    }

    // A drag across the table's display draws into the table: the display changes, and the saved
    // table holds values near the drawn height in the columns crossed, 0 in the others; "Table
    // Undo" from the table's menu takes the whole drag back in one step.
    {
        HWND painter = painters["Table"];
        Activate(panels["Table"]);
        gui::Image still, buffer;
        ASSERT_EQ(ClientWrongPixelsOnceShown(painter, dumps, "program-displays-table-still", &still, &buffer),
                  0);
        const RECT area = BoxOf(still, kGraphBackground).box;
        ASSERT_GT(area.right - area.left, 100) << "no table display on the panel";
        const int width = area.right - area.left;
        const int height = area.bottom - area.top;
        const POINT from = {area.left + width / 5, area.top + height / 4};
        const POINT to = {area.right - width / 5, area.top + height / 4};
        ASSERT_TRUE(run.toFront(run.main()));
        ASSERT_TRUE(Drag(painter, from, to));
        gui::Image drawn;
        const bool changed = gui::pumpUntil(
            [&] {
                if (ClientWrongPixelsOnceShown(painter, dumps, "program-displays-table-drawn", &drawn,
                                               &buffer) == 0 &&
                    !SameInside(drawn, still, area))
                    return true;
                Sleep(200);
                return false;
            },
            20000);
        EXPECT_TRUE(changed) << "the table's display looks as before the drag";
        ASSERT_TRUE(SaveWithCtrlS(run, copy));
        const Saved afterDrag = ReadSaved(copy);
        ASSERT_EQ(afterDrag.failure, "");
        ASSERT_EQ(afterDrag.table.size(), 64u);
        // The columns under the middle of the drag took the drawn height (about 0.5); the first
        // and last columns, which the drag did not cross, kept 0.
        EXPECT_NEAR(afterDrag.table[32], 0.5f, 0.15f);
        EXPECT_EQ(afterDrag.table[0], 0.0f);
        EXPECT_EQ(afterDrag.table[63], 0.0f);

        ASSERT_TRUE(gui::pointClient(painter, (area.left + area.right) / 2, (area.top + area.bottom) / 2));
        ASSERT_TRUE(gui::sendRightButton(true) && gui::sendRightButton(false));
        // The menu ends with "Table Undo", a separator, the three data commands, "Show in
        // Structure" and the properties.
        ASSERT_TRUE(ChooseFromMenuEnd(run, 6)) << "the table's menu did not show" << run.windowList();
        gui::Image undone;
        const bool back = gui::pumpUntil(
            [&] {
                if (ClientWrongPixelsOnceShown(painter, dumps, "program-displays-table-undone", &undone,
                                               &buffer) == 0 &&
                    SameInside(undone, still, area))
                    return true;
                Sleep(200);
                return false;
            },
            20000);
        EXPECT_TRUE(back) << "after \"Table Undo\" the table's display differs from before the drag";
        ASSERT_TRUE(SaveWithCtrlS(run, copy));
        EXPECT_EQ(ReadSaved(copy).table, std::vector<float>(64, 0.0f))
            << "one \"Table Undo\" left drawn values";
    }

    // The saves above wrote the copy the program opened; it still carries the sample: its 22050
    // frames take 88200 bytes as floats.
    EXPECT_GT(fs::file_size(copy), 88200u) << "the saved file lost its sample";

    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// The tape decks' wave views by real input: audio loaded through the deck's menu, the scroll bar's
// double click leaving and taking back auto fit, selections dragged with the select tool (snapped to
// the 10 ms grid where the grid is on) and a thumb end dragged to widen the view.
TEST(ProgramDisplayViews, TheTapeDecksLoadSelectSnapAndZoomByRealInput) {
    const DisplaysRun displaysRun = DisplaysPrerequisites();
    if (!displaysRun.skip.empty()) GTEST_SKIP() << displaysRun.skip;
    StoreDevice(-1);
    if (HasFatalFailure()) return;
    gui::Watchdog watchdog(500, "program-display-decks");
    const fs::path folder =
        fs::temp_directory_path() / ("tessorn_display_decks_" + std::to_string(GetCurrentProcessId()));
    const std::string dumps = (folder / "buffers").string();
    fs::remove_all(folder);
    fs::create_directories(dumps);
    const fs::path copy = folder / "display-views.ens";
    fs::copy_file(WindowsPath(displaysRun.data + "/tests/data/display-views.ens"), copy);
    const std::string sample = WindowsPath(displaysRun.data + "/tests/data/display-views.wav");
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", dumps.c_str());
    RunningProgram run;
    const std::string started = run.startAndSettle(displaysRun.program, {copy.string()});
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", nullptr);
    ASSERT_EQ(started, "");
    ASSERT_TRUE(run.waitForTitle(kTitle)) << "the title reads " << run.title();

    HWND panel = nullptr;
    gui::pumpUntil(
        [&] {
            panel = FindChildWindow(run.main(), "Tape - Panel");
            if (panel == nullptr) Sleep(50);
            return panel != nullptr;
        },
        kStepMs);
    ASSERT_NE(panel, nullptr) << run.windowList();
    Activate(panel);
    HWND painter = PaintingWindow(panel, dumps);
    ASSERT_NE(painter, nullptr) << "the panel window wrote no back buffer";
    int shots = 0;
    auto shoot = [&](gui::Image* shot) {
        gui::Image buffer;
        return ClientWrongPixelsOnceShown(painter, dumps, "program-decks-" + std::to_string(++shots), shot,
                                          &buffer) == 0;
    };
    // The next picture that differs from the one before, once the panel shows its back buffer.
    auto changed = [&](const gui::Image& before, const RECT& area, gui::Image* after) {
        return gui::pumpUntil(
            [&] {
                if (shoot(after) && !SameInside(*after, before, area)) return true;
                Sleep(200);
                return false;
            },
            20000);
    };

    gui::Image first;
    ASSERT_TRUE(shoot(&first));
    // "Plain" is the upper deck, "Snapped" the lower one: each has its wave area in the graph
    // background and its scroll bar below it.
    struct Deck {
        const char* name;
        RECT wave;
        int barRow = -1;
        int barLeft = 0, barRight = 0;
    };
    Deck decks[2] = {{"Plain", {}}, {"Snapped", {}}};
    for (int i = 0; i < 2; ++i) {
        const RECT half = {0, i * first.height / 2, first.width, (i + 1) * first.height / 2};
        decks[i].wave = BoxIn(first, kGraphBackground, half);
        ASSERT_GT(decks[i].wave.right - decks[i].wave.left, 100) << decks[i].name << ": no wave area";
    }

    // Each deck loads the sample through its menu ("Load Audio in Tapedeck...", ninth from the end)
    // and the open dialog, and draws it.
    for (Deck& deck : decks) {
        SCOPED_TRACE(deck.name);
        gui::Image before;
        ASSERT_TRUE(shoot(&before));
        ASSERT_TRUE(run.toFront(run.main()));
        ASSERT_TRUE(gui::pointClient(painter, (deck.wave.left + deck.wave.right) / 2,
                                     (deck.wave.top + deck.wave.bottom) / 2));
        ASSERT_TRUE(gui::sendRightButton(true) && gui::sendRightButton(false));
        ASSERT_TRUE(ChooseFromMenuEnd(run, 9)) << "the deck's menu did not show" << run.windowList();
        HWND dialog = run.waitForDialog("Open Audio File");
        ASSERT_NE(dialog, nullptr) << "no open dialog" << run.windowList();
        run.toFront(dialog);
        ASSERT_TRUE(gui::typeText(sample) && run.pressKey(VK_RETURN));
        ASSERT_TRUE(run.waitUntilGone(dialog)) << run.windowList();
        gui::Image loaded;
        ASSERT_TRUE(changed(before, deck.wave, &loaded)) << "the deck draws no wave";
        // The scroll bar below: the row whose longest run of the fitting thumb's colour is longest.
        int longest = 0;
        for (int y = deck.wave.bottom; y < std::min<int>(deck.wave.bottom + 24, loaded.height); ++y) {
            const auto run = LongestRun(loaded, y, kThumbFitting, deck.wave.left - 4, deck.wave.right + 4);
            if (run.second - run.first > longest) {
                longest = run.second - run.first;
                deck.barRow = y;
                deck.barLeft = run.first;
                deck.barRight = run.second;
            }
        }
        ASSERT_GT(longest, 100) << "no scroll bar with a thumb over the whole data below the wave";
    }

    const double frames = 22050.0;
    for (Deck& deck : decks) {
        SCOPED_TRACE(deck.name);
        // A double click on the bar leaves auto fit for the record's zoom (samples 0 to 2500): the
        // zoomed thumb covers that part of the bar; a second one fits the data again, as before.
        gui::Image fitting, zoomed, again;
        ASSERT_TRUE(shoot(&fitting));
        const int barMiddle = (deck.barLeft + deck.barRight) / 2;
        ASSERT_TRUE(run.toFront(run.main()));
        ASSERT_TRUE(gui::pointClient(painter, barMiddle, deck.barRow) && gui::sendLeftClicks(2));
        ASSERT_TRUE(changed(fitting, deck.wave, &zoomed)) << "the double click left the view as it was";
        const auto thumb = LongestRun(zoomed, deck.barRow, kThumbZoomed, deck.barLeft - 2, deck.barRight + 2);
        const double barWidth = deck.barRight - deck.barLeft;
        EXPECT_NEAR(thumb.second - thumb.first, barWidth * 2500.0 / frames, 3.0);
        EXPECT_NEAR(thumb.first, deck.barLeft, 3.0);
        ASSERT_TRUE(gui::pointClient(painter, barMiddle, deck.barRow) && gui::sendLeftClicks(2));
        ASSERT_TRUE(changed(zoomed, deck.wave, &again));
        EXPECT_TRUE(SameInside(again, fitting, deck.wave)) << "the second double click did not fit again";
        gui::Image zoomedAgain;
        ASSERT_TRUE(gui::pointClient(painter, barMiddle, deck.barRow) && gui::sendLeftClicks(2));
        ASSERT_TRUE(changed(again, deck.wave, &zoomedAgain));
    }

    // The index under a column of the wave area, zoomed to samples 0 to 2500.
    auto column = [](const Deck& deck, double index) {
        return deck.wave.left + index * (deck.wave.right - deck.wave.left) / 2500.0;
    };
    // Without the grid, a drag from index 500 back to 200 selects 200 to 500; with the 10 ms grid
    // (441 samples) a press at 1000 anchors at 882 and a drag to 1300 ends at 1323.
    struct SelectCase {
        int deck;
        double from, to, first, last;
    } cases[] = {{0, 500, 200, 200, 500}, {1, 1000, 1300, 882, 1323}};
    for (const SelectCase& c : cases) {
        const Deck& deck = decks[c.deck];
        SCOPED_TRACE(deck.name);
        gui::Image before, selected;
        ASSERT_TRUE(shoot(&before));
        const int y = (deck.wave.top + deck.wave.bottom) / 2;
        ASSERT_TRUE(run.toFront(run.main()));
        ASSERT_TRUE(Drag(painter, POINT{static_cast<LONG>(std::lround(column(deck, c.from))), y},
                         POINT{static_cast<LONG>(std::lround(column(deck, c.to))), y}));
        ASSERT_TRUE(changed(before, deck.wave, &selected)) << "the drag selected nothing";
        const auto columns = ChangedColumns(before, selected, deck.wave);
        EXPECT_NEAR(columns.first, column(deck, c.first), 1.5);
        EXPECT_NEAR(columns.second, column(deck, c.last), 1.5);
    }

    // Pressing just inside the thumb's right end and dragging right by a tenth of the bar widens the
    // view by a tenth of the data, its left edge kept.
    {
        const Deck& deck = decks[0];
        gui::Image before, widened;
        ASSERT_TRUE(shoot(&before));
        const auto thumb = LongestRun(before, deck.barRow, kThumbZoomed, deck.barLeft - 2, deck.barRight + 2);
        ASSERT_GT(thumb.second, thumb.first);
        const double barWidth = deck.barRight - deck.barLeft;
        ASSERT_TRUE(run.toFront(run.main()));
        ASSERT_TRUE(
            Drag(painter, POINT{thumb.second - 3, deck.barRow},
                 POINT{static_cast<LONG>(thumb.second - 3 + std::lround(barWidth / 10)), deck.barRow}));
        ASSERT_TRUE(changed(before, deck.wave, &widened));
        const auto wider =
            LongestRun(widened, deck.barRow, kThumbZoomed, deck.barLeft - 2, deck.barRight + 2);
        EXPECT_NEAR(wider.first, thumb.first, 1.0);
        EXPECT_NEAR(wider.second - wider.first, barWidth * (2500.0 + frames / 10) / frames, 3.0);
    }

    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

} // namespace displayviewstest
