// A form that shows one of several pages (sub-forms of one size) at a time in its own place. The
// pages live in the stacked form's own page container; what a page asks of its surroundings goes to
// the stacked form's container, in the stacked form's name.
#pragma once

#include "FormContainer_KGL.h"
#include "Form_KGL.h"

namespace QX::KGL {

class StackedForm : public Form, public FormContainer {
public:
    StackedForm() = default;

    // The page container's parent follows the form's container, and the other way round.
    void setContainer(FormContainer* container) override;
    void setParent(FormContainer* parent) override;

    // No controls of its own and no FRM data.
    void addControl(Control* control) override;
    bool loadFromResource(int32_t id) override;
    bool read(QX::GP::Stream& stream) override;
    bool write(QX::GP::Stream& stream) override;
    void setCursor(Control* control, void* cursor) override;

    // One event entry for both bases.
    int processEvent(int code, void* record) override { return handleEvent(code, record); }
    // The current page's event entry; not handled without a page.
    int handleEvent(int code, void* record) override;
    bool handleMouseEvent(int code, void* record) override;
    void setSize(const Size& size) override;
    void setEnabled(bool enabled) override;
    bool isTransparent() const override;
    void clearDirty() override;
    void updateControls() override;
    Control* controlAt(int32_t x, int32_t y, int32_t* tabIndexOut) override;
    Control* controlByTabIndex(int32_t index) override;
    // Also forgets the page that set the cursor, and resets the container's cursor when it was set
    // for this form.
    void resetCursor() override;
    void onControlVisibilityChanged(Control* control) override;
    void onControlEnabledChanged(Control* control) override;
    void setKeyTarget(Control* target, bool on) override;
    bool getDirtyRegion(QX::GP::Region& out) override;
    bool paint(QX::UIA::Picture& picture, const QX::GP::Region& update) override;
    // Shows the page whose form id is the id (when the stacked form is enabled).
    virtual void selectPage(int32_t id);

    int appendForm(Form* page, bool enabled) override;
    void removeForm(Form* page) override;
    void removeAllForms() override;
    void setFormVisible(Form* page, bool enabled) override;
    void setFormSize(Form* /*page*/, int32_t /*width*/, int32_t /*height*/) override {}
    void formSizeChanged(Form* page) override;
    void setFocus(Control* control, Form* page, bool on) override;
    bool captureMouse(Form* page) override;
    bool releaseMouse() override;
    void setCursor(Form* page, void* cursor) override;
    bool formRectToScreen(Form* page, Rect& rect) override;
    bool formRectToWindow(Form* page, Rect& rect) override;
    bool formPointToScreen(Form* page, TPoint& point) override;
    bool formPointToWindow(Form* page, TPoint& point) override;

    Form* getCurrentPage() const { return mCurrent; }
    int32_t getPreviousPageId() const { return mPreviousId; }

private:
    Form* mCurrent = nullptr;
    int32_t mPreviousId = -1;
};

} // namespace QX::KGL
