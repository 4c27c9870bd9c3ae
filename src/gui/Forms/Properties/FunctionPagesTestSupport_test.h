// Support of the function page tests: the form library started with the program's resources, a
// structure whose edits run through its ensemble's undo manager, pages loaded from their forms and
// given a target, and the user's actions on their controls (a click through the form, a value
// entered in a field, an entry chosen from a button menu, a text confirmed).
#pragma once

#include "EditTestSupport_test.h"
#include "Init_KGL.h"
#include "PopupMenu_KGL.h"
#include "PropertiesForm.h"
#include "ResourceManager_KGL.h"
#include "ResourceStream_KGL.h"
#include "SwitchControl_KGL.h"
#include "TextEditControl_KGL.h"
#include "UndoManager.h"
#include "ValueEditControl_KGL.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace functionpagetest {

class PageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QX::KGL::InitKGL(QX::KGL::kKGLVersion, QX::KGL::kKGLBuild));
        started = true;
        if (const char* folder = std::getenv("TESSORN_KGL_RESOURCES")) QX::KGL::SetResourceFolder(folder);
        ASSERT_TRUE(resources.open(0, 0));
        s = std::make_unique<edittest::EditStructure>();
    }
    void TearDown() override {
        s.reset();
        resources.close();
        if (started) QX::KGL::ExitKGL();
    }

    // The page loaded from its form (its first appearance update wires it), given the target.
    template <class F> std::unique_ptr<F> Load(TSModul* target, int32_t frm = F::kFormId) {
        auto form = std::make_unique<F>();
        form->setResourceManager(&resources);
        EXPECT_TRUE(form->loadFromResource(frm)) << frm;
        EXPECT_EQ(form->getReadError(), "") << frm;
        form->SetTarget(target, 0);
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
    // A value entered: the field's own notification, final unless a drag step.
    static void Enter(QX::KGL::Form& form, int32_t id, float value, bool final = true) {
        auto* field = dynamic_cast<QX::KGL::ValueEditControl*>(form.getControl(id));
        ASSERT_NE(field, nullptr) << id;
        field->setValue(value, true, QX::UIA::kEventKeyDown, nullptr, final);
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
    // A text typed and confirmed.
    static void Confirm(QX::KGL::Form& form, int32_t id, const std::string& text) {
        auto* field = dynamic_cast<QX::KGL::TextEditControl*>(form.getControl(id));
        ASSERT_NE(field, nullptr) << id;
        field->setTextString(text);
        field->commit(QX::UIA::kEventKeyDown, nullptr);
    }
    static int32_t State(const QX::KGL::Form& form, int32_t id) {
        auto* control = dynamic_cast<QX::KGL::SwitchControl*>(form.getControl(id));
        return control != nullptr ? control->getValue() : -1;
    }
    static float Value(const QX::KGL::Form& form, int32_t id) {
        auto* field = dynamic_cast<QX::KGL::ValueEditControl*>(form.getControl(id));
        return field != nullptr ? field->getValue() : -12345.0f;
    }
    static std::string Caption(const QX::KGL::Form& form, int32_t id) {
        auto* control = dynamic_cast<QX::KGL::SwitchControl*>(form.getControl(id));
        return control != nullptr ? control->getItem().getText() : std::string("(none)");
    }

    int Steps() { return s->undo().GetStepCount(); }
    std::string LastStep() { return s->undo().GetUndoName(); }
    UndoManager& Undo() { return s->undo(); }

    bool started = false;
    QX::KGL::ResourceManager resources;
    std::unique_ptr<edittest::EditStructure> s;
};

} // namespace functionpagetest
