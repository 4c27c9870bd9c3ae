/*
 * Carries out the window drag as a small state machine on the mouse events a form's controls left.
 * A left press in the drag area stores the pointer's screen point and captures the mouse, each
 * move shifts the window by the distance from the stored point, and the left release gives the
 * capture back.
 */
#include "WindowMoverForm_KGL.h"

#include "Events_UIA.h"
#include "FormManager_KGL.h"
#include "WindowBase_UIA.h"

namespace QX::KGL {

namespace {
constexpr int32_t kLeftButton = 1;
constexpr int32_t kPressed = 1;
constexpr int32_t kReleased = 2;
constexpr int32_t kDoubleClick = 3;

QX::UIA::WindowBase* WindowOf(Form& form) {
    auto* manager = dynamic_cast<FormManager*>(form.getContainer());
    return manager != nullptr ? manager->getWindow() : nullptr;
}
} // namespace

int WindowMover::handleEvent(Form& form, int code, void* record) {
    if (record == nullptr || code < QX::UIA::kEventMouseButton || code > QX::UIA::kEventMouseButton + 99)
        return 0;
    FormContainer* container = form.getContainer();
    if (code == QX::UIA::kEventMouseButton) {
        const auto& button = *static_cast<const QX::UIA::MouseButtonEvent*>(record);
        if (button.button == kLeftButton && (button.action == kPressed || button.action == kDoubleClick)) {
            // The right and bottom edges are outside, so the initial empty area contains no point
            // and starts no drag.
            const bool inside = button.x >= mDragArea.left && button.x < mDragArea.right &&
                                button.y >= mDragArea.top && button.y < mDragArea.bottom;
            if (!inside || container == nullptr) return 0;
            TPoint point(button.x, button.y);
            form.mapPointToScreen(point);
            mLastX = point.x;
            mLastY = point.y;
            container->captureMouse(&form);
            mDragging = true;
            return 1;
        }
        if (button.button == kLeftButton && button.action == kReleased) {
            const bool was = mDragging;
            mDragging = false;
            // Given back only while this form still holds it, and even when another button has
            // already cleared mDragging.
            if (container != nullptr && container->getCaptureForm() == &form) container->releaseMouse();
            return was ? 1 : 0;
        }
        mDragging = false;
        return 0;
    }
    if (code == QX::UIA::kEventMouseMove && mDragging) {
        // Once the capture is lost, the drag ends without moving the window.
        if (container == nullptr || container->getCaptureForm() != &form) {
            mDragging = false;
            return 0;
        }
        const auto& move = *static_cast<const QX::UIA::MouseMoveEvent*>(record);
        TPoint point(move.x, move.y);
        // Screen points are compared because form points travel with the window: a pointer going
        // from 120 to 125 takes a window at 300 to 305.
        form.mapPointToScreen(point);
        if (QX::UIA::WindowBase* window = WindowOf(form)) {
            TPoint position;
            window->getPosition(position, false);
            window->setPosition(TPoint(position.x + point.x - mLastX, position.y + point.y - mLastY), false);
        }
        mLastX = point.x;
        mLastY = point.y;
        return 1;
    }
    return 0;
}

} // namespace QX::KGL
