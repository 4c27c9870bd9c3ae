/*
 * Holds the definition members that are more than a line or two: how terminals pass a changed port
 * kind on, and the ports, slots and memory sizes of Merge, OSC Send, Quantize, Snap Value and
 * Switch. For a terminal, the base UpdatePortStates switches its own port first; only if that
 * changed something is the kind copied to the partner ports and into the kind bits of the
 * terminals involved. For the others, SetMemorySizes writes the counts that the Changed methods
 * later compare with the module's current kind.
 */
#include "ModuleDefinitionTemplates.h"

#include "PortSides.h"
#include "TInPort.h"
#include "TInstr.h"
#include "TOutPort.h"

void RecordTerminalKind(TSModul& terminal, PortKind kind) {
    terminal.SetKindBits(kind);
}

namespace MODDEFS {

namespace {

TInPort* FirstInput(TSModul& module) {
    return module.mNumInPorts > 0 ? module.mppInPort[0] : nullptr;
}

TOutPort* FirstOutput(TSModul& module) {
    return module.mNumOutPorts > 0 ? module.mppOutPort[0] : nullptr;
}

// The kind of a terminal's own port goes to the structure's port it stands for and into the
// terminal's flags.
template <class Port> void CarryTerminalKind(TSModul& terminal, const Port* own) {
    if (own == nullptr) return;
    const PortKind kind = own->mKind;
    // The structure may have no port for this terminal; the terminal's own bits are recorded all
    // the same.
    if (auto* outer = portsides::StructurePort(terminal, *own)) outer->mKind = kind;
    RecordTerminalKind(terminal, kind);
}

} // namespace

// The template's constructor has already added variable ports and finished once, so the block port
// is replaced and the construction finished again. HasVariableSignalKind answers false to match.
MergeDef::MergeDef() {
    // Fixed-kind ports in place of the variable ones of the template: the records are polyphonic
    // event ports.
    ReplaceFixedOut(0, OPDefinition(OutRecord(0), false, false));
    mInBlock.Replace(0, IPDefinition(InRecord(0), false, false));
    FinishConstruction();
}

// ---------------------------------------------------------------------------------------------
// Terminals: a change of the terminal's port kind is carried to the other side.

bool InTerminalDef::UpdatePortStates(TSModul& module, bool toAudio) const {
    if (!ModuleDefinition::UpdatePortStates(module, toAudio)) return false;
    CarryTerminalKind(module, FirstOutput(module));
    return true;
}

bool OutTerminalDef::UpdatePortStates(TSModul& module, bool toAudio) const {
    if (!ModuleDefinition::UpdatePortStates(module, toAudio)) return false;
    CarryTerminalKind(module, FirstInput(module));
    return true;
}

// Works back from a receive to the one send that its mSendName finds. The send's port kind is
// written directly rather than through its UpdatePortStates, so the two terminals do not keep
// calling each other.
bool ReceiveTerminalDef::UpdatePortStates(TSModul& module, bool toAudio) const {
    const bool changed = ModuleDefinition::UpdatePortStates(module, toAudio);
    if (changed) {
        if (TOutPort* output = FirstOutput(module)) {
            const PortKind kind = output->mKind;
            RecordTerminalKind(module, kind);
            TSModul* send =
                module.mpInstr != nullptr ? module.mpInstr->FindSendByName(module.mSendName) : nullptr;
            if (send != nullptr) {
                if (TInPort* input = FirstInput(*send)) input->mKind = kind;
                RecordTerminalKind(*send, kind);
            }
        }
    }
    // Runs even when no port changed, unlike the rest of the method.
    module.UpdateStructureView(256);
    return changed;
}

bool SendTerminalDef::UpdatePortStates(TSModul& module, bool toAudio) const {
    if (!ModuleDefinition::UpdatePortStates(module, toAudio)) return false;
    TInPort* input = FirstInput(module);
    // Still true: the base has already reported a change, there is just no input to carry it from.
    if (input == nullptr) return true;
    const PortKind kind = input->mKind;
    RecordTerminalKind(module, kind);
    // One send can feed several receives, so n counts through those labelled with this module's
    // name until none is left. Without an instrument the loop does not start.
    for (int n = 0; module.mpInstr != nullptr; ++n) {
        TSModul* receive = module.mpInstr->FindTerminalByLabel(module.mName, n);
        if (receive == nullptr) break;
        if (TOutPort* output = FirstOutput(*receive)) output->mKind = kind;
        RecordTerminalKind(*receive, kind);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// OSC

std::int32_t OscSendDef::GetInPortEventId(int index) const {
    // Input 0's event id is the base for the whole block: if it were 20, input 3 would get 23.
    return index + GetInPortDefinition(0).GetEventId();
}

void OscSendDef::OnInPortChanged(TSModul& module, int index) const {
    if (index >= 0 && index < module.mNumInPorts && module.mppInPort[index] != nullptr)
        module.mppInPort[index]->mSlot = GetInPortEventId(index);
}

// ---------------------------------------------------------------------------------------------
// Quantize: "St" and "Ofs" are audio inputs; "In" follows the module.

QuantizeDef::QuantizeDef() : ModuleDefinition(MT_Quantize) {
    AddFixedOut(0, true, true);
    AddFixedOut(1, true, true);
    AddFixedIn(0, false, false);
    AddFixedIn(1, false, false);
    AddFixedIn(2, true, true);
}

void QuantizeDef::OnInPortChanged(TSModul& module, int index) const {
    // The limit of 2 also keeps the index inside kAudioSlots.
    if (index < 0 || index > 2 || index >= module.mNumInPorts || module.mppInPort[index] == nullptr) return;
    int32_t slot = 0;
    if (IsAudioModule(module)) {
        // Slots by input index: "In", input 2, comes first in slot 0, and inputs 0 and 1 move up
        // to slots 1 and 2.
        static constexpr int32_t kAudioSlots[] = {1, 2, 0};
        slot = kAudioSlots[index];
    } else {
        slot = index == 2 ? GetInPortEventId(2) : GetInPortDefinition(index).GetEventId();
    }
    module.mppInPort[index]->mSlot = slot;
}

void QuantizeDef::SetMemorySizes(TModuleMem& mem) const {
    if (mem.mpModule == nullptr) return;
    mem.mNumOut = 2;
    // Inputs 0 and 1 are audio in either case; "In" counts only when the module is audio, since
    // otherwise it arrives as events.
    mem.mNumInputs = IsAudioModule(*mem.mpModule) ? 3 : 2;
}

bool QuantizeDef::InputCountChanged(const TSModul& module) const {
    // Must use the same counts as SetMemorySizes. Memory laid out for events holds 2, so once the
    // module turns to audio 2 != 3 reports the change.
    return module.mpMem != nullptr && module.mpMem->mNumInputs != (IsAudioModule(module) ? 3 : 2);
}

// ---------------------------------------------------------------------------------------------
// Snap Value

SnapValDef::SnapValDef() : ModuleDefinition(MT_SnapValue) {
    // Only the input follows the module; the output keeps the kind of its record.
    AddFixedOut(0, false, false);
    AddFixedIn(0, true, true);
}

void SnapValDef::SetMemorySizes(TModuleMem& mem) const {
    if (mem.mpModule == nullptr) return;
    const bool audio = IsAudioModule(*mem.mpModule);
    mem.mNumInputs = audio ? 1 : 0;
    // An event module has no input count but two output values, so a change of kind alters both
    // counts and both are compared below.
    mem.mNumOut = audio ? 1 : 2;
}

bool SnapValDef::InputCountChanged(const TSModul& module) const {
    return module.mpMem != nullptr && module.mpMem->mNumInputs != (IsAudioModule(module) ? 1 : 0);
}

bool SnapValDef::OutputCountChanged(const TSModul& module) const {
    return module.mpMem != nullptr && module.mpMem->mNumOut != (IsAudioModule(module) ? 1 : 2);
}

// ---------------------------------------------------------------------------------------------
// Switch

SwitchDef::SwitchDef() : GIOPModuleDefinition(MT_Switch) {
    AddFixedOut(0, true, true);
    AddInBlockPort(0, true, true);
    FinishConstruction();
}

} // namespace MODDEFS
