/*
 * Checks the drag manager's rules without real windows or input: a fake platform logs the cursor
 * and capture calls, and test windows log the drag events into the same list, gLog. Comparing that
 * list fixes the order across both, for example that the capture is released before the drop. The
 * events are 1300 over, 1301 drop, 1302 drop pending, 1303 leave and 1304 end. Tests start a drag,
 * feed it mouse records through the fixture's helpers and compare the log, often clearing it
 * between steps.
 */
#include "DragDrop_UIA.h"

#include "WindowBase_UIA.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace QX::UIA;

// What happened, in order: "A 1300 (5,6)", "B 1303", "cursor A drop", "capture A", ...
std::vector<std::string> gLog;

std::string text(int value) {
    return std::to_string(value);
}

// Names the cursor values the tests use.
void* const kDrop = reinterpret_cast<void*>(0x10);
// These values are compared and never dereferenced, so they just have to differ. None is null,
// since null in a drag record means no cursor was given.
void* const kNoDrop = reinterpret_cast<void*>(0x20);
void* const kHand = reinterpret_cast<void*>(0x30);
void* const kNo = reinterpret_cast<void*>(0x40);
void* const kWait = reinterpret_cast<void*>(0x50);
void* const kOwn = reinterpret_cast<void*>(0x60);

std::string cursorName(void* cursor) {
    if (cursor == kDrop) return "drop";
    if (cursor == kNoDrop) return "nodrop";
    if (cursor == kHand) return "hand";
    if (cursor == kNo) return "no";
    if (cursor == kWait) return "wait";
    if (cursor == kOwn) return "own";
    // Null and unknown cursors share this answer, so an unexpected one shows up as a mismatch in
    // the log.
    return "?";
}

// A window with a platform window that logs its drag events; its 1300 handler decides.
class Window : public WindowBase {
public:
    explicit Window(std::string name) : name(std::move(name)) {}
    std::string name;
    // Decides the result of an event; when unset, the window refuses each drag.
    std::function<int(int, void*)> onEvent;
    int handleEvent(int code, void* record) override {
        std::string line = name + " " + text(code);
        if (code == kEventDragOver) {
            auto* e = static_cast<DragDropEvent*>(record);
            line += " (" + text(e->x) + "," + text(e->y) + ")";
        }
        // Only the drop line shows the flag, so a log tells a dragged drop (flag 1) from an
        // immediate one (flag 0).
        if (code == kEventDrop) {
            auto* e = static_cast<DragDropDropEvent*>(record);
            line += " (" + text(e->x) + "," + text(e->y) + ") flag " + text(e->flag);
        }
        // Logged before onEvent runs, so whatever the handler sets off comes later in the log than
        // the event itself.
        if (code >= 1300 && code <= 1399) gLog.push_back(line);
        return onEvent ? onEvent(code, record) : 0;
    }
};

// Accepts every drag over it, optionally with its own cursor.
std::function<int(int, void*)> accepting(EventTarget* self, void* cursor = nullptr) {
    return [self, cursor](int code, void* record) {
        if (code != kEventDragOver) return 0;
        static_cast<DragDropEvent*>(record)->target = self;
        // A null cursor leaves the choice to the drag's own drop cursor; another value replaces it
        // while the mouse is over this target.
        static_cast<DragDropEvent*>(record)->cursor = cursor;
        return 1;
    };
}

// Stands in for the system: it answers from plain fields and logs each cursor and capture call, so
// a test can set the button state or act in the middle of a call.
class Platform : public DragDropPlatform {
public:
    // A button counts as held by default; with 0 here, the next move ends a free drag.
    int32_t buttons = 1;
    int marks = 0;
    // Runs inside releaseCapture, which lets a test re-enter the manager at the point where a real
    // window would hear that it lost the capture.
    std::function<void()> onReleaseCapture;
    int32_t mouseButtons() override { return buttons; }
    void* standardCursor(StandardCursor cursor) override {
        return cursor == kHandCursor ? kHand : cursor == kNoCursor ? kNo : kWait;
    }
    void markMouseEvent() override { ++marks; }
    bool hasWindow(WindowBase* window) override { return window != nullptr; }
    void setCursor(WindowBase* window, void* cursor) override {
        gLog.push_back("cursor " + name(window) + " " + cursorName(cursor));
    }
    void clearCursor(WindowBase* window) override { gLog.push_back("clear " + name(window)); }
    void setCapture(WindowBase* window) override { gLog.push_back("capture " + name(window)); }
    void releaseCapture(WindowBase* window) override {
        gLog.push_back("release " + name(window));
        if (onReleaseCapture) onReleaseCapture();
    }
    // The cast holds because the windows given to the manager in these tests are of type Window.
    static std::string name(WindowBase* window) { return static_cast<Window*>(window)->name; }
};

// Reports its deletion in two ways: the log gives its place among the events and how often it
// happened, and the optional flag can be read after the object is gone.
class Data : public DragDropData {
public:
    explicit Data(bool* deleted = nullptr) : mDeleted(deleted) {}
    ~Data() override {
        gLog.push_back("data deleted");
        if (mDeleted) *mDeleted = true;
    }

private:
    bool* mDeleted;
};

// The manager is static, so the formats, default cursors, platform and any running drag would leak
// into the next test if TearDown did not reset them.
class DragDrop : public ::testing::Test {
protected:
    void SetUp() override {
        gLog.clear();
        DragDropManager::setPlatform(&platform);
    }
    void TearDown() override {
        // Must come before the platform is taken away and the windows are destroyed: ending a drag
        // clears cursors through the platform and refers to its windows.
        DragDropManager::endDrag();
        DragDropManager::clearFormats();
        DragDropManager::setDefaultCursors(nullptr, nullptr);
        DragDropManager::setPlatform(nullptr);
    }
    static DragDropInfo info(int mode, Window* source, EventTarget* listener = nullptr) {
        DragDropInfo i;
        i.mode = mode;
        i.format = 7;
        i.source = source;
        i.listener = listener;
        // A start point unlike those used in the moves, so a logged position shows which one the
        // manager used.
        i.x = 1;
        i.y = 2;
        return i;
    }
    static bool move(Window& window, int x, int y) {
        MouseMoveEvent e{x, y, 0};
        return DragDropManager::processMouseEvent(&window, kEventMouseMove, &e);
    }
    static bool button(Window& window, int action) {
        // The release is at (3,4), a point no log shows: the drop reports the position of the last
        // move. Action 1 is a press, 2 a release.
        MouseButtonEvent e{3, 4, 0, 1, action};
        return DragDropManager::processMouseEvent(&window, kEventMouseButton, &e);
    }
    // A drag of the data from A, moved over A and released there.
    void dropOnA(int mode, DragDropData* data, bool owned) {
        // Drops only if A's handler accepts the move; otherwise the release just ends the drag.
        DragDropInfo start = info(mode, &a);
        start.data = data;
        start.ownsData = owned;
        DragDropManager::startDrag(start);
        move(a, 1, 1);
        button(a, 2);
    }
    Platform platform;
    Window a{"A"}, b{"B"}, c{"C"};
};

using Log = std::vector<std::string>;

// Follows one captured drag from start to end with three parties: A is the source, B the target A
// names, and L the listener. B's own mouse events must be ignored, yet B receives the drop.
TEST_F(DragDrop, ACapturedDragTakesOnlyTheSourcesEventsAndDropsWhereItsHandlerFindsTheTarget) {
    Window listener{"L"};
    Data replaced;
    listener.onEvent = [&](int code, void* record) {
        if (code != kEventDropPending) return 0;
        auto* e = static_cast<DragDropShortEvent*>(record);
        EXPECT_FALSE(e->flag);
        // The listener may swap the data just before the drop: it sets the new pointer and the
        // flag and returns 1, and B must then see this object.
        e->data = &replaced;
        e->flag = true;
        return 1;
    };
    a.onEvent = accepting(&b); // the source's handler finds B under the mouse
    b.onEvent = [&](int code, void* record) {
        if (code == kEventDrop) {
            EXPECT_EQ(static_cast<DragDropEvent*>(record)->data, &replaced);
        }
        return 0;
    };
    DragDropManager::startDrag(info(DragDropInfo::kCapturedDrag, &a, &listener));
    EXPECT_TRUE(DragDropManager::isRunning());
    EXPECT_FALSE(DragDropManager::isDragging());
    EXPECT_EQ(gLog, (Log{"cursor A hand", "capture A"}));
    gLog.clear();

    EXPECT_FALSE(move(b, 9, 9)); // B does not hold the capture
    EXPECT_FALSE(button(b, 2));
    EXPECT_TRUE(gLog.empty());
    EXPECT_TRUE(DragDropManager::isRunning());

    EXPECT_TRUE(move(a, 5, 6));
    EXPECT_TRUE(button(a, 1)); // a press is consumed and changes nothing
    EXPECT_TRUE(button(a, 2));
    // The move gives the first two entries and the release the rest. The listener is asked before
    // the capture goes and B gets the drop. The end goes to A, once although it is both window and
    // source, and to L, but not to B. The second "release A" belongs to ending the drag.
    EXPECT_EQ(gLog, (Log{"A 1300 (5,6)", "cursor A hand", "L 1302", "cursor A wait", "release A",
                         "B 1301 (5,6) flag 1", "A 1304", "L 1304", "release A", "clear A"}));
    EXPECT_FALSE(DragDropManager::isRunning());
}

TEST_F(DragDrop, AFreeDragEndsWithoutDropOnAMoveWithNoButtonDown) {
    a.onEvent = accepting(&a);
    DragDropManager::startDrag(info(DragDropInfo::kFreeDrag, &a));
    EXPECT_TRUE(DragDropManager::isDragging());
    EXPECT_EQ(gLog, (Log{"cursor A hand"})); // a free drag takes no capture
    gLog.clear();
    // The result tells whether the drag took the event, so a refusing window gives false although
    // it was asked.
    EXPECT_FALSE(move(b, 3, 3)); // any window's events count in a free drag; B refuses
    EXPECT_EQ(gLog, (Log{"B 1300 (3,3)", "cursor B no"}));
    gLog.clear();

    platform.buttons = 0;
    // A accepts drags, yet gets no 1300: the button state is checked first. The drag also ends
    // without 1304, and just the cursors of B, the last window, and A, the source, are cleared.
    EXPECT_TRUE(move(a, 4, 4));
    EXPECT_FALSE(DragDropManager::isRunning());
    EXPECT_EQ(gLog, (Log{"clear B", "clear A"}));
}

// The source S is never under the mouse, so its name must not appear in the log until the end. A
// and B accept and C refuses, which covers each kind of change between windows.
TEST_F(DragDrop, MovingBetweenTargetsLeavesEachOnceAndShowsTheirCursors) {
    a.onEvent = accepting(&a);
    b.onEvent = accepting(&b, kOwn);
    Window source{"S"};
    DragDropInfo start = info(DragDropInfo::kFreeDrag, &source);
    // Cursors given in the record: A, which names none, shows the drop cursor, B its own, and C
    // the no-drop cursor.
    start.dropCursor = kDrop;
    start.noDropCursor = kNoDrop;
    DragDropManager::startDrag(start);
    gLog.clear();
    move(a, 1, 1);
    move(a, 2, 2);
    move(b, 3, 3);
    move(c, 4, 4);
    move(c, 5, 5);
    // On a change the new window is asked first, and only then does the old target get 1303 and
    // lose its cursor. The second move within A or C sends no 1303. C never became a target, so it
    // would not get one either.
    EXPECT_EQ(gLog, (Log{"A 1300 (1,1)", "cursor A drop", "A 1300 (2,2)", "cursor A drop", "B 1300 (3,3)",
                         "A 1303", "clear A", "cursor B own", "C 1300 (4,4)", "B 1303", "clear B",
                         "cursor C nodrop", "C 1300 (5,5)", "cursor C nodrop"}));
    gLog.clear();
    EXPECT_TRUE(button(c, 2)); // released over a window that refuses: no drop
    // A refused release has neither 1302 nor 1301, but the end still goes to the window under the
    // mouse and to the source.
    EXPECT_EQ(gLog, (Log{"C 1304", "S 1304", "clear C", "clear S"}));
}

// Runs the same drop with and without ownership. In both, the data must still be reachable during
// the end event, as takers may read it there.
TEST_F(DragDrop, OwnedDataIsDeletedAfterTheEndEventsAndOtherDataSurvives) {
    for (bool owned : {true, false}) {
        SCOPED_TRACE(owned);
        gLog.clear();
        bool deleted = false;
        auto* data = new Data(&deleted);
        a.onEvent = [&](int code, void* record) {
            if (code == kEventDragEnd) {
                EXPECT_EQ(static_cast<DragDropShortEvent*>(record)->data, data);
            }
            return accepting(&a)(code, record);
        };
        dropOnA(DragDropInfo::kFreeDrag, data, owned);
        EXPECT_EQ(deleted, owned);
        // Deletion comes after the last cursor call, so nothing the drag does at its end can touch
        // freed data. Without ownership the log stops at "clear A".
        EXPECT_EQ(gLog.back(), owned ? "data deleted" : "clear A");
        // The manager left the object alone, so the test has to free it.
        if (!owned) delete data;
    }
}

// The three receivers may be the same window. The cases merge them in turn, and each window must
// hear 1304 just once, in the order window, source, listener.
TEST_F(DragDrop, EndEventsReachTheWindowTheSourceAndTheListenerOnceEach) {
    struct Case {
        const char* name;
        bool sourceIsWindow, listenerIsSource;
        Log ends;
    };
    // The ends lists follow from the roles: if S is both source and listener while the mouse is
    // over A, the three receivers shrink to A and S.
    const Case cases[] = {
        {"all three differ", false, false, {"A 1304", "S 1304", "L 1304"}},
        {"source under the mouse", true, false, {"A 1304", "L 1304"}},
        {"source listens, under the mouse", true, true, {"A 1304"}},
        {"source listens elsewhere", false, true, {"A 1304", "S 1304"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Window source{"S"}, listener{"L"};
        Window* s = k.sourceIsWindow ? &a : &source;
        a.onEvent = accepting(&a);
        DragDropManager::startDrag(info(DragDropInfo::kFreeDrag, s, k.listenerIsSource ? s : &listener));
        move(a, 1, 1);
        // Drops the 1300 and cursor entries of the move, so only the end events are compared.
        gLog.clear();
        // Called directly, without a release. It sends the events but leaves the drag running,
        // hence the endDrag after it.
        EXPECT_TRUE(DragDropManager::notifyEnd(&a));
        EXPECT_EQ(gLog, k.ends);
        DragDropManager::endDrag();
    }
}

// A cursor in the drag record wins, then the program's default, then the system's hand and no
// cursors. Each case checks what the manager stored, not what it showed.
TEST_F(DragDrop, StartingChoosesTheCursorsFromTheRecordTheProgramOrTheSystem) {
    struct Case {
        const char* name;
        int mode;
        void* drop;
        void* noDrop;
        bool programCursors;
        void* expectDrop;
        void* expectNoDrop;
    };
    // Differs from the program's cursors, which are also set in that case, so the check proves
    // which of the two won.
    void* const kGiven = reinterpret_cast<void*>(0x70);
    const Case cases[] = {
        {"system", DragDropInfo::kFreeDrag, nullptr, nullptr, false, kHand, kNo},
        {"program", DragDropInfo::kCapturedDrag2, nullptr, nullptr, true, kDrop, kNoDrop},
        {"given", DragDropInfo::kFreeDrag, kGiven, kGiven, true, kGiven, kGiven},
        {"immediate drop has no drop cursor", DragDropInfo::kImmediateDrop, nullptr, nullptr, true, nullptr,
         kNoDrop},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Set in each round, with nulls too, because the defaults are static and would carry over
        // from the case before.
        DragDropManager::setDefaultCursors(k.programCursors ? kDrop : nullptr,
                                           k.programCursors ? kNoDrop : nullptr);
        DragDropInfo start = info(k.mode, &a);
        start.dropCursor = k.drop;
        start.noDropCursor = k.noDrop;
        DragDropManager::startDrag(start);
        EXPECT_EQ(DragDropManager::getInfo().dropCursor, k.expectDrop);
        EXPECT_EQ(DragDropManager::getInfo().noDropCursor, k.expectNoDrop);
        EXPECT_EQ(DragDropManager::isImmediateDrop(), k.mode == DragDropInfo::kImmediateDrop);
        DragDropManager::endDrag();
    }
}

// Goes through takeWindowEvent, the entry for window messages, whose result tells whether the drag
// consumed the event. Without a drag it takes nothing and marks nothing.
TEST_F(DragDrop, EscapeEndsADragAndMouseEventsAreMarkedBeforeTheManagerSeesThem) {
    // The shift bit is set next to code 1, so the test also shows that a held modifier does not
    // keep Escape from ending the drag.
    KeyEvent escape{kShiftBit | 1, 1, true};
    KeyEvent other{2, 2, true};
    MouseMoveEvent moveRecord{1, 1, 0};
    EXPECT_FALSE(DragDropManager::takeWindowEvent(&a, kEventKeyDown, &escape)); // no drag runs
    EXPECT_FALSE(DragDropManager::takeWindowEvent(&a, kEventMouseMove, &moveRecord));
    EXPECT_EQ(platform.marks, 0);

    a.onEvent = accepting(&a);
    DragDropManager::startDrag(info(DragDropInfo::kCapturedDrag, &a));
    EXPECT_FALSE(DragDropManager::takeWindowEvent(&a, kEventKeyDown, &other));
    // Only the key-down ends a drag; the key-up passes through to the window.
    EXPECT_FALSE(DragDropManager::takeWindowEvent(&a, kEventKeyUp, &escape));
    EXPECT_FALSE(DragDropManager::takeWindowEvent(&b, kEventMouseMove, &moveRecord)); // not the source
    EXPECT_TRUE(DragDropManager::takeWindowEvent(&a, kEventMouseMove, &moveRecord));
    // The move over B was not taken but is marked as well: the mark means that the manager was
    // offered the event, not that it used it.
    EXPECT_EQ(platform.marks, 2);
    EXPECT_TRUE(DragDropManager::isRunning());
    gLog.clear();
    // Sent to B although A holds the capture: Escape counts in whichever window it arrives, while
    // mouse events do not.
    EXPECT_TRUE(DragDropManager::takeWindowEvent(&b, kEventKeyDown, &escape));
    EXPECT_FALSE(DragDropManager::isRunning());
    EXPECT_EQ(gLog, (Log{"release A", "clear A"}));
}

TEST_F(DragDrop, AnImmediateDropReachesTheWindowAtThePointAndLeavesTheDataToTheCaller) {
    for (bool accepts : {true, false}) {
        SCOPED_TRACE(accepts);
        gLog.clear();
        // Lives on the stack, so the manager must never delete it. Reading its size after the drop
        // shows that it is untouched.
        DragDropFileNameData names;
        names.push_back(QX::GP::FileName("C:\\x\\a.ens"));
        a.onEvent = [&](int code, void* record) {
            if (code == kEventDragOver) {
                auto* e = static_cast<DragDropEvent*>(record);
                EXPECT_EQ(e->format, kFileNameDragFormat);
                EXPECT_EQ(static_cast<DragDropFileNameData*>(e->data)->at(0).path(), "C:\\x\\a.ens");
            }
            return accepts ? accepting(&a)(code, record) : 0;
        };
        EXPECT_EQ(DragDropManager::dropImmediately(&a, kFileNameDragFormat, &names, 40, 50), accepts);
        EXPECT_FALSE(DragDropManager::isRunning());
        // An accepted drop asks, drops with flag 0 and sends one end event, with no capture at any
        // step. A refused one stops after the question, shows the no cursor and clears it, and no
        // 1304 follows.
        const Log expected = accepts ? Log{"A 1300 (40,50)",        "clear A", "cursor A wait",
                                           "A 1301 (40,50) flag 0", "A 1304",  "clear A"}
                                     : Log{"A 1300 (40,50)", "cursor A no", "clear A"};
        EXPECT_EQ(gLog, expected);
        EXPECT_EQ(names.size(), 1u);
    }
}

// Ends the drag from inside its own callbacks, once in the drop handler and once while the capture
// is released. The manager's steps after the callback must cope with a drag that is already gone.
TEST_F(DragDrop, EndingTheDragFromAHandlerNeverFreesTheDataTwice) {
    bool deleted = false;
    auto* data = new Data(&deleted);
    a.onEvent = [&](int code, void* record) {
        if (code == kEventDrop) DragDropManager::endDrag(); // the target ends the drag itself
        if (code == kEventDragEnd) {
            // The drag has let go of its data by then, so the end event must carry null and not a
            // pointer to a deleted object.
            EXPECT_EQ(static_cast<DragDropShortEvent*>(record)->data, nullptr);
        }
        return accepting(&a)(code, record);
    };
    platform.onReleaseCapture = [] { DragDropManager::endDrag(); }; // a handler of the lost capture
    dropOnA(DragDropInfo::kCapturedDrag, data, true);
    EXPECT_TRUE(deleted);
    // The flag alone would not reveal a second deletion, so the log entries are counted.
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "data deleted"), 1);
    EXPECT_FALSE(DragDropManager::isRunning());

    // A drag replacing one that owns its data deletes that data.
    bool firstDeleted = false;
    DragDropInfo start = info(DragDropInfo::kCapturedDrag, &a);
    start.ownsData = true;
    start.data = new Data(&firstDeleted);
    DragDropManager::startDrag(start);
    // The record still points to the first object, which the running drag owns. Passing it again
    // would give two drags the same data to delete.
    start.data = new Data;
    DragDropManager::startDrag(start);
    // The second object is not checked here: it goes when TearDown ends the drag.
    EXPECT_TRUE(firstDeleted);
}

// Each id has a bit of its own, so ids can be combined in one mask: 1, 2, 4, 8 and not 1, 2, 3, 4.
TEST_F(DragDrop, FormatIdsAreNewBitsAboveTheFixedOnes) {
    EXPECT_FALSE(DragDropManager::hasFormats());
    EXPECT_EQ(DragDropManager::registerFormat(), 1u);
    EXPECT_EQ(DragDropManager::registerFormat(), 2u);
    EXPECT_EQ(DragDropManager::registerFormat(), 4u);
    EXPECT_EQ(DragDropManager::registerFormat(), 8u);
    EXPECT_TRUE(DragDropManager::hasFormats());
    DragDropManager::clearFormats();
    EXPECT_FALSE(DragDropManager::hasFormats());
    DragDropManager::registerFixedFormat(kFileNameDragFormat);
    EXPECT_TRUE(DragDropManager::hasFormats());
    // Clearing starts the bits over, and with the fixed format registered each new id also carries
    // 0x8000: 0x8000 + 1, then + 2, then + 4.
    EXPECT_EQ(DragDropManager::registerFormat(), 0x8001u);
    EXPECT_EQ(DragDropManager::registerFormat(), 0x8002u);
    EXPECT_EQ(DragDropManager::registerFormat(), 0x8004u);
}

} // namespace
