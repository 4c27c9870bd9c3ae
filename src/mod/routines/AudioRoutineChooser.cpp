#include "AudioRoutineChooser.h"

#include "GrainDelay.h"
#include "CloudDelay.h"
#include "GrainCloud.h"
#include "ModuleRoutineTable.h"
#include "ModuleTypeId.h"
#include "GrainPlayers.h"
#include "SamplerVoices.h"
#include "ScopeCapture.h"
#include "TapeDeck.h"
#include "TModuleMem.h"
#include "TSModul.h"

namespace {

// Whether the module's voice memory has the layout of the library: several voices with per-voice
// output arrays for the polyphonic one, one voice with its own values for the monophonic one.
bool HasLibraryLayout(const TSModul& module, bool poly) {
    const TModuleMem* mem = module.mpMem;
    if (mem == nullptr) return false;
    return poly ? mem->mNumVoices > 1 && mem->mppOut != nullptr
                : mem->mNumVoices <= 1 && mem->mpOut != nullptr;
}

AudioRoutine FromRow(const TypeRoutines* row, const TSModul& module, bool poly) {
    if (row == nullptr) return nullptr;
    const AudioChoice& choice = poly ? row->poly : row->mono;
    return choice.pick != nullptr ? choice.pick(module) : choice.routine;
}

AudioRoutine ChooseByType(const TSModul& module, bool poly) {
    if (!HasLibraryLayout(module, poly)) return nullptr;
    if (module.HasVariableSignalKind() && !module.IsAudio()) return nullptr;
    const int type = module.mType;
    if (type < MT_XY || type > MT_VoiceSpreader || type == MT_LadderFilter || type == MT_LadderFilterFM)
        return nullptr;
    return FromRow(FindTypeRoutines(type), module, poly);
}

// The row of one type, for the choosers that serve a single type.
AudioRoutine ChooseForType(const TSModul& module, bool poly, int type) {
    if (module.mType != type || !HasLibraryLayout(module, poly)) return nullptr;
    return FromRow(FindTypeRoutines(type), module, poly);
}

} // namespace

AudioRoutine ChoosePolyAudioRoutine(const TSModul& module) {
    return ChooseByType(module, true);
}

AudioRoutine ChooseMonoAudioRoutine(const TSModul& module) {
    return ChooseByType(module, false);
}

AudioRoutine ChoosePolyLadderRoutine(const TSModul& module) {
    return module.mType == MT_LadderFilterFM ? ChooseForType(module, true, MT_LadderFilterFM)
                                             : ChooseForType(module, true, MT_LadderFilter);
}

AudioRoutine ChooseMonoLadderRoutine(const TSModul& module) {
    return module.mType == MT_LadderFilterFM ? ChooseForType(module, false, MT_LadderFilterFM)
                                             : ChooseForType(module, false, MT_LadderFilter);
}

AudioRoutine ChoosePolyTableRoutine(const TSModul& module) {
    return ChooseForType(module, true, MT_AudioTable);
}

AudioRoutine ChooseMonoTableRoutine(const TSModul& module) {
    return ChooseForType(module, false, MT_AudioTable);
}

namespace {

// The routine choice of the sample-memory modules: one row per type, with the routine of each
// quality (bits 0-1 of the mode; quality 3 has none) in each voice form. Types whose routine also
// depends on the sample map or a wired input, or not on the quality, pick through their row's
// function. A row without
// routines answers none; the Single Delay and the Diffuser Delay are served by their definitions.
struct SamplingRow {
    int type;
    AudioRoutine poly[3];
    AudioRoutine mono[3];
    AudioRoutine (*pick)(const TSModul& module, bool poly);
};

constexpr SamplingRow kSamplingRows[] = {
    {MT_GrainDelay, {}, {}, &GrainDelay::PickGrainDelayAudio},
    {MT_Sampler, {}, {}, &PickSamplerRoutine},
    {MT_SamplerFM, {}, {}, &PickSamplerRoutine},
    {MT_SamplerLoop, {}, {}, &PickSamplerRoutine},
    {MT_Lookup, {}, {}, &PickSamplerRoutine},
    {MT_Resynth, {}, {}, &PickGrainPlayerRoutine},
    {MT_PitchFormer, {}, {}, &PickGrainPlayerRoutine},
    {MT_BeatLoop, {}, {}, &PickGrainPlayerRoutine},
    {MT_GrainCloud, {}, {}, &PickGrainCloudRoutine},
    {MT_CloudDelay, {}, {}, &PickGrainDelayRoutine},
    {MT_Scope, {}, {}, &PickScopeRoutine},
    {MT_Tapedeck1Ch, {}, {}, &TapeDeck::PickTapeDeckAudio},
    {MT_Tapedeck2Ch, {}, {}, &TapeDeck::PickTapeDeckAudio},
};

AudioRoutine ChooseSampling(const TSModul& module, bool poly) {
    if (!HasLibraryLayout(module, poly)) return nullptr;
    for (const SamplingRow& row : kSamplingRows) {
        if (row.type != module.mType) continue;
        if (row.pick != nullptr) return row.pick(module, poly);
        const int quality = module.GetMode() & 3;
        if (quality == 3) return nullptr;
        return poly ? row.poly[quality] : row.mono[quality];
    }
    return nullptr;
}

} // namespace

AudioRoutine ChoosePolySamplingRoutine(const TSModul& module) {
    return ChooseSampling(module, true);
}

AudioRoutine ChooseMonoSamplingRoutine(const TSModul& module) {
    return ChooseSampling(module, false);
}
