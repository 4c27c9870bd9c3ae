// Support of the sub-form tests: the form library started with the program's resources, a
// structure whose edits run through its ensemble's undo manager, sub-forms loaded from their FRM
// resources and given a target, and the user's actions on their controls (a click through the
// form, a value typed into a field, an entry chosen from a button menu).
#pragma once

#include "EditTestSupport_test.h"
#include "Init_KGL.h"
#include "PopupMenu_KGL.h"
#include "PropertiesForm.h"
#include "ResourceManager_KGL.h"
#include "ResourceStream_KGL.h"
#include "SwitchControl_KGL.h"
#include "TOSCPortManager.h"
#include "TextEditControl_KGL.h"
#include "ValueEditControl_KGL.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace subformtest {

// A network that is open and keeps every message queued to it.
class RecordingNetwork : public IOscNetwork {
public:
    struct Sent {
        std::string address;
        std::vector<float> values;
    };
    bool Open(uint16_t) override { return open = true; }
    void Close() override { open = false; }
    bool IsOpen() const override { return open; }
    uint32_t LocalAddress() const override { return 0x7f000001u; }
    bool Resolve(const char*, int, OscPeerAddress&) override { return false; }
    int32_t QueueValues(int32_t, const OscPeerAddress&, const char* address, double, int32_t count,
                        const float* values) override {
        sent->push_back({address, std::vector<float>(values, values + count)});
        return 1;
    }
    void QueuePings() override {}
    void SetClockState(int32_t) override {}
    double ClockSpeed() const override { return 1.0; }
    uint64_t TimeTagOrNow(double) const override { return 1; }
    void Tick(uint32_t, double) override {}
    void DeliverFrame(uint32_t, double) override {}
    void ShowPendingNotices() override {}
    void AddEnsembleListener(TEnsCom*) override {}
    void RemoveEnsembleListener(TEnsCom*) override {}

    bool open = true;
    std::vector<Sent>* sent = nullptr;
};

class SubFormTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(QX::KGL::InitKGL(QX::KGL::kKGLVersion, QX::KGL::kKGLBuild));
        started = true;
        if (const char* folder = std::getenv("TESSORN_KGL_RESOURCES")) QX::KGL::SetResourceFolder(folder);
        // The picture and font indexes, as the program opens them: the switches' strips have frames.
        ASSERT_TRUE(resources.open(1, 1));
    }
    void TearDown() override {
        resources.close();
        if (started) QX::KGL::ExitKGL();
    }

    // The sub-form loaded from its FRM resource (its first appearance update wires it) and given
    // the target and selector.
    template <class F>
    std::unique_ptr<F> Load(TSModul* target, int32_t selector = 0, int32_t frm = F::kFormId) {
        auto form = std::make_unique<F>();
        form->setResourceManager(&resources);
        EXPECT_TRUE(form->loadFromResource(frm)) << frm;
        EXPECT_EQ(form->getReadError(), "") << frm;
        form->SetTarget(target, selector);
        return form;
    }

    // A press and release of the left button at the middle of the control, through the form.
    static void Click(QX::KGL::Form& form, int32_t id) {
        QX::KGL::Control* control = form.getControl(id);
        ASSERT_NE(control, nullptr) << id;
        const QX::KGL::Rect r = control->getRect();
        for (int32_t action : {1, 2}) {
            QX::UIA::MouseButtonEvent e{(r.left + r.right) / 2, (r.top + r.bottom) / 2, 0, 1, action};
            form.handleEvent(QX::UIA::kEventMouseButton, &e);
        }
    }
    // A value typed and confirmed: the field's own final notification.
    static void Type(QX::KGL::Form& form, int32_t id, float value) {
        auto* field = dynamic_cast<QX::KGL::ValueEditControl*>(form.getControl(id));
        ASSERT_NE(field, nullptr) << id;
        field->setValue(value, true, QX::UIA::kEventKeyDown, nullptr, true);
    }
    // The entry's choice as the popup menu reports it to its button menu.
    static void Choose(QX::KGL::Form& form, int32_t id, const std::string& text) {
        auto* menu = dynamic_cast<QX::KGL::ButtonMenuControl*>(form.getControl(id));
        ASSERT_NE(menu, nullptr) << id;
        QX::KGL::PopupMenu& popup = menu->getMenu();
        for (int32_t i = 0; i < popup.getItemCount(); ++i)
            if (popup.getItem(i)->text == text) {
                QX::KGL::MenuChoiceRecord choice{QX::UIA::kEventMouseButton, nullptr, i, &popup};
                menu->controlChanged(id, QX::KGL::kNotifyValueChanged, &choice);
                return;
            }
        ADD_FAILURE() << "no entry " << text;
    }
    static int32_t State(const QX::KGL::Form& form, int32_t id) {
        auto* control = dynamic_cast<QX::KGL::SwitchControl*>(form.getControl(id));
        return control != nullptr ? control->getValue() : -1;
    }
    static float Value(const QX::KGL::Form& form, int32_t id) {
        auto* field = dynamic_cast<QX::KGL::ValueEditControl*>(form.getControl(id));
        return field != nullptr ? field->getValue() : -1.0f;
    }
    static std::string FieldText(const QX::KGL::Form& form, int32_t id) {
        auto* field = dynamic_cast<QX::KGL::ValueEditControl*>(form.getControl(id));
        return field != nullptr ? field->getText() : std::string("(none)");
    }

    int Steps() { return s.undo().GetStepCount(); }
    std::string LastStep() { return s.undo().GetUndoName(); }

    bool started = false;
    QX::KGL::ResourceManager resources;
    edittest::EditStructure s;
};

} // namespace subformtest
