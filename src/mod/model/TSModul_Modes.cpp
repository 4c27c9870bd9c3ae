// Modes, flags and mute: the operations that change how an existing module runs without changing
// the structure, the run-time reset, the walks after a rate change and the derived-value walk.
#include "TSModul.h"

#include "AudioProcessingLink.h"
#include "ControlRoutines.h"
#include "MidiState.h"
#include "TreeWalk.h"
#include "RateCoefficient.h"
#include "Saturator2Routines.h"
#include "TEnsemble.h"
#include "TInPort.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TOutPort.h"
#include "DocumentObserver.h"

#include "TFloatBuf.h"

namespace {

constexpr int32_t kViewRedraw = 256;
constexpr int32_t kViewSignalKind = 0x7FFFFFFF;
constexpr int kAudioChannels = 16;

void SetBit(uint8_t& flags, uint8_t bit, bool on) {
    flags = on ? static_cast<uint8_t>(flags | bit) : static_cast<uint8_t>(flags & ~bit);
}

int InstrumentVoices(const TSModul& module) {
    const TInstr* instrument = module.mpParent != nullptr ? module.mpParent->mpInstr : module.mpInstr;
    return instrument != nullptr ? std::max(instrument->mVoices, 1) : 1;
}

void UpdateRoutines(TSModul& module) {
    if (IAudioProcessing* controller = GetAudioProcessing(module.mpEnsemble))
        controller->UpdateModuleRoutines(module, true);
}

TInPort* ParentInput(const TSModul& terminal) {
    const TSModul* parent = terminal.mpParent;
    if (parent == nullptr || terminal.mTerminalIndex < 0 || terminal.mTerminalIndex >= parent->mNumInPorts)
        return nullptr;
    return parent->mppInPort[terminal.mTerminalIndex];
}

TOutPort* ParentOutput(const TSModul& terminal) {
    const TSModul* parent = terminal.mpParent;
    if (parent == nullptr || terminal.mTerminalIndex < 0 || terminal.mTerminalIndex >= parent->mNumOutPorts)
        return nullptr;
    return parent->mppOutPort[terminal.mTerminalIndex];
}

TInPort* FirstInput(const TSModul& module) {
    return module.mNumInPorts > 0 ? module.mppInPort[0] : nullptr;
}

TOutPort* FirstOutput(const TSModul& module) {
    return module.mNumOutPorts > 0 ? module.mppOutPort[0] : nullptr;
}

// The ports that a mute of the module reaches beyond itself: a terminal's port on the other side,
// the Receives of a Send, the Send of a Receive.
template <class InAction, class OutAction>
void ForMutedPorts(TSModul& module, InAction onInput, OutAction onOutput) {
    switch (module.mType) {
    case MT_In:
        if (TInPort* input = ParentInput(module)) onInput(*input);
        if (TOutPort* output = FirstOutput(module)) onOutput(*output);
        break;
    case MT_Out:
        if (TOutPort* output = ParentOutput(module)) onOutput(*output);
        if (TInPort* input = FirstInput(module)) onInput(*input);
        break;
    case MT_Send:
        for (int n = 0; module.mpInstr != nullptr; ++n) {
            TSModul* receive = module.mpInstr->FindTerminalByLabel(module.mName, n);
            if (receive == nullptr) break;
            if (TOutPort* output = FirstOutput(*receive)) onOutput(*output);
        }
        break;
    case MT_Receive:
        if (TSModul* send =
                module.mpInstr != nullptr ? module.mpInstr->FindSendByName(module.mSendName) : nullptr)
            if (TInPort* input = FirstInput(*send)) onInput(*input);
        break;
    default:
        break;
    }
}

// The main controller's device operation: the device channel (direction 0 input, 1 output) is
// free (1) or in use (0).
void CallDevice(const TSModul& module, int32_t direction, int32_t channel, int32_t free) {
    if (module.mpEnsemble != nullptr && module.mpEnsemble->mpObserver != nullptr)
        module.mpEnsemble->mpObserver->CallBridgeDevice(direction, channel, free);
}

void SwitchAudioInChannels(TSModul& module, int32_t free) {
    if (module.mType != MT_AudioIn) return;
    for (int channel = 0; channel < kAudioChannels; ++channel)
        CallDevice(module, 0, channel, free);
}

// ---------------------------------------------------------------------------------------------
// Monitoring helpers

void SetMonitored(TSModul* module, bool on) {
    if (module != nullptr) SetBit(module->mFlags2, TSModul::kF2Monitored, on);
}

// An Audio In's outputs are enabled and disabled by the device's channels alone.
bool FollowsDeviceChannels(const TOutPort& output) {
    return output.mpMod != nullptr && output.mpMod->mType == MT_AudioIn;
}

// The inputs of kind 0 of the output module, in their order.
template <class Visit> void ForEachAudioInput(TSModul& output, Visit visit) {
    for (int i = 0; i < output.mNumInPorts; ++i)
        if (output.mppInPort[i] != nullptr && output.mppInPort[i]->mKind == PK_MonoAudio)
            visit(*output.mppInPort[i]);
}

// The device output channels of the output module's first two inputs (left and right).
void SwitchMonitorChannels(TSModul& output, int32_t free) {
    for (int i = 0; i < 2 && i < output.mNumInPorts; ++i)
        if (output.mppInPort[i] != nullptr) CallDevice(output, 1, output.mppInPort[i]->mSlot, free);
}

// The output that produces what the structure's Out terminal with the index passes out. Found also
// while the producer is inactive: being monitored makes it active.
TOutPort* StructureMonitorSource(const TSModul& structure, int index) {
    const int t = structure.FindTerminalChild(MT_Out, index);
    if (t < 0) return nullptr;
    const TInPort* input = FirstInput(*structure.mppChild[t]);
    return input != nullptr ? input->FindSource(false) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Mute

void TSModul::Mute() {
    // A module muted already keeps its subtree as it is.
    treewalk::Walk(this, [](TSModul& module) {
        if (module.IsMuted()) return treewalk::Step::Skip;
        module.mFlags0 |= kF0Muted;
        ForMutedPorts(
            module, [](TInPort& input) { input.Mute(); }, [](TOutPort& output) { output.Mute(); });
        SwitchAudioInChannels(module, 1);
        module.UpdateStructureView(kViewSignalKind);
        return treewalk::Step::Enter;
    });
}

void TSModul::Unmute() {
    treewalk::Walk(this, [](TSModul& module) {
        if (!module.IsMuted()) return treewalk::Step::Skip;
        module.mFlags0 &= static_cast<uint8_t>(~kF0Muted);
        ForMutedPorts(
            module, [](TInPort& input) { input.Unmute(); }, [](TOutPort& output) { output.Unmute(); });
        SwitchAudioInChannels(module, 0);
        module.UpdateStructureView(kViewSignalKind);
        return treewalk::Step::Enter;
    });
}

void TSModul::SetMute(bool on) {
    if (on)
        Mute();
    else
        Unmute();
    for (int i = 0; i < mNumInPorts; ++i)
        if (mppInPort[i] != nullptr) mppInPort[i]->MarkChanged();
    MarkOutputTargetsChanged();
    if (mType == MT_Instrument) UpdatePanelViews(kViewRedraw);
}

// ---------------------------------------------------------------------------------------------
// Monitoring

void TSModul::SetMonitor(bool on) {
    if (on)
        StartMonitor();
    else if (mpEnsemble != nullptr && mpEnsemble->mpTopModule != nullptr)
        mpEnsemble->mpTopModule->StopMonitorRecursive();
    UpdatePanelViews(kViewRedraw);
}

void TSModul::StartMonitor() {
    if (IsEnsembleRoot() || IsMonitored() || mpEnsemble == nullptr) return;
    TEnsemble& ensemble = *mpEnsemble;
    if (ensemble.mpTopModule != nullptr) ensemble.mpTopModule->StopMonitorRecursive();
    // The master output hears nothing but the monitored module: what else feeds it is switched off
    // (and goes inactive unless something else consumes it).
    TSModul* output = ensemble.GetOutputModule();
    if (output != nullptr) {
        ForEachAudioInput(*output, [this](TInPort& input) {
            TOutPort* source = input.mpSource;
            if (source == nullptr || source->mpMod == this || FollowsDeviceChannels(*source)) return;
            source->SetDisabled();
            input.MarkChanged();
        });
    }
    if (IsStructure()) {
        ensemble.mpMonitorLeft = StructureMonitorSource(*this, 0);
        ensemble.mpMonitorRight = StructureMonitorSource(*this, 1);
    } else {
        ensemble.mpMonitorLeft = FirstOutput(*this);
        ensemble.mpMonitorRight = mNumOutPorts > 1 ? mppOutPort[1] : nullptr;
    }
    for (TOutPort* source : {ensemble.mpMonitorLeft, ensemble.mpMonitorRight})
        if (source != nullptr) SetMonitored(source->mpMod, true);
    SetMonitored(this, true);
    if (output != nullptr) {
        SetMonitored(output, true);
        SwitchMonitorChannels(*output, 0);
    }
}

void TSModul::StopMonitor() {
    if (!IsMonitored()) return;
    TSModul* output = mpEnsemble != nullptr ? mpEnsemble->GetOutputModule() : nullptr;
    if (output != nullptr) {
        ForEachAudioInput(*output, [](TInPort& input) {
            if (input.mpSource != nullptr && !FollowsDeviceChannels(*input.mpSource))
                input.mpSource->ClearDisabled();
            input.MarkChanged();
        });
    }
    if (mpEnsemble != nullptr) {
        for (TOutPort* source : {mpEnsemble->mpMonitorLeft, mpEnsemble->mpMonitorRight})
            if (source != nullptr) SetMonitored(source->mpMod, false);
        mpEnsemble->mpMonitorLeft = nullptr;
        mpEnsemble->mpMonitorRight = nullptr;
    }
    SetMonitored(this, false);
    if (output != nullptr) {
        SetMonitored(output, false);
        SwitchMonitorChannels(*output, 1);
    }
    UpdatePanelViews(kViewRedraw);
}

void TSModul::StopMonitorRecursive() {
    treewalk::Walk(this, [](TSModul& module) {
        if (module.mType == MT_Instrument)
            for (int i = 0; i < module.mNumOutPorts; ++i)
                if (module.mppOutPort[i] != nullptr) module.mppOutPort[i]->ClearDisabled();
        module.StopMonitor();
    });
}

// ---------------------------------------------------------------------------------------------
// Forced mono

void TSModul::ForceMono() {
    treewalk::Walk(this, [](TSModul& module) {
        if (module.IsForcedMono()) return treewalk::Step::Skip;
        const TModDat* data = module.GetModDat();
        if (data == nullptr || data->voiceModeSwitchable == 0)
            return treewalk::Step::Skip; // neither this module nor its children change
        module.mFlags2 |= kF2ForcedMono;
        module.RecreateVoiceMemory(1);
        for (int i = 0; i < module.mNumInPorts; ++i)
            if (module.mppInPort[i] != nullptr) module.mppInPort[i]->SetMonoKind();
        for (int i = 0; i < module.mNumOutPorts; ++i)
            if (module.mppOutPort[i] != nullptr) module.mppOutPort[i]->SetMonoKind();
        if (module.mType == MT_In) {
            if (TOutPort* output = FirstOutput(module)) output->SetMonoKind();
            if (TInPort* input = ParentInput(module)) input->SetMonoKind();
        } else if (module.mType == MT_Out) {
            if (TInPort* input = FirstInput(module)) input->SetMonoKind();
            if (TOutPort* output = ParentOutput(module)) output->SetMonoKind();
        }
        module.UpdateStructureView(kViewSignalKind);
        return treewalk::Step::Enter;
    });
}

void TSModul::ReleaseMono() {
    treewalk::Walk(this, [](TSModul& module) {
        if (!module.IsForcedMono()) return treewalk::Step::Skip;
        const TModDat* data = module.GetModDat();
        if (data == nullptr || data->voiceModeSwitchable == 0) return treewalk::Step::Skip;
        module.mFlags2 &= static_cast<uint8_t>(~kF2ForcedMono);
        module.RecreateVoiceMemory(InstrumentVoices(module));
        for (int i = 0; i < module.mNumInPorts; ++i)
            if (module.mppInPort[i] != nullptr) module.mppInPort[i]->SetPolyKind();
        for (int i = 0; i < module.mNumOutPorts; ++i)
            if (module.mppOutPort[i] != nullptr) module.mppOutPort[i]->SetPolyKind();
        if (module.mType == MT_In) {
            if (TOutPort* output = FirstOutput(module)) output->SetPolyKind();
            if (TInPort* input = ParentInput(module)) input->SetPolyKind();
        } else if (module.mType == MT_Out) {
            if (TInPort* input = FirstInput(module)) input->SetPolyKind();
            if (TOutPort* output = ParentOutput(module)) output->SetPolyKind();
        }
        module.UpdateStructureView(kViewSignalKind);
        return treewalk::Step::Enter;
    });
}

void TSModul::ApplyMonoSetting() {
    if (!IsVoiceSpreader()) ForceMono();
}

void TSModul::ApplyPolySetting() {
    ReleaseMono();
}

// ---------------------------------------------------------------------------------------------
// Switches and modes

void TSModul::SetAlwaysActive(int32_t value) {
    if (value == mAlwaysActive) return;
    mAlwaysActive = value;
    if (IAudioProcessing* controller = GetAudioProcessing(mpEnsemble)) controller->UpdateProcessing(this);
}

void TSModul::SetRemoteToMidi(bool on) {
    if (HasPanelSwitches(mType)) SetBit(mFlags2, kF2RemoteToMidi, on);
}

namespace {

// Changes the remote switch or type of a panel control (`change`) and enters the control in its
// instrument's tables anew by them, with the remote number while the switch is on. Other types
// only store the change.
template <class Change> void ChangeRemote(TSModul& module, int32_t number, Change change) {
    TInstr* instrument = module.mpMem != nullptr ? module.mpMem->mpInstr : nullptr;
    if (!HasPanelSwitches(module.mType) || instrument == nullptr) {
        change();
        return;
    }
    instrument->RemovePanelElement(module.mpMem);
    change();
    if ((module.mFlags0 & TSModul::kF0Remote) != 0) module.SetNoteNr(number);
    instrument->AddMidiInAssignment(&module);
}

} // namespace

void TSModul::SetRemote(int32_t number, bool on) {
    // The switch is set before the control is entered: a full table switches it off again.
    ChangeRemote(*this, number, [this, on] { SetBit(mFlags0, kF0Remote, on); });
}

void TSModul::SetRemoteType(int32_t number, int32_t type) {
    const uint8_t typeBits = static_cast<uint8_t>((type & 3) << 6);
    ChangeRemote(*this, number, [this, typeBits] {
        mFlags0 = static_cast<uint8_t>((mFlags0 & ~kF0RemoteTypeMask) | typeBits);
    });
}

void TSModul::SetIncremental(bool on) {
    if (HasPanelSwitches(mType)) SetBit(mFlags2, kF2Incremental, on);
}

void TSModul::SetPanelToMidi(bool on) {
    if (HasPanelSwitches(mType)) SetBit(mFlags1, kF1PanelToMidi, on);
}

void TSModul::SetAutoVoiceReduction(bool on) {
    SetBit(mFlags2, kF2AutoVoiceReduction, on);
}

void TSModul::SetOscillatorMode(bool on) {
    SetBit(mFlags1, kF1OscillatorMode, on);
    if (mpSampleMap != nullptr) UpdateSampleVoiceStates(true);
}

void TSModul::SetSampleMode(int mode) {
    mFlags1 = static_cast<uint8_t>((mFlags1 & ~kF1ModeMask) | (mode & kF1ModeMask));
    if (mpMem != nullptr) mpMem->CopyOwnerValues();
    if (mType == MT_RampOsc)
        UpdateRoutines(*this);
    else if (mpBuffer != nullptr)
        UpdateDelayVoiceStates(true);
    else if (mpSampleMap != nullptr)
        UpdateSampleVoiceStates(true);
}

void TSModul::SetMode(int mode, bool adapt) {
    mFlags1 = static_cast<uint8_t>((mFlags1 & ~kF1ModeMask) | (mode & kF1ModeMask));
    if (mpMem != nullptr) mpMem->CopyOwnerValues();
    if (!adapt) return;
    const bool layoutChanged = EventOutputsChanged() || InputCountChanged() || OutputCountChanged();
    if (!(layoutChanged && !IsInactive() && !IsInactivityCandidate())) UpdateRoutines(*this);
    AdaptPortsToMode(0);
}

void TSModul::SetModeBit2(bool on, bool adapt) {
    SetBit(mFlags1, kF1Variant, on);
    if (!adapt) return;
    const bool layoutChanged = EventOutputsChanged() || InputCountChanged() || OutputCountChanged();
    if (!(layoutChanged && !IsInactive() && !IsInactivityCandidate())) UpdateRoutines(*this);
    AdaptPortsToMode(1);
}

void TSModul::SetModeQuick(int mode) {
    mFlags1 = static_cast<uint8_t>((mFlags1 & ~kF1ModeMask) | (mode & kF1ModeMask));
    if (mpMem != nullptr) mpMem->CopyOwnerValues();
    UpdateRoutines(*this);
}

void TSModul::SetVariantQuick(bool on) {
    SetBit(mFlags1, kF1Variant, on);
    UpdateRoutines(*this);
}

void TSModul::SuspendForSampleLoad() {
    mBusy = 1;
    mSamplesSuspended.store(true, std::memory_order_release);
    if (GetMode() != 3) mSavedMode = GetMode(); // a second suspension keeps the mode saved by the first
    SetSampleMode(3);
    mpSampleEntry = nullptr;
    // The chain without the module's routine is published and the event routines see the
    // suspension; a block still running with neither ends before the caller changes the samples.
    TBlockHold settled(mpEnsemble);
}

void TSModul::EndSampleLoad() {
    SetSampleMode(mSavedMode);
    mBusy = 0;
    mSamplesSuspended.store(false, std::memory_order_release);
}

// ---------------------------------------------------------------------------------------------
// Run-time state

void TSModul::RebuildBuffers(int flag) {
    if (mType == MT_Scope || IsDelayType(mType))
        UpdateDelayVoiceStates(flag != 0);
    else if (IsSamplerType(mType))
        UpdateSampleVoiceStates(flag != 0);
    else if (IsTapeDeckType(mType))
        UpdateTapeDeckState(false);
}

void TSModul::ResetRuntimeState() {
    RebuildBuffers(0);
    InitRuntimeState();
}

void TSModul::InitRuntimeState() {
    TModuleMem* mem = mpMem;
    if (mem == nullptr) return;
    switch (mType) {
    case MT_AudioTable: // the table entered anew: its sizes, scales and range
    case MT_EventTable:
        UpdateTableModule(false);
        break;
    case MT_STGate: // No gate open
        if (float* state = mem->OutputValue(MidiGateSlot::kOpener)) *state = -1.0f;
        break;
    case MT_Noise:
    case MT_Random:
    case MT_Geiger:
        if (mem->mNumVoices > 0) mem->mRandomState = kRandomStart;
        break;
    case MT_Saturator2: // the initial curve in every voice
        if (mem->mpOut != nullptr)
            MonoSaturator2Init(mem);
        else
            for (int v = 0; v < mem->mNumVoices; ++v)
                Saturator2ResetVoice(mem, v);
        break;
    case MT_Iteration: // the rate of a limited Iteration in the state of each voice
        SetPerSecond(GetPerSecond());
        break;
    case MT_Spread: // Each voice knows its own index
        for (int v = 0; v < mem->mNumVoices; ++v)
            if (float* index = mem->OutputValue(MidiSpreadSlot::kUnisonIndex, v))
                *index = static_cast<float>(v);
        break;
    case MT_AudioOut:
        if (mpEnsemble != nullptr && mpEnsemble->GetSampleRate() < 1 && mem->mpOut != nullptr)
            std::fill_n(mem->mpOut, mem->mNumOut, 0.0f);
        break;
    default:
        break;
    }
}

void TSModul::ResetRecursive() {
    treewalk::Walk(this, [](TSModul& module) { ApplySampleRateChange(module); });
}

void TSModul::RefreshBuffersRecursive() {
    if (mpEnsemble == nullptr) return;
    const int32_t rate = mpEnsemble->GetSampleRate();
    treewalk::Walk(this, [rate](TSModul& module) {
        for (TFloatBuf* deck : {module.mpDeckBuf1, module.mpDeckBuf2})
            if (deck != nullptr) deck->SetSampleRate(rate);
    });
}

void TSModul::ReinitRecursive() {
    const TMorphSuspension suspension(mpEnsemble);
    treewalk::Walk(this, [](TSModul& module) { module.ResetRuntimeState(); });
}

void TSModul::ApplyVoiceCounts() {
    treewalk::Walk(this, [](TSModul& module) {
        if (module.mpInstr != nullptr) module.mpInstr->ApplyStoredVoiceNumbers(true);
    });
}

void TSModul::ResendInitialValues() {
    // Every module whose type derives output values from its settings sends them anew (a Constant
    // its constant, a Fader its value, ...), and every Event Smoother takes its input at once and
    // sends it, so that a structure just set up starts from them; the tempo listeners hear the
    // current tempo once the whole tree is up to date. The whole walk counts as one bulk update,
    // during which gated envelopes ignore the gates it sends again.
    const TMorphSuspension bulkUpdate(mpEnsemble);
    treewalk::Walk(this, [](TSModul& module) {
        if (module.HasDerivedValues()) module.UpdateDerivedValues();
        if (module.mType == MT_EventSmoother && module.mpMem != nullptr) {
            if (module.mpMem->mNumVoices > 1)
                PolyEventSmootherTick(module.mpMem);
            else
                MonoEventSmootherTick(module.mpMem);
        }
    });
    if (IsEnsembleRoot()) {
        if (IAudioProcessing* controller = GetAudioProcessing(mpEnsemble)) controller->SendTempo();
    }
}

// ---------------------------------------------------------------------------------------------
// Sending from panel views

void TSModul::SetOutputAndSend(int list, int slot, float value) {
    if (mpMem == nullptr || mNumOutPorts == 0) return;
    mpMem->SetOutputAndSend(slot, value, list);
}
