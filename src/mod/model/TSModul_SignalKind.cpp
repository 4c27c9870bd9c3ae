// Signal kinds and port states: whether modules of a variable signal kind carry events or audio,
// the port kinds that follow from it, the event routines kept in step with the definitions, the
// device ports of Audio In and Audio Out and the link of terminals to their structure's ports.
#include "TSModul.h"

#include "AudioProcessingLink.h"
#include "EventRoutineChoice.h"
#include "ModuleDefinition.h"
#include "TreeWalk.h"
#include "TEnsemble.h"
#include "TInPort.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TOutPort.h"

namespace {

// Works out whether modules of variable signal kind carry events or audio, and carries the result
// to their ports. ResolveSignalKinds opens all kinds, repeats ResolveSignalKindStep until a pass
// settles nothing, and then updates voice memories and port states. Events are found by looking
// downstream for a consumer, audio by looking upstream for a source. When port states change, the
// port definitions are refreshed, and an input whose event routine no longer fits drops it for the
// next connection update.
constexpr int32_t kViewSignalKind = 0x7FFFFFFF;
constexpr int32_t kViewRedraw = 256;

} // namespace

void TSModul::ResetSignalKinds() {
    treewalk::Walk(this, [](TSModul& module) { module.mSignalKind = kSignalOpen; });
}

void TSModul::ResolveSignalKinds() {
    ResetSignalKinds();
    // Ends because each successful pass settles at least one module and a settled module is not
    // reopened.
    while (ResolveSignalKindStep()) {
    }
    // The copy waits for the loop to finish, so that voices receive final kinds and not those of a
    // half-resolved tree.
    treewalk::Walk(this, [](TSModul& module) {
        if (module.mpMem != nullptr) module.mpMem->CopyOwnerValues();
    });
    UpdatePortStatesRecursive();
}

bool TSModul::ResolveSignalKindStep() {
    bool resolved = false;
    treewalk::Walk(this, [&resolved](TSModul& module) {
        if (module.mSignalKind == kSignalEvent || module.mSignalKind == kSignalAudio)
            return false; // resolved in an earlier step: its subtree waits for the next one
        if (module.HasVariableSignalKind()) {
            // The mark equals neither event nor audio, so a module that meets itself through a
            // feedback connection does not count as its own proof.
            module.mSignalKind = kSignalResolving;
            // Events are asked first: a module with both an event consumer and an audio source
            // becomes an event module.
            if (module.TryResolveEvent() || module.TryResolveAudio())
                resolved = true;
            else
                module.mSignalKind = kSignalOpen;
        }
        return true;
    });
    return resolved;
}

bool TSModul::TryResolveEvent() {
    if (!HasVariableSignalKind() || !HasEventConsumer()) return false;
    mSignalKind = kSignalEvent;
    return true;
}

bool TSModul::TryResolveAudio() {
    if (!HasVariableSignalKind() || !HasAudioSource()) return false;
    mSignalKind = kSignalAudio;
    return true;
}

// Asks whether anything downstream takes events. An Out terminal looks at what its parent's output
// feeds, a Send asks the Receives with its label, and other modules ask their own outputs.
bool TSModul::HasEventConsumer() const {
    if (mType == MT_Out) {
        const TSModul* parent = mpParent;
        if (parent == nullptr || mTerminalIndex < 0 || mTerminalIndex >= parent->mNumOutPorts) return false;
        const TOutPort* output = parent->mppOutPort[mTerminalIndex];
        for (int i = 0; output != nullptr && i < output->mNumConnections; ++i) {
            const TInPort* input = output->mppInPort[i];
            if (input == nullptr) continue;
            const IPDefinition* port = input->GetDefinition();
            if (port != nullptr && port->IsVariable()) {
                // An input that follows its module's kind counts only once that module is settled
                // as event; while it is open the answer is no, and a later pass may ask again.
                if (port->FollowsModuleKind()) return input->mpMod->mSignalKind == kSignalEvent;
                return input->mpMod->IsStructure() && input->IsEvent();
            }
            if (IsEventKind(input->mKind)) return true;
        }
        return false;
    }
    if (mType == MT_Send) {
        if (mpInstr == nullptr) return false;
        // n numbers the Receives with this label: with two of them, 0 and 1 are asked and 2
        // returns null, which ends the search.
        for (int n = 0;; ++n) {
            const TSModul* receive = mpInstr->FindTerminalByLabel(mName, n);
            if (receive == nullptr) return false;
            if (receive != this && receive->HasEventConsumer()) return true;
        }
    }
    const ModuleDefinition* definition = GetDefinition();
    if (definition == nullptr) return false;
    for (int k = 0; k < mNumOutPorts; ++k) {
        if (!definition->HasOutPortDefinition(k) || mppOutPort[k] == nullptr) continue;
        const OPDefinition& port = definition->GetOutPortDefinition(k);
        // Outputs of a fixed kind are skipped, because what they feed says nothing about the kind
        // of the module.
        if (port.IsVariable() && port.FollowsModuleKind() && mppOutPort[k]->FeedsEvents()) return true;
    }
    return false;
}

// The upstream counterpart of HasEventConsumer: an In terminal looks at the source of its parent's
// input, a Receive asks its Send, and other modules check the sources of the inputs that follow
// their kind.
bool TSModul::HasAudioSource() const {
    if (mType == MT_In) {
        const TSModul* parent = mpParent;
        if (parent == nullptr || mTerminalIndex < 0 || mTerminalIndex >= parent->mNumInPorts ||
            parent->mppInPort[mTerminalIndex] == nullptr)
            return false;
        const TOutPort* source = parent->mppInPort[mTerminalIndex]->mpSource;
        if (source == nullptr) return false;
        // A source of fixed kind answers by its own kind. One that follows a connection answers
        // through its module: a structure by the port's present state, a module of variable kind
        // by the kind settled so far.
        if (!source->FollowsConnection()) return IsAudioKind(source->mKind);
        if (!source->mpMod->HasVariableSignalKind()) return source->mpMod->IsStructure() && source->IsAudio();
        return source->mpMod->mSignalKind == kSignalAudio;
    }
    if (mType == MT_Receive) {
        const TSModul* send = mpInstr != nullptr ? mpInstr->FindSendByName(mSendName) : nullptr;
        // Asking itself would recurse without end, so a Send that is this same module is refused.
        return send != nullptr && send != this && send->HasAudioSource();
    }
    const ModuleDefinition* definition = GetDefinition();
    if (definition == nullptr) return false;
    for (int i = 0; i < mNumInPorts; ++i) {
        if (!definition->HasInPortDefinition(i) || mppInPort[i] == nullptr) continue;
        const IPDefinition& port = definition->GetInPortDefinition(i);
        const TOutPort* source = mppInPort[i]->mpSource;
        if (port.IsVariable() && port.FollowsModuleKind() && source != nullptr && source->IsAudio())
            return true;
    }
    return false;
}

// Handles two sorts of variable ports: those that follow the module's kind are set together by the
// definition, and the others each follow the source connected to them. Returns whether any state
// changed.
bool TSModul::UpdatePortStates() {
    const ModuleDefinition* definition = GetDefinition();
    bool changed = false;
    // Whatever is not audio is passed as false, so a module that stayed open gets the same port
    // states as an event module.
    if (definition != nullptr && definition->HasVariableSignalKind())
        changed = definition->UpdatePortStates(*this, mSignalKind == kSignalAudio);
    for (int i = 0; definition != nullptr && i < mNumInPorts; ++i) {
        if (!definition->HasInPortDefinition(i) || mppInPort[i] == nullptr) continue;
        const IPDefinition& port = definition->GetInPortDefinition(i);
        if (!port.IsVariable() || port.FollowsModuleKind()) continue;
        const TOutPort* source = mppInPort[i]->mpSource;
        // Only ever sets changed to true, so a later port without a change cannot hide an earlier
        // one.
        if (definition->SetInPortState(*this, source != nullptr && source->IsAudio(), i)) changed = true;
    }
    if (changed) {
        UpdateInPortDefinitions();
        UpdateOutPortDefinitions();
        UpdateStructureView(kViewSignalKind);
        if (IsTerminalType(mType) && mpParent != nullptr) mpParent->UpdateStructureView(kViewSignalKind);
    } else {
        UpdateStructureView(kViewRedraw);
        if (IsTerminalType(mType)) UpdatePanelViews(kViewRedraw);
    }
    return changed;
}

void TSModul::UpdatePortStatesRecursive() {
    treewalk::Walk(this, [](TSModul& module) { module.UpdatePortStates(); });
}

void TSModul::UpdateInPortDefinition(int index) {
    const ModuleDefinition* definition = GetDefinition();
    if (definition == nullptr || index < 0 || index >= mNumInPorts || mppInPort[index] == nullptr) return;
    definition->OnInPortChanged(*this, index);
    TInPort* input = mppInPort[index];
    // An input that has no routine yet, or does not take events, has nothing to replace.
    if (input->mpEventRoutine == nullptr || !IsEventKind(input->mKind)) return;
    const int voices = mpMem != nullptr ? mpMem->mNumVoices : 1;
    // The choice depends on the voice count as well as the slot, so a change in voices can also
    // call for another routine. Without voice memory the count is taken as 1.
    const EventRoutine now = GetEventFkt(*this, voices, input->mSlot);
    if (now == input->mpEventRoutine) return;
    // The old routine leaves every list; the next connection update registers the new one.
    if (mpMem != nullptr) {
        // With a top module the routine is removed through the whole tree; without one, only the
        // memory that the input was registered with can be cleared.
        if (TSModul* top = mpEnsemble != nullptr ? mpEnsemble->mpTopModule : nullptr)
            top->RemoveRoutineTarget(input->mpEventRoutine, mpMem);
        else if (input->mpRegisteredMem != nullptr)
            input->mpRegisteredMem->RemoveTargetFromAllLists(mpMem, input->mpEventRoutine);
    }
    // Both pointers are cleared together, so the input no longer refers to the registration just
    // removed, and MarkChanged then flags it for renewal.
    input->mpEventRoutine = nullptr;
    input->mpRegisteredMem = nullptr;
    input->MarkChanged();
}

void TSModul::UpdateInPortDefinitions() {
    if (GetDefinition() == nullptr) return;
    for (int i = 0; i < mNumInPorts; ++i)
        UpdateInPortDefinition(i);
}

void TSModul::UpdateOutPortDefinition(int index) {
    const ModuleDefinition* definition = GetDefinition();
    if (definition == nullptr || index < 0 || index >= mNumOutPorts || mppOutPort[index] == nullptr) return;
    definition->OnOutPortChanged(*this, index);
    // The inputs fed by this output are marked too, since their connections depend on what the
    // output now delivers.
    mppOutPort[index]->MarkTargetsChanged();
}

void TSModul::UpdateOutPortDefinitions() {
    if (GetDefinition() == nullptr) return;
    for (int i = 0; i < mNumOutPorts; ++i)
        UpdateOutPortDefinition(i);
}

namespace {
// The device-channel ports of Audio In (its outputs, direction 0) and Audio Out (its inputs,
// direction 1): the first `usable` serve the player or recorder deck and stay enabled, the others
// follow the device's channels.
template <class Port>
void UpdateDeviceChannelPorts(const TEnsemble* ensemble, Port** ports, int count, int direction, int usable) {
    for (int i = 0; i < count; ++i) {
        if (ports[i] == nullptr) continue;
        // With usable at 2, ports 0 and 1 are enabled whatever the device offers, and from port 2
        // on the device channel decides.
        if (i < usable || IsDeviceChannelEnabled(ensemble, direction, i))
            ports[i]->ClearDisabled();
        else
            ports[i]->SetDisabled();
    }
}
} // namespace

void TSModul::UpdateAudioInPorts() {
    if (mType != MT_AudioIn) return;
    const IAudioProcessing* controller = GetAudioProcessing(mpEnsemble);
    // Without an engine nothing can be playing, so no port is reserved and all follow the device.
    const int usable = controller != nullptr && controller->IsPlayerPlaying() ? 2 : 0;
    const TModDat* data = GetModDat();
    // The smaller count keeps the index inside the port array when the module has fewer ports than
    // its type data names; without type data no port is touched.
    const int outputs = data != nullptr ? std::min(data->outPorts->count, static_cast<int>(mNumOutPorts)) : 0;
    UpdateDeviceChannelPorts(mpEnsemble, mppOutPort, outputs, 0, usable);
}

void TSModul::UpdateAudioOutPorts() {
    if (mType != MT_AudioOut) return;
    const IAudioProcessing* controller = GetAudioProcessing(mpEnsemble);
    // Here a running recording, not playback, reserves the first two ports.
    const int usable = controller != nullptr && controller->IsRecorderRecording() ? 2 : 0;
    const TModDat* data = GetModDat();
    const int inputs = data != nullptr ? std::min(data->inPorts->count, static_cast<int>(mNumInPorts)) : 0;
    UpdateDeviceChannelPorts(mpEnsemble, mppInPort, inputs, 1, usable);
}

namespace {

// The terminal takes the structure port's index and name, the port the terminal's info; a terminal
// of an instrument is monophonic.
template <class Port> void SyncTerminal(TSModul* terminal, Port* port) {
    if (terminal == nullptr || port == nullptr) return;
    // The resolve functions above use this index to find the parent's port, so it has to be synced
    // again whenever the port's position changes.
    terminal->mTerminalIndex = port->GetIndex();
    terminal->mName = port->mName;
    port->SetInfo(terminal->mInfo);
    if (port->mpMod->mType == MT_Instrument) terminal->ForceMono();
}

} // namespace

void TSModul::SyncInTerminal(TSModul* terminal, TInPort* port) {
    SyncTerminal(terminal, port);
}

void TSModul::SyncOutTerminal(TSModul* terminal, TOutPort* port) {
    SyncTerminal(terminal, port);
}
