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

#include <cstdlib>
#include <string>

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

// The window's picture once it differs from the one given and has settled (empty after the time).
inline gui::Image ChangedFrom(RunningProgram& run, HWND window, const std::string& dumps,
                              const gui::Image& before, const std::string& name, int limitMs = 10000) {
    return SettledChange([&] { return ShownOnTop(run, window, dumps, name); }, before, limitMs);
}

// Whether the window's picture comes to equal the one given.
inline bool Becomes(RunningProgram& run, HWND window, const std::string& dumps, const gui::Image& expected,
                    const std::string& name) {
    return PictureBecomes([&] { return ShownOnTop(run, window, dumps, name); }, expected, name);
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
