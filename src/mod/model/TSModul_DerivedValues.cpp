// Output values that come from settings rather than from inputs: panel values, the instrument's
// voices, tuning, note range, channels and snapshot state, the ensemble's sample rate and the audio
// controller. They are recomputed after a setting changed and sent on the module's lists, so that
// connected modules see them at once.
#include "TSModul.h"

#include "FloatToInt.h"
#include "AudioProcessingLink.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TSrcVar.h"

#include <bit>
#include <cstdint>

namespace {
constexpr int32_t kViewValue = 2;

// Stores the value in output slot `slot` (voice 0 of a polyphonic memory) and sends it to every
// voice of every target of list `list`.
void Send(TModuleMem& mem, int slot, int list, float value) {
    mem.SetOutputAndSend(slot, value, list);
}

// Re-sends what the MIDI modules hold: one voice its value to every voice of every target; several
// voices the value of each voice to that voice of every target.
void ResendStoredValues(TModuleMem& mem) {
    if (mem.mNumLists < 1 || mem.mpListLengths == nullptr) return;
    if (mem.mNumVoices <= 1) {
        const float* stored = mem.OutputValue(0);
        mem.SendToAllVoices(0, stored != nullptr ? *stored : 0.0f);
        return;
    }
    for (int j = 0; j < mem.mpListLengths[0]; ++j) {
        TModuleMem* target = mem.mpppTargets[0][j];
        const EventRoutine routine = mem.mppRoutines[0][j];
        if (target == nullptr || routine == nullptr) continue;
        for (int v = 0; v < target->mNumVoices; ++v) {
            const float* stored = mem.OutputValue(0, v);
            routine(target, v, stored != nullptr ? *stored : 0.0f);
        }
    }
}

// The value of a first or second value source, sent from its slot on its list; true when the
// stored output changed.
bool SendSourceValue(TModuleMem& mem, const TSrcVar* source, int slot) {
    if (source == nullptr) return false;
    const float value = source->GetModuleValue();
    const float* before = mem.OutputValue(slot);
    const bool changed =
        before != nullptr && std::bit_cast<uint32_t>(*before) != std::bit_cast<uint32_t>(value);
    Send(mem, slot, slot, value);
    return changed;
}

} // namespace

void TSModul::UpdateDerivedValues() {
    TModuleMem* memory = mpMem;
    if (memory == nullptr) return;
    TModuleMem& mem = *memory;
    TInstr* instrument = mem.mpInstr != nullptr ? mem.mpInstr : mpInstr;
    switch (mType) {
    case MT_Fader:
    case MT_Button:
    case MT_List:
    case MT_XY: {
        // Always sent; the views only redraw when a value changed.
        bool changed = SendSourceValue(mem, mpSrcVar, 0);
        if (mType == MT_XY) changed = SendSourceValue(mem, mpSrcVar2, 1) || changed;
        if (changed) UpdatePanelViews(kViewValue);
        break;
    }
    case MT_MultiPicture:
        // "N-1": the pictures of the module's picture, less one; the picture joins with the panels.
        Send(mem, 3, 3, -1.0f);
        break;
    case MT_NotePitch:
    case MT_PitchBend:
    case MT_Gate:
    case MT_STGate:
    case MT_SelGate:
    case MT_OnVel:
    case MT_OffVel:
    case MT_ChanAT:
    case MT_PolyAT:
        ResendStoredValues(mem);
        break;
    case MT_Controller:
    case MT_SelPolyAT:
    case MT_SnapValue:
        if (mpSrcVar != nullptr) Send(mem, 0, 0, mpSrcVar->GetModuleValue());
        break;
    case MT_StartStop: {
        // "G": the gate value while the controller's clock runs.
        const IAudioProcessing* audio = mpEnsemble != nullptr ? mpEnsemble->GetEngine() : nullptr;
        const bool running = audio != nullptr && audio->IsClockRunning();
        Send(mem, 0, 0, running && mpSrcVar != nullptr ? mpSrcVar->mRangeLow : 0.0f);
        break;
    }
    case MT_Constant:
        // The constant itself, bit for bit.
        if (mpSrcVar != nullptr) Send(mem, 0, 0, mpSrcVar->mRangeLow);
        break;
    case MT_SamplerFM:
    case MT_SamplerLoop:
    case MT_Lookup:
    case MT_Tapedeck1Ch:
    case MT_Tapedeck2Ch:
        // The sample-memory and tape-deck states are refreshed with the sample-memory routines.
        break;
    case MT_Master: {
        const TSModul* top = mpEnsemble != nullptr ? mpEnsemble->mpTopModule : nullptr;
        const TInstr* root = top != nullptr ? top->mpInstr : nullptr;
        Send(mem, 0, 0, root != nullptr ? root->GetTune() : 0.0f);
        Send(mem, 1, 1, root != nullptr ? root->GetMasterLevel() : 0.0f);
        break;
    }
    case MT_VoiceInfo: {
        const int32_t voices = instrument != nullptr ? instrument->mVoices : 1;
        if (mem.mNumVoices <= 1) {
            Send(mem, 0, 0, 1.0f);
        } else {
            for (int v = 0; v < mem.mNumVoices; ++v)
                mem.SendFromVoice(0, 0, v, static_cast<float>(v + 1));
        }
        Send(mem, 1, 1, static_cast<float>(voices));
        Send(mem, 2, 2, static_cast<float>(instrument != nullptr ? instrument->GetMinUnison() : 1));
        Send(mem, 3, 3, static_cast<float>(instrument != nullptr ? instrument->GetMaxUnison() : 1));
        break;
    }
    case MT_Tuning:
        if (instrument != nullptr) {
            Send(mem, 0, 0, instrument->mTune);
            Send(mem, 1, 1, instrument->mUnisonSpread);
            Send(mem, 2, 2, static_cast<float>(instrument->mNoteShift));
        }
        break;
    case MT_SystemInfo: {
        const IAudioProcessing* audio = mpEnsemble != nullptr ? mpEnsemble->GetEngine() : nullptr;
        Send(mem, 0, 0, static_cast<float>(mpEnsemble != nullptr ? mpEnsemble->GetSampleRate() : 0));
        Send(mem, 1, 1, static_cast<float>(audio != nullptr ? audio->GetControlRate() : 0));
        Send(mem, 2, 2, 0.0f);
        Send(mem, 3, 3, 0.0f);
        break;
    }
    case MT_NoteRange:
        if (instrument != nullptr) {
            Send(mem, 0, 0, static_cast<float>(instrument->mNoteRangeHigh));
            Send(mem, 1, 1, static_cast<float>(instrument->mNoteRangeLow));
        }
        break;
    case MT_MidiChannel:
        if (instrument != nullptr) {
            Send(mem, 0, 0, static_cast<float>(instrument->GetReceiveChannel() + 1));
            Send(mem, 1, 1, static_cast<float>(instrument->GetSendChannel() + 1));
        }
        break;
    case MT_Snapshot:
        if (instrument != nullptr) {
            Send(mem, 0, 0, static_cast<float>(instrument->mCurrentSnapshotSlot + 1));
            Send(mem, 1, 1, static_cast<float>(instrument->mCurrentSnapshotBankRow + 1));
            if (instrument->mMorphEndA >= 0)
                Send(mem, 4, 4, static_cast<float>((instrument->mMorphEndA & 0xFF) + 1));
            if (instrument->mMorphEndB >= 0)
                Send(mem, 5, 5, static_cast<float>((instrument->mMorphEndB & 0xFF) + 1));
            Send(mem, 6, 6, instrument->mMorphPosition);
            Send(mem, 7, 7, instrument->mMorphSide == 3 || instrument->mMorphSide == 4 ? 1.0f : 0.0f);
            Send(mem, 8, 8, instrument->mMorphTime * 1000.0f);
            // The amount as a whole number 0 to 100, the form in which random amounts are sent.
            const int32_t amount = TruncToInt(instrument->mRandomAmount * 100.0f + 0.5f);
            Send(mem, 10, 10, static_cast<float>(amount < 0 ? 0 : amount > 100 ? 100 : amount));
        }
        break;
    default:
        break;
    }
}
