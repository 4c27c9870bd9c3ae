// LampView: the panel view of the lamp modules, a square of colour that follows a signal. The
// two-colour lamp (LampBiView, of Lamp and Level Lamp) switches or blends between its record's on
// and off colours by the module's value; the RGB lamp (LampRGBView) mixes its colour from the three
// inputs of an RGB Lamp. A lamp draws framed (a bevel and a shaded inner ring) or flat, by the frame
// bits of its record. It takes its new colour on every tick of the form's timer and redraws only
// when the colour (or the value it shows) changed. UI thread only.
#pragma once

#include "CtrlView.h"
#include "TessornKGLControl.h"
#include "TimerPolledView.h"

#include <cstdint>

class LampBiViewData;
class LampViewBaseData;
class LampRGBViewData;

class LampView : public TimerPolledView<TessornKGLControl<CtrlView>> {
public:
    // The looks of the frame bits.
    static constexpr int32_t kFlat = 0;
    static constexpr int32_t kFramed = 8;

    ~LampView() override;

    void Draw(IDrawContext& context, const TArea& update) override;
    void LayoutGraphic() override;
    // With the value text hidden the lamp's area reaches one pixel past its right and bottom edges
    // (its frame lies on them).
    void ComputeBounds() override;
    // A state refresh takes the colour anew.
    void RefreshState() override;
    // Takes the lamp's colour from the module; true when the colour or the shown value changed.
    virtual bool UpdateColour() = 0;
    // One tick of the timer: the colour anew, and a redraw when it changed. True when it redrew.
    bool Poll();

    // The form-library control: the lamp is on its form's timer while attached.
    bool isTransparent() const override;
    bool getOpaqueRegion(QX::GP::Region& out) const override;

    uint32_t GetLampColour() const { return mColour; }
    float GetShownValue() const { return mShownValue; }
    float GetRangeMin() const { return mMin; }
    float GetRangeMax() const { return mMax; }

protected:
    LampView(TSModul* module, LampViewBaseData& data);
    void OnTimerTick() override { Poll(); }
    // Stores the colour (opaque); true when it differs from the one shown.
    bool SetColour(uint32_t colour);

    LampViewBaseData* mpBaseData;
    // The lamp colour and, for the framed look, its shade (x 0.75) and dark (x 0.5) forms.
    uint32_t mColour = 0xff000000u;
    uint32_t mShade = 0xff000000u;
    uint32_t mDark = 0xff000000u;
    float mMin = 0.0f;
    float mMax = 1.0f;
    float mShownValue = 0.0f;

private:
    bool mPolling = false;
};

// Lamp and Level Lamp: on when min < value <= max (on/off mode), or the colour between off and on
// by the value's place in the range (continuous mode). A Level Lamp's range is in decibels; it
// shows the power its level routine gathered since the last tick.
class LampBiView : public LampView {
public:
    LampBiView(int32_t panel, TessornKGLControlContainer* parent, LampBiViewData& data);

    CtrlViewData* GetCtrlViewData() const override;
    // The record's scheme colours and the module's range are taken anew, then the layout.
    void OnValueChanged() override;
    bool UpdateColour() override;

    // The colour of a value: fraction 0 the off colour, 1 the on colour, each channel the integer
    // part of the blend. Exposed for the tests.
    static uint32_t Blend(uint32_t on, uint32_t off, float fraction);
    // The fraction and the shown value of v for the range, continuous or on/off. Equal range ends
    // light the lamp for a value at or above them.
    static void Place(float v, float min, float max, bool continuous, float& fraction, float& shown);
    // A level in decibels as the power ratio of the shared exponential table (0.0 far below,
    // the table's last entry far above; NaN gives 0.0).
    static float DecibelsToPower(float db);

private:
    LampBiViewData* mpData;
    uint32_t mOn = 0;
    uint32_t mOff = 0;
};

// RGB Lamp: each of the three inputs from 0.0 to 1.0 gives a channel from 0 to 255.
class LampRGBView : public LampView {
public:
    LampRGBView(int32_t panel, TessornKGLControlContainer* parent, LampRGBViewData& data);

    CtrlViewData* GetCtrlViewData() const override;
    bool UpdateColour() override;

    // The channel of an input value (0 below the range, 255 above, NaN 0).
    static int32_t Channel(float value, float min, float max);

private:
    LampRGBViewData* mpData;
};
