// Refreshing the per-voice state of sample and delay modules after the material behind it
// changed, and the play markers of the waveform view.
#include "TSModul.h"

#include "AudioProcessingLink.h"
#include "DelayLine.h"
#include "FileChooser.h"
#include "Files/FileTypeManager_GP.h"
#include "ScopeCapture.h"
#include "FloatToInt.h"
#include "GrainDelay.h"
#include "CloudDelay.h"
#include "GrainCloud.h"
#include "IDelayBuffer.h"
#include "MultiTapDelay.h"
#include "TMessageText.h"
#include "RealtimeScope.h"
#include "GrainPlayers.h"
#include "SamplerVoices.h"
#include "TSrcVar.h"
#include "TInPort.h"
#include "TModuleMem.h"
#include "TRecordBuffer.h"
#include "TapeDeck.h"
#include "VoiceStateRoutines.h"

#include <exception>

namespace {

// Bit masks for UpdatePanelViews: -1 has every bit set, 0x7FFFFFFF every bit except the sign bit.
constexpr int32_t kViewAll = -1;
constexpr int32_t kViewSignalKind = 0x7FFFFFFF;
constexpr float kNoMarker = -1000000.0f;
const char* const kDelayVoicesFailed = "Delay Module couldn't change its number of voices and will be muted!";

// Value-initialised, so the hooks start out null; that is why the code below tests a hook before
// calling it.
VoiceStateRoutines gRoutines{};

bool IsTapeDeck(int type) {
    return IsTapeDeckType(type);
}

bool RealtimeScopeActive() {
    return TRealtimeScope::Active();
}

// Without a registered hasState hook a module counts as having no state, and the reset hooks are
// then not reached.
bool HasState(const TSModul& module) {
    return module.mpMem != nullptr && gRoutines.hasState != nullptr && gRoutines.hasState(module);
}

void UpdateRoutine(TSModul& module) {
    // Without a controller there is no routine to choose again, so the call has no effect.
    if (IAudioProcessing* controller = GetAudioProcessing(module.mpEnsemble))
        controller->UpdateModuleRoutines(module, true);
}

// Resets every voice state with the family's per-voice reset, or the single state once.
template <class PerVoice, class Mono> void ResetStates(TSModul& module, PerVoice perVoice, Mono mono) {
    // A count of 0 runs neither callback, since the loop has nothing to visit. A count of 1 uses
    // the mono reset alone; a count of 8 calls the per-voice reset for 0 to 7.
    const int n = module.CountVoiceStates();
    if (n == 1) {
        mono();
        return;
    }
    for (int v = 0; v < n; ++v)
        perVoice(v);
}

} // namespace

// The whole set is replaced, and the previous one is returned so that a caller can put it back
// later.
VoiceStateRoutines SetVoiceStateRoutines(const VoiceStateRoutines& routines) {
    const VoiceStateRoutines previous = gRoutines;
    gRoutines = routines;
    return previous;
}

const VoiceStateRoutines& GetVoiceStateRoutines() {
    return gRoutines;
}

// Counts the slots in memory, not the sounding voices: above one voice the stride decides. If 6
// voices have a stride of 8, the result is 8 and the two spare slots are reset as well. A mono
// memory gives 1, a missing one 0.
int TSModul::CountVoiceStates() const {
    if (mpMem == nullptr) return 0;
    const int voices = mpMem->mNumVoices;
    return voices > 1 ? mpMem->VoiceStride() : voices;
}

// Picks one of three ways by module type: samplers and the grain cloud, grain players, or the
// registered hooks for other modules with state. The first two bind their states under a hold and
// update the routine afterwards.
void TSModul::UpdateSampleVoiceStates(bool updateRoutine) {
    // The remembered entry may belong to the old material, so it is dropped before any state is
    // bound.
    mpSampleEntry = nullptr;
    if (HasSamplerVoices(mType) || mType == MT_GrainCloud) {
        // The analyses are prepared before the hold begins, so that blocks are kept waiting for
        // the binding alone.
        if (mType == MT_GrainCloud) PrepareGrainAnalyses(*this);
        {
            // The records change while no block runs.
            TBlockHold hold(mpEnsemble);
            if (mType == MT_GrainCloud)
                BindGrainCloudStates(*this);
            else
                BindStates(*this);
        }
        if (ShowsSampleSignalKind(mType)) UpdatePanelViews(kViewSignalKind);
        if (updateRoutine) UpdateRoutine(*this);
    } else if (HasGrainPlayerVoices(mType)) {
        PrepareGrainAnalyses(*this);
        {
            TBlockHold hold(mpEnsemble);
            BindGrainPlayerStates(*this);
        }
        if (updateRoutine) UpdateRoutine(*this);
    } else if (HasState(*this)) {
        ResetStates(
            *this,
            [this](int v) {
                if (gRoutines.resetVoice) gRoutines.resetVoice(*this, v);
            },
            [this]() {
                if (gRoutines.resetMono) gRoutines.resetMono(*this);
            });
        if (ShowsSampleSignalKind(mType)) UpdatePanelViews(kViewSignalKind);
        // Among the modules served by the hooks, just the sampler types have their routine chosen
        // again.
        if (updateRoutine && IsSamplerType(mType)) UpdateRoutine(*this);
    }
    UpdatePanelViews(kViewAll);
}

bool TSModul::HasDelayMemory() const {
    // The Scope is not a delay type, yet it keeps its data in mpBuffer and so takes the same path.
    return mType == MT_Scope || IsDelayType(mType);
}

IDelayBuffer* TSModul::MakeDelayBuffer(int32_t voices) {
    // The buffer-size setting: milliseconds, or events for an event Single Delay (two frames each).
    const float setting = mpSrcVar != nullptr ? mpSrcVar->mRangeHigh : 1000.0f;
    // The fraction is cut off and negative settings become 0. A setting of 250.7 gives 250, so an
    // event Single Delay asks for 500 frames and the others for 250 milliseconds; a setting of -3
    // gives a size of 0.
    const int32_t size = TruncToInt(setting) < 0 ? 0 : TruncToInt(setting);
    if (mType == MT_SingleDelay && !IsAudio()) return CreateDelayBuffer(*this, voices, 2 * size, false);
    return CreateDelayBuffer(*this, voices, size, true);
}

// Treats an exception and a null result alike, so callers need no handler of their own but must
// accept null.
IDelayBuffer* TSModul::MakeDelayBufferOrMute(int32_t voices) {
    IDelayBuffer* buffer = nullptr;
    try {
        buffer = MakeDelayBuffer(voices);
    } catch (const std::exception&) {
        buffer = nullptr;
    }
    // Without an engine no module has delay memory; with one, a missing buffer mutes the module.
    if (buffer == nullptr && GetAudioProcessing(mpEnsemble) != nullptr) {
        MessageOk(kDelayVoicesFailed);
        Mute();
    }
    return buffer;
}

// Gives the module a buffer with the right voice count first and binds the voice states to it
// afterwards; the routine is updated last, when the hold has ended.
void TSModul::UpdateDelayVoiceStates(bool updateRoutine) {
    if (mpMem == nullptr || !HasDelayMemory()) return;
    // The audio thread makes no buffer and changes no voice count: that is done on the UI thread.
    if (RealtimeScopeActive()) {
    } else if (mpBuffer == nullptr) {
        // The result may be null; the binding below still runs.
        mpBuffer = MakeDelayBufferOrMute(mpMem->mNumVoices);
    } else {
        try {
            // Normally the count the buffer has: nothing is reallocated then.
            mpBuffer->SetNumVoices(mpMem->mNumVoices);
        } catch (const std::exception&) {
            // The old buffer object stays in place after a failed change; the user is told and the
            // module is muted.
            MessageOk(kDelayVoicesFailed);
            Mute();
        }
    }
    // The multi-tap delay leaves here because UpdateMultiTapBuffers takes its own hold and updates
    // the routine itself.
    if (mType == MT_MultiTapDelay) {
        UpdateMultiTapBuffers(updateRoutine);
        return;
    }
    {
        // The states change while no block runs.
        TBlockHold hold(mpEnsemble);
        switch (mType) {
        case MT_SingleDelay:
        case MT_DiffuserDelay:
            DelayLine::BindStates(*this);
            break;
        case MT_Scope:
            BindScopeState(*this);
            break;
        case MT_GrainDelay:
            GrainDelay::BindStates(*this);
            break;
        case MT_CloudDelay:
            BindGrainDelayStates(*this);
            break;
        default:
            // Delay types without a binding of their own are reset slot by slot through the
            // registered hook, provided that one is set.
            if (HasState(*this) && gRoutines.resetDelay != nullptr) {
                const int n = mType == MT_Scope ? 1 : CountVoiceStates();
                for (int v = 0; v < n; ++v)
                    gRoutines.resetDelay(*this, v, 0);
            }
            break;
        }
    }
    // The Scope's routine does not change.
    if (updateRoutine && mType != MT_Scope) UpdateRoutine(*this);
}

void TSModul::UpdateMultiTapBuffers(bool updateRoutine) {
    // Checks type and memory itself, so it can also be called without going through
    // UpdateDelayVoiceStates.
    if (mType != MT_MultiTapDelay || mpMem == nullptr) return;
    {
        TBlockHold hold(mpEnsemble);
        MultiTapDelay::BindStates(*this);
    }
    if (updateRoutine) UpdateRoutine(*this);
}

int32_t TSModul::GetDelaySaveVoice() const {
    return mpBuffer != nullptr ? mpBuffer->GetSaveVoice() : 0;
}

void TSModul::SetDelaySaveVoice(int32_t voice) {
    if (mpBuffer != nullptr) mpBuffer->SetSaveVoice(voice);
}

namespace {

// The file types an audio file may be saved as.
QX::GP::FileTypeGroupHandle AudioFileGroup() {
    using FTM = QX::GP::FileTypeManager;
    // A local static is initialised once, at the first call, so the group and its two types are
    // not added again for each dialog.
    static const QX::GP::FileTypeGroupHandle group = [] {
        const QX::GP::FileTypeGroupHandle made = FTM::addGroup("Audio File", "Audio Files");
        FTM::addTypeToGroup(FTM::getStandardType(QX::GP::kStandardTypeWav), made);
        FTM::addTypeToGroup(FTM::getStandardType(QX::GP::kStandardTypeAiff), made);
        return made;
    }();
    return group;
}

} // namespace

bool SaveAudioFileAs(TSModul& module) {
    // False means a module of another type, no buffer or a cancelled dialog; true means that a
    // file was chosen and SaveToFile was called.
    if (module.mType != MT_CloudDelay || module.mpBuffer == nullptr) return false;
    FileChoice choice;
    choice.kind = FileChoice::kSave;
    choice.title = "Save Audio File";
    choice.group = AudioFileGroup();
    QX::GP::FileName chosen;
    if (!ChooseFile(choice, chosen)) return false;
    module.mpBuffer->SaveToFile(chosen);
    return true;
}

void TSModul::UpdateTapeDeckState(bool keepState) {
    // With keepState set the tape state stays bound as it is and the views are merely redrawn.
    if (IsTapeDeck(mType) && !keepState) BindTapeState(false);
    UpdatePanelViews(kViewAll);
}

void TSModul::ReleaseTapeState() {
    if (!IsTapeDeck(mType) || mpMem == nullptr) return;
    // The state is released while no block runs, as the processing may be using it.
    const TBlockHold hold(mpEnsemble);
    TapeDeckState::Release(*this);
}

void TSModul::RebindTapeState() {
    BindTapeState(true);
}

// Shared by both callers: takeTape selects Rebind, used by RebindTapeState, and false selects
// Bind, used by UpdateTapeDeckState.
void TSModul::BindTapeState(bool takeTape) {
    if (!IsTapeDeck(mType) || mpMem == nullptr) return;
    {
        const TBlockHold hold(mpEnsemble);
        if (takeTape)
            TapeDeckState::Rebind(*this);
        else
            TapeDeckState::Bind(*this);
    }
    // Runs after the hold has ended, since the file name needs no pause in processing. Without a
    // record buffer the module keeps the name it has.
    if (mpRecordBuffer != nullptr && mFileName.Get() != nullptr)
        mFileName->SetFileName(mpRecordBuffer->GetFileName());
}

void TSModul::GetPlayMarkers(float& first, float& second) const {
    // The positions belong to the sample-memory states; without one there is no marker.
    first = kNoMarker;
    second = kNoMarker;
}
