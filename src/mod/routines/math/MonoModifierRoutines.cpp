#include "MonoModifierRoutines.h"

#include "EventForwarding.h"
#include "ModuleTypeId.h"
#include "TModuleMem.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

inline double In(const TModuleMem* mem, int k) {
    return *mem->mppInputs[k];
}

inline float* Entry(TModuleMem* mem, int k) {
    return mem->mpOutValues + k;
}

inline void Store(TModuleMem* mem, int k, double value) {
    mem->mpOutValues[k] = static_cast<float>(value);
}

inline std::int32_t IntEntry(const TModuleMem* mem, int k) {
    std::int32_t value;
    std::memcpy(&value, mem->mpOutValues + k, sizeof value);
    return value;
}

inline void SetIntEntry(TModuleMem* mem, int k, std::int32_t value) {
    std::memcpy(mem->mpOutValues + k, &value, sizeof value);
}

// Stores the value in entry 0 and passes it on along event output 0 to every voice of each target.
inline void StoreAndSend(TModuleMem* mem, double value) {
    Store(mem, 0, value);
    ForwardEventAllVoices(mem, 0, Entry(mem, 0));
}

} // namespace

void MonoSaturator(TModuleMem* mem) {
    const double x = In(mem, 0);
    double y;
    if (x > 0.0)
        y = x >= 4.0 ? 2.0 : x * (1.0 - 0.125 * x);
    else
        y = x <= -4.0 ? -2.0 : x * (1.0 + 0.125 * x);
    Store(mem, 0, y);
}

void MonoClipper(TModuleMem* mem) {
    const double x = In(mem, 0), upper = In(mem, 1), lower = In(mem, 2);
    Store(mem, 0, x > upper ? upper : (x >= lower ? x : lower));
}

void MonoModClipper(TModuleMem* mem) {
    const double x = In(mem, 0), m = In(mem, 1);
    double y;
    if (x > 0.0)
        y = x < m ? x : (-x > m ? -x : m);
    else if (-x < -m)
        y = -x;
    else if (x <= -m)
        y = -m;
    else
        y = x;
    Store(mem, 0, y);
}

void MonoMirror1(TModuleMem* mem) {
    const double x = In(mem, 0), level = In(mem, 1);
    Store(mem, 0, level - std::fabs(x - level));
}

void MonoMirror2(TModuleMem* mem) {
    const double x = In(mem, 0), upper = In(mem, 1), lower = In(mem, 2);
    Store(mem, 0, x > upper ? 2.0 * upper - x : (x < lower ? 2.0 * lower - x : x));
}

void MonoChopper(TModuleMem* mem) {
    const double m = In(mem, 0), x = In(mem, 1), factor = In(mem, 2);
    Store(mem, 0, m > 0.0 ? x * factor : x);
}

void MonoShaper1BP(TModuleMem* mem) {
    const double x = In(mem, 0), bp = In(mem, 1), slope = In(mem, 2);
    Store(mem, 0, bp >= x ? x : bp + (x - bp) * slope);
}

void MonoShaper2BP(TModuleMem* mem) {
    const double x = In(mem, 0), bp1 = In(mem, 1), sl1 = In(mem, 2), bp2 = In(mem, 3), sl2 = In(mem, 4);
    double y = x;
    if (x > bp1)
        y = bp1 + (x - bp1) * sl1;
    else if (x < bp2)
        y = bp2 + (x - bp2) * sl2;
    Store(mem, 0, y);
}

void MonoShaper3BP(TModuleMem* mem) {
    const double x = In(mem, 0), bp1 = In(mem, 1), sl1 = In(mem, 2), bp2 = In(mem, 3), sl2 = In(mem, 4);
    double b = x;
    if (x > bp1) b = bp1 + (x - bp1) * sl1;
    if (b < bp2) b = bp2 + (b - bp2) * sl2;
    Store(mem, 0, b > 0.0 ? b * In(mem, 5) : b * In(mem, 6));
}

void MonoShaperParabolic(TModuleMem* mem) {
    const double x = In(mem, 0);
    Store(mem, 0, x * (x * In(mem, 2) + In(mem, 1)));
}

void MonoShaperCubic(TModuleMem* mem) {
    const double x = In(mem, 0);
    Store(mem, 0, x * (x * (x * In(mem, 3) + In(mem, 2)) + In(mem, 1)));
}

void MonoSlewLimiter(TModuleMem* mem) {
    const double x = In(mem, 0);
    const double rate = mem->mRateFactor;
    double y = *Entry(mem, 0);
    const double d = x - y;
    const double up = rate * In(mem, 1);
    const double down = -rate * In(mem, 2);
    if (d > up) {
        if (up > 0.0) y += up;
    } else if (d >= down) {
        y = x;
    } else if (down < 0.0) {
        y += down;
    }
    Store(mem, 0, y);
}

void MonoPeakDetector(TModuleMem* mem) {
    double peak = (static_cast<double>(*Entry(mem, 0)) + kDenormalGuard) * *Entry(mem, 1);
    const double level = std::fabs(In(mem, 0));
    if (level > peak) peak = level;
    Store(mem, 0, peak);
}

void MonoSampleHold(TModuleMem* mem) {
    const float trig = *mem->mppInputs[0];
    if (*Entry(mem, 0) <= 0.0f && trig > 0.0f) *Entry(mem, 1) = *mem->mppInputs[1];
    *Entry(mem, 0) = trig;
}

void MonoFrequencyDivider(TModuleMem* mem) {
    const double x = In(mem, 0);
    float* sign = Entry(mem, 0);
    float* polarity = Entry(mem, 2);
    bool crossing = false;
    if (*sign > 0.0f && x <= 0.0) {
        *sign = -1.0f;
        crossing = true;
    } else if (*sign <= 0.0f && x > 0.0) {
        *sign = 1.0f;
        crossing = true;
    }
    if (crossing) {
        const bool positive = *polarity > 0.0f;
        float* count = Entry(mem, positive ? 3 : 4);
        if (*count > *mem->mppInputs[positive ? 1 : 2]) {
            *polarity = positive ? -1.0f : 1.0f;
            *count = 2.0f;
        } else {
            *count += 1.0f;
        }
    }
    Store(mem, 1, static_cast<double>(*polarity) * In(mem, 3));
}

void MonoUnitDelay(TModuleMem* mem) {
    *Entry(mem, 1) = *Entry(mem, 0) + kDenormalGuard;
}

void MonoTimerCount(TModuleMem* mem) {
    SetIntEntry(mem, 2, static_cast<std::int32_t>(static_cast<std::uint32_t>(IntEntry(mem, 2)) + 1u));
}

void MonoLevelFollower(TModuleMem* mem) {
    const double x = In(mem, 0);
    const float s = static_cast<float>(x * x);
    if (*Entry(mem, 1) < s) {
        *Entry(mem, 1) = s;
        if (s > *Entry(mem, 0)) *Entry(mem, 0) = s;
    }
    Store(mem, 1, static_cast<double>(*Entry(mem, 1)) * mem->mRateFactor + kDenormalGuard);
}

void MonoAudioToEventTrig(TModuleMem* mem) {
    const float trig = *mem->mppInputs[0];
    if (trig <= 0.0f) {
        SetIntEntry(mem, 1, 0);
    } else if (trig > 0.0f && IntEntry(mem, 1) == 0) {
        StoreAndSend(mem, *mem->mppInputs[1]);
        SetIntEntry(mem, 1, 1);
    }
}

void MonoAudioToEventPerm(TModuleMem* mem) {
    double phase = static_cast<double>(*Entry(mem, 1)) + In(mem, 0) * mem->mRateFactor;
    if (phase > 1.0) {
        phase -= 2.0;
        Store(mem, 1, phase);
        StoreAndSend(mem, *mem->mppInputs[1]);
        return;
    }
    Store(mem, 1, phase);
}

void MonoAudioToGate(TModuleMem* mem) {
    const float trig = *mem->mppInputs[0];
    const bool on = IntEntry(mem, 1) != 0;
    if (trig > 0.0f && !on) {
        SetIntEntry(mem, 1, 1);
        StoreAndSend(mem, *mem->mppInputs[1]);
    } else if (trig <= 0.0f && on) {
        SetIntEntry(mem, 1, 0);
        StoreAndSend(mem, 0.0);
    }
}

void MonoAudioSmoother(TModuleMem* mem) {
    const double step = *Entry(mem, 1);
    if (step == 0.0) return;
    const double target = *Entry(mem, 2);
    double out = static_cast<double>(*Entry(mem, 0)) + step;
    if (step * (out - target) > 0.0) {
        out = target;
        *Entry(mem, 1) = 0.0f;
    }
    Store(mem, 0, out);
}

void MonoIteration(TModuleMem* mem) {
    if (!(*Entry(mem, kIterationRunning) > 0.0f)) return;
    Store(mem, kIterationTiming,
          static_cast<double>(*Entry(mem, kIterationRate)) * mem->mRateFactor +
              *Entry(mem, kIterationTiming));
    // The tests are written so that NaN ends the frame, and the events of one frame are bounded:
    // an infinite rate or a count too large to decrease in float would otherwise never end it.
    for (int sent = 0; *Entry(mem, kIterationTiming) > 1.0f && sent < kMaxIterationEventsPerFrame; ++sent) {
        if (!(*Entry(mem, kIterationRemaining) >= 1.0f) || *mem->mppInputs[2] > 0.0f) {
            *Entry(mem, kIterationRunning) = 0.0f;
            return;
        }
        Store(mem, kIterationTiming, static_cast<double>(*Entry(mem, kIterationTiming)) - 1.0);
        StoreAndSend(mem,
                     static_cast<double>(*Entry(mem, kIterationValue)) + *Entry(mem, kIterationIncrement));
        Store(mem, kIterationRemaining, static_cast<double>(*Entry(mem, kIterationRemaining)) - 1.0);
    }
}

namespace {

constexpr TypeRoutines kMathTypeRows[] = {
    // Level Lamp, Level Meter: monophonic only.
    {.typeId = MT_LampLevel, .poly = {}, .mono = {.routine = &MonoLevelFollower}},
    {.typeId = MT_MeterLevel, .poly = {}, .mono = {.routine = &MonoLevelFollower}},
    // Math: Invert to Quantize.
    {.typeId = MT_Invert, .poly = {}, .mono = {}},
    {.typeId = MT_Reciprocal, .poly = {}, .mono = {}},
    {.typeId = MT_Divide, .poly = {}, .mono = {}},
    {.typeId = MT_Subtract, .poly = {}, .mono = {}},
    {.typeId = MT_MultAdd, .poly = {}, .mono = {}},
    {.typeId = MT_ExpF, .poly = {}, .mono = {}},
    {.typeId = MT_ExpA, .poly = {}, .mono = {}},
    {.typeId = MT_LogA, .poly = {}, .mono = {}},
    {.typeId = MT_LogF, .poly = {}, .mono = {}},
    {.typeId = MT_Modulo, .poly = {}, .mono = {}},
    {.typeId = MT_Rectify, .poly = {}, .mono = {}},
    {.typeId = MT_RectifySign, .poly = {}, .mono = {}},
    {.typeId = MT_Compare, .poly = {}, .mono = {}},
    {.typeId = MT_CompareEqual, .poly = {}, .mono = {}},
    {.typeId = MT_Power, .poly = {}, .mono = {}},
    {.typeId = MT_SquareRoot, .poly = {}, .mono = {}},
    {.typeId = MT_InvSquareRoot, .poly = {}, .mono = {}},
    {.typeId = MT_MathSine, .poly = {}, .mono = {}},
    {.typeId = MT_SineCosine, .poly = {}, .mono = {}},
    {.typeId = MT_ArcSin, .poly = {}, .mono = {}},
    {.typeId = MT_ArcCos, .poly = {}, .mono = {}},
    {.typeId = MT_ArcTan, .poly = {}, .mono = {}},
    {.typeId = MT_Quantize, .poly = {}, .mono = {}},
    // Unit Delay: the output step; the engine enters the store step (MonoCopy) behind it.
    {.typeId = MT_UnitDelay, .poly = {}, .mono = {.routine = &MonoUnitDelay}},
    // Shapers, clippers and modifiers.
    {.typeId = MT_Saturator, .poly = {}, .mono = {.routine = &MonoSaturator}},
    {.typeId = MT_Clipper, .poly = {}, .mono = {.routine = &MonoClipper}},
    {.typeId = MT_ModClipper, .poly = {}, .mono = {.routine = &MonoModClipper}},
    {.typeId = MT_Mirror1, .poly = {}, .mono = {.routine = &MonoMirror1}},
    {.typeId = MT_Mirror2, .poly = {}, .mono = {.routine = &MonoMirror2}},
    {.typeId = MT_Chopper, .poly = {}, .mono = {.routine = &MonoChopper}},
    {.typeId = MT_Shaper1BP, .poly = {}, .mono = {.routine = &MonoShaper1BP}},
    {.typeId = MT_Shaper2BP, .poly = {}, .mono = {.routine = &MonoShaper2BP}},
    {.typeId = MT_Shaper3BP, .poly = {}, .mono = {.routine = &MonoShaper3BP}},
    {.typeId = MT_ParabolShp, .poly = {}, .mono = {.routine = &MonoShaperParabolic}},
    {.typeId = MT_CubicShp, .poly = {}, .mono = {.routine = &MonoShaperCubic}},
    {.typeId = MT_SlewLimiter, .poly = {}, .mono = {.routine = &MonoSlewLimiter}},
    {.typeId = MT_PeakDetect, .poly = {}, .mono = {.routine = &MonoPeakDetector}},
    {.typeId = MT_SampleHold, .poly = {}, .mono = {.routine = &MonoSampleHold}},
    {.typeId = MT_AudioFreqDivider, .poly = {}, .mono = {.routine = &MonoFrequencyDivider}},
    // Timer.
    {.typeId = MT_Timer, .poly = {}, .mono = {.routine = &MonoTimerCount}},
    // A to E (Trig), A to E (Perm), A to Gate; Audio Smoother.
    {.typeId = MT_AToETrig, .poly = {}, .mono = {.routine = &MonoAudioToEventTrig}},
    {.typeId = MT_AToEPerm, .poly = {}, .mono = {.routine = &MonoAudioToEventPerm}},
    {.typeId = MT_AToGate, .poly = {}, .mono = {.routine = &MonoAudioToGate}},
    {.typeId = MT_AudioSmoother, .poly = {}, .mono = {.routine = &MonoAudioSmoother}},
};

} // namespace

std::span<const TypeRoutines> MathTypeRows() {
    return kMathTypeRows;
}
