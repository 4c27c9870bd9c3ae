// TGridParams: the grid lines of a display axis in up to four levels (multiples of a basic step),
// which positions snap to; TZoomParams (ZoomParams.h) gives the pixels per unit that decide which
// levels are visible.
#pragma once

#include <array>
#include <cstdint>

class TInOut;
class TZoomParams;

class TGridParams {
public:
    static constexpr int32_t kMaxLevels = 4;

    TGridParams() = default;
    TGridParams(float step, std::array<int32_t, kMaxLevels> levels) : mStep(step), mLevels(levels) {}

    // Each stores the value with its bound (step, levels and scale never below 0; a step or scale
    // that is not a finite number is 0) and sets the changed flag only when the value changed.
    void SetEnabled(int32_t enabled);
    void SetStep(float step);
    void SetLevel(int32_t i, int32_t multiple);
    void SetScale(float scale);
    int32_t IsEnabled() const { return mEnabled; }
    float GetStep() const { return mStep; }
    float GetOrigin() const { return mOrigin; }
    float GetScale() const { return mScale; }
    int32_t GetLevelCount() const { return mLevelCount; }
    // 0 for an index outside the levels.
    int32_t GetLevel(int32_t i) const;
    // levels[i] x step x scale below the level count, else 0.
    float GetSpacing(int32_t i) const;
    // Enabled and the level's spacing is at least 4 pixels at the zoom's pixels per unit.
    bool IsLevelVisible(int32_t i, const TZoomParams& zoom) const;
    // The visible level of the smallest spacing in pixels (the first on a tie); -1 when none.
    int32_t FinestVisibleLevel(const TZoomParams& zoom) const;
    // The nearest line at or below x; the nearest line strictly above x. 0.0 when the level's
    // spacing x multiplier is not above 0.
    float SnapDown(int32_t i, float x, float multiplier) const;
    float SnapUp(int32_t i, float x, float multiplier) const;

    int32_t IsChanged() const { return mChanged; }
    void SetChanged(int32_t changed) { mChanged = changed; }

    // Enabled, step, origin, level count, then that many levels. Read refuses (message 20003) a
    // level count outside 0 to 4 and data that ends early; it re-applies the step bound and sets
    // the changed flag (an origin that is not a finite number reads as 0). The scale is not stored.
    void Write(TInOut& out) const;
    void Read(TInOut& in);

private:
    int32_t mEnabled = 0;
    float mStep = 1.0f;
    float mOrigin = 0.0f;
    int32_t mLevelCount = kMaxLevels;
    std::array<int32_t, kMaxLevels> mLevels = {1, 2, 4, 8};
    int32_t mChanged = 1;
    float mScale = 1.0f;
};
