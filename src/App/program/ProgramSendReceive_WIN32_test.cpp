// The send/receive page as a user meets it: tessorn.exe started with tests/data/knob-panel.ens; F4
// shows the properties window, a click on a knob of the panel gives it the knob and the header's
// send/receive switch shows the knob's page (its MIDI reception, controller, connections and
// automation); a click on "Activate MIDI In" changes the page and Ctrl+Z brings it back as it was.
// The program_send_receive step runs it.
#include "Events_UIA.h"
#include "GuiTest_WIN32.h"
#include "PanelWindow_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"
#include "StructureWindow_WIN32_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

// Named: the test programs compile their files together.
namespace sendreceivepagetest {

using namespace tessorn::testing::program;

constexpr char kPanelTitle[] = "Knobs - Panel";
constexpr POINT kLevelKnob = {32, 63};
// The page stack's top in the window: below the header (55 pixels) and the label page (24).
constexpr int kPageTop = 79;
// The header's send/receive switch; the knob page's "Activate MIDI In" switch (the middle of its
// rectangle in the "SubReceiveExt" sub-form at the page's top).
constexpr POINT kSendReceiveSwitch = {98, 39};
constexpr POINT kActivateMidiIn = {12, kPageTop + 28};

HWND WaitForPropertiesWindow(const RunningProgram& run, int limitMs) {
    HWND found = nullptr;
    gui::pumpUntil(
        [&] {
            for (HWND window : run.windows())
                if (TitleOf(window) == "Properties" && IsWindowVisible(window)) found = window;
            if (found == nullptr) Sleep(50);
            return found != nullptr;
        },
        limitMs);
    return found;
}

// The properties window in front, then the session's own action on it.
gui::Image ShownInFront(StructureSession& session, HWND window, const std::string& name) {
    session.run().toFront(window);
    return session.shown(window, name);
}

gui::Image ChangedInFront(StructureSession& session, HWND window, const gui::Image& before,
                          const std::string& name) {
    session.run().toFront(window);
    return session.changedFrom(window, before, name);
}

// A click of the left button at the point of the window's client area, the window in front (the
// session's click brings the main window to the front, which would cover it).
bool ClickInFront(StructureSession& session, HWND window, POINT at) {
    if (!session.run().toFront(window) || !gui::pointClient(window, at.x, at.y) || !gui::sendLeftButton(true))
        return false;
    gui::pumpUntilIdle(50, 300);
    const bool released = gui::sendLeftButton(false);
    gui::pumpUntilIdle(100, 1000);
    return released;
}

TEST(ProgramSendReceive, TheKnobsPageTakesASwitchAndUndoBringsItBack) {
    StructureSession session("send_receive");
    if (!session.skip.empty()) GTEST_SKIP() << session.skip;
    gui::Watchdog watchdog(300, "program-send-receive");
    HWND panel = nullptr, panelPainter = nullptr;
    ASSERT_EQ(session.startWithWindow("knob-panel.ens", kPanelTitle, &panel, &panelPainter), "");
    RunningProgram& run = session.run();

    HWND properties = WaitForPropertiesWindow(run, 500);
    if (properties == nullptr) {
        ASSERT_TRUE(run.toFront(run.main()) && run.pressKey(VK_F4));
        properties = WaitForPropertiesWindow(run, kStepMs);
    }
    ASSERT_NE(properties, nullptr) << "F4 showed no properties window" << run.windowList();
    const gui::Image empty = ShownInFront(session, properties, "send-receive-empty");
    ASSERT_TRUE(session.click(panelPainter, kLevelKnob));
    const gui::Image knob = ChangedInFront(session, properties, empty, "send-receive-knob");
    ASSERT_FALSE(knob.pixels.empty()) << "the click on the knob did not change the window";
    ASSERT_TRUE(ClickInFront(session, properties, kSendReceiveSwitch));
    const gui::Image page = ChangedInFront(session, properties, knob, "send-receive-page");
    ASSERT_FALSE(page.pixels.empty()) << "the send/receive switch did not change the window";

    ASSERT_TRUE(ClickInFront(session, properties, kActivateMidiIn));
    const gui::Image switched = ChangedInFront(session, properties, page, "send-receive-switched");
    EXPECT_FALSE(switched.pixels.empty()) << "the click on Activate MIDI In changed nothing";
    ASSERT_TRUE(run.toFront(run.main()) && run.pressCtrl('Z'));
    run.toFront(properties);
    EXPECT_TRUE(session.becomes(properties, page, "send-receive-undone"))
        << "Ctrl+Z did not bring the switch back";

    PostMessageA(run.main(), WM_COMMAND, MAKEWPARAM(QX::UIA::kExitCommandId, 0), 0);
    if (HWND box = session.waitForAnyDialog(3000)) {
        run.toFront(box);
        run.pressKey('N');
    }
    EXPECT_EQ(run.waitForEnd(), 0u);
}

} // namespace sendreceivepagetest
