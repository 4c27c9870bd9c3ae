#include "EnvelopeEvents.h"

#include "Envelopes.h"
#include "ModuleTypeId.h"
#include "TableLookup.h"
#include "VoiceAccess.h"

namespace {

constexpr std::int32_t kCurveChanged = 2;

void RefreshPanel(TModuleMem& mem) {
    mem.RequestPanelRefresh(kCurveChanged);
}

// Whether gate events are to be ignored: the memory has no module, or the ensemble is setting many
// values at once (a processing update, a snapshot recall, a jump to a morph end).
bool GateSuspended(const TModuleMem& mem) {
    if (mem.mpModule == nullptr) return true;
    return mem.mpBulkUpdate != nullptr && mem.mpBulkUpdate->load(std::memory_order_acquire) != 0;
}

int TypeOf(const TModuleMem& mem) {
    return mem.mpModule != nullptr ? mem.mType : 0;
}

constexpr int kGateSlots = GateEnvSlot::kCount; // DR, DSR, AR, ADR, ADSR and the break-point types
static_assert(kGateSlots == BreakEnvSlot::kCount);
constexpr int kHoldSustainSlots = HoldSustainEnvSlot::kCount; // AHDSR

// The per-sample step of a segment of time t: 1 / (time in samples).
float SegmentStep(const TModuleMem& mem, float t) {
    return TimeToRate(t) * mem.mRateFactor;
}

} // namespace

// A level of a ramp envelope kept at least 0.004 away from its neighbours as they are now: the
// previous level p (0 for L1) and, when the envelope has one, the next level (slot `next`).
template <int Slot, int Previous, int Next>
void RampEnvelopeLevelEvent(TModuleMem* mem, std::int32_t voice, float x) {
    const EventVoice v(mem, voice, Slot + 1);
    if (!v.Valid()) return;
    constexpr float kGap = 0.004f;
    float level = x;
    const float p = Previous != RampEnvSlot::kNoLevel ? v[Previous] : 0.0f;
    if (p - kGap < x && x < p)
        level = p - kGap;
    else if (p <= x && x < p + kGap)
        level = p + kGap;
    if (Next != RampEnvSlot::kNoLevel && Next < mem->mNumOut) {
        const float n = v[Next];
        if (n - kGap < x && x < n)
            level = n - kGap;
        else if (n <= x && x < n + kGap)
            level = n + kGap;
    }
    v[Slot] = level;
    RefreshPanel(*mem);
}

// The ramp time of input Tj (slot RampEnvSlot::Time(j)).
template <int Slot> void RampEnvelopeTimeEvent(TModuleMem* mem, std::int32_t voice, float t) {
    const EventVoice v(mem, voice, Slot + 1);
    if (!v.Valid()) return;
    v[Slot] = SegmentStep(*mem, t);
    RefreshPanel(*mem);
}

namespace {
// The time and the level routine of input Tj and of the j-th level input (L1 .. L4, then LS of
// 6-Ramp); the level of 6-Ramp's LS has no next level.
constexpr int kMostLevels = 5;
template <int J> constexpr EventRoutine kRampTime = &RampEnvelopeTimeEvent<RampEnvSlot::Time(J)>;
template <int J>
constexpr EventRoutine kRampLevel =
    &RampEnvelopeLevelEvent<RampEnvSlot::Level(J), J == 1 ? RampEnvSlot::kNoLevel : RampEnvSlot::Level(J - 1),
                            J == kMostLevels ? RampEnvSlot::kNoLevel : RampEnvSlot::Level(J + 1)>;
} // namespace

template void RampEnvelopeTimeEvent<RampEnvSlot::Time(1)>(TModuleMem*, std::int32_t, float);
template void RampEnvelopeTimeEvent<RampEnvSlot::Time(2)>(TModuleMem*, std::int32_t, float);
template void RampEnvelopeTimeEvent<RampEnvSlot::Time(3)>(TModuleMem*, std::int32_t, float);
template void RampEnvelopeTimeEvent<RampEnvSlot::Time(4)>(TModuleMem*, std::int32_t, float);
template void RampEnvelopeTimeEvent<RampEnvSlot::Time(5)>(TModuleMem*, std::int32_t, float);
template void RampEnvelopeLevelEvent<RampEnvSlot::Level(1), RampEnvSlot::kNoLevel, RampEnvSlot::Level(2)>(
    TModuleMem*, std::int32_t, float);
template void RampEnvelopeLevelEvent<RampEnvSlot::Level(2), RampEnvSlot::Level(1), RampEnvSlot::Level(3)>(
    TModuleMem*, std::int32_t, float);
template void RampEnvelopeLevelEvent<RampEnvSlot::Level(3), RampEnvSlot::Level(2), RampEnvSlot::Level(4)>(
    TModuleMem*, std::int32_t, float);
template void RampEnvelopeLevelEvent<RampEnvSlot::Level(4), RampEnvSlot::Level(3), RampEnvSlot::Level(5)>(
    TModuleMem*, std::int32_t, float);
template void RampEnvelopeLevelEvent<RampEnvSlot::Level(5), RampEnvSlot::Level(4), RampEnvSlot::kNoLevel>(
    TModuleMem*, std::int32_t, float);

void EventEnvNewGate(TModuleMem* mem, std::int32_t voice, float gate) {
    if (mem == nullptr || GateSuspended(*mem)) return;
    const EventVoice v(mem, voice, kGateSlots);
    if (!v.Valid()) return;
    using namespace StageEnvSlot;
    using namespace GateEnvSlot;
    if (!(gate > 0.0f)) {
        Stage::Set(v, kStageRelease);
        v[kAttackIncrement] = 0.0f;
        v[kSegmentOrigin] = 1.0f + v[kPeak];
        v[kSegmentLevel] = v[kOut];
        v[kSegmentFactor] = v[kRelease];
        v[kSegmentTarget] = 0.0f;
        return;
    }
    const int type = TypeOf(*mem);
    const bool noAttack = type == MT_DREnv || type == MT_DSREnv; // DR and DSR jump to the gate level
    float peak;
    float start;
    if (v[kOut] > gate) {
        // Started below the current level: no attack, the decay starts from where it is. The ramp
        // stands above the peak, as after a gate-off, so that it neither climbs nor holds the level.
        peak = v[kOut];
        start = 1.0f + peak;
        v[kPeak] = peak;
        Stage::Set(v, kStageDecay);
    } else if (noAttack) {
        peak = gate;
        start = gate;
        v[kAttackIncrement] = gate * v[kAttackStep];
        v[kPeak] = gate;
        v[kOut] = gate;
        Stage::Set(v, kStageDecay);
    } else {
        peak = gate;
        start = v[kOut];
        v[kAttackIncrement] = gate * v[kAttackStep];
        v[kPeak] = gate;
        Stage::Set(v, kStageAttack);
    }
    v[kSustainLevel] = peak * v[kSustain];
    v[kSegmentOrigin] = start;
    v[kDecayDistance] = v[kPeak] - v[kSustainLevel];
    if (type == MT_AREnv) {
        v[kSegmentFactor] = 1.0f;
        v[kSegmentLevel] = v[kPeak];
    } else {
        v[kSegmentFactor] = v[kDecay];
        // DSR and ADSR fall to the sustain level: the falling part is the distance above it.
        const bool toSustain = type == MT_ADSREnv || type == MT_DSREnv;
        v[kSegmentLevel] = toSustain ? v[kPeak] - v[kSustainLevel] : v[kPeak];
    }
    v[kSegmentTarget] = v[kSustainLevel];
}

void HoldEnvelopeGateEvent(TModuleMem* mem, std::int32_t voice, float gate) {
    if (mem == nullptr || GateSuspended(*mem)) return;
    const EventVoice v(mem, voice, kHoldSustainSlots);
    if (!v.Valid()) return;
    using namespace StageEnvSlot;
    if (!(gate > 0.0f)) {
        Stage::Set(v, kStageRelease);
        return;
    }
    const float level = v[kOut];
    if (level > gate) {
        v[kPeak] = level;
        v[kSustainLevel] = level * v[kSustain];
        v[kDecayDistance] = level - v[kSustainLevel];
        Stage::Set(v, kStageDecay);
    } else {
        v[kAttackIncrement] = v[kAttackStep] * gate;
        v[kPeak] = gate;
        v[kSustainLevel] = v[kSustain] * gate;
        v[kDecayDistance] = gate - v[kSustainLevel];
        Stage::Set(v, kStageAttack);
    }
}

void BreakpointEnvelopeGateEvent(TModuleMem* mem, std::int32_t voice, float gate) {
    const EventVoice v(mem, voice, kGateSlots);
    if (!v.Valid()) return;
    using namespace StageEnvSlot;
    using namespace BreakEnvSlot;
    // Unlike the other gates this one releases the voice when it cannot act.
    if (!(gate > 0.0f) || GateSuspended(*mem)) {
        Stage::Set(v, kStageRelease);
        return;
    }
    const float level = v[kOut];
    if (level > gate) {
        v[kPeak] = level;
        v[kSustainLevel] = level * v[kSustain];
        v[kDecayDistance] = level - v[kSustainLevel];
        v[kBreakLevel] = level * v[kBreakpoint];
        v[kDecay1Increment] = (v[kBreakLevel] - level) * v[kDecay1Step];
        Stage::Set(v, kStageDecay);
    } else {
        v[kAttackIncrement] = v[kAttackStep] * gate;
        v[kPeak] = gate;
        v[kSustainLevel] = v[kSustain] * gate;
        v[kDecayDistance] = gate - v[kSustainLevel];
        v[kBreakLevel] = v[kBreakpoint] * gate;
        v[kDecay1Increment] = (v[kBreakLevel] - gate) * v[kDecay1Step];
        Stage::Set(v, kStageAttack);
    }
}

void RampEnvelopeGateEvent(TModuleMem* mem, std::int32_t voice, float gate) {
    const EventVoice v(mem, voice, RampEnvSlot::Count(4));
    if (!v.Valid()) return;
    using namespace RampEnvSlot;
    if (gate > 0.0f) {
        v[kPeak] = gate;
        const float target = gate * v[Level(1)];
        v[kTarget] = target;
        v[kIncrement] = (target - v[kOut]) * v[Time(1)];
        v.Send(kStage, kEnvelopeEventList, 1.0f);
    } else {
        v[kTarget] = 0.0f;
        v[kIncrement] = -v[kOut] * v[kReleaseStep];
        v.Send(kStage, kEnvelopeEventList, -1.0f);
    }
}

void AttackTimeEvent(TModuleMem* mem, std::int32_t voice, float t) {
    using namespace StageEnvSlot;
    const EventVoice v(mem, voice, kAttackIncrement + 1);
    if (!v.Valid()) return;
    const float step = SegmentStep(*mem, t);
    v[kAttackStep] = step;
    v[kAttackIncrement] = step * v[kPeak];
    RefreshPanel(*mem);
}

namespace {
// Stores a hold of n frames in the hold words of AHDSR or AHDBDR: the length and the countdown.
template <class Hold> void SetHold(const EventVoice& v, std::int32_t n) {
    Hold::HoldLength::Set(v, n);
    Hold::HoldCount::Set(v, n);
}
} // namespace

void HoldTimeEvent(TModuleMem* mem, std::int32_t voice, float t) {
    if (mem == nullptr || mem->mpModule == nullptr) return;
    const int type = TypeOf(*mem);
    int slots = HoldEnvSlot::kCount; // H and HR
    if (type == MT_AHDSREnv) slots = HoldSustainEnvSlot::kCount;
    if (type == MT_AHDBDREnv) slots = HoldBreakEnvSlot::kCount;
    const EventVoice v(mem, voice, slots);
    if (!v.Valid()) return;
    const std::int32_t n = HoldSamples(t, mem->mRateFactor);
    if (type == MT_AHDSREnv) {
        SetHold<HoldSustainEnvSlot>(v, n);
    } else if (type == MT_AHDBDREnv) {
        SetHold<HoldBreakEnvSlot>(v, n);
    } else {
        HoldEnvSlot::HoldLength::Set(v, n);
        v[HoldEnvSlot::kHoldFrames] = static_cast<float>(n);
    }
    RefreshPanel(*mem);
}

void DecayTimeEvent(TModuleMem* mem, std::int32_t voice, float t) {
    const EventVoice v(mem, voice, StageEnvSlot::kDecay + 1);
    if (!v.Valid()) return;
    v[StageEnvSlot::kDecay] = DecayFactor(t, mem->mRateFactor);
    RefreshPanel(*mem);
}

void GateDecayTimeEvent(TModuleMem* mem, std::int32_t voice, float t) {
    const EventVoice v(mem, voice, kGateSlots);
    if (!v.Valid()) return;
    DecayTimeEvent(mem, voice, t);
    if (StageEnvSlot::Stage::Get(v) != kStageRelease)
        v[GateEnvSlot::kSegmentFactor] = v[StageEnvSlot::kDecay];
}

void Decay1TimeEvent(TModuleMem* mem, std::int32_t voice, float t) {
    const EventVoice v(mem, voice, kGateSlots);
    if (!v.Valid()) return;
    using namespace BreakEnvSlot;
    using StageEnvSlot::kPeak;
    const float step = SegmentStep(*mem, t);
    v[kDecay1Step] = step;
    if (v[kBreakLevel] < v[kPeak]) v[kDecay1Increment] = step * (v[kBreakLevel] - v[kPeak]);
    RefreshPanel(*mem);
}

void ReleaseTimeEvent(TModuleMem* mem, std::int32_t voice, float t) {
    const EventVoice v(mem, voice, StageEnvSlot::kRelease + 1);
    if (!v.Valid()) return;
    v[StageEnvSlot::kRelease] = DecayFactor(t, mem->mRateFactor);
    RefreshPanel(*mem);
}

void GateReleaseTimeEvent(TModuleMem* mem, std::int32_t voice, float t) {
    const EventVoice v(mem, voice, kGateSlots);
    if (!v.Valid()) return;
    ReleaseTimeEvent(mem, voice, t);
    if (StageEnvSlot::Stage::Get(v) == kStageRelease)
        v[GateEnvSlot::kSegmentFactor] = v[StageEnvSlot::kRelease];
}

void SustainEvent(TModuleMem* mem, std::int32_t voice, float s) {
    using namespace StageEnvSlot;
    const EventVoice v(mem, voice, kStage + 1);
    if (!v.Valid()) return;
    v[kSustain] = s;
    const float t = s * v[kPeak];
    v[kSustainLevel] = t;
    v[kDecayDistance] = (Stage::Get(v) == kStageAttack ? v[kPeak] : v[kOut]) - t;
    RefreshPanel(*mem);
}

void GateSustainEvent(TModuleMem* mem, std::int32_t voice, float s) {
    const EventVoice v(mem, voice, kGateSlots);
    if (!v.Valid()) return;
    SustainEvent(mem, voice, s);
    if (StageEnvSlot::Stage::Get(v) != kStageRelease)
        v[GateEnvSlot::kSegmentTarget] = v[StageEnvSlot::kSustainLevel];
}

void BreakpointEvent(TModuleMem* mem, std::int32_t voice, float b) {
    const EventVoice v(mem, voice, kGateSlots);
    if (!v.Valid()) return;
    using namespace BreakEnvSlot;
    using StageEnvSlot::kPeak;
    const float limited = LimitAbove(b, 1.0f);
    v[kBreakpoint] = limited;
    v[kBreakLevel] = limited * v[kPeak];
    v[kDecay1Increment] = (limited * v[kPeak] - v[kPeak]) * v[kDecay1Step];
    RefreshPanel(*mem);
}

void RampReleaseTimeEvent(TModuleMem* mem, std::int32_t voice, float t) {
    const EventVoice v(mem, voice, RampEnvSlot::kReleaseStep + 1);
    if (!v.Valid()) return;
    v[RampEnvSlot::kReleaseStep] = SegmentStep(*mem, t);
    RefreshPanel(*mem);
}

namespace {

constexpr EventRoutines kEnvelopeEventRows[] = {
    {63, kBothListed, &HoldEnvelopeGateEvent, &HoldEnvelopeGateEvent}, // "AHDSR" "G"
    {64, kBothListed, &BreakpointEnvelopeGateEvent,
     &BreakpointEnvelopeGateEvent}, // "DBDR", "DBDSR", "ADBDR", "ADBDSR", "AHDBDR" "G"
    {65, kBothListed, &RampEnvelopeGateEvent,
     &RampEnvelopeGateEvent}, // "4-Ramp" (LFO, Envelope), "5-Ramp" (LFO, Envelope), "6-Ramp" (LFO, Envelope)
                              // "G"
    {66, kBothListed, &HoldTimeEvent, &HoldTimeEvent},     // "H", "HR", "AHDSR", "AHDBDR" "H"
    {67, kBothListed, &AttackTimeEvent, &AttackTimeEvent}, // "AD", "ADBDR", "ADBDSR", "AHDSR", "AHDBDR" "A"
    // "D", "AD", "AHDSR" "D"; "DBDR", "DBDSR", "ADBDR", "ADBDSR", "AHDBDR" "D2"; "Peak Detector" "Rel"
    {68, kBothListed, &DecayTimeEvent, &DecayTimeEvent},
    {69, kBothListed, &Decay1TimeEvent,
     &Decay1TimeEvent}, // "DBDR", "DBDSR", "ADBDR", "ADBDSR", "AHDBDR" "D1"
    {70, kBothListed, &ReleaseTimeEvent,
     &ReleaseTimeEvent}, // "HR", "DBDR", "DBDSR", "ADBDR", "ADBDSR", "AHDSR", "AHDBDR" "R"
    {71, kBothListed, &SustainEvent, &SustainEvent},       // "DBDSR", "ADBDSR", "AHDSR" "S"
    {72, kBothListed, &BreakpointEvent, &BreakpointEvent}, // "DBDR", "DBDSR", "ADBDR", "ADBDSR", "AHDBDR" "B"
    {73, kBothListed, kRampTime<1>, kRampTime<1>}, // "4-Ramp" (LFO, Envelope), "5-Ramp" (LFO, Envelope),
                                                   // "6-Ramp" (LFO, Envelope) "T1"
    {74, kBothListed, kRampTime<2>, kRampTime<2>}, // "4-Ramp" (LFO, Envelope), "5-Ramp" (LFO, Envelope),
                                                   // "6-Ramp" (LFO, Envelope) "T2"
    {75, kBothListed, kRampTime<3>, kRampTime<3>}, // "4-Ramp" (LFO, Envelope), "5-Ramp" (LFO, Envelope),
                                                   // "6-Ramp" (LFO, Envelope) "T3"
    {76, kBothListed, kRampTime<4>, kRampTime<4>}, // "5-Ramp" (LFO, Envelope), "6-Ramp" (LFO, Envelope) "T4"
    {77, kBothListed, kRampTime<5>, kRampTime<5>}, // "6-Ramp" (LFO, Envelope) "T5"
    {78, kBothListed, &RampReleaseTimeEvent,
     &RampReleaseTimeEvent}, // "4-Ramp" (LFO, Envelope), "5-Ramp" (LFO, Envelope), "6-Ramp" (LFO, Envelope)
                             // "TR"
    {79, kBothListed, kRampLevel<1>, kRampLevel<1>}, // "4-Ramp" (LFO, Envelope), "5-Ramp" (LFO, Envelope),
                                                     // "6-Ramp" (LFO, Envelope) "L1"
    {80, kBothListed, kRampLevel<2>, kRampLevel<2>}, // "4-Ramp" (LFO, Envelope), "5-Ramp" (LFO, Envelope),
                                                     // "6-Ramp" (LFO, Envelope) "L2"
    {81, kBothListed, kRampLevel<3>, kRampLevel<3>}, // "4-Ramp" (LFO, Envelope) "LS"; "5-Ramp" (LFO,
                                                     // Envelope), "6-Ramp" (LFO, Envelope) "L3"
    {82, kBothListed, kRampLevel<4>,
     kRampLevel<4>}, // "5-Ramp" (LFO, Envelope) "LS"; "6-Ramp" (LFO, Envelope) "L4"
    {83, kBothListed, kRampLevel<5>, kRampLevel<5>},                  // "6-Ramp" (LFO, Envelope) "LS"
    {226, kBothListed, &EventEnvNewGate, &EventEnvNewGate},           // "DR", "DSR", "AR", "ADR", "ADSR" "G"
    {227, kBothListed, &AttackTimeEvent, &AttackTimeEvent},           // "AR", "ADR", "ADSR" "A"
    {228, kBothListed, &GateDecayTimeEvent, &GateDecayTimeEvent},     // "DR", "DSR", "ADR", "ADSR" "D"
    {229, kBothListed, &GateReleaseTimeEvent, &GateReleaseTimeEvent}, // "DR", "DSR", "AR", "ADR", "ADSR" "R"
    {230, kBothListed, &GateSustainEvent, &GateSustainEvent},         // "DSR", "ADSR" "S"
};

} // namespace

std::span<const EventRoutines> EnvelopeEventRows() {
    return kEnvelopeEventRows;
}
