/*
 * Drives switches loaded from hand-built records inside a test form, and checks the frame shown,
 * the notifications heard, the caption's place and the stored bytes. The record builders lay out
 * the same bytes as SwitchControl::write, so a test sets up a switch by naming only the fields
 * that differ from the defaults. The fixture's listener collects what each switch sends. It is
 * shared by all switches of a test, so loops that compare the whole list clear it between cases.
 */
#include "Common/Message_GP.h"
#include "KglFormHarness_test.h"
#include "SwitchControl_KGL.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using namespace kgltest;
using QX::KGL::Rect;
using QX::KGL::SwitchControl;
using QX::KGL::SwitchEvent;
using namespace QX::UIA;

// The fields of a current switch record.
struct SwitchFields {
    // Mode 1 is a colour background and mode 2 a picture; a case that names a picture also has to
    // set mode 2.
    int32_t mode = 1, picture = 0;
    std::string text = "";
    int32_t value = 0;
    bool toggle = true, hover = false, pressed = false, disabled = false, leftOnly = false;
    int32_t behaviour = 0, interval = 0, delay = 1;
    bool doubleClick = false;
    std::string link = "";
};

// Appends the item part, which is the same in versions 9 and 10. Returns the writer so that the
// remaining fields can be chained on.
Writer& SwitchItem(Writer& w, int32_t mode, int32_t picture, const std::string& text) {
    w.i32(2).i32(1).i32(mode).i32(static_cast<int32_t>(0xffb0b0b0u)).i32(1).i32(picture);
    return w.i32(1).i32(1).i32(1).i32(0).i32(0).str(text).i32(1).i32(1).i32(1).i32(1);
}

// Field order and widths have to follow SwitchControl::write, because the round-trip test compares
// whole records byte for byte. The default rectangle is 50 x 20, larger than a picture frame, so a
// fit to the picture shows.
Bytes SwitchRecord(const SwitchFields& f, Rect r = {10, 10, 60, 30}) {
    Writer w;
    SwitchItem(BaseRecord(w, r).i32(10), f.mode, f.picture, f.text).i32(f.value);
    w.u8(f.toggle).u8(f.hover).u8(f.pressed).u8(f.disabled).u8(f.leftOnly);
    w.i32(f.behaviour).i32(f.interval).i32(f.delay).u8(f.doubleClick).str(f.link);
    return w.bytes;
}

struct Switch : FormHarness {
    void SetUp() override {
        FormHarness::SetUp();
        // Picture 10: 7 frames of 20 x 10; 11: 4 frames; 12: 2 frames; 13: 1 frame.
        start({{20, 10, 7, false}, {20, 10, 4, false}, {20, 10, 2, false}, {20, 10, 1, false}});
    }
    SwitchControl* Make(const SwitchFields& f) {
        SwitchControl* s = Add<SwitchControl>("Switch", SwitchRecord(f));
        // The listener joins after loading, so it hears only what the test itself causes.
        if (s != nullptr) s->addListener(&heard);
        return s;
    }
    std::vector<int32_t> Values() const {
        std::vector<int32_t> v;
        for (const auto& e : heard.entries)
            v.push_back(e.data.value);
        return v;
    }
    Heard<SwitchEvent> heard;
};

TEST_F(Switch, FramesPerStateAndTheFrameOfEachState) {
    struct Case {
        int32_t picture;
        bool pressed, hover, disabled;
        int32_t perState;
    };
    // The last number is (frames - disabled) / groups, at least 1. In order: (7 - 1) / 3 = 2, 7 /
    // 1 = 7, 4 / 2 = 2, (2 - 1) / 3 = 0 raised to 1, a single frame fixed at 1, and (4 - 1) / 1 =
    // 3.
    const Case cases[] = {
        {10, true, true, true, 2}, {10, false, false, false, 7}, {11, true, false, false, 2},
        {12, true, true, true, 1}, {13, true, true, false, 1},   {11, false, false, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.picture << " p" << c.pressed << " h" << c.hover << " d" << c.disabled);
        SwitchFields f{.mode = 2,
                       .picture = c.picture,
                       .toggle = false,
                       .hover = c.hover,
                       .pressed = c.pressed,
                       .disabled = c.disabled};
        SwitchControl* s = Make(f);
        EXPECT_EQ(s->getFramesPerState(), c.perState);
        EXPECT_EQ(s->getRect(), (Rect{10, 10, 30, 20})) << "fitted to the frame";
        form->deleteAllControls();
    }

    // 7 frames, all groups: normal 0-1, pressed 2-3, hover 4-5, disabled 6.
    SwitchControl* s =
        Make({.mode = 2, .picture = 10, .value = 1, .hover = true, .pressed = true, .disabled = true});
    // Value 1 with 2 frames per state: normal shows 1, hover min(1 + 4, 5) = 5, and pressed, which
    // wins over hover, min(1 + 2, 3) = 3.
    EXPECT_EQ(s->getFrame(), 1);
    s->processEvent(QX::KGL::kEventMouseEntered, nullptr);
    EXPECT_EQ(s->getFrame(), 5);
    s->setPressed(true);
    EXPECT_EQ(s->getFrame(), 3);
    s->setValue(7);
    EXPECT_EQ(s->getFrame(), 3) << "held inside the pressed group";
    // One more lift and one more leave than there were presses and entries. Both depths have to
    // stop at 0, or the frame would remain in the pressed or hover group. Value 7 is then held at
    // frame 1, the last normal one.
    s->setPressed(false);
    s->setPressed(false);
    s->processEvent(QX::KGL::kEventMouseLeft, nullptr);
    s->processEvent(QX::KGL::kEventMouseLeft, nullptr);
    EXPECT_EQ(s->getFrame(), 1);
    s->setEnabled(false);
    // The last of the seven frames. The pixel tested next lies inside the fitted rectangle, so it
    // shows that this frame is really painted.
    EXPECT_EQ(s->getFrame(), 6);
    EXPECT_EQ(Paint().getPixel(15, 15), FrameColour(6));
}

TEST_F(Switch, BehavioursNotifyPressAndReleaseWithTheirValues) {
    struct Case {
        const char* name;
        SwitchFields fields;
        std::vector<int32_t> afterPress;
        std::vector<int32_t> afterRelease;
        int32_t value;
    };
    // Each row lists the values heard after the press, then all heard after the release, then the
    // final value. Momentary goes 0 to 1 on the press and back on the release, reporting both.
    // Toggle on release stays quiet until the release, whether or not pressed frames put off the
    // toggle itself. The plain rows report the press alone and keep 1. Immediate reports both
    // events without touching the value.
    const Case cases[] = {
        {"momentary", {.toggle = true, .pressed = true, .behaviour = 1}, {1}, {1, 0}, 0},
        {"toggle on release", {.toggle = true, .pressed = true, .behaviour = 4}, {}, {1}, 1},
        {"toggle on release, no pressed frames", {.toggle = true, .behaviour = 4}, {}, {1}, 1},
        {"plain toggle", {.toggle = true, .behaviour = 0}, {1}, {1}, 1},
        {"plain toggle with pressed frames", {.toggle = true, .pressed = true, .behaviour = 0}, {1}, {1}, 1},
        {"push button", {.toggle = false, .behaviour = 1}, {0}, {0, 0}, 0},
        {"immediate", {.toggle = true, .behaviour = 3}, {0}, {0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwitchControl* s = Make(c.fields);
        EXPECT_EQ(Button(*s, 20, 20, 1), 1);
        EXPECT_EQ(Values(), c.afterPress);
        // For the plain toggle without pressed frames the press has already ended by itself, so
        // this button-up must add nothing.
        Button(*s, 20, 20, 2);
        EXPECT_EQ(Values(), c.afterRelease);
        EXPECT_EQ(s->getValue(), c.value);
        EXPECT_FALSE(s->isPressed());
        EXPECT_FALSE(s->hasMouseGrab());
        EXPECT_EQ(s->getPressDepth(), 0u);
        for (const auto& e : heard.entries)
            EXPECT_EQ(e.data.code, kEventMouseButton);
        // Values() returns all that was heard so far, so the next case has to start from an empty
        // list.
        heard.entries.clear();
        form->deleteAllControls();
    }
}

TEST_F(Switch, PressesThatDoNotCount) {
    // Left button only: the right button does nothing.
    SwitchControl* s = Make({.leftOnly = true, .behaviour = 1});
    Button(*s, 20, 20, 1, 2);
    EXPECT_FALSE(s->isPressed());
    EXPECT_TRUE(heard.entries.empty());
    // A double click is a press only when the switch says so.
    for (bool asPress : {false, true}) {
        form->deleteAllControls();
        s = Make({.toggle = true, .behaviour = 0, .doubleClick = asPress});
        // Action 3 is the double click. Read as a press it toggles 0 to 1; otherwise it is neither
        // press nor release and the value stays.
        Button(*s, 20, 20, 3);
        EXPECT_EQ(s->getValue(), asPress ? 1 : 0);
    }
    // A momentary press ends without a notification when the grab is taken away.
    form->deleteAllControls();
    heard.entries.clear();
    s = Make({.toggle = true, .pressed = true, .behaviour = 1});
    Button(*s, 20, 20, 1);
    ASSERT_TRUE(s->hasMouseGrab());
    // The cancelled press toggles the value back to 0 as a normal release would, but without an
    // event it is not reported, so only the 1 from the press is in the list.
    s->processEvent(QX::KGL::kEventGrabCancelled, nullptr);
    EXPECT_FALSE(s->isPressed());
    EXPECT_EQ(s->getValue(), 0);
    EXPECT_EQ(Values(), (std::vector<int32_t>{1}));
}

TEST_F(Switch, AutoRepeatWaitsTheDelayThenRepeatsOnEveryTick) {
    SwitchControl* s = Make({.toggle = false, .behaviour = 2, .interval = 3, .delay = 2});
    Button(*s, 20, 20, 1);
    ASSERT_EQ(heard.entries.size(), 1u);
    TimerEvent tick{nullptr, 40};
    // Ticks are sent straight to the control, so the interval of 3 plays no part. The first two
    // count the delay of 2 down to 0 and the other three notify, which with the press makes 4.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s->processEvent(kEventTimer, &tick), 1);
    ASSERT_EQ(heard.entries.size(), 4u) << "two ticks of delay, then three repeats";
    EXPECT_EQ(heard.entries[1].data.code, kEventTimer);
    Button(*s, 20, 20, 2);
    EXPECT_FALSE(s->isPressed());
    EXPECT_EQ(heard.entries.size(), 4u) << "auto-repeat does not report the release";
}

// The sink is a plain function with no access to the fixture, so the texts it collects go into a
// global.
QX::GP::MessageSink gPreviousSink = nullptr;
std::vector<std::string> gBoxes;
int RecordBox(const char* text, const char*, int, int) {
    gBoxes.emplace_back(text);
    return QX::GP::kResultOk;
}

TEST_F(Switch, ALinkThatNoListenerHandlesTellsWhenTheBrowserDoesNotStart) {
    gPreviousSink = QX::GP::setMessageSink(&RecordBox);
    gBoxes.clear();
    for (bool handled : {true, false}) {
        // A document that does not exist: no browser starts, here or under Windows.
        SwitchControl* s = Make({.toggle = false, .behaviour = 5, .link = "C:\\tessorn-missing\\page.html"});
        heard.answer = handled;
        // With no pressed frames a link takes no grab, so this press already runs through release
        // and tries the browser. The button-up after it finds nothing pressed, which is why one
        // box is expected and not two.
        Button(*s, 20, 20, 1);
        Button(*s, 20, 20, 2);
        EXPECT_EQ(gBoxes.size(), handled ? 0u : 1u);
        form->deleteAllControls();
    }
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_EQ(gBoxes[0], "Problems while starting the Internet browser!");
    // Puts the earlier sink back, so later tests do not write into gBoxes.
    QX::GP::setMessageSink(gPreviousSink);
}

TEST_F(Switch, CaptionMovesWhilePressedAndSettersRefit) {
    // Colour background: the caption "WW" (40 wide, 11 high) left-top inside margins of 1.
    SwitchControl* s = Make({.text = "WW", .toggle = false, .pressed = true, .behaviour = 1});
    // Where the caption's first pixel lies.
    auto ink = [this] {
        const QX::UIA::Picture p = Paint();
        for (int32_t y = 10; y < 30; ++y)
            for (int32_t x = 10; x < 60; ++x)
                if (p.getPixel(x, y) == GlyphPixel('W', 0, 0)) return std::pair{x, y};
        return std::pair{-1, -1};
    };
    // The control starts at (10, 10) and the margins are 1, so the caption begins at (11, 11); a
    // press moves it by one in both directions.
    EXPECT_EQ(ink(), (std::pair{11, 11}));
    Button(*s, 20, 20, 1);
    EXPECT_EQ(ink(), (std::pair{12, 12}));
    Button(*s, 20, 20, 2);
    EXPECT_EQ(ink(), (std::pair{11, 11}));
    s->setBackgroundMode(2);
    s->setBackgroundPictureId(11);
    EXPECT_EQ(s->getRect(), (Rect{10, 10, 30, 20}));
    // Picture 11 has 4 frames, shared by the normal and the pressed group.
    EXPECT_EQ(s->getFramesPerState(), 2);
    // Clears the redraw flags left by the earlier setters, so the check below sees only what
    // setTextString does.
    s->validate();
    s->setTextString("WW");
    EXPECT_EQ(s->getRedrawFlags(), 0u) << "the same text changes nothing";
}

TEST_F(Switch, RecordsRoundTripOldVersionsReadAndVersion11EndsTheFormLoad) {
    const SwitchFields f{.text = "Go",
                         .value = 1,
                         .toggle = false,
                         .hover = true,
                         .leftOnly = true,
                         .behaviour = 5,
                         .interval = 3,
                         .delay = 4,
                         .doubleClick = true,
                         .link = "https://example.org/"};
    SwitchControl* s = Make(f);
    // The fields differ from the defaults nearly throughout, so a field left out or swapped in
    // read or write would show up in the bytes.
    EXPECT_EQ(WrittenControl(*s), SwitchRecord(f));
    EXPECT_EQ(s->getLink(), f.link);

    struct OldSwitch {
        int32_t version;
        Bytes tail;
    };
    // Value 1, picture 11, toggle off, pressed frames, behaviour 2, interval 3, delay 4.
    Writer v9, v8, v7, v6, v5;
    // Version 9 ends at the double-click flag, without the link that version 10 adds.
    SwitchItem(v9.i32(9), 2, 11, "").i32(1).u8(0).u8(0).u8(1).u8(0).u8(0).i32(2).i32(3).i32(4).u8(0);
    v8.i32(8).i32(1).i32(11).u8(0).u8(0).u8(1).u8(0).u8(0).i32(2).i32(3).i32(4).u8(0);
    v7.i32(7)
        .i32(1)
        .i32(11)
        .i32(0)
        .i32(0)
        .i32(0)
        .u8(0)
        .u8(0)
        .u8(0)
        .u8(1)
        .u8(0)
        .u8(9)
        .u8(0)
        .i32(2)
        .i32(3)
        .i32(4)
        .u8(0);
    v6.i32(6)
        .i32(1)
        .i32(11)
        .i32(0)
        .i32(0)
        .i32(0)
        .i32(0)
        .i32(0)
        .i32(0)
        .i32(1)
        .i32(0)
        .i32(0)
        .i32(0)
        .i32(2)
        .i32(3)
        .i32(4);
    v5.i32(5).i32(77);
    // Version 5 is version 6 with one extra integer after the version, here 77, which has to be
    // ignored. The first 4 bytes skipped are version 6's own version number.
    v5.bytes.insert(v5.bytes.end(), v6.bytes.begin() + 4, v6.bytes.end());
    for (const Writer* w : {&v9, &v8, &v7, &v6, &v5}) {
        // The low byte of the version, which names the failing version in the trace.
        SCOPED_TRACE(w->bytes[0]);
        Writer record;
        BaseRecord(record, {40, 40, 90, 90});
        record.bytes.insert(record.bytes.end(), w->bytes.begin(), w->bytes.end());
        SwitchControl* old = Add<SwitchControl>("switch.dll", record.bytes);
        ASSERT_NE(old, nullptr);
        EXPECT_EQ(old->getValue(), 1);
        EXPECT_FALSE(old->isToggle());
        EXPECT_EQ(old->getBehaviour(), 2);
        EXPECT_EQ(old->getItem().getMode(), 2);
        EXPECT_EQ(old->getItem().getPictureId(), 11);
        EXPECT_EQ(old->getFramesPerState(), 2) << "4 frames with pressed frames";
        // The 50 x 50 rectangle of the record shrinks to a 20 x 10 frame at the same corner.
        EXPECT_EQ(old->getRect(), (Rect{40, 40, 60, 50}));
    }

    // A form whose second control is a switch of version 11: the load stops there.
    Writer formRecord;
    formRecord.i32(4).i32(1).i32(1).i32(0xff000000).i32(1).i32(0).i32(100).i32(50).i32(3);
    for (int32_t id : {1, 2, 3}) {
        formRecord.i32(1).i32(id).str("Switch").str("");
        Bytes one = SwitchRecord(f);
        // Byte 29 is the low byte of the switch version, just behind the base record; 10 becomes
        // 11, which read refuses.
        if (id == 2) one[29] = 11;
        formRecord.bytes.insert(formRecord.bytes.end(), one.begin(), one.end());
    }
    QX::KGL::Form loaded;
    QX::KGL::ByteStream stream(formRecord.bytes);
    EXPECT_FALSE(loaded.read(stream));
    // The first control stays loaded, the second fails, and the third is not reached although its
    // own record is good.
    EXPECT_EQ(Ids(loaded), (std::vector<int32_t>{1}));
}

} // namespace
