// Test support of the form library's value controls: a started library with a 300 x 200 form on a
// recording container and in-memory resources (picture strips with frame counts, a picture font),
// control records built field by field, and a listener that keeps every notification it hears.
#pragma once

#include "Events_UIA.h"
#include "KglTestControls_test.h"
#include "KglTestResources_test.h"
#include "ResourceManager_KGL.h"

#include <bit>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace kgltest {

// Reads the bytes into the control; false when its reader refuses them.
inline bool ReadControl(QX::KGL::Control& control, const Bytes& bytes) {
    QX::KGL::ByteStream stream(bytes);
    return control.read(stream);
}

// The bytes the control's writer gives.
inline Bytes WrittenControl(QX::KGL::Control& control) {
    QX::GP::MemoryStorage storage;
    storage.create(QX::GP::kModeReadWrite, 0, 4096);
    QX::GP::Stream stream(&storage);
    EXPECT_TRUE(control.write(stream));
    const auto* block = static_cast<const uint8_t*>(storage.getBlock());
    return Bytes(block, block + storage.getPosition());
}

// Keeps each notification but the focus changes: its code and, for 100001, a copy of the record
// the type T describes.
template <class T> struct Heard : QX::KGL::ControlListener {
    struct Entry {
        int32_t id, code;
        T data;
    };
    bool controlChanged(int32_t controlId, int32_t code, void* data) override {
        if (code == QX::KGL::kNotifyFocusChanged) return false;
        entries.push_back(
            {controlId, code, code == 100001 && data != nullptr ? *static_cast<T*>(data) : T{}});
        return answer;
    }
    std::vector<int32_t> codes() const {
        std::vector<int32_t> out;
        for (const Entry& e : entries)
            out.push_back(e.code);
        return out;
    }
    std::vector<Entry> entries;
    bool answer = false;
};

// A vertical strip of `frames` frames of width x height; frame f is filled with FrameColour(f).
inline uint32_t FrameColour(int32_t frame) {
    return 0xff000000u | (0x10u * static_cast<uint32_t>(frame + 1));
}
inline QX::UIA::Picture Strip(int32_t width, int32_t height, int32_t frames) {
    QX::UIA::Picture strip;
    strip.create(width, height * frames);
    for (int32_t f = 0; f < frames; ++f)
        strip.fillArea(0, f * height, width, height, FrameColour(f));
    return strip;
}

// The form, its container and resources: picture i of `strips` is the picture id 10 + i; font 1
// is 11 pixels high with every glyph 6 wide ('W' 20 wide).
struct FormHarness : KglStarted {
    struct StripSpec {
        int32_t width, height, frames;
        bool transparent;
    };
    void start(const std::vector<StripSpec>& strips) {
        Writer index;
        index.i32(3).i32(static_cast<int32_t>(strips.size()));
        for (size_t i = 0; i < strips.size(); ++i) {
            const StripSpec& s = strips[i];
            Properties(index.i32(10 + static_cast<int32_t>(i)), s.transparent, s.frames);
            res.put("PICTURE", 10 + static_cast<int32_t>(i), TgaBytes(Strip(s.width, s.height, s.frames)));
        }
        res.put("PM", 1, index.bytes);
        res.put("PICTURE", 101, TgaBytes(ProportionalStrip(Widths({{'W', 20}}), 11)));
        res.put("FNT", 1, FontRecord(101));
        res.put("FNT", 14, FontRecord(101));
        Writer fonts;
        fonts.i32(3).i32(2).i32(1).i32(0).i32(14).i32(0);
        res.put("FM", 1, fonts.bytes);
        ASSERT_TRUE(res.open(1, 1));
        form = std::make_unique<QX::KGL::Form>();
        form->setSize({300, 200});
        form->setResourceManager(&res);
        form->setContainer(&container);
        form->updateAppearance();
    }
    void TearDown() override {
        form.reset();
        res.close();
        KglStarted::TearDown();
    }
    // A control of the registered type read from the record and put on the form.
    template <class T> T* Add(const std::string& type, const Bytes& record) {
        QX::KGL::Control* made = QX::KGL::CreateControlByType(type);
        auto* control = dynamic_cast<T*>(made);
        EXPECT_NE(control, nullptr) << type;
        if (control == nullptr) {
            delete made;
            return nullptr;
        }
        EXPECT_TRUE(ReadControl(*control, record));
        form->addControl(control);
        return control;
    }
    int Button(QX::KGL::Control& c, int32_t x, int32_t y, int32_t action, int32_t button = 1,
               int32_t modifiers = 0) {
        QX::UIA::MouseButtonEvent e{x, y, modifiers, button, action};
        return c.processEvent(QX::UIA::kEventMouseButton, &e);
    }
    int Move(QX::KGL::Control& c, int32_t x, int32_t y, int32_t modifiers = 0) {
        QX::UIA::MouseMoveEvent e{x, y, modifiers};
        return c.processEvent(QX::UIA::kEventMouseMove, &e);
    }
    int Wheel(QX::KGL::Control& c, int32_t delta, int32_t modifiers = 0) {
        QX::UIA::MouseWheelEvent e{0, 0, modifiers, delta};
        return c.processEvent(QX::UIA::kEventMouseWheel, &e);
    }
    int Key(QX::KGL::Control& c, int32_t keyValue) {
        QX::UIA::KeyEvent e{keyValue, -1, true};
        return c.processEvent(QX::UIA::kEventKeyDown, &e);
    }
    // The form painted whole into a fresh picture of its size.
    QX::UIA::Picture Paint() {
        QX::UIA::Picture picture;
        picture.create(300, 200);
        picture.fill(0xff000000u);
        form->paint(picture, QX::GP::Region(QX::KGL::Rect{0, 0, 300, 200}));
        return picture;
    }

    MemoryResources res;
    RecordingContainer container;
    std::unique_ptr<QX::KGL::Form> form;
};

} // namespace kgltest
