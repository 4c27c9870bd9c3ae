/*
 * Handles modules whose sides may have fixed ports followed by repeats of a template block. A port
 * past the fixed ones is mapped back to its template port, and from the port and block counts the
 * methods decide whether stored counts fit, whether a block can be added and whether one is
 * unused. Unless HasIndependentBlocks says otherwise, both sides grow together and hold equally
 * many blocks. All of this starts from the first index of each block, which FinishConstruction
 * sets.
 */
#include "GIOPModuleDefinition.h"

#include "PortKind.h"
#include "TInPort.h"
#include "TOutPort.h"
#include "TSModul.h"

#include <algorithm>

GIOPModuleDefinition::GIOPModuleDefinition(ModuleTypeId typeId) : ModuleDefinition(typeId) {
    // Takes the fixed ports present at this point. A derived constructor that adds fixed ports
    // later has to call it again, or the blocks start too early.
    FinishConstruction();
}

void GIOPModuleDefinition::AddInBlockPort(int k, bool variable, bool followsModule) {
    mInBlock.Add(IPDefinition(InRecord(k), variable, followsModule));
}

void GIOPModuleDefinition::AddOutBlockPort(int k, bool variable, bool followsModule) {
    mOutBlock.Add(OPDefinition(OutRecord(k), variable, followsModule));
}

int GIOPModuleDefinition::BlockCount(int ports, int firstIndex, int blockSize) {
    if (ports <= 0 || blockSize < 1) return 0;
    // Rounds up, so a partly filled block counts: with first index 1 and size 2, 4 ports give 2 /
    // 2 + 1 = 2. Any positive count gives at least 1, even if all the ports are fixed.
    return std::max(ports - 1 - firstIndex, 0) / blockSize + 1;
}

int GIOPModuleDefinition::MaxBlocks(int firstIndex, int blockSize) {
    if (blockSize < 1) return 0;
    return std::max(kMaxGrowingPorts - firstIndex, 0) / blockSize;
}

bool GIOPModuleDefinition::HasGrowingInputs() const {
    return !mInBlock.IsEmpty();
}

bool GIOPModuleDefinition::HasGrowingOutputs() const {
    return !mOutBlock.IsEmpty();
}

namespace {

// Template port of the block for a port past the fixed ones.
template <class Block> const auto& BlockPort(const Block& block, int index) {
    const int size = block.Count();
    const int offset = std::max(index - block.GetFirstIndex(), 0);
    // With first index 2 and size 3, port 6 has offset 4 and so template port 1. The size test
    // keeps an empty block from dividing by zero.
    return block.At(size < 1 ? 0 : offset % size);
}

} // namespace

const IPDefinition& GIOPModuleDefinition::GetInPortDefinition(int index) const {
    if (index < mFixedIn.Count()) return mFixedIn.At(index);
    return BlockPort(mInBlock, index);
}

const OPDefinition& GIOPModuleDefinition::GetOutPortDefinition(int index) const {
    if (index < mFixedOut.Count()) return mFixedOut.At(index);
    return BlockPort(mOutBlock, index);
}

std::int32_t GIOPModuleDefinition::GetInPortEventId(int index) const {
    const std::int32_t id = GetInPortDefinition(index).GetEventId();
    if (index < mFixedIn.Count()) return id;
    // The offset counts ports, not blocks: with first index 1 and a one-port block of id 100,
    // ports 1, 2 and 3 get 100, 101 and 102. The ids after the template's have to be kept for
    // them.
    return index + id - mInBlock.GetFirstIndex();
}

void GIOPModuleDefinition::FinishConstruction() {
    mInBlock.SetFirstIndex(mFixedIn.Count());
    mOutBlock.SetFirstIndex(mFixedOut.Count());
}

bool GIOPModuleDefinition::HasIndependentBlocks(const TSModul&) const {
    return false;
}

int GIOPModuleDefinition::MinInBlocks(const TSModul&) const {
    return 1;
}

int GIOPModuleDefinition::MinOutBlocks(const TSModul&) const {
    return 1;
}

int GIOPModuleDefinition::MinBlocks(const TSModul& module) const {
    const int in = mInBlock.IsEmpty() ? 0 : MinInBlocks(module);
    const int out = mOutBlock.IsEmpty() ? 0 : MinOutBlocks(module);
    return std::max({static_cast<int>(module.mNumPortGroups), in, out});
}

int GIOPModuleDefinition::MaxInBlocks(const TSModul&) const {
    return MaxBlocks(mInBlock.GetFirstIndex(), mInBlock.Count());
}

int GIOPModuleDefinition::MaxOutBlocks(const TSModul&) const {
    return MaxBlocks(mOutBlock.GetFirstIndex(), mOutBlock.Count());
}

namespace {

// Ports beyond the fixed ones on a growing side are whole blocks, and the side holds at most 40.
bool IsWholeBlocks(int ports, int firstIndex, int blockSize) {
    if (blockSize < 1) return true;
    if (ports > GIOPModuleDefinition::kMaxGrowingPorts) return false;
    // With first index 1 and size 2, 5 ports pass and 4 do not. A count at or below the fixed
    // ports passes too.
    return ports <= firstIndex || (ports - firstIndex) % blockSize == 0;
}

} // namespace

bool GIOPModuleDefinition::AcceptsStoredPortCounts(const TSModul& module, int inputs, int outputs) const {
    const int inFirst = mInBlock.GetFirstIndex(), inSize = mInBlock.Count();
    const int outFirst = mOutBlock.GetFirstIndex(), outSize = mOutBlock.Count();
    if (!IsWholeBlocks(inputs, inFirst, inSize) || !IsWholeBlocks(outputs, outFirst, outSize)) return false;
    // There is nothing to compare if the sides grow independently, if one has no block or if one
    // has no ports.
    if (HasIndependentBlocks(module) || inSize < 1 || outSize < 1 || inputs <= 0 || outputs <= 0) return true;
    return BlockCount(inputs, inFirst, inSize) == BlockCount(outputs, outFirst, outSize);
}

int GIOPModuleDefinition::MaxBlockCount(const TSModul& module) const {
    // A side without a block gives the port limit, so that the growing side decides the minimum.
    const int in = mInBlock.IsEmpty() ? kMaxGrowingPorts : MaxInBlocks(module);
    const int out = mOutBlock.IsEmpty() ? kMaxGrowingPorts : MaxOutBlocks(module);
    return std::min(in, out);
}

bool GIOPModuleDefinition::HasRoomForJointBlock(const TSModul& module) const {
    // Joint sides hold equally many blocks, so the inputs speak for both; the outputs are counted
    // only if the inputs do not grow.
    const int blocks =
        !mInBlock.IsEmpty()    ? BlockCount(module.mNumInPorts, mInBlock.GetFirstIndex(), mInBlock.Count())
        : !mOutBlock.IsEmpty() ? BlockCount(module.mNumOutPorts, mOutBlock.GetFirstIndex(), mOutBlock.Count())
                               : 0;
    return mInBlock.Count() + module.mNumInPorts <= kMaxGrowingPorts &&
           mOutBlock.Count() + module.mNumOutPorts <= kMaxGrowingPorts && blocks < MaxBlockCount(module);
}

bool GIOPModuleDefinition::CanAddInBlock(const TSModul& module, int kind) const {
    if (!HasGrowingInputs()) return false;
    const bool room = HasIndependentBlocks(module)
                          ? mInBlock.Count() + module.mNumInPorts <= kMaxGrowingPorts &&
                                BlockCount(module.mNumInPorts, mInBlock.GetFirstIndex(), mInBlock.Count()) <
                                    MaxInBlocks(module)
                          : HasRoomForJointBlock(module);
    if (!room) return false;
    if (kind != kAudioWire) return true;
    // An audio wire needs a template port that can take audio.
    for (int j = 0; j < mInBlock.Count(); ++j) {
        // A variable port can take audio unless it follows the module and the module is an event
        // one; any other port goes by its own kind.
        const IPDefinition& port = mInBlock.At(j);
        if (port.IsVariable() ? !port.FollowsModuleKind() || !module.IsEvent() : IsAudioKind(port.GetKind()))
            return true;
    }
    return false;
}

bool GIOPModuleDefinition::CanAddOutBlock(const TSModul& module, int kind) const {
    if (!HasGrowingOutputs()) return false;
    const bool room = HasIndependentBlocks(module)
                          ? mOutBlock.Count() + module.mNumOutPorts <= kMaxGrowingPorts &&
                                BlockCount(module.mNumOutPorts, mOutBlock.GetFirstIndex(),
                                           mOutBlock.Count()) < MaxOutBlocks(module)
                          : HasRoomForJointBlock(module);
    if (!room) return false;
    // The mirror of the input side, which tests audio wires: here event wires are tested, and any
    // other kind needs only the room.
    if (kind != kEventWire) return true;
    // An event wire needs a template port that can produce events.
    for (int j = 0; j < mOutBlock.Count(); ++j) {
        const OPDefinition& port = mOutBlock.At(j);
        if (port.IsVariable() ? !port.FollowsModuleKind() || !module.IsAudio() : IsEventKind(port.GetKind()))
            return true;
    }
    return false;
}

namespace {

// Whether a port of group k of a side (fixed count F, block size B) is in use; ports the module
// does not have are free.
template <class Port, class Used>
bool GroupHasUsedPort(Port* const* ports, int count, int firstIndex, int blockSize, int k, Used used) {
    if (ports == nullptr || k < 0) return false;
    const int first = firstIndex + k * blockSize;
    // The test against count lets a group lie partly or wholly past the module's ports.
    for (int i = first; i < first + blockSize && i < count; ++i)
        if (ports[i] != nullptr && used(*ports[i])) return true;
    return false;
}

} // namespace

bool GIOPModuleDefinition::IsInBlockUnconnected(const TSModul& module, int k) const {
    return !GroupHasUsedPort(module.mppInPort, module.mNumInPorts, mInBlock.GetFirstIndex(), mInBlock.Count(),
                             k, [](const TInPort& input) { return input.mpSource != nullptr; });
}

bool GIOPModuleDefinition::IsOutBlockUnconnected(const TSModul& module, int k) const {
    return !GroupHasUsedPort(module.mppOutPort, module.mNumOutPorts, mOutBlock.GetFirstIndex(),
                             mOutBlock.Count(), k,
                             [](const TOutPort& output) { return output.GetNumConnections() > 0; });
}

bool GIOPModuleDefinition::IsBlockUnused(const TSModul& module, int k) const {
    // A side without a block has size 0, so no port is looked at and it counts as unconnected; the
    // other side then decides.
    return IsInBlockUnconnected(module, k) && IsOutBlockUnconnected(module, k);
}
