// Port blocks of growing modules: the list operations on the port arrays, the block rule and the
// commands that carry a block in and out, and the remapping of a list control's positions.
#include "TSModul.h"

#include "BaseException.h"
#include "FloatToInt.h"
#include "GIOPModuleDefinition.h"
#include "PortBlockCommands.h"
#include "TEnsemble.h"
#include "TInPort.h"
#include "TOutPort.h"
#include "TSrcVar.h"
#include "UndoManager.h"

#include <algorithm>
#include <memory>

namespace {

// View update code: ports were added or removed.
constexpr int32_t kViewPorts = -1;
// View update code: list entries or a Switch option changed.
constexpr int32_t kViewListEntries = static_cast<int32_t>(0x80000000u);

// Yields null when the module has no definition or one of another class. Callers take null as a
// module without growing blocks and leave its ports as they are.
const GIOPModuleDefinition* GrowingDefinitionOf(const TSModul& module) {
    return dynamic_cast<const GIOPModuleDefinition*>(module.GetDefinition());
}

// Whole blocks present on a side with `ports` ports behind F fixed ones; 0 without ports.
int PresentBlocks(int ports, int firstIndex, int blockSize) {
    // Ports of an incomplete last block do not count: with one fixed port and blocks of 2, 7 ports
    // give (7 - 1) / 2 = 3 and 6 ports give 2. The size test comes first, so an empty block never
    // reaches the division.
    return blockSize > 0 && ports > firstIndex ? (ports - firstIndex) / blockSize : 0;
}

// Through the ensemble's history, or at once (record hook, Do, discard hook) without one.
void Run(TSModul& module, std::unique_ptr<BaseCommand> command, bool asCommand) {
    // The history takes over the ownership of the command here, so nothing below may touch it.
    if (asCommand && module.mpEnsemble != nullptr) {
        module.mpEnsemble->GetUndoManager().Execute(std::move(command));
        return;
    }
    // Nothing keeps the command for an undo on this path. It dies on return, which is why the
    // discard hook directly follows Do.
    command->OnRecord();
    command->Do();
    command->OnDiscard();
}

// The list position after entry `index` was inserted (removed), for a list of `count` entries
// now; position p selects entry count - p.
int RemapPosition(int position, int index, int count, bool inserted) {
    // Example: a list of 4 with position 1 selects entry 3. After an insertion at 1 the list has 5
    // entries, 1 >= 4 fails and position 1 selects entry 4, where the old entry 3 now stands.
    // After an insertion at 4 the position becomes 2, which is again entry 3. Position 0 selects
    // no entry and stays 0.
    if (inserted) return index >= count - position ? position + 1 : position;
    // Example: a list of 5 with position 2 selects entry 3, and 4 entries remain. Removing entry 3
    // itself gives 0, nothing selected. Removing entry 4 gives position 1, still entry 3. Removing
    // entry 1 leaves 2, which is entry 2, where the selected one has moved.
    if (index >= count - position + 1) return index == count - position + 1 ? 0 : position - 1;
    return position;
}

// Only for such a module do the input list operations carry the control's position along, since
// its inputs are the entries the position selects.
bool IsSwitchWithSource(const TSModul& module) {
    return module.mType == MT_Switch && module.mpSrcVar != nullptr;
}

// The shared tail of every change of a port list.
void AfterPortListChange(TSModul& module) {
    // Runs after the array and its count have their new state, because both this call and the loop
    // below work on the list as it now stands.
    module.UpdatePortStates();
    for (int i = 0; i < module.mNumInPorts; ++i)
        if (module.mppInPort[i] != nullptr) module.mppInPort[i]->MarkChanged();
    module.MarkOutputTargetsChanged();
}

// Moves the ports from p on up by c and puts the given ones at p .. p + c - 1.
template <class Port> void InsertIntoArray(Port** array, int& used, Port** ports, int count, int position) {
    // The old and new ranges overlap to the right, so the move has to start at the last port. The
    // caller must have checked that used + count fits the array.
    std::move_backward(array + position, array + used, array + used + count);
    std::copy(ports, ports + count, array + position);
    used += count;
}

// Hands the ports p .. p + c - 1 out, closes the gap and clears the freed tail slots.
template <class Port> void RemoveFromArray(Port** array, int& used, Port** ports, int count, int position) {
    // The ports are copied out first, because closing the gap overwrites their slots. With 5
    // ports, removing 2 at position 1 moves ports 3 and 4 to slots 1 and 2 and clears slots 3 and
    // 4.
    std::copy(array + position, array + position + count, ports);
    std::move(array + position + count, array + used, array + position);
    std::fill(array + used - count, array + used, nullptr);
    used -= count;
}

} // namespace

// Appends or inserts ports on one or both sides through a single command, so that one undo takes
// them back together. Negative counts are taken as 0, and a request that exceeds kMaxPorts on
// either side is refused as a whole.
int TSModul::AddPortBlock(int firstInput, int inputs, int firstOutput, int outputs) {
    inputs = std::max(inputs, 0);
    outputs = std::max(outputs, 0);
    if (mNumInPorts + inputs > kMaxPorts || mNumOutPorts + outputs > kMaxPorts) return 0;
    if (GrowingDefinitionOf(*this) == nullptr || (inputs == 0 && outputs == 0)) return 0;
    // The command reports no result, so success is read from the total number of ports before and
    // after it.
    const int before = mNumInPorts + mNumOutPorts;
    Run(*this, std::make_unique<PortBlockCreateCommand>(this, firstInput, inputs, firstOutput, outputs),
        true);
    // A command that failed outside a group was reverted by the history.
    return mNumInPorts + mNumOutPorts > before ? 1 : 0;
}

int TSModul::RemoveInBlock(int index, bool asCommand) {
    return RemovePortBlock(index, asCommand, true);
}

int TSModul::RemoveOutBlock(int index, bool asCommand) {
    return RemovePortBlock(index, asCommand, false);
}

// Takes out the whole block that holds the port, not just the port. The checks here cover this one
// port; RemovePortBlock then asks the definition about the rest of the block.
int TSModul::RemoveUnusedInPort(TInPort* input, bool asCommand) {
    if (input == nullptr || input->mpMod != this || input->mpSource != nullptr) return 0;
    const int index = input->GetIndex();
    return index >= 0 ? RemovePortBlock(index, asCommand, true) : 0;
}

int TSModul::RemoveUnusedOutPort(TOutPort* output, bool asCommand) {
    if (output == nullptr || output->mpMod != this || output->GetNumConnections() > 0) return 0;
    const int index = output->GetIndex();
    return index >= 0 ? RemovePortBlock(index, asCommand, false) : 0;
}

// Removes the block that contains port `index`. When the two sides grow independently, just the
// named side shrinks; otherwise block k leaves both sides in one command, so that inputs and
// outputs stay paired. Returns 0 without a change when the port is a fixed one, the minimum is
// reached or the block is in use.
int TSModul::RemovePortBlock(int index, bool asCommand, bool inputs) {
    if (inputs ? !HasGrowingInputs() : !HasGrowingOutputs()) return 0;
    const GIOPModuleDefinition* definition = GrowingDefinitionOf(*this);
    if (definition == nullptr) return 0;
    const IPBlockDefinition& inBlock = definition->GetInBlock();
    const OPBlockDefinition& outBlock = definition->GetOutBlock();
    const bool independent = definition->HasIndependentBlocks(*this);
    const bool useIn = !(independent && !inputs);
    const bool useOut = !(independent && inputs);
    const int inF = inBlock.GetFirstIndex(), inB = inBlock.Count();
    const int outF = outBlock.GetFirstIndex(), outB = outBlock.Count();
    const int first = inputs ? inF : outF;
    const int size = inputs ? inB : outB;
    if (size <= 0 || index < first || index >= (inputs ? mNumInPorts : mNumOutPorts)) return 0;
    // With 2 fixed ports and blocks of 3, index 7 gives k = 5 / 3 = 1, and that block starts at 3
    // * 1 + 2 = 5 and covers ports 5 to 7.
    const int k = (index - first) / size;

    // Paired sides share one block count, taken from the inputs if they have a block and otherwise
    // from the outputs.
    if (!independent) {
        const int n = !inBlock.IsEmpty() ? PresentBlocks(mNumInPorts, inF, inB)
                                         : PresentBlocks(mNumOutPorts, outF, outB);
        if (definition->MinBlocks(*this) >= n || !definition->IsBlockUnused(*this, k)) return 0;
    } else if (!inputs) {
        if (definition->MinOutBlocks(*this) >= PresentBlocks(mNumOutPorts, outF, outB) ||
            !definition->IsOutBlockUnconnected(*this, k))
            return 0;
    } else {
        if (definition->MinInBlocks(*this) >= PresentBlocks(mNumInPorts, inF, inB) ||
            !definition->IsInBlockUnconnected(*this, k))
            return 0;
    }

    // A start and count of -1 tell the command to leave that side alone. A paired side whose block
    // is empty gets count 0 and passes the bounds test below.
    const int inStart = useIn ? inB * k + inF : -1;
    const int inCount = useIn ? inB : -1;
    const int outStart = useOut ? outB * k + outF : -1;
    const int outCount = useOut ? outB : -1;
    // The block must lie whole inside each side it takes ports from.
    if ((inCount > 0 && inStart + inCount > mNumInPorts) ||
        (outCount > 0 && outStart + outCount > mNumOutPorts))
        return 0;
    try {
        Run(*this, std::make_unique<PortBlockDeleteCommand>(this, inStart, inCount, outStart, outCount),
            asCommand);
    } catch (const BadDoCmdException&) {
        if (asCommand && mpEnsemble != nullptr) throw; // the open group of the caller rolls back
        return 0;
    }
    return 1;
}

// Takes the ports into the module and the list at `position`; `position` may equal the count,
// which appends. The bounds are checked before any port is touched, so a refusal changes nothing.
int TSModul::InsertInPorts(TInPort** ports, int count, int position) {
    if (ports == nullptr || count < 0 || position < 0 || position > mNumInPorts ||
        mNumInPorts + count > std::min(kMaxPorts, mInPortCapacity))
        return 0;
    const bool isSwitch = IsSwitchWithSource(*this);
    // The position has to be read while the list still has its old length, because RemapListValues
    // expects the position from before the change.
    const int noted = isSwitch ? mpSrcVar->ValueToMidi(mpSrcVar->mValue) : 0;
    for (int j = 0; j < count; ++j)
        ports[j]->mpMod = this;
    InsertIntoArray(mppInPort, mNumInPorts, ports, count, position);
    if (isSwitch && count > 0) mppInPort[position]->Deselect();
    AfterPortListChange(*this);
    if (isSwitch) RemapListValues(noted, position, mNumInPorts, true, true);
    UpdateStructureView(kViewPorts);
    return 1;
}

int TSModul::InsertOutPorts(TOutPort** ports, int count, int position) {
    if (ports == nullptr || count < 0 || position < 0 || position > mNumOutPorts ||
        mNumOutPorts + count > std::min(kMaxPorts, mOutPortCapacity))
        return 0;
    for (int j = 0; j < count; ++j)
        ports[j]->mpMod = this;
    InsertIntoArray(mppOutPort, mNumOutPorts, ports, count, position);
    AfterPortListChange(*this);
    UpdateStructureView(kViewPorts);
    return 1;
}

// Hands the removed ports back through `ports`, which must have room for `count` pointers; the
// ports are not deleted here.
int TSModul::RemoveInPorts(TInPort** ports, int count, int position) {
    if (ports == nullptr || !HasGrowingInputs() || count < 0 || position < 0 ||
        position + count > mNumInPorts)
        return 0;
    // The whole range is checked before the first slot changes, so a single connected or absent
    // port refuses the removal and leaves the list intact.
    for (int i = position; i < position + count; ++i)
        if (mppInPort[i] == nullptr || mppInPort[i]->mpSource != nullptr) return 0;
    const bool isSwitch = IsSwitchWithSource(*this);
    const int noted = isSwitch ? mpSrcVar->ValueToMidi(mpSrcVar->mValue) : 0;
    RemoveFromArray(mppInPort, mNumInPorts, ports, count, position);
    AfterPortListChange(*this);
    if (isSwitch) RemapListValues(noted, position, mNumInPorts, false, true);
    UpdateStructureView(kViewPorts);
    UpdatePanelViews(kViewPorts);
    return 1;
}

int TSModul::RemoveOutPorts(TOutPort** ports, int count, int position) {
    if (ports == nullptr || !HasGrowingOutputs() || count < 0 || position < 0 ||
        position + count > mNumOutPorts)
        return 0;
    for (int i = position; i < position + count; ++i)
        if (mppOutPort[i] == nullptr || mppOutPort[i]->GetNumConnections() > 0) return 0;
    RemoveFromArray(mppOutPort, mNumOutPorts, ports, count, position);
    AfterPortListChange(*this);
    UpdateStructureView(kViewPorts);
    UpdatePanelViews(kViewPorts);
    return 1;
}

// Keeps the control and its snapshots on the entries they selected. `position` belongs to the list
// before the change, `count` to the list after it. With `send` the new position goes through
// SetControlStep; without it the value is written straight into the source.
void TSModul::RemapListValues(int position, int index, int count, bool inserted, bool send) {
    TSrcVar* source = mpSrcVar;
    if (source == nullptr) return;
    const int next = RemapPosition(position, index, count, inserted);
    if (send) {
        SetControlStep(next, false, true);
    } else {
        float value = source->MidiToValue(next);
        if (mType != MT_SnapValue) value = source->MidiToValue(source->ValueToMidi(value));
        source->mValue = value;
    }
    // The stored values were positions of the list as it was before the change.
    const float before = static_cast<float>(inserted ? count - 1 : count + 1);
    // A stored value is read as a fraction of the old length: 0.5 in a list of 4 gives 0.5 * 4 +
    // 0.5 = 2.5, cut to position 2, entry 2. After an insertion at 3 the list has 5 entries and
    // the position becomes 3, still entry 2.
    for (int32_t row = 0; row < TSrcVar::kRows; ++row) {
        float* values = source->GetSnapshotArray(row);
        if (values == nullptr) continue;
        for (int32_t slot = 0; slot < TSrcVar::kSlots; ++slot) {
            if (!(values[slot] >= 0.0f)) continue; // unused slots (and NaN) stay
            const int stored = TruncToInt(values[slot] * before + 0.5f);
            values[slot] = source->MidiToValue(RemapPosition(stored, index, count, inserted));
        }
    }
    UpdatePanelViews(kViewListEntries);
}

// Brings the number of blocks to mNumPortGroups. Surplus blocks are taken from the end, inputs
// before outputs, passing over those that RemovePortBlock refuses; missing ones are appended until
// one is refused.
void TSModul::ApplyGrowMin() {
    const GIOPModuleDefinition* definition = GrowingDefinitionOf(*this);
    if (definition == nullptr) return;
    const IPBlockDefinition& inBlock = definition->GetInBlock();
    const OPBlockDefinition& outBlock = definition->GetOutBlock();
    auto groups = [&] {
        return inBlock.Count() > 0
                   ? GIOPModuleDefinition::BlockCount(mNumInPorts, inBlock.GetFirstIndex(), inBlock.Count())
                   : GIOPModuleDefinition::BlockCount(mNumOutPorts, outBlock.GetFirstIndex(),
                                                      outBlock.Count());
    };
    const int present = groups();
    if (present > mNumPortGroups) {
        if (!HasGrowingInputs() && !HasGrowingOutputs()) return;
        for (int i = mNumInPorts - 1; i >= 0 && groups() > mNumPortGroups; --i) {
            // One removal can take several ports, so the index may lie past the end: with 7 inputs
            // and a block of 2 gone at i = 6, the next i is 5 and is brought back to 4.
            i = std::min(i, mNumInPorts - 1);
            if (i >= 0) RemoveInBlock(i, true);
        }
        for (int i = mNumOutPorts - 1; i >= 0 && groups() > mNumPortGroups; --i) {
            i = std::min(i, mNumOutPorts - 1);
            if (i >= 0) RemoveOutBlock(i, true);
        }
    } else {
        for (int g = present; g < mNumPortGroups; ++g)
            if (AddPortBlock(mNumInPorts, inBlock.Count(), mNumOutPorts, outBlock.Count()) == 0) break;
    }
}
