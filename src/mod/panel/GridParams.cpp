/*
 * Holds the spacing of an axis grid as level multiple x step x scale and derives from it which
 * levels are visible and where a position snaps. The setters bound a value before comparing it
 * with the stored one, so a rejected value that ends up the same leaves the changed flag alone.
 * Write and Read must keep the same field order, as the stream is read back purely by position.
 */
#include "GridParams.h"

#include "TInOut.h"
#include "ViewParamsStream.h"
#include "ZoomParams.h"

#include <cmath>

void TGridParams::SetEnabled(int32_t enabled) {
    if (enabled == mEnabled) return;
    mEnabled = enabled;
    mChanged = 1;
}

void TGridParams::SetStep(float step) {
    // The negated test also catches NaN, which fails every comparison; left in, it would differ
    // from itself and raise the changed flag on each call.
    if (!(step >= 0.0f) || !std::isfinite(step)) step = 0.0f; // negative or not a number: no lines
    if (step == mStep) return;
    mStep = step;
    mChanged = 1;
}

void TGridParams::SetLevel(int32_t i, int32_t multiple) {
    // The bound is the array size, not the level count: a level past the count can be set, but its
    // spacing stays 0.
    if (i < 0 || i >= kMaxLevels) return;
    if (multiple < 0) multiple = 0;
    if (multiple == mLevels[static_cast<size_t>(i)]) return;
    mLevels[static_cast<size_t>(i)] = multiple;
    mChanged = 1;
}

void TGridParams::SetScale(float scale) {
    if (!(scale >= 0.0f) || !std::isfinite(scale)) scale = 0.0f;
    if (scale == mScale) return;
    mScale = scale;
    mChanged = 1;
}

int32_t TGridParams::GetLevel(int32_t i) const {
    return i >= 0 && i < kMaxLevels ? mLevels[static_cast<size_t>(i)] : 0;
}

float TGridParams::GetSpacing(int32_t i) const {
    if (i < 0 || i >= mLevelCount) return 0.0f;
    return static_cast<float>(mLevels[static_cast<size_t>(i)]) * mStep * mScale;
}

bool TGridParams::IsLevelVisible(int32_t i, const TZoomParams& zoom) const {
    return mEnabled != 0 && GetSpacing(i) * zoom.GetPixelsPerUnit() >= 4.0f;
}

// Multiples need not ascend, so all levels are compared. With the defaults at 1.5 pixels per unit
// the spacings are 1.5, 3, 6 and 12 pixels, and level 2 is returned.
int32_t TGridParams::FinestVisibleLevel(const TZoomParams& zoom) const {
    int32_t best = -1;
    float bestPixels = 0.0f;
    for (int32_t i = 0; mEnabled != 0 && i < mLevelCount; ++i) {
        if (!IsLevelVisible(i, zoom)) continue;
        const float pixels = GetSpacing(i) * zoom.GetPixelsPerUnit();
        if (best < 0 || pixels < bestPixels) {
            best = i;
            bestPixels = pixels;
        }
    }
    return best;
}

float TGridParams::SnapDown(int32_t i, float x, float multiplier) const {
    const float s = GetSpacing(i) * multiplier;
    if (!(s > 0.0f)) return 0.0f;
    // floor rounds toward minus infinity, so negative positions work too: origin 0, spacing 2, x
    // -3 gives -4.
    return mOrigin + s * std::floor((x - mOrigin) / s);
}

float TGridParams::SnapUp(int32_t i, float x, float multiplier) const {
    const float s = GetSpacing(i) * multiplier;
    if (!(s > 0.0f)) return 0.0f;
    // floor plus 1 instead of ceil moves a position already on a line to the next one: spacing 2,
    // x 4 gives 6.
    return mOrigin + s * (std::floor((x - mOrigin) / s) + 1.0f);
}

void TGridParams::Write(TInOut& out) const {
    viewstream::WriteInt(out, mEnabled);
    viewstream::WriteFloat(out, mStep);
    viewstream::WriteFloat(out, mOrigin);
    viewstream::WriteInt(out, mLevelCount);
    for (int32_t i = 0; i < mLevelCount; ++i)
        viewstream::WriteInt(out, mLevels[static_cast<size_t>(i)]);
}

void TGridParams::Read(TInOut& in) {
    const int32_t enabled = viewstream::ReadInt(in);
    const float step = viewstream::ReadFloat(in);
    const float origin = viewstream::ReadFloat(in);
    const int32_t count = viewstream::ReadInt(in);
    if (count < 0 || count > kMaxLevels) viewstream::Refuse();
    // Starting from the current levels keeps the entries past a shorter count. Members are
    // assigned only after the last read.
    std::array<int32_t, kMaxLevels> levels = mLevels;
    for (int32_t i = 0; i < count; ++i)
        levels[static_cast<size_t>(i)] = viewstream::ReadInt(in);
    mEnabled = enabled;
    mOrigin = std::isfinite(origin) ? origin : 0.0f;
    mLevelCount = count;
    mLevels = levels;
    SetStep(step);
    // SetStep raises the flag only for a different step, while the other fields may have changed
    // as well.
    mChanged = 1;
}
