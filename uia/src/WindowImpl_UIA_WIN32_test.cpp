/*
 * Drives real Win32 windows with sent keys and messages and checks the events, geometry, update
 * regions and pixels that come out. The fixture starts the program, creates a recording window and
 * brings it to the front, where sent keys reach it; the tests then compare what the window, the
 * application object or the system reports with tables of expected results. Recorded lists keep
 * growing, so a table-driven test clears them before each case. The fixture's window object is
 * deleted together with its native window, so a test that closes it has to null the fixture's
 * pointers before TearDown.
 */
#include "UiaTestProgram_test.h"

#include "GuiTest_WIN32.h"

#include "Common/Region_GP.h"
#include "Files/VolumeManager_GP.h"
#include "Threading/CriticalSection_GP.h"

#include <dbt.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace uia_test;
namespace gui = tessorn::testing::gui;
using gui::Key;

// Keys as a PC keyboard sends them.
constexpr Key kShift{VK_SHIFT, 0x2A}, kCtrl{VK_CONTROL, 0x1D}, kAlt{VK_MENU, 0x38},
    kLeftWin{VK_LWIN, 0x5B, true};
constexpr Key kA{'A', 0x1E}, kB{'B', 0x30}, kF4{VK_F4, 0x3E}, kF10{VK_F10, 0x44}, kEscape{VK_ESCAPE, 0x01};
// Keypad 8 without Num Lock and the dedicated Up key share virtual key and scan code 0x48; only
// the extended flag separates them. Keypad Enter is likewise told from the main Enter key by that
// flag.
constexpr Key kKeypad8NumLockOff{VK_UP, 0x48, false}, kUp{VK_UP, 0x48, true},
    kKeypadEnter{VK_RETURN, 0x1C, true};
constexpr Key kCapsLock{VK_CAPITAL, 0x3A}, kPrintScreen{VK_SNAPSHOT, 0x37, true}, kPause{VK_PAUSE, 0x45};
constexpr Key kKeypadPeriod{VK_DECIMAL, 0x53};

gui::KeyAction down(Key k) {
    return {k, false};
}
gui::KeyAction up(Key k) {
    return {k, true};
}

// The last field is 1 for the first press and 0 for an auto-repeat, so a held key gives one event
// ending in 1 followed by events ending in 0.
Recorded keyDown(int32_t value, int32_t physical, bool first = true) {
    return {kEventKeyDown, value, physical, first};
}
Recorded keyUp(int32_t value, int32_t physical) {
    return {kEventKeyUp, value, physical, 0};
}

// Drops unrelated events such as painting or focus, which vary from run to run. Commands are kept
// so that an unexpected one makes the comparison fail.
std::vector<Recorded> keyEvents(const std::vector<Recorded>& all) {
    std::vector<Recorded> keys;
    for (const Recorded& r : all)
        if (r.code == kEventKeyDown || r.code == kEventKeyUp || r.code == kEventCommand) keys.push_back(r);
    return keys;
}

std::string describe(const std::vector<Recorded>& events) {
    std::string text;
    // The longest entry takes 52 characters (three decimal numbers of 11, a hex number of 10 with
    // its prefix, 9 of punctuation), so 64 never truncates.
    char line[64];
    for (const Recorded& r : events) {
        std::snprintf(line, sizeof(line), "{%d, 0x%x, %d, %d} ", r.code, static_cast<unsigned>(r.a), r.b,
                      r.c);
        text += line;
    }
    return text;
}

class GuiWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a display the test is skipped rather than failed. TearDown still runs then, with
        // handle still null.
        if (!gui::displayAvailable()) GTEST_SKIP() << "needs the run's X server";
        ASSERT_TRUE(program.started);
        window = new RecordingWindow;
        // Hands the object over to its native window: destroying the window deletes it, so the
        // fixture has no delete of its own.
        window->setDeleteWithWindow(true);
        WindowDescription d = clientDescription(100, 100, 200, 100);
        d.setTitle("keys");
        handle = window->create(d);
        ASSERT_NE(handle, nullptr);
        ASSERT_TRUE(gui::bringToFront(handle));
    }
    // Destroys the window while the program is still running, then pumps the messages left behind
    // so that they don't reach the next test.
    void TearDown() override {
        if (handle && IsWindow(handle)) DestroyWindow(handle);
        gui::pumpUntilIdle(20, 500);
    }
    // Declared first, so it is constructed before the other members and destroyed after them.
    StartedProgram program;
    gui::Watchdog dog{120, ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    RecordingWindow* window = nullptr;
    HWND handle = nullptr;
};

TEST_F(GuiWindow, KeysSentToARealWindowGiveKeyValuesAndPhysicalKeys) {
    struct Case {
        const char* what;
        // The list only points to its elements. They live as long as the table because the table
        // is brace-initialized in place; a Case pushed into a vector from a temporary would be
        // left with dangling lists.
        std::initializer_list<gui::KeyAction> actions;
        std::vector<Recorded> events;
    };
    const int32_t keypad = kKeypadBit;
    // Modifier keys give no events of their own but show up as bits in the value of the next key.
    // The Windows bit appears only together with Shift here: Shift+Windows+A carries both bits,
    // while Windows+A gives a plain 65. Keypad 8 has the value of Up plus the keypad bit, but its
    // own physical key 152. Caps Lock is pressed twice so that its toggle ends as it began.
    const Case cases[] = {
        {"keypad 8 with Num Lock off",
         {down(kKeypad8NumLockOff), up(kKeypad8NumLockOff)},
         {keyDown(129 | keypad, 152), keyUp(129 | keypad, 152)}},
        {"dedicated Up", {down(kUp), up(kUp)}, {keyDown(129, 129), keyUp(129, 129)}},
        {"keypad Enter",
         {down(kKeypadEnter), up(kKeypadEnter)},
         {keyDown(13 | keypad, -1), keyUp(13 | keypad, -1)}},
        {"Shift+Windows+A",
         {down(kShift), down(kLeftWin), down(kA), up(kA), up(kLeftWin), up(kShift)},
         {keyDown(65 | kShiftBit | kWindowsKeyBit, 65), keyUp(65 | kShiftBit | kWindowsKeyBit, 65)}},
        {"Windows+A", {down(kLeftWin), down(kA), up(kA), up(kLeftWin)}, {keyDown(65, 65), keyUp(65, 65)}},
        {"Ctrl+Escape",
         {down(kCtrl), down(kEscape), up(kEscape), up(kCtrl)},
         {keyDown(1 | kCtrlBit, 1), keyUp(1 | kCtrlBit, 1)}},
        {"keys without code",
         {down(kShift), up(kShift), down(kCtrl), up(kCtrl), down(kCapsLock), up(kCapsLock), down(kCapsLock),
          up(kCapsLock), down(kPrintScreen), up(kPrintScreen), down(kPause), up(kPause), down(kKeypadPeriod),
          up(kKeypadPeriod)},
         {}},
        {"auto-repeat",
         {down(kB), down(kB), down(kB), up(kB)},
         {keyDown(66, 66), keyDown(66, 66, false), keyDown(66, 66, false), keyUp(66, 66)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window->events.clear();
        ASSERT_TRUE(gui::sendKeys(c.actions));
        // Read straight after sending, so this relies on sendKeys having the messages handled by
        // the time it returns.
        const std::vector<Recorded> got = keyEvents(window->events);
        EXPECT_EQ(got, c.events) << describe(got);
    }
}

TEST_F(GuiWindow, UnhandledKeysLookUpTheAcceleratorTable) {
    RecordingApp& app = program.app();
    app.setAccelerator(129, 5);           // Up: keypad 8 with Num Lock off finds it too
    app.setAccelerator(164 | kAltBit, 6); // Alt+F4
    app.setAccelerator(170, 7);           // F10 alone
    app.setAccelerator(66, 0);            // B: an entry with id 0 never consumes its key
    app.setAccelerator(65 | kCtrlBit, 8); // Ctrl+A, held down
    struct Case {
        const char* what;
        std::initializer_list<gui::KeyAction> actions;
        std::vector<int> commands;
    };
    // Holding Ctrl+A sends three presses but expects a single 8, since repeats raise no further
    // command. The Escape after Alt alone leaves the menu mode that releasing Alt can start, which
    // would otherwise swallow the keys of the next case.
    const Case cases[] = {
        {"keypad 8 with Num Lock off", {down(kKeypad8NumLockOff), up(kKeypad8NumLockOff)}, {5}},
        {"Alt+F4", {down(kAlt), down(kF4), up(kF4), up(kAlt)}, {6}},
        {"F10", {down(kF10), up(kF10)}, {7}},
        {"Alt alone", {down(kAlt), up(kAlt), down(kEscape), up(kEscape)}, {}},
        {"id 0", {down(kB), up(kB)}, {}},
        {"held down", {down(kCtrl), down(kA), down(kA), down(kA), up(kA), up(kCtrl)}, {8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.events.clear();
        window->events.clear();
        ASSERT_TRUE(gui::sendKeys(c.actions));
        std::vector<int> commands;
        for (const Recorded& r : app.events)
            if (r.code == kEventCommand) commands.push_back(r.a);
        EXPECT_EQ(commands, c.commands) << describe(app.events);
        EXPECT_TRUE(IsWindow(handle)); // Alt+F4 was taken as a command, not as a close
    }
    // A window that handles the key press consumes it: no command follows.
    window->handleKeys = true;
    app.events.clear();
    // Up is still bound to command 5 from above, so an empty list shows that the window's answer,
    // not a missing table entry, stopped the command.
    ASSERT_TRUE(gui::sendKeys({down(kUp), up(kUp)}));
    EXPECT_TRUE(app.events.empty()) << describe(app.events);
}

TEST_F(GuiWindow, ClientSizeAndPositionsStayInsideTheWorkArea) {
    RECT client;
    GetClientRect(handle, &client);
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 100);
    RECT work;
    GetWorkArea(work);
    RecordingWindow distant;
    // The position must lie beyond the work area for the limits to act, so the test needs a work
    // area smaller than 5000 in both directions.
    WindowDescription d = clientDescription(5000, 5000, 120, 80);
    HWND distantHandle = distant.create(d);
    ASSERT_NE(distantHandle, nullptr);
    RECT r;
    GetWindowRect(distantHandle, &r);
    // Creation and moving have different limits. With a work area ending at x = 1920, creation
    // puts the left edge at 1920, while setPosition stops at 1916 and leaves 4 pixels inside. A
    // coordinate within range, such as the 10 below, is kept.
    EXPECT_EQ(r.left, work.right);
    EXPECT_EQ(r.top, work.bottom);
    distant.getImpl()->setPosition(TPoint(5000, 10), false);
    GetWindowRect(distantHandle, &r);
    EXPECT_EQ(r.left, work.right - 4);
    EXPECT_EQ(r.top, 10);
    // The client size set through the implementation comes out as asked.
    distant.getImpl()->setSize(300, 150, true);
    int w = 0, h = 0;
    distant.getImpl()->getSize(w, h, true);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 150);
    distant.destroy();
    // This object did not ask to be deleted with its window, so it outlives it and can be queried;
    // only its implementation is gone.
    EXPECT_EQ(distant.getImpl(), nullptr);
}

TEST_F(GuiWindow, AVetoedCloseRequestKeepsTheWindow) {
    window->vetoClose = true;
    // SendMessageA to a window of the same thread returns after the window procedure has run, so
    // the outcome can be checked at once.
    SendMessageA(handle, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(handle));
    EXPECT_EQ(std::count(window->codes.begin(), window->codes.end(), int(kEventCloseRequest)), 1);
    window->vetoClose = false;
    std::vector<int>* codes = &window->codes;
    // Collects the codes outside the window object, because the object and its own list are gone
    // once the second close succeeds.
    std::vector<int> seen;
    window->onEvent = [&seen](int code, void*) { seen.push_back(code); };
    (void)codes;
    SendMessageA(handle, WM_CLOSE, 0, 0);
    // Closed: destroyed, and the window object went with its window (it asked to).
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(seen.front(), int(kEventCloseRequest));
    EXPECT_EQ(seen.back(), int(kEventDestroyed));
    // Keeps TearDown from using a handle value that the system may already have given to another
    // window.
    window = nullptr;
    handle = nullptr;
}

TEST_F(GuiWindow, AFailedCreationLeavesNoCreationPending) {
    RecordingWindow orphan;
    auto* impl = new WindowImplWin32(&orphan);
    orphan.setImpl(impl);
    // A parent handle that names no window: CreateWindowExA fails before the first message.
    impl->create(clientDescription(0, 0, 50, 50), kNormalWindow, WS_CHILD | WS_VISIBLE, 0, true,
                 reinterpret_cast<HWND>(static_cast<intptr_t>(0x7FFF0)));
    EXPECT_EQ(orphan.getHandle(), nullptr);
    EXPECT_EQ(WindowImplWin32::pendingCreation(), nullptr);
    // Detaches the implementation before it is deleted, so that orphan is not left with a dangling
    // pointer when it is destroyed.
    orphan.setImpl(nullptr);
    delete impl;
    RecordingWindow next;
    // A creation left pending would block this one, as only one can be pending at a time.
    EXPECT_NE(next.create(clientDescription(10, 10, 50, 50)), nullptr);
    EXPECT_EQ(WindowImplWin32::fromHandle(static_cast<HWND>(next.getHandle()), kNormalWindow),
              next.getImpl());
    EXPECT_EQ(WindowImplWin32::fromHandle(static_cast<HWND>(next.getHandle()), kMDIChildWindow), nullptr);
}

TEST_F(GuiWindow, ClassNamesCarryTheInstanceInSixteenHexDigits) {
    char expected[64];
    // The instance is zero-padded: 0x140000000 gives QXNormalWindow0000000140000000, 30 characters
    // in all.
    std::snprintf(expected, sizeof(expected), "QXNormalWindow%016llX",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(GetModuleHandleA(nullptr))));
    EXPECT_STREQ(WindowImplWin32::classNameOf(kNormalWindow), expected);
    char name[109] = {};
    GetClassNameA(handle, name, sizeof(name));
    EXPECT_STREQ(name, expected);
    EXPECT_STREQ(static_cast<WindowImplWin32*>(window->getImpl())->className(), expected);
}

TEST_F(GuiWindow, InvalidatingARegionInvalidatesEachOfItsRectanglesOnly) {
    ASSERT_TRUE(QX::GP::Region::initPool());
    {
        // The regions live in an inner block so that they are destroyed before exitPool below.
        QX::GP::Region region, second({120, 60, 150, 90});
        region.setRect({10, 10, 40, 30});
        QX::GP::Region::unite(region, region, second);
        ASSERT_EQ(region.rects().size(), 2u);
        gui::pumpUntilIdle(20, 500);
        // Empties the update region, so what is found afterwards comes from invalidateRegion
        // alone.
        ValidateRect(handle, nullptr);
        window->getImpl()->invalidateRegion(region);
        HRGN update = CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(GetUpdateRgn(handle, update, FALSE), ERROR);
        // Right and bottom edges are exclusive: for {10, 10, 40, 30} the last pixel inside is (39,
        // 29). The point (80, 45) lies within the box around both rectangles but in neither, so
        // invalidating that box would fail.
        const POINT inside[] = {{10, 10}, {39, 29}, {120, 60}, {149, 89}};
        const POINT outside[] = {{40, 30}, {80, 45}, {9, 10}, {150, 90}, {119, 60}};
        for (POINT p : inside)
            EXPECT_TRUE(PtInRegion(update, p.x, p.y)) << p.x << "," << p.y;
        for (POINT p : outside)
            EXPECT_FALSE(PtInRegion(update, p.x, p.y)) << p.x << "," << p.y;
        // An empty region invalidates nothing.
        ValidateRect(handle, nullptr);
        // Win32 takes a null rectangle as the whole client area, so an empty region must not turn
        // into such a call.
        window->getImpl()->invalidateRegion(QX::GP::Region());
        RECT r;
        EXPECT_FALSE(GetUpdateRect(handle, &r, FALSE));
        DeleteObject(update);
    }
    QX::GP::Region::exitPool();
}

// Records the volume changes the volume manager reports.
struct VolumeRecorder : QX::GP::VolumeManagerListener {
    std::vector<std::pair<int, std::string>> changes;
    void volumeChanged(int change, const QX::GP::Volume& volume) override {
        changes.emplace_back(change, volume.name);
    }
};

// The machine's drives as the test declares them.
struct TestDrives : QX::GP::VolumeManager::DriveSource {
    // Three entries of four characters, each ending in a null, plus the closing null make 13. The
    // length is passed because construction from a plain literal would stop after the first drive.
    std::string logicalDriveStrings() override { return std::string("A:\\\0D:\\\0E:\\\0\0", 13); }
    int driveType(const std::string& root) override {
        return root[0] == 'D' ? QX::GP::VolumeManager::kDriveCdRom : QX::GP::VolumeManager::kDriveRemovable;
    }
};

TEST_F(GuiWindow, DeviceChangesOfMediaInVolumesReachTheVolumeManager) {
    ASSERT_TRUE(QX::GP::startCriticalSectionPool());
    TestDrives drives;
    // Set before init so that the manager starts with the test's drives instead of the machine's.
    QX::GP::VolumeManager::setDriveSource(&drives);
    ASSERT_TRUE(QX::GP::VolumeManager::init());
    VolumeRecorder recorder;
    QX::GP::VolumeManager::addListener(&recorder);
    // Bit n of the unit mask stands for the letter n places after A: bit 4 is E:, and bits 25 and
    // 3 together (Z: and D:) report D:. The rows with -1 each break one condition for a report.
    struct Case {
        WPARAM event;
        DWORD deviceType;
        DWORD unitMask;
        WORD flags;
        int change; // -1: nothing reported
        const char* name;
    } cases[] = {
        {DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, 1u << 4, DBTF_MEDIA, QX::GP::kVolumeArrived, "E:"},
        // The lowest drive of the mask.
        {DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_VOLUME, (1u << 25) | (1u << 3), DBTF_MEDIA,
         QX::GP::kVolumeRemoved, "D:"},
        {DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, 1u, DBTF_MEDIA | DBTF_NET, QX::GP::kVolumeArrived, "A:"},
        {DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, 1u << 4, 0, -1, ""},              // a drive, not a medium
        {DBT_DEVICEARRIVAL, DBT_DEVTYP_PORT, 1u << 4, DBTF_MEDIA, -1, ""},       // not a volume
        {DBT_DEVICEQUERYREMOVE, DBT_DEVTYP_VOLUME, 1u << 4, DBTF_MEDIA, -1, ""}, // another event
        {DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, 0, DBTF_MEDIA, -1, ""},           // no drive
    };
    for (const Case& c : cases) {
        recorder.changes.clear();
        // Also serves the port case, since the device broadcast structures begin with the same
        // size and type fields.
        DEV_BROADCAST_VOLUME volume = {};
        volume.dbcv_size = sizeof(volume);
        volume.dbcv_devicetype = c.deviceType;
        volume.dbcv_unitmask = c.unitMask;
        volume.dbcv_flags = c.flags;
        SendMessageA(handle, WM_DEVICECHANGE, c.event, reinterpret_cast<LPARAM>(&volume));
        if (c.change < 0) {
            EXPECT_TRUE(recorder.changes.empty()) << c.event << " " << c.deviceType << " " << c.flags;
        } else {
            ASSERT_EQ(recorder.changes.size(), 1u) << c.name;
            EXPECT_EQ(recorder.changes[0].first, c.change);
            EXPECT_EQ(recorder.changes[0].second, c.name);
        }
    }
    // Shuts down in the reverse order of the setup, while drives and recorder still exist, and
    // then clears the pointer to the local drive source.
    QX::GP::VolumeManager::exit();
    QX::GP::VolumeManager::setDriveSource(nullptr);
    QX::GP::stopCriticalSectionPool();
}

TEST_F(GuiWindow, TheScreenshotOfTheClientAreaShowsItsBackground) {
    RecordingWindow painted;
    WindowDescription d = clientDescription(300, 200, 160, 120);
    d.flags |= WindowDescription::kBackground;
    // RGB stores red in the lowest byte, whereas the image's pixels hold it in the highest of the
    // three, hence 0x2090E0 in the comparison below.
    d.background = RGB(0x20, 0x90, 0xE0);
    HWND h = painted.create(d);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(gui::bringToFront(h));
    // Erases and paints before returning, so the background is drawn by the time the screenshot is
    // taken.
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    gui::pumpUntilIdle();
    gui::Image image;
    ASSERT_TRUE(gui::screenshotClient(h, "background", &image));
    ASSERT_EQ(image.width, 160);
    ASSERT_EQ(image.height, 120);
    // Counts mismatches so that a bad picture gives one failure with a number, not up to 19200
    // (160 x 120) separate ones.
    int wrong = 0;
    for (uint32_t pixel : image.pixels)
        wrong += pixel != 0x2090E0u;
    EXPECT_EQ(wrong, 0);
}

} // namespace
