// The routine choices of the sample-memory modules at set-up: what the module's settings (quality
// mode, sample map, ports, signal form) say, handed to the families' choices by value.
#include "CloudDelay.h"
#include "DelayLine.h"
#include "GrainCloud.h"
#include "GrainDelay.h"
#include "GrainPlayers.h"
#include "GrainScheduler.h"
#include "ModuleTypeId.h"
#include "MultiTapDelay.h"
#include "PortKind.h"
#include "SamplerVoices.h"
#include "ScopeCapture.h"
#include "TapeDeck.h"
#include "TAudioFileMap.h"
#include "TInPort.h"
#include "TModuleMem.h"
#include "TSModul.h"

// The mask keeps the quality within 0 to 3.
int QualityBits(const TSModul& module) {
    return module.GetMode() & 3;
}

// A module without a sample map takes the form that is not stereo.
bool StereoMap(const TSModul& module) {
    return module.mpSampleMap != nullptr && module.mpSampleMap->HasMultiChannelSample();
}

// True only for the one sampler type with a fourth input port that has a source connected. The
// count is compared before the entry is read, since the type can have fewer ports.
bool FmWired(const TSModul& module) {
    constexpr int kFPort = 3;
    return module.mType == MT_SamplerLoop && module.mNumInPorts > kFPort &&
           module.mppInPort[kFPort] != nullptr && module.mppInPort[kFPort]->mpSource != nullptr;
}

// Answers null unless the type has sampler voices and the voice memory has at least as many
// outputs as a sampler record has slots. Memory must therefore be laid out before the routine is
// picked.
AudioRoutine PickSamplerRoutine(const TSModul& module, bool poly) {
    const TModuleMem* mem = module.mpMem;
    if (!HasSamplerVoices(module.mType) || mem == nullptr || mem->mNumOut < SamplerState::kSlots)
        return nullptr;
    return PickSamplerForm(module.mType, QualityBits(module), StereoMap(module), FmWired(module), poly);
}

// The same conditions as for the samplers, measured against the slots of the grain record. There
// is no FM choice here.
AudioRoutine PickGrainPlayerRoutine(const TSModul& module, bool poly) {
    const TModuleMem* mem = module.mpMem;
    if (!HasGrainPlayerVoices(module.mType) || mem == nullptr ||
        mem->mNumOut < GrainResynthState::kGrainSlots)
        return nullptr;
    return PickGrainPlayerForm(module.mType, QualityBits(module), StereoMap(module), poly);
}

// A memory in which no record can be bound gets no routine, so a routine is not run without its
// state.
AudioRoutine PickGrainCloudRoutine(const TSModul& module, bool poly) {
    if (module.mType != MT_GrainCloud ||
        grainscheduler::BindableStates(module.mpMem, GrainCloudState::kSlots) == 0)
        return nullptr;
    return PickGrainCloudForm(QualityBits(module), StereoMap(module), poly);
}

// Serves the Cloud Delay type, in spite of its name; the routine of the Grain Delay family comes
// from GrainDelay::PickGrainDelayAudio below.
AudioRoutine PickGrainDelayRoutine(const TSModul& module, bool poly) {
    if (module.mType != MT_CloudDelay ||
        grainscheduler::BindableStates(module.mpMem, GrainDelayState::kSlots) == 0)
        return nullptr;
    return PickCloudDelayForm(QualityBits(module), poly);
}

// No setting of the module matters; the parameter keeps the signature in line with the other
// picks.
AudioRoutine PickScopeRoutine(const TSModul&, bool poly) {
    return PickScopeForm(poly);
}

namespace TapeDeck {

AudioRoutine PickTapeDeckAudio(const TSModul& module, bool poly) {
    // Every type other than the two-channel deck is taken as having one channel.
    return PickTapeDeckForm(module.mType == MT_Tapedeck2Ch ? 2 : 1, poly);
}

} // namespace TapeDeck

namespace GrainDelay {

AudioRoutine PickGrainDelayAudio(const TSModul& module, bool poly) {
    return PickGrainDelayForm(QualityBits(module), poly);
}

} // namespace GrainDelay

namespace MultiTapDelay {

AudioRoutine PickPoly(const TSModul& module) {
    return PickForm(QualityBits(module), true);
}

AudioRoutine PickMono(const TSModul& module) {
    return PickForm(QualityBits(module), false);
}

} // namespace MultiTapDelay

namespace DelayLine {

// Looks at the kind of the first input port; a module without ports, or with that entry empty,
// counts as not audio.
bool IsDlyAudio(const TSModul& module) {
    return module.mNumInPorts > 0 && module.mppInPort[0] != nullptr &&
           IsAudioKind(module.mppInPort[0]->mKind);
}

AudioRoutine PickSingleDelay(const TSModul& module, int voices) {
    // The module's own signal form and that of its first input are separate keys, so an audio
    // module whose first input carries events has its own form.
    return PickSingleDelayForm(module.IsAudio(), IsDlyAudio(module), QualityBits(module), voices > 1);
}

AudioRoutine PickDiffuserDelay(const TSModul& module, int voices) {
    return PickDiffuserForm(IsDlyAudio(module), QualityBits(module), voices > 1);
}

// The voice count is accepted but not used: the event form depends only on the signal form and the
// id.
EventRoutine PickSingleDelayEvent(const TSModul& module, int, std::int32_t id) {
    return PickSingleDelayEventForm(module.IsAudio(), id);
}

EventRoutine PickDiffuserEvent(const TSModul&, int, std::int32_t id) {
    return PickDiffuserEventForm(id);
}

} // namespace DelayLine
