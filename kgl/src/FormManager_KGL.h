// The form manager of a window: the form container that shows its forms in one window. It stacks
// the forms one below the other, owns the window's back-buffer picture as large as the forms, paints
// what changed into it and invalidates exactly those parts of the window; it routes the window's
// events to the forms and keeps the window's keyboard focus, key target, mouse capture and cursor.
// Popups lie in an overlay form above all forms.
#pragma once

#include "FormContainer_KGL.h"
#include "Form_KGL.h"
#include "Picture_UIA.h"

#include <cstdint>

namespace QX::UIA {
class DeviceContext;
class WindowBase;
} // namespace QX::UIA

namespace QX::KGL {

class ManagerContainer;

class FormManager : public FormContainer {
public:
    static constexpr int32_t kMaxRectCount = 200;

    // Empty, auto-sizing, without host; the overlay form disabled, without background, drawing
    // mode 0.
    FormManager();
    // Removes the forms while the manager is whole.
    ~FormManager() override;

    // Mouse and key events go to an enabled overlay first; the rest to processWindowEvent.
    int processEvent(int code, void* record) override;
    void removeForm(Form* form) override;
    void removeAllForms() override;
    // Stacks the forms, sizes the picture and (auto-sizing) the window's client area to them.
    void formsChanged(Form* form) override;
    void onControlVisibilityChanged(Control* control) override;
    void onControlEnabledChanged(Control* control) override;
    void setFocus(Control* control, Form* form, bool on) override;
    void setKeyTarget(Control* target, bool on) override;
    bool captureMouse(Form* form) override;
    bool releaseMouse() override;
    void setCursor(Form* form, void* cursor) override;
    void resetCursor() override;
    void releaseKeyTarget() override;
    // Moves the enabled forms from the given one (null: the first) to x = 0 below each other.
    virtual void stackForms(Form* form);
    // Ticks the overlay and the forms, then paints what changed.
    void tick(void* record) override;
    bool formRectToScreen(Form* form, Rect& rect) override;
    bool formRectToWindow(Form* form, Rect& rect) override;
    bool formPointToScreen(Form* form, TPoint& point) override;
    bool formPointToWindow(Form* form, TPoint& point) override;
    ManagerContainer* getHost() override { return mHost; }
    // The host window's events (and those the overlay left): the key target, focus and capture
    // changes, then the forms. A tool window's manager overrides it (creation, close request).
    virtual int processWindowEvent(int code, void* record);
    // Called after the picture was copied to the screen.
    virtual void afterPaint(void* /*record*/, QX::UIA::DeviceContext* /*deviceContext*/) {}
    // Shows the control in the overlay form (window coordinates), replacing a shown popup.
    virtual bool showPopup(Control* control);
    virtual bool hidePopup();

    // Paints the dirty parts (or everything) of the enabled forms and the overlay into the picture
    // and invalidates them in the window; false, painting nothing, while painting is suspended.
    bool paintForms(QX::UIA::Picture& picture, bool onlyDirty);
    // The host's window; null without a host.
    QX::UIA::WindowBase* getWindow();
    void setFocusControl(Control* control, Form* form);
    void clearFocus();
    void setHost(ManagerContainer* host) { mHost = host; }
    QX::UIA::Picture& getPicture() { return mPicture; }
    void setAutoSize(bool on) { mAutoSize = on; }

    bool isAutoSize() const { return mAutoSize; }
    bool isPaintSuspended() const { return mSuspend > 0; }
    void suspendPaint() { ++mSuspend; }
    void resumePaint() { --mSuspend; }
    Control* getFocusControl() const { return mFocusControl; }
    Form* getFocusForm() const { return mFocusForm; }
    Control* getKeyTarget() const { return mKeyTarget; }
    Form& getOverlay() { return mOverlay; }
    int32_t getPopupId() const { return mPopupId; }

private:
    bool mAutoSize = true;
    int32_t mMaxRectCount = kMaxRectCount;
    ManagerContainer* mHost = nullptr;
    QX::UIA::Picture mPicture;
    bool mLayoutBusy = false;
    Control* mFocusControl = nullptr;
    Form* mFocusForm = nullptr;
    Control* mKeyTarget = nullptr;
    Form mOverlay;
    int32_t mPopupId = 0;
};

} // namespace QX::KGL
