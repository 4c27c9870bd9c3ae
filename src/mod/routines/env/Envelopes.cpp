#include "Envelopes.h"

#include "TSModul.h"
#include "VoiceAccess.h"

#include <iterator>

namespace {

constexpr float e = kAntiDenormal;

// One exponential step: the level settles near e * factor / (1 - factor), never at a denormal.
inline float Decay(float level, float factor) {
    return (level + e) * factor;
}

// The trigger test of the trigger envelopes: a rising edge is Trig > 0 while the flag (an integer
// slot) is clear; the flag is then set, and Trig <= 0 clears it.
template <class V> bool RisingEdge(const V& v, int flagSlot) {
    if (!(v.In(0) > 0.0f)) {
        SetInt(v[flagSlot], 0);
        return false;
    }
    if (IntOf(v[flagSlot]) != 0) return false;
    SetInt(v[flagSlot], 1);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Trigger envelopes. Inputs: 0 Trig, 1 A. Countdowns run while they are above 0 (a negative count,
// which no event routine writes, counts as run out instead of running down through the int32
// range).

// 262 H. Slots: 0 Out (the value of event output 0), 1 countdown, 3 trigger flag, 4 hold length
// (integers). On an edge the output becomes A for exactly the hold length in frames; a hold of 0
// keeps it there.
struct HoldEnvelope {
    template <class V> static void Step(const V& v, TModuleMem&) {
        if (RisingEdge(v, 3)) {
            SetInt(v[1], IntOf(v[4]));
            v.Send(0, 0, v.In(1));
            return;
        }
        const std::int32_t count = IntOf(v[1]);
        if (count > 0) {
            SetInt(v[1], count - 1);
            if (count == 1) v.Send(0, 0, 0.0f);
        }
    }
};

// 263 HR. Slots: 0 Out, 1 countdown, 2 release factor, 3 level, 4 hold length, 6 trigger flag.
struct HoldReleaseEnvelope {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const std::int32_t count = IntOf(v[1]);
        if (count > 0)
            SetInt(v[1], count - 1);
        else
            v[3] = Decay(v[3], v[2]);
        if (RisingEdge(v, 6)) {
            v[3] = 1.0f;
            SetInt(v[1], IntOf(v[4]));
        }
        v[0] = v[3] * v.In(1);
    }
};

// 264 D. Slots: 0 Out, 1 decay factor, 2 trigger flag, 3 level.
struct DecayEnvelope {
    template <class V> static void Step(const V& v, TModuleMem&) {
        v[3] = Decay(v[3], v[1]);
        if (RisingEdge(v, 2)) v[3] = 1.0f;
        v[0] = v[3] * v.In(1);
    }
};

// 269 AD. Slots: 0 Out, 1 decay factor, 2 trigger flag, 3 attack increment, 4 attack flag,
// 5 level. The attack starts from the current level.
struct AttackDecayEnvelope {
    template <class V> static void Step(const V& v, TModuleMem&) {
        if (RisingEdge(v, 2)) SetInt(v[4], 1);
        if (IntOf(v[4]) != 0) {
            float level = v[5] + v[3];
            if (level > 1.0f) {
                level = 1.0f;
                SetInt(v[4], 0);
            }
            v[5] = level;
        } else {
            v[5] = Decay(v[5], v[1]);
        }
        v[0] = v[5] * v.In(1);
    }
};

// ---------------------------------------------------------------------------------------------
// Gated stage envelopes. Slots: 0 Out, 1 decay factor (the second decay's in the break-point
// types), 2 release factor, 5 sustain level, 6 peak, 7 attack increment, 8 distance of the decay
// above the sustain level, 9 stage (integer), 10 break level (hold length in AHDSR), 11 first-decay
// increment (hold countdown in AHDSR), 14 hold length and 15 hold countdown in AHDBDR.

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
    static constexpr int kHoldLength = Type == MT_AHDBDREnv ? 14 : 10;
    static constexpr int kHoldCount = Type == MT_AHDBDREnv ? 15 : 11;

    template <class V> static void Run(const V& v, Op op) {
        switch (op) {
        case Op::Nothing:
            break;
        case Op::Exponential:
            v[0] = Decay(v[0], v[1]);
            break;
        case Op::ToSustain:
            v[8] = Decay(v[8], v[1]);
            v[0] = v[8] + v[5];
            break;
        case Op::Linear:
        case Op::LinearToSustain: {
            const float x = v[0] + v[11];
            if (x > v[10]) {
                v[0] = x;
            } else {
                v[0] = v[10];
                SetInt(v[9], 2);
                if (op == Op::LinearToSustain) v[8] = v[10] - v[5];
            }
            break;
        }
        case Op::Start:
            v[0] = v[6];
            SetInt(v[9], 1);
            break;
        case Op::Attack:
        case Op::AttackThenHold: {
            const float x = v[0] + v[7];
            if (x > v[6]) {
                v[0] = v[6];
                if (op == Op::AttackThenHold) {
                    SetInt(v[9], 4);
                    SetInt(v[kHoldCount], IntOf(v[kHoldLength]));
                } else {
                    SetInt(v[9], 1);
                }
            } else {
                v[0] = x;
            }
            break;
        }
        case Op::Hold: {
            const std::int32_t count = IntOf(v[kHoldCount]);
            if (count > 0)
                SetInt(v[kHoldCount], count - 1);
            else
                SetInt(v[9], 1);
            break;
        }
        }
    }

    template <class V> static void Step(const V& v, TModuleMem&) {
        const std::int32_t stage = IntOf(v[9]);
        switch (stage) {
        case 0:
            v[0] = Decay(v[0], v[2]);
            break;
        case 1:
            Run(v, StageOp(Type, 1));
            break;
        case 2:
            Run(v, StageOp(Type, 2));
            break;
        case 3:
            Run(v, StageOp(Type, 3));
            break;
        case 4:
            Run(v, StageOp(Type, 4));
            break;
        default:
            Run(v, StageOp(Type, 5));
            break;
        }
    }
};

// ---------------------------------------------------------------------------------------------
// Ramp envelopes (N = 4, 5, 6). Slots: 0 stage (a float, also the value of event output 0: 1 .. N-1
// the ramps, N sustain, -1 release, 0 finished), 1 Out, 2 increment, 3 target, 4 peak (the gate
// value); the ramp after ramp k has its rate in slot 2k + 6 and its level (relative to the peak) in
// slot 2k + 7.
template <int N> struct RampEnvelope {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const float inc = v[2];
        const float level = v[1] + inc;
        const float target = v[3];
        if (!(inc * (level - target) > 0.0f)) {
            v[1] = level;
            return;
        }
        v[1] = target;
        const float stage = v[0];
        float next = 0.0f;
        float nextInc = 0.0f;
        for (int k = 1; k <= N - 2; ++k) {
            if (stage == static_cast<float>(k)) {
                const float newTarget = v[4] * v[2 * k + 7];
                nextInc = (newTarget - target) * v[2 * k + 6];
                v[3] = newTarget;
                next = static_cast<float>(k + 1);
            }
        }
        if (stage == static_cast<float>(N - 1)) next = static_cast<float>(N);
        v[2] = nextInc;
        v.Send(0, 0, next);
    }
};

template <class K> constexpr TypeAudioRoutines Row(int type) {
    return {type, &MonoForm<K>, &PolyForm<K>};
}

} // namespace

const TypeAudioRoutines kEnvelopeRoutines[] = {
    Row<HoldEnvelope>(262),       Row<HoldReleaseEnvelope>(263), Row<DecayEnvelope>(264),
    Row<StageEnvelope<265>>(265), Row<StageEnvelope<266>>(266),  Row<StageEnvelope<267>>(267),
    Row<StageEnvelope<268>>(268), Row<AttackDecayEnvelope>(269), Row<StageEnvelope<270>>(270),
    Row<StageEnvelope<271>>(271), Row<StageEnvelope<272>>(272),  Row<StageEnvelope<273>>(273),
    Row<StageEnvelope<274>>(274), Row<StageEnvelope<275>>(275),  Row<StageEnvelope<276>>(276),
    Row<RampEnvelope<4>>(277),    Row<RampEnvelope<5>>(278),     Row<RampEnvelope<6>>(279),
};
const int kEnvelopeRoutineCount = static_cast<int>(std::size(kEnvelopeRoutines));

AudioRoutine MonoEnvelopeRoutine(int typeId) {
    for (const TypeAudioRoutines& row : kEnvelopeRoutines)
        if (row.type == typeId) return row.mono;
    return nullptr;
}

AudioRoutine PolyEnvelopeRoutine(int typeId) {
    for (const TypeAudioRoutines& row : kEnvelopeRoutines)
        if (row.type == typeId) return row.poly;
    return nullptr;
}

AudioRoutine PickMonoEnvelope(const TSModul& module) {
    return MonoEnvelopeRoutine(module.mType);
}

AudioRoutine PickPolyEnvelope(const TSModul& module) {
    return PolyEnvelopeRoutine(module.mType);
}
