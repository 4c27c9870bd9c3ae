#include "Envelopes.h"

#include "EnvelopeKernels.h"
#include "FormRow.h"
#include "GraphCurves.h"
#include "ModuleTypeId.h"
#include "VoiceAccess.h"

namespace {

constexpr float e = kAntiDenormal;

// One exponential step: the level settles near e * factor / (1 - factor), never at a denormal.
inline float Decay(float level, float factor) {
    return (level + e) * factor;
}

// The trigger test of the trigger envelopes: a rising edge is Trig > 0 while the flag (integer
// word `Flag`) is clear; the flag is then set, and Trig <= 0 clears it.
template <class Flag, class V> bool RisingEdge(const V& v) {
    if (!(v.In(0) > 0.0f)) {
        Flag::Set(v, 0);
        return false;
    }
    if (Flag::Get(v) != 0) return false;
    Flag::Set(v, 1);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Trigger envelopes. Inputs: 0 Trig, 1 A. Countdowns run while they are above 0 (a negative count,
// which no event routine writes, counts as run out instead of running down through the int32
// range).

// 262 H. On an edge the output becomes A for exactly the hold length in frames; a hold of 0 keeps
// it there.
struct HoldEnvelope {
    template <class V> static void Step(const V& v, TModuleMem&) {
        using namespace HoldEnvSlot;
        if (RisingEdge<TriggerHigh>(v)) {
            Countdown::Set(v, HoldLength::Get(v));
            v.Send(kOut, kEnvelopeEventList, v.In(1));
            return;
        }
        const std::int32_t count = Countdown::Get(v);
        if (count > 0) {
            Countdown::Set(v, count - 1);
            if (count == 1) v.Send(kOut, kEnvelopeEventList, 0.0f);
        }
    }
};

// 263 HR.
struct HoldReleaseEnvelope {
    template <class V> static void Step(const V& v, TModuleMem&) {
        using namespace HoldReleaseEnvSlot;
        const std::int32_t count = Countdown::Get(v);
        if (count > 0)
            Countdown::Set(v, count - 1);
        else
            v[kLevel] = Decay(v[kLevel], v[kRelease]);
        if (RisingEdge<TriggerHigh>(v)) {
            v[kLevel] = 1.0f;
            Countdown::Set(v, HoldLength::Get(v));
        }
        v[kOut] = v[kLevel] * v.In(1);
    }
};

// 264 D.
struct DecayEnvelope {
    template <class V> static void Step(const V& v, TModuleMem&) {
        using namespace DecayEnvSlot;
        v[kLevel] = Decay(v[kLevel], v[kDecay]);
        if (RisingEdge<TriggerHigh>(v)) v[kLevel] = 1.0f;
        v[kOut] = v[kLevel] * v.In(1);
    }
};

// 269 AD. The attack starts from the current level.
struct AttackDecayEnvelope {
    template <class V> static void Step(const V& v, TModuleMem&) {
        using namespace AttackDecayEnvSlot;
        if (RisingEdge<TriggerHigh>(v)) AttackRunning::Set(v, 1);
        if (AttackRunning::Get(v) != 0) {
            float level = v[kLevel] + v[kAttackStep];
            if (level > 1.0f) {
                level = 1.0f;
                AttackRunning::Set(v, 0);
            }
            v[kLevel] = level;
        } else {
            v[kLevel] = Decay(v[kLevel], v[kDecay]);
        }
        v[kOut] = v[kLevel] * v.In(1);
    }
};

// ---------------------------------------------------------------------------------------------
// Gated stage envelopes (slots in EnvelopeState.h: StageEnvSlot, and BreakEnvSlot for the linear
// first decay, HoldSustainEnvSlot and HoldBreakEnvSlot for the hold).

enum class Op {
    Nothing,
    Exponential,     // Out decays with the decay factor
    ToSustain,       // the distance above the sustain level decays
    Linear,          // the linear first decay down to the break level, then stage 2
    LinearToSustain, // the same, setting the distance above the sustain level at the break
    Start,           // Out = peak, stage 1
    Attack,          // ramp to the peak, then stage 1
    AttackThenHold,  // ramp to the peak, then the hold (stage 4)
    Hold,            // count the hold down, then stage 1
};

// What stage s does in each type; stage 0 is the release in every type.
constexpr Op StageOp(int type, int s) {
    switch (type) {
    case MT_DREnv:
        return s == 1 ? Op::Exponential : Op::Start; // DR
    case MT_DSREnv:
        return s == 1 ? Op::ToSustain : Op::Start; // DSR
    case MT_DBDREnv:
        return s == 1 ? Op::Linear : s == 2 ? Op::Exponential : Op::Start; // DBDR
    case MT_DBDSREnv:
        return s == 1 ? Op::LinearToSustain : s == 2 ? Op::ToSustain : Op::Start; // DBDSR
    case MT_AREnv:
        return Op::Attack; // AR
    case MT_ADREnv:
        return s == 1 ? Op::Exponential : Op::Attack; // ADR
    case MT_ADSREnv:
        return s == 1 ? Op::ToSustain : Op::Attack; // ADSR
    case MT_ADBDREnv:
        return s == 1 ? Op::Linear : s == 2 ? Op::Exponential : Op::Attack; // ADBDR
    case MT_ADBDSREnv:
        return s == 1 ? Op::LinearToSustain : s == 2 ? Op::ToSustain : Op::Attack; // ADBDSR
    case MT_AHDSREnv:
        return s == 1 ? Op::ToSustain : s == 3 ? Op::AttackThenHold : s == 4 ? Op::Hold : Op::Nothing;
    case MT_AHDBDREnv:
        return s == 1   ? Op::Linear
               : s == 2 ? Op::Exponential
               : s == 3 ? Op::AttackThenHold
               : s == 4 ? Op::Hold
                        : Op::Nothing;
    default:
        return Op::Nothing;
    }
}

template <int Type> struct StageEnvelope {
    // The hold words of AHDSR and AHDBDR (no other type reaches the hold stage).
    using Hold = HoldEnvSlots<Type == MT_AHDBDREnv ? int{BreakEnvSlot::kCount} : int{StageEnvSlot::kCount}>;
    using HoldLength = typename Hold::HoldLength;
    using HoldCount = typename Hold::HoldCount;

    template <class V> static void Run(const V& v, Op op) {
        using namespace StageEnvSlot;
        using BreakEnvSlot::kBreakLevel;
        using BreakEnvSlot::kDecay1Increment;
        switch (op) {
        case Op::Nothing:
            break;
        case Op::Exponential:
            v[kOut] = Decay(v[kOut], v[kDecay]);
            break;
        case Op::ToSustain:
            v[kDecayDistance] = Decay(v[kDecayDistance], v[kDecay]);
            v[kOut] = v[kDecayDistance] + v[kSustainLevel];
            break;
        case Op::Linear:
        case Op::LinearToSustain: {
            const float x = v[kOut] + v[kDecay1Increment];
            if (x > v[kBreakLevel]) {
                v[kOut] = x;
            } else {
                v[kOut] = v[kBreakLevel];
                Stage::Set(v, kStageDecay2);
                if (op == Op::LinearToSustain) v[kDecayDistance] = v[kBreakLevel] - v[kSustainLevel];
            }
            break;
        }
        case Op::Start:
            v[kOut] = v[kPeak];
            Stage::Set(v, kStageDecay);
            break;
        case Op::Attack:
        case Op::AttackThenHold: {
            const float x = v[kOut] + v[kAttackIncrement];
            if (x > v[kPeak]) {
                v[kOut] = v[kPeak];
                if (op == Op::AttackThenHold) {
                    Stage::Set(v, kStageHold);
                    HoldCount::Set(v, HoldLength::Get(v));
                } else {
                    Stage::Set(v, kStageDecay);
                }
            } else {
                v[kOut] = x;
            }
            break;
        }
        case Op::Hold: {
            const std::int32_t count = HoldCount::Get(v);
            if (count > 0)
                HoldCount::Set(v, count - 1);
            else
                Stage::Set(v, kStageDecay);
            break;
        }
        }
    }

    template <class V> static void Step(const V& v, TModuleMem&) {
        using namespace StageEnvSlot;
        switch (Stage::Get(v)) {
        case kStageRelease:
            v[kOut] = Decay(v[kOut], v[kRelease]);
            break;
        case kStageDecay:
            Run(v, StageOp(Type, kStageDecay));
            break;
        case kStageDecay2:
            Run(v, StageOp(Type, kStageDecay2));
            break;
        case kStageAttack:
            Run(v, StageOp(Type, kStageAttack));
            break;
        case kStageHold:
            Run(v, StageOp(Type, kStageHold));
            break;
        default:
            Run(v, StageOp(Type, kStageHold + 1));
            break;
        }
    }
};

// ---------------------------------------------------------------------------------------------
// Ramp envelopes (N = 4, 5, 6; slots RampEnvSlot). At each target the ramp that follows ramp k
// starts toward its level times the peak at its rate.
template <int N> struct RampEnvelope {
    template <class V> static void Step(const V& v, TModuleMem&) {
        using namespace RampEnvSlot;
        const float inc = v[kIncrement];
        const float level = v[kOut] + inc;
        const float target = v[kTarget];
        if (!(inc * (level - target) > 0.0f)) {
            v[kOut] = level;
            return;
        }
        v[kOut] = target;
        const float stage = v[kStage];
        float next = 0.0f;
        float nextInc = 0.0f;
        for (int k = 1; k <= N - 2; ++k) {
            if (stage == static_cast<float>(k)) {
                const float newTarget = v[kPeak] * v[Level(k + 1)];
                nextInc = (newTarget - target) * v[Time(k + 1)];
                v[kTarget] = newTarget;
                next = static_cast<float>(k + 1);
            }
        }
        if (stage == static_cast<float>(N - 1)) next = static_cast<float>(N);
        v[kIncrement] = nextInc;
        v.Send(kStage, kEnvelopeEventList, next);
    }
};

} // namespace

// The types that run as vector kernels too.
template <> inline constexpr KernelPick kKernelOf<HoldEnvelope> = &PickHKernel;
template <> inline constexpr KernelPick kKernelOf<HoldReleaseEnvelope> = &PickHRKernel;
template <> inline constexpr KernelPick kKernelOf<DecayEnvelope> = &PickDKernel;
template <> inline constexpr KernelPick kKernelOf<AttackDecayEnvelope> = &PickADKernel;
template <> inline constexpr KernelPick kKernelOf<StageEnvelope<MT_DREnv>> = &PickDRKernel;
template <> inline constexpr KernelPick kKernelOf<StageEnvelope<MT_DSREnv>> = &PickDSRKernel;
template <> inline constexpr KernelPick kKernelOf<StageEnvelope<MT_AREnv>> = &PickADRKernel;
template <> inline constexpr KernelPick kKernelOf<StageEnvelope<MT_ADREnv>> = &PickADRKernel;
template <> inline constexpr KernelPick kKernelOf<StageEnvelope<MT_ADSREnv>> = &PickADSRKernel;

namespace {

constexpr TypeRoutines kEnvelopeTypeRows[] = {
    WithCurve<MT_HEnv>(FormRow<HoldEnvelope>(MT_HEnv)),
    WithCurve<MT_HREnv>(FormRow<HoldReleaseEnvelope>(MT_HREnv)),
    WithCurve<MT_DEnv>(FormRow<DecayEnvelope>(MT_DEnv)),
    WithCurve<MT_DREnv>(FormRow<StageEnvelope<MT_DREnv>>(MT_DREnv)),
    WithCurve<MT_DSREnv>(FormRow<StageEnvelope<MT_DSREnv>>(MT_DSREnv)),
    WithCurve<MT_DBDREnv>(FormRow<StageEnvelope<MT_DBDREnv>>(MT_DBDREnv)),
    WithCurve<MT_DBDSREnv>(FormRow<StageEnvelope<MT_DBDSREnv>>(MT_DBDSREnv)),
    WithCurve<MT_ADEnv>(FormRow<AttackDecayEnvelope>(MT_ADEnv)),
    WithCurve<MT_AREnv>(FormRow<StageEnvelope<MT_AREnv>>(MT_AREnv)),
    WithCurve<MT_ADREnv>(FormRow<StageEnvelope<MT_ADREnv>>(MT_ADREnv)),
    WithCurve<MT_ADSREnv>(FormRow<StageEnvelope<MT_ADSREnv>>(MT_ADSREnv)),
    WithCurve<MT_ADBDREnv>(FormRow<StageEnvelope<MT_ADBDREnv>>(MT_ADBDREnv)),
    WithCurve<MT_ADBDSREnv>(FormRow<StageEnvelope<MT_ADBDSREnv>>(MT_ADBDSREnv)),
    WithCurve<MT_AHDSREnv>(FormRow<StageEnvelope<MT_AHDSREnv>>(MT_AHDSREnv)),
    WithCurve<MT_AHDBDREnv>(FormRow<StageEnvelope<MT_AHDBDREnv>>(MT_AHDBDREnv)),
    WithCurve<MT_Ramp4Env>(FormRow<RampEnvelope<4>>(MT_Ramp4Env)),
    WithCurve<MT_Ramp5Env>(FormRow<RampEnvelope<5>>(MT_Ramp5Env)),
    WithCurve<MT_Ramp6Env>(FormRow<RampEnvelope<6>>(MT_Ramp6Env)),
};

} // namespace

std::span<const TypeRoutines> EnvelopeTypeRows() {
    return kEnvelopeTypeRows;
}
