// A container of forms: a list of up to 64 forms, each at a rectangle in the container's
// coordinates. It adds, removes, shows and hides forms, keeps their rectangles in step with their
// sizes, routes events to them (mouse events to the form under the pointer or holding the capture,
// keys to the first form that takes them, commands to all), converts coordinates between a form and
// the container and answers what its forms ask of their surroundings. The form manager of a window,
// the stacked form and the sub-form control build on it.
#pragma once

#include "Items_KGL.h"
#include "TArea.h"

#include <array>
#include <cstdint>

namespace QX::UIA {
class Picture;
}

namespace QX::KGL {

class Control;
class Form;
class ManagerContainer;

// A picture's origin and clip, put back by restore.
struct PictureDrawState {
    explicit PictureDrawState(const QX::UIA::Picture& picture);
    void restore(QX::UIA::Picture& picture) const;
    int32_t originX, originY;
    bool clipping;
    Rect clip;
};

class FormContainer {
public:
    static constexpr int kMaxForms = 64;

    FormContainer() = default;
    // Removes all forms (deleting them only when the container owns its forms).
    virtual ~FormContainer();
    FormContainer(const FormContainer&) = delete;
    FormContainer& operator=(const FormContainer&) = delete;

    virtual void setParent(FormContainer* parent) { mParent = parent; }
    virtual int processEvent(int code, void* record) { return handleEvent(code, record); }
    // The new entry count; -1, adding nothing, when the list is full or the form is in it already.
    virtual int addForm(Form* form, int32_t left, int32_t top, int32_t right, int32_t bottom, bool enabled);
    // Below the lowest enabled form, at its own size.
    virtual int appendForm(Form* form, bool enabled);
    // Loads the FRM resource of the id into the form first; the rectangle overrides its size.
    virtual int addFormFromResource(Form* form, int32_t frmId, int32_t left, int32_t top, int32_t right,
                                    int32_t bottom, bool enabled);
    virtual int appendFormFromResource(Form* form, int32_t frmId, bool enabled);
    // Hides an enabled form first; the form forgets its appearance and is deleted when the
    // container owns its forms.
    virtual void removeForm(Form* form);
    virtual void removeAllForms();
    // Re-layout after a change of the list, a size or an enabled state (the base redraws all).
    virtual void formsChanged(Form* form) { redrawForms(form); }
    virtual void setFormVisible(Form* form, bool enabled);
    virtual void switchForms(Form* formToDisable, Form* formToEnable);
    virtual void setFormSize(Form* form, int32_t width, int32_t height);
    virtual void onControlVisibilityChanged(Control* /*control*/) {}
    virtual void onControlEnabledChanged(Control* /*control*/) {}
    virtual void setFocus(Control* /*control*/, Form* /*form*/, bool /*on*/) {}
    virtual void setKeyTarget(Control* /*control*/, bool /*on*/) {}
    virtual void requestUpdate() {}
    // True when the holder changed (the previous holder released first).
    virtual bool captureMouse(Form* form);
    // True when there was a holder; it is told to drop its grab.
    virtual bool releaseMouse();
    virtual void setCursor(Form* form, void* /*cursor*/) { mCursorForm = form; }
    virtual void resetCursor() { mCursorForm = nullptr; }
    virtual void releaseKeyTarget();
    // The entry follows the form's size; the form updates its controls.
    virtual void formSizeChanged(Form* form);
    virtual void redrawForms(Form* form);
    virtual void tick(void* record);
    virtual void formRectToContainer(Form* form, Rect& rect);
    virtual void formPointToContainer(Form* form, TPoint& point);
    virtual void containerPointToForm(Form* form, TPoint& point);
    virtual bool formRectToScreen(Form* /*form*/, Rect& /*rect*/) { return false; }
    virtual bool formRectToWindow(Form* /*form*/, Rect& /*rect*/) { return false; }
    virtual bool formPointToScreen(Form* /*form*/, TPoint& /*point*/) { return false; }
    virtual bool formPointToWindow(Form* /*form*/, TPoint& /*point*/) { return false; }
    // The parent's host; null without a parent.
    virtual ManagerContainer* getHost();
    // The control with a tab index at the point, in the form there; its tab index through the out.
    virtual Control* controlAt(int32_t x, int32_t y, int32_t* tabIndexOut);
    // The first control with the index in the enabled forms, in list order; -1 finds nothing.
    virtual Control* controlByTabIndex(int32_t index);
    virtual int handleEvent(int code, void* record);
    virtual bool handleMouseEvent(int code, void* record);

    Form* getForm(int index) const;
    int getFormCount() const { return mCount; }
    // The first enabled form whose non-empty rectangle holds the point.
    Form* formAt(const TPoint& point) const;
    // The largest right and bottom edges of the enabled forms.
    TPoint getMaxFormSize() const;
    void setFormPosition(Form* form, const TPoint& point);
    bool broadcastEvent(int code, void* record, bool stopAtFirst);
    // Gives a form without resource manager the host's.
    void ensureResourceManager(Form* form);
    // The form's rectangle in the container; false when the form is not in the list.
    bool getFormRect(const Form* form, Rect& rect) const;
    void setOwnsForms(bool owns) { mOwnsForms = owns; }
    bool ownsForms() const { return mOwnsForms; }
    FormContainer* getParent() const { return mParent; }
    Form* getCaptureForm() const { return mCaptureForm; }
    Form* getHoveredForm() const { return mHoveredForm; }
    Form* getCursorForm() const { return mCursorForm; }

protected:
    struct Entry {
        Form* form = nullptr;
        Rect rect;
    };
    int indexOf(const Form* form) const;
    // Forgets the form as capture, hovered and cursor form.
    void forgetForm(const Form* form);

    FormContainer* mParent = nullptr;
    std::array<Entry, kMaxForms> mEntries{};
    int mCount = 0;
    bool mOwnsForms = false;
    int32_t mTickBusy = 0;
    int32_t mSuspend = 0;
    Form* mCaptureForm = nullptr;
    Form* mHoveredForm = nullptr;
    Form* mCursorForm = nullptr;
};

} // namespace QX::KGL
