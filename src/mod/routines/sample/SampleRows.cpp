#include "SampleRows.h"

#include "CloudDelay.h"
#include "GrainCloud.h"
#include "GrainDelay.h"
#include "GrainPlayers.h"
#include "GraphCurves.h"
#include "SamplerVoices.h"
#include "ScopeCapture.h"
#include "TapeDeck.h"

namespace {

using SamplePick = AudioRoutine (*)(const TSModul& module, bool poly);

template <SamplePick Pick> AudioRoutine PolyPick(const TSModul& module) {
    return Pick(module, true);
}

template <SamplePick Pick> AudioRoutine MonoPick(const TSModul& module) {
    return Pick(module, false);
}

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

} // namespace

std::span<const TypeRoutines> SampleTypeRows() {
    return kSampleTypeRows;
}
