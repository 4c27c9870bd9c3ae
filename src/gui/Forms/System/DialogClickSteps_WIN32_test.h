// The GUI tests' click on a control of a form shown in a form dialog, as steps of the dialog's modal
// loop (GuiTest_WIN32.h): point at the control's middle once the dialog's content is shown, press,
// release.
#pragma once

#include "Dialog_KGL_WIN32.h"
#include "Form_KGL.h"
#include "FormManager_KGL.h"
#include "GuiTest_WIN32.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tessorn::testing::gui {

inline void AddClickSteps(std::vector<std::function<bool()>>& steps, QX::KGL::Dialog& dialog,
                          std::function<QX::KGL::Form*()> form, std::int32_t id) {
    steps.push_back([&dialog, form, id] {
        HWND content = static_cast<HWND>(dialog.getContent().getHandle());
        if (content == nullptr || !IsWindowVisible(content) || form() == nullptr) return false;
        QX::KGL::Rect r = form()->getControl(id)->getRect();
        dialog.getFormManager()->formRectToWindow(form(), r);
        return pointClient(content, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    });
    steps.push_back([] { return sendLeftButton(true); });
    steps.push_back([] { return sendLeftButton(false); });
}

} // namespace tessorn::testing::gui
