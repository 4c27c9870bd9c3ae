// The program's panel windows as the panel tests meet them: the window by its title, the child that
// paints the panel's forms (the one that writes its back buffer), a real drag with the left button
// and the panel's pictures, each taken once the screen shows the back buffer.
#pragma once

#include "GuiTest_WIN32.h"
#include "NullSinkRecording_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"

#include "GalleryPng_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace tessorn::testing::program {

// The process's window with the title among the main window's descendants (the MDI children).
inline HWND FindChildWindow(HWND main, const std::string& title) {
    struct Search {
        std::string title;
        HWND found;
    } search{title, nullptr};
    EnumChildWindows(
        main,
        [](HWND child, LPARAM context) {
            auto* search = reinterpret_cast<Search*>(context);
            if (TitleOf(child) == search->title && IsWindowVisible(child)) {
                search->found = child;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The child window of the panel window that paints the panel's forms (the one with a back buffer);
// the panel window itself when it paints them.
inline HWND PaintingWindow(HWND panel, const std::string& dumps) {
    namespace fs = std::filesystem;
    HWND found = nullptr;
    gui::pumpUntil(
        [&] {
            if (fs::exists(QX::KGL::BackBufferDumpFile(dumps, panel))) found = panel;
            for (HWND child = GetWindow(panel, GW_CHILD); found == nullptr && child != nullptr;
                 child = GetWindow(child, GW_HWNDNEXT))
                if (fs::exists(QX::KGL::BackBufferDumpFile(dumps, child))) found = child;
            if (found == nullptr) Sleep(50);
            return found != nullptr;
        },
        kStepMs);
    return found;
}

// The window with the title once it is there; null after the step's time.
inline HWND WaitForChildWindow(HWND main, const std::string& title) {
    HWND found = nullptr;
    gui::pumpUntil(
        [&] {
            found = FindChildWindow(main, title);
            if (found == nullptr) Sleep(50);
            return found != nullptr;
        },
        kStepMs);
    return found;
}

// A drag with the left button through real input: pressed at the start, moved in steps of a few
// pixels to the end, released there. The pointer rests at the start first: Wine's X driver can
// report a pointer motion of its own late, at the place the pointer came from, and a report that
// arrives after the press would reach the control as part of the drag.
inline bool Drag(HWND window, POINT from, POINT to) {
    if (!gui::pointClient(window, from.x, from.y)) return false;
    gui::pumpUntilIdle(100, 500);
    Sleep(300);
    if (!gui::pointClient(window, from.x, from.y) || !gui::sendLeftButton(true)) return false;
    gui::pumpUntilIdle(50, 500);
    const int steps = 20;
    for (int i = 1; i <= steps; ++i) {
        if (!gui::pointClient(window, from.x + (to.x - from.x) * i / steps,
                              from.y + (to.y - from.y) * i / steps))
            return false;
        Sleep(20);
    }
    gui::pumpUntilIdle(50, 500);
    return gui::sendLeftButton(false);
}

// tests/data/knob-panel.ens as the program shows it: the main window's and the panel window's
// titles, the snapshot window's, the level knob in the panel window's client area with its picture
// and value field (its name above it shows the knob touched last), and the snapshot window's APPEND
// switch.
namespace knobpanel {
constexpr char kTitle[] = "Tessorn 4 - knob-panel.ens";
constexpr char kPanelTitle[] = "Knobs - Panel";
constexpr char kSnapshotsTitle[] = "Snapshots";
constexpr POINT kLevelKnob = {32, 63};
constexpr RECT kLevelKnobArea = {10, 45, 55, 96};
constexpr POINT kAppendSwitch = {37, 48};
} // namespace knobpanel

// A left click through real input with the pointer resting at the point first (see Drag).
inline bool ClickAt(HWND window, POINT at) {
    if (!gui::pointClient(window, at.x, at.y)) return false;
    gui::pumpUntilIdle(100, 500);
    Sleep(300);
    if (!gui::pointClient(window, at.x, at.y) || !gui::sendLeftButton(true)) return false;
    gui::pumpUntilIdle(50, 300);
    const bool released = gui::sendLeftButton(false);
    gui::pumpUntilIdle(100, 1000);
    return released;
}

// The MDI child that holds the painting window (null when there is none).
inline HWND MdiChildOf(HWND main, HWND painter) {
    HWND child = painter;
    while (child != nullptr && GetParent(child) != nullptr && GetParent(GetParent(child)) != main)
        child = GetParent(child);
    return child != nullptr && GetParent(child) != nullptr ? child : nullptr;
}

// The MDI child that holds the painting window, made the active one (the windows overlap).
inline bool ActivateChild(HWND main, HWND painter) {
    HWND child = MdiChildOf(main, painter);
    if (child == nullptr) return false;
    HWND client = GetParent(child);
    if (reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)) != child) {
        SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
        gui::pumpUntilIdle(100, 1000);
    }
    return true;
}

// The snapshot window's values in the user's settings ("SnapShot WndProp ..." and "SnapShot
// ContentProp ..."), removed so that a step starts from the window's defaults, with the width of its
// Name column set.
inline void ResetSnapshotWindowSettings(DWORD nameColumnWidth) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Orvane\\Tessorn 4", 0, nullptr, 0,
                              KEY_READ | KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    std::vector<std::string> names;
    char name[512];
    for (DWORD i = 0;; ++i) {
        DWORD length = sizeof name;
        if (RegEnumValueA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        const std::string text(name, length);
        if (text.rfind("SnapShot WndProp ", 0) == 0 || text.rfind("SnapShot ContentProp ", 0) == 0)
            names.push_back(text);
    }
    for (const std::string& n : names)
        RegDeleteValueA(key, n.c_str());
    EXPECT_EQ(RegSetValueExA(key, "SnapShot WndProp NameColumnWidth", 0, REG_DWORD,
                             reinterpret_cast<const BYTE*>(&nameColumnWidth), sizeof nameColumnWidth),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// Whether the two pictures (of one size) have the same pixels inside the rectangle.
inline bool SameInside(const gui::Image& a, const gui::Image& b, const RECT& r) {
    if (a.width != b.width || a.height != b.height || r.right > a.width || r.bottom > a.height) return false;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (a.at(x, y) != b.at(x, y)) return false;
    return true;
}

// The panel's picture compared with the kept picture of the name in the source tree's tests/data
// (and written beside the run's output for a person to look at).
inline void ExpectKeptPicture(const std::string& data, const gui::Image& shot, const std::string& name) {
    if (const char* folder = std::getenv("TESSORN_GUI_OUTPUT")) {
        EXPECT_TRUE(
            kgltest::WritePng(std::string("Z:") + folder + "/" + name, shot.width, shot.height, shot.pixels));
    }
    int width = 0, height = 0;
    std::vector<uint32_t> reference;
    ASSERT_TRUE(
        kgltest::ReadStoredPng(WindowsPath(data + "/tests/data/" + name), &width, &height, &reference))
        << "no tests/data/" << name;
    EXPECT_EQ(width, shot.width);
    EXPECT_EQ(height, shot.height);
    EXPECT_TRUE(reference == shot.pixels) << "the panel looks different from tests/data/" << name;
}

} // namespace tessorn::testing::program
