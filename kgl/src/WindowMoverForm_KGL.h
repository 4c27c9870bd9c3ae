// A form that moves its window when the user drags its background: a left press that no control
// takes starts the drag (the form holds the mouse), each move shifts the window by the pointer's
// travel on the screen, the release ends it. The small floating bars (player, recorder) are such
// forms.
#pragma once

#include "Form_KGL.h"

namespace QX::KGL {

class WindowMoverFormImpl : public Form {
public:
    int handleEvent(int code, void* record) override;
    void updateAppearance() override;

    bool isDragging() const { return mDragging; }
    // Where a press starts a drag: the whole form, set again at every appearance update.
    const Rect& getDragArea() const { return mDragArea; }

private:
    bool mDragging = false;
    Rect mDragArea{0, 0, 0, 0};
    int32_t mLastX = 0;
    int32_t mLastY = 0;
};

} // namespace QX::KGL
