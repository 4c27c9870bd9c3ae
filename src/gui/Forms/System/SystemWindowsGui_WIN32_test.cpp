// The system windows on the run's X server: the splash at its place, the progress dialog driven by
// real clicks and keys from the steps of its modal loop while its worker runs, the about box
// whose switches move between the pages and whose links reach the shell seam, the preferences
// dialog whose header switches move between its pages and whose close switch ends it, and the OSC
// window in its popup.
#include "UiaTestProgram_test.h"

#include "AboutDialog_WIN32.h"
#include "AppModule_UIA.h"
#include "DialogClickSteps_WIN32_test.h"
#include "DirectorySettings.h"
#include "Form_KGL.h"
#include "FormManager_KGL.h"
#include "GuiTest_WIN32.h"
#include "KglGuiTest_WIN32_test.h"
#include "Init_KGL.h"
#include "LabelControl_KGL.h"
#include "OscMainForm.h"
#include "OscNetwork.h"
#include "PrefDirectoriesForm.h"
#include "PrefOptionsForm.h"
#include "PrefsDialog_WIN32.h"
#include "ProgressDialog_WIN32.h"
#include "Picture_UIA.h"
#include "ResourceManager_KGL.h"
#include "ResourceManagers_KGL.h"
#include "SplashPlacement.h"
#include "SplashScreen_WIN32.h"
#include "SwitchControl_KGL.h"
#include "System/Registry_GP.h"
#include "TAudioIO.h"
#include "TEnsemble.h"
#include "TOSCPortManager.h"
#include "TTessorn.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace gui = tessorn::testing::gui;
using Step = std::function<bool()>;

constexpr gui::Key kEscapeKey{VK_ESCAPE, 0x01};

class SystemWindowsGui : public kgltest::KglGuiTest {
protected:
    SystemWindowsGui() : KglGuiTest(120) {}

    // The steps of a click on a control of a form shown in a form dialog.
    static void Click(std::vector<Step>& steps, QX::KGL::Dialog& dialog, std::function<QX::KGL::Form*()> form,
                      std::int32_t id) {
        // The form comes as a function because the steps are built before the dialog runs, and the
        // about box changes the form it shows as its pages move.
        gui::AddClickSteps(steps, dialog, std::move(form), id);
    }
};

TEST_F(SystemWindowsGui, TheSplashStandsCentredOnTheWorkAreaWithoutTitleBarUntilDestroyed) {
    // No parent window and no application: the splash needs only a resource manager to load its
    // form, and its place comes from the work area alone.
    tessorn::gui::SplashScreen splash(&resources, nullptr);
    ASSERT_NE(splash.GetForm(), nullptr);
    splash.Show();
    HWND window = static_cast<HWND>(splash.getHandle());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so a non-zero result does not yet mean a
    // title bar: a window with just one of the frames has one of the two bits. Only both bits at
    // once would fail here.
    EXPECT_NE(GetWindowLongA(window, GWL_STYLE) & WS_CAPTION, WS_CAPTION) << "no title bar";
    RECT work{};
    QX::UIA::GetWorkArea(work);
    // The same function Show uses, so the expectation follows the screen's size, but it checks
    // that the window stands where the function says, not the function's own arithmetic.
    const auto at = tessorn::gui::SplashPosition(work.left, work.top, work.right, work.bottom, 468, 326);
    RECT outer{};
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, at.x);
    EXPECT_EQ(outer.top, at.y);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 468);
    EXPECT_EQ(client.bottom, 326);
    gui::pumpUntilIdle(50, 1000);
    gui::Image image;
    // The client area shows picture 174, the form's background, pixel for pixel.
    const QX::UIA::Picture* picture = resources.getPictureManager()->acquire(174);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->getWidth(), 468);
    ASSERT_EQ(picture->getHeight(), 326);
    // -1 stands for "not compared yet", so that the loop starts and a run without a comparison
    // cannot pass as 0.
    int wrong = -1;
    // Painting may lag behind the window's creation, so the picture is photographed up to 20 times
    // and the first exact match ends the loop.
    for (int attempt = 0; attempt < 20 && wrong != 0; ++attempt) {
        gui::pumpUntilIdle(50, 500);
        ASSERT_TRUE(gui::screenshotClient(window, "splash", &image));
        wrong = 0;
        // The mask drops the top byte of the picture's pixel and leaves its 24 colour bits. A
        // single differing pixel among the 468 x 326 = 152568 is enough for another attempt.
        for (int y = 0; y < 326; ++y)
            for (int x = 0; x < 468; ++x)
                wrong += image.at(x, y) != (picture->getPixel(x, y) & 0xFFFFFFu);
    }
    EXPECT_EQ(wrong, 0) << "the splash does not show picture 174";
    resources.getPictureManager()->release(174);
    // Destroyed by hand while the object still lives, so that the handle kept in window can be
    // tested afterwards.
    splash.destroy();
    EXPECT_FALSE(IsWindow(window));
}

// Steps until cancelled (or to its end when not cancelable and released), reporting each step.
class StepJob : public tessorn::gui::ProgressDialogJob {
public:
    // Atomic, as Run counts on the worker while the dialog's steps read the count on the thread of
    // the modal loop.
    std::atomic<int> steps{0};
    std::atomic<bool> release{false};
    std::atomic<bool> ended{false};
    std::atomic<bool> sawCancel{false};
    // Plain values, each written before the atomic flag that belongs to it (sawCancel, ended) is
    // set. A reader that has seen the flag therefore sees the time as well, so keep that order in
    // Run.
    DWORD sawCancelAt = 0, endedAt = 0;
    std::atomic<bool> timedOut{false};
    void Run() override {
        // A run whose dialog ended while the job was held must not wait for ever.
        const DWORD start = GetTickCount();
        while (!release.load()) {
            // The unsigned difference stays right even when the tick count wraps round to 0 during
            // the run.
            if (GetTickCount() - start > 15000) {
                timedOut = true;
                break;
            }
            if (progress->IsCancelRequested()) {
                sawCancelAt = GetTickCount();
                sawCancel = true;
                break;
            }
            // Uses the count before it is raised, so the first text is "Step 0". The tests rely on
            // the "Step " prefix to tell the job's reports from the initial "Processing".
            progress->SetText("Step " + std::to_string(steps.load()));
            progress->Step(1);
            ++steps;
            Sleep(5);
        }
        // Some work after the flag: the run must wait for it.
        Sleep(300);
        endedAt = GetTickCount();
        ended = true;
    }
};

// Notes when each tick of its one-second subscription arrives, and counts the close and cancel
// requests.
class TickingDialog : public tessorn::gui::ProgressDialog {
public:
    std::vector<DWORD> ticks;
    int closeRequests = 0;
    int handleEvent(int code, void* data) override {
        // Counted before the base class handles the event, so a request the dialog then turns down
        // is still seen by the test.
        if (code == QX::UIA::kEventCancelRequest || code == QX::UIA::kEventCloseRequest) ++closeRequests;
        if (code == QX::UIA::kEventTimer && data != nullptr &&
            static_cast<QX::UIA::TimerEvent*>(data)->interval == 1000)
            ticks.push_back(GetTickCount());
        // The tick is noted above before the base class acts on it, so the tick that closes the
        // dialog is in the list too, as its last entry.
        return ProgressDialog::handleEvent(code, data);
    }
};

// Couples a dialog with its job for one test. The constructor leaves the dialog ready, a test may
// still change the settings (not cancelable, job already released), and Run then blocks until the
// dialog has ended.
struct ProgressRun {
    TickingDialog dialog;
    StepJob job;
    explicit ProgressRun(QX::KGL::ResourceManager& resources) {
        dialog.setResourceManager(&resources);
        // Control 20 is the label whose text the cancel test reads, and control 2 is the switch it
        // clicks.
        dialog.SetFormIds(157, 20, 1, 2);
        dialog.SetTotal(100);
        dialog.SetText("Processing");
        dialog.SetJob(&job);
    }
    int Run(std::vector<Step> steps) {
        // Has to exist before dialog.Run, which does not return until the dialog ends. The
        // callback is the way out for a script that gets stuck: it closes the dialog, and the
        // check of finished() then reports the failure instead of the test hanging.
        gui::ModalSteps modal(
            std::move(steps), [this] { dialog.close(); }, 100, 20000);
        QX::UIA::WindowDescription description;
        description.style = 0x10;
        description.setTitle("Processing");
        const int result = dialog.Run(description, nullptr);
        EXPECT_TRUE(modal.finished());
        return result;
    }
};

TEST_F(SystemWindowsGui, CancelEndsTheJobTheTickClosesAndTheRunReturnsAfterTheWorker) {
    ProgressRun run(resources);
    DWORD clicked = 0;
    std::string shownText;
    std::vector<Step> steps;
    // A step that returns false is tried again, one that returns true gives way to the next. This
    // one waits until the job is well under way and the window exists.
    steps.push_back([&] { return run.job.steps.load() > 20 && run.dialog.getHandle() != nullptr; });
    // The tick shows the job's reports.
    steps.push_back([&] {
        auto* label = dynamic_cast<QX::KGL::LabelControl*>(run.dialog.GetForm()->getControl(20));
        // Without the label the script goes on rather than waiting in vain; shownText stays empty
        // and the expectation after the run reports it.
        if (label == nullptr) return true;
        shownText = label->getText();
        // rfind with position 0 matches at the start only, so this waits until "Processing" has
        // been replaced by a report such as "Step 37".
        if (shownText.rfind("Step ", 0) != 0) return false;
        gui::screenshotClient(static_cast<HWND>(run.dialog.getContent().getHandle()), "progress-dialog",
                              nullptr);
        return true;
    });
    steps.push_back([&] {
        // Noted in a step of its own right before the click, so the time cannot be later than the
        // click itself.
        clicked = GetTickCount();
        return true;
    });
    Click(
        steps, run.dialog, [&] { return run.dialog.GetForm(); }, 2);
    run.Run(std::move(steps));
    const DWORD returned = GetTickCount();
    EXPECT_TRUE(run.job.sawCancel);
    EXPECT_TRUE(run.job.ended) << "the run returned before the worker";
    EXPECT_FALSE(run.dialog.HasWorker());
    EXPECT_EQ(shownText.rfind("Step ", 0), 0u) << shownText;
    ASSERT_NE(clicked, 0u);
    // The job sees the flag at its next step; the tick after its end (once a second, late on a
    // loaded machine) closes the dialog, and the run returns after the worker.
    EXPECT_GE(run.job.sawCancelAt, clicked);
    // Both times are unsigned: had the job seen the flag before the click, the difference would
    // wrap to a huge number and fail here too.
    EXPECT_LT(run.job.sawCancelAt - clicked, 2000u) << "the click cancelled the job";
    EXPECT_GE(returned, run.job.endedAt);
    // The tick that closed the dialog is the first after the job's end.
    const std::vector<DWORD>& ticks = run.dialog.ticks;
    // Two ticks are needed because the one before the last is examined as well. With ticks at 1,
    // 2, 3 and 4 seconds and a job that ends at 3.4, the last tick (4) lies after the end and the
    // one before it (3) ahead of it.
    ASSERT_GE(ticks.size(), 2u);
    EXPECT_GE(ticks.back(), run.job.endedAt);
    EXPECT_LT(ticks[ticks.size() - 2], run.job.endedAt) << "closed by the next tick after the job ended";
    // At about 5 ms a step the job can pass its total of 100 while the script waits for a
    // one-second tick; the position must stay below the total even then.
    EXPECT_LE(run.dialog.GetPosition(), 99);
}

TEST_F(SystemWindowsGui, EscapeAndTheCloseBoxWithoutCancelLeaveTheJobRunning) {
    ProgressRun run(resources);
    run.dialog.SetCancelable(false);
    DWORD pressed = 0;
    bool openAfterEscape = false;
    int stepsAtEscape = 0;
    std::vector<Step> steps;
    steps.push_back([&] {
        HWND window = static_cast<HWND>(run.dialog.getHandle());
        if (window == nullptr || !IsWindowVisible(window)) return false;
        // Queued keys go to the window that has the focus, so the dialog must be in front before
        // Escape is sent.
        gui::bringToFront(window);
        return true;
    });
    steps.push_back([&] {
        pressed = GetTickCount();
        stepsAtEscape = run.job.steps.load();
        return gui::queueKeys({{kEscapeKey, false}, {kEscapeKey, true}});
    });
    // The window's close box asks to close as well: the system's message for it. (Escape stays
    // with the form window that has the focus, which takes every key.)
    steps.push_back(
        [&] { return PostMessageA(static_cast<HWND>(run.dialog.getHandle()), WM_CLOSE, 0, 0) != 0; });
    steps.push_back([&] { return run.dialog.closeRequests > 0; });
    steps.push_back([&] {
        // 1500 ms is longer than the one-second tick, so the dialog gets at least one chance to
        // close wrongly while the job still runs.
        if (GetTickCount() - pressed < 1500) return false;
        openAfterEscape = IsWindowVisible(static_cast<HWND>(run.dialog.getHandle())) != 0;
        // The only regular end for this job: no cancel reaches it, and the dialog closes once it
        // has returned.
        run.job.release = true;
        return true;
    });
    run.Run(std::move(steps));
    EXPECT_GT(run.dialog.closeRequests, 0) << "the close request reached the dialog";
    EXPECT_TRUE(openAfterEscape);
    // Had the dialog closed early, the step that sets release would not have run and the job would
    // have left its loop after 15 seconds.
    EXPECT_FALSE(run.job.timedOut) << "the dialog ended while the job ran";
    EXPECT_FALSE(run.job.sawCancel);
    EXPECT_FALSE(run.dialog.IsCancelRequested());
    EXPECT_GT(run.job.steps.load(), stepsAtEscape);
    EXPECT_TRUE(run.job.ended);
    // Not cancelable: the Cancel switch is hidden.
    ASSERT_NE(run.dialog.GetCancelButton(), nullptr);
    EXPECT_FALSE(run.dialog.GetCancelButton()->isVisible());
}

TEST_F(SystemWindowsGui, AJobThatEndsAtOnceStillShowsTheDialogUntilTheTick) {
    ProgressRun run(resources);
    // Released before the start, the job skips its loop and makes no report; only its closing 300
    // ms of work remain.
    run.job.release = true;
    bool seen = false;
    std::vector<Step> steps;
    steps.push_back([&] {
        HWND window = static_cast<HWND>(run.dialog.getHandle());
        seen = window != nullptr && IsWindowVisible(window);
        return seen;
    });
    run.Run(std::move(steps));
    EXPECT_TRUE(seen);
    EXPECT_TRUE(run.job.ended);
}

// Global because the seam takes a plain function pointer, which cannot carry the test's own vector
// with it.
std::vector<std::string> gBoxShell;
bool RecordShellInBox(const char* url) {
    gBoxShell.push_back(url);
    return true;
}

TEST_F(SystemWindowsGui, TheAboutBoxMovesBetweenPagesAndItsLinksReachTheShellSeam) {
    // The list outlives a test, so entries of an earlier run would upset the counts the steps wait
    // for.
    gBoxShell.clear();
    // The previous opener is kept and put back after the run, as the seam is shared by the whole
    // process.
    const tessorn::gui::AboutShellOpener previous = tessorn::gui::SetAboutShellOpener(&RecordShellInBox);
    tessorn::gui::AboutDialog box("About Tessorn 4", nullptr, &resources);
    box.SetAddresses(tessorn::gui::AboutAddresses::ForLanguage(false));
    for (int page = 0; page < 5; ++page)
        ASSERT_NE(box.GetPage(page), nullptr) << page;
    auto* version = dynamic_cast<QX::KGL::LabelControl*>(box.GetPage(0)->getControl(7));
    ASSERT_NE(version, nullptr);
    EXPECT_FALSE(version->getText().empty());

    std::vector<int> pages;
    std::vector<Step> steps;
    // Asks for the page at the time of the call. The control numbers below belong to the page then
    // shown: 20 and 22 are clicked on page 2, 8 on page 4.
    auto shown = [&box] { return box.GetPage(box.GetShownPage()); };
    auto onPage = [&](int page) {
        // The page number is copied, since the step runs long after onPage has returned; box and
        // pages are locals of the test and outlive the modal loop.
        steps.push_back([&box, &pages, page] {
            if (box.GetShownPage() != page) return false;
            pages.push_back(page);
            return true;
        });
    };
    steps.push_back([&box] {
        HWND content = static_cast<HWND>(box.getContent().getHandle());
        if (content == nullptr || !IsWindowVisible(content)) return false;
        gui::screenshotClient(content, "about-box", nullptr);
        return true;
    });
    Click(steps, box, shown, 6); // Help
    onPage(2);
    Click(steps, box, shown, 20); // FAQ
    // Waits for the link to arrive before the next click, so that the order in gBoxShell is the
    // order of the clicks.
    steps.push_back([] { return gBoxShell.size() == 1; });
    Click(steps, box, shown, 22); // Support
    steps.push_back([] { return gBoxShell.size() == 2; });
    Click(steps, box, shown, 4); // Update
    onPage(4);
    Click(steps, box, shown, 8);
    steps.push_back([] { return gBoxShell.size() == 3; });
    Click(steps, box, shown, 1); // Close
    gui::ModalSteps modal(
        std::move(steps), [&box] { box.close(); }, 100, 30000);
    EXPECT_EQ(box.Run(), 1);
    EXPECT_TRUE(modal.finished());
    tessorn::gui::SetAboutShellOpener(previous);
    EXPECT_EQ(pages, (std::vector<int>{2, 4}));
    EXPECT_EQ(gBoxShell,
              (std::vector<std::string>{"http://www.orvane.com/tessorn/faq", "http://www.orvane.com/support",
                                        "http://www.orvane.com/tessorn/update"}));
}

TEST_F(SystemWindowsGui, ThePreferencesHeaderSwitchesMoveBetweenThePagesAndCloseTheDialog) {
    // The store is shared by the process: the test creates one only when there is none, and
    // destroys only the one it created.
    const bool ownStore = QX::GP::Registry::instance() == nullptr;
    if (ownStore) {
        ASSERT_TRUE(QX::GP::Registry::create("Tessorn 4 Preferences Gui Test", "Tsn4"));
    }
    // Removed before the settings are loaded, so that a value found after the dialog must have
    // been written during this test.
    QX::GP::Registry::instance()->deleteValue("MacroDir", false);
    LoadDirectorySettings();
    TTessorn controller;
    ASSERT_TRUE(controller.CreateEnsemble());
    TAudioIO::AttachNew(*controller.GetAttachedEnsemble());
    controller.SetResourceManager(&resources);
    {
        // The inner block ends the dialog's life before controller.Exit() runs, as the dialog
        // works on the controller.
        tessorn::gui::PrefsDialog dialog(controller);
        tessorn::gui::PrefsManager& manager = dialog.GetManager();
        ASSERT_NE(manager.GetHeader(), nullptr);
        // The switches sit on the header, which stays while the pages change, so every click here
        // goes to the same form.
        auto header = [&manager]() -> QX::KGL::Form* { return manager.GetHeader(); };
        std::vector<QX::KGL::Form*> pages;
        std::vector<int32_t> selected;
        std::vector<Step> steps;
        // Photographs the page once it is shown, with the switch that is on.
        auto onPage = [&](QX::KGL::Form* page, const char* name) {
            steps.push_back([&, page, name] {
                if (manager.GetCurrentPage() != page) return false;
                HWND content = static_cast<HWND>(dialog.getContent().getHandle());
                if (content == nullptr || !IsWindowVisible(content)) return false;
                pages.push_back(page);
                // Records each switch that is on, not just the first: two switches on at once
                // would add an extra entry and break the expected list of one per page.
                for (int32_t id : {23, 24, 26})
                    if (manager.GetHeader()->GetSwitch(id)->getValue() != 0) selected.push_back(id);
                gui::pumpUntilIdle(20, 500);
                gui::screenshotClient(content, name, nullptr);
                return true;
            });
        };
        onPage(manager.GetDirectoriesPage(), "prefs-directories");
        Click(steps, dialog, header, 23);
        onPage(manager.GetOptionsPage(), "prefs-options");
        Click(steps, dialog, header, 24);
        onPage(manager.GetCpuPage(), "prefs-cpu");
        Click(steps, dialog, header, 26);
        onPage(manager.GetDirectoriesPage(), "prefs-directories-again");
        Click(steps, dialog, header, 15);
        // Both the close switch and the way out for a stuck script end Run; this flag tells them
        // apart.
        bool tooLong = false;
        gui::ModalSteps modal(
            std::move(steps),
            [&dialog, &tooLong] {
                tooLong = true;
                dialog.close();
            },
            100, 30000);
        dialog.Run();
        EXPECT_TRUE(modal.finished());
        EXPECT_FALSE(tooLong) << "closed by its close switch";
        const std::vector<QX::KGL::Form*> expected = {manager.GetDirectoriesPage(), manager.GetOptionsPage(),
                                                      manager.GetCpuPage(), manager.GetDirectoriesPage()};
        EXPECT_EQ(pages, expected);
        EXPECT_EQ(selected, (std::vector<int32_t>{26, 23, 24, 26}));
    }
    // The close switch wrote the folders.
    std::string stored;
    EXPECT_TRUE(QX::GP::Registry::instance()->readString("MacroDir", "", &stored, QX::GP::kScopeUser));
    EXPECT_EQ(stored, Directory(kMacroDir)->getDirectoryPath());
    controller.Exit();
    SaveDirectorySettings();
    if (ownStore) QX::GP::Registry::destroy();
}

// The program's parts as far as the OSC window goes.
class OscWindowParts : public IControllerParts {
public:
    std::unique_ptr<IToolWindow> CreateToolWindow(ToolWindowKind kind, TTessorn& controller) override {
        // Null for the other kinds, so the controller gets the OSC window alone.
        if (kind != kOscWindow) return nullptr;
        return std::make_unique<tessorn::gui::OscMainForm>(controller);
    }
    std::unique_ptr<IRecentFiles> CreateRecentFiles() override { return nullptr; }
};

// The "OSC Settings" command shows form 99 in a popup titled "Osc Settings" at 100, 300; the close
// box hides the window, and the command shows it again.
TEST_F(SystemWindowsGui, TheOscWindowShowsItsFormAndItsCloseBoxHidesIt) {
    // Declared before the controller, which holds a pointer to it, and therefore destroyed after
    // it.
    OscWindowParts parts;
    TTessorn controller;
    controller.SetResourceManager(&resources);
    ASSERT_TRUE(controller.CreateEnsemble());
    TOSCPortManager* ports = controller.GetAttachedEnsemble()->GetOSCPortManager();
    OscNetwork::AttachTo(*ports);
    // The parts must be in place before CreateToolWindows, which has the window made through them.
    controller.SetControllerParts(&parts);
    controller.CreateToolWindows();
    IToolWindow* form = controller.GetToolWindow(kOscWindow);
    ASSERT_NE(form, nullptr);

    controller.ShowOscWindow();
    HWND window = FindWindowA(nullptr, "Osc Settings");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_TRUE(form->IsShown());
    RECT outer{};
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, 100);
    EXPECT_EQ(outer.top, 300);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 560);
    EXPECT_EQ(client.bottom, 420);
    gui::pumpUntilIdle(50, 1000);
    gui::Image image;
    ASSERT_TRUE(gui::screenshotClient(window, "osc-window", &image));
    EXPECT_EQ(image.at(555, 5), 0xC0C8D0u) << "the form's background";

    ASSERT_TRUE(PostMessageA(window, WM_CLOSE, 0, 0));
    // The message was only posted, so the test pumps until the window procedure has handled it.
    EXPECT_TRUE(gui::pumpUntil([&] { return !form->IsShown(); }));
    EXPECT_TRUE(IsWindow(window)) << "hidden, not destroyed";
    EXPECT_FALSE(IsWindowVisible(window));

    controller.ShowOscWindow();
    HWND again = FindWindowA(nullptr, "Osc Settings");
    ASSERT_NE(again, nullptr);
    // FindWindowA finds hidden windows as well, so it is this check that shows the command brought
    // the window back.
    EXPECT_TRUE(IsWindowVisible(again));
    controller.SetControllerParts(nullptr);
}

} // namespace
