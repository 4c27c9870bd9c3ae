// The sample-memory modules' records bound at set-up (while no block runs): what the module holds
// besides its record's copies (its delay buffer, sample rate, oscillator mode, tape and streams)
// handed to the families' binding of the record; and the views' readings of the records.
#include "AudioProcessingLink.h"
#include "CloudDelay.h"
#include "DelayLine.h"
#include "GrainCloud.h"
#include "GrainDelay.h"
#include "GrainPlayers.h"
#include "ModuleTypeId.h"
#include "MultiTapDelay.h"
#include "SampleVoice.h"
#include "SamplerVoices.h"
#include "ScopeCapture.h"
#include "TapeDeck.h"
#include "TAudioFileBuf.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"
#include "TEnsemble.h"
#include "TModuleMem.h"
#include "TSModul.h"

namespace {

// Tells whether the oscillator mode bit is set; the sampler and grain player bindings receive it
// as a plain value.
bool OscillatorMode(const TSModul& module) {
    return (module.mFlags1 & TSModul::kF1OscillatorMode) != 0;
}

// Collects what the deck functions need, so that they work without the module. The pointers are
// borrowed and may be null, and a missing ensemble or engine gives a rate or block size of 0. The
// values are a snapshot: a later change reaches the deck only through another Bind or Rebind.
TapeDeckLinks LinksOf(const TSModul& module) {
    const IAudioProcessing* engine = GetAudioProcessing(module.mpEnsemble);
    TapeDeckLinks links{};
    links.tape = module.mpRecordBuffer;
    links.stream = module.mpDeckStream;
    links.blockBuffer = module.mpDeckBuf2;
    links.ensembleRate = module.mpEnsemble != nullptr ? module.mpEnsemble->GetSampleRate() : 0;
    links.deviceBlockFrames = engine != nullptr ? engine->GetDeviceBlockFrames() : 0;
    return links;
}

} // namespace

// --- Samplers and grain players

void BindStates(TSModul& module) {
    // Without a voice memory there is no record to bind, and the call does nothing.
    if (module.mpMem != nullptr)
        BindSamplerRecords(*module.mpMem, module.GetSystemSampleRate(), OscillatorMode(module));
}

// Walks the sample map and has the missing grain analyses made at set-up, so that they exist
// before a block runs. Does nothing for types without grain voices or without a map.
void PrepareGrainAnalyses(TSModul& module) {
    const TAudioFileMap* map = module.mpSampleMap;
    if ((!HasGrainPlayerVoices(module.mType) && module.mType != MT_GrainCloud) || map == nullptr) return;
    for (std::int32_t i = 0; i < map->GetNumEntries(); ++i) {
        TAudioFileMapEntry* entry = map->GetEntryAt(i);
        TAudioFileBuf* data = entry != nullptr ? entry->GetAudioData() : nullptr;
        // Passes over entries without audio data, those already analysed, and those whose first
        // channel has no sample data to work on. Because of the second test a repeated call does
        // not redo finished work.
        if (data == nullptr || data->HasAnalysis() || SetChannelPointer(entry, 0, 0) == nullptr) continue;
        // A Pitch Former has every sample analysed, the other types only those whose entry asks
        // for it. The call is made for its effect; the result is not used here.
        if (module.mType == MT_PitchFormer || entry->GetAnalysisWanted() != 0) data->GetAnalysis();
    }
}

void BindGrainPlayerStates(TSModul& module) {
    if (module.mpMem != nullptr)
        BindGrainPlayerRecords(*module.mpMem, module.GetSystemSampleRate(), OscillatorMode(module));
}

void BindGrainCloudStates(TSModul& module) {
    // The type is tested as well as the memory, so the call has no effect on another module.
    if (module.mType == MT_GrainCloud && module.mpMem != nullptr)
        BindGrainCloudRecords(*module.mpMem, module.mpVoiceAux, module.GetSystemSampleRate());
}

// Answers -1 for a module without sampler voices, which no real position can be mistaken for.
float GetSamplerPlayPosition(const TSModul& module, int voice) {
    return HasSamplerVoices(module.mType) ? SamplerPlayPosition(module.mpMem, voice) : -1.0f;
}

void GetSamplerLoopMarkers(const TSModul& module, int voice, std::int32_t& start, std::int32_t& end) {
    // Both markers are set first, so the caller reads -1 for each when the type has no sampler
    // voices.
    start = end = -1;
    if (HasSamplerVoices(module.mType)) SamplerLoopMarkers(module.mpMem, voice, start, end);
}

// --- Delay lines and the Scope on the module's delay buffer

namespace DelayLine {

void BindStates(TSModul& module) {
    if (module.mpMem == nullptr) return;
    // The last argument is true only for a Single Delay that works on events; every other delay
    // line passes false.
    BindRecords(*module.mpMem, module.mpBuffer, module.mType == MT_SingleDelay && !module.IsAudio());
}

} // namespace DelayLine

namespace GrainDelay {

void BindStates(TSModul& module) {
    if (module.mpMem != nullptr) BindRecords(*module.mpMem, module.mpBuffer);
}

} // namespace GrainDelay

namespace MultiTapDelay {

void BindStates(TSModul& module) {
    if (module.mpMem != nullptr) BindRecords(*module.mpMem, module.mpBuffer);
}

} // namespace MultiTapDelay

void BindGrainDelayStates(TSModul& module) {
    // Cloud Delay records need both the delay buffer and the auxiliary voice data, where the Grain
    // Delay above needs the buffer alone.
    if (module.mType == MT_CloudDelay && module.mpMem != nullptr)
        BindCloudDelayRecords(*module.mpMem, module.mpBuffer, module.mpVoiceAux);
}

void BindScopeState(TSModul& module) {
    if (module.mpMem != nullptr) BindScopeRecord(*module.mpMem, module.mpBuffer);
}

// Reads the record through the voice memory and leaves the module unchanged.
float ReadScopeAveraged(const TSModul& module, float point, float spacing) {
    return SampleReadState::ReadAveraged(module.mpMem, point, spacing, 0);
}

// --- Tape decks

void TapeDeckState::Bind(TSModul& module) {
    TapeDeck::BindDeck(module.mpMem, LinksOf(module));
}

void TapeDeckState::Rebind(TSModul& module) {
    // The links are gathered afresh, so a tape, stream or rate changed since Bind is taken up
    // here.
    TapeDeck::RebindDeck(module.mpMem, LinksOf(module));
}

void TapeDeckState::Release(TSModul& module) {
    // Works from the voice memory alone, so the tape and streams need not be there any more.
    TapeDeck::ReleaseDeck(module.mpMem);
}

namespace TapeDeck {

// This reading and the two below ask the deck record in the voice memory, not the module's own
// fields.
double RecordPosition(const TSModul& module) {
    return DeckRecordPosition(module.mpMem);
}

double PlayPosition(const TSModul& module) {
    return DeckPlayPosition(module.mpMem);
}

bool IsRecording(const TSModul& module) {
    return DeckIsRecording(module.mpMem);
}

} // namespace TapeDeck
