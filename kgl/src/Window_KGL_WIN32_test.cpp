// KGL windows and the KGL dialog on the run's X server: forms from the program's FRM resources in a
// real window, driven by real mouse clicks and keys.
#include "UiaTestProgram_test.h"

#include "Dialog_KGL_WIN32.h"
#include "Form_KGL.h"
#include "FormManager_KGL.h"
#include "GuiTest_WIN32.h"
#include "KglGuiTest_WIN32_test.h"
#include "Init_KGL.h"
#include "KglTestControls_test.h"
#include "Keys_UIA.h"
#include "ResourceManager_KGL.h"
#include "Window_KGL_WIN32.h"
#include "Window_UIA_WIN32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kgltest::TestRect;
using QX::KGL::Control;
using QX::KGL::Form;
using QX::KGL::FormManager;
namespace gui = tessorn::testing::gui;

// The KGL library started over a started program, with the test controls and the program's own
// resources (the compiled forms embedded in this test program).
class KglGui : public kgltest::KglGuiTest {
protected:
    KglGui() : KglGuiTest(120) {}
    void SetUp() override {
        KglGuiTest::SetUp();
        if (!Ready()) return;
        kgltest::RegisterTestControls();
    }

    // The sample form from the program's resources as the container's first form, which its form
    // manager owns.
    Form* AddSample(QX::KGL::ManagerContainer& container) {
        container.setResourceManager(&resources);
        FormManager& manager = *container.getFormManager();
        manager.setOwnsForms(true);
        auto* sample = new Form;
        EXPECT_EQ(manager.appendFormFromResource(sample, 900, true), 1);
        return sample;
    }
};

std::vector<LONG> Edges(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// While a control of a KGL window is the key target the keyboard is grabbed: a shortcut key is no
// command of the application until the target ends its turn.
TEST_F(KglGui, AKeyTargetKeepsShortcutsFromTheApplication) {
    QX::KGL::Window<QX::UIA::PopupWindow> window;
    Form* sample = AddSample(window);
    window.create(uia_test::clientDescription(80, 80, 200, 120));
    HWND h = static_cast<HWND>(window.getHandle());
    ASSERT_NE(h, nullptr);
    window.show(true);
    ASSERT_TRUE(gui::bringToFront(h));
    gui::pumpUntilIdle(100, 1000);

    uia_test::RecordingApp& app = program.app();
    app.setAccelerator('Q', 7);
    auto* editor = static_cast<TestRect*>(sample->getControl(1));
    const gui::Key q{'Q', 0x10};
    auto commands = [&] {
        int n = 0;
        for (const uia_test::Recorded& r : app.events)
            n += r.code == QX::UIA::kEventCommand && r.a == 7;
        return n;
    };
    for (bool target : {true, false}) {
        SCOPED_TRACE(target);
        if (target)
            editor->beginKeyTarget();
        else
            editor->endKeyTarget();
        EXPECT_EQ(app.hasKeyboardGrab(), target);
        editor->events.clear();
        app.events.clear();
        ASSERT_TRUE(gui::tapKey(q));
        if (target) {
            // The key reaches the key target and goes no further.
            ASSERT_TRUE(gui::pumpUntil([&] { return editor->count(QX::UIA::kEventKeyUp) > 0; }));
            EXPECT_GT(editor->count(QX::UIA::kEventKeyDown), 0);
            gui::pumpUntilIdle(50, 1000);
            EXPECT_EQ(commands(), 0);
        } else {
            EXPECT_TRUE(gui::pumpUntil([&] { return commands() == 1; }));
        }
    }
    window.destroy();
}

// A modal KGL dialog without a size takes its forms' size; its content window has the keyboard
// focus, so Enter and Escape reach the form, whose control ends the dialog with its answer.
TEST_F(KglGui, AModalDialogIsSizedToItsFormsAndEndsByEnterOrEscape) {
    const int32_t enter = QX::UIA::KeysWin32::codeFromVirtualKey(VK_RETURN);
    const int32_t escape = QX::UIA::KeysWin32::codeFromVirtualKey(VK_ESCAPE);
    struct Case {
        gui::Key key;
        const char* answer;
    } cases[] = {{{VK_RETURN, 0x1C}, "ok"}, {{VK_ESCAPE, 0x01}, "cancel"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        QX::KGL::Dialog dialog;
        Form* sample = AddSample(dialog);
        std::string answer;
        auto* one = static_cast<TestRect*>(sample->getControl(1));
        one->onEvent = [&](int code, void* record) {
            if (code != QX::UIA::kEventKeyDown) return -1;
            const int32_t key = static_cast<QX::UIA::KeyEvent*>(record)->keyValue;
            if (key != enter && key != escape) return -1;
            answer = key == enter ? "ok" : "cancel";
            dialog.close();
            return 1;
        };
        RECT client = {}, content = {};
        bool contentHasFocus = false;
        gui::ModalSteps steps({
                                  [&] {
                                      HWND h = static_cast<HWND>(dialog.getHandle());
                                      if (h == nullptr) return false;
                                      HWND inner = static_cast<HWND>(dialog.getContent().getHandle());
                                      GetClientRect(h, &client);
                                      GetWindowRect(inner, &content);
                                      MapWindowPoints(HWND_DESKTOP, h, reinterpret_cast<POINT*>(&content), 2);
                                      contentHasFocus = GetFocus() == inner;
                                      // The keys must reach the content window however the system activated
                                      // the dialog.
                                      SetForegroundWindow(h);
                                      if (GetFocus() != inner) SetFocus(inner);
                                      return true;
                                  },
                                  [&] {
                                      return gui::queueKeys({{c.key, false}, {c.key, true}});
                                  },
                              },
                              [&] { dialog.close(); });
        QX::UIA::WindowDescription d;
        d.flags = QX::UIA::WindowDescription::kTitle;
        d.style = 0x10;
        d.title = "KGL dialog";
        EXPECT_EQ(dialog.show(d, QX::UIA::Dialog::kModal), 1);
        EXPECT_TRUE(steps.finished());
        EXPECT_EQ(answer, c.answer);
        // The sample form is 200 x 120.
        EXPECT_EQ(Edges(client), (std::vector<LONG>{0, 0, 200, 120}));
        EXPECT_EQ(Edges(content), (std::vector<LONG>{0, 0, 200, 120}));
        EXPECT_TRUE(contentHasFocus);
    }
}

} // namespace
