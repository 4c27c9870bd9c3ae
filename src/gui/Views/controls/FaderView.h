// FaderView: the panel view of a knob or fader module, the main way a user plays an instrument from
// its panel. It draws the control as a knob (a frame of a tinted 128-frame picture) or as a fader
// (vertical or horizontal, in three sizes), turns a drag on a locked panel into control positions
// for the module, and redraws whenever the module's value changes, whatever changed it. It keeps no
// value of its own: the position is read back from the module at every value change and every draw.
// Its record is a FaderViewData (one per panel). UI thread only.
#pragma once

#include "CtrlView.h"
#include "TessornKGLControl.h"

#include <cstdint>
#include <memory>

class FaderViewData;
class IBmp;

class FaderView : public TessornKGLControl<CtrlView> {
public:
    // Display flags of the record.
    static constexpr int32_t kHorizontal = 0x40;
    static constexpr int32_t kStyleFader = 0x10000;
    // Frames of the knob picture.
    static constexpr int32_t kKnobFrames = 128;
    // The anchor (layer) of the view's control in its form.
    static constexpr int32_t kAnchor = 4;
    // The longest fader travel drawn (the form library's coordinate range); longer stored lengths
    // are drawn with it.
    static constexpr int32_t kMaxTravel = 1 << 20;
    // Resource pictures: knob big, medium, small; horizontal and vertical thumbs big, medium, small.
    static constexpr int32_t kKnobPictures[3] = {96, 97, 98};
    static constexpr int32_t kHorizontalThumbs[3] = {93, 94, 95};
    static constexpr int32_t kVerticalThumbs[3] = {101, 102, 103};

    // The panel number and the parent are those of the record's box; the record is not owned.
    FaderView(int32_t panel, TessornKGLControlContainer* parent, FaderViewData& data);
    ~FaderView() override;

    CtrlViewData* GetCtrlViewData() const override;
    void Draw(IDrawContext& context, const TArea& update) override;
    int32_t OnLeftDown(QX::UIA::MouseButtonEvent& event) override;
    int32_t OnLeftUp(QX::UIA::MouseButtonEvent& event) override;
    int32_t OnMouseMove(QX::UIA::MouseMoveEvent& event) override;
    int32_t OnFocusLost() override;
    void OnValueChanged() override;
    // A value notification: the position and thumb offset are read again.
    void RefreshState() override;
    void LayoutGraphic() override;

    // The form-library control: opaque only when the value text is all it shows.
    bool isTransparent() const override;
    bool getOpaqueRegion(QX::GP::Region& out) const override;

    // The thumb offset of position p of n positions on a travel, snapped to whole value steps of
    // pixelsPerStep pixels; position n and above give travel - 1. A step that is no usable number of
    // pixels (equal range ends, step size 0) gives the unsnapped offset. Always 0 to travel - 1.
    static int32_t SnappedOffset(int32_t p, int32_t n, int32_t travel, float pixelsPerStep);

    int32_t GetTravel() const { return mTravel; }
    int32_t GetThumbOffset() const { return mThumbOffset; }
    int32_t GetControlPosition() const { return mPosition; }
    float GetPixelsPerStep() const { return mPixelsPerStep; }
    const IBmp* GetKnobPicture() const { return mpKnob; }
    const IBmp* GetThumbPicture() const { return mpThumb.get(); }
    bool IsKnob() const;

private:
    // The drag changes the value while the view holds the mouse.
    bool HasCapture() const;
    bool DragsHorizontally() const;
    int32_t Resolution() const;
    // The module's current position, 0 without a module.
    int32_t ReadPosition() const;
    void DrawVertical(IDrawContext& context);
    void DrawHorizontal(IDrawContext& context);

    FaderViewData* mpData;
    IBmp* mpKnob = nullptr;
    std::unique_ptr<IBmp> mpThumb;
    int32_t mPosition = 0;
    int32_t mThumbOffset = 0;
    int32_t mDragAnchor = 0;
    int32_t mTravel = 1;
    float mPixelsPerStep = 0.0f;
    bool mCaptured = false;
};
