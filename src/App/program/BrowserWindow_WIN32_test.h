// The browser window driven with the mouse, shared by the browser's program tests: clicks that let
// the pointer rest over the point first, a click's picture, and a drag out of the browser's list
// onto another window.
#pragma once

#include "GuiTest_WIN32.h"
#include "PanelWindow_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"
#include "StructureWindow_WIN32_test.h"

#include <windows.h>

#include <string>

namespace tessorn::testing::program {

// The pointer brought over the point first and left there a moment, so that the form knows the
// control under it before the button goes down.
inline void Hover(HWND painter, POINT at) {
    gui::pointClient(painter, at.x + 3, at.y);
    gui::pumpUntilIdle(50, 300);
    gui::pointClient(painter, at.x, at.y);
    gui::pumpUntilIdle(50, 300);
    Sleep(300);
}
inline bool ClickAt(StructureSession& session, HWND painter, POINT at) {
    session.activate(painter);
    Hover(painter, at);
    return session.click(painter, at);
}
inline bool DoubleClickAt(StructureSession& session, HWND painter, POINT at) {
    session.activate(painter);
    Hover(painter, at);
    return session.doubleClick(painter, at);
}
// A click (a double click when `twice`) at the point, then the picture once it differs from the
// one before (empty when the click changed nothing).
inline gui::Image AfterClick(StructureSession& session, HWND painter, POINT at, const gui::Image& before,
                             const std::string& name, bool twice = false) {
    if (!(twice ? DoubleClickAt(session, painter, at) : ClickAt(session, painter, at))) return {};
    return session.changedFrom(painter, before, name);
}

// The browser opened by F5: its painting window, or null.
inline HWND OpenBrowser(StructureSession& session) {
    RunningProgram& run = session.run();
    if (!run.toFront(run.main()) || !run.pressKey(VK_F5)) return nullptr;
    HWND browser = session.waitForWindow("Browser");
    return browser != nullptr ? session.painter(browser) : nullptr;
}

// A new ensemble (Ctrl+N) holding the library instrument Voice, inserted with the mouse at an
// empty place of the ensemble's structure: the structure's painting window, that place and the
// picture with Voice in it.
struct EnsembleWithVoice {
    HWND painter = nullptr;
    POINT spot = {};
    gui::Image picture;
};
// What went wrong, or empty.
inline std::string NewEnsembleWithVoice(StructureSession& session, EnsembleWithVoice& out,
                                        const std::string& name) {
    HWND ensemble = nullptr;
    if (std::string failed = session.newEnsemble(&ensemble); !failed.empty()) return failed;
    out.painter = session.painter(ensemble);
    if (out.painter == nullptr) return "the ensemble's structure has no painting window";
    const gui::Image empty = session.shown(out.painter, name + "-ensemble");
    const auto spot = EmptySpot(empty, 112, 80);
    if (!spot.has_value()) return "no empty place in the ensemble's structure";
    out.spot = *spot;
    if (!session.click(out.painter, out.spot)) return "the click on the empty place was refused";
    // "Insert Instrument" (the third of Insert's submenus), "voice" (the first of its two items).
    if (std::string failed = session.insertByMouse(2, 0, 2); !failed.empty()) return failed;
    out.picture = session.changedFrom(out.painter, empty, name + "-voice");
    return out.picture.pixels.empty() ? "inserting Voice changed nothing" : "";
}
// Voice's structure window opened by a double click on its box: its painting window, or null.
inline HWND OpenVoiceStructure(StructureSession& session, const EnsembleWithVoice& ensemble) {
    if (!session.doubleClick(ensemble.painter, POINT{ensemble.spot.x + 44, ensemble.spot.y + 20}))
        return nullptr;
    HWND voice = session.waitForWindow("Voice - Structure");
    return voice != nullptr ? session.painter(voice) : nullptr;
}

// The MDI child of the window moved beside the browser's, to its right (a drop target the browser
// does not cover); false when the two are one window or the move failed.
inline bool PlaceRightOfBrowser(HWND window, HWND browser, HWND main) {
    HWND browserChild = MdiChildOf(main, browser);
    HWND child = MdiChildOf(main, window);
    if (browserChild == nullptr || child == nullptr || browserChild == child) return false;
    RECT placed = {};
    GetWindowRect(browserChild, &placed);
    POINT right = {placed.right + 8, placed.top};
    ScreenToClient(GetParent(browserChild), &right);
    const bool moved = SetWindowPos(child, nullptr, right.x, right.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER) != 0;
    gui::pumpUntilIdle(100, 1000);
    return moved;
}

// A drag with the left button from the point of the browser to the point of the target's painting
// window: out of the list in steps, then over the target, where the pointer rests before the
// release.
inline bool DragOnto(StructureSession& session, HWND browser, POINT from, HWND target, POINT at) {
    POINT to = at;
    ClientToScreen(target, &to);
    ScreenToClient(browser, &to);
    session.activate(browser);
    RunningProgram& run = session.run();
    if (!run.toFront(run.main())) return false;
    Hover(browser, from);
    if (!gui::sendLeftButton(true)) return false;
    gui::pumpUntilIdle(50, 500);
    for (int i = 1; i <= 20; ++i) {
        if (!gui::pointClient(browser, from.x + (to.x - from.x) * i / 20, from.y + (to.y - from.y) * i / 20))
            return false;
        gui::pumpUntilIdle(20, 200);
    }
    for (int i = 0; i < 4; ++i) {
        if (!gui::pointClient(browser, to.x + i, to.y + i)) return false;
        gui::pumpUntilIdle(50, 300);
    }
    Sleep(300);
    const bool released = gui::sendLeftButton(false);
    gui::pumpUntilIdle(100, 1000);
    return released;
}

} // namespace tessorn::testing::program
