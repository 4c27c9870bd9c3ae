/*
 * Moves a block of ports into and out of a module as an undoable step, and puts back the values of
 * a panel control that depends on them. Recording readies the port lists and notes the values;
 * InsertBlock and RemoveBlock then reverse each other, a deletion running them in the opposite
 * order to a creation. mOwnsPorts says whether the command or the module holds the port objects,
 * mHasPorts whether they were made or taken yet. Each move checks both sides before it touches
 * either, then renumbers terminals and the output indexes stored by wired inputs.
 */
#include "PortBlockCommands.h"

#include "BaseException.h"
#include "GIOPModuleDefinition.h"
#include "TInPort.h"
#include "TOutPort.h"
#include "TSModul.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

// ---------------------------------------------------------------------------------------------
// Snapshot helper

SnapShotHelperCommand::SnapShotHelperCommand(TSModul* module)
    : mpModule(module),
      mHasValues(module != nullptr && module->IsPanelControlType() && module->mpSrcVar != nullptr) {
    SetName("SnapShot Helper");
}

// Copies each bank instead of keeping its pointer, since the values in the live arrays can change
// while the block is out. A row without an array leaves its saved bank null, and the reset drops a
// copy from an earlier recording.
void SnapShotHelperCommand::SaveValues() {
    // mHasValues was settled at construction and stands in for null checks on mpModule and
    // mpSrcVar below.
    if (!mHasValues) return;
    const TSrcVar& source = *mpModule->mpSrcVar;
    mSavedValue = source.ValueToMidi(source.mValue);
    for (int32_t row = 0; row < TSrcVar::kRows; ++row) {
        mSavedBanks[static_cast<size_t>(row)].reset();
        if (const float* values = source.GetSnapshotArray(row)) {
            auto copy = std::make_unique<float[]>(TSrcVar::kSlots);
            std::copy(values, values + TSrcVar::kSlots, copy.get());
            mSavedBanks[static_cast<size_t>(row)] = std::move(copy);
        }
    }
    mSaved = true;
}

// Does nothing before SaveValues has run or after FreeValues. A bank is written back just where
// both a saved copy and a live array exist.
void SnapShotHelperCommand::RestoreValues() {
    if (!mHasValues || !mSaved) return;
    mpModule->SetControlStep(mSavedValue, true, false);
    TSrcVar& source = *mpModule->mpSrcVar;
    for (int32_t row = 0; row < TSrcVar::kRows; ++row) {
        const float* saved = mSavedBanks[static_cast<size_t>(row)].get();
        float* values = source.GetSnapshotArray(row);
        if (saved != nullptr && values != nullptr) std::copy(saved, saved + TSrcVar::kSlots, values);
    }
}

void SnapShotHelperCommand::FreeValues() {
    for (auto& bank : mSavedBanks)
        bank.reset();
    // Turns a later RestoreValues into a no-op, so the emptied banks do not pass for a saved
    // state.
    mSaved = false;
}

// ---------------------------------------------------------------------------------------------
// Port blocks

namespace {

// Gives null for a module whose definition is of another kind. CreatePorts throws on that as soon
// as it has a port to set up, while InsertBlock skips the templates.
const GIOPModuleDefinition* GrowingDefinition(const TSModul& module) {
    return dynamic_cast<const GIOPModuleDefinition*>(module.GetDefinition());
}

// The terminal children of the type whose port index is at least `from` move by `step`.
void MoveTerminals(TSModul& module, int type, int from, int step) {
    for (int i = 0; i < module.mNumChildren && module.mppChild != nullptr; ++i) {
        TSModul* child = module.mppChild[i];
        if (child != nullptr && child->mType == type && child->mTerminalIndex >= from)
            child->mTerminalIndex += step;
    }
}

// The inputs wired to the module's outputs from `from` on store those outputs' indexes.
void RenumberSourceOutputs(TSModul& module, int from) {
    for (int o = std::max(from, 0); o < module.mNumOutPorts; ++o) {
        TOutPort* output = module.mppOutPort[o];
        if (output == nullptr) continue;
        for (int c = 0; c < output->GetNumConnections(); ++c) {
            TInPort* input = output->GetConnection(c);
            // An input that the output lists but that has another source keeps its index. With
            // three outputs inserted at 2, an input fed by old output 3 goes from mSourceOutput 3
            // to 6.
            if (input != nullptr && input->mpSource == output) input->mSourceOutput = o;
        }
    }
}

// A side without ports passes before any other test, so a block of outputs alone can leave a
// module whose inputs do not grow. Otherwise the whole range must lie inside the list: a block of
// 2 at position 4 of 5 inputs fails, because 4 + 2 is 6.
bool InputsFree(const TSModul& module, int position, int count) {
    if (count <= 0) return true;
    if (!module.HasGrowingInputs() || position < 0 || position + count > module.mNumInPorts) return false;
    for (int i = position; i < position + count; ++i)
        if (module.mppInPort[i] == nullptr || module.mppInPort[i]->mpSource != nullptr) return false;
    return true;
}

// Mirrors InputsFree, except that an output can feed several inputs; one connection is enough to
// hold the block.
bool OutputsFree(const TSModul& module, int position, int count) {
    if (count <= 0) return true;
    if (!module.HasGrowingOutputs() || position < 0 || position + count > module.mNumOutPorts) return false;
    for (int i = position; i < position + count; ++i)
        if (module.mppOutPort[i] == nullptr || module.mppOutPort[i]->GetNumConnections() > 0) return false;
    return true;
}

} // namespace

PortBlockCreateCommand::PortBlockCreateCommand(TSModul* module, int32_t inPosition, int32_t inputs,
                                               int32_t outPosition, int32_t outputs)
    : SnapShotHelperCommand(module), mInPosition(inPosition), mInCount(std::max(inputs, 0)),
      mOutPosition(outPosition), mOutCount(std::max(outputs, 0)) {
    SetName("Create PortBlock");
}

PortBlockCreateCommand::~PortBlockCreateCommand() {
    // After OnDiscard this finds mOwnsPorts false and the lists empty, so no port is deleted
    // twice.
    ReleasePorts();
}

PortBlockDeleteCommand::PortBlockDeleteCommand(TSModul* module, int32_t inPosition, int32_t inputs,
                                               int32_t outPosition, int32_t outputs)
    : PortBlockCreateCommand(module, inPosition, inputs, outPosition, outputs) {
    SetName("Delete PortBlock");
    // InsertBlock then returns early if the removal never succeeded, so undoing such a deletion
    // cannot put fresh ports into the module.
    mMakesPorts = false;
}

std::unique_ptr<PortBlockCreateCommand>
PortBlockCreateCommand::ForPresentPorts(TSModul* module, int32_t inPosition, int32_t inputs,
                                        int32_t outPosition, int32_t outputs) {
    auto command = std::make_unique<PortBlockCreateCommand>(module, inPosition, inputs, outPosition, outputs);
    // Only a flag is set here. The ports are looked up in OnRecord, so they must be at the block's
    // place by then.
    command->mAdoptsPorts = true;
    return command;
}

void PortBlockCreateCommand::OnRecord() {
    if (mAdoptsPorts) {
        AdoptPorts();
    } else {
        mInPorts.assign(static_cast<size_t>(mInCount), nullptr);
        mOutPorts.assign(static_cast<size_t>(mOutCount), nullptr);
    }
    // Noted before the block moves, so a deletion keeps the position and snapshots that refer to
    // the full input list.
    SaveValues();
}

// Both ranges are checked before either list is filled, so a throw leaves no half-taken block. A
// count of 0 needs no module; any other count with a null module throws.
void PortBlockCreateCommand::AdoptPorts() {
    const TSModul* module = mpModule;
    const bool inputsPresent = mInCount == 0 || (module != nullptr && mInPosition >= 0 &&
                                                 mInPosition + mInCount <= module->mNumInPorts);
    const bool outputsPresent = mOutCount == 0 || (module != nullptr && mOutPosition >= 0 &&
                                                   mOutPosition + mOutCount <= module->mNumOutPorts);
    if (!inputsPresent || !outputsPresent) throw std::out_of_range("the module has no such ports");
    mInPorts.assign(static_cast<size_t>(mInCount), nullptr);
    mOutPorts.assign(static_cast<size_t>(mOutCount), nullptr);
    for (int j = 0; j < mInCount; ++j)
        mInPorts[static_cast<size_t>(j)] = module->mppInPort[mInPosition + j];
    for (int j = 0; j < mOutCount; ++j)
        mOutPorts[static_cast<size_t>(j)] = module->mppOutPort[mOutPosition + j];
    // The ports are in the module: the command is as after its first insertion.
    mHasPorts = true;
    // A Do right after recording therefore inserts nothing, and the first RemoveBlock takes these
    // ports out.
    mOwnsPorts = false;
}

void PortBlockCreateCommand::CreatePorts() {
    mInPorts.assign(static_cast<size_t>(mInCount), nullptr);
    mOutPorts.assign(static_cast<size_t>(mOutCount), nullptr);
    // Set before the loops: if a template lookup throws below, the ports made so far already
    // belong to the command and ReleasePorts deletes them. Entries not yet made are null, which
    // delete ignores.
    mOwnsPorts = true;
    mHasPorts = true;
    const GIOPModuleDefinition* definition = GrowingDefinition(*mpModule);
    for (int j = 0; j < mInCount; ++j) {
        mInPorts[static_cast<size_t>(j)] = new TInPort(mpModule);
        if (definition == nullptr) throw std::out_of_range("invalid vector<T> subscript");
        // The template index counts within the block, not along the module's list: a block
        // inserted at port 38 still starts from template 0.
        mInPorts[static_cast<size_t>(j)]->InitFromDefinition(definition->GetInBlock().At(j));
    }
    for (int j = 0; j < mOutCount; ++j) {
        mOutPorts[static_cast<size_t>(j)] = new TOutPort(mpModule);
        if (definition == nullptr) throw std::out_of_range("invalid vector<T> subscript");
        mOutPorts[static_cast<size_t>(j)]->InitFromDefinition(definition->GetOutBlock().At(j));
    }
}

void PortBlockCreateCommand::InsertBlock() {
    if (mpModule == nullptr) return;
    // Read before CreatePorts sets mHasPorts; further down it tells new ports from returning ones.
    const bool first = !mHasPorts;
    if (first) {
        if (!mMakesPorts) return; // a deletion that never took its block out
        CreatePorts();
    }
    if (!mOwnsPorts) return; // the block is in the module already
    TSModul& module = *mpModule;
    // Both sides must take the block before either changes.
    if ((mInCount > 0 &&
         (mInPosition < 0 || mInPosition > module.mNumInPorts ||
          module.mNumInPorts + mInCount > std::min(TSModul::kMaxPorts, module.GetInPortCapacity()))) ||
        (mOutCount > 0 &&
         (mOutPosition < 0 || mOutPosition > module.mNumOutPorts ||
          module.mNumOutPorts + mOutCount > std::min(TSModul::kMaxPorts, module.GetOutPortCapacity()))))
        throw BadDoCmdException();
    const GIOPModuleDefinition* definition = GrowingDefinition(module);
    // Ports that come back while the command still counts as done are those of a deletion being
    // undone, and then the noted values are due.
    const bool restoring = !first && GetState() == CommandState::Done;
    // Given up before the first insertion, so ReleasePorts no longer deletes ports that the module
    // may hold.
    mOwnsPorts = false;
    if (mInCount > 0) {
        module.InsertInPorts(mInPorts.data(), mInCount, mInPosition);
        // Returning ports are not set up from the templates again.
        if (first && definition != nullptr) {
            for (int j = 0; j < mInCount; ++j)
                mInPorts[static_cast<size_t>(j)]->InitFromDefinition(definition->GetInBlock().At(j));
        } else if (restoring) {
            // Has to follow the insertion, because the noted position counts into the list with
            // the block present.
            RestoreValues();
        }
        MoveTerminals(module, MT_In, mInPosition, 1);
    }
    if (mOutCount > 0) {
        module.InsertOutPorts(mOutPorts.data(), mOutCount, mOutPosition);
        if (first && definition != nullptr) {
            for (int j = 0; j < mOutCount; ++j)
                mOutPorts[static_cast<size_t>(j)]->InitFromDefinition(definition->GetOutBlock().At(j));
        }
        // The outputs pushed up begin right behind the block. The block's own have no wires, being
        // new or taken out while free.
        RenumberSourceOutputs(module, mOutPosition + mOutCount);
        MoveTerminals(module, MT_Out, mOutPosition, 1);
    }
    module.UpdateInPortDefinitions();
    module.UpdateOutPortDefinitions();
}

void PortBlockCreateCommand::RemoveBlock() {
    // A creation that InsertBlock refused still owns its ports, so this return keeps its undo from
    // touching the module.
    if (mpModule == nullptr || mOwnsPorts) return;
    TSModul& module = *mpModule;
    // Both sides must give up the block before either changes.
    if (!InputsFree(module, mInPosition, mInCount) || !OutputsFree(module, mOutPosition, mOutCount))
        throw BadDoCmdException();
    // The lists are refilled from the module by the two remove calls, which is how a later
    // insertion puts back the same objects.
    mInPorts.assign(static_cast<size_t>(mInCount), nullptr);
    mOutPorts.assign(static_cast<size_t>(mOutCount), nullptr);
    if (mInCount > 0 && module.RemoveInPorts(mInPorts.data(), mInCount, mInPosition) != 0) {
        MoveTerminals(module, MT_In, mInPosition + 1, -1);
        for (TInPort* input : mInPorts)
            input->ClearResolvedSource();
    }
    if (mOutCount > 0 && module.RemoveOutPorts(mOutPorts.data(), mOutCount, mOutPosition) != 0) {
        // Starts at the block's old position, where the outputs behind it have moved in: with
        // three removed at 2, old output 6 is now 3.
        RenumberSourceOutputs(module, mOutPosition);
        MoveTerminals(module, MT_Out, mOutPosition + 1, -1);
    }
    mOwnsPorts = true;
    // For a deletion this is the first time the flag is set, and it lets InsertBlock get past its
    // early return.
    mHasPorts = true;
    module.UpdateInPortDefinitions();
    module.UpdateOutPortDefinitions();
}

// Ports that are in the module are merely forgotten; only a block that is out gets deleted.
void PortBlockCreateCommand::ReleasePorts() {
    if (mOwnsPorts) {
        for (TInPort* input : mInPorts)
            delete input;
        for (TOutPort* output : mOutPorts)
            delete output;
        mOwnsPorts = false;
        mHasPorts = false;
    }
    mInPorts.clear();
    mOutPorts.clear();
    FreeValues();
}
