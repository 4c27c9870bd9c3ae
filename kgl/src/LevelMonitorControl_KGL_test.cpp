#include "KglTestControls_test.h"
#include "KglTestResources_test.h"
#include "LevelMonitorControl_KGL.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using namespace kgltest;
using QX::KGL::Form;
using QX::KGL::LevelMonitorControl;
using QX::KGL::Rect;
using QX::UIA::Picture;

// The colour of frame k of the meter pictures.
uint32_t FrameColour(int32_t k) {
    return 0xff000000u | static_cast<uint32_t>(0x10 * (k + 1));
}

// Picture 40: `frames` frames of 6 x 4 stacked, frame k filled with FrameColour(k), as listed in
// picture index 1.
struct Meters : KglStarted {
    void Open(int32_t frames) {
        Picture strip;
        ASSERT_TRUE(strip.create(6, 4 * frames));
        for (int32_t k = 0; k < frames; ++k)
            strip.fillArea(0, 4 * k, 6, 4, FrameColour(k));
        res.put("PICTURE", 40, TgaBytes(strip));
        Writer index;
        Properties(index.i32(3).i32(1).i32(40), false, frames);
        res.put("PM", 1, index.bytes);
        ASSERT_TRUE(res.open(1, 0));
    }
    void TearDown() override {
        delete form;
        res.close();
        KglStarted::TearDown();
    }
    // A form with one meter record of the version and fields (after the base record).
    LevelMonitorControl* Load(const Bytes& meterData, bool loads = true, Rect rect = {2, 3, 30, 30}) {
        Writer w;
        w.i32(4).i32(1).i32(1).i32(0xff000000).i32(1).i32(0).i32(40).i32(30).i32(1);
        w.i32(1).i32(9).str("LevelMonitor").str("");
        w.i32(6).i32(rect.left).i32(rect.top).i32(rect.right).i32(rect.bottom).u8(1).i32(0).i32(3);
        w.bytes.insert(w.bytes.end(), meterData.begin(), meterData.end());
        res.put("FRM", 7, w.bytes);
        form = new Form;
        form->setResourceManager(&res);
        EXPECT_TRUE(form->loadFromResource(7));
        EXPECT_EQ(form->getReadError().empty(), loads) << form->getReadError();
        return dynamic_cast<LevelMonitorControl*>(form->getControl(9));
    }
    uint32_t Shown() {
        Picture target;
        target.create(40, 30);
        target.fill(0xffffffffu);
        form->paint(target, QX::GP::Region(Rect{0, 0, 40, 30}));
        return target.getPixel(3, 4);
    }

    MemoryResources res;
    Form* form = nullptr;
};

Bytes Version3(int32_t picture, uint32_t range, uint32_t second) {
    return Writer()
        .i32(3)
        .i32(1)
        .i32(picture)
        .i32(static_cast<int32_t>(range))
        .i32(static_cast<int32_t>(second))
        .bytes;
}

TEST_F(Meters, LevelPicksTheFrameOfTheFirstStripAndTheSecondStripDrawsOverIt) {
    struct Case {
        int32_t frames;
        uint32_t second, range, level;
        uint32_t firstCount, secondCount;
        int32_t index;
        uint32_t shown;
    } cases[] = {
        {10, 0, 255, 0, 10, 0, 0, FrameColour(0)},    {10, 0, 255, 128, 10, 0, 5, FrameColour(5)},
        {10, 0, 255, 255, 10, 0, 9, FrameColour(9)},  // full scale: the last frame, not past it
        {10, 0, 255, 1000, 10, 0, 9, FrameColour(9)}, // above the range
        {10, 0, 0, 200, 10, 0, 0, FrameColour(0)},    // a range of 0 shows the first frame
        {10, 2, 255, 255, 8, 2, 7, FrameColour(8)},   // the second strip's first frame on top
        {10, 25, 255, 255, 0, 10, 0, FrameColour(0)}, // all frames are the second strip
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.second) + " " + std::to_string(c.range) + " " +
                     std::to_string(c.level));
        Open(c.frames);
        LevelMonitorControl* meter = Load(Version3(40, c.range, c.second));
        ASSERT_NE(meter, nullptr);
        EXPECT_EQ(meter->getRect(), (Rect{2, 3, 8, 7})) << "one frame's size";
        EXPECT_FALSE(meter->isTransparent());
        meter->setLevel(c.level);
        EXPECT_EQ(meter->getFirstFrameCount(), c.firstCount);
        EXPECT_EQ(meter->getSecondFrameCount(), c.secondCount);
        EXPECT_EQ(meter->getFirstIndex(), c.index);
        EXPECT_EQ(meter->getSecondIndex(), 0);
        EXPECT_EQ(Shown(), c.shown);
        delete form;
        form = nullptr;
        res.close();
    }
}

TEST_F(Meters, ALevelRedrawsOnlyWhenTheFrameChanges) {
    Open(10);
    LevelMonitorControl* meter = Load(Version3(40, 100, 0));
    ASSERT_NE(meter, nullptr);
    meter->validate();
    meter->setLevel(5); // 10 x 5 / 100 = 0: still frame 0
    EXPECT_EQ(meter->getRedrawFlags(), 0u);
    meter->setLevel(10);
    EXPECT_NE(meter->getRedrawFlags(), 0u);
    meter->validate();
    meter->setRange(200); // 10 x 10 / 200 = 0
    EXPECT_EQ(meter->getFirstIndex(), 0);
    EXPECT_NE(meter->getRedrawFlags(), 0u);
    meter->validate();
    meter->setRange(0);
    EXPECT_EQ(meter->getFirstIndex(), 0);
    EXPECT_EQ(meter->getRedrawFlags(), 0u);
}

TEST_F(Meters, RecordVersionsReadWriteAndEndTheLoad) {
    Open(4);
    // Version 2: ignored, picture, three ignored, second frame count, range, ignored.
    LevelMonitorControl* old =
        Load(Writer().i32(2).i32(0).i32(40).i32(0).i32(0).i32(0).i32(1).i32(26).i32(0).bytes);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->getPictureId(), 40);
    EXPECT_EQ(old->getRange(), 26u);
    EXPECT_EQ(old->getSecondFrameCount(), 1u);
    EXPECT_EQ(old->getFirstFrameCount(), 3u);
    // Written back as version 3: 3, 1, picture, range, second frame count.
    Bytes written = Written(*form);
    const Bytes tail = Version3(40, 26, 1);
    ASSERT_GE(written.size(), tail.size());
    EXPECT_EQ(Bytes(written.end() - static_cast<std::ptrdiff_t>(tail.size()), written.end()), tail);
    delete form;
    form = nullptr;
    // Version 3 of a meter of one frame's size round-trips byte for byte.
    Load(Version3(40, 26, 1), true, {2, 3, 8, 7});
    EXPECT_EQ(Written(*form), (res.resources[{"FRM", 7}]));
    delete form;
    form = nullptr;
    // Versions 4 and 1 fail, and a record cut short: the load ends at the meter.
    for (const Bytes& bad :
         {Writer().i32(4).i32(1).i32(40).i32(26).i32(0).bytes,
          Writer().i32(1).i32(1).i32(40).i32(26).i32(0).bytes, Writer().i32(3).i32(1).i32(40).bytes}) {
        EXPECT_EQ(Load(bad, false), nullptr);
        EXPECT_TRUE(form->getControls().empty());
        delete form;
        form = nullptr;
    }
}

TEST_F(Meters, APictureSetLaterLoadsThroughTheFormAndNoPictureIsTransparent) {
    Open(4);
    LevelMonitorControl* meter = Load(Version3(0, 255, 0));
    ASSERT_NE(meter, nullptr);
    EXPECT_TRUE(meter->isTransparent());
    EXPECT_EQ(meter->getFirstFrameCount(), 0u);
    EXPECT_EQ(Shown(), 0xff000000u) << "the form's background";
    meter->validate();
    meter->setPicture(40);
    EXPECT_EQ(meter->getPictureId(), 40);
    EXPECT_FALSE(meter->isTransparent());
    EXPECT_NE(meter->getRedrawFlags(), 0u);
}

} // namespace
