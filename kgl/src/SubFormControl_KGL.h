// The "SubForm" control: a whole form inside another form's control rectangle. The hosted form is
// made by a registered form class name (or is a plain form) and loaded from an FRM resource id. As
// the hosted form's container the control passes its requests (redraw, focus, capture, cursor,
// coordinates) on to the parent form, shifted by the control's position.
#pragma once

#include "Control_KGL.h"
#include "FormContainer_KGL.h"
#include "Form_KGL.h"

#include <string>

namespace QX::KGL {

class SubFormControl : public Control, public FormContainer {
public:
    static const char* Name() { return "SubForm"; }
    static Control* Create() { return new SubFormControl; }

    SubFormControl() = default;
    // Deletes the hosted form, then the container part.
    ~SubFormControl() override;

    // One event entry for both bases.
    int processEvent(int code, void* record) override { return handleEvent(code, record); }
    // Mouse and drag events in the hosted form's coordinates; the rest passed to the hosted form.
    int handleEvent(int code, void* record) override;
    void layout(const Rect& rect) override;
    bool isTransparent() const override;
    bool getOpaqueRegion(QX::GP::Region& out) const override;
    bool getDirtyRegion(QX::GP::Region& out, uint32_t flags) const override;
    void validate() override;
    // Makes and loads the hosted form once the parent form has a resource manager.
    void attach(Form* form) override;
    void detach() override;
    void update() override;
    bool paint(QX::UIA::Picture& picture, const QX::GP::Region& clip) override;
    // Version 1: the class name and the resource id.
    bool read(QX::GP::Stream& stream) override;
    bool write(QX::GP::Stream& stream) override;
    FormContainer* getSubFormContainer() override { return this; }
    // The registered form class of the class name (a plain form when none is registered); null for
    // an empty class name.
    virtual Form* createHostedForm();

    // A new resource id replaces a hosted form by a freshly loaded one.
    void setSubForm(int32_t resourceId);
    void setClassName(const std::string& name) { mClassName = name; }
    Form* getHostedForm() const { return mHosted; }
    int32_t getSubFormId() const { return mResourceId; }
    const std::string& getClassName() const { return mClassName; }

    // As the hosted form's container.
    void onControlVisibilityChanged(Control* control) override;
    void onControlEnabledChanged(Control* control) override;
    void setFocus(Control* control, Form* form, bool on) override;
    void setKeyTarget(Control* target, bool on) override;
    void requestUpdate() override;
    bool captureMouse(Form* form) override;
    bool releaseMouse() override;
    void setCursor(Form* form, void* cursor) override;
    void resetCursor() override;
    void formRectToContainer(Form* form, Rect& rect) override;
    void formPointToContainer(Form* form, TPoint& point) override;
    void containerPointToForm(Form* form, TPoint& point) override;
    bool formRectToScreen(Form* form, Rect& rect) override;
    bool formRectToWindow(Form* form, Rect& rect) override;
    bool formPointToScreen(Form* form, TPoint& point) override;
    bool formPointToWindow(Form* form, TPoint& point) override;
    Control* controlAt(int32_t x, int32_t y, int32_t* tabIndexOut) override;
    Control* controlByTabIndex(int32_t index) override;

private:
    // Links the container under the parent form's container.
    void linkContainer();

    Form* mHosted = nullptr;
    int32_t mResourceId = 0;
    std::string mClassName;
};

} // namespace QX::KGL
