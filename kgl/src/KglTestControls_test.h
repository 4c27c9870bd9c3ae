// Test support of the form library: the started library for a test, and a test control (a coloured
// rectangle that counts its events and draws) registered as "TestRect", with a subtype
// "SpecialRect" and a plug-in alias "testrect.dll".
#pragma once

#include "Control_KGL.h"
#include "Form_KGL.h"
#include "Init_KGL.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace kgltest {

// The library started for the test and stopped after it (the registries emptied).
struct KglStarted : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(QX::KGL::InitKGL(QX::KGL::kKGLVersion, QX::KGL::kKGLBuild)); }
    void TearDown() override { QX::KGL::ExitKGL(); }
};

// A rectangle of one colour. Its record after the base: int32 version 1, uint32 colour. It answers
// the events `handles` names; onEvent, when set, runs first and may answer itself (0 or 1).
class TestRect : public QX::KGL::Control {
public:
    static const char* Name() { return "TestRect"; }
    static QX::KGL::Control* Create() { return new TestRect; }

    int handleEvent(int code, void* record) override {
        events.push_back(code);
        if (onEvent) {
            const int answer = onEvent(code, record);
            if (answer >= 0) return answer;
        }
        const int base = Control::handleEvent(code, record);
        for (int h : handles)
            if (h == code) return 1;
        return base;
    }
    void drawContent(QX::UIA::Picture& picture) override {
        ++draws;
        clips.push_back(picture.getClipRect());
        const QX::KGL::Rect& r = getRect();
        picture.fillArea(r.left, r.top, r.right - r.left, r.bottom - r.top, colour);
    }
    bool read(QX::GP::Stream& stream) override {
        if (!Control::read(stream)) return false;
        const int32_t version = stream.readInt32();
        const uint32_t value = stream.readUInt32();
        if (!stream.isGood() || version != 1) return false;
        colour = value;
        return true;
    }
    bool write(QX::GP::Stream& stream) override {
        if (!Control::write(stream)) return false;
        stream.writeInt32(1);
        stream.writeInt32(static_cast<int32_t>(colour));
        return stream.isGood();
    }
    int count(int code) const {
        int n = 0;
        for (int e : events)
            n += e == code ? 1 : 0;
        return n;
    }

    uint32_t colour = 0xff00ff00u;
    std::vector<int> events;
    std::vector<int> handles;
    std::function<int(int, void*)> onEvent;
    int draws = 0;
    std::vector<QX::KGL::Rect> clips;
};

// The subtype: a test rectangle that knows it was made as "SpecialRect".
class SpecialRect : public TestRect {
public:
    static QX::KGL::Control* Create() { return new SpecialRect; }
};

inline void RegisterTestControls() {
    QX::KGL::RegisterControlType(&TestRect::Name, &TestRect::Create);
    QX::KGL::AddControlFactory("testrect.dll", &TestRect::Create);
}

inline TestRect* NewRect(int32_t id, QX::KGL::Rect rect, int32_t layer = 3, bool opaque = false) {
    auto* c = new TestRect;
    c->setId(id);
    c->layout(rect);
    c->setLayer(layer);
    c->setTransparent(!opaque);
    return c;
}

// The ids of the form's controls, bottom first.
inline std::vector<int32_t> Ids(const QX::KGL::Form& form) {
    std::vector<int32_t> ids;
    for (const QX::KGL::Control* c : form.getControls())
        ids.push_back(c->getId());
    return ids;
}

// A container that records what the form asks of it.
class RecordingContainer : public QX::KGL::FormContainer {
public:
    void setFocus(QX::KGL::Control* control, QX::KGL::Form*, bool on) override {
        // What a container does: the control takes the keyboard focus from the one that had it; a
        // control that may not have it takes it away.
        focusCalls.push_back({control, on});
        if (focus != nullptr) focus->setKeyFocus(false);
        focus = nullptr;
        if (on && control->isFocusable()) {
            control->setKeyFocus(true);
            focus = control;
        }
    }
    bool captureMouse(QX::KGL::Form*) override {
        ++captures;
        return true;
    }
    bool releaseMouse() override {
        ++releases;
        return true;
    }
    void requestUpdate() override { ++updates; }
    QX::KGL::Control* focus = nullptr;
    std::vector<std::pair<QX::KGL::Control*, bool>> focusCalls;
    int captures = 0;
    int releases = 0;
    int updates = 0;
};

} // namespace kgltest
