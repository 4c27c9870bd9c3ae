// The program's structure windows as the structure tests meet them: tessorn.exe started with the
// library files of tests/data in its instrument and macro library folders (so that the Insert
// menus list them), its windows found by title, the structure's painting window with its back
// buffer, the pictures taken once the screen shows them, the menus opened by the mouse and walked
// with the keys, clicks, double clicks and drags of real input, and the module boxes found in a
// structure's picture by their frames.
#pragma once

#include "GuiTest_WIN32.h"
#include "NullSinkRecording_WIN32_test.h"
#include "PanelWindow_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"

#include "GalleryPng_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessorn::testing::program {

// The library files of tests/data (made by its builder): the empty instrument "Voice" and the macro
// "Filter".
constexpr char kVoiceFile[] = "voice.ism";
constexpr char kFilterFile[] = "filter.mdl";

// Colours of a structure window's picture (0x00RRGGBB): the background, a module box's body and its
// light (top and left) and dark (bottom and right) edges.
constexpr uint32_t kStructureBackground = 0x38464e;
constexpr uint32_t kBoxBody = 0xcccccc;
constexpr uint32_t kBoxLightEdge = 0xf0f0f0;
constexpr uint32_t kBoxDarkEdge = 0x282828;
// A structure window's title ends with this.
constexpr char kStructureSuffix[] = " - Structure";

// Runs a shell command of the host (with the run's display) and waits until it has ended, at most
// limitMs; true when it ended successfully. Wine starts host programs without waiting for them, so
// the command leaves a mark in the run's output folder when it is done.
inline bool RunHostCommand(const std::string& command, int limitMs = 20000) {
    const char* output = std::getenv("TESSORN_GUI_OUTPUT");
    if (output == nullptr || *output == '\0') return false;
    static int count = 0;
    const std::string mark = std::string(output) + "/host-command-" + std::to_string(GetCurrentProcessId()) +
                             "-" + std::to_string(++count);
    if (!gui::startHostCommand("{ " + command + " ; } && touch '" + mark + ".ok' || touch '" + mark +
                               ".failed'"))
        return false;
    const std::string ok = WindowsPath(mark + ".ok"), failed = WindowsPath(mark + ".failed");
    for (int waited = 0; waited < limitMs; waited += 20) {
        for (const std::string* file : {&ok, &failed}) {
            if (GetFileAttributesA(file->c_str()) == INVALID_FILE_ATTRIBUTES) continue;
            DeleteFileA(file->c_str());
            return file == &ok;
        }
        Sleep(20);
    }
    return false;
}

// A key held down on the run's X server itself (xdotool's keydown) until this goes (keyup). Keys
// sent through SendInput never reach the X server, while Wine's X driver takes the modifier state
// of pointer events from it: a modifier that must stay held through a drag is held here.
class HeldXKey {
public:
    // The key by its X keysym name ("Control_L").
    explicit HeldXKey(std::string keysym) : mKeysym(std::move(keysym)) {
        mHeld = RunHostCommand("xdotool keydown " + mKeysym);
    }
    // Lets go even when the key-down was not confirmed: it may have arrived late.
    ~HeldXKey() { RunHostCommand("xdotool keyup " + mKeysym); }
    HeldXKey(const HeldXKey&) = delete;
    HeldXKey& operator=(const HeldXKey&) = delete;
    // Whether the X server took the key-down.
    bool held() const { return mHeld; }

private:
    std::string mKeysym;
    bool mHeld = false;
};

// A browser left shown when a step's program exits comes back at every later start, in front of
// the windows that later steps click into; a step that leaves it so declares this before its
// session, and the browser is stored as hidden once the step's program has gone.
class BrowserHiddenAfterwards {
public:
    BrowserHiddenAfterwards() = default;
    BrowserHiddenAfterwards(const BrowserHiddenAfterwards&) = delete;
    BrowserHiddenAfterwards& operator=(const BrowserHiddenAfterwards&) = delete;
    ~BrowserHiddenAfterwards() {
        const DWORD hidden = 0;
        RegSetKeyValueA(HKEY_CURRENT_USER, "Software\\Orvane\\Tessorn 4", "Browser WndProp Visible",
                        REG_DWORD, &hidden, sizeof hidden);
    }
};

// A value of the program's settings in the user's scope put in place for the span of a test and
// put back (or removed) afterwards.
class UserSetting {
public:
    UserSetting(const char* name, const std::string& value) : mName(name) {
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                            nullptr) != ERROR_SUCCESS)
            return;
        char old[1024] = {};
        DWORD size = sizeof old;
        DWORD type = 0;
        mHad = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(old), &size) ==
                   ERROR_SUCCESS &&
               type == REG_SZ;
        if (mHad) mOld = old;
        RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
        RegCloseKey(key);
    }
    ~UserSetting() {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS) return;
        if (mHad)
            RegSetValueExA(key, mName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(mOld.c_str()),
                           static_cast<DWORD>(mOld.size() + 1));
        else
            RegDeleteValueA(key, mName.c_str());
        RegCloseKey(key);
    }
    UserSetting(const UserSetting&) = delete;
    UserSetting& operator=(const UserSetting&) = delete;

private:
    static constexpr char kKey[] = "Software\\Orvane\\Tessorn 4";
    std::string mName;
    std::string mOld;
    bool mHad = false;
};

// The process's window among the main window's descendants whose title ends with the text.
inline HWND FindChildWindowEndingWith(HWND main, const std::string& suffix) {
    struct Search {
        std::string suffix;
        HWND found;
    } search{suffix, nullptr};
    EnumChildWindows(
        main,
        [](HWND child, LPARAM context) {
            auto* search = reinterpret_cast<Search*>(context);
            const std::string title = TitleOf(child);
            if (title.size() >= search->suffix.size() &&
                title.compare(title.size() - search->suffix.size(), search->suffix.size(), search->suffix) ==
                    0 &&
                IsWindowVisible(child)) {
                search->found = child;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The titles of the main window's visible descendants (the MDI children and their children), for
// messages.
inline std::string ChildTitles(HWND main) {
    std::string titles;
    EnumChildWindows(
        main,
        [](HWND child, LPARAM context) {
            const std::string title = TitleOf(child);
            if (!title.empty() && IsWindowVisible(child))
                *reinterpret_cast<std::string*>(context) += "\n  child \"" + title + "\"";
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&titles));
    return titles;
}

// A module box found in a structure's picture: its rectangle in the picture, and the length of the
// unbroken light edge down its left side (an input port box's marker breaks it).
struct FoundBox {
    int x = 0, y = 0, width = 0, height = 0;
    int leftEdge = 0;
};

// The module boxes of the picture whose top-left corner shows, found by their frames: the corner of
// the light edge; the bottom where the column inside the left edge reaches the background; the
// width along the dark bottom edge.
inline std::vector<FoundBox> FindBoxes(const gui::Image& image) {
    std::vector<FoundBox> boxes;
    auto at = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < image.width && y < image.height ? image.at(x, y)
                                                                       : kStructureBackground;
    };
    for (int y = 0; y + 1 < image.height; ++y)
        for (int x = 0; x + 1 < image.width; ++x) {
            if (at(x, y) != kBoxLightEdge || at(x + 1, y) != kBoxLightEdge || at(x, y + 1) != kBoxLightEdge ||
                at(x - 1, y) != kStructureBackground || at(x, y - 1) != kStructureBackground)
                continue;
            FoundBox box{x, y, 0, 0, 0};
            int bottom = y;
            while (at(x + 1, bottom + 1) != kStructureBackground)
                ++bottom;
            box.height = bottom - y + 1;
            while (at(x + box.width, bottom) == kBoxDarkEdge)
                ++box.width;
            while (at(x, y + box.leftEdge) == kBoxLightEdge)
                ++box.leftEdge;
            boxes.push_back(box);
        }
    return boxes;
}

// The box found with its top-left corner at the point, or none.
inline std::optional<FoundBox> BoxAt(const gui::Image& image, POINT at) {
    for (const FoundBox& box : FindBoxes(image))
        if (box.x == at.x && box.y == at.y) return box;
    return std::nullopt;
}

// Whether something stands at the point of the picture where the background was: the point is
// covered and the pixel up and left of it is still background (a box begins there).
inline bool BeginsAt(const gui::Image& image, POINT at) {
    if (at.x < 2 || at.y < 2 || at.x + 2 >= image.width || at.y + 2 >= image.height) return false;
    return image.at(at.x + 2, at.y + 2) != kStructureBackground &&
           image.at(at.x - 2, at.y - 2) == kStructureBackground;
}

// The first point of a 16-pixel grid (from (16, 16)) at which a block of the size shows only the
// structure's background, or none.
inline std::optional<POINT> EmptySpot(const gui::Image& image, int width, int height) {
    for (int y = 16; y + height < image.height; y += 16)
        for (int x = 16; x + width < image.width; x += 16) {
            bool empty = true;
            for (int row = y; empty && row < y + height; ++row)
                for (int column = x; empty && column < x + width; ++column)
                    empty = image.at(column, row) == kStructureBackground;
            if (empty) return POINT{x, y};
        }
    return std::nullopt;
}

// tessorn.exe started with a fresh folder of the test's own: the back buffers, and the instrument
// and macro library folders holding voice.ism and filter.mdl (the settings that name them are put
// back when the test ends).
class StructureSession {
public:
    std::string skip;

    explicit StructureSession(const std::string& name) {
        const char* data = std::getenv("TESSORN_TEST_DATA");
        if (!gui::displayAvailable())
            skip = "needs the run's display";
        else if (ProgramPath().empty() || data == nullptr)
            skip = "TESSORN_PROGRAM and TESSORN_TEST_DATA name the program and the source tree";
        if (!skip.empty()) return;
        namespace fs = std::filesystem;
        mData = data;
        const fs::path root =
            fs::temp_directory_path() / ("tessorn_" + name + "_" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(root);
        for (const char* folder : {"buffers", "Instruments", "Macros", "files"})
            fs::create_directories(root / folder);
        mRoot = root.string();
        mDumps = (root / "buffers").string();
        const std::string committed = std::string(data) + "/tests/data/";
        fs::copy_file(WindowsPath(committed + kVoiceFile), root / "Instruments" / kVoiceFile);
        fs::copy_file(WindowsPath(committed + kFilterFile), root / "Macros" / kFilterFile);
        // The files the "Open..." dialogs open (outside the libraries).
        for (const char* file : {kVoiceFile, kFilterFile})
            fs::copy_file(WindowsPath(committed + file), root / "files" / file);
        mSettings.emplace_back(std::make_unique<UserSetting>("InstrDir", (root / "Instruments").string()));
        mSettings.emplace_back(std::make_unique<UserSetting>("MacroDir", (root / "Macros").string()));
        mSettings.emplace_back(std::make_unique<UserSetting>("InstrWorkDir", (root / "files").string()));
        mSettings.emplace_back(std::make_unique<UserSetting>("MacroWorkDir", (root / "files").string()));
        mOutput = std::getenv("TESSORN_GUI_OUTPUT") != nullptr ? std::getenv("TESSORN_GUI_OUTPUT") : "";
    }
    ~StructureSession() {
        mRun.reset();
        std::error_code ignored;
        if (!mRoot.empty()) std::filesystem::remove_all(mRoot, ignored);
    }
    StructureSession(const StructureSession&) = delete;
    StructureSession& operator=(const StructureSession&) = delete;

    RunningProgram& run() { return *mRun; }
    // A file of the "files" folder, as a Windows path for the dialogs.
    std::string file(const char* name) const {
        return (std::filesystem::path(mRoot) / "files" / name).string();
    }
    const std::string& data() const { return mData; }
    // The folder the program writes its back buffers into.
    const std::string& dumps() const { return mDumps; }

    // Starts the program (with the arguments) writing its back buffers into the session's folder;
    // what went wrong, or empty.
    std::string start(const std::vector<std::string>& arguments = {}) {
        mRun.emplace();
        SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", mDumps.c_str());
        const std::string started = mRun->startAndSettle(ProgramPath(), arguments);
        SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", nullptr);
        return started;
    }

    // File > New Ensemble by its shortcut; then the structure window of the new ensemble. What went
    // wrong, or empty.
    std::string newEnsemble(HWND* ensemble) {
        if (!run().toFront(run().main()) || !run().pressCtrl('N')) return "Ctrl+N was refused";
        *ensemble = waitForWindowEndingWith(kStructureSuffix);
        if (*ensemble == nullptr)
            return "File > New opened no window titled \"... - Structure\"" + ChildTitles(run().main()) +
                   run().windowList();
        return {};
    }

    // The visible window below the main window whose title ends with the text, once it is there.
    HWND waitForWindowEndingWith(const std::string& suffix) {
        HWND found = nullptr;
        gui::pumpUntil(
            [&] {
                found = FindChildWindowEndingWith(run().main(), suffix);
                if (found == nullptr) Sleep(50);
                return found != nullptr;
            },
            kStepMs);
        return found;
    }
    // The same with the whole title.
    HWND waitForWindow(const std::string& title) {
        HWND found = nullptr;
        gui::pumpUntil(
            [&] {
                found = FindChildWindow(run().main(), title);
                if (found == nullptr) Sleep(50);
                return found != nullptr;
            },
            kStepMs);
        return found;
    }
    // The child of the window that paints its forms (the one with a back buffer).
    HWND painter(HWND window) { return PaintingWindow(window, mDumps); }
    // Starts the program with the file of tests/data, then waits for its window of that title and
    // the window's painter. What went wrong, or empty.
    std::string startWithWindow(const char* dataFile, const std::string& title, HWND* window,
                                HWND* windowPainter) {
        const std::string started = start({WindowsPath(mData + "/tests/data/" + dataFile)});
        if (!started.empty()) return started;
        *window = waitForWindow(title);
        if (*window == nullptr) return "no window \"" + title + "\"" + ChildTitles(run().main());
        *windowPainter = painter(*window);
        if (*windowPainter == nullptr) return "the window \"" + title + "\" has no painting child";
        return {};
    }
    // F5: the browser's painting window once the window titled "Browser" is there. What went
    // wrong, or empty.
    std::string showBrowser(HWND* browserPainter) {
        if (!run().toFront(run().main()) || !run().pressKey(VK_F5)) return "F5 was refused";
        HWND browser = waitForWindow("Browser");
        if (browser == nullptr) return "F5 showed no window titled \"Browser\"" + ChildTitles(run().main());
        *browserPainter = painter(browser);
        return *browserPainter != nullptr ? std::string() : "the browser has no painting window";
    }
    // File > New, then the library instrument Voice ("Insert Instrument", the third of Insert's
    // submenus, its first of two items) at an empty place of the new ensemble's structure: that
    // structure's painting window, the place and its picture with the box. What went wrong, or empty.
    std::string newEnsembleWithVoice(const std::string& name, HWND* ensemblePainter, POINT* place,
                                     gui::Image* withVoice) {
        HWND ensemble = nullptr;
        if (std::string failure = newEnsemble(&ensemble); !failure.empty()) return failure;
        *ensemblePainter = painter(ensemble);
        if (*ensemblePainter == nullptr) return "the ensemble's structure has no painting window";
        const gui::Image empty = shown(*ensemblePainter, name + "-ensemble");
        const auto spot = EmptySpot(empty, 112, 80);
        if (!spot.has_value()) return "no empty place in the new ensemble's structure";
        *place = *spot;
        if (!click(*ensemblePainter, *spot)) return "the click on the empty place was refused";
        if (std::string failure = insertByMouse(2, 0, 2); !failure.empty()) return failure;
        *withVoice = changedFrom(*ensemblePainter, empty, name + "-voice");
        return withVoice->pixels.empty() ? "the insert made no box" : std::string();
    }
    // The pointer brought over the point and left there a moment, so that the form knows the
    // control under it before a button goes down; then a click or a double click there.
    void hover(HWND painter, POINT at) {
        gui::pointClient(painter, at.x + 3, at.y);
        gui::pumpUntilIdle(50, 300);
        gui::pointClient(painter, at.x, at.y);
        gui::pumpUntilIdle(50, 300);
        Sleep(300);
    }
    bool clickAfterHover(HWND painter, POINT at) {
        activate(painter);
        hover(painter, at);
        return click(painter, at);
    }
    bool doubleClickAfterHover(HWND painter, POINT at) {
        activate(painter);
        hover(painter, at);
        return doubleClick(painter, at);
    }

    // The MDI child window that holds the view (the window whose parent's parent is the main
    // window), made the active one when it is not: several windows open at one place, and the
    // test's input and photographs are meant for this one.
    HWND activate(HWND view) {
        HWND child = view;
        while (child != nullptr && GetParent(child) != nullptr && GetParent(GetParent(child)) != run().main())
            child = GetParent(child);
        if (child == nullptr || GetParent(child) == nullptr) return nullptr;
        HWND client = GetParent(child);
        if (reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)) != child) {
            SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
            gui::pumpUntilIdle(100, 1000);
        }
        return child;
    }

    // The painting window's back buffer once the screen shows it (kept as <name>.png in the GUI
    // output).
    gui::Image shown(HWND painter, const std::string& name) {
        activate(painter);
        gui::Image shot, buffer;
        EXPECT_EQ(ClientWrongPixelsOnceShown(painter, mDumps, name, &shot, &buffer), 0)
            << name << ": the screen does not show the back buffer";
        if (!mOutput.empty() && !buffer.pixels.empty())
            kgltest::WritePng("Z:" + mOutput + "/" + name + ".png", buffer.width, buffer.height,
                              buffer.pixels);
        return buffer;
    }
    // The painting window's back buffer as the program last wrote it, not compared with the screen:
    // during a wire drag the screen also shows the dragged line, which the back buffer never holds.
    gui::Image backBuffer(HWND painter, const std::string& name) {
        gui::Image buffer;
        if (!gui::readPpm(QX::KGL::BackBufferDumpFile(mDumps, painter), &buffer)) return {};
        if (!mOutput.empty())
            kgltest::WritePng("Z:" + mOutput + "/" + name + ".png", buffer.width, buffer.height,
                              buffer.pixels);
        return buffer;
    }
    // The picture once it differs from the one given and has settled (empty after the step's time).
    gui::Image changedFrom(HWND painter, const gui::Image& before, const std::string& name) {
        return SettledChange([&] { return shown(painter, name); }, before);
    }
    // Whether the picture comes to equal the one given.
    bool becomes(HWND painter, const gui::Image& expected, const std::string& name) {
        return PictureBecomes([&] { return shown(painter, name); }, expected, name);
    }

    // The left button pressed and released at the point of the painting window, the window's
    // frame brought to the front first. The pointer settles at the point before the press, as in a
    // drag: Wine's X driver may report the X server's pointer at an earlier point (the end of the
    // last drag) after the press, and a band from the background would then reach from there.
    bool click(HWND painter, POINT at) {
        activate(painter);
        if (!run().toFront(run().main())) return false;
        if (!gui::pointClient(painter, at.x, at.y)) return false;
        gui::pumpUntilIdle(100, 500);
        Sleep(300);
        if (!gui::pointClient(painter, at.x, at.y) || !gui::sendLeftButton(true)) return false;
        gui::pumpUntilIdle(50, 300);
        const bool released = gui::sendLeftButton(false);
        gui::pumpUntilIdle(100, 1000);
        return released;
    }
    bool doubleClick(HWND painter, POINT at) {
        activate(painter);
        if (!run().toFront(run().main()) || !gui::pointClient(painter, at.x, at.y)) return false;
        const bool clicked = gui::sendLeftClicks(2);
        gui::pumpUntilIdle(100, 1000);
        return clicked;
    }
    // A drag with the left button from one point to the other (through steps of a few pixels).
    bool drag(HWND painter, POINT from, POINT to) {
        activate(painter);
        if (!run().toFront(run().main())) return false;
        const bool dragged = Drag(painter, from, to);
        gui::pumpUntilIdle(100, 1000);
        return dragged;
    }

    // A right click at the point: the popup menu it opened, or null.
    HWND rightClickMenu(HWND painter, POINT at) {
        activate(painter);
        if (!run().toFront(run().main()) || !gui::pointClient(painter, at.x, at.y)) return nullptr;
        if (!gui::sendRightButton(true) || !gui::sendRightButton(false)) return nullptr;
        return waitForMenu();
    }
    // The popup menu window of the process once one is shown (within the time), or null.
    HWND waitForMenu(int limitMs = 10000) {
        HWND menu = nullptr;
        gui::pumpUntil(
            [&] {
                for (HWND window : run().windows())
                    if (ClassOf(window) == "#32768") menu = window;
                if (menu == nullptr) Sleep(50);
                return menu != nullptr;
            },
            limitMs);
        // Keys sent before the menu's loop takes them are lost.
        if (menu != nullptr) Sleep(700);
        return menu;
    }
    // A path through an open menu with the keys: Home selects the first item, then for each number
    // Down that many times (separators are skipped) and Right to open the submenu (whose first
    // item is then selected), and Return on the last. False when a key was refused or the menu
    // stayed.
    bool choose(HWND menu, const std::vector<int>& downs) {
        if (!run().pressKey(VK_HOME)) return false;
        for (size_t level = 0; level < downs.size(); ++level) {
            for (int i = 0; i < downs[level]; ++i) {
                Sleep(150);
                if (!run().pressKey(VK_DOWN)) return false;
            }
            Sleep(250);
            if (!run().pressKey(level + 1 < downs.size() ? VK_RIGHT : VK_RETURN)) return false;
        }
        const bool gone = run().waitUntilGone(menu);
        gui::pumpUntilIdle(100, 1000);
        return gone;
    }
    // The main menu's "&Insert" opened with Alt+I, then the path as for choose.
    bool insertByKeys(const std::vector<int>& downs) {
        if (!run().toFront(run().main()) || !run().pressChord({VK_MENU}, 'I')) return false;
        HWND menu = waitForMenu();
        if (menu == nullptr || !run().pressKey(VK_HOME)) return false;
        for (size_t level = 0; level < downs.size(); ++level) {
            for (int i = 0; i < downs[level]; ++i) {
                Sleep(150);
                if (!run().pressKey(VK_DOWN)) return false;
            }
            Sleep(250);
            if (!run().pressKey(level + 1 < downs.size() ? VK_RIGHT : VK_RETURN)) return false;
        }
        const bool gone = run().waitUntilGone(menu);
        gui::pumpUntilIdle(100, 1000);
        return gone;
    }
    // The main menu's "&Insert" clicked with the mouse: the menu bar above the client area is
    // clicked from its left in steps of 8 pixels until the third menu (File, Edit, Insert) has
    // opened, each earlier one closed with Escape; that popup stays open. Null when none opened.
    HWND openInsertByMouse() {
        HWND main = run().main();
        if (!run().toFront(main)) return nullptr;
        POINT client = {0, 0};
        ClientToScreen(main, &client);
        const int y = client.y - GetSystemMetrics(SM_CYMENU) / 2;
        std::vector<LONG> lefts;
        for (int x = client.x + 4; x < client.x + 400; x += 8) {
            if (!gui::pointClient(GetDesktopWindow(), x, y) || !gui::sendLeftButton(true) ||
                !gui::sendLeftButton(false))
                return nullptr;
            HWND popup = waitForMenu(2000);
            if (popup == nullptr) continue;
            RECT rect = {};
            GetWindowRect(popup, &rect);
            if (lefts.empty() || lefts.back() != rect.left) lefts.push_back(rect.left);
            if (lefts.size() == 3) return popup;
            run().pressKey(VK_ESCAPE);
            run().pressKey(VK_ESCAPE);
            run().waitUntilGone(popup);
            gui::pumpUntilIdle(50, 500);
        }
        return nullptr;
    }
    // The item of an open popup menu without separators, of count items all of one height, clicked
    // with the mouse; for a submenu, the submenu that opened (null when none did), else the popup.
    HWND clickPopupItem(HWND popup, int index, int count) {
        RECT rect = {};
        GetWindowRect(popup, &rect);
        const int height = (rect.bottom - rect.top) / count;
        if (!gui::pointClient(GetDesktopWindow(), (rect.left + rect.right) / 2,
                              rect.top + height * index + height / 2))
            return nullptr;
        Sleep(300);
        if (!gui::sendLeftButton(true) || !gui::sendLeftButton(false)) return nullptr;
        HWND opened = nullptr;
        gui::pumpUntil(
            [&] {
                for (HWND window : run().windows())
                    if (ClassOf(window) == "#32768" && window != popup && IsWindowVisible(window))
                        opened = window;
                if (opened == nullptr) Sleep(50);
                return opened != nullptr || !IsWindowVisible(popup);
            },
            3000);
        if (opened != nullptr) Sleep(500);
        return opened != nullptr ? opened : popup;
    }
    // Insert > (the popup's item of the first index) > (the submenu's item of the second index),
    // every click with the mouse; the two menus hold no separators (Insert's 3 submenus; a library
    // menu's count of items). What went wrong, or empty.
    std::string insertByMouse(int submenu, int item, int itemCount) {
        HWND insert = openInsertByMouse();
        if (insert == nullptr) return "no click on the menu bar opened the Insert menu";
        HWND files = clickPopupItem(insert, submenu, 3);
        if (files == nullptr || files == insert) return "the Insert menu's item opened no submenu";
        clickPopupItem(files, item, itemCount);
        if (!run().waitUntilGone(insert)) return "the menus stayed open after the last click";
        gui::pumpUntilIdle(100, 1000);
        return {};
    }
    // The Insert menu opened with the mouse, then the path with the keys as for insertByKeys.
    bool insertByMouseThenKeys(const std::vector<int>& downs) {
        HWND menu = openInsertByMouse();
        if (menu == nullptr) return false;
        Sleep(500);
        if (!run().pressKey(VK_HOME)) return false;
        for (size_t level = 0; level < downs.size(); ++level) {
            for (int i = 0; i < downs[level]; ++i) {
                Sleep(150);
                if (!run().pressKey(VK_DOWN)) return false;
            }
            Sleep(250);
            if (!run().pressKey(level + 1 < downs.size() ? VK_RIGHT : VK_RETURN)) return false;
        }
        const bool gone = run().waitUntilGone(menu);
        gui::pumpUntilIdle(100, 1000);
        return gone;
    }

    // A dialog box of the process (a message box) once one shows, or null after the time.
    HWND waitForAnyDialog(int limitMs) {
        HWND found = nullptr;
        gui::pumpUntil(
            [&] {
                for (HWND window : run().windows())
                    if (ClassOf(window) == "#32770") found = window;
                if (found == nullptr) Sleep(50);
                return found != nullptr;
            },
            limitMs);
        return found;
    }

    // A drag with the left button while Ctrl is held; the picture of the painting window is taken
    // while the button is still down over the end point (into *during): once shows accepts it, or
    // the last one after some seconds.
    bool ctrlDrag(HWND painter, POINT from, POINT to, gui::Image* during, const std::string& name,
                  const std::function<bool(const gui::Image&)>& shows) {
        activate(painter);
        if (!run().toFront(run().main())) return false;
        // Ctrl is held on the X server, as a keyboard there holds it. A key sent through SendInput
        // alone is lost once the drag has begun (the program sees Ctrl at the press only, and on a
        // loaded machine not even with the key-down repeated while the pointer moves): Wine's X
        // driver takes the modifiers of the pointer's events from the X server, which never saw it.
        // The injected key-downs still come with each move, as a keyboard's repeat sends them.
        HeldXKey heldCtrl("Control_L");
        if (!heldCtrl.held()) {
            std::fprintf(stderr, "the X server took no Ctrl key-down (xdotool keydown Control_L)\n");
            return false;
        }
        const gui::Key ctrl{VK_CONTROL, 0x1D};
        bool done = gui::queueKeys({{ctrl, false}}) && gui::pointClient(painter, from.x, from.y);
        gui::pumpUntilIdle(50, 500);
        done = done && gui::sendLeftButton(true);
        gui::pumpUntilIdle(50, 500);
        const int steps = 20;
        for (int i = 1; done && i <= steps; ++i) {
            done = gui::queueKeys({{ctrl, false}}) &&
                   gui::pointClient(painter, from.x + (to.x - from.x) * i / steps,
                                    from.y + (to.y - from.y) * i / steps);
            Sleep(20);
        }
        // A hand at rest still moves a little: a pixel aside and back, so that the box under the
        // pointer sees the drag again after the block it offered has appeared, until the picture
        // shows what is awaited (on a loaded machine the program can take a while). The hand rests
        // a little longer then: the box takes the port under the pointer at its next drag event, and
        // a release right after the block appeared would drop on the block's first port.
        int restsAfter = -1;
        for (int rest = 0; done && rest < 40 && restsAfter < 2; ++rest) {
            for (int dx : {1, 0}) {
                done = done && gui::queueKeys({{ctrl, false}}) && gui::pointClient(painter, to.x + dx, to.y);
                Sleep(20);
            }
            gui::pumpUntilIdle(50, 300);
            Sleep(restsAfter >= 0 ? 300 : 150);
            if (restsAfter >= 0) {
                ++restsAfter;
                continue;
            }
            *during = backBuffer(painter, name);
            if (shows(*during)) restsAfter = 0;
        }
        const bool released = gui::sendLeftButton(false);
        gui::queueKeys({{ctrl, true}});
        gui::pumpUntilIdle(100, 1000);
        return done && released;
    }

    // The window's placement in its parent's client area (the MDI client), outer size.
    static RECT placement(HWND window) {
        RECT rect = {};
        GetWindowRect(window, &rect);
        MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }

private:
    std::string mRoot;
    std::string mDumps;
    std::string mOutput;
    std::string mData;
    std::vector<std::unique_ptr<UserSetting>> mSettings;
    std::optional<RunningProgram> mRun;
};

} // namespace tessorn::testing::program
