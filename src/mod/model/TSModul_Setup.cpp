// Module set-up beyond the type data: the companion settings of each type, bringing a module read
// from a file in line with the current type data, and the instrument's lists.
#include "TSModul.h"

#include "AudioProcessingLink.h"
#include "TArrayModParams.h"
#include "TFloatBuf.h"
#include "THDStreaming.h"
#include "TRecordBuffer.h"
#include "TRecordBufferImpl.h"
#include "TEnsemble.h"
#include "TInPort.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TOutPort.h"
#include "RampRoutines.h"
#include "RateCoefficient.h"
#include "TSrcVar.h"
#include "DocumentObserver.h"

#include <cstddef>
#include <exception>
#include <cstdint>

namespace {

// Fits a module to its type data and makes the helper objects its type needs. ReapplyTypeData
// takes name, info and voice mode from the type data, adds missing ports and refreshes the
// existing ones, then calls CreateCompanions and finally RegisterWithInstrument. CreateCompanions
// may run again on the same module, since the tables, buffers and streams made here are created
// only while their pointers are null. UnregisterFromInstrument takes back the registrations and
// needs the module's links to parent, instrument and ensemble still in place.
constexpr int kCtrlButton = 2;
constexpr int kCtrlSwitch = 3;
constexpr int kCtrlNone = 0;
constexpr int kCtrlInstrumentPanel = 10;
constexpr int kAudioChannels = 16;
constexpr int kText = 35;
// A new tape's length, and the frames of a deck's block buffers.
constexpr int32_t kNewTapeMs = 20000;
constexpr int32_t kDeckBlockFrames = 12288;

// Looks at the direct parent only: a terminal in a macro inside an instrument answers false.
bool InInstrument(const TSModul& module) {
    return module.mpParent != nullptr && module.mpParent->mType == MT_Instrument;
}

} // namespace

void TSModul::CreateCompanions(const TModDat* data) {
    if (data == nullptr) return;
    // Only a mode of 0 is replaced, so a mode the module already has survives.
    if (data->ctrlKind == kCtrlButton && mButtonMode == 0) mButtonMode = 3; // toggle
    if (data->ctrlKind == kCtrlSwitch) SelectInputOfPosition();
    if (mType == MT_Master) mAlwaysActive = 1;
    if (mType == MT_AudioIn) {
        if (IsMuted() && mpEnsemble != nullptr && mpEnsemble->mpObserver != nullptr) {
            for (int channel = 0; channel < kAudioChannels; ++channel)
                mpEnsemble->mpObserver->CallBridgeDevice(0, channel, 1);
        }
        UpdateAudioInPorts();
    } else if (mType == MT_AudioOut) {
        UpdateAudioOutPorts();
    }
    if (IsTableType(mType) && mpArrayParams == nullptr) mpArrayParams = new TArrayModParams(this);
    CreateSampleMap();
    PrepareRampOscillator();
    CreateTapeObjects();
}

void TSModul::CreateTapeObjects() {
    if (!IsTapeDeckType(mType)) return;
    const int32_t channels = mType == MT_Tapedeck2Ch ? 2 : 1;
    if (mpRecordBuffer == nullptr) {
        // Without an engine there is no tape; a tape that cannot take its first length is dropped.
        mpRecordBuffer = MakeRecordBuffer(*this, channels);
        if (mpRecordBuffer != nullptr) {
            try {
                mpRecordBuffer->SetLengthMs(kNewTapeMs);
            } catch (const std::exception&) {
                mpRecordBuffer->Destroy();
                mpRecordBuffer = nullptr;
            }
        }
        // Runs only for a buffer made in this call that also accepted its length; a failed one was
        // reset to null above.
        if (mpRecordBuffer != nullptr && mFileName.Get() != nullptr)
            mFileName->SetFileName(mpRecordBuffer->GetFileName());
    }
    // A missing ensemble or a rate below 1 falls back to the default rate, so the buffers never
    // get a rate of 0.
    const int32_t rate = mpEnsemble != nullptr && mpEnsemble->GetSampleRate() >= 1
                             ? mpEnsemble->GetSampleRate()
                             : kDefaultSampleRate;
    // Iterates over the addresses of the two members, so that the new buffer lands in the member
    // and not in a copy of the pointer.
    for (TFloatBuf** deck : {&mpDeckBuf1, &mpDeckBuf2})
        if (*deck == nullptr) *deck = new TFloatBuf(channels, 2, rate, kDeckBlockFrames);
    // Without an engine a deck neither plays nor records, so it has no disk stream either.
    if (mpDeckStream == nullptr && GetAudioProcessing(mpEnsemble) != nullptr) mpDeckStream = MakeStreaming();
}

void TSModul::PrepareRampOscillator() {
    if (mType != MT_RampOsc) return;
    // The trailing parentheses zero the array, so all accumulators start at 0.
    if (mpRampTable == nullptr)
        mpRampTable = new std::uint8_t[static_cast<std::size_t>(kRampAccumulators) * sizeof(std::uint64_t)]();
    const int32_t rate = mpEnsemble != nullptr ? mpEnsemble->GetSampleRate() : 0;
    // The fallback also keeps the division away from a rate of 0. The voice memory copies the
    // owner's values afterwards, when the new rate is already set.
    mRampRate = static_cast<float>(kRampCycle / (rate >= 1 ? rate : kDefaultSampleRate));
    if (mpMem != nullptr) mpMem->CopyOwnerValues();
}

void TSModul::ReapplyTypeData(const TModDat* data) {
    if (data == nullptr || data->recordsPresent == 0) return;
    // A name given by the user is kept only if the default flag is clear and the type allows
    // editing; otherwise the type's name replaces it, or for a constant its value.
    if ((mFlags0 & kF0DefaultName) != 0 || data->nameEditable == 0) {
        mName = data->name;
        if (mType == MT_Constant && mpSrcVar != nullptr) mName.SetNumber(mpSrcVar->mRangeLow, 4, false);
    }
    if (((mFlags0 & kF0DefaultInfo) != 0 || data->infoEditable == 0) && mType != kText) mInfo = data->info;
    if (data->voiceModeSwitchable == 0) SetForcedMonoFlag(data->monoType != 0);

    if (!IsStructure()) {
        // Ports are added and never removed: a module with 2 inputs whose type has 4 gets two
        // more, and one with 5 keeps them. The null test ends the loop when no port can be added.
        while (mNumInPorts < data->inPorts->count && AddInPort() != nullptr) {
        }
        for (int i = 0; i < mNumInPorts; ++i) {
            TInPort* input = mppInPort[i];
            if (input == nullptr) continue;
            input->InitFromPortData(input->GetPortData());
            if (mType == MT_Out) {
                // The mono kind is set after the port data, so that the data cannot overwrite it.
                if (InInstrument(*this)) input->SetMonoKind();
                // An Out terminal also refreshes the parent's output it stands for; the index is
                // checked because it may point at no port of the parent.
                if (mpParent != nullptr && mTerminalIndex >= 0 && mTerminalIndex < mpParent->mNumOutPorts &&
                    mpParent->mppOutPort[mTerminalIndex] != nullptr) {
                    TOutPort* outer = mpParent->mppOutPort[mTerminalIndex];
                    outer->InitFromPortData(outer->GetPortData());
                    outer->SetInfo(mInfo);
                    if (InInstrument(*this)) outer->SetMonoKind();
                }
            }
            UpdateInPortDefinition(i);
        }
        while (mNumOutPorts < data->outPorts->count && AddOutPort() != nullptr) {
        }
        for (int i = 0; i < mNumOutPorts; ++i) {
            TOutPort* output = mppOutPort[i];
            if (output == nullptr) continue;
            output->InitFromPortData(output->GetPortData());
            // The mirror case: an In terminal has an output inside the structure and stands for an
            // input of the parent.
            if (mType == MT_In && mpParent != nullptr && mTerminalIndex >= 0 &&
                mTerminalIndex < mpParent->mNumInPorts && mpParent->mppInPort[mTerminalIndex] != nullptr) {
                TInPort* outer = mpParent->mppInPort[mTerminalIndex];
                outer->InitFromPortData(outer->GetPortData());
                outer->SetInfo(mInfo);
                if (InInstrument(*this)) {
                    output->SetMonoKind();
                    outer->SetMonoKind();
                }
            }
            UpdateOutPortDefinition(i);
        }
    }
    if (mType == MT_Receive) SelectSendOfPosition();
    CreateCompanions(data);
    RegisterWithInstrument();
}

// An instrument module below the ensemble root with an instrument of its own: it owns a range of
// host parameters while it is in the ensemble.
namespace {
bool OwnsAutomationRange(const TSModul& module) {
    return module.mType == MT_Instrument && module.mpEnsemble != nullptr && module.mpParent != nullptr &&
           module.mpInstr != nullptr && module.mpInstr != module.mpParent->mpInstr;
}
} // namespace

void TSModul::RegisterWithInstrument() {
    TInstr* instrument = mpInstr;
    if (instrument == nullptr) return;
    if (OwnsAutomationRange(*this)) mpEnsemble->AddAutomationInstrument(instrument);
    const TModDat* data = GetModDat();
    if (IsPanelValueType() && data != nullptr && data->ctrlKind != kCtrlNone &&
        data->ctrlKind != kCtrlInstrumentPanel)
        instrument->RegisterAutomationControl(this);
    const bool undoRunning = mpEnsemble != nullptr && mpEnsemble->IsUndoRunning() != 0;
    // Sends and receives are entered here only during an undo or while the instrument is being
    // read; at other times this call leaves them alone.
    if (undoRunning || instrument->mReading == 1) {
        if (mType == MT_Send)
            instrument->RegisterSend(this);
        else if (mType == MT_Receive)
            instrument->AddSendTerminal(this);
    }
}

void TSModul::UnregisterFromInstrument() {
    TInstr* instrument = mpInstr;
    if (instrument == nullptr) return;
    if (OwnsAutomationRange(*this)) mpEnsemble->RemoveAutomationInstrument(instrument);
    // Tests neither type data nor reading state, unlike the registration, so an entry is withdrawn
    // whatever the state is now.
    if (IsPanelValueType()) instrument->UnregisterAutomationControl(this);
    if (mType == MT_Send)
        instrument->UnregisterSend(this);
    else if (mType == MT_Receive)
        instrument->RemoveSendTerminal(this);
}
