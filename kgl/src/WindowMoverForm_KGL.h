// A form that moves its window when the user drags its background: a left press in the drag area
// that no control takes starts the drag (the form holds the mouse), each move shifts the window by
// the pointer's travel on the screen, the release ends it. The small floating bars (player,
// recorder) and the properties window's header are such forms.
//
// WindowMoverFormImpl<Base> puts the mover over any form class (Form by default); the drag logic
// itself is WindowMover's, one for every such form.
#pragma once

#include "Form_KGL.h"

namespace QX::KGL {

// The drag state of one form and its handling of the form's mouse events.
class WindowMover {
public:
    // A mouse event that the form's controls left: a press in the drag area starts a drag, a move
    // while dragging moves the form's window, the release ends it. 1 when the event was the drag's.
    int handleEvent(Form& form, int code, void* record);

    bool isDragging() const { return mDragging; }
    const Rect& getDragArea() const { return mDragArea; }
    void setDragArea(const Rect& area) { mDragArea = area; }

private:
    bool mDragging = false;
    Rect mDragArea{0, 0, 0, 0};
    int32_t mLastX = 0;
    int32_t mLastY = 0;
};

template <class BaseForm = Form> class WindowMoverFormImpl : public BaseForm {
public:
    // The controls first: a press on a switch never moves the window.
    int handleEvent(int code, void* record) override {
        if (const int handled = BaseForm::handleEvent(code, record); handled != 0) return handled;
        return mMover.handleEvent(*this, code, record);
    }
    // The base's appearance update; the drag area becomes the whole form.
    void updateAppearance() override {
        BaseForm::updateAppearance();
        const Size size = BaseForm::getSize();
        mMover.setDragArea(Rect{0, 0, size.width, size.height});
    }

    bool isDragging() const { return mMover.isDragging(); }
    // Where a press starts a drag: the whole form, set again at every appearance update.
    const Rect& getDragArea() const { return mMover.getDragArea(); }

protected:
    // A form that drags by a part of itself sets it after its appearance update.
    void setDragArea(const Rect& area) { mMover.setDragArea(area); }

private:
    WindowMover mMover;
};

} // namespace QX::KGL
