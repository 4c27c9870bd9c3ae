/*
 * Checks the display controls through the factory, through form records and through painted
 * pixels. One test loads a compiled form and expects its bytes back unchanged; others build
 * records by hand with small writer helpers, so that a version, a length or a missing field can be
 * chosen freely. Where a form uses a resource manager, it lives in an inner block and is destroyed
 * before the manager is closed.
 */
#include "GenericControl_KGL.h"
#include "KglTestControls_test.h"
#include "KglTestResources_test.h"
#include "LabelControl_KGL.h"
#include "LevelMonitorControl_KGL.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace kgltest;
using QX::KGL::Form;
using QX::KGL::GenericControl;
using QX::KGL::LabelControl;
using QX::KGL::LevelMonitorControl;
using QX::KGL::PanelItem;
using QX::KGL::Rect;
using QX::UIA::Picture;

using DisplayControls = KglStarted;

// The table pairs each registered name with a cast to the expected class. Two names lead to
// LevelMonitorControl, and each control must report the name it was asked for by, because that
// name is what a form writes back.
TEST_F(DisplayControls, TypeNamesAndTheOldPluginNameMakeTheirControls) {
    struct Case {
        const char* name;
        bool (*is)(QX::KGL::Control*);
    } cases[] = {
        {"Generic", [](QX::KGL::Control* c) { return dynamic_cast<GenericControl*>(c) != nullptr; }},
        {"Label", [](QX::KGL::Control* c) { return dynamic_cast<LabelControl*>(c) != nullptr; }},
        {"LevelMonitor",
         [](QX::KGL::Control* c) { return dynamic_cast<LevelMonitorControl*>(c) != nullptr; }},
        {"levelMonitor.dll",
         [](QX::KGL::Control* c) { return dynamic_cast<LevelMonitorControl*>(c) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The factory hands over a raw pointer; the unique_ptr deletes the control at the end of
        // each round.
        std::unique_ptr<QX::KGL::Control> control(QX::KGL::CreateControlByType(c.name));
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(c.is(control.get()));
        EXPECT_EQ(control->getTypeName(), c.name);
    }
    // Names are compared with their case: one changed capital is enough for a null answer.
    EXPECT_EQ(QX::KGL::CreateControlByType("levelmonitor.dll"), nullptr);
    EXPECT_EQ(QX::KGL::CreateControlByType("label"), nullptr);
}

// The display-controls form, compiled by the form compiler from its text source at build time.
TEST_F(DisplayControls, CompiledFormLoadsAndWritesBackByteIdentically) {
    // The environment variable, when set, replaces the folder that the resources are read from,
    // and it has to do so before open().
    if (const char* folder = std::getenv("TESSORN_KGL_RESOURCES")) QX::KGL::SetResourceFolder(folder);
    QX::KGL::ResourceManager res;
    ASSERT_TRUE(res.open(0, 0));
    auto raw = res.openResource(910, "FRM");
    ASSERT_NE(raw, nullptr);
    // The stored bytes are taken before the form loads, as the reference for the comparison at the
    // end of the block.
    Bytes original(static_cast<size_t>(raw->getStorage()->getSize()));
    raw->readBytes(original.data(), static_cast<int>(original.size()));
    {
        Form form;
        form.setResourceManager(&res);
        ASSERT_TRUE(form.loadFromResource(910));
        EXPECT_TRUE(form.getReadError().empty()) << form.getReadError();
        // The order is that of the form's own list, not of the ids. It has to survive loading, or
        // the bytes written back would differ.
        EXPECT_EQ(Ids(form), (std::vector<int32_t>{2, 3, 1, 4, 5}));
        auto* level = dynamic_cast<LabelControl*>(form.getControl(2));
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->getText(), "Level");
        EXPECT_EQ(level->getLeftMargin(), 2);
        EXPECT_EQ(level->getItem().getColour(), 0xff335478u);
        EXPECT_EQ(level->getItem().getHorizontalAlignment(), 1);
        EXPECT_FALSE(level->isTransparent());
        auto* plain = dynamic_cast<LabelControl*>(form.getControl(3));
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->getFrameIndex(), 3);
        EXPECT_TRUE(plain->isTransparent());
        auto* meter = dynamic_cast<LevelMonitorControl*>(form.getControl(4));
        ASSERT_NE(meter, nullptr);
        EXPECT_EQ(meter->getRange(), 26u);
        EXPECT_NE(dynamic_cast<LevelMonitorControl*>(form.getControl(5)), nullptr);
        EXPECT_EQ(form.getControl(5)->getTypeName(), "levelMonitor.dll");
        EXPECT_NE(dynamic_cast<GenericControl*>(form.getControl(1)), nullptr);
        EXPECT_EQ(Written(form), original);
    }
    res.close();
}

// A form of the given label records (each after a current base record with the id).
struct LabelRecord {
    // One label to be placed in a form. The version is kept apart from the data, so a test can
    // pair any version number with any bytes.
    int32_t id;
    int32_t version;
    Bytes data; // after the version
};

Bytes LabelForm(const std::vector<LabelRecord>& records) {
    Writer w;
    w.i32(4).i32(1).i32(1).i32(0xff000000).i32(1).i32(0).i32(100).i32(50);
    // The count is taken from the list, so the form always announces as many controls as follow,
    // even when one of them is damaged.
    w.i32(static_cast<int32_t>(records.size()));
    for (const LabelRecord& r : records) {
        w.i32(1).i32(r.id).str("Label").str("");
        // The base part is the same for each label, with the rectangle 0, 0, 40, 20; only the id
        // and the label's own part vary.
        w.i32(6).i32(0).i32(0).i32(40).i32(20).u8(1).i32(0).i32(0);
        w.i32(r.version);
        w.bytes.insert(w.bytes.end(), r.data.begin(), r.data.end());
    }
    return w.bytes;
}

// A text panel item record (version 2) with the text, colour background and margins 1.
Bytes ItemRecord(const std::string& text, int32_t textLength = -1) {
    Writer w;
    w.i32(2).i32(1).i32(1).i32(0xff102030).i32(1).i32(0);
    w.i32(1).i32(1).i32(0).i32(0).i32(0);
    // A negative length means the true size of the text. Any other value is written as it is, so
    // the record can claim 1 << 30 bytes while only the two of "ok" follow.
    w.i32(textLength < 0 ? static_cast<int32_t>(text.size()) : textLength);
    w.bytes.insert(w.bytes.end(), text.begin(), text.end());
    w.i32(1).i32(1).i32(1).i32(1);
    return w.bytes;
}

// Takes the first part by value and appends to that copy, so the caller's bytes stay as they were.
Bytes Then(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each row puts one label with id 7 behind a good one with id 1. Version 1 ends after the item,
// version 2 needs four more bytes for the frame, and other versions are refused.
TEST_F(DisplayControls, LabelRecordVersionsAndDamagedRecords) {
    struct Case {
        const char* what;
        LabelRecord record;
        bool loads;
        int32_t frame;
    } cases[] = {
        {"version 2 with its frame", {7, 2, Then(ItemRecord("ok"), Writer().i32(5).bytes)}, true, 5},
        {"version 1 keeps frame 0", {7, 1, ItemRecord("ok")}, true, 0},
        {"version 3 is not a label", {7, 3, Then(ItemRecord("ok"), Writer().i32(5).bytes)}, false, 0},
        {"version 2 without its frame", {7, 2, ItemRecord("ok")}, false, 0},
        {"a text longer than the data",
         {7, 2, Then(ItemRecord("ok", 1 << 30), Writer().i32(5).bytes)},
         false,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A good label first: a damaged one ends the load after it.
        const Bytes bytes = LabelForm({{1, 2, Then(ItemRecord("first"), Writer().i32(0).bytes)}, c.record});
        Form form;
        QX::KGL::ByteStream stream(bytes);
        // For "version 2 without its frame" the item reads well, but the data ends where the frame
        // should be. The stream is then no longer good, and the label's failure makes the whole
        // form's read fail.
        EXPECT_EQ(form.read(stream), c.loads);
        if (c.loads) {
            ASSERT_EQ(Ids(form), (std::vector<int32_t>{1, 7}));
            auto* label = static_cast<LabelControl*>(form.getControl(7));
            EXPECT_EQ(label->getFrameIndex(), c.frame);
            EXPECT_EQ(label->getText(), "ok");
        } else {
            // The damaged label is not kept, while the one read before it stays in the form even
            // though read() answered false.
            EXPECT_EQ(Ids(form), (std::vector<int32_t>{1}));
        }
    }
}

// Follows a picture background from a resource in memory to the pixels: the stored rectangle is
// replaced by the size of one frame, and the stored frame index picks the part that is drawn.
TEST_F(DisplayControls, LabelDrawsItsBackgroundFrameAndFitsToThePicture) {
    // Picture 26: two frames of 8 x 6 stacked, the first red, the second green.
    MemoryResources res;
    Picture frames;
    ASSERT_TRUE(frames.create(8, 12));
    frames.fillArea(0, 0, 8, 6, 0xffff0000u);
    frames.fillArea(0, 6, 8, 6, 0xff00ff00u);
    res.put("PICTURE", 26, TgaBytes(frames));
    Writer index;
    Properties(index.i32(3).i32(1).i32(26), false, 2);
    res.put("PM", 1, index.bytes);
    ASSERT_TRUE(res.open(1, 0));
    {
        Form form;
        form.setResourceManager(&res);
        form.setBackgroundColour(0xff000000u);
        form.setSize({60, 40});
        form.updateAppearance();
        Writer w;
        w.i32(1).i32(3).str("Label").str("");
        // The stored rectangle, 4, 4, 40, 30, is larger than a frame on purpose, so that the
        // fitting can be seen.
        w.i32(6).i32(4).i32(4).i32(40).i32(30).u8(1).i32(0).i32(0);
        w.i32(2).i32(2).i32(1).i32(PanelItem::kModePicture).i32(0).i32(1).i32(26);
        // The last five values are the four margins and the frame index 1, which selects the
        // lower, green half. The 0 before them is the length of an empty text.
        w.i32(1).i32(1).i32(0).i32(0).i32(0).i32(0).i32(1).i32(1).i32(1).i32(1).i32(1);
        Writer formBytes;
        formBytes.i32(4).i32(1).i32(1).i32(0xff000000).i32(1).i32(0).i32(60).i32(40).i32(1);
        formBytes.bytes.insert(formBytes.bytes.end(), w.bytes.begin(), w.bytes.end());
        res.put("FRM", 5, formBytes.bytes);
        ASSERT_TRUE(form.loadFromResource(5));
        auto* label = static_cast<LabelControl*>(form.getControl(3));
        ASSERT_NE(label, nullptr);
        // The corner stays at 4, 4 and one frame of 8 x 6 is added: right 4 + 8 = 12, bottom 4 + 6
        // = 10.
        EXPECT_EQ(label->getRect(), (Rect{4, 4, 12, 10})) << "one frame's size";
        EXPECT_FALSE(label->isTransparent());
        Picture target;
        ASSERT_TRUE(target.create(60, 40));
        target.fill(0xff000000u);
        form.paint(target, QX::GP::Region(Rect{0, 0, 60, 40}));
        EXPECT_EQ(target.getPixel(5, 5), 0xff00ff00u) << "frame 1";
        // The right edge, 12, lies outside the label, so x = 13 still shows the black that the
        // target was filled with.
        EXPECT_EQ(target.getPixel(13, 5), 0xff000000u);

        // A colour: the picture's size stays, the setters say whether anything changed.
        label->validate();
        EXPECT_TRUE(label->setBackgroundMode(PanelItem::kModeColour));
        EXPECT_FALSE(label->setBackgroundMode(PanelItem::kModeColour));
        EXPECT_NE(label->getRedrawFlags(), 0u);
        // Alpha 0x80 is not opaque, so the label now has to report itself as transparent.
        EXPECT_TRUE(label->setBackgroundColour(0x80ffffffu));
        EXPECT_TRUE(label->isTransparent());
        EXPECT_TRUE(label->setText("x"));
        // Both text setters end in the same comparison, so the same text through the other one
        // counts as no change.
        EXPECT_FALSE(label->setTextString("x"));
        EXPECT_EQ(label->getText(), "x");
        label->setLeftMargin(4);
        EXPECT_EQ(label->getLeftMargin(), 4);
    }
    res.close();
}

} // namespace
