// The picture properties dialog's form: the name of a shared panel picture in the picture table,
// whether its alpha channel is used, its animation frames (count, stacked or side by side, and the
// frame size they give), whether it may be stretched each way, its four unstretched borders, and a
// preview of its frames. Every change goes into the shared picture at once (no undo), so every
// control that uses the picture shows it the next time it draws.
//
// UI thread only, inside the modal dialog that shows it.
#pragma once

#include "Form_KGL.h"

#include <cstdint>
#include <functional>

class IBmp;
class PicturePreviewControl;
namespace QX::KGL {
class SwitchControl;
class TextEditControl;
class ValueEditControl;
} // namespace QX::KGL

class PropertiesPictureForm : public QX::KGL::Form, public QX::KGL::ControlListener {
public:
    static constexpr int32_t kFormId = 29;
    enum ControlId : int32_t {
        kName = 2,
        kAlpha = 4,
        kFrameCount = 7,
        kHorizontal = 10,
        kVerticalResize = 14,
        kHorizontalResize = 16,
        kBorderLeft = 19,
        kBorderRight = 21,
        kBorderTop = 24,
        kBorderBottom = 26,
        kPreview = 28,
        kFrameWidth = 31,
        kFrameHeight = 34,
        kClose = 38,
    };

    // The picture is not owned and outlives the form. Registers the preview's control type.
    explicit PropertiesPictureForm(IBmp* picture);

    // What closes the dialog that shows the form ("CLOSE"); none: the button does nothing.
    void SetCloseAction(std::function<void()> close) { mClose = std::move(close); }

    void updateAppearance() override { OnLoad(); }
    // Every appearance update: listens to the controls and shows the picture's properties.
    void OnLoad();
    // A value change of a control writes it into the picture and redraws the preview.
    bool onControlEvent(int32_t controlId, int32_t code, const void* data);
    bool controlChanged(int32_t controlId, int32_t code, void* data) override {
        return onControlEvent(controlId, code, data);
    }
    // The frame count, frame width and frame height from the picture, without notification.
    void RefreshFrameFields();

    IBmp* GetPicture() const { return mpPicture; }
    PicturePreviewControl* GetPreview() const { return mpPreview; }

private:
    template <class C> C* Listen(int32_t id);
    void ShowNumber(QX::KGL::ValueEditControl* field, float value);

    IBmp* mpPicture;
    std::function<void()> mClose;
    QX::KGL::TextEditControl* mpName = nullptr;
    QX::KGL::SwitchControl* mpAlpha = nullptr;
    QX::KGL::ValueEditControl* mpFrameCount = nullptr;
    QX::KGL::SwitchControl* mpHorizontal = nullptr;
    QX::KGL::ValueEditControl* mpFrameWidth = nullptr;
    QX::KGL::ValueEditControl* mpFrameHeight = nullptr;
    QX::KGL::SwitchControl* mpVerticalResize = nullptr;
    QX::KGL::SwitchControl* mpHorizontalResize = nullptr;
    QX::KGL::ValueEditControl* mpBorders[4] = {};
    PicturePreviewControl* mpPreview = nullptr;
};
