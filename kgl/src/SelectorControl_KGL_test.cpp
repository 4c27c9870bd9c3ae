/*
 * Drives selectors built from record bytes with setter calls and input events, then compares the
 * position, value, notifications, painted pixels or written bytes. SelectorRecord lays out a
 * current record from SelectorFields, and Make puts the resulting control on the form and connects
 * the listener heard. Table tests delete the control after a case so that the next one starts
 * fresh, while heard lives for the whole test and is cleared between cases where its entries
 * matter. Old record versions are written by hand and read into controls that stand outside the
 * form.
 */
#include "KglFormHarness_test.h"
#include "SelectorControl_KGL.h"

#include <gtest/gtest.h>

namespace {

using namespace kgltest;
using QX::KGL::Rect;
using QX::KGL::SelectorControl;
using QX::KGL::SelectorEvent;
using namespace QX::UIA;

// The fields of a current selector record.
struct SelectorFields {
    // Designated initialisers in the tests have to follow the order of these members. The values
    // match a fresh control except for the steps: 100 here, 1 in the class.
    float minimum = 0.0f, maximum = 1.0f;
    int32_t steps = 100;
    bool frames = false, vertical = true, keyboard = false, disabledFrame = false;
    int32_t mouseMode = 0;
    float sensitivity = 1.0f;
    int32_t margin = 8;
    int32_t centreX = 2, centreY = 2;
    bool freeRotation = false;
    float fine = 0.2f, defaultValue = 0.0f;
    int32_t reset = 0;
    int32_t picture = 0;
    int32_t backgroundMode = 0;
};

// Mirrors the field order of SelectorControl::write. The version argument changes only the number
// written, not the layout, so the tests for versions 10 and 11 shorten or rebuild the bytes
// themselves.
Bytes SelectorRecord(const SelectorFields& f, Rect r = {10, 10, 42, 110}, int32_t version = 12) {
    Writer w;
    BaseRecord(w, r).i32(version).i32(1).i32(f.picture);
    // These five numbers are the background item. Its colour, 0xff405060, is what the paint test
    // expects to see above the handle when backgroundMode is 1.
    w.i32(1).i32(f.backgroundMode).i32(static_cast<int32_t>(0xff405060u)).i32(1).i32(0);
    F32(F32(w, f.minimum), f.maximum).i32(f.steps);
    // Flags take one byte, unlike the four-byte numbers around them.
    w.u8(f.frames).u8(f.vertical).u8(f.keyboard).u8(f.disabledFrame);
    F32(w.i32(f.mouseMode), f.sensitivity).i32(f.margin).i32(f.centreX).i32(f.centreY).u8(f.freeRotation);
    F32(F32(w, f.fine), f.defaultValue).i32(f.reset);
    return w.bytes;
}

struct Selector : FormHarness {
    void SetUp() override {
        FormHarness::SetUp();
        // Picture 10: a knob of 5 frames 20 x 20; 11: a handle of 32 x 10 with a disabled frame.
        start({{20, 20, 5, false}, {32, 10, 2, false}});
    }
    // The listener is added after the record has been read, so heard starts with what the test
    // itself causes. The result is null if the control could not be made.
    SelectorControl* Make(const SelectorFields& f, Rect r = {10, 10, 42, 110}) {
        SelectorControl* s = Add<SelectorControl>("Selector", SelectorRecord(f, r));
        if (s != nullptr) s->addListener(&heard);
        return s;
    }
    // Shared by the controls of one test; deleting a control does not empty it.
    Heard<SelectorEvent> heard;
};

TEST_F(Selector, ValueIsQuantisedToTheStepsAndAnEmptyRangeStaysAtItsMinimum) {
    struct Case {
        float minimum, maximum;
        int32_t steps;
        float set;
        float position, value;
        int32_t step;
    };
    // Position 0.62 of 4 steps gives 2.48 + 0.5 = 2.98, so step 2 and value 0.5. For -1 to 1 in 2
    // steps, 0.4 lies at position 0.7, which rounds to step 1 and reads as 0. In the unclamped row
    // 1.5 + 0.5 makes step 2, one more than the control has, and so value 2.
    const Case cases[] = {
        {0, 1, 4, 0.6f, 0.6f, 0.5f, 2},   {0, 1, 4, 0.62f, 0.62f, 0.5f, 2},
        {-1, 1, 2, 0.4f, 0.7f, 0.0f, 1},  {10, 20, 10, 17.4f, 0.74f, 17.0f, 7},
        {0, 1, 1, 1.5f, 1.5f, 2.0f, 2},   // not clamped
        {5, 5, 10, 7.0f, 0.0f, 5.0f, 0},  // minimum equals maximum
        {0, 1, 0, 0.7f, 0.0f, 0.0f, 0},   // no steps
        {-3, 8, 0, 2.0f, 0.0f, -3.0f, 0}, // no steps, the minimum as the value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.minimum << ".." << c.maximum << " / " << c.steps << " set " << c.set);
        SelectorFields f;
        f.minimum = c.minimum;
        f.maximum = c.maximum;
        f.steps = c.steps;
        SelectorControl* s = Make(f);
        ASSERT_NE(s, nullptr);
        s->setValue(c.set);
        // The position keeps the exact place; only the value and the step are rounded.
        EXPECT_NEAR(s->getPosition(), c.position, 1e-5);
        EXPECT_NEAR(s->getValue(), c.value, 1e-5);
        EXPECT_EQ(s->getStepIndex(), c.step);
        form->deleteAllControls();
    }
}

TEST_F(Selector, EmptyRangeKeepsPositionZeroWhateverMovesIt) {
    // The two ways to have no room for a value: equal bounds, and a step count of 0.
    for (SelectorFields f : {SelectorFields{.minimum = 2, .maximum = 2}, SelectorFields{.steps = 0}}) {
        f.keyboard = true;
        // In jump mode the press near the top would give position 1 if the range were not empty.
        // In drag mode a press moves nothing and would prove little.
        f.mouseMode = 1;
        SelectorControl* s = Make(f);
        ASSERT_NE(s, nullptr);
        // Keys are ignored without the focus, so it has to be set before the key is sent.
        form->setKeyFocus(s, true);
        // Two notches with Shift would run through the whole range, and key 22 asks for the
        // maximum. Each of the three inputs would leave position 0 in a normal range.
        Wheel(*s, 240, kShiftBit);
        Button(*s, 20, 12, 1);
        Key(*s, 22);
        EXPECT_EQ(s->getPosition(), 0.0f);
        EXPECT_EQ(s->getValue(), f.minimum);
        // The wheel and the press still notify although nothing moves, so the value they carry has
        // to be the minimum.
        for (const auto& e : heard.entries)
            EXPECT_EQ(e.data.value, f.minimum);
        form->deleteAllControls();
        heard.entries.clear();
    }
}

TEST_F(Selector, SettingAlmostTheSamePositionDoesNotRedraw) {
    SelectorControl* s = Make({});
    s->setValue(0.5f);
    // Clears the redraw flags left by the first change, so that the next check sees only what
    // follows.
    s->validate();
    // A difference of 0.00005 is under the 0.0001 limit. The position stays exactly 0.5, so the
    // next call is again measured from there, and its 0.0002 is enough to count.
    s->setValue(0.50005f);
    EXPECT_EQ(s->getRedrawFlags(), 0u);
    s->setValue(0.5002f);
    EXPECT_NE(s->getRedrawFlags(), 0u);
    EXPECT_NEAR(s->getPosition(), 0.5002f, 1e-6);
}

TEST_F(Selector, DragMovesByTheDistanceOverTheHeightAndStopsAtTheEnds) {
    // A vertical selector 101 high: 100 pixels of travel are the whole range.
    struct Step {
        int32_t y, modifiers;
        float position;
    };
    struct Case {
        const char* name;
        float start;
        std::vector<Step> steps;
    };
    // Moves add up from the last point inside the range. From 0.5 at y 50, y 40 is 10 of 100
    // pixels up and gives 0.6, then y 60 is 20 down and gives 0.4. With Shift the first 10 pixels
    // count a fifth, 0.02, and the next 10 without it count in full, so 0.62. Past the start, y 55
    // is 5 below the anchor at y 50 and gives 0.05.
    const Case cases[] = {
        {"up and down", 0.5f, {{40, 0, 0.6f}, {60, 0, 0.4f}}},
        {"shift is fine", 0.5f, {{40, kShiftBit, 0.52f}, {30, 0, 0.62f}}},
        // Beyond the top the position stays 1 and the anchor stays: later moves are measured from
        // the last point inside (y 50 at 0.9).
        {"past the end", 0.9f, {{20, 0, 1.0f}, {0, 0, 1.0f}, {45, 0, 0.95f}, {65, 0, 0.75f}}},
        {"past the start", 0.1f, {{70, 0, 0.0f}, {55, 0, 0.05f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectorFields f;
        // Many steps, so that quantising plays no part; the checks read the position anyway.
        f.steps = 1000;
        SelectorControl* s = Make(f, {0, 0, 32, 101});
        s->setValue(c.start);
        // Every row is measured from this press at y 50.
        EXPECT_EQ(Button(*s, 16, 50, 1), 1);
        EXPECT_TRUE(s->hasMouseGrab());
        EXPECT_NEAR(s->getPosition(), c.start, 1e-6) << "a press does not move a drag";
        for (const Step& st : c.steps) {
            Move(*s, 16, st.y, st.modifiers);
            EXPECT_NEAR(s->getPosition(), st.position, 1e-4) << "y " << st.y;
        }
        // Action 2 is not a press, so it ends the grab, wherever the pointer is.
        Button(*s, 16, 0, 2);
        EXPECT_FALSE(s->hasMouseGrab());
        form->deleteAllControls();
    }
}

TEST_F(Selector, NotificationsCarryTheEventTheStepAndTheValue) {
    SelectorFields f;
    f.steps = 10;
    SelectorControl* s = Make(f, {0, 0, 32, 101});
    Move(*s, 16, 10);
    EXPECT_TRUE(heard.entries.empty()) << "moves without the grab are not the selector's";
    Button(*s, 16, 50, 1);
    Move(*s, 16, 50); // no change: no notification
    // From y 50 to y 20 is 30 of 100 pixels, so the position goes from 0 to 0.3, which is step 3
    // of 10.
    Move(*s, 16, 20);
    Button(*s, 16, 20, 2);
    // The press, the one move that changed something, and the release. Press and release are
    // reported even without a change, while the first move had no grab and the second covered no
    // distance.
    ASSERT_EQ(heard.entries.size(), 3u);
    EXPECT_EQ(heard.entries[0].data.code, kEventMouseButton);
    EXPECT_EQ(heard.entries[1].data.code, kEventMouseMove);
    EXPECT_EQ(heard.entries[1].data.step, 3);
    EXPECT_NEAR(heard.entries[1].data.value, 0.3f, 1e-6);
    EXPECT_EQ(heard.entries[2].data.code, kEventMouseButton);
    for (const auto& e : heard.entries)
        EXPECT_EQ(e.code, 100001);
}

TEST_F(Selector, JumpModeSetsThePointInsideTheMargins) {
    struct Case {
        bool vertical;
        int32_t x, y;
        float position;
    };
    // 32 x 101 at (0, 0) vertical; 101 x 32 horizontal; margin 8 leaves 84 pixels of travel.
    const Case cases[] = {
        {true, 16, 8, 1.0f},   {true, 16, 92, 0.0f}, {true, 16, 50, 0.5f},   {true, 16, 0, 1.0f},
        {true, 16, 150, 0.0f}, {false, 8, 16, 0.0f}, {false, 71, 16, 0.75f}, {false, 200, 16, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.vertical ? "vertical " : "horizontal ") << c.x << "," << c.y);
        SelectorFields f;
        f.steps = 1000;
        // Mode 1 is jump: the press alone sets the position, so no move is needed.
        f.mouseMode = 1;
        f.vertical = c.vertical;
        SelectorControl* s = Make(f, c.vertical ? Rect{0, 0, 32, 101} : Rect{0, 0, 101, 32});
        Button(*s, c.x, c.y, 1);
        EXPECT_NEAR(s->getPosition(), c.position, 1e-4);
        form->deleteAllControls();
    }
}

TEST_F(Selector, RotaryFollowsTheAngleAndDoesNotJumpTheGapUnlessFree) {
    // A 32 x 32 knob with centre offsets 0: bottom 0, left 0.25, top 0.5, right 0.75.
    struct Case {
        int32_t x, y;
        float start;
        bool free;
        float position;
    };
    // At (4, 28) the pointer is 12 pixels left of and 12 below the centre, an eighth of a turn
    // from the bottom. At (10, 31) the angle is about 0.06, in the first quarter. From 0.9 that
    // would cross the bottom, so it is refused unless rotation is free. At (22, 31) it is about
    // 0.94, and from 0.1 it is refused in the same way.
    const Case cases[] = {
        {16, 31, 0.5f, false, 0.0f},  {0, 16, 0.5f, false, 0.25f},  {16, 0, 0.3f, false, 0.5f},
        {31, 16, 0.5f, false, 0.75f}, {4, 28, 0.5f, false, 0.125f}, // lower left
        {10, 31, 0.9f, false, 0.9f}, // at 0.9 the pointer crossing the bottom gap moves nothing
        {10, 31, 0.9f, true, 0.05f}, // free rotation jumps
        {22, 31, 0.1f, false, 0.1f}, // and the other way round
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " from " << c.start);
        SelectorFields f;
        f.steps = 1000;
        f.mouseMode = 2;
        // With offsets of 0 the centre is pixel (16, 16) of the 32 x 32 control; the default of 2
        // would shift the angles.
        f.centreX = f.centreY = 0;
        f.freeRotation = c.free;
        SelectorControl* s = Make(f, {0, 0, 32, 32});
        // The start decides whether the gap rule applies, so it is set before the press.
        s->setValue(c.start);
        Button(*s, c.x, c.y, 1);
        // The tolerance is wide because the table holds rounded angles, such as 0.05 for about
        // 0.06.
        EXPECT_NEAR(s->getPosition(), c.position, 0.02);
        form->deleteAllControls();
    }
}

TEST_F(Selector, WheelStepsATenthPerNotchAndTheWholeRangeWithShift) {
    struct Case {
        float start;
        int32_t delta, modifiers;
        float position;
    };
    // A delta of 120 is one notch. -240 is two notches down, 0.2 of the range. From 0.95 a notch
    // would reach 1.05 and is held at 1.
    const Case cases[] = {
        {0.5f, 120, 0, 0.6f},          {0.5f, -240, 0, 0.3f}, {0.0f, 120, kShiftBit, 1.0f},
        {1.0f, -120, kShiftBit, 0.0f}, {0.95f, 120, 0, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.start << " " << c.delta << " " << c.modifiers);
        SelectorFields f;
        f.steps = 1000;
        SelectorControl* s = Make(f);
        s->setValue(c.start);
        // Entries from the previous case would spoil the count below. The setValue call above adds
        // none.
        heard.entries.clear();
        EXPECT_EQ(Wheel(*s, c.delta, c.modifiers), 1);
        EXPECT_NEAR(s->getPosition(), c.position, 1e-5);
        // One notification for one wheel event, however many notches it carries.
        ASSERT_EQ(heard.entries.size(), 1u);
        EXPECT_EQ(heard.entries[0].data.code, kEventMouseWheel);
        form->deleteAllControls();
    }
}

TEST_F(Selector, KeysStepTheValueOnlyWithKeyboardAndFocus) {
    constexpr int32_t kHome = 22, kEnd = 23, kPageUp = 24, kPageDown = 25, kUp = 129, kDown = 130,
                      kPad5 = 149 | kKeypadBit;
    struct Case {
        int32_t key;
        int32_t reset;
        float start, value;
        bool notified;
    };
    // -1 .. 1 in 20 steps of 0.1, default value 0.5.
    const Case cases[] = {
        {kHome, 0, 0.0f, 1.0f, true},
        {kEnd, 0, 0.0f, -1.0f, true},
        {kPageUp, 0, 0.0f, 1.0f, true},
        {kPageDown, 0, 0.5f, -0.5f, true},
        {kUp, 0, 0.2f, 0.3f, true},
        {kDown, 0, -1.0f, -1.0f, false},
        {kPad5, 0, 0.7f, 0.0f, true},
        {kPad5, 1, 0.7f, 0.7f, false},
        {kPad5, 2, 0.7f, 0.5f, true},
        {kPad5, 4, 0.7f, 0.5f, true},
        {kUp | kShiftBit, 0, 0.0f, 0.1f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "key " << c.key << " reset " << c.reset);
        SelectorFields f;
        f.minimum = -1;
        f.steps = 20;
        f.keyboard = true;
        f.defaultValue = 0.5f;
        f.reset = c.reset;
        SelectorControl* s = Make(f);
        s->setValue(c.start);
        // The keyboard flag is on here, so the 0 comes from the missing focus alone, and the value
        // stays for the real key press.
        EXPECT_EQ(Key(*s, c.key), 0) << "without the keyboard focus";
        form->setKeyFocus(s, true);
        ASSERT_TRUE(s->hasKeyFocus());
        heard.entries.clear();
        // The key counts as handled even in the rows where the value does not change.
        EXPECT_EQ(Key(*s, c.key), 1);
        EXPECT_NEAR(s->getValue(), c.value, 1e-5);
        EXPECT_EQ(heard.entries.size(), c.notified ? 1u : 0u);
        form->deleteAllControls();
    }
    // The opposite half of the condition: focus is there, but the keyboard flag is off by default.
    SelectorFields off;
    SelectorControl* s = Make(off);
    form->setKeyFocus(s, true);
    EXPECT_EQ(Key(*s, kHome), 0) << "keyboard off";
}

TEST_F(Selector, ResetGesturesSetZeroOrTheDefault) {
    struct Case {
        int32_t reset;
        float minimum;
        int32_t button, action, modifiers;
        float value;
    };
    // Drag mode over minimum .. 1 with default 0.25 (held inside the range), starting at 0.75.
    const Case cases[] = {
        {0, -1, 1, 3, 0, 0.0f},         {0, 0, 1, 3, 0, 0.75f}, // 0 not strictly inside
        {1, -1, 1, 3, 0, 0.75f},        {2, -1, 1, 3, 0, 0.25f}, {2, -1, 2, 3, 0, 0.75f},
        {3, -1, 1, 1, kCtrlBit, 0.25f}, {3, -1, 1, 1, 0, 0.75f}, {4, -1, 2, 1, 0, 0.25f},
        {4, -1, 1, 1, 0, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "reset " << c.reset << " button " << c.button << " action " << c.action);
        SelectorFields f;
        f.minimum = c.minimum;
        f.steps = 1000;
        f.reset = c.reset;
        f.defaultValue = 0.25f;
        SelectorControl* s = Make(f);
        s->setValue(0.75f);
        // In drag mode a press does not move the position by itself, so a different value can come
        // only from the gesture.
        Button(*s, 20, 50, c.action, c.button, c.modifiers);
        EXPECT_NEAR(s->getValue(), c.value, 1e-3);
        form->deleteAllControls();
    }
}

TEST_F(Selector, RangeSettersKeepTheDefaultInside) {
    SelectorControl* s = Make({.minimum = 0, .maximum = 10, .defaultValue = 5});
    // The default of 5 now lies below the range and is pushed up to 6.
    s->setMinimum(6);
    EXPECT_EQ(s->getDefaultValue(), 6.0f);
    // This puts the maximum below the minimum, so the range runs backwards. The default is pulled
    // down to 5.5, and the minimum is left alone.
    s->setMaximum(5.5f);
    EXPECT_EQ(s->getDefaultValue(), 5.5f);
    // The lower bound is now the maximum, so -4 is held at 5.5 and not at the minimum of 6.
    s->setDefaultValue(-4);
    EXPECT_EQ(s->getDefaultValue(), 5.5f);
    EXPECT_EQ(s->getMinimum(), 6.0f);
}

TEST_F(Selector, FitsToItsPictureAndDrawsTheFrameOfThePosition) {
    // Frames mode: picture 10 (5 frames 20 x 20) sizes the control; position 0.6 of 4 gaps: frame 2.
    SelectorControl* knob = Make({.frames = true, .picture = 10}, {50, 40, 90, 90});
    // The record asks for 40 x 50, but the frame size wins; left and top stay.
    EXPECT_EQ(knob->getRect(), (Rect{50, 40, 70, 60}));
    // The background is transparent by default, so this answer comes from the opaque strip.
    EXPECT_FALSE(knob->isTransparent());
    // 0.6 * 4 = 2.4 picks frame 2 and 1.0 picks frame 4, the last, since no frame is kept back for
    // the disabled state here.
    knob->setValue(0.6f);
    EXPECT_EQ(Paint().getPixel(55, 45), FrameColour(2));
    knob->setValue(1.0f);
    EXPECT_EQ(Paint().getPixel(55, 45), FrameColour(4));

    // Handle mode, vertical: the width becomes the handle's; the handle rises with the position.
    SelectorControl* fader =
        Make({.disabledFrame = true, .picture = 11, .backgroundMode = 1}, {100, 0, 140, 101});
    // Only the width follows the handle, from 40 to 32. The height of 101 is the track and stays.
    EXPECT_EQ(fader->getRect(), (Rect{100, 0, 132, 101}));
    struct Case {
        float position;
        int32_t handleTop;
    };
    // The top is 91 minus the whole part of position * 90. The order matters: 0.5 comes last, so
    // the disabled check below finds the handle at 46.
    for (const Case& c : {Case{0.0f, 91}, Case{1.0f, 1}, Case{0.5f, 46}}) {
        SCOPED_TRACE(c.position);
        fader->setValue(c.position);
        const QX::UIA::Picture p = Paint();
        // The handle is 10 rows high, so its first and last rows are checked, and the row above
        // has to show the background.
        EXPECT_EQ(p.getPixel(110, c.handleTop), FrameColour(0));
        EXPECT_EQ(p.getPixel(110, c.handleTop + 9), FrameColour(0));
        EXPECT_EQ(p.getPixel(110, c.handleTop - 1), 0xff405060u) << "the background above";
    }
    fader->setEnabled(false);
    EXPECT_EQ(Paint().getPixel(110, 46), FrameColour(1)) << "disabled frame";
    // Only the fact that a region is given is checked, not how large it is.
    QX::GP::Region opaque;
    EXPECT_TRUE(fader->getOpaqueRegion(opaque));
}

TEST_F(Selector, RecordsRoundTripAndOldVersionsRead) {
    // Most values differ from those of a fresh control, so a field that is skipped or swapped
    // shows up in the byte comparison.
    const SelectorFields f{.minimum = -2,
                           .maximum = 3,
                           .steps = 7,
                           .keyboard = true,
                           .mouseMode = 2,
                           .sensitivity = 0.5f,
                           .margin = 3,
                           .centreX = 4,
                           .centreY = 5,
                           .freeRotation = true,
                           .fine = 0.1f,
                           .defaultValue = 1.5f,
                           .reset = 3,
                           .picture = 0,
                           .backgroundMode = 1};
    const Bytes record = SelectorRecord(f);
    SelectorControl* s = Make(f);
    const Bytes written = WrittenControl(*s);
    // Stops the test if the sizes differ, since the loop indexes both arrays by the length of one.
    ASSERT_EQ(written.size(), record.size());
    for (size_t i = 0; i < record.size(); ++i)
        EXPECT_EQ(written[i], record[i]) << "byte " << i;

    // Version 9: kinds 0..4 set the mouse mode and the direction; any other kind fails.
    struct OldSelector {
        int32_t kind;
        bool reads;
        int32_t mode;
        bool vertical;
    };
    // Kind 4 leaves the direction to the flag in the record, which is 0 below, so it reads as
    // horizontal. For kind 5 the last two values are placeholders that are never compared.
    for (const OldSelector& o :
         {OldSelector{0, true, 1, true}, OldSelector{1, true, 1, false}, OldSelector{2, true, 0, true},
          OldSelector{3, true, 0, false}, OldSelector{4, true, 2, false}, OldSelector{5, false, 0, true}}) {
        SCOPED_TRACE(o.kind);
        Writer w;
        BaseRecord(w, {0, 0, 30, 30}).i32(9);
        // The order is that of the version 9 branch: range, steps, picture, frames flag, an unused
        // number, the two centre offsets, the kind, three flags, another unused number, the margin
        // and the sensitivity.
        F32(F32(w, 1), 5)
            .i32(4)
            .i32(0)
            .u8(0)
            .i32(0)
            .i32(2)
            .i32(2)
            .i32(o.kind)
            .u8(0)
            .u8(0)
            .u8(0)
            .i32(0)
            .i32(8);
        F32(w, 1.0f);
        SelectorControl old;
        EXPECT_EQ(ReadControl(old, w.bytes), o.reads);
        // After a failed read the fields may be partly filled, so they are not compared.
        if (!o.reads) continue;
        EXPECT_EQ(old.getMouseMode(), o.mode);
        EXPECT_EQ(old.isVertical(), o.vertical);
        EXPECT_EQ(old.getMaximum(), 5.0f);
        EXPECT_EQ(old.getSteps(), 4u);
    }
    // Version 8: frames mode makes it vertical and rotary; handle mode without drag jumps.
    for (bool frames : {true, false}) {
        Writer w;
        BaseRecord(w, {0, 0, 30, 30}).i32(8);
        // The kind is a single byte here, and its 1 makes frames mode rotary. The last byte is the
        // drag flag, 0, which makes handle mode jump.
        F32(F32(w, 0), 1)
            .i32(3)
            .i32(0)
            .u8(frames)
            .i32(0)
            .i32(2)
            .i32(2)
            .u8(1)
            .u8(0)
            .u8(0)
            .u8(0)
            .i32(0)
            .i32(8)
            .u8(0);
        SelectorControl old;
        ASSERT_TRUE(ReadControl(old, w.bytes));
        EXPECT_EQ(old.getMouseMode(), frames ? 2 : 1);
        // The direction flag in the record is 0, so vertical can come only from frames mode
        // forcing it.
        EXPECT_EQ(old.isVertical(), frames);
    }
    // Version 7: the strip or the handle picture and steps by the mode; no range read.
    for (bool frames : {true, false}) {
        Writer w;
        // Picture 10 with 9 steps belongs to the strip, and picture 11 with 6 steps further down
        // to the handle. Both are in the record, and the first flag decides which pair is used.
        BaseRecord(w, {0, 0, 30, 30}).i32(7).i32(frames).i32(0).i32(10).i32(0).i32(9);
        // Three numbers that are skipped, the two centre offsets, then five more that are skipped.
        w.i32(0).i32(0).i32(0).i32(2).i32(2).i32(0).i32(0).i32(0).i32(0).i32(0);
        // Begins with the rotary flag and ends with the drag flag, both 1, so frames mode reads as
        // rotary and handle mode as drag.
        w.i32(1).i32(0).i32(11).i32(0).i32(0).i32(0).i32(6).i32(8).i32(0).i32(1);
        SelectorControl old;
        ASSERT_TRUE(ReadControl(old, w.bytes));
        EXPECT_EQ(old.getPictureId(), frames ? 10 : 11);
        EXPECT_EQ(old.getSteps(), frames ? 9u : 6u);
        EXPECT_EQ(old.getMouseMode(), frames ? 2 : 0);
        // The range is not in the record, so the maximum is still that of a fresh control.
        EXPECT_EQ(old.getMaximum(), 1.0f);
    }
    // Versions 11 and 10 lack the last fields (and 10 the background); 13 and 6 fail.
    for (int32_t version : {11, 10}) {
        Bytes bytes = SelectorRecord(f, {0, 0, 30, 30}, version);
        // Cuts the three four-byte fields that only version 12 has: the fine factor, the default
        // and the reset gesture.
        bytes.resize(bytes.size() - 12);
        if (version == 10) {
            // Without the background item the range follows the picture id directly.
            Writer w;
            BaseRecord(w, {0, 0, 30, 30}).i32(10).i32(1).i32(0);
            F32(F32(w, -2), 3).i32(7).u8(0).u8(1).u8(1).u8(0).i32(2);
            F32(w, 0.5f).i32(3).i32(4).i32(5).u8(1);
            bytes = w.bytes;
        }
        SelectorControl old;
        ASSERT_TRUE(ReadControl(old, bytes)) << version;
        EXPECT_EQ(old.getMinimum(), -2.0f);
        EXPECT_EQ(old.getSteps(), 7u);
        // The 1.5 in f is not part of these records. The 0 of a fresh control stays, as it lies
        // inside -2 to 3.
        EXPECT_EQ(old.getDefaultValue(), 0.0f);
    }
    // One number on either side of the versions that can be read. The rest of the record is well
    // formed, so the failure comes from the version.
    for (int32_t version : {13, 6}) {
        SelectorControl old;
        EXPECT_FALSE(ReadControl(old, SelectorRecord(f, {0, 0, 30, 30}, version))) << version;
    }
    SelectorControl cut;
    Bytes shortRecord = record;
    // Leaves half of the last field, the reset gesture. The fields before it are complete, so the
    // failure has to come from the stream check at the end of the read.
    shortRecord.resize(record.size() - 2);
    EXPECT_FALSE(ReadControl(cut, shortRecord));
}

TEST_F(Selector, OldPluginNameMakesASelector) {
    // The pointer owns the new control. If the name were unknown and gave null, the cast would
    // give null too and the check would fail.
    std::unique_ptr<QX::KGL::Control> c(QX::KGL::CreateControlByType("selector.dll"));
    EXPECT_NE(dynamic_cast<SelectorControl*>(c.get()), nullptr);
}

} // namespace
