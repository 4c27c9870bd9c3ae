// TessornKGLControl<B>: binds a view class B (TessornKGLControlBase or a class derived from it) to
// a plain form-library control. The control hands every event straight to the view and paints
// through the view's Paint; the control's own paint follows (it draws the focus). A notification
// marks the control for repainting (code 0: every redraw flag) before the view takes it; the view
// takes no part in the form's tab order.
#pragma once

#include "Control_KGL.h"
#include "TessornKGLControlBase.h"

#include <utility>

template <class B> class TessornKGLControl : public B, public QX::KGL::Control {
public:
    template <class... Args> explicit TessornKGLControl(Args&&... args) : B(std::forward<Args>(args)...) {}
    ~TessornKGLControl() override = default;

    QX::KGL::Control& GetControl() override { return *this; }
    void MoveTo(const TPoint& position) override { B::MoveTo(position); }
    void SetSize(const TPoint& size) override { B::SetSize(size); }
    void SetRect(const TArea& rect) override { B::SetRect(rect); }
    int32_t Notify(int32_t code) override {
        QX::KGL::Control::invalidate(code == 0 ? ~0u : static_cast<uint32_t>(code));
        return B::Notify(code);
    }
    int32_t getTabIndex(int32_t /*part*/) const override { return -1; }
    // The control forgets its form, then the view detaches.
    void Detach() override {
        QX::KGL::Control::detach();
        B::Detach();
    }

    int handleEvent(int code, void* record) override {
        return static_cast<int>(this->HandleUiEvent(code, record));
    }
    bool paint(QX::UIA::Picture& picture, const QX::GP::Region& clip) override {
        const bool drew = this->Paint(picture, clip);
        if (drew || !clip.extents().isEmpty()) QX::KGL::Control::paint(picture, clip);
        return drew;
    }
};
