// TessornKGLSubFormControl<B>: binds a box view class B to a sub-form control of the form
// library. The view is also a child container (its panel controls) and hosts a TessornKGLSubForm
// of form-library controls whose background the view paints. The container's owner operations
// are the box's own geometry, or are passed on to the container that holds the box. A box whose
// HostsChildControls answers true puts the controls of its child views onto the hosted form, each
// under an id of its own, and takes them off again when the child leaves.
#pragma once

#include "SubFormControl_KGL.h"
#include "TessornKGLControlBase.h"
#include "TessornKGLControlContainer.h"
#include "TessornKGLSubForm.h"

#include <cstdint>
#include <map>
#include <utility>

template <class B>
class TessornKGLSubFormControl : public B, public TessornKGLControlContainer, public QX::KGL::SubFormControl {
public:
    template <class... Args>
    explicit TessornKGLSubFormControl(Args&&... args) : B(std::forward<Args>(args)...) {
        setClassName(TessornKGLSubForm::kTypeName);
        this->SetBox(true);
    }
    ~TessornKGLSubFormControl() override {
        if (TessornKGLSubForm* hosted = HostedSubForm()) hosted->SetPainter(nullptr);
    }

    QX::KGL::Control& GetControl() override { return *this; }
    TessornKGLControlContainer* AsContainer() override { return this; }
    // The hosted form takes the size first.
    void SetSize(const TPoint& size) override {
        if (QX::KGL::Form* hosted = getHostedForm()) hosted->setSize({size.x, size.y});
        B::SetSize(size);
    }
    int32_t Notify(int32_t code) override {
        invalidate(static_cast<uint32_t>(code));
        return B::Notify(code);
    }
    void Detach() override {
        if (TessornKGLSubForm* hosted = HostedSubForm()) hosted->SetPainter(nullptr);
        mChildIds.clear();
        QX::KGL::SubFormControl::detach();
        B::Detach();
    }

    // Whether the child views' controls go onto the hosted form (the panel boxes); false: the
    // container only lists them.
    virtual bool HostsChildControls() const { return false; }
    void AddChild(TessornKGLControlBase* view, bool redraw) override {
        TessornKGLControlContainer::AddChild(view, redraw);
        QX::KGL::Form* hosted = getHostedForm();
        if (!HostsChildControls() || hosted == nullptr) return;
        const int32_t id = mNextChildId++;
        mChildIds[view] = id;
        view->GetControl().setId(id);
        hosted->addControl(&view->GetControl());
    }
    void RemoveChild(TessornKGLControlBase* view, bool redraw) override {
        TessornKGLControlContainer::RemoveChild(view, redraw);
        const auto found = mChildIds.find(view);
        if (found == mChildIds.end()) return;
        if (QX::KGL::Form* hosted = getHostedForm()) hosted->removeControlById(found->second);
        mChildIds.erase(found);
    }

    // The hosted form is made by its registered name; the view paints its background.
    void attach(QX::KGL::Form* form) override {
        QX::KGL::SubFormControl::attach(form);
        if (QX::KGL::Form* hosted = getHostedForm()) hosted->setMinimumSize(true, {10, 10});
        if (TessornKGLSubForm* hosted = HostedSubForm()) hosted->SetPainter(this);
    }
    // The hosted controls first; what they leave goes to the view.
    int handleEvent(int code, void* record) override {
        const int answer = QX::KGL::SubFormControl::handleEvent(code, record);
        if (answer != 0) return answer;
        return static_cast<int>(this->HandleUiEvent(code, record));
    }

    // Owner operations of the container.
    void GetOrigin(TPoint& out) const override { out = this->GetPosition(); }
    void GetExtent(TPoint& out) const override { out = this->GetSize(); }
    void GetArea(TArea& out) const override { out = this->GetRect(); }
    void GetFormPosition(TPoint& out) const override {
        out = TPoint();
        QX::KGL::Rect rect;
        if (QX::KGL::Form* hosted = getHostedForm(); hosted != nullptr && getFormRect(hosted, rect))
            out = TPoint(rect.left, rect.top);
    }
    void SetFormPosition(const TPoint& position) override {
        if (QX::KGL::Form* hosted = getHostedForm()) setFormPosition(hosted, position);
    }
    void BoxMoveTo(const TPoint& position) override { this->MoveTo(position); }
    void BoxSetSize(const TPoint& size) override { this->SetSize(size); }
    void BoxSetRect(const TArea& rect) override { this->SetRect(rect); }
    void BoxNotify(int32_t code) override { this->Notify(code); }
    void MoveSelection(const TPoint& delta, bool snap) override {
        if (TessornKGLControlContainer* outer = this->GetContainer()) outer->MoveSelection(delta, snap);
    }
    void EndDrag() override {
        if (TessornKGLControlContainer* outer = this->GetContainer()) outer->EndDrag();
    }
    void OfferHoverView(TessornKGLControlBase* view) override {
        if (TessornKGLControlContainer* outer = this->GetContainer()) outer->OfferHoverView(view);
    }
    void ReleaseHoverView() override {
        if (TessornKGLControlContainer* outer = this->GetContainer()) outer->ReleaseHoverView();
    }
    void SetBackgroundClick(bool background) override {
        if (TessornKGLControlContainer* outer = this->GetContainer()) outer->SetBackgroundClick(background);
    }
    void SetPendingDelete(bool pending) override {
        if (TessornKGLControlContainer* outer = this->GetContainer()) outer->SetPendingDelete(pending);
    }
    // Non-negative points are moved into the outer container's coordinates.
    int32_t ShowMenu(QX::UIA::HPopupMenu* menu, TessornCmdHandler* handler, int32_t x, int32_t y) override {
        return InOuter(x, y, 0, [&](TessornKGLControlContainer& outer, int32_t ox, int32_t oy) {
            return outer.ShowMenu(menu, handler, ox, oy);
        });
    }
    int32_t ShowFormMenu(QX::KGL::PopupMenu* menu, TessornCmdHandler* handler, int32_t x,
                         int32_t y) override {
        return InOuter(x, y, -1, [&](TessornKGLControlContainer& outer, int32_t ox, int32_t oy) {
            return outer.ShowFormMenu(menu, handler, ox, oy);
        });
    }
    int32_t ShowMenuTree(const std::vector<ViewMenuLine>& lines, TessornCmdHandler* handler, int32_t x,
                         int32_t y) override {
        return InOuter(x, y, -1, [&](TessornKGLControlContainer& outer, int32_t ox, int32_t oy) {
            return outer.ShowMenuTree(lines, handler, ox, oy);
        });
    }
    void RequestLayout() override {
        QX::KGL::SubFormControl::layout(getRect());
        if (TessornKGLControlContainer* outer = this->GetContainer()) outer->RequestLayout();
    }

    TessornKGLSubForm* HostedSubForm() const { return dynamic_cast<TessornKGLSubForm*>(getHostedForm()); }
    void* GetUserWord() const { return mpUserWord; }
    void SetUserWord(void* word) { mpUserWord = word; }

private:
    // The outer container's answer to a menu shown at the point in its coordinates (a negative
    // point stays: at the pointer); without an outer container, none.
    template <class Show> int32_t InOuter(int32_t x, int32_t y, int32_t none, Show show) {
        TessornKGLControlContainer* outer = this->GetContainer();
        if (outer == nullptr) return none;
        const TPoint at = this->GetPosition();
        if (x >= 0 && y >= 0) {
            x += at.x;
            y += at.y;
        }
        return show(*outer, x, y);
    }

    void* mpUserWord = nullptr;
    // The ids of the child controls on the hosted form.
    std::map<TessornKGLControlBase*, int32_t> mChildIds;
    int32_t mNextChildId = 1;
};
