#include "RoutingDefinitions.h"

#include "PortKind.h"
#include "RoutingRoutines.h"
#include "TInPort.h"
#include "TModuleMem.h"
#include "TOutPort.h"
#include "TSModul.h"

#include <cstdint>

namespace MODDEFS {

namespace {

constexpr int kSineCurve = 1;
constexpr int kNoCurve = 3;

bool IsNone(const TSModul& module) {
    return module.GetMode() == kNoCurve;
}

// Sets the mode bits and clears or keeps Wrap without choosing routines anew: the module has none
// yet.
void SetDefaultMode(TSModul& module, int mode, bool clearWrap) {
    std::uint8_t flags = module.mFlags1;
    if (clearWrap) flags = static_cast<std::uint8_t>(flags & ~TSModul::kF1Variant);
    module.mFlags1 = static_cast<std::uint8_t>((flags & ~TSModul::kF1ModeMask) | mode);
}

void SetOutputSlot(TSModul& module, int index, int slot) {
    if (index >= 0 && index < module.mNumOutPorts) module.mppOutPort[index]->mSlot = slot;
}

// Growing ports of a side with blocks of `size` past `first` fixed ports.
int Groups(int ports, int first, int size) {
    return GIOPModuleDefinition::BlockCount(ports, first, size);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// RoutingDefinition

void RoutingDefinition::SetMemorySizes(TModuleMem& mem) const {
    if (mem.mpModule == nullptr) return;
    const RoutingMemorySizes sizes = MemorySizes(*mem.mpModule);
    mem.mNumInputs = sizes.inputs;
    mem.mNumOut = sizes.outputs;
}

bool RoutingDefinition::InputCountChanged(const TSModul& module) const {
    return module.mpMem != nullptr && module.mpMem->mNumInputs != MemorySizes(module).inputs;
}

bool RoutingDefinition::OutputCountChanged(const TSModul& module) const {
    return module.mpMem != nullptr && module.mpMem->mNumOut != MemorySizes(module).outputs;
}

bool RoutingDefinition::AcceptsStoredPortCounts(const TSModul& module, int inputs, int outputs) const {
    if (!GIOPModuleDefinition::AcceptsStoredPortCounts(module, inputs, outputs)) return false;
    return Groups(inputs, mInBlock.GetFirstIndex(), mInBlock.Count()) <= mMaxBlocks &&
           Groups(outputs, mOutBlock.GetFirstIndex(), mOutBlock.Count()) <= mMaxBlocks;
}

std::int32_t RoutingDefinition::GetInPortEventId(int index) const {
    if (index < 0 || index >= mIdCount) return 0;
    return GetInPortDefinition(0).GetEventId() + index;
}

// ---------------------------------------------------------------------------------------------
// Stereo Pan and Crossfade: an audio module has one input and one output value per port; an event
// module keeps its inputs' values among the outputs.

namespace {

RoutingMemorySizes FadeSizes(const TSModul& module) {
    if (module.IsAudio()) return {module.mNumInPorts, module.mNumOutPorts};
    return {0, module.mNumOutPorts + module.mNumInPorts};
}

} // namespace

AudioStereoPanDef::AudioStereoPanDef() : RoutingDefinition((MT_StereoPan)) {
    AddFixedIn(0, true, true);
    FinishConstruction();
    AddInBlockPort(1, true, true);
    AddOutBlockPort(0, true, true);
    AddOutBlockPort(1, true, true);
    SetLimits(kMaxFadeChannels, kMaxFadeChannels + 1);
}

void AudioStereoPanDef::InitModuleDefaults(TSModul& module) const {
    SetDefaultMode(module, kSineCurve, false);
}

void AudioStereoPanDef::OnOutPortChanged(TSModul& module, int index) const {
    SetOutputSlot(module, index, module.IsAudio() ? index : 3 * (index / 2) + 1 + index % 2);
}

RoutingMemorySizes AudioStereoPanDef::MemorySizes(const TSModul& module) const {
    return FadeSizes(module);
}

AudioXFadeDef::AudioXFadeDef() : RoutingDefinition((MT_Crossfade)) {
    AddFixedIn(0, true, true);
    FinishConstruction();
    AddInBlockPort(1, true, true);
    AddInBlockPort(2, true, true);
    AddOutBlockPort(0, true, true);
    SetLimits(kMaxFadeChannels, 2 * kMaxFadeChannels + 1);
}

void AudioXFadeDef::InitModuleDefaults(TSModul& module) const {
    SetDefaultMode(module, kSineCurve, false);
}

void AudioXFadeDef::OnOutPortChanged(TSModul& module, int index) const {
    SetOutputSlot(module, index, module.IsAudio() ? index : 3 * index + 1);
}

RoutingMemorySizes AudioXFadeDef::MemorySizes(const TSModul& module) const {
    return FadeSizes(module);
}

// ---------------------------------------------------------------------------------------------
// Selector and Distributor: a new one starts with the Linear curve and without Wrap. An event
// module keeps the pair of neighbours and its gains (3 values) unless the curve is None.

namespace {

constexpr int kLinearCurve = 0;

int CurveValues(const TSModul& module) {
    return IsNone(module) ? 0 : 3;
}

} // namespace

RelayManyOneDef::RelayManyOneDef() : RoutingDefinition((MT_Selector)) {
    AddFixedIn(0, true, true);
    AddFixedOut(0, true, true);
    FinishConstruction();
    AddInBlockPort(1, true, true);
    SetLimits(kMaxRoutePositions, kMaxRoutePositions + 1);
}

void RelayManyOneDef::InitModuleDefaults(TSModul& module) const {
    SetDefaultMode(module, kLinearCurve, true);
}

RoutingMemorySizes RelayManyOneDef::MemorySizes(const TSModul& module) const {
    if (module.IsAudio()) return {module.mNumInPorts, module.mNumOutPorts};
    return {0, module.mNumOutPorts + module.mNumInPorts + CurveValues(module)};
}

RelayOneManyDef::RelayOneManyDef() : RoutingDefinition((MT_Distributor)) {
    AddFixedIn(0, true, true);
    AddFixedIn(1, true, true);
    FinishConstruction();
    AddOutBlockPort(0, true, true);
    SetLimits(kMaxRoutePositions, 2);
}

void RelayOneManyDef::InitModuleDefaults(TSModul& module) const {
    SetDefaultMode(module, kLinearCurve, true);
}

void RelayOneManyDef::OnOutPortChanged(TSModul& module, int index) const {
    // Before the outputs: the index (None) or the pair (a curve), and in an event module the values
    // of "Pos" and "In" and the gains.
    const int first = module.IsAudio() ? (IsNone(module) ? 1 : 2) : (IsNone(module) ? 2 : 5);
    SetOutputSlot(module, index, index + first);
}

RoutingMemorySizes RelayOneManyDef::MemorySizes(const TSModul& module) const {
    if (module.IsAudio()) return {module.mNumInPorts, module.mNumOutPorts + (IsNone(module) ? 1 : 2)};
    return {0, module.mNumOutPorts + 2 + CurveValues(module)};
}

// ---------------------------------------------------------------------------------------------
// Routers and relay. A new router with Pos starts without Wrap and keeps its mode bits (it does not
// read them).

namespace {

// One input value for the control (Pos or Ctl) while it carries audio.
int ControlInputs(const TSModul& module) {
    return module.mNumInPorts > 0 && IsAudioKind(module.mppInPort[0]->mKind) ? 1 : 0;
}

void ClearWrap(TSModul& module) {
    SetDefaultMode(module, module.GetMode(), true);
}

} // namespace

RouterManyOneDef::RouterManyOneDef() : RoutingDefinition((MT_RouterMTo1)) {
    AddFixedIn(0, true, true);
    AddFixedOut(0, false, false);
    FinishConstruction();
    AddInBlockPort(1, false, false);
    SetLimits(kMaxRoutePositions, kMaxRoutePositions + 1);
}

void RouterManyOneDef::InitModuleDefaults(TSModul& module) const {
    ClearWrap(module);
}

RoutingMemorySizes RouterManyOneDef::MemorySizes(const TSModul& module) const {
    return {ControlInputs(module), module.mNumInPorts + 2};
}

RouterOneManyDef::RouterOneManyDef() : RoutingDefinition((MT_Router1ToM)) {
    AddFixedIn(0, true, true);
    AddFixedIn(1, false, false);
    FinishConstruction();
    AddOutBlockPort(0, false, false);
    SetLimits(kMaxRoutePositions, 2);
}

void RouterOneManyDef::InitModuleDefaults(TSModul& module) const {
    ClearWrap(module);
}

void RouterOneManyDef::OnOutPortChanged(TSModul& module, int index) const {
    SetOutputSlot(module, index, index + 1);
}

RoutingMemorySizes RouterOneManyDef::MemorySizes(const TSModul& module) const {
    return {ControlInputs(module), module.mNumOutPorts + 1};
}

Relay21Def::Relay21Def() : RoutingDefinition((MT_Relay)) {
    AddFixedIn(0, true, true);
    AddFixedOut(0, true, true);
    FinishConstruction();
    AddInBlockPort(1, true, true);
    SetLimits(2, 3);
}

RoutingMemorySizes Relay21Def::MemorySizes(const TSModul& module) const {
    if (module.IsAudio()) return {module.mNumInPorts, 1};
    return {0, module.mNumInPorts + 1};
}

Router21Def::Router21Def() : RoutingDefinition((MT_Router)) {
    AddFixedIn(0, true, true);
    AddFixedOut(0, false, false);
    FinishConstruction();
    AddInBlockPort(1, false, false);
    SetLimits(2, 3);
}

RoutingMemorySizes Router21Def::MemorySizes(const TSModul& module) const {
    return {ControlInputs(module), 2};
}

} // namespace MODDEFS
