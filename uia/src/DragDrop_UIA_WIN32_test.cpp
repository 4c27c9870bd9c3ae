/*
 * Drives the drag manager through real windows, real mouse and key input and posted messages, and
 * checks the order of drag events that results. Window A starts a drag from its own button
 * handler, B accepts and C refuses. Windows and payload write to one shared log, gDrags, which
 * SetUp clears before each test. Input arrives asynchronously, so the tests pump messages until a
 * condition holds before they check it.
 */
#include "DragDrop_UIA_WIN32.h"

#include "ApplicationImpl_UIA_WIN32.h"
#include "CursorManager_WIN32.h"
#include "Files/FileTypeManager_GP.h"
#include "GuiTest_WIN32.h"
#include "UiaTestProgram_test.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace uia_test;
namespace gui = tessorn::testing::gui;

// Drag events in order: "B 1301", ...
std::vector<std::string> gDrags;

// Logs the drag events, codes 1300 to 1399, under the window's name, and then lets react choose
// the result. With react unset it returns 0, which refuses a drag; C depends on that.
class DragWindow : public RecordingWindow {
public:
    explicit DragWindow(std::string name) : mName(std::move(name)) {}
    std::function<int(int, void*)> react;
    int handleEvent(int code, void* data) override {
        // The base records the event before react runs, so the events list also holds what react
        // consumes.
        RecordingWindow::handleEvent(code, data);
        if (code >= 1300 && code <= 1399) gDrags.push_back(mName + " " + std::to_string(code));
        return react ? react(code, data) : 0;
    }
    HWND handle() const { return static_cast<HWND>(getHandle()); }

private:
    std::string mName;
};

// Its destructor writes to the same log as the windows, so a test can check that deletion comes
// after the last end event.
class Payload : public DragDropData {
public:
    ~Payload() override { gDrags.push_back("payload deleted"); }
};

// The mouse through SendInput: the pointer to a point of a window, taken by the window when it
// returns; the left button pressed or released there, taken by this thread when it returns.
bool mouseTo(HWND window, int x, int y) {
    return gui::pointClient(window, x, y);
}
bool leftButtonTaken(bool down) {
    // GetKeyState follows the messages this thread has taken, not the hardware, so the button
    // counts as changed only after pumping. Without the wait a drag could still read the old
    // state.
    return gui::sendLeftButton(down) &&
           gui::pumpUntil([down] { return ((GetKeyState(VK_LBUTTON) & 0x8000) != 0) == down; }, 10000);
}
bool press() {
    return leftButtonTaken(true);
}
bool release() {
    return leftButtonTaken(false);
}

// Accepting takes both steps: the record must name the target that gets the drop, and the handler
// must return nonzero. The target may be another window than the one handling the event.
int accept(EventTarget* target, void* record) {
    static_cast<DragDropEvent*>(record)->target = target;
    return 1;
}

// Gives each test three windows side by side, with A in front. The manager's state is static and
// the mouse button belongs to the whole display, so TearDown has to put both back for the next
// test.
class DragDropGui : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gui::displayAvailable()) GTEST_SKIP() << "needs the run's X server";
        ASSERT_TRUE(program.started);
        gDrags.clear();
        make(a, 100, "A");
        make(b, 400, "B");
        make(c, 700, "C");
        b.react = [this](int code, void* record) { return code == kEventDragOver ? accept(&b, record) : 0; };
        ASSERT_TRUE(gui::bringToFront(a.handle()));
    }
    void TearDown() override {
        // The drag ends first, while the windows it refers to still exist.
        DragDropManager::endDrag();
        DragDropManager::clearFormats();
        // A test that stopped on a failed assertion may have left the button down, and the next
        // press would then be no change.
        release();
        // The handle is null when SetUp skipped or failed before the window was made.
        for (DragWindow* w : {&a, &b, &c})
            if (w->handle()) DestroyWindow(w->handle());
        gui::pumpUntilIdle(20, 500);
    }
    void make(DragWindow& window, int x, const char* title) {
        WindowDescription d = clientDescription(x, 100, 200, 100);
        d.setTitle(title);
        ASSERT_NE(window.create(d), nullptr);
    }
    // A starts a drag of the mode when the left button goes down on it.
    void startOnPress(int mode) {
        // The mode is captured by value because the handler runs long after startOnPress has
        // returned.
        a.react = [this, mode](int code, void* record) {
            if (code == kEventMouseButton && static_cast<MouseButtonEvent*>(record)->action == 1) {
                DragDropInfo info;
                info.mode = mode;
                info.format = 1;
                info.source = &a;
                info.listener = &a;
                info.data = new Payload;
                // The manager now owns the payload and deletes it when the drag ends, so the test
                // must not.
                info.ownsData = true;
                DragDropManager::startDrag(info);
                return 1;
            }
            if (code == kEventDragOver && mode != DragDropInfo::kFreeDrag) {
                // The capture brings every move here: the window under the mouse decides.
                auto* e = static_cast<DragDropEvent*>(record);
                POINT p = {e->x, e->y};
                // The record holds client coordinates of A, while WindowFromPoint wants screen
                // coordinates. Without the conversion the lookup would hit the wrong place.
                ClientToScreen(a.handle(), &p);
                if (WindowFromPoint(p) == b.handle()) return accept(&b, record);
            }
            return 0;
        };
    }
    static HCURSOR cursor() { return GetCursor(); }
    static bool running() { return DragDropManager::isRunning(); }
    static bool stopped() { return !DragDropManager::isRunning(); }
    // Whether the cursor shown is the manager's cursor of the kind.
    static std::function<bool()> showing(CursorManager::Cursor kind) {
        return [kind] { return cursor() == CursorManager::get(kind); };
    }

    StartedProgram program;
    gui::Watchdog dog{120, ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    DragWindow a{"A"}, b{"B"}, c{"C"};
};

// The log must show that a captured drag asks just its source, A, whose handler names B as the
// target. Over C that handler returns 0, so the refusal cursor shows and the release ends the drag
// without a drop.
TEST_F(DragDropGui, ACapturedDragDropsOnTheWindowThatAcceptsAndShowsTheRefusalElsewhere) {
    for (bool overB : {true, false}) {
        SCOPED_TRACE(overB ? "released over B" : "released over C");
        gDrags.clear();
        startOnPress(DragDropInfo::kCapturedDrag);
        ASSERT_TRUE(mouseTo(a.handle(), overB ? 40 : 140, 50)); // apart: no double click
        ASSERT_TRUE(press());
        ASSERT_TRUE(gui::pumpUntil(running));
        EXPECT_EQ(GetCapture(), a.handle());
        ASSERT_TRUE(mouseTo(b.handle(), 60, 50));
        EXPECT_TRUE(gui::pumpUntil(showing(CursorManager::kHand)));
        ASSERT_TRUE(mouseTo(c.handle(), 60, 50));
        EXPECT_TRUE(gui::pumpUntil(showing(CursorManager::kNo)));
        if (overB) {
            ASSERT_TRUE(mouseTo(b.handle(), 70, 50));
            EXPECT_TRUE(gui::pumpUntil(showing(CursorManager::kHand)));
        }
        ASSERT_TRUE(release());
        EXPECT_TRUE(gui::pumpUntil(stopped));
        EXPECT_EQ(GetCapture(), nullptr);
        // Over B the listener A hears 1302 first, B gets the drop 1301, then A gets the end 1304.
        // Over C just the end event remains. In both cases the payload goes last.
        const std::vector<std::string> tail =
            overB ? std::vector<std::string>{"A 1302", "B 1301", "A 1304", "payload deleted"}
                  : std::vector<std::string>{"A 1304", "payload deleted"};
        ASSERT_GE(gDrags.size(), tail.size());
        // Only the tail is compared, because the number of 1300 events before it depends on how
        // many moves the system delivers.
        EXPECT_EQ(std::vector<std::string>(gDrags.end() - static_cast<long>(tail.size()), gDrags.end()),
                  tail);
        EXPECT_EQ(std::count(gDrags.begin(), gDrags.end(), "B 1300"), 0); // only the source sees the moves
    }
}

// Unlike the captured drag, each window under the mouse gets its own 1300, so B and C answer for
// themselves and A's handler names no target.
TEST_F(DragDropGui, AFreeDragFollowsTheMouseFromWindowToWindow) {
    startOnPress(DragDropInfo::kFreeDrag);
    ASSERT_TRUE(mouseTo(a.handle(), 50, 50));
    ASSERT_TRUE(press());
    // Waits for isDragging and not just isRunning: that one is also true for a captured drag.
    ASSERT_TRUE(gui::pumpUntil([] { return DragDropManager::isDragging(); }));
    ASSERT_TRUE(mouseTo(c.handle(), 60, 50));
    EXPECT_TRUE(gui::pumpUntil(showing(CursorManager::kNo)));
    ASSERT_TRUE(mouseTo(b.handle(), 60, 50));
    EXPECT_TRUE(gui::pumpUntil(showing(CursorManager::kHand)));
    ASSERT_TRUE(release());
    EXPECT_TRUE(gui::pumpUntil(stopped));
    EXPECT_NE(std::find(gDrags.begin(), gDrags.end(), "C 1300"), gDrags.end());
    EXPECT_EQ(std::count(gDrags.begin(), gDrags.end(), "C 1303"), 0); // C never accepted
    // Released over B: B answers a last 1300, the listener A hears 1302, B gets the drop, then the
    // end goes to B as the window under the mouse and to A. A is both source and listener but
    // hears it once.
    const std::vector<std::string> tail{"B 1300", "A 1302", "B 1301", "B 1304", "A 1304", "payload deleted"};
    ASSERT_GE(gDrags.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(gDrags.end() - static_cast<long>(tail.size()), gDrags.end()), tail);
}

TEST_F(DragDropGui, EscapeCancelsTheDragAndTheReleaseDropsNothing) {
    startOnPress(DragDropInfo::kCapturedDrag);
    ASSERT_TRUE(mouseTo(a.handle(), 50, 50));
    ASSERT_TRUE(press());
    ASSERT_TRUE(gui::pumpUntil(running));
    ASSERT_TRUE(mouseTo(b.handle(), 60, 50));
    ASSERT_TRUE(DragDropManager::isRunning());
    // Forgets earlier events, so the checks below see just what the Escape key caused.
    a.events.clear();
    ASSERT_TRUE(gui::tapKey({VK_ESCAPE, 0x01}));
    EXPECT_TRUE(gui::pumpUntil(stopped));
    // The key-down went to the drag; the key-up still arrives.
    auto has = [&](int code) {
        return std::any_of(a.events.begin(), a.events.end(),
                           [code](const Recorded& r) { return r.code == code; });
    };
    // Waiting for the key-up makes the next check on the key-down meaningful: a key-down passed on
    // to A would have been recorded before it.
    EXPECT_TRUE(gui::pumpUntil([&] { return has(kEventKeyUp); }, 10000));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(has(kEventKeyDown));
    ASSERT_TRUE(release());
    // The pointer is over B, which was a valid target, so a drag still alive at the release would
    // have logged this drop.
    EXPECT_EQ(std::count(gDrags.begin(), gDrags.end(), "B 1301"), 0);
    EXPECT_EQ(gDrags.back(), "payload deleted");
}

// A DROPFILES block as the shell posts it: ANSI names, each ended by a zero, and a final zero.
HGLOBAL dropBlock(POINT point, const std::vector<std::string>& names) {
    // Starts with the header and the final zero; each name then adds its length and its own zero.
    // For "ab" and "c" the text part is 3 + 2 + 1 = 6 bytes.
    size_t size = sizeof(DROPFILES) + 1;
    for (const std::string& name : names)
        size += name.size() + 1;
    // The block is zero-filled, which provides the final zero that the copy loop below never
    // writes.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* header = static_cast<DROPFILES*>(GlobalLock(block));
    // The offset of the names from the start of the block: they follow the header directly.
    header->pFiles = sizeof(DROPFILES);
    header->pt = point;
    // FALSE means the point is in client coordinates, so {30, 40} must reach the window unchanged.
    header->fNC = FALSE;
    header->fWide = FALSE;
    char* text = reinterpret_cast<char*>(header + 1);
    for (const std::string& name : names) {
        std::memcpy(text, name.c_str(), name.size() + 1);
        text += name.size() + 1;
    }
    GlobalUnlock(block);
    return block;
}

// Posts the same drop twice, first with no drag format registered and then with one. The first
// must leave no trace; the second must deliver a folder and a file with their kinds, the file's
// type and the point.
TEST_F(DragDropGui, FilesDroppedFromTheShellArriveAsFileNamesAtTheDropPoint) {
    char temp[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
    const std::string folder = std::string(temp) + "tessorn-drop";
    CreateDirectoryA(folder.c_str(), nullptr);
    CreateDirectoryA((folder + "\\sub").c_str(), nullptr);
    std::ofstream(folder + "\\a.wav") << "x";

    // A file of a type the library knows by its extension (the types are started as the program's
    // start does).
    using FTM = QX::GP::FileTypeManager;
    // Only a test that started the types may end them again, else it would take them from code
    // that still uses them.
    const bool ownTypes = !FTM::isStarted();
    if (ownTypes) {
        ASSERT_TRUE(FTM::init());
    }
    const QX::GP::FileTypeHandle waves = FTM::getStandardType(QX::GP::kStandardTypeWav);
    ASSERT_FALSE(waves.isNull());

    std::vector<std::pair<std::string, int>> dropped;
    std::vector<QX::GP::FileTypeHandle> types;
    // Starts at a point the drop does not use, so a 1300 that never came would fail the check.
    POINT at = {-1, -1};
    c.react = [&](int code, void* record) {
        auto* e = static_cast<DragDropEvent*>(record);
        if (code == kEventDragOver) {
            EXPECT_EQ(e->format, kFileNameDragFormat);
            at = POINT{e->x, e->y};
            return accept(&c, record);
        }
        if (code == kEventDrop)
            for (const QX::GP::FileName& name : *static_cast<DragDropFileNameData*>(e->data)) {
                dropped.emplace_back(name.path(), name.kind());
                types.push_back(name.fileType());
            }
        return 0;
    };
    c.acceptFiles(kFileNameDragFormat);
    const std::vector<std::string> names{folder + "\\sub", folder + "\\a.wav"};

    // Without a drag format the program takes no drops.
    PostMessageA(c.handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(dropBlock({30, 40}, names)), 0);
    gui::pumpUntilIdle(50, 2000);
    EXPECT_TRUE(gDrags.empty());

    DragDropManager::registerFixedFormat(kFileNameDragFormat);
    // Needs a block of its own, since DropShellFiles releases the handle it is given.
    PostMessageA(c.handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(dropBlock({30, 40}, names)), 0);
    gui::pumpUntilIdle(50, 2000);
    // The whole log, not a tail: an immediate drop asks once, drops once and ends once, with no
    // mouse moves in between.
    EXPECT_EQ(gDrags, (std::vector<std::string>{"C 1300", "C 1301", "C 1304"}));
    EXPECT_EQ(at.x, 30);
    EXPECT_EQ(at.y, 40);
    // The folder comes back with a closing backslash because it was stored as a parent directory,
    // while the file keeps its path as posted.
    const std::vector<std::pair<std::string, int>> expected{{folder + "\\sub\\", QX::GP::kKindDirectory},
                                                            {folder + "\\a.wav", QX::GP::kKindFile}};
    EXPECT_EQ(dropped, expected);
    // The file carries its type by extension, so a taker finds it in its type's group.
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[1], waves);
    EXPECT_FALSE(DragDropManager::isRunning());

    if (ownTypes) FTM::exit();
    // The contents go first, as RemoveDirectory fails on a folder that is not empty.
    DeleteFileA((folder + "\\a.wav").c_str());
    RemoveDirectoryA((folder + "\\sub").c_str());
    RemoveDirectoryA(folder.c_str());
}

// The static controls have a window procedure of the system, which hands nothing to the manager. A
// mouse message posted to one therefore reaches the drag only if the message loop forwards it.
TEST_F(DragDropGui, TheLoopForwardsAFreeDragsMouseMessagesThatNoWindowTookToTheDragWindow) {
    // Mouse messages for a window of another kind (a static control) and an MDI client in the list.
    HWND other = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, a.handle(), nullptr,
                                 nullptr, nullptr);
    HWND client =
        CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 1, 1, a.handle(), nullptr, nullptr, nullptr);
    ASSERT_TRUE(other && client);
    Application& app = program.app();
    app.getImpl()->addMDIClient(client);
    // With B as the main window, the forwarded release reaches the drag as B's event, hence "B
    // 1304" ahead of the source's.
    app.setMainWindow(&b);
    struct Case {
        const char* what;
        UINT message;
        std::vector<std::string> drags;
    };
    // No window accepted the drag, so the release logs end events and no 1301. The move finds no
    // button down and ends the drag before any window is asked, so its log is empty.
    const Case cases[] = {
        {"a release ends the drag in the drag window", WM_LBUTTONUP, {"B 1304", "A 1304"}},
        {"a move with no button down ends the drag", WM_MOUSEMOVE, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        gDrags.clear();
        DragDropInfo info;
        info.mode = DragDropInfo::kFreeDrag;
        info.source = &a;
        DragDropManager::startDrag(info);
        PostMessageA(other, k.message, 0, MAKELPARAM(5, 5));
        app.setQuit(); // the loop ends after the first message
        app.messageLoop();
        EXPECT_FALSE(DragDropManager::isRunning());
        EXPECT_EQ(gDrags, k.drags);
    }
    // Undone before TearDown destroys the windows, so the application does not keep hold of them.
    app.setMainWindow(nullptr);
    app.getImpl()->removeMDIClient(client);
}

} // namespace
