// What a form asks of the container that hosts it: keyboard focus and key target, mouse capture,
// cursor, repaint requests, size changes and coordinate conversions. A form without a container
// asks nothing. The base answers nothing and converts nothing; the form manager of a window and
// the sub-form control's container implement it.
#pragma once

#include "Items_KGL.h"
#include "TArea.h"

#include <cstdint>

namespace QX::KGL {

class Control;
class Form;

class FormContainer {
public:
    FormContainer() = default;
    virtual ~FormContainer() = default;
    FormContainer(const FormContainer&) = delete;
    FormContainer& operator=(const FormContainer&) = delete;

    virtual void setFocus(Control* /*control*/, Form* /*form*/, bool /*on*/) {}
    virtual void setKeyTarget(Control* /*control*/, bool /*on*/) {}
    virtual void captureMouse(Form* /*form*/) {}
    virtual void releaseMouse() {}
    virtual void setCursor(Form* /*form*/, void* /*cursor*/) {}
    virtual void resetCursor() {}
    virtual void onControlEnabledChanged(Control* /*control*/) {}
    virtual void onControlVisibilityChanged(Control* /*control*/) {}
    virtual void requestUpdate() {}
    virtual void formSizeChanged(Form* /*form*/) {}
    virtual void formPointToScreen(Form* /*form*/, TPoint& /*point*/) {}
    virtual void formPointToWindow(Form* /*form*/, TPoint& /*point*/) {}
    virtual void formRectToScreen(Form* /*form*/, Rect& /*rect*/) {}
    virtual void formRectToWindow(Form* /*form*/, Rect& /*rect*/) {}
    // The enabled control with a tab index under the point in one of the hosted forms.
    virtual Control* controlAt(int32_t /*x*/, int32_t /*y*/, int32_t* /*tabIndexOut*/) { return nullptr; }
    virtual Control* controlByTabIndex(int32_t /*index*/) { return nullptr; }
};

} // namespace QX::KGL
