/*
 * Keeps two states of an axis: the stored position and span, which scrolling and zooming edit, and
 * the start and shown span in effect, from which pixels are mapped. Apply carries the first over
 * into the second, or takes the data's range when auto fit is on, and UpdateScale then derives the
 * factors. Edits therefore show only after the next Apply. Position and start name the value at
 * the alignment point, not at the lower edge.
 */
#include "ZoomParams.h"

#include "TInOut.h"
#include "ViewParamsStream.h"

#include <algorithm>
#include <cmath>

namespace {

// NaN passes through unchanged, as both comparisons are false, so callers that must exclude it
// test for it first.
float Clamp(float value, float lo, float hi) {
    if (value < lo) return lo;
    if (value > hi) return hi;
    return value;
}

} // namespace

void TZoomParams::SetSize(int32_t size) {
    // The pixels per unit follow the new size at once (and at every Apply).
    mSize = size > 0 ? size : 0;
    mOrigin = mAlign * static_cast<float>(mSize);
    // The shown span starts at -1, so the initial factors stay until Apply has run.
    if (mShownSpan > 0.0f) UpdateScale();
}

void TZoomParams::SetAlign(float align) {
    if (std::isnan(align)) return;
    align = Clamp(align, 0.0f, 1.0f);
    if (align == mAlign) return;
    mAlign = align;
    mOrigin = mAlign * static_cast<float>(mSize);
}

float TZoomParams::LimitSpan(float span) const {
    return Clamp(span, mSpanMin, mSpanMax);
}

float TZoomParams::LimitPosition(float position, float span) const {
    position = Clamp(position, mPositionMin, mPositionMax);
    if (mBounded != 0) {
        // The whole span has to fit, not just the position: bounds 0 to 100, alignment 0.5 and
        // span 40 allow 20 to 80.
        const float lower = mPositionMin + mAlign * span;
        const float upper = mPositionMax - (1.0f - mAlign) * span;
        if (position < lower)
            position = lower;
        else if (position > upper)
            position = upper;
    }
    return position;
}

void TZoomParams::Apply(float lo, float hi) {
    float start = mPosition;
    float span = mSpan;
    if (mAutoFit != 0) {
        // Data from 0 to 10 with alignment 0.5 gives start 5 and span 10.
        start = lo + (hi - lo) * mAlign;
        span = hi - lo;
    }
    mStart = Clamp(start, mPositionMin, mPositionMax);
    mShownSpan = LimitSpan(span);
    UpdateScale();
}

void TZoomParams::UpdateScale() {
    // An area without pixels (or a span of nothing) maps nothing: 0 pixels per unit either way.
    if (mSize > 0 && mShownSpan > 0.0f && std::isfinite(mShownSpan)) {
        mPixelsPerUnit = static_cast<float>(mSize) / mShownSpan;
        mUnitsPerPixel = 1.0f / mPixelsPerUnit;
    } else {
        mPixelsPerUnit = 0.0f;
        mUnitsPerPixel = 0.0f;
    }
}

float TZoomParams::PixelToValue(float pixel) const {
    if (!MapsPixels()) return mStart;
    return (pixel - mOrigin) / mPixelsPerUnit + mStart;
}

void TZoomParams::ResetShownSpan() {
    mShownSpan = LimitSpan(0.0f);
    UpdateScale();
}

void TZoomParams::ShowAll() {
    mAutoFit = 0;
    mSpan = std::max(mSpanMin, mSpanMax);
    mPosition = LimitPosition(mPositionMin + mAlign * mSpanMax, mSpan);
}

void TZoomParams::ZoomToSpan(float s, float length) {
    if (!(length > 0.0f)) return;
    mAutoFit = 0;
    const float span = LimitSpan(length);
    // The requested length, not the limited span, sets the position, so the view keeps its
    // alignment point when the span is limited.
    mPosition = LimitPosition(s + mAlign * length, span);
    mSpan = span;
}

void TZoomParams::LeaveAutoFit() {
    if (mAutoFit == 0) return;
    mAutoFit = 0;
    // The span goes first because limiting the position depends on it.
    mSpan = LimitSpan(mShownSpan);
    mPosition = LimitPosition(mStart, mSpan);
}

bool TZoomParams::PlacePosition(float position) {
    position = LimitPosition(position, mSpan);
    if (position == mPosition) return false;
    mPosition = position;
    return true;
}

bool TZoomParams::PlaceSpan(float span) {
    span = LimitSpan(span);
    if (span == mSpan) return false;
    mSpan = span;
    return true;
}

void TZoomParams::ScrollView(float fraction, float extent) {
    LeaveAutoFit();
    mPosition = LimitPosition(mPosition + fraction * extent, mSpan);
}

void TZoomParams::MoveUpperEdge(float fraction, float extent) {
    LeaveAutoFit();
    // The lower edge is held: position 50, span 20, alignment 0.5 and a move of 10 turn 40 to 60
    // into 40 to 70, so span 30 and position 55.
    const float lower = mPosition - mAlign * mSpan;
    float upper = mPosition + (1.0f - mAlign) * mSpan + fraction * extent;
    if (mBounded != 0) upper = Clamp(upper, mPositionMin, mPositionMax);
    mSpan = LimitSpan(upper - lower);
    mPosition = LimitPosition(lower + mAlign * mSpan, mSpan);
}

void TZoomParams::MoveLowerEdge(float fraction, float extent) {
    LeaveAutoFit();
    const float upper = mPosition + (1.0f - mAlign) * mSpan;
    float lower = mPosition - mAlign * mSpan + fraction * extent;
    if (mBounded != 0) lower = Clamp(lower, mPositionMin, mPositionMax);
    mSpan = LimitSpan(upper - lower);
    mPosition = LimitPosition(lower + mAlign * mSpan, mSpan);
}

void TZoomParams::Write(TInOut& out) const {
    viewstream::WriteInt(out, mAutoFit);
    viewstream::WriteInt(out, 0);
    viewstream::WriteFloat(out, mPosition);
    viewstream::WriteFloat(out, mAlign);
    viewstream::WriteInt(out, 0);
    viewstream::WriteFloat(out, mSpan);
}

void TZoomParams::Read(TInOut& in) {
    const int32_t autoFit = viewstream::ReadInt(in);
    // The two filler words must be read to keep the following values in place.
    viewstream::ReadInt(in);
    const float position = viewstream::ReadFloat(in);
    const float align = viewstream::ReadFloat(in);
    viewstream::ReadInt(in);
    const float span = viewstream::ReadFloat(in);
    // Members change only after all six words were read, so data that ends early leaves the state
    // as it was.
    mAutoFit = autoFit;
    // A stored value that is not a number takes the initial one; the alignment stays in 0 .. 1.
    mPosition = std::isfinite(position) ? position : 0.0f;
    mAlign = std::isnan(align) ? 0.5f : Clamp(align, 0.0f, 1.0f);
    mSpan = std::isfinite(span) ? span : 1e8f;
}
