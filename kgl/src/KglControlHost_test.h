// Test support for the form library's entry and list controls: a started library with a form over
// in-memory resources (font 1: every glyph 2 pixels wide, 'W' 6, 4 high, on picture 101), a
// listener that records the notifications, and event feeders.
#pragma once

#include "Clipboard_KGL.h"
#include "KglTestControls_test.h"
#include "KglTestResources_test.h"
#include "ResourceStream_KGL.h"
#include "Streams/MemoryStorage_GP.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace kglcontrols {

using kgltest::Bytes;
using kgltest::Writer;

struct Notice {
    int32_t id;
    int32_t code;
};

// Records every notification but the keyboard-focus changes of clicks; the handler, when set, sees
// it too and gives the answer.
class Recorder : public QX::KGL::ControlListener {
public:
    bool controlChanged(int32_t controlId, int32_t code, void* data) override {
        if (code == QX::KGL::kNotifyFocusChanged) return false;
        notices.push_back({controlId, code});
        return onNotice ? onNotice(controlId, code, data) : false;
    }
    std::vector<int32_t> codes() const {
        std::vector<int32_t> out;
        for (const Notice& n : notices)
            out.push_back(n.code);
        return out;
    }
    int count(int32_t code) const {
        int n = 0;
        for (const Notice& notice : notices)
            n += notice.code == code ? 1 : 0;
        return n;
    }
    std::vector<Notice> notices;
    std::function<bool(int32_t, int32_t, void*)> onNotice;
};

struct ControlHost : kgltest::KglStarted {
    void SetUp() override {
        KglStarted::SetUp();
        res.put("PICTURE", 101,
                kgltest::TgaBytes(kgltest::ProportionalStrip(kgltest::Widths({{'W', 6}}), 4)));
        res.put("FNT", 1, kgltest::FontRecord(101));
        ASSERT_TRUE(res.open(0, 0));
        form = std::make_unique<QX::KGL::Form>();
        form->setResourceManager(&res);
        form->setContainer(&container);
        form->setSize({400, 300});
        form->updateAppearance();
        picture.create(400, 300);
        picture.fill(0xff000000u);
    }
    void TearDown() override {
        form.reset();
        res.close();
        KglStarted::TearDown();
    }
    // The control into the form (which attaches it), listened to.
    template <class T> T* add(T* control, int32_t id, QX::KGL::Rect rect) {
        control->setId(id);
        control->layout(rect);
        form->addControl(control);
        control->addListener(&recorder);
        return control;
    }
    int button(QX::KGL::Control* c, int32_t x, int32_t y, int32_t action, int32_t modifiers = 0,
               int32_t which = 1) {
        QX::UIA::MouseButtonEvent e{x, y, modifiers, which, action};
        return c->handleEvent(QX::UIA::kEventMouseButton, &e);
    }
    int move(QX::KGL::Control* c, int32_t x, int32_t y, int32_t modifiers = 0) {
        QX::UIA::MouseMoveEvent e{x, y, modifiers};
        return c->handleEvent(QX::UIA::kEventMouseMove, &e);
    }
    int key(QX::KGL::Control* c, int32_t keyValue, bool first = true) {
        QX::UIA::KeyEvent e{keyValue, keyValue & 0xffff, first};
        return c->handleEvent(QX::UIA::kEventKeyDown, &e);
    }
    void type(QX::KGL::Control* c, const std::string& text) {
        for (char ch : text) {
            QX::UIA::CharEvent e{ch};
            c->handleEvent(QX::UIA::kEventChar, &e);
        }
    }
    void draw(QX::KGL::Control* c) {
        picture.fill(0xff000000u);
        picture.resetClip();
        c->paint(picture, QX::GP::Region(c->getRect()));
    }
    // The glyph code drawn at the pixel, or -1 where no glyph is.
    int glyphAt(int32_t x, int32_t y) const {
        const uint32_t p = picture.getPixel(x, y);
        if ((p & 0xff000000u) != 0xff000000u || p == 0xff000000u) return -1;
        return static_cast<int>((p >> 16) & 0xff);
    }
    // The glyph codes of row y from x0 to x1 in order, one per glyph column 0.
    std::string glyphs(int32_t y, int32_t x0, int32_t x1) const {
        std::string out;
        for (int32_t x = x0; x < x1; ++x) {
            const uint32_t p = picture.getPixel(x, y);
            if ((p & 0xff000000u) == 0xff000000u && p != 0xff000000u && ((p >> 8) & 0xff) == 0 &&
                (p & 0xff) == 0 && ((p >> 16) & 0xff) >= 32)
                out.push_back(static_cast<char>((p >> 16) & 0xff));
        }
        return out;
    }
    // The control's record written and read back into a new control of the same type.
    static Bytes RecordOf(QX::KGL::Control& control) {
        QX::GP::MemoryStorage storage;
        storage.create(QX::GP::kModeReadWrite, 0, 4096);
        QX::GP::Stream stream(&storage);
        EXPECT_TRUE(control.write(stream));
        const auto* block = static_cast<const uint8_t*>(storage.getBlock());
        return Bytes(block, block + storage.getPosition());
    }

    kgltest::MemoryResources res;
    kgltest::RecordingContainer container;
    std::unique_ptr<QX::KGL::Form> form;
    Recorder recorder;
    QX::UIA::Picture picture;
};

// A text panel item record (version 2): colour background, font, alignments, text and margins.
inline Writer& ItemRecord(Writer& w, int32_t font, const std::string& text, int32_t horizontal = 0,
                          int32_t margin = 1) {
    w.i32(2).i32(1).i32(1).i32(static_cast<int32_t>(0xff203040u)).i32(1).i32(0);
    w.i32(1).i32(1).i32(font).i32(horizontal).i32(0).str(text);
    return w.i32(margin).i32(margin).i32(margin).i32(margin);
}

// Reads the bytes into the control; true when its read succeeded.
inline bool ReadRecord(QX::KGL::Control& control, const Bytes& bytes) {
    QX::KGL::ByteStream stream(bytes);
    return control.read(stream);
}

} // namespace kglcontrols
