// TZoomParams: the zoom and scroll state of a display axis and the mapping between axis values and
// pixels: pixel = (value - start) x pixels per unit + origin. The stored state is the auto-fit
// flag, the position, the alignment and the span; the owner of the axis sets the bounds and the
// pixel size and applies the state before every use.
#pragma once

#include <cstdint>

class TInOut;

class TZoomParams {
public:
    TZoomParams() = default;

    int32_t IsAutoFit() const { return mAutoFit; }
    void SetAutoFit(int32_t autoFit) { mAutoFit = autoFit; }
    int32_t IsBounded() const { return mBounded; }
    void SetBounded(int32_t bounded) { mBounded = bounded; }
    float GetStart() const { return mStart; }
    float GetPosition() const { return mPosition; }
    float GetAlign() const { return mAlign; }
    float GetOrigin() const { return mOrigin; }
    int32_t GetSize() const { return mSize; }
    float GetPixelsPerUnit() const { return mPixelsPerUnit; }
    float GetUnitsPerPixel() const { return mUnitsPerPixel; }
    float GetShownSpan() const { return mShownSpan; }
    float GetSpan() const { return mSpan; }

    void SetPositionBounds(float minimum, float maximum) {
        mPositionMin = minimum;
        mPositionMax = maximum;
    }
    void SetSpanBounds(float minimum, float maximum) {
        mSpanMin = minimum;
        mSpanMax = maximum;
    }
    // The axis extent in pixels (a negative one is 0); the origin pixel follows the alignment and
    // the pixels per unit follow the shown span once the zoom was applied.
    void SetSize(int32_t size);
    // Limited to 0.0 .. 1.0; when it changed, the origin pixel becomes align x size.
    void SetAlign(float align);

    // The state in effect for data from lo to hi: auto fit shows it all, otherwise the stored
    // position and span, each limited to its bounds; the pixels per unit follow.
    void Apply(float lo, float hi);
    // After a change of the pixel size: the span in effect becomes the smallest the bounds allow
    // (0 limited to them) and the pixels per unit follow it, so that the next Apply maps anew.
    void ResetShownSpan();
    // Auto fit off, the largest span, the position at the lower bound.
    void ShowAll();
    // Auto fit off, the span from s of length (nothing for a length not above 0).
    void ZoomToSpan(float s, float length);
    // Scrolling by a fraction of the whole extent (auto fit is switched off first, taking over the
    // state in effect): the whole view, its upper edge or its lower edge.
    void ScrollView(float fraction, float extent);
    void MoveUpperEdge(float fraction, float extent);
    void MoveLowerEdge(float fraction, float extent);

    // Auto fit off, taking over the state in effect (the start and the shown span, limited).
    void LeaveAutoFit();
    // The stored position becomes the position limited to its bounds (bounded: also so that the
    // stored span stays inside them); the stored span becomes the span limited to its bounds. Each
    // answers whether the stored value changed.
    bool PlacePosition(float position);
    bool PlaceSpan(float span);

    // Whether the axis has pixels to map: a display of width or height 0 (or a span of nothing)
    // has 0 pixels per unit, maps every value to the origin and every pixel to the start, and
    // draws nothing.
    bool MapsPixels() const { return mPixelsPerUnit > 0.0f; }
    float ValueToPixel(float value) const { return (value - mStart) * mPixelsPerUnit + mOrigin; }
    float PixelToValue(float pixel) const;

    // Six words: auto fit, 0, position, align, 0, span. Read throws message 20003 when the data
    // ends early; a position or span that is not a finite number takes its initial value, an
    // alignment is limited to 0.0 .. 1.0.
    void Write(TInOut& out) const;
    void Read(TInOut& in);

private:
    // Pixels and units per pixel from the size and the shown span.
    void UpdateScale();
    float LimitPosition(float position, float span) const;
    float LimitSpan(float span) const;

    int32_t mAutoFit = 1;
    int32_t mBounded = 0;
    float mStart = -1.0f;
    float mPosition = 0.0f;
    float mAlign = 0.5f;
    float mOrigin = 0.0f;
    int32_t mSize = 0;
    float mPixelsPerUnit = 1.0f;
    float mUnitsPerPixel = 1.0f;
    float mShownSpan = -1.0f;
    float mSpan = 1e8f;
    float mPositionMin = -1e8f;
    float mPositionMax = 1e8f;
    float mSpanMin = 1.0f;
    float mSpanMax = 1e8f;
};
