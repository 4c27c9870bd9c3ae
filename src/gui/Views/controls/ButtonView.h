// ButtonView: the panel view of the Button module, a push button drawn from a picture of four
// frames (off, on, off pressed, on pressed). A press on a locked panel sends position 64, the
// release (wherever the mouse comes up, or when the mouse capture is lost) sends 0; what the module
// makes of them (a trigger, a gate or a toggle) is its button mode, which the view only reflects
// in the frame it draws. Its record is a ButtonViewData (one per panel). UI thread only.
#pragma once

#include "CtrlView.h"
#include "TessornKGLControl.h"

#include <cstdint>

class ButtonViewData;
class IBmp;

class ButtonView : public TessornKGLControl<CtrlView> {
public:
    // Resource pictures: big, medium, small.
    static constexpr int32_t kPictures[3] = {90, 91, 92};
    static constexpr int32_t kFrames = 4;
    // The positions sent on press and release.
    static constexpr int32_t kPressed = 64;
    static constexpr int32_t kReleased = 0;
    // The anchor (layer) of the view's control in its form: above the display controls of layer 3.
    static constexpr int32_t kAnchor = 4;

    ButtonView(int32_t panel, TessornKGLControlContainer* parent, ButtonViewData& data);
    ~ButtonView() override;

    CtrlViewData* GetCtrlViewData() const override;
    void Draw(IDrawContext& context, const TArea& update) override;
    int32_t OnLeftDown(QX::UIA::MouseButtonEvent& event) override;
    int32_t OnLeftUp(QX::UIA::MouseButtonEvent& event) override;
    int32_t OnFocusLost() override;
    void LayoutGraphic() override;

    // The frame a button mode shows at a position, pressed or not; -1 for none (no such mode).
    static int32_t FrameFor(int32_t mode, int32_t position, bool pressed);

    bool IsPressed() const { return mPressed; }
    // The frame the view draws now; -1 when it draws none.
    int32_t GetShownFrame() const;
    const IBmp* GetPicture() const { return mpPicture; }

private:
    // Ends a press: the capture released and, when the button was pressed, the release sent.
    void EndPress();

    ButtonViewData* mpData;
    IBmp* mpPicture = nullptr;
    bool mPressed = false;
    bool mCaptured = false;
};
