// Refreshing the per-voice state of sample and delay modules after the material behind it
// changed, and the play markers of the waveform view.
#include "TSModul.h"

#include "AudioProcessingLink.h"
#include "TInPort.h"
#include "TModuleMem.h"
#include "VoiceStateRoutines.h"

namespace {

constexpr int32_t kViewAll = -1;
constexpr int32_t kViewSignalKind = 0x7FFFFFFF;
constexpr float kNoMarker = -1000000.0f;

VoiceStateRoutines gRoutines{};

bool HasState(const TSModul& module) {
    return module.mpMem != nullptr && gRoutines.hasState != nullptr && gRoutines.hasState(module);
}

void UpdateRoutine(TSModul& module) {
    if (IAudioProcessing* controller = GetAudioProcessing(module.mpEnsemble))
        controller->UpdateModuleRoutines(module, true);
}

// Resets every voice state with the family's per-voice reset, or the single state once.
template <class PerVoice, class Mono> void ResetStates(TSModul& module, PerVoice perVoice, Mono mono) {
    const int n = module.CountVoiceStates();
    if (n == 1) {
        mono();
        return;
    }
    for (int v = 0; v < n; ++v)
        perVoice(v);
}

} // namespace

VoiceStateRoutines SetVoiceStateRoutines(const VoiceStateRoutines& routines) {
    const VoiceStateRoutines previous = gRoutines;
    gRoutines = routines;
    return previous;
}

const VoiceStateRoutines& GetVoiceStateRoutines() {
    return gRoutines;
}

int TSModul::CountVoiceStates() const {
    if (mpMem == nullptr) return 0;
    const int voices = mpMem->mNumVoices;
    return voices > 1 ? mpMem->mNumGroups * kVoiceGroupSize : voices;
}

void TSModul::UpdateSampleVoiceStates(bool updateRoutine) {
    mpSampleEntry = nullptr;
    if (HasState(*this)) {
        ResetStates(
            *this,
            [this](int v) {
                if (gRoutines.resetVoice) gRoutines.resetVoice(*this, v);
            },
            [this]() {
                if (gRoutines.resetMono) gRoutines.resetMono(*this);
            });
        if (mType == MT_Sampler || mType == MT_SamplerLoop) UpdatePanelViews(kViewSignalKind);
        if (updateRoutine && IsSamplerType(mType)) UpdateRoutine(*this);
    }
    UpdatePanelViews(kViewAll);
}

void TSModul::UpdateDelayVoiceStates(bool updateRoutine) {
    // The delay buffers take the voice count through their own interface once they exist.
    if (!HasState(*this)) return;
    int form = 0;
    bool routine = true;
    switch (mType) {
    case MT_SingleDelay:
        if (IsAudio()) {
            const bool eventFed =
                mNumInPorts > 0 && mppInPort[0] != nullptr && IsEventKind(mppInPort[0]->mKind);
            form = eventFed ? 1 : 2;
        } else {
            form = 3;
        }
        break;
    case MT_MultiTapDelay: // Its sample slots are updated with the routine
        routine = false;
        break;
    case MT_DiffuserDelay:
        form = 2;
        break;
    case MT_Scope:
        routine = false;
        if (gRoutines.resetDelay != nullptr) gRoutines.resetDelay(*this, 0, 0);
        return;
    default:
        break;
    }
    if (gRoutines.resetDelay != nullptr) {
        const int n = CountVoiceStates();
        for (int v = 0; v < n; ++v)
            gRoutines.resetDelay(*this, v, form);
    }
    if (updateRoutine && routine) UpdateRoutine(*this);
}

void TSModul::UpdateTapeDeckState(bool keepState) {
    if ((mType == MT_Tapedeck1Ch || mType == MT_Tapedeck2Ch) && !keepState && HasState(*this) &&
        gRoutines.resetDeck != nullptr)
        gRoutines.resetDeck(*this);
    UpdatePanelViews(kViewAll);
}

void TSModul::GetPlayMarkers(float& first, float& second) const {
    // The positions belong to the sample-memory states; without one there is no marker.
    first = kNoMarker;
    second = kNoMarker;
}
