/*
 * Checks the in-memory dialog template word by word, then modal dialogs, failed creations and
 * dialog keys in the message loop. A modal create returns only when its dialog has ended, so those
 * tests load a list of steps first, and a timer subscription runs one step per timer event from
 * inside that call. The steps post requests, note what they see in locals and close the dialog;
 * the expectations follow once create has returned. The fixture ties the steps to the timer and
 * cuts that tie before it pumps messages again.
 */
#include "UiaTestProgram_test.h"

#include "ApplicationImpl_UIA_WIN32.h"
#include "Dialog_UIA_WIN32.h"
#include "GuiTest_WIN32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

using namespace uia_test;
namespace gui = tessorn::testing::gui;

// Horizontal units are pixels * 4 / base unit x, vertical ones pixels * 8 / base unit y: 300 * 4 /
// 8 = 150 and 200 * 8 / 16 = 100, and the position 40, 64 becomes 20, 32. Without kSize, 100 x 100
// units are expected.
TEST(DialogTemplate, StyleSizeAndPositionFollowTheDescription) {
    struct Case {
        uint32_t flags;
        uint32_t style;
        TArea area;
        DWORD expectedStyle;
        short x, y, cx, cy;
    } cases[] = {
        // 300 x 200 pixels at base units 8 x 16: 150 x 100 dialog units, centred.
        {WindowDescription::kSize, 0, TArea(0, 0, 300, 200), DS_CENTER | WS_CAPTION | DS_MODALFRAME, 0, 0,
         150, 100},
        {0, 0, TArea(), DS_CENTER | WS_CAPTION | DS_MODALFRAME, 0, 0, 100, 100},
        {0, 0x08 | 0x02 | 0x10, TArea(), DS_CENTER | WS_POPUP | WS_THICKFRAME | WS_SYSMENU, 0, 0, 100, 100},
        {0, 0x80 | 0x02, TArea(), DS_CENTER | WS_CAPTION, 0, 0, 100, 100},
        // A position takes the centring away.
        {WindowDescription::kSize | WindowDescription::kPosition, 0, TArea(40, 64, 340, 264),
         WS_CAPTION | DS_MODALFRAME, 20, 32, 150, 100},
    };
    for (const Case& c : cases) {
        WindowDescription d;
        // Each case has the same title, so one expected tail serves them all.
        d.flags = c.flags | WindowDescription::kTitle;
        d.title = "T";
        d.style = c.style;
        d.area = c.area;
        const std::vector<WORD> words = DialogTemplateBuilder::build(d, 8, 16);
        DLGTEMPLATE t;
        std::memcpy(&t, words.data(), sizeof(t));
        EXPECT_EQ(t.style, c.expectedStyle) << c.style;
        EXPECT_EQ(t.cdit, 0);
        EXPECT_EQ(t.x, c.x);
        EXPECT_EQ(t.y, c.y);
        EXPECT_EQ(t.cx, c.cx);
        EXPECT_EQ(t.cy, c.cy);
        // DLGTEMPLATE is packed to 18 bytes, so the variable part starts at word 9.
        const std::vector<WORD> tail(words.begin() + sizeof(t) / 2, words.end());
        EXPECT_EQ(tail, (std::vector<WORD>{0, 0, 'T', 0})); // no menu, standard class, the title
    }
}

// Runs steps on the application timer while a modal dialog is open.
class Steps : public EventTarget {
public:
    std::vector<std::function<void()>> steps;
    size_t next = 0;
    // Events other than the timer, and timer events after the last step, are left unhandled with
    // 0.
    int handleEvent(int code, void*) override {
        if (code != kEventTimer || next >= steps.size()) return 0;
        // The index moves on before the step runs, so a timer event arriving during a step would
        // start the following step, not the same one again.
        steps[next++]();
        return 1;
    }
};

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip leaves the subscription null; TearDown still runs then and has to cope with that.
        if (!gui::displayAvailable()) GTEST_SKIP() << "needs the run's X server";
        ASSERT_TRUE(program.started);
        subscription = program.app().addTimerSubscription(&steps, 200, 1);
    }
    void TearDown() override {
        // Steps that have not run yet refer to locals of the finished test body, so the timer must
        // let go of them before messages are pumped below.
        if (subscription) program.app().removeTimerSubscription(subscription);
        gui::pumpUntilIdle(20, 500);
    }
    WindowDescription description() {
        WindowDescription d;
        d.flags = WindowDescription::kSize | WindowDescription::kTitle;
        d.style = 0x10;
        d.area = TArea(0, 0, 300, 200);
        d.title = "dialog";
        return d;
    }
    StartedProgram program;
    gui::Watchdog dog{120, ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    Steps steps;
    EventTimerSubscription* subscription = nullptr;
};

TEST_F(Dialogs, CloseFlagsDecideWhichRequestEndsAModalDialogAndEscapeEndsWithIdok) {
    enum Request { kCloseBox, kEscapeKey };
    // Equal values in ignored and ending mean that the first request already ends the dialog.
    struct Case {
        uint32_t closeFlags;
        Request ignored; // sent first: the dialog stays
        Request ending;
    } cases[] = {
        {Dialog::kCloseOnCloseBox, kEscapeKey, kCloseBox},
        {Dialog::kCloseOnCancel, kCloseBox, kEscapeKey},
        {Dialog::kCloseOnCloseBox | Dialog::kCloseOnCancel, kEscapeKey, kEscapeKey},
    };
    for (const Case& c : cases) {
        Dialog dialog;
        dialog.setCloseFlags(c.closeFlags);
        bool openAfterFirst = false, secondOpenFailed = false;
        // The handle is read at each call because the dialog has none until create runs. Posting
        // lets the step return first; the modal loop takes the request afterwards.
        auto send = [&dialog](Request r) {
            HWND h = static_cast<HWND>(dialog.getHandle());
            if (r == kCloseBox) {
                PostMessageA(h, WM_CLOSE, 0, 0);
            } else {
                // The Escape key as the dialog's message loop gets it: its dialog handling makes IDCANCEL.
                PostMessageA(h, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
                // Both key records carry repeat count 1 and scan code 1; the release also has bits
                // 30 and 31 set, as Win32 does for WM_KEYUP.
                PostMessageA(h, WM_KEYUP, VK_ESCAPE, 0xC0010001);
            }
        };
        // The fixture's steps object serves all cases, so the index goes back to the start for
        // each.
        steps.next = 0;
        steps.steps = {
            [&] {
                // Already open: a second opening fails at the mode.
                secondOpenFailed = !dialog.create(description(), Dialog::kModal);
                send(c.ignored);
            },
            [&] {
                // Checked one timer event after the first request. When that request ended the
                // dialog, this step never runs and openAfterFirst keeps its false.
                openAfterFirst =
                    dialog.getHandle() != nullptr && IsWindow(static_cast<HWND>(dialog.getHandle()));
                if (c.ignored == c.ending) return; // both close: the first already ended it
                send(c.ending);
            },
            [&] { dialog.close(); }, // ends a dialog left open, so that a failure cannot hang
        };
        // IDOK is 1, so starting from 0 shows that the ending stored the result.
        dialog.setResult(0);
        EXPECT_TRUE(dialog.create(description(), Dialog::kModal)) << c.closeFlags;
        EXPECT_TRUE(secondOpenFailed);
        EXPECT_EQ(openAfterFirst, c.ignored != c.ending) << c.closeFlags;
        // One step has run when the first request closed the dialog, two when it took the second;
        // the third step running would mean that neither did.
        EXPECT_EQ(steps.next, c.ignored == c.ending ? 1u : 2u) << c.closeFlags;
        EXPECT_EQ(dialog.getResult(), IDOK) << c.closeFlags;
        EXPECT_EQ(dialog.getImpl(), nullptr);
        EXPECT_EQ(DialogImplWin32::pendingCreation(), nullptr);
    }
}

TEST_F(Dialogs, AModalDialogWithoutPositionIsCentredAndCanBeOpenedAgain) {
    for (int round = 0; round < 2; ++round) {
        Dialog dialog;
        RECT rect = {};
        steps.next = 0;
        steps.steps = {[&] {
            // The rectangle has to be taken while the dialog is open, as the window is gone once
            // create returns.
            GetWindowRect(static_cast<HWND>(dialog.getHandle()), &rect);
            dialog.close();
        }};
        ASSERT_TRUE(dialog.create(description(), 0)); // no mode: modal
        EXPECT_EQ(dialog.getMode(), Dialog::kModal);
        RECT work;
        GetWorkArea(work);
        EXPECT_NEAR((rect.left + rect.right) / 2, (work.left + work.right) / 2, 2);
        EXPECT_NEAR((rect.top + rect.bottom) / 2, (work.top + work.bottom) / 2, 2);
        // Rules out a rectangle that was never filled in.
        EXPECT_GT(rect.right - rect.left, 0);
    }
}

TEST(Dialog, ModesAndCreationFailures) {
    StartedProgram program;
    ASSERT_TRUE(program.started);
    Dialog dialog;
    WindowDescription d;
    // Both mode bits together are refused, whereas no bit at all means modal.
    EXPECT_FALSE(dialog.setMode(d, Dialog::kModal | Dialog::kModeless));
    EXPECT_FALSE(dialog.close()); // not open
    // A modeless dialog comes from a template resource: a missing one fails and leaves nothing.
    d.dialogTemplateId = 4711;
    EXPECT_FALSE(dialog.create(d, Dialog::kModeless));
    EXPECT_EQ(dialog.getImpl(), nullptr);
    EXPECT_EQ(DialogImplWin32::pendingCreation(), nullptr);
    // With this flag the modal dialog is looked up by the template id too, instead of being built
    // in memory, and so fails in the same way.
    d.flags = WindowDescription::kDialogTemplate;
    EXPECT_FALSE(dialog.create(d, Dialog::kModal));
    EXPECT_EQ(dialog.getImpl(), nullptr);
}

TEST_F(Dialogs, ARegisteredModelessDialogGetsItsDialogKeysInTheMessageLoop) {
    // A dialog box without controls; Escape becomes IDCANCEL only through the dialog-key handling.
    WindowDescription d = description();
    const std::vector<WORD> words = DialogTemplateBuilder::build(d, 8, 16);
    // A lambda passed as a dialog procedure cannot capture, so the counter is static; the
    // assignment below resets it when the test is repeated in one process.
    static int cancels = 0;
    cancels = 0;
    HWND box = CreateDialogIndirectParamA(
        GetModuleHandleA(nullptr), reinterpret_cast<LPCDLGTEMPLATEA>(words.data()), nullptr,
        [](HWND, UINT message, WPARAM first, LPARAM) -> INT_PTR {
            if (message == WM_COMMAND && LOWORD(first) == IDCANCEL) ++cancels;
            return message == WM_INITDIALOG;
        },
        0);
    ASSERT_NE(box, nullptr);
    ApplicationImplWin32* loop = program.app().getImpl();
    // The message goes straight to preTranslateMessage and never through the queue, so the count
    // can only change through that call.
    MSG escape = {box, WM_KEYDOWN, VK_ESCAPE, 0x00010001, 0, {0, 0}};
    EXPECT_FALSE(loop->preTranslateMessage(escape)) << "not registered yet";
    RegisterModelessDialog(box);
    RegisterModelessDialog(box); // listed once
    EXPECT_TRUE(loop->preTranslateMessage(escape));
    EXPECT_EQ(cancels, 1);
    UnregisterModelessDialog(box);
    // One removal is enough after two registrations, which shows that the second one added no
    // further entry.
    EXPECT_FALSE(loop->preTranslateMessage(escape));
    EXPECT_EQ(cancels, 1);
    DestroyWindow(box);
}

} // namespace
