#include "Saturator2Routines.h"

#include "TModuleMem.h"
#include "VoiceAccess.h"

#include <cmath>

namespace {

enum : int {
    kOffset = 1,
    kKneePlus = 2,
    kWidthPlus = 3,
    kScalePlus = 4,
    kCompensationPlus = 5,
    kKneeMinus = 6,
    kWidthMinus = 7,
    kScaleMinus = 8,
    kCompensationMinus = 9,
    kLevelPlus = 10,
    kLevelMinus = 11,
    kKnee = 12,
    kKneeAsym = 13,
    kHardnessPlus = 14,
    kHardnessMinus = 15,
};

// The single-precision float nearest to 0.99: the largest knee hardness and level asymmetry, so
// that each side's level stays away from its knee and the scales stay finite.
constexpr float kMaxHardness = 0.99f;

// Below `low` takes `low`, else above `high` takes `high`; NaN passes unchanged.
float Clamp(float x, float low, float high) {
    return x < low ? low : (x > high ? high : x);
}
float PositivePart(float x) {
    return x > 0.0f ? x : 0.0f;
}
float NegativePart(float x) {
    return x < 0.0f ? x : 0.0f;
}

float Curve(const EventVoice& v, float x) {
    float knee, u, g;
    if (x >= 0.0f) {
        knee = v[kKneePlus];
        u = x - knee;
        if (u > v[kWidthPlus]) u = v[kWidthPlus];
        g = (u + std::fabs(u)) * v[kScalePlus];
    } else {
        knee = v[kKneeMinus];
        u = x - knee;
        if (u < v[kWidthMinus]) u = v[kWidthMinus];
        g = (u - std::fabs(u)) * v[kScaleMinus];
    }
    return knee + u * (1.0f + g * g * (g - 8.0f) * 0.0078125f);
}

// The knee hardness of each side from KH and KHA.
void KneeStep(const EventVoice& v) {
    v[kHardnessPlus] = v[kKnee] * (1.0f - PositivePart(v[kKneeAsym]));
    v[kHardnessMinus] = v[kKnee] * (1.0f + NegativePart(v[kKneeAsym]));
}

// Knee, width and scale of each side from its level and knee hardness.
void ShapeStep(const EventVoice& v) {
    v[kKneePlus] = v[kLevelPlus] * v[kHardnessPlus];
    v[kKneeMinus] = v[kLevelMinus] * v[kHardnessMinus];
    const float dPlus = v[kLevelPlus] - v[kKneePlus];
    const float dMinus = v[kLevelMinus] - v[kKneeMinus];
    v[kScalePlus] = 1.0f / dPlus;
    v[kScaleMinus] = 1.0f / dMinus;
    v[kWidthPlus] = 2.0f * dPlus;
    v[kWidthMinus] = 2.0f * dMinus;
}

// The output offsets that take the curve through 0 where the input is 0.
void CompensationStep(const EventVoice& v) {
    const float c = Curve(v, -v[kOffset]);
    v[kCompensationPlus] = v[kKneePlus] - c;
    v[kCompensationMinus] = v[kKneeMinus] - c;
}

// The slots of the voice; invalid when the memory lacks the voice or any of the slots (the curve's
// ten are enough for the offset).
EventVoice Voice(TModuleMem* mem, std::int32_t voice, int slots = kSaturator2Slots) {
    return EventVoice(mem, voice, slots);
}
constexpr int kCurveSlots = 10;

} // namespace

float Saturator2Curve(TModuleMem* mem, std::int32_t voice, float x) {
    const EventVoice v = Voice(mem, voice, kCurveSlots);
    return v.Valid() ? Curve(v, x) : 0.0f;
}

void Saturator2LevelEvent(TModuleMem* mem, std::int32_t voice, float value) {
    const EventVoice v = Voice(mem, voice);
    if (!v.Valid()) return;
    const float a = Clamp(value, -kMaxHardness, kMaxHardness);
    v[kLevelPlus] = 2.0f * (1.0f - PositivePart(a));
    v[kLevelMinus] = -2.0f * (1.0f + NegativePart(a));
    ShapeStep(v);
    CompensationStep(v);
}

void Saturator2KneeEvent(TModuleMem* mem, std::int32_t voice, float value) {
    const EventVoice v = Voice(mem, voice);
    if (!v.Valid()) return;
    v[kKnee] = Clamp(value, -kMaxHardness, kMaxHardness);
    KneeStep(v);
    ShapeStep(v);
    CompensationStep(v);
}

void Saturator2KneeAsymEvent(TModuleMem* mem, std::int32_t voice, float value) {
    const EventVoice v = Voice(mem, voice);
    if (!v.Valid()) return;
    v[kKneeAsym] = Clamp(value, -1.0f, 1.0f);
    KneeStep(v);
    ShapeStep(v);
    CompensationStep(v);
}

void Saturator2OffsetEvent(TModuleMem* mem, std::int32_t voice, float value) {
    const EventVoice v = Voice(mem, voice, kCurveSlots);
    if (!v.Valid()) return;
    v[kOffset] = value;
    CompensationStep(v);
}

void Saturator2ResetVoice(TModuleMem* mem, std::int32_t voice) {
    const EventVoice v = Voice(mem, voice);
    if (!v.Valid()) return;
    v[kLevelPlus] = 2.0f;
    v[kLevelMinus] = -2.0f;
    v[kKnee] = 0.0f;
    v[kKneeAsym] = 0.0f;
    ShapeStep(v);
    CompensationStep(v);
}

void MonoSaturator2LevelAsymEvent(TModuleMem* mem, std::int32_t voice, float value) {
    Saturator2LevelEvent(mem, voice, value);
}
void MonoSaturator2KneeEvent(TModuleMem* mem, std::int32_t voice, float value) {
    Saturator2KneeEvent(mem, voice, value);
}
void MonoSaturator2KneeAsymEvent(TModuleMem* mem, std::int32_t voice, float value) {
    Saturator2KneeAsymEvent(mem, voice, value);
}
void MonoSaturator2Init(TModuleMem* mem) {
    Saturator2ResetVoice(mem, 0);
}
