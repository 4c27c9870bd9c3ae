/*
 * Exercises the module and application together, from start-up through timers, shortcuts and keys
 * to the exit command. Tests that need a running program hold a StartedProgram, whose scope brings
 * the application up and takes it down again. Timer tests pump real messages and count ticks, the
 * key test hands hand-made messages straight to translateAccelerators, and the exit test runs the
 * real message loop. The command-line and version tests need no started program.
 */
#include "ApplicationImpl_UIA_WIN32.h"
#include "UiaTestProgram_test.h"

#include "GuiTest_WIN32.h"
#include "MessageRecorder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace uia_test;
namespace gui = tessorn::testing::gui;

TEST(AppModule, TheProcessRoadStartsTheModuleAttachesTheApplicationAndShutsDown) {
    EXPECT_FALSE(InitAppModule()); // no module of the program yet
    EXPECT_EQ(QXUIAEntry(0, 0), nullptr);
    {
        StartedProgram program;
        ASSERT_TRUE(program.started);
        EXPECT_TRUE(program.module.isStarted());
        EXPECT_EQ(GetApplication(), program.module.app);
        EXPECT_EQ(program.app().getModule(), &program.module);
        // Selectors of 0 and below are equal, and the 7 shows that the first argument has no
        // influence.
        for (int selector : {0, -5})
            EXPECT_EQ(QXUIAEntry(7, selector), &program.module);
        EXPECT_EQ(QXUIAEntry(0, 1), nullptr);
        // A second application is refused and nothing changes.
        RecordingApp second;
        EXPECT_FALSE(program.module.setApplication(&second));
        EXPECT_EQ(GetApplication(), program.module.app);
        EXPECT_EQ(second.getModule(), nullptr);
    }
    // The end of the scope has taken the application away, so no pointer to the destroyed object
    // is left behind.
    EXPECT_EQ(GetApplication(), nullptr);
}

TEST(CommandLineInfo, SwitchesAndOneFileName) {
    struct Case {
        std::vector<const char*> args;
        int flags;
        const char* fileName;
        std::vector<bool> results;
    };
    // A plain file name replaces the initial 4 with 8. After "/p" the name is stored too, but the
    // flags stay 4 | 16 = 20 without the 8. After "/pt" the plain arguments are printer data, so
    // fileName stays empty, and after "-unregister" a plain argument is refused.
    const Case cases[] = {
        {{}, 4, "", {}},
        {{"a.ens", "b.ens"}, 8, "b.ens", {true, true}},
        // Switch bits are ORed into the flags, which start at 4.
        {{"/REGSERVER"}, 4 | 1, "", {true}},
        {{"-unregister", "x"}, 4 | 2, "", {true, false}},
        {{"/P"}, 0, "", {true}}, // not recognised: no switch and no file name
        {{"/p", "doc"}, 4 | 16, "doc", {true, true}},
        {{"/pt", "a", "b", "c", "d"}, 4 | 32, "", {true, true, true, true, false}},
        {{"-whatever", "/P", "x.ens"}, 8, "x.ens", {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        CommandLineInfo info;
        std::vector<bool> results;
        // parse is called directly because parseArguments returns nothing, and each answer is part
        // of the case. The switch sign is cut off here since parse expects the bare word.
        for (size_t i = 0; i < c.args.size(); ++i) {
            const char* a = c.args[i];
            const bool isSwitch = a[0] == '-' || a[0] == '/';
            results.push_back(info.parse(isSwitch ? a + 1 : a, isSwitch, i + 1 == c.args.size()));
        }
        EXPECT_EQ(info.flags, c.flags);
        EXPECT_EQ(info.fileName, c.fileName);
        EXPECT_EQ(results, c.results);
    }
    // The pt arguments fill printer, driver and port in order; the fourth is ignored.
    CommandLineInfo info;
    // Writable arrays, since argv is a char** and string literals are const. The count of 6
    // includes the program name, which is not parsed.
    char program[] = "tessorn", pt[] = "/pt", a[] = "printer", b[] = "driver", c[] = "port", d[] = "extra";
    char* argv[] = {program, pt, a, b, c, d};
    info.parseArguments(6, argv);
    EXPECT_EQ(info.printerName, "printer");
    EXPECT_EQ(info.driverName, "driver");
    EXPECT_EQ(info.portName, "port");
}

TEST(CommandLineInfo, AnExistingFileIsStoredInItsLongForm) {
    char dir[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, dir), 0u);
    // GetTempPathA ends its result with a backslash, so the name can follow directly.
    const std::string longName = std::string(dir) + "A Long Ensemble Name.ens";
    HANDLE h = CreateFileA(longName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    char shortName[MAX_PATH];
    // The short form exists only for a file that exists, hence the file is created first. On a
    // volume without short names the call returns the long path unchanged.
    ASSERT_GT(GetShortPathNameA(longName.c_str(), shortName, MAX_PATH), 0u);
    CommandLineInfo info;
    info.parse(shortName, false, true);
    EXPECT_EQ(info.fileName, longName);
    // 8 is kFileName alone: the initial kNothingParsed is gone.
    EXPECT_EQ(info.flags, 8);
    DeleteFileA(longName.c_str());
}

TEST(CheckUIAVersion, AWrongBuildWordEndsTheProcess) {
    // In this style each EXPECT_EXIT starts the test program anew, so the passing check below also
    // runs in every child before the failing one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CheckUIAVersion(kUIAVersion, kUIABuild); // the right words pass
    // The wrong words differ from the right ones in one place each: the low half of the build
    // (0x0032 for 0x0031), its high half (7 for 6), and the version (4 for 3 at the end).
    EXPECT_EXIT(CheckUIAVersion(kUIAVersion, 0x60032), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(CheckUIAVersion(kUIAVersion, 0x70031), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(CheckUIAVersion(0x02010004, kUIABuild), ::testing::ExitedWithCode(1), "");
}

// Counts its ticks; can cancel its subscription from inside its own event.
struct Ticker : EventTarget {
    int ticks = 0;
    EventTimerSubscription* subscription = nullptr;
    bool cancelInEvent = false;
    int handleEvent(int code, void*) override {
        if (code != kEventTimer) return 0;
        ++ticks;
        // Removes the subscription while the list is still ticking, so the list must bear a
        // removal in the middle of its walk.
        if (cancelInEvent) unsubscribeTimer(subscription);
        return 1;
    }
};

TEST(ApplicationTimer, OneSystemTimerDrivesTheSubscriptionsWhileAnyExists) {
    StartedProgram program;
    ASSERT_TRUE(program.started);
    gui::Watchdog dog(60, "ApplicationTimer");
    ApplicationImplWin32* impl = program.app().getImpl();
    Ticker fast, slow, once;
    EXPECT_EQ(impl->getTimerId(), 0u);
    // An interval of 0 is replaced by the application's timer period of 40 ms, so this one fires
    // on each tick.
    fast.subscription = fast.subscribeTimer(0, 0);
    // With ticks of 40 ms the elapsed time is 40, 80, 120: the third tick is the first to reach
    // 100. Six fast ticks thus give 6 / 3 = 2 slow ones.
    slow.subscription = slow.subscribeTimer(100, 5);
    once.subscription = once.subscribeTimer(40, 0);
    once.cancelInEvent = true;
    EXPECT_NE(impl->getTimerId(), 0u);
    // The three tick on the same application ticks: 100 ms fires on every third.
    while (fast.ticks < 6)
        gui::pumpUntilIdle(10, 50);
    EXPECT_EQ(slow.ticks, fast.ticks / 3);
    EXPECT_EQ(once.ticks, 1);
    fast.unsubscribeTimer(fast.subscription);
    // The slow subscription is the last one left and keeps the system timer alive; cancelling it
    // brings the id back to 0.
    EXPECT_NE(impl->getTimerId(), 0u);
    slow.unsubscribeTimer(slow.subscription);
    EXPECT_EQ(impl->getTimerId(), 0u);
    EXPECT_TRUE(program.app().getTimerSubscriptions().empty());
    EXPECT_FALSE(impl->onTimer(12345)); // a foreign id is not passed on
}

TEST(ApplicationTimer, ATargetCancellingItsOnlySubscriptionStopsTheTimer) {
    StartedProgram program;
    ASSERT_TRUE(program.started);
    gui::Watchdog dog(60, "ApplicationTimerCancel");
    Ticker once;
    once.cancelInEvent = true;
    once.subscription = once.subscribeTimer(40, 0);
    while (once.ticks < 1)
        gui::pumpUntilIdle(10, 50);
    EXPECT_EQ(program.app().getImpl()->getTimerId(), 0u);
    // Pumps on after the stop: a second tick would show up in the count.
    gui::pumpUntilIdle(150, 300);
    EXPECT_EQ(once.ticks, 1);
}

TEST(Application, MenuShortcutsFillTheAcceleratorTableBreadthFirstAndTheLaterItemWins) {
    StartedProgram program;
    ASSERT_TRUE(program.started);
    // Appends an item at the end of the menu. The key code goes into the item data, which is where
    // collectAccelerators looks for it; the text plays no part.
    auto item = [](HMENU menu, UINT id, ULONG_PTR keyCode, UINT type = MFT_STRING) {
        MENUITEMINFOA info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_DATA | MIIM_STRING;
        info.fType = type;
        info.wID = id;
        info.dwItemData = keyCode;
        info.dwTypeData = const_cast<char*>("item");
        InsertMenuItemA(menu, GetMenuItemCount(menu), TRUE, &info);
    };
    HMENU bar = CreateMenu(), file = CreatePopupMenu(), deeper = CreatePopupMenu(), edit = CreatePopupMenu();
    item(deeper, 11, 66 | kCtrlBit); // third level: reached last
    AppendMenuA(file, MF_POPUP, reinterpret_cast<UINT_PTR>(deeper), "Deeper");
    item(file, 10, 65 | kCtrlBit);
    item(file, 12, 0);                 // no shortcut
    item(file, 13, 67, MFT_SEPARATOR); // a separator never enters
    item(edit, 20, 66 | kCtrlBit);     // same key as item 11, earlier in breadth-first order
    item(edit, 21, 129);
    // The walk visits bar, file, edit, deeper, because a submenu is queued behind those already
    // found. Item 20 therefore enters Ctrl+66 first and item 11 overwrites it, although the File
    // menu stands before Edit.
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "File");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "Edit");
    Application& app = program.app();
    app.setAccelerator(90, 99); // emptied by setMenuBar
    app.setMenuBar(HMenuBar(bar));
    EXPECT_EQ(app.findAccelerator(65 | kCtrlBit), 10);
    EXPECT_EQ(app.findAccelerator(66 | kCtrlBit), 11);
    EXPECT_EQ(app.findAccelerator(129 | kKeypadBit), 21); // the keypad bit does not count
    // The separator carries the data 67, so it is its type that keeps it out and not a missing key
    // code.
    EXPECT_EQ(app.findAccelerator(67), 0);
    EXPECT_EQ(app.findAccelerator(90), 0);
    // A grabbed keyboard turns no key into a command, but the table still holds the chord.
    app.setKeyboardGrab(true);
    EXPECT_EQ(app.findAccelerator(65 | kCtrlBit), 0);
    EXPECT_TRUE(app.holdsAccelerator(65 | kCtrlBit));
    EXPECT_TRUE(app.holdsAccelerator(129 | kKeypadBit));
    // Unlike the keypad bit, the Ctrl bit is part of the chord: 65 alone is another key than 65
    // with Ctrl.
    EXPECT_FALSE(app.holdsAccelerator(65));
    EXPECT_FALSE(app.holdsAccelerator(90));
    app.setKeyboardGrab(false);
    // Destroys the submenus along with the bar, so they need no calls of their own.
    DestroyMenu(bar);
}

TEST(Application, KeysOfTheEmptyMdiClientReachTheApplicationAfterItsShortcuts) {
    StartedProgram program;
    ASSERT_TRUE(program.started);
    RecordingApp& app = program.app();
    // The client is a window of the system's class: its messages pass the loop's translation only.
    HWND client = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    // Never added as an MDI client, so its keys must pass untouched.
    HWND other = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(client && other);
    app.getImpl()->addMDIClient(client);
    constexpr int32_t kF5 = 165;
    app.setAccelerator(kF5, 77);
    constexpr LPARAM kRepeat = 1 << 30;
    // A key release has bit 30 (was down) and bit 31 (going up) set. The unsigned 3 keeps the
    // shift out of the sign bit.
    constexpr LPARAM kReleased = static_cast<LPARAM>(3u << 30);
    struct Case {
        const char* name;
        HWND window;
        UINT message;
        WPARAM key;
        LPARAM flags;
        bool consumed; // the recording application takes commands, not keys
        std::vector<Recorded> events;
    };
    // The last number of a key event is 1 for a first press and 0 for a repeat or release. A held
    // F5 skips the accelerator lookup, so its command id stays 0 and it falls through to the key
    // event with the value 165.
    const Case cases[] = {
        {"a letter goes to the application",
         client,
         WM_KEYDOWN,
         'Z',
         0,
         false,
         {{kEventKeyDown, 'Z', -1, 1}}},
        {"its repeat too, as a repeat",
         client,
         WM_KEYDOWN,
         'Z',
         kRepeat,
         false,
         {{kEventKeyDown, 'Z', -1, 0}}},
        {"and its release", client, WM_KEYUP, 'Z', kReleased, false, {{kEventKeyUp, 'Z', -1, 0}}},
        {"a shortcut is its command, not a key", client, WM_KEYDOWN, VK_F5, 0, true, {{kEventCommand, 77}}},
        {"a held shortcut is no command again",
         client,
         WM_KEYDOWN,
         VK_F5,
         kRepeat,
         false,
         {{kEventKeyDown, kF5, -1, 0}}},
        {"another window's key is left to it", other, WM_KEYDOWN, 'Z', 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.events.clear();
        MSG msg = {};
        msg.hwnd = c.window;
        msg.message = c.message;
        msg.wParam = c.key;
        msg.lParam = c.flags;
        // The message is passed by hand and never posted. Key values take in the modifier keys
        // held at this moment, so the expected values presume that none is down.
        EXPECT_EQ(app.getImpl()->translateAccelerators(msg), c.consumed);
        std::vector<Recorded> seen = app.events;
        for (Recorded& r : seen)
            if (r.code != kEventCommand) r.b = -1; // the key's position depends on the layout
        EXPECT_EQ(seen, c.events);
    }
    // The list holds bare handles, so the client leaves it before its window is destroyed.
    app.getImpl()->removeMDIClient(client);
    DestroyWindow(client);
    DestroyWindow(other);
}

TEST(Application, TheExitCommandAsksFirstAndAVetoKeepsTheLoopAndTheMainWindow) {
    if (!gui::displayAvailable()) GTEST_SKIP() << "needs the run's X server";
    StartedProgram program;
    ASSERT_TRUE(program.started);
    gui::Watchdog dog(60, "ExitCommand");
    RecordingApp& app = program.app();
    auto* main = new RecordingWindow;
    // The object is tied to its window and is not deleted here; after the loop the test looks only
    // at the handle.
    main->setDeleteWithWindow(true);
    HWND window = main->create(clientDescription(50, 50, 200, 100));
    ASSERT_NE(window, nullptr);
    app.setMainWindow(main);
    // One answer for each question: the first exit is refused, the second allowed.
    app.quitAnswers = {false, true};
    // The window does not handle the command: it bubbles to the application. The first is vetoed.
    PostMessageA(window, WM_COMMAND, kExitCommandId, 0);
    PostMessageA(window, WM_COMMAND, kExitCommandId, 0);
    app.messageLoop();
    // Had the veto been ignored, the first command would have destroyed the window and the second
    // question would not have been asked.
    EXPECT_EQ(app.quitQueries, 2);
    EXPECT_TRUE(app.isQuitting());
    EXPECT_FALSE(IsWindow(window));
}

} // namespace
