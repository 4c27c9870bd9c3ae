#include "MonoModifierRoutines.h"

#include "EventForwarding.h"
#include "FormRow.h"
#include "MathKernels.h"
#include "ModuleTypeId.h"
#include "TModuleMem.h"
#include "TSModul.h"
#include "TSrcVar.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

inline double In(const TModuleMem* mem, int k) {
    return *mem->mppIn[k];
}

inline float* Entry(TModuleMem* mem, int k) {
    return mem->mpOut + k;
}

inline void Store(TModuleMem* mem, int k, double value) {
    mem->mpOut[k] = static_cast<float>(value);
}

inline std::int32_t IntEntry(const TModuleMem* mem, int k) {
    std::int32_t value;
    std::memcpy(&value, mem->mpOut + k, sizeof value);
    return value;
}

inline void SetIntEntry(TModuleMem* mem, int k, std::int32_t value) {
    std::memcpy(mem->mpOut + k, &value, sizeof value);
}

// Stores the value in entry 0 and passes it on along event output 0 to every voice of each target.
inline void StoreAndSend(TModuleMem* mem, double value) {
    Store(mem, 0, value);
    ForwardEventAllVoices(mem, 0, Entry(mem, 0));
}

} // namespace

void MonoSaturator(TModuleMem* mem) {
    MonoForm<mathkernels::Saturator>(mem);
}

void MonoClipper(TModuleMem* mem) {
    MonoForm<mathkernels::Clipper>(mem);
}

void MonoModClipper(TModuleMem* mem) {
    MonoForm<mathkernels::ModClipper>(mem);
}

void MonoMirror1(TModuleMem* mem) {
    MonoForm<mathkernels::Mirror1>(mem);
}

void MonoMirror2(TModuleMem* mem) {
    MonoForm<mathkernels::Mirror2>(mem);
}

void MonoChopper(TModuleMem* mem) {
    MonoForm<mathkernels::Chopper>(mem);
}

void MonoShaper1BP(TModuleMem* mem) {
    MonoForm<mathkernels::Shaper1BP>(mem);
}

void MonoShaper2BP(TModuleMem* mem) {
    MonoForm<mathkernels::Shaper2BP>(mem);
}

void MonoShaper3BP(TModuleMem* mem) {
    MonoForm<mathkernels::Shaper3BP>(mem);
}

void MonoShaperParabolic(TModuleMem* mem) {
    MonoForm<mathkernels::ShaperParabolic>(mem);
}

void MonoShaperCubic(TModuleMem* mem) {
    MonoForm<mathkernels::ShaperCubic>(mem);
}

void MonoSlewLimiter(TModuleMem* mem) {
    MonoForm<mathkernels::SlewLimiter>(mem);
}

void MonoPeakDetector(TModuleMem* mem) {
    MonoForm<mathkernels::PeakDetector>(mem);
}

void MonoSampleHold(TModuleMem* mem) {
    MonoForm<mathkernels::SampleHold>(mem);
}

void MonoFrequencyDivider(TModuleMem* mem) {
    MonoForm<mathkernels::FrequencyDivider>(mem);
}

void MonoUnitDelay(TModuleMem* mem) {
    MonoForm<mathkernels::UnitDelay>(mem);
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
    const float trig = *mem->mppIn[0];
    if (trig <= 0.0f) {
        SetIntEntry(mem, 1, 0);
    } else if (trig > 0.0f && IntEntry(mem, 1) == 0) {
        StoreAndSend(mem, *mem->mppIn[1]);
        SetIntEntry(mem, 1, 1);
    }
}

void MonoAudioToEventPerm(TModuleMem* mem) {
    double phase = static_cast<double>(*Entry(mem, 1)) + In(mem, 0) * mem->mRateFactor;
    if (phase > 1.0) {
        phase -= 2.0;
        Store(mem, 1, phase);
        StoreAndSend(mem, *mem->mppIn[1]);
        return;
    }
    Store(mem, 1, phase);
}

void MonoAudioToGate(TModuleMem* mem) {
    const float trig = *mem->mppIn[0];
    const bool on = IntEntry(mem, 1) != 0;
    if (trig > 0.0f && !on) {
        SetIntEntry(mem, 1, 1);
        StoreAndSend(mem, *mem->mppIn[1]);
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

namespace {

void SetSmootherTarget(TModuleMem* mem, std::int32_t voice, float value) {
    float* const out = mem->OutputValue(0, voice);
    float* const step = mem->OutputValue(1, voice);
    float* const target = mem->OutputValue(2, voice);
    if (out == nullptr || step == nullptr || target == nullptr) return;
    *target = value;
    const TSModul* module = mem->mpModule;
    if (module == nullptr) return;
    const float time = module->mpSrcVar != nullptr ? module->mpSrcVar->mRangeHigh : 0.0f;
    const float frames = time * mem->mRateFactor;
    if (!(frames > 0.0f)) {
        *out = value;
        *step = 0.0f;
        return;
    }
    *step = (value - *out) / frames;
}

} // namespace

void MonoSmootherEvent(TModuleMem* mem, std::int32_t, float value) {
    if (mem->mNumVoices <= 1) SetSmootherTarget(mem, 0, value);
}

void SmootherTargetEvent(TModuleMem* mem, std::int32_t voice, float value) {
    if (mem->mNumVoices > 1) SetSmootherTarget(mem, voice, value);
}

void MonoIteration(TModuleMem* mem) {
    if (!(*Entry(mem, kIterationRunning) > 0.0f)) return;
    Store(mem, kIterationTiming,
          static_cast<double>(*Entry(mem, kIterationRate)) * mem->mRateFactor +
              *Entry(mem, kIterationTiming));
    // The tests are written so that NaN ends the frame, and the events of one frame are bounded:
    // an infinite rate or a count too large to decrease in float would otherwise never end it.
    for (int sent = 0; *Entry(mem, kIterationTiming) > 1.0f && sent < kMaxIterationEventsPerFrame; ++sent) {
        if (!(*Entry(mem, kIterationRemaining) >= 1.0f) || *mem->mppIn[2] > 0.0f) {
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
    // Math: Invert to Quantize, one step for both forms.
    FormRow<mathkernels::Invert>(MT_Invert),
    FormRow<mathkernels::Reciprocal>(MT_Reciprocal),
    FormRow<mathkernels::Divide>(MT_Divide),
    FormRow<mathkernels::Subtract>(MT_Subtract),
    FormRow<mathkernels::MultAdd>(MT_MultAdd),
    FormRow<mathkernels::ExponPitch>(MT_ExpF),
    FormRow<mathkernels::ExponLevel>(MT_ExpA),
    FormRow<mathkernels::LogLevelKernel>(MT_LogA),
    FormRow<mathkernels::LogPitchKernel>(MT_LogF),
    FormRow<mathkernels::Modulo>(MT_Modulo),
    FormRow<mathkernels::Rectify>(MT_Rectify),
    FormRow<mathkernels::RectifySign>(MT_RectifySign),
    FormRow<mathkernels::Compare>(MT_Compare),
    FormRow<mathkernels::CompareEqual>(MT_CompareEqual),
    FormRow<mathkernels::Power>(MT_Power),
    FormRow<mathkernels::SquareRoot>(MT_SquareRoot),
    FormRow<mathkernels::InverseSquareRoot>(MT_InvSquareRoot),
    FormRow<mathkernels::Sine>(MT_MathSine),
    FormRow<mathkernels::SineCosine>(MT_SineCosine),
    FormRow<mathkernels::ArcSin>(MT_ArcSin),
    FormRow<mathkernels::ArcCos>(MT_ArcCos),
    FormRow<mathkernels::ArcTan>(MT_ArcTan),
    FormRow<mathkernels::Quantize>(MT_Quantize),
    // Unit Delay: the output step; the engine enters the store step (MonoCopy) behind it.
    {.typeId = MT_UnitDelay,
     .poly = {.routine = &PolyForm<mathkernels::UnitDelay>},
     .mono = {.routine = &MonoUnitDelay}},
    // Shapers, clippers and modifiers.
    {.typeId = MT_Saturator,
     .poly = {.routine = &PolyForm<mathkernels::Saturator>},
     .mono = {.routine = &MonoSaturator}},
    FormRow<mathkernels::Saturator2>(MT_Saturator2),
    {.typeId = MT_Clipper,
     .poly = {.routine = &PolyForm<mathkernels::Clipper>},
     .mono = {.routine = &MonoClipper}},
    {.typeId = MT_ModClipper,
     .poly = {.routine = &PolyForm<mathkernels::ModClipper>},
     .mono = {.routine = &MonoModClipper}},
    {.typeId = MT_Mirror1,
     .poly = {.routine = &PolyForm<mathkernels::Mirror1>},
     .mono = {.routine = &MonoMirror1}},
    {.typeId = MT_Mirror2,
     .poly = {.routine = &PolyForm<mathkernels::Mirror2>},
     .mono = {.routine = &MonoMirror2}},
    {.typeId = MT_Chopper,
     .poly = {.routine = &PolyForm<mathkernels::Chopper>},
     .mono = {.routine = &MonoChopper}},
    {.typeId = MT_Shaper1BP,
     .poly = {.routine = &PolyForm<mathkernels::Shaper1BP>},
     .mono = {.routine = &MonoShaper1BP}},
    {.typeId = MT_Shaper2BP,
     .poly = {.routine = &PolyForm<mathkernels::Shaper2BP>},
     .mono = {.routine = &MonoShaper2BP}},
    {.typeId = MT_Shaper3BP,
     .poly = {.routine = &PolyForm<mathkernels::Shaper3BP>},
     .mono = {.routine = &MonoShaper3BP}},
    {.typeId = MT_ParabolShp,
     .poly = {.routine = &PolyForm<mathkernels::ShaperParabolic>},
     .mono = {.routine = &MonoShaperParabolic}},
    {.typeId = MT_CubicShp,
     .poly = {.routine = &PolyForm<mathkernels::ShaperCubic>},
     .mono = {.routine = &MonoShaperCubic}},
    {.typeId = MT_SlewLimiter,
     .poly = {.routine = &PolyForm<mathkernels::SlewLimiter>},
     .mono = {.routine = &MonoSlewLimiter}},
    {.typeId = MT_PeakDetect,
     .poly = {.routine = &PolyForm<mathkernels::PeakDetector>},
     .mono = {.routine = &MonoPeakDetector}},
    {.typeId = MT_SampleHold,
     .poly = {.routine = &PolyForm<mathkernels::SampleHold>},
     .mono = {.routine = &MonoSampleHold}},
    {.typeId = MT_AudioFreqDivider,
     .poly = {.routine = &PolyForm<mathkernels::FrequencyDivider>},
     .mono = {.routine = &MonoFrequencyDivider}},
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
