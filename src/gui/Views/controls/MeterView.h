// MeterView: the panel view of the Meter and the Level Meter, a column (or row) of segments lit
// from the start of the scale up to the current value, in a sunken frame. The Meter shows the value
// at its input against the module's range; the Level Meter the power its level routine gathered
// since the last tick against a decibel range, with its upper third in yellow (or red) and its last
// segment in red. The view takes the value on every tick of the form's timer and redraws only when
// the number of lit segments (or the shown value text) changed. UI thread only.
#pragma once

#include "CtrlView.h"
#include "TessornKGLControl.h"
#include "TimerPolledView.h"

#include <cstdint>
#include <vector>

class MeterViewData;

class MeterView : public TimerPolledView<TessornKGLControl<CtrlView>> {
public:
    static constexpr int32_t kHorizontal = 0x40;
    // The longest picture drawn (the form library's coordinate range).
    static constexpr int64_t kMaxExtent = 1 << 20;
    // The fixed colours of the Level Meter's upper bands: lit fill, lit edge, unlit fill and edge.
    static constexpr uint32_t kRedLit = 0xffff3c3cu;
    static constexpr uint32_t kRedLitEdge = 0xffbf2d2du;
    static constexpr uint32_t kRedUnlit = 0xff330c0cu;
    static constexpr uint32_t kYellowLit = 0xfffabe3cu;
    static constexpr uint32_t kYellowLitEdge = 0xffbb8e2du;
    static constexpr uint32_t kYellowUnlit = 0xff32260cu;

    // The colours of one segment.
    struct SegmentColours {
        const uint32_t* litFill;
        const uint32_t* litEdge;
        const uint32_t* unlitFill;
        const uint32_t* unlitEdge;
    };

    MeterView(int32_t panel, TessornKGLControlContainer* parent, MeterViewData& data);
    ~MeterView() override;

    CtrlViewData* GetCtrlViewData() const override;
    void Draw(IDrawContext& context, const TArea& update) override;
    // The segment count, thresholds and colours anew, then the layout.
    void OnValueChanged() override;
    void LayoutGraphic() override;
    // The whole area reaches one pixel past the picture's right and bottom edges.
    void ComputeBounds() override;
    // One tick of the timer: the value anew; true when the view asked for a redraw.
    bool Update();

    // The form-library control: the meter is on its form's timer while attached.
    bool getOpaqueRegion(QX::GP::Region& out) const override;

    int32_t GetSegmentCount() const { return mSegments; }
    const std::vector<float>& GetThresholds() const { return mThresholds; }
    int32_t GetLitCount() const { return mLit; }
    float GetShownValue() const { return mShownValue; }
    const SegmentColours& GetSegmentColours(int32_t i) const { return mColours[static_cast<size_t>(i)]; }
    int32_t GetSegmentWidth() const { return mSegmentWidth; }
    int32_t GetSegmentHeight() const { return mSegmentHeight; }

    // The number of leading thresholds that the value exceeds (strictly).
    static int32_t CountLit(const std::vector<float>& thresholds, float value);

protected:
    void OnTimerTick() override { Update(); }

private:
    bool IsLevel() const;
    bool IsHorizontal() const;
    void BuildThresholds();
    void BuildColours();

    MeterViewData* mpData;
    int32_t mSegments = 0;
    std::vector<float> mThresholds;
    std::vector<SegmentColours> mColours;
    TPoint mOrigin;
    int32_t mSegmentWidth = 0;
    int32_t mSegmentHeight = 0;
    int32_t mLit = 0;
    int32_t mDrawnLit = -1;
    float mShownValue = 0.0f;
    uint32_t mOn = 0xff000000u;
    uint32_t mOnDim = 0xff000000u;
    uint32_t mOff = 0xff000000u;
    uint32_t mOffDim = 0xff000000u;
    const uint32_t mRed[3] = {kRedLit, kRedLitEdge, kRedUnlit};
    const uint32_t mYellow[3] = {kYellowLit, kYellowLitEdge, kYellowUnlit};
};
