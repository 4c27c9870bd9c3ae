#include "EnvelopeEvents.h"

#include "Envelopes.h"
#include "TEnsemble.h"
#include "TSModul.h"
#include "TableLookup.h"
#include "VoiceAccess.h"

#include <iterator>

namespace {

constexpr std::int32_t kCurveChanged = 2;

void RefreshPanel(TModuleMem& mem) {
    if (mem.mpModule != nullptr) mem.mpModule->RequestPanelRefresh(kCurveChanged);
}

// Whether gate events are to be ignored: the memory has no module, or the ensemble is setting many
// values at once (a processing update, a snapshot recall, a jump to a morph end).
bool GateSuspended(const TModuleMem& mem) {
    if (mem.mpModule == nullptr) return true;
    const TEnsemble* ensemble = mem.mpModule->mpEnsemble;
    return ensemble != nullptr && ensemble->GetMorphSuspend() != 0;
}

int TypeOf(const TModuleMem& mem) {
    return mem.mpModule != nullptr ? mem.mpModule->mType : 0;
}

constexpr int kGateSlots = 14;        // DR, DSR, AR, ADR, ADSR and the break-point types
constexpr int kHoldSustainSlots = 12; // AHDSR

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
    const float p = Previous > 0 ? v[Previous] : 0.0f;
    if (p - kGap < x && x < p)
        level = p - kGap;
    else if (p <= x && x < p + kGap)
        level = p + kGap;
    if (Next > 0 && Next < mem->mNumOutputs) {
        const float n = v[Next];
        if (n - kGap < x && x < n)
            level = n - kGap;
        else if (n <= x && x < n + kGap)
            level = n + kGap;
    }
    v[Slot] = level;
    RefreshPanel(*mem);
}

// The ramp time of input Tk (slot 6, 8, 10, 12 or 14).
template <int Slot> void RampEnvelopeTimeEvent(TModuleMem* mem, std::int32_t voice, float t) {
    const EventVoice v(mem, voice, Slot + 1);
    if (!v.Valid()) return;
    v[Slot] = SegmentStep(*mem, t);
    RefreshPanel(*mem);
}

template void RampEnvelopeTimeEvent<6>(TModuleMem*, std::int32_t, float);
template void RampEnvelopeTimeEvent<8>(TModuleMem*, std::int32_t, float);
template void RampEnvelopeTimeEvent<10>(TModuleMem*, std::int32_t, float);
template void RampEnvelopeTimeEvent<12>(TModuleMem*, std::int32_t, float);
template void RampEnvelopeTimeEvent<14>(TModuleMem*, std::int32_t, float);
template void RampEnvelopeLevelEvent<7, 0, 9>(TModuleMem*, std::int32_t, float);
template void RampEnvelopeLevelEvent<9, 7, 11>(TModuleMem*, std::int32_t, float);
template void RampEnvelopeLevelEvent<11, 9, 13>(TModuleMem*, std::int32_t, float);
template void RampEnvelopeLevelEvent<13, 11, 15>(TModuleMem*, std::int32_t, float);
template void RampEnvelopeLevelEvent<15, 13, 0>(TModuleMem*, std::int32_t, float);

void GateEnvelopeGateEvent(TModuleMem* mem, std::int32_t voice, float gate) {
    if (mem == nullptr || GateSuspended(*mem)) return;
    const EventVoice v(mem, voice, kGateSlots);
    if (!v.Valid()) return;
    if (!(gate > 0.0f)) {
        SetInt(v[9], kStageRelease);
        v[7] = 0.0f;
        v[10] = 1.0f + v[6];
        v[11] = v[0];
        v[12] = v[2];
        v[13] = 0.0f;
        return;
    }
    const int type = TypeOf(*mem);
    const bool noAttack = type == MT_DREnv || type == MT_DSREnv; // DR and DSR jump to the gate level
    float peak;
    float start;
    if (v[0] > gate) {
        // Started below the current level: no attack, the decay starts from where it is.
        peak = v[0];
        start = v[0];
        v[6] = peak;
        SetInt(v[9], kStageDecay);
    } else if (noAttack) {
        peak = gate;
        start = gate;
        v[7] = gate * v[3];
        v[6] = gate;
        v[0] = gate;
        SetInt(v[9], kStageDecay);
    } else {
        peak = gate;
        start = v[0];
        v[7] = gate * v[3];
        v[6] = gate;
        SetInt(v[9], kStageAttack);
    }
    v[5] = peak * v[4];
    v[10] = start;
    v[8] = v[6] - v[5];
    if (type == MT_AREnv) {
        v[12] = 1.0f;
        v[11] = v[6];
    } else {
        v[12] = v[1];
        v[11] = type == MT_ADSREnv ? v[6] - v[5] : v[6];
    }
    v[13] = v[5];
}

void HoldEnvelopeGateEvent(TModuleMem* mem, std::int32_t voice, float gate) {
    if (mem == nullptr || GateSuspended(*mem)) return;
    const EventVoice v(mem, voice, kHoldSustainSlots);
    if (!v.Valid()) return;
    if (!(gate > 0.0f)) {
        SetInt(v[9], kStageRelease);
        return;
    }
    const float level = v[0];
    if (level > gate) {
        v[6] = level;
        v[5] = level * v[4];
        v[8] = level - v[5];
        SetInt(v[9], kStageDecay);
    } else {
        v[7] = v[3] * gate;
        v[6] = gate;
        v[5] = v[4] * gate;
        v[8] = gate - v[5];
        SetInt(v[9], kStageAttack);
    }
}

void BreakpointEnvelopeGateEvent(TModuleMem* mem, std::int32_t voice, float gate) {
    const EventVoice v(mem, voice, kGateSlots);
    if (!v.Valid()) return;
    // Unlike the other gates this one releases the voice when it cannot act.
    if (!(gate > 0.0f) || GateSuspended(*mem)) {
        SetInt(v[9], kStageRelease);
        return;
    }
    const float level = v[0];
    if (level > gate) {
        v[6] = level;
        v[5] = level * v[4];
        v[8] = level - v[5];
        v[10] = level * v[13];
        v[11] = (v[10] - level) * v[12];
        SetInt(v[9], kStageDecay);
    } else {
        v[7] = v[3] * gate;
        v[6] = gate;
        v[5] = v[4] * gate;
        v[8] = gate - v[5];
        v[10] = v[13] * gate;
        v[11] = (v[10] - gate) * v[12];
        SetInt(v[9], kStageAttack);
    }
}

void RampEnvelopeGateEvent(TModuleMem* mem, std::int32_t voice, float gate) {
    const EventVoice v(mem, voice, 12);
    if (!v.Valid()) return;
    if (gate > 0.0f) {
        v[4] = gate;
        const float target = gate * v[7];
        v[3] = target;
        v[2] = (target - v[1]) * v[6];
        v.Send(0, 0, 1.0f);
    } else {
        v[3] = 0.0f;
        v[2] = -v[1] * v[5];
        v.Send(0, 0, -1.0f);
    }
}

void AttackTimeEvent(TModuleMem* mem, std::int32_t voice, float t) {
    const EventVoice v(mem, voice, 8);
    if (!v.Valid()) return;
    const float step = SegmentStep(*mem, t);
    v[3] = step;
    v[7] = step * v[6];
    RefreshPanel(*mem);
}

void HoldTimeEvent(TModuleMem* mem, std::int32_t voice, float t) {
    if (mem == nullptr || mem->mpModule == nullptr) return;
    const int type = TypeOf(*mem);
    const int lengthSlot = type == MT_AHDSREnv ? 10 : type == MT_AHDBDREnv ? 14 : 4;
    const EventVoice v(mem, voice, lengthSlot + 2);
    if (!v.Valid()) return;
    const std::int32_t n = HoldSamples(t, mem->mRateFactor);
    SetInt(v[lengthSlot], n);
    if (type == MT_AHDSREnv || type == MT_AHDBDREnv)
        SetInt(v[lengthSlot + 1], n);
    else
        v[lengthSlot + 1] = static_cast<float>(n);
    RefreshPanel(*mem);
}

void DecayTimeEvent(TModuleMem* mem, std::int32_t voice, float t) {
    const EventVoice v(mem, voice, 2);
    if (!v.Valid()) return;
    v[1] = DecayFactor(t, mem->mRateFactor);
    RefreshPanel(*mem);
}

void GateDecayTimeEvent(TModuleMem* mem, std::int32_t voice, float t) {
    const EventVoice v(mem, voice, kGateSlots);
    if (!v.Valid()) return;
    DecayTimeEvent(mem, voice, t);
    if (IntOf(v[9]) != kStageRelease) v[12] = v[1];
}

void Decay1TimeEvent(TModuleMem* mem, std::int32_t voice, float t) {
    const EventVoice v(mem, voice, kGateSlots);
    if (!v.Valid()) return;
    const float step = SegmentStep(*mem, t);
    v[12] = step;
    if (v[10] < v[6]) v[11] = step * (v[10] - v[6]);
    RefreshPanel(*mem);
}

void ReleaseTimeEvent(TModuleMem* mem, std::int32_t voice, float t) {
    const EventVoice v(mem, voice, 3);
    if (!v.Valid()) return;
    v[2] = DecayFactor(t, mem->mRateFactor);
    RefreshPanel(*mem);
}

void GateReleaseTimeEvent(TModuleMem* mem, std::int32_t voice, float t) {
    const EventVoice v(mem, voice, kGateSlots);
    if (!v.Valid()) return;
    ReleaseTimeEvent(mem, voice, t);
    if (IntOf(v[9]) == kStageRelease) v[12] = v[2];
}

void SustainEvent(TModuleMem* mem, std::int32_t voice, float s) {
    const EventVoice v(mem, voice, 10);
    if (!v.Valid()) return;
    v[4] = s;
    const float t = s * v[6];
    v[5] = t;
    v[8] = (IntOf(v[9]) == kStageAttack ? v[6] : v[0]) - t;
    RefreshPanel(*mem);
}

void GateSustainEvent(TModuleMem* mem, std::int32_t voice, float s) {
    const EventVoice v(mem, voice, kGateSlots);
    if (!v.Valid()) return;
    SustainEvent(mem, voice, s);
    if (IntOf(v[9]) != kStageRelease) v[13] = v[5];
}

void BreakpointEvent(TModuleMem* mem, std::int32_t voice, float b) {
    const EventVoice v(mem, voice, kGateSlots);
    if (!v.Valid()) return;
    const float limited = LimitAbove(b, 1.0f);
    v[13] = limited;
    v[10] = limited * v[6];
    v[11] = (limited * v[6] - v[6]) * v[12];
    RefreshPanel(*mem);
}

void RampReleaseTimeEvent(TModuleMem* mem, std::int32_t voice, float t) {
    const EventVoice v(mem, voice, 6);
    if (!v.Valid()) return;
    v[5] = SegmentStep(*mem, t);
    RefreshPanel(*mem);
}

const EventRoutineRow kEnvelopeEventRoutines[] = {
    {63, &HoldEnvelopeGateEvent},
    {64, &BreakpointEnvelopeGateEvent},
    {65, &RampEnvelopeGateEvent},
    {66, &HoldTimeEvent},
    {67, &AttackTimeEvent},
    {68, &DecayTimeEvent},
    {69, &Decay1TimeEvent},
    {70, &ReleaseTimeEvent},
    {71, &SustainEvent},
    {72, &BreakpointEvent},
    {73, &RampEnvelopeTimeEvent<6>},
    {74, &RampEnvelopeTimeEvent<8>},
    {75, &RampEnvelopeTimeEvent<10>},
    {76, &RampEnvelopeTimeEvent<12>},
    {77, &RampEnvelopeTimeEvent<14>},
    {78, &RampReleaseTimeEvent},
    {79, &RampEnvelopeLevelEvent<7, 0, 9>},
    {80, &RampEnvelopeLevelEvent<9, 7, 11>},
    {81, &RampEnvelopeLevelEvent<11, 9, 13>},
    {82, &RampEnvelopeLevelEvent<13, 11, 15>},
    {83, &RampEnvelopeLevelEvent<15, 13, 0>},
    {226, &GateEnvelopeGateEvent},
    {227, &AttackTimeEvent},
    {228, &GateDecayTimeEvent},
    {229, &GateReleaseTimeEvent},
    {230, &GateSustainEvent},
};
const int kEnvelopeEventRoutineCount = static_cast<int>(std::size(kEnvelopeEventRoutines));

EventRoutine EnvelopeEventRoutine(std::int32_t id) {
    for (const EventRoutineRow& row : kEnvelopeEventRoutines)
        if (row.id == id) return row.routine;
    return nullptr;
}
