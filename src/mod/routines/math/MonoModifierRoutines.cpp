/*
 * Runs the per-frame routines of the signal modifiers, the timer, the audio-to-event converters,
 * the smoother and the iteration, and publishes the table that ties module types to them. A step
 * struct handles one voice for one frame; thin functions wrap it in MonoForm or PolyForm, and the
 * table rows hold the addresses of such routines. State carried between frames lives in the value
 * slots of a TModuleMem, some of which hold integers in float storage. The smoother is split in
 * two: an event sets its target and step size, and the audio step then moves the output.
 */
#include "MonoModifierRoutines.h"

#include "ArithmeticKernels.h"
#include "EventForwarding.h"
#include "FormRow.h"
#include "GraphCurves.h"
#include "MathKernels.h"
#include "MathState.h"
#include "ModuleTypeId.h"
#include "ShaperKernels.h"
#include "TModuleMem.h"
#include "VoiceToolKernels.h"

#include <cmath>
#include <cstdint>

namespace {

// mppInputs[k] must point at a readable sample before the call. Widening here makes the caller's
// arithmetic run in double precision.
inline double In(const TModuleMem* mem, int k) {
    return *mem->mppInputs[k];
}

// Value k behind mpOut is slot k only in a one-voice memory; with several voices a slot is an
// array over the voices. These direct helpers therefore serve the monophonic level follower alone.
inline float* Entry(TModuleMem* mem, int k) {
    return mem->mpOut + k;
}

inline void Store(TModuleMem* mem, int k, double value) {
    mem->mpOut[k] = static_cast<float>(value);
}

// The steps of the Timer, the audio-to-event converters, the Audio Smoother and the Iteration (one
// voice each; VoiceAccess.h). Values are computed in double precision and stored as floats; an
// event value is stored in entry 0 and sent on event output 0.

struct TimerCount {
    // The count is an integer kept in a float slot, hence IntOf and SetInt. Adding in unsigned
    // arithmetic keeps overflow defined: after 2147483647 the count goes on at -2147483648.
    template <class V> static void Step(const V& v, TModuleMem&) {
        SetInt(v[TimerSlot::kFrames],
               static_cast<std::int32_t>(static_cast<std::uint32_t>(IntOf(v[TimerSlot::kFrames])) + 1u));
    }
};

struct AudioToEventTrig {
    // The flag remembers that the current positive stretch of the trigger has already sent its
    // event, so a trigger held at 1 for many frames sends once. A NaN trigger fails both
    // comparisons and leaves the flag as it was.
    template <class V> static void Step(const V& v, TModuleMem&) {
        using S = AudioToEventSlot;
        const float trig = v.In(0);
        if (trig <= 0.0f) {
            SetInt(v[S::kFlag], 0);
        } else if (trig > 0.0f && IntOf(v[S::kFlag]) == 0) {
            v.Send(S::kValue, 0, v.In(1));
            SetInt(v[S::kFlag], 1);
        }
    }
};

struct AudioToEventPerm {
    // The phase runs from -1 to 1, so one period spans 2 and an increment of 0.5 per frame sends
    // every fourth frame. At most one event leaves per frame, and a negative input lowers the
    // phase without sending.
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        using S = AudioToEventSlot;
        double phase = static_cast<double>(v[S::kPhase]) + static_cast<double>(v.In(0)) * mem.mRateFactor;
        // Reaching exactly 1 does not wrap yet. From 0.75 with an increment of 0.5 the phase
        // becomes 1.25, wraps to -0.75 and sends; subtracting 2 instead of resetting keeps the
        // overshoot, so the average rate holds.
        if (phase > 1.0) {
            phase -= 2.0;
            v[S::kPhase] = static_cast<float>(phase);
            v.Send(S::kValue, 0, v.In(1));
            return;
        }
        v[S::kPhase] = static_cast<float>(phase);
    }
};

struct AudioToGate {
    // Sends on both edges: the second input's value when the trigger goes above 0, and 0 when it
    // falls back. Changes of the second input while the gate is open are not sent, and a NaN
    // trigger keeps the present state.
    template <class V> static void Step(const V& v, TModuleMem&) {
        using S = AudioToEventSlot;
        const float trig = v.In(0);
        const bool on = IntOf(v[S::kFlag]) != 0;
        if (trig > 0.0f && !on) {
            SetInt(v[S::kFlag], 1);
            v.Send(S::kValue, 0, v.In(1));
        } else if (trig <= 0.0f && on) {
            SetInt(v[S::kFlag], 0);
            v.Send(S::kValue, 0, 0.0f);
        }
    }
};

struct AudioSmoother {
    template <class V> static void Step(const V& v, TModuleMem&) {
        using S = SmootherSlot;
        const double step = v[S::kStep];
        // A step of 0 marks a smoother at rest, whose output stays as it was last written.
        if (step == 0.0) return;
        const double target = v[S::kTarget];
        double out = static_cast<double>(v[S::kOut]) + step;
        // The product is positive once the output has passed the target in the direction of
        // travel, rising or falling. With output 0.9, step 0.25 and target 1, the sum 1.15 gives
        // 0.25 * 0.15 > 0, so the output lands on 1 and the step is cleared.
        if (step * (out - target) > 0.0) {
            out = target;
            v[S::kStep] = 0.0f;
        }
        v[S::kOut] = static_cast<float>(out);
    }
};

struct IterationStep {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        if (!(v[kIterationRunning] > 0.0f)) return;
        // The timing gathers fractions of events: at 0.5 with 2 added it reaches 2.5, sends two
        // events in this frame and carries 0.5 into the next.
        v[kIterationTiming] = static_cast<float>(static_cast<double>(v[kIterationRate]) * mem.mRateFactor +
                                                 v[kIterationTiming]);
        // The tests are written so that NaN ends the frame, and the events of one frame are bounded:
        // an infinite rate or a count too large to decrease in float would otherwise never end it.
        for (int sent = 0; v[kIterationTiming] > 1.0f && sent < kMaxIterationEventsPerFrame; ++sent) {
            // This test runs only when an event is due, so the running flag stays set after the
            // last event until the timing passes 1 again. A positive third input stops the series
            // at the same point.
            if (!(v[kIterationRemaining] >= 1.0f) || v.In(2) > 0.0f) {
                v[kIterationRunning] = 0.0f;
                return;
            }
            v[kIterationTiming] = static_cast<float>(static_cast<double>(v[kIterationTiming]) - 1.0);
            // Send stores the value it sends, so the next pass adds the increment to this sum and
            // the events form a running series.
            v.Send(kIterationValue, 0,
                   static_cast<float>(static_cast<double>(v[kIterationValue]) + v[kIterationIncrement]));
            v[kIterationRemaining] = static_cast<float>(static_cast<double>(v[kIterationRemaining]) - 1.0);
        }
    }
};

} // namespace

// The curve x * (1 - x / 8) meets its limit 2 at x = 4 with slope 0, so there is no corner; an
// input of 2 gives 1.5.
void MonoSaturator(TModuleMem* mem) {
    MonoForm<mathkernels::Saturator>(mem);
}

// The upper limit is tested first, so it wins for inputs above it even when the limits are
// crossed; a NaN input gives the lower limit.
void MonoClipper(TModuleMem* mem) {
    MonoForm<mathkernels::Clipper>(mem);
}

void MonoModClipper(TModuleMem* mem) {
    MonoForm<mathkernels::ModClipper>(mem);
}

void MonoMirror1(TModuleMem* mem) {
    MonoForm<mathkernels::Mirror1>(mem);
}

// Folds once at either limit: with limits 1 and -1, 1.4 gives 0.6, but 5 gives -3 and is not
// folded again.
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

// The lower bend works on the result of the upper bend, not on the raw input, and the final gain
// is chosen by the sign of the bent value.
void MonoShaper3BP(TModuleMem* mem) {
    MonoForm<mathkernels::Shaper3BP>(mem);
}

void MonoShaperParabolic(TModuleMem* mem) {
    MonoForm<mathkernels::ShaperParabolic>(mem);
}

void MonoShaperCubic(TModuleMem* mem) {
    MonoForm<mathkernels::ShaperCubic>(mem);
}

// Slot 0 is both the output and the state. A limit of 0 or less in one direction holds the output
// for movement that way.
void MonoSlewLimiter(TModuleMem* mem) {
    MonoForm<mathkernels::SlewLimiter>(mem);
}

void MonoPeakDetector(TModuleMem* mem) {
    MonoForm<mathkernels::PeakDetector>(mem);
}

void MonoSampleHold(TModuleMem* mem) {
    MonoForm<mathkernels::SampleHold>(mem);
}

// Counts zero crossings and flips the polarity when the count exceeds the limit for that half. The
// count restarts at 2, so a limit of 4 passes through 3, 4 and 5 and flips on the fourth crossing.
void MonoFrequencyDivider(TModuleMem* mem) {
    MonoForm<mathkernels::FrequencyDivider>(mem);
}

// Outputs the stored value, so it must run before the store step replaces that value with the
// current input; the reverse order would remove the delay.
void MonoUnitDelay(TModuleMem* mem) {
    MonoForm<mathkernels::UnitDelay>(mem);
}

void MonoTimerCount(TModuleMem* mem) {
    MonoForm<TimerCount>(mem);
}

void PolyTimerCount(TModuleMem* mem) {
    PolyForm<TimerCount>(mem);
}

// Follows the squared input: a louder frame replaces the decaying level at once, and the highest
// level is tested only on such frames. The decay runs after the attack, so with a factor of 0.5 an
// input of 0.5 stores a highest level of at least 0.25 and a decaying level of about 0.125.
void MonoLevelFollower(TModuleMem* mem) {
    using S = LevelFollowerSlot;
    const double x = In(mem, 0);
    const float s = static_cast<float>(x * x);
    if (*Entry(mem, S::kDecaying) < s) {
        *Entry(mem, S::kDecaying) = s;
        if (s > *Entry(mem, S::kHighest)) *Entry(mem, S::kHighest) = s;
    }
    // mRateFactor serves here as the decay multiplier per frame, not as a scale from rate to
    // increment.
    Store(mem, S::kDecaying,
          static_cast<double>(*Entry(mem, S::kDecaying)) * mem->mRateFactor + kDenormalGuard);
}

void MonoAudioToEventTrig(TModuleMem* mem) {
    MonoForm<AudioToEventTrig>(mem);
}

void PolyAudioToEventTrig(TModuleMem* mem) {
    PolyForm<AudioToEventTrig>(mem);
}

void MonoAudioToEventPerm(TModuleMem* mem) {
    MonoForm<AudioToEventPerm>(mem);
}

void PolyAudioToEventPerm(TModuleMem* mem) {
    PolyForm<AudioToEventPerm>(mem);
}

void MonoAudioToGate(TModuleMem* mem) {
    MonoForm<AudioToGate>(mem);
}

void PolyAudioToGate(TModuleMem* mem) {
    PolyForm<AudioToGate>(mem);
}

void MonoAudioSmoother(TModuleMem* mem) {
    MonoForm<AudioSmoother>(mem);
}

void PolyAudioSmoother(TModuleMem* mem) {
    PolyForm<AudioSmoother>(mem);
}

namespace {

// Starts a linear ramp from the present output, so a new target during a ramp causes no jump and
// takes the full time again. Going from 0.2 to 1 in 4 frames gives a step of 0.2.
void SetSmootherTarget(TModuleMem* mem, std::int32_t voice, float value) {
    float* const out = mem->OutputValue(SmootherSlot::kOut, voice);
    float* const step = mem->OutputValue(SmootherSlot::kStep, voice);
    float* const target = mem->OutputValue(SmootherSlot::kTarget, voice);
    // All three slots are looked up before the first write, so a voice without them changes
    // nothing.
    if (out == nullptr || step == nullptr || target == nullptr) return;
    *target = value;
    // Without a module only the target is kept; output and step stay untouched.
    if (mem->mpModule == nullptr) return;
    // The transition time (ms) is the top of the value source's range, copied with the source's
    // other settings.
    const float time = mem->mMidi.hasSource ? mem->mMidi.rangeMax : 0.0f;
    // mRateFactor acts as frames per millisecond: 10 ms at a factor of 44.1 gives 441 frames.
    const float frames = time * mem->mRateFactor;
    // Written negated so that NaN is caught along with zero and negative lengths. The output then
    // jumps to the target, which also avoids dividing by 0; a memory without a value source takes
    // this path.
    if (!(frames > 0.0f)) {
        *out = value;
        *step = 0.0f;
        return;
    }
    *step = (value - *out) / frames;
}

} // namespace

// Ignores the voice argument and acts only on a one-voice memory, while SmootherTargetEvent acts
// only on larger ones. For a given voice count just one of the two has an effect.
void MonoSmootherEvent(TModuleMem* mem, std::int32_t, float value) {
    if (mem->mNumVoices <= 1) SetSmootherTarget(mem, 0, value);
}

void SmootherTargetEvent(TModuleMem* mem, std::int32_t voice, float value) {
    if (mem->mNumVoices > 1) SetSmootherTarget(mem, voice, value);
}

void MonoIteration(TModuleMem* mem) {
    MonoForm<IterationStep>(mem);
}

void PolyIteration(TModuleMem* mem) {
    PolyForm<IterationStep>(mem);
}

// Explicit specializations must be declared before a use that would instantiate the primary
// template, so this list has to stay ahead of the table below.
template <> inline constexpr KernelPick kKernelOf<mathkernels::Invert> = &PickArithmeticKernel;
template <> inline constexpr KernelPick kKernelOf<mathkernels::Reciprocal> = &PickArithmeticKernel;
template <> inline constexpr KernelPick kKernelOf<mathkernels::Divide> = &PickArithmeticKernel;
template <> inline constexpr KernelPick kKernelOf<mathkernels::Subtract> = &PickArithmeticKernel;
template <> inline constexpr KernelPick kKernelOf<mathkernels::MultAdd> = &PickArithmeticKernel;
template <> inline constexpr KernelPick kKernelOf<mathkernels::ExponPitch> = &PickArithmeticKernel;
template <> inline constexpr KernelPick kKernelOf<mathkernels::ExponLevel> = &PickArithmeticKernel;
template <> inline constexpr KernelPick kKernelOf<mathkernels::Rectify> = &PickArithmeticKernel;
template <> inline constexpr KernelPick kKernelOf<mathkernels::RectifySign> = &PickArithmeticKernel;
template <> inline constexpr KernelPick kKernelOf<mathkernels::Compare> = &PickArithmeticKernel;
template <> inline constexpr KernelPick kKernelOf<mathkernels::CompareEqual> = &PickArithmeticKernel;
template <> inline constexpr KernelPick kKernelOf<mathkernels::Quantize> = &PickArithmeticKernel;

namespace {

// Designated initializers must follow the member order of TypeRoutines. A field left out of a row
// takes its default, as the kernel does for the Audio Smoother. The Iteration routines and the
// smoother's event functions have no entry here.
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
     .mono = {.routine = &MonoUnitDelay},
     .kernel = {.pick = &PickShaperKernel}},
    // Shapers, clippers and modifiers.
    {.typeId = MT_Saturator,
     .poly = {.routine = &PolyForm<mathkernels::Saturator>},
     .mono = {.routine = &MonoSaturator},
     .kernel = {.pick = &PickShaperKernel}},
    FormRow<mathkernels::Saturator2>(MT_Saturator2),
    {.typeId = MT_Clipper,
     .poly = {.routine = &PolyForm<mathkernels::Clipper>},
     .mono = {.routine = &MonoClipper},
     .kernel = {.pick = &PickShaperKernel}},
    {.typeId = MT_ModClipper,
     .poly = {.routine = &PolyForm<mathkernels::ModClipper>},
     .mono = {.routine = &MonoModClipper},
     .kernel = {.pick = &PickShaperKernel}},
    {.typeId = MT_Mirror1,
     .poly = {.routine = &PolyForm<mathkernels::Mirror1>},
     .mono = {.routine = &MonoMirror1},
     .kernel = {.pick = &PickShaperKernel}},
    {.typeId = MT_Mirror2,
     .poly = {.routine = &PolyForm<mathkernels::Mirror2>},
     .mono = {.routine = &MonoMirror2},
     .kernel = {.pick = &PickShaperKernel}},
    {.typeId = MT_Chopper,
     .poly = {.routine = &PolyForm<mathkernels::Chopper>},
     .mono = {.routine = &MonoChopper},
     .kernel = {.pick = &PickShaperKernel}},
    {.typeId = MT_Shaper1BP,
     .poly = {.routine = &PolyForm<mathkernels::Shaper1BP>},
     .mono = {.routine = &MonoShaper1BP},
     .polyGraph = &EmptyGraphRoutine,
     .monoGraph = &EmptyGraphRoutine,
     .kernel = {.pick = &PickShaperKernel}},
    {.typeId = MT_Shaper2BP,
     .poly = {.routine = &PolyForm<mathkernels::Shaper2BP>},
     .mono = {.routine = &MonoShaper2BP},
     .polyGraph = &EmptyGraphRoutine,
     .monoGraph = &EmptyGraphRoutine,
     .kernel = {.pick = &PickShaperKernel}},
    {.typeId = MT_Shaper3BP,
     .poly = {.routine = &PolyForm<mathkernels::Shaper3BP>},
     .mono = {.routine = &MonoShaper3BP},
     .polyGraph = &EmptyGraphRoutine,
     .monoGraph = &EmptyGraphRoutine,
     .kernel = {.pick = &PickShaperKernel}},
    {.typeId = MT_ParabolShp,
     .poly = {.routine = &PolyForm<mathkernels::ShaperParabolic>},
     .mono = {.routine = &MonoShaperParabolic},
     .polyGraph = &EmptyGraphRoutine,
     .monoGraph = &EmptyGraphRoutine,
     .kernel = {.pick = &PickShaperKernel}},
    {.typeId = MT_CubicShp,
     .poly = {.routine = &PolyForm<mathkernels::ShaperCubic>},
     .mono = {.routine = &MonoShaperCubic},
     .polyGraph = &EmptyGraphRoutine,
     .monoGraph = &EmptyGraphRoutine,
     .kernel = {.pick = &PickShaperKernel}},
    {.typeId = MT_SlewLimiter,
     .poly = {.routine = &PolyForm<mathkernels::SlewLimiter>},
     .mono = {.routine = &MonoSlewLimiter},
     .kernel = {.pick = &PickShaperKernel}},
    {.typeId = MT_PeakDetect,
     .poly = {.routine = &PolyForm<mathkernels::PeakDetector>},
     .mono = {.routine = &MonoPeakDetector},
     .kernel = {.pick = &PickShaperKernel}},
    {.typeId = MT_SampleHold,
     .poly = {.routine = &PolyForm<mathkernels::SampleHold>},
     .mono = {.routine = &MonoSampleHold},
     .kernel = {.pick = &PickShaperKernel}},
    {.typeId = MT_AudioFreqDivider,
     .poly = {.routine = &PolyForm<mathkernels::FrequencyDivider>},
     .mono = {.routine = &MonoFrequencyDivider},
     .kernel = {.pick = &PickShaperKernel}},
    // Timer.
    {.typeId = MT_Timer,
     .poly = {.routine = &PolyTimerCount},
     .mono = {.routine = &MonoTimerCount},
     .kernel = {.pick = &PickEventKernel}},
    // A to E (Trig), A to E (Perm), A to Gate; Audio Smoother.
    {.typeId = MT_AToETrig,
     .poly = {.routine = &PolyAudioToEventTrig},
     .mono = {.routine = &MonoAudioToEventTrig},
     .kernel = {.pick = &PickEventKernel}},
    {.typeId = MT_AToEPerm,
     .poly = {.routine = &PolyAudioToEventPerm},
     .mono = {.routine = &MonoAudioToEventPerm},
     .kernel = {.pick = &PickEventKernel}},
    {.typeId = MT_AToGate,
     .poly = {.routine = &PolyAudioToGate},
     .mono = {.routine = &MonoAudioToGate},
     .kernel = {.pick = &PickEventKernel}},
    {.typeId = MT_AudioSmoother,
     .poly = {.routine = &PolyAudioSmoother},
     .mono = {.routine = &MonoAudioSmoother}},
};

} // namespace

// The span refers to a constant array of static storage duration, so it stays valid for the life
// of the program and copies no rows.
std::span<const TypeRoutines> MathTypeRows() {
    return kMathTypeRows;
}
