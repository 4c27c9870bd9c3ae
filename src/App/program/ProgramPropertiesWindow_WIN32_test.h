// The properties window as the program tests drive it: a top-level window owned by the main
// window, which the tests bring to the front before they look at it or click on it (the main
// window, brought to the front for its keys, may stand over it on the test screen).
#pragma once

#include "BackBufferDump_KGL.h"
#include "GalleryPng_test.h"
#include "GuiTest_WIN32.h"
#include "RunningProgram_WIN32_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace tessorn::testing::program::properties {

// The header's switch of the function page, and the top of the page stack (below the header, 55
// pixels, and the label page, 24) in the window's client area.
constexpr POINT kFunctionSwitch = {17, 39};
constexpr int kPageTop = 79;

// The process's visible top-level window with the title, once it is there (null after the time).
inline HWND WaitForTopWindow(const RunningProgram& run, const std::string& title, int limitMs = kStepMs) {
    HWND found = nullptr;
    gui::pumpUntil(
        [&] {
            for (HWND window : run.windows())
                if (TitleOf(window) == title && IsWindowVisible(window)) found = window;
            if (found == nullptr) Sleep(50);
            return found != nullptr;
        },
        limitMs);
    return found;
}

// The properties window, shown by F4 when it is hidden, moved to the left edge given (beside the
// panel windows that the tests photograph); null when it did not show or move.
inline HWND ShowPropertiesAt(RunningProgram& run, int left) {
    HWND properties = WaitForTopWindow(run, "Properties", 500);
    if (properties == nullptr) {
        if (!run.toFront(run.main()) || !run.pressKey(VK_F4)) return nullptr;
        properties = WaitForTopWindow(run, "Properties");
    }
    if (properties == nullptr ||
        !SetWindowPos(properties, nullptr, left, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE))
        return nullptr;
    gui::pumpUntilIdle(100, 1000);
    return properties;
}

// The window's back buffer once the screen shows it, the window brought to the front first (empty
// when the screen never showed it); kept as <name>.png in the GUI output.
inline gui::Image ShownOnTop(RunningProgram& run, HWND window, const std::string& dumps,
                             const std::string& name) {
    run.toFront(window);
    gui::Image shot, buffer;
    EXPECT_EQ(ClientWrongPixelsOnceShown(window, dumps, name, &shot, &buffer), 0)
        << name << ": the screen does not show the back buffer";
    if (const char* output = std::getenv("TESSORN_GUI_OUTPUT"))
        kgltest::WritePng(std::string("Z:") + output + "/" + name + ".png", buffer.width, buffer.height,
                          buffer.pixels);
    return buffer;
}

// The picture once it differs from the one given and has settled (empty when it never changed in
// the time). A change can come in more than one paint (on a loaded machine a page can show before
// its fields, a typed value before its Enter is taken), so the picture is taken again until two in
// a row agree; a picture that keeps moving is taken as it stands after a few seconds.
inline gui::Image ChangedFrom(RunningProgram& run, HWND window, const std::string& dumps,
                              const gui::Image& before, const std::string& name, int limitMs = 10000) {
    gui::Image now;
    const bool changed = gui::pumpUntil(
        [&] {
            now = ShownOnTop(run, window, dumps, name);
            if (!now.pixels.empty() && now.pixels != before.pixels) return true;
            Sleep(100);
            return false;
        },
        limitMs);
    if (!changed) return gui::Image{};
    gui::pumpUntil(
        [&] {
            gui::pumpUntilIdle(100, 1000);
            gui::Image again = ShownOnTop(run, window, dumps, name);
            if (again.pixels.empty() || again.pixels == now.pixels) return true;
            now = std::move(again);
            return false;
        },
        3000);
    return now;
}

// Whether the picture comes to equal the one given; when it never does, the rectangle where the
// last picture still differs is printed for the log.
inline bool Becomes(RunningProgram& run, HWND window, const std::string& dumps, const gui::Image& expected,
                    const std::string& name) {
    gui::Image last;
    const bool became = gui::pumpUntil(
        [&] {
            last = ShownOnTop(run, window, dumps, name);
            if (last.pixels == expected.pixels) return true;
            Sleep(100);
            return false;
        },
        10000);
    if (!became) {
        if (last.width != expected.width || last.height != expected.height) {
            std::printf("%s: %dx%d where %dx%d was expected\n", name.c_str(), last.width, last.height,
                        expected.width, expected.height);
        } else {
            int left = last.width, top = last.height, right = -1, bottom = -1;
            for (int y = 0; y < last.height; ++y)
                for (int x = 0; x < last.width; ++x) {
                    if (last.at(x, y) == expected.at(x, y)) continue;
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
            std::printf("%s: differs in x %d..%d, y %d..%d\n", name.c_str(), left, right, top, bottom);
        }
    }
    return became;
}

// Left clicks (one, or two for a double click) at the point of the window's client area, the
// window in front.
inline bool ClickOnTop(RunningProgram& run, HWND window, POINT at, int clicks = 1) {
    if (!run.toFront(window) || !gui::pointClient(window, at.x, at.y)) return false;
    if (clicks > 1) {
        const bool clicked = gui::sendLeftClicks(clicks);
        gui::pumpUntilIdle(100, 1000);
        return clicked;
    }
    if (!gui::sendLeftButton(true)) return false;
    gui::pumpUntilIdle(50, 300);
    const bool released = gui::sendLeftButton(false);
    gui::pumpUntilIdle(50, 300);
    return released;
}

} // namespace tessorn::testing::program::properties
