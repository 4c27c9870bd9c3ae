/*
 * Supplies the common behaviour of a module type: which ports it has, which of them carry events,
 * and how a module's ports change when it turns from event to audio or back. Port definitions are
 * collected through AddFixedIn and AddFixedOut, and the later questions are answered from them.
 * UpdatePortStates drives a switch: it picks the ports that follow the module and hands each to
 * SetInPortState or SetOutPortState, which change the kind, then run the port-changed hook and
 * mark the change. Event outputs are also numbered into lists, and those numbers must match the
 * lists in the module's memory.
 */
#include "ModuleDefinition.h"

#include "ModuleTypeTable.h"
#include "PortKind.h"
#include "TInPort.h"
#include "TOutPort.h"
#include "TSModul.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

// Null stands for a missing port array as well as an index out of range, so callers need one test
// only.
TInPort* InputAt(const TSModul& module, int index) {
    if (module.mppInPort == nullptr || index < 0 || index >= module.mNumInPorts) return nullptr;
    return module.mppInPort[index];
}

TOutPort* OutputAt(const TSModul& module, int index) {
    if (module.mppOutPort == nullptr || index < 0 || index >= module.mNumOutPorts) return nullptr;
    return module.mppOutPort[index];
}

// The kind that a port of `kind` takes when its module becomes an audio (event) module; the same
// kind when it has that nature already.
PortKind SwitchedKind(PortKind kind, bool toAudio) {
    // Only the event bit is cleared or set; the other bits of the kind survive the switch.
    if (toAudio) return IsEventKind(kind) ? static_cast<PortKind>(kind & ~kPortKindEventBit) : kind;
    return IsAudioKind(kind) ? static_cast<PortKind>(kind | kPortKindEventBit) : kind;
}

} // namespace

ModuleDefinition::ModuleDefinition(ModuleTypeId typeId) : mTypeId(typeId) {}

ModuleDefinition::~ModuleDefinition() = default;

const TInPortData* ModuleDefinition::InRecord(int k) const {
    const TModDat* data = ::GetModDat(mTypeId);
    const TInPortData* record = data != nullptr ? data->inPorts->At(k) : nullptr;
    // A record number that the type lacks is reported at once by an exception, so a definition
    // never holds a null record.
    if (record == nullptr)
        throw std::out_of_range("type " + std::to_string(mTypeId) + " has no input record " +
                                std::to_string(k));
    return record;
}

const TOutPortData* ModuleDefinition::OutRecord(int k) const {
    const TModDat* data = ::GetModDat(mTypeId);
    const TOutPortData* record = data != nullptr ? data->outPorts->At(k) : nullptr;
    if (record == nullptr)
        throw std::out_of_range("type " + std::to_string(mTypeId) + " has no output record " +
                                std::to_string(k));
    return record;
}

// k only picks the static record; the port's own index comes from the order of these calls.
void ModuleDefinition::AddFixedIn(int k, bool variable, bool followsModule) {
    mFixedIn.Add(IPDefinition(InRecord(k), variable, followsModule));
}

void ModuleDefinition::AddFixedOut(int k, bool variable, bool followsModule) {
    mFixedOut.Add(OPDefinition(OutRecord(k), variable, followsModule));
}

void ModuleDefinition::InitModuleDefaults(TSModul&) const {}

bool ModuleDefinition::AcceptsMode(const TSModul&, int which) const {
    return which == 0 || which == 1;
}

bool ModuleDefinition::AcceptsStoredPortCounts(const TSModul&, int, int) const {
    return true;
}

bool ModuleDefinition::HasVariableSignalKind() const {
    return false;
}

// With true here, HasInPortDefinition accepts every index from 0 up, so GetInPortDefinition must
// then also answer for indexes past the fixed inputs.
bool ModuleDefinition::HasGrowingInputs() const {
    return false;
}

bool ModuleDefinition::HasGrowingOutputs() const {
    return false;
}

const IPDefinition& ModuleDefinition::GetInPortDefinition(int index) const {
    return mFixedIn.At(index);
}

const OPDefinition& ModuleDefinition::GetOutPortDefinition(int index) const {
    return mFixedOut.At(index);
}

bool ModuleDefinition::HasInPortDefinition(int index) const {
    return index >= 0 && (index < mFixedIn.Count() || HasGrowingInputs());
}

bool ModuleDefinition::HasOutPortDefinition(int index) const {
    return index >= 0 && (index < mFixedOut.Count() || HasGrowingOutputs());
}

std::int32_t ModuleDefinition::GetInPortEventId(int index) const {
    return GetInPortDefinition(index).GetEventId();
}

// Reads the input's current kind, so it has to run after a new kind is stored. An audio input's
// slot is its index, an event input's slot is the event id from its definition.
void ModuleDefinition::OnInPortChanged(TSModul& module, int index) const {
    TInPort* input = InputAt(module, index);
    if (input == nullptr) return;
    input->mSlot = IsAudioKind(input->mKind) ? index : GetInPortEventId(index);
}

void ModuleDefinition::OnOutPortChanged(TSModul&, int) const {}

void ModuleDefinition::ReservedPortHook(TSModul&, int) const {}

void ModuleDefinition::SetMemorySizes(TModuleMem&) const {}

// Gives a position, not a count: the place of output `index` among the outputs declared as event,
// from 0. With outputs declared event, audio, event, index 2 gives 1 and index 1 gives -1. It goes
// by declared kinds alone, whatever form the module has.
int ModuleDefinition::CountPortsOfKind(int index) const {
    if (index < 0) return -1;
    int events = 0;
    for (int p = 0; p <= index; ++p)
        if (IsEventKind(GetOutPortDefinition(p).GetKind())) ++events;
    return IsEventKind(GetOutPortDefinition(index).GetKind()) ? events - 1 : -1;
}

bool ModuleDefinition::IsEventOutput(int index, bool audioModule) const {
    const OPDefinition& port = GetOutPortDefinition(index);
    // In an event module, a variable output that follows the module counts as event even if it is
    // declared as audio. In all other cases the declared kind decides.
    if (!audioModule && port.IsVariable() && port.FollowsModuleKind() && HasVariableSignalKind()) return true;
    return IsEventKind(port.GetKind());
}

namespace {

// The position of output `index` among the event outputs for the given module kind; -1 when the
// output carries audio.
int EventListAt(const ModuleDefinition& definition, int index, bool audioModule) {
    // The definition's existence is tested first because IsEventOutput fetches it. Take three
    // following outputs declared as audio: in an event module, index 2 is list 2; in an audio
    // module it has no list.
    if (!definition.HasOutPortDefinition(index) || !definition.IsEventOutput(index, audioModule)) return -1;
    int list = 0;
    for (int p = 0; p < index; ++p)
        if (definition.IsEventOutput(p, audioModule)) ++list;
    return list;
}

} // namespace

int ModuleDefinition::EventListOf(const TSModul& module, int index) const {
    return EventListAt(*this, index, module.IsAudio());
}

int ModuleDefinition::CountEventLists(const TSModul& module) const {
    // With growing outputs the larger number counts: 2 fixed and 5 present give 5, 2 fixed and 1
    // present give 2. Otherwise the module's own count is ignored.
    const int outputs =
        HasGrowingOutputs() ? std::max(module.mNumOutPorts, mFixedOut.Count()) : mFixedOut.Count();
    int lists = 0;
    for (int p = 0; p < outputs; ++p)
        if (IsEventOutput(p, module.IsAudio())) ++lists;
    return lists;
}

bool ModuleDefinition::EventOutputsChanged(const TSModul& module) const {
    // Without memory there are no lists to compare with, so nothing counts as changed.
    if (module.mpMem == nullptr) return false;
    return CountEventLists(module) != ModuleDefinitionLinks::EventListCount(*module.mpMem);
}

bool ModuleDefinition::InputCountChanged(const TSModul&) const {
    return false;
}

bool ModuleDefinition::OutputCountChanged(const TSModul&) const {
    return false;
}

bool ModuleDefinition::UpdatePortStates(TSModul& module, bool toAudio) const {
    bool changed = false;
    for (int i = 0; i < module.mNumInPorts; ++i) {
        // No later index can have a definition once one is missing, so the loop may end here.
        if (!HasInPortDefinition(i)) break;
        const IPDefinition& definition = GetInPortDefinition(i);
        // The switch comes last in the condition, so ports that do not follow the module are left
        // untouched. It returns false for a port already of the wanted kind, so repeating the same
        // switch reports no change.
        if (definition.IsVariable() && definition.FollowsModuleKind() && SetInPortState(module, toAudio, i))
            changed = true;
    }
    for (int i = 0; i < module.mNumOutPorts; ++i) {
        if (!HasOutPortDefinition(i)) break;
        const OPDefinition& definition = GetOutPortDefinition(i);
        if (definition.IsVariable() && definition.FollowsModuleKind() && SetOutPortState(module, toAudio, i))
            changed = true;
    }
    return changed;
}

bool ModuleDefinition::SetInPortState(TSModul& module, bool toAudio, int index) const {
    TInPort* input = InputAt(module, index);
    if (input == nullptr) return false;
    const PortKind kind = SwitchedKind(input->mKind, toAudio);
    if (kind == input->mKind) return false;
    // The registration is found by the input's event kind, so it is withdrawn before the kind
    // changes.
    if (toAudio) ModuleDefinitionLinks::WithdrawEventRoutine(*input);
    input->mKind = kind;
    // Follows the new kind because the slot is worked out from it.
    OnInPortChanged(module, index);
    input->MarkChanged();
    return true;
}

bool ModuleDefinition::SetOutPortState(TSModul& module, bool toAudio, int index) const {
    TOutPort* output = OutputAt(module, index);
    if (output == nullptr) return false;
    const PortKind kind = SwitchedKind(output->mKind, toAudio);
    if (kind == output->mKind) return false;
    output->mKind = kind;
    if (toAudio && module.mpMem != nullptr && ModuleDefinitionLinks::HasEventListLengths(*module.mpMem) &&
        !KeepsEventListsOnAudio(module.mType) && HasOutPortDefinition(index)) {
        // The event connections the output had on the module's event form are dropped.
        const int list = EventListAt(*this, index, false);
        // The memory may hold a different number of lists than the definition now yields, which is
        // the difference EventOutputsChanged looks for, so the position is checked against the
        // memory's own count.
        if (list >= 0 && list < ModuleDefinitionLinks::EventListCount(*module.mpMem))
            ModuleDefinitionLinks::ClearEventList(*module.mpMem, list);
    }
    OnOutPortChanged(module, index);
    output->MarkTargetsChanged();
    return true;
}
