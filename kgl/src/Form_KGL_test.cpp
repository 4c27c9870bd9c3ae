/*
 * Exercises a Form without any window: the tests hand events straight to handleEvent() and then
 * compare its return value with what the controls counted. TestRect controls answer through their
 * `handles` list or an `onEvent` function, so a test decides who handles an event and can still
 * see who was asked. A RecordingContainer stands behind the form and notes mouse captures,
 * releases and focus requests. The fixture makes the form's appearance ready first, so controls
 * attach as soon as they are added. The registry tests use no fixture and start the library
 * themselves, the last one in child processes because a refused start ends the process.
 */
#include "KglTestControls_test.h"

#include "Common/Message_GP.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using namespace kgltest;
using QX::KGL::Form;
using QX::KGL::Rect;
using QX::UIA::MouseButtonEvent;
using QX::UIA::MouseMoveEvent;

// The form lives strictly inside the library's running time: it is made after the base SetUp() and
// destroyed before the base TearDown().
struct FormTest : KglStarted {
    void SetUp() override {
        KglStarted::SetUp();
        form = std::make_unique<Form>();
        form->setContainer(&container);
        form->updateAppearance();
    }
    void TearDown() override {
        // The form goes first, together with the controls it still holds, while the library is
        // still started.
        form.reset();
        KglStarted::TearDown();
    }
    // The form takes the control over, so the returned pointer is only for looking at it and
    // dangles once the form deletes the control.
    TestRect* add(int32_t id, Rect rect, int32_t layer = 3) {
        TestRect* c = NewRect(id, rect, layer);
        form->addControl(c);
        return c;
    }
    int move(int32_t x, int32_t y) {
        MouseMoveEvent e{x, y, 0};
        return form->handleEvent(QX::UIA::kEventMouseMove, &e);
    }
    // Action 1 is a press and 2 a release; the focus checks below depend on the difference.
    int click(int32_t x, int32_t y, int32_t action = 1) {
        MouseButtonEvent e{x, y, 0, 1, action};
        return form->handleEvent(QX::UIA::kEventMouseButton, &e);
    }
    // Declared before the form, which keeps its address, so that it is also destroyed after the
    // form.
    RecordingContainer container;
    std::unique_ptr<Form> form;
};

TEST_F(FormTest, ControlsKeepLayerOrderAndRaiseStopsAtTheNextLayer) {
    add(1, {0, 0, 10, 10}, 3);
    add(2, {0, 0, 10, 10}, 3);
    add(3, {0, 0, 10, 10}, 0);
    add(4, {0, 0, 10, 10}, 5);
    add(5, {0, 0, 10, 10}, 3);
    // The list runs from bottom to top: layers 0, 3, 3, 3, 5. Within a layer the order of adding
    // stays, so 5 lands after 2 but below 4, although 4 was added earlier.
    EXPECT_EQ(Ids(*form), (std::vector<int32_t>{3, 1, 2, 5, 4}));
    TestRect* one = static_cast<TestRect*>(form->getControl(1));
    // Takes away the flags left from adding, so that the ones checked below come from raise().
    one->takeRedrawFlags();
    one->raise();
    EXPECT_EQ(Ids(*form), (std::vector<int32_t>{3, 2, 5, 1, 4}));
    EXPECT_NE(one->getRedrawFlags(), 0u) << "raised: marked for redraw";
    one->raise();
    EXPECT_EQ(Ids(*form), (std::vector<int32_t>{3, 2, 5, 1, 4})) << "already the top of its layer";
    one->setLayer(9);
    EXPECT_EQ(Ids(*form), (std::vector<int32_t>{3, 2, 5, 4, 1})) << "layer 9 becomes 6 and re-sorts";

    // Two controls of one id: getControl finds the upper, removal takes the lower.
    TestRect* lower = static_cast<TestRect*>(form->getControl(2));
    // Layer 7 puts the second control of id 2 above the first one, which is still in layer 3.
    TestRect* upper = add(2, {0, 0, 10, 10}, 7);
    EXPECT_EQ(form->getControl(2), upper);
    // A removed control belongs to the caller again, hence the unique_ptr; deleteControlById() in
    // the other tests leaves nothing to hold.
    std::unique_ptr<QX::KGL::Control> removed(form->removeControlById(2));
    EXPECT_EQ(removed.get(), lower);
    EXPECT_EQ(removed->getForm(), nullptr);
}

TEST_F(FormTest, AnAnchorIsTheControlsLayerHeldToSevenAndReSortsIt) {
    add(1, {0, 0, 10, 10}, 3);
    add(2, {0, 0, 10, 10}, 5);
    TestRect* moved = add(3, {0, 0, 10, 10}, 0);
    // The cases build on each other, as one control moves through them all. Values outside the
    // range, 8 and -1, give layer 6 and not the nearest bound. With anchor 5 the control ties with
    // control 2 and goes above it, giving 1, 2, 3; with 3 it ties with control 1 and lands between
    // the two.
    const struct {
        int32_t anchor, layer;
        std::vector<int32_t> order;
    } cases[] = {
        {4, 4, {1, 3, 2}}, {7, 7, {1, 2, 3}}, {8, 6, {1, 2, 3}}, {-1, 6, {1, 2, 3}},
        {0, 0, {3, 1, 2}}, {5, 5, {1, 2, 3}}, {3, 3, {1, 3, 2}},
    };
    for (const auto& c : cases) {
        moved->setAnchor(c.anchor);
        EXPECT_EQ(moved->getLayer(), c.layer) << c.anchor;
        EXPECT_EQ(Ids(*form), c.order) << c.anchor;
    }
}

TEST_F(FormTest, ControlsAddedBeforeTheAppearanceAreAttachedByIt) {
    // A separate form, because the fixture's has already had its updateAppearance() and would
    // attach the control at once.
    Form f;
    TestRect* c = NewRect(1, {0, 0, 5, 5});
    f.addControl(c);
    EXPECT_TRUE(c->isEnabled() && c->isVisible());
    EXPECT_EQ(c->getForm(), nullptr);
    f.updateAppearance();
    EXPECT_EQ(c->getForm(), &f);
    TestRect* d = NewRect(2, {0, 0, 5, 5});
    f.addControl(d);
    EXPECT_EQ(d->getForm(), &f) << "the appearance is ready: attached at once";
}

TEST_F(FormTest, RemovingAnyControlEndsTheGrab) {
    TestRect* a = add(1, {0, 0, 10, 10});
    add(2, {20, 0, 30, 10});
    a->grabMouse();
    EXPECT_TRUE(a->hasMouseGrab());
    EXPECT_EQ(container.captures, 1);
    // The point lies in control 2, yet control 1 counts the press. The 0 only says that the holder
    // did not handle it.
    EXPECT_EQ(click(25, 5), 0) << "the grab holder alone gets the mouse";
    EXPECT_EQ(a->count(QX::UIA::kEventMouseButton), 1);
    // The deleted control is not the one holding the mouse, and the grab ends all the same, with
    // one release passed to the container.
    form->deleteControlById(2);
    EXPECT_FALSE(a->hasMouseGrab());
    EXPECT_EQ(container.releases, 1);
    // A cancelled capture tells the grab holder and ends the grab.
    a->grabMouse();
    EXPECT_EQ(form->handleEvent(QX::KGL::kEventGrabCancelled, nullptr), 1);
    EXPECT_EQ(a->count(QX::KGL::kEventGrabCancelled), 1);
    EXPECT_EQ(form->getGrabControl(), nullptr);
}

TEST_F(FormTest, SizingWordsMoveAndStretchControls) {
    // The minimum has to stay below 100 by 100, or the starting size on the next line would itself
    // be raised.
    form->setMinimumSize(true, {50, 50});
    form->setSize({100, 100});
    struct Case {
        int32_t sizing;
        Rect after;
    };
    // The low hex digit rules the horizontal direction and the high one the vertical. 1 moves only
    // the far edge, 2 moves the control by the whole change, 3 by the difference of the halved
    // sizes, and 0 and 4 leave it alone. For 0x23 that is 110/2 - 100/2 = 5 to the right and the
    // full 7 down.
    const Case cases[] = {
        {0x32, {30, 23, 50, 43}}, // right by dx 10, down by 107/2 - 100/2 = 3
        {0x11, {20, 20, 50, 47}}, // wider by 10, taller by 7
        {0x00, {20, 20, 40, 40}}, {0x23, {25, 27, 45, 47}}, {0x44, {20, 20, 40, 40}},
    };
    // Ids count up in table order, so the checking loop finds each case's control again by
    // counting the same way.
    int id = 0;
    for (const Case& k : cases) {
        TestRect* c = add(++id, {20, 20, 40, 40});
        c->setSizing(k.sizing);
    }
    // The changes are measured from the 100 by 100 the form had when the controls were added: 10
    // in width and 7 in height.
    form->setSize({110, 107});
    id = 0;
    for (const Case& k : cases)
        EXPECT_EQ(form->getControl(++id)->getRect(), k.after) << std::hex << k.sizing;
    // Below the minimum: clamped; ending at the current size moves nothing.
    form->setSize({10, 10});
    EXPECT_EQ(form->getSize(), (QX::KGL::Size{50, 50}));
    const Rect moved = form->getControl(1)->getRect();
    // 20 by 30 is raised to 50 by 50, which the form already has, so the change is zero in both
    // directions.
    form->setSize({20, 30});
    EXPECT_EQ(form->getControl(1)->getRect(), moved);
}

TEST_F(FormTest, MouseGoesUpperFirstAndHiddenControlsTakeNone) {
    TestRect* lower = add(1, {0, 0, 20, 20});
    TestRect* upper = add(2, {10, 10, 30, 30});
    TestRect* hidden = add(3, {0, 0, 40, 40}, 6);
    hidden->setVisible(false);
    // The point lies in all three rectangles. Neither visible control handles the move, so it
    // travels down through both and the form returns 0.
    EXPECT_EQ(move(15, 15), 0);
    EXPECT_EQ(upper->count(QX::UIA::kEventMouseMove), 1);
    EXPECT_EQ(lower->count(QX::UIA::kEventMouseMove), 1) << "the upper did not handle it";
    EXPECT_EQ(hidden->count(QX::UIA::kEventMouseMove), 0);
    // Hovering follows the position, not the handling: the upper control is hovered although it
    // refused the move.
    EXPECT_EQ(form->getHoveredControl(), upper);
    EXPECT_EQ(upper->count(QX::KGL::kEventMouseEntered), 1);

    upper->handles = {QX::UIA::kEventMouseMove};
    EXPECT_EQ(move(16, 16), 1);
    EXPECT_EQ(lower->count(QX::UIA::kEventMouseMove), 1) << "handled above";
    EXPECT_EQ(upper->count(QX::KGL::kEventMouseEntered), 1) << "still hovered: no second enter";

    EXPECT_EQ(move(5, 5), 0);
    EXPECT_EQ(upper->count(QX::KGL::kEventMouseLeft), 1);
    EXPECT_EQ(form->getHoveredControl(), lower);
    // With the pointer gone from the whole form no control is under it, so the hovered one is told
    // and forgotten.
    form->handleEvent(QX::KGL::kEventMouseLeft, nullptr);
    EXPECT_EQ(lower->count(QX::KGL::kEventMouseLeft), 1);
    EXPECT_EQ(form->getHoveredControl(), nullptr);

    // A left press gives a focusable control the focus, and a non-focusable one takes it away.
    upper->setFocusable(true);
    click(20, 20);
    EXPECT_TRUE(upper->hasKeyFocus());
    lower->setFocusable(false);
    click(5, 5);
    EXPECT_FALSE(upper->hasKeyFocus());
    EXPECT_EQ(container.focus, nullptr);
    // The request names the control that was pressed, with false for one that cannot take the
    // focus; the container then holds no focus at all.
    EXPECT_EQ(container.focusCalls.back(), (std::pair<QX::KGL::Control*, bool>{lower, false}));
    click(20, 20, 2);
    EXPECT_EQ(container.focusCalls.size(), 2u) << "a release asks nothing";
}

TEST_F(FormTest, AKeyHandlerDeletingControlsDoesNotBreakTheDelivery) {
    // All share one layer, so the last one added is the uppermost and gets a key first.
    TestRect* bottom = add(1, {0, 0, 5, 5});
    TestRect* middle = add(2, {0, 0, 5, 5});
    TestRect* top = add(3, {0, 0, 5, 5});
    QX::UIA::KeyEvent key{65, -1, true};
    // The top deletes itself: delivery goes on below it.
    top->onEvent = [&](int, void*) {
        form->deleteControlById(3);
        return 0;
    };
    EXPECT_EQ(form->handleEvent(QX::UIA::kEventKeyDown, &key), 0);
    EXPECT_EQ(middle->count(QX::UIA::kEventKeyDown), 1);
    EXPECT_EQ(bottom->count(QX::UIA::kEventKeyDown), 1);
    // The middle deletes itself and the control below: delivery stops.
    middle->onEvent = [&](int, void*) {
        form->deleteControlById(1);
        // Its own control goes last: the function reaches the form through its captures, which may
        // die with the control that stores it, so nothing after this call uses them.
        form->deleteControlById(2);
        return 0;
    };
    EXPECT_EQ(form->handleEvent(QX::UIA::kEventKeyDown, &key), 0);
    // Only the form can be asked now, since the pointers to the controls are dangling.
    EXPECT_TRUE(form->getControls().empty());
}

TEST_F(FormTest, EventsReachTheRightControlAndItsListeners) {
    TestRect* a = add(1, {0, 0, 10, 10});
    TestRect* b = add(2, {20, 0, 30, 10});
    TestRect* off = add(3, {40, 0, 50, 10});
    off->setEnabled(false);
    struct Count : QX::KGL::ControlListener {
        bool controlChanged(int32_t id, int32_t code, void*) override {
            seen.push_back({id, code});
            // True travels back through notifyListeners() and the control's handler and becomes
            // the 1 that the form returns for the click.
            return true;
        }
        std::vector<std::pair<int32_t, int32_t>> seen;
    } listener;
    // A control that reports a value change when clicked, as the program's controls do.
    for (TestRect* c : {a, b}) {
        c->addListener(&listener);
        // The control pointer is captured by value, because the loop variable is gone by the time
        // an event arrives.
        c->onEvent = [c](int code, void*) {
            // -1 leaves the answer to the control's `handles` list; the drag over below gets its 1
            // from control 1 in this way.
            if (code != QX::UIA::kEventMouseButton) return -1;
            return c->notifyListeners(QX::KGL::kNotifyValueChanged, nullptr, false) ? 1 : 0;
        };
    }
    EXPECT_EQ(click(25, 5), 1);
    EXPECT_EQ(click(45, 5), 0) << "disabled controls take no mouse";
    EXPECT_EQ(listener.seen, (std::vector<std::pair<int32_t, int32_t>>{{2, 100001}}));

    // Commands reach every visible control, enabled or not; 1301 none.
    QX::UIA::CommandEvent command{7};
    off->handles = {QX::UIA::kEventCommand};
    // One handling control is enough for a 1, while the sum of 3 below shows that the others were
    // reached too.
    EXPECT_EQ(form->handleEvent(QX::UIA::kEventCommand, &command), 1);
    EXPECT_EQ(a->count(QX::UIA::kEventCommand) + b->count(QX::UIA::kEventCommand) +
                  off->count(QX::UIA::kEventCommand),
              3);
    EXPECT_EQ(form->handleEvent(QX::UIA::kEventDrop, &command), 0);
    EXPECT_EQ(a->count(QX::UIA::kEventDrop) + b->count(QX::UIA::kEventDrop), 0);
    // A drag over goes to the control under its position.
    QX::UIA::DragDropEvent drag;
    drag.x = drag.y = 5;
    a->handles = {QX::UIA::kEventDragOver};
    EXPECT_EQ(form->handleEvent(QX::UIA::kEventDragOver, &drag), 1);
    EXPECT_EQ(b->count(QX::UIA::kEventDragOver), 0);

    // Timer subscriptions: a divider of 2 fires on every third tick.
    a->subscribeTimer(9, 2);
    // Ticks 3 and 6 are delivered and tick 7 is not, which makes two. The form returns 1 for a
    // tick whether or not it is due for a subscriber.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(form->handleEvent(QX::UIA::kEventTimer, nullptr), 1);
    EXPECT_EQ(a->count(QX::UIA::kEventTimer), 2);
    a->unsubscribeTimer(9);
    form->handleEvent(QX::UIA::kEventTimer, nullptr);
    EXPECT_EQ(a->count(QX::UIA::kEventTimer), 2);
}

TEST(FormRegistry, FormTypesByExactName) {
    // Nothing below works without a started library, so a failure here ends the test.
    ASSERT_TRUE(QX::KGL::InitKGL(QX::KGL::kKGLVersion, QX::KGL::kKGLBuild));
    QX::KGL::RegisterFormType("Mixer", [] { return new Form; });
    std::unique_ptr<Form> made(QX::KGL::CreateFormByType("Mixer"));
    EXPECT_NE(made, nullptr);
    EXPECT_EQ(made->getSize(), (QX::KGL::Size{300, 200}));
    EXPECT_EQ(made->getResourceId(), -1);
    EXPECT_EQ(QX::KGL::CreateFormByType("mixer"), nullptr);
    EXPECT_EQ(QX::KGL::GetCompatibilityVersion(), -1);
    QX::KGL::ExitKGL();
    // Leaving the library also drops the registered types, so even the exact name finds nothing.
    EXPECT_EQ(QX::KGL::CreateFormByType("Mixer"), nullptr);
    EXPECT_FALSE(QX::KGL::IsKGLInitialised());
}

int PrintingSink(const char* text, const char*, int, int) {
    // The death test below compares its pattern with the child's standard error, so the text has
    // to be written there.
    std::fprintf(stderr, "sink: %s\n", text);
    return 0;
}

TEST(FormRegistry, WrongVersionWordsAndASecondStartEndTheProcess) {
    struct Case {
        unsigned version, build;
        bool startFirst;
    };
    // Each of the first three rows has one wrong word; the last has both right but follows a start
    // that succeeded.
    const Case cases[] = {{0x03000003u, QX::KGL::kKGLBuild, false},
                          {QX::KGL::kKGLVersion, 0x00060032u, false},
                          {QX::KGL::kKGLVersion, 0x00070031u, false},
                          {QX::KGL::kKGLVersion, QX::KGL::kKGLBuild, true}};
    for (const Case& k : cases) {
        // The statement runs in a child process, whose exit code tells the outcomes apart: 1 is
        // the refusal wanted, 2 means that the tested start returned, and 3 that the preparing
        // first start failed.
        EXPECT_EXIT(
            {
                QX::GP::setMessageSink(&PrintingSink);
                if (k.startFirst && !QX::KGL::InitKGL(QX::KGL::kKGLVersion, QX::KGL::kKGLBuild))
                    std::_Exit(3);
                QX::KGL::InitKGL(k.version, k.build);
                std::_Exit(2);
            },
            ::testing::ExitedWithCode(1), "sink: Error Init_KGL:");
    }
    // The starts happened in the children only, so this process has never been initialised by
    // them.
    EXPECT_FALSE(QX::KGL::IsKGLInitialised());
}

} // namespace
