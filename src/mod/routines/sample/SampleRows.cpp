/*
 * Builds two compile-time tables and hands them out as spans: one row per module type with a
 * routine pick for each voice form, and one row per event input with its handler. A pick enters a
 * row as a template argument, so the row holds plain function pointers, and the voice form follows
 * from the column that is read. Both tables are constants with static storage, so the spans stay
 * valid for the whole run.
 */
#include "SampleRows.h"

#include "CloudDelay.h"
#include "GrainCloud.h"
#include "GrainDelay.h"
#include "GrainPlayers.h"
#include "GraphCurves.h"
#include "Multiplex16.h"
#include "SamplerVoices.h"
#include "ScopeCapture.h"
#include "TapeDeck.h"

namespace {

using SamplePick = AudioRoutine (*)(const TSModul& module, bool poly);

// Fixes the poly flag at true, so that a pick with two parameters fits the one-parameter pointer
// of a row.
template <SamplePick Pick> AudioRoutine PolyPick(const TSModul& module) {
    return Pick(module, true);
}

template <SamplePick Pick> AudioRoutine MonoPick(const TSModul& module) {
    return Pick(module, false);
}

// Each distinct pick gets its own pair of wrappers. Types that share a pick, such as MT_Sampler
// and MT_Lookup, share the wrappers too, so the pick has to tell them apart by the module it
// receives.
template <SamplePick Pick> constexpr TypeRoutines SampleRow(ModuleTypeId typeId) {
    TypeRoutines row;
    row.typeId = typeId;
    row.poly.pick = &PolyPick<Pick>;
    row.mono.pick = &MonoPick<Pick>;
    row.sampleMemory = true;
    return row;
}

constexpr TypeRoutines kSampleTypeRows[] = {
    SampleRow<&GrainDelay::PickGrainDelayAudio>(MT_GrainDelay),
    SampleRow<&PickSamplerRoutine>(MT_Sampler),
    SampleRow<&PickSamplerRoutine>(MT_SamplerFM),
    SampleRow<&PickSamplerRoutine>(MT_SamplerLoop),
    SampleRow<&PickSamplerRoutine>(MT_Lookup),
    SampleRow<&PickGrainPlayerRoutine>(MT_Resynth),
    SampleRow<&PickGrainPlayerRoutine>(MT_PitchFormer),
    SampleRow<&PickGrainPlayerRoutine>(MT_BeatLoop),
    SampleRow<&PickGrainCloudRoutine>(MT_GrainCloud),
    WithCurve<MT_CloudDelay>(SampleRow<&PickGrainDelayRoutine>(MT_CloudDelay)),
    WithCurve<MT_Scope>(SampleRow<&PickScopeRoutine>(MT_Scope)),
    SampleRow<&TapeDeck::PickTapeDeckAudio>(MT_Tapedeck1Ch),
    SampleRow<&TapeDeck::PickTapeDeckAudio>(MT_Tapedeck2Ch),
};

// One routine serves the input with any number of voices.
constexpr EventRoutines SamplingRow(std::int32_t id, EventRoutine routine) {
    return {id, kSamplingListed, routine, routine};
}

constexpr EventRoutines kSampleEventRows[] = {
    SamplingRow(kPitchId, &OnPitch),
    SamplingRow(kSamplerTrigId, &OnSamplerTrigger),
    SamplingRow(kSamplerFmTrigId, &OnSamplerFmTrigger),
    SamplingRow(kSamplerLoopGateId, &OnSamplerLoopGate),
    SamplingRow(kGrainResynthGateId, &OnGrainResynthGate),
    SamplingRow(kPitchformerGateId, &OnPitchformerGate),
    SamplingRow(kBeatClockId, &OnBeatClock),
    SamplingRow(kBeatResetId, &OnBeatReset),
    SamplingRow(kBeatClockAtId, &OnBeatClockAt),
    SamplingRow(kBeatRunId, &OnBeatRun),
    SamplingRow(kScopeTrigId, &OnScopeTrigger),
    SamplingRow(kScopeTimePosId, &OnScopeTimePos),
    SamplingRow(kScopeTimeScaleId, &OnScopeTimeScale),
    SamplingRow(kScopeYPosId, &OnScopeYPos),
    SamplingRow(kScopeYScaleId, &OnScopeYScale),
    SamplingRow(kMultiplexPosId, &OnMultiplexPosition),
    SamplingRow(kGrainCloudGateId, &OnGrainCloudGate),
    SamplingRow(kCloudDelayGateId, &OnCloudDelayGate),
    SamplingRow(kCloudDelayFreezeId, &OnCloudDelayFreeze),
};

} // namespace

std::span<const TypeRoutines> SampleTypeRows() {
    return kSampleTypeRows;
}

std::span<const EventRoutines> SampleEventRows() {
    return kSampleEventRows;
}
