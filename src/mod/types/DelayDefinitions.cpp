/*
 * Sets up the ports of the Single Delay, Diffuser Delay and Iteration modules and derives, from a
 * module's current port kinds and settings, the slot of its ports and the entry counts of its
 * memory. The port-changed methods store either a small entry number or an event id in a port's
 * mSlot. The size methods write the counts, and the count-changed methods compare the stored
 * counts with freshly derived ones through the same helpers, so both sides follow one rule. Slots
 * and counts rest on the same conditions, so a change to one usually needs the matching change in
 * the other.
 */
#include "DelayDefinitions.h"

#include "DelayLine.h"
#include "PortKind.h"
#include "TInPort.h"
#include "TModuleMem.h"
#include "TOutPort.h"
#include "TSModul.h"

namespace MODDEFS {

namespace {

constexpr std::int32_t kDelayTimeId = 60;
constexpr std::int32_t kDelayInId = 61;
constexpr std::int32_t kDiffusionId = 62;
constexpr int kDelayOutSlot = 4;

TInPort* InputAt(TSModul& module, int index) {
    return index >= 0 && index < module.mNumInPorts ? module.mppInPort[index] : nullptr;
}

// "Dly" (input 0) carries audio.
bool IsTimeAudio(const TSModul& module) {
    return module.mNumInPorts > 0 && IsAudioKind(module.mppInPort[0]->mKind);
}

void SetOutputSlots(TSModul& module, int index, int slot) {
    if (index >= 0 && index < module.mNumOutPorts) module.mppOutPort[index]->mSlot = slot;
}

struct Sizes {
    int inputs;
    int outputs;
};

// Only audio inputs take an entry, because event inputs are addressed by id. An audio module with
// an audio "Dly" counts 1 + 1 = 2 inputs, and an event module with an event "Dly" counts 0.
Sizes SingleDelaySizes(const TSModul& module) {
    return {(module.IsAudio() ? 1 : 0) + (IsTimeAudio(module) ? 1 : 0), module.IsAudio() ? 13 : 20};
}

Sizes DiffuserSizes(const TSModul& module) {
    return {IsTimeAudio(module) ? 2 : 1, 14};
}

// Both counts depend on the module's state, so without a module the sizes in mem stay as they
// were.
void WriteSizes(TModuleMem& mem, Sizes (*sizes)(const TSModul&)) {
    if (mem.mpModule == nullptr) return;
    const Sizes s = sizes(*mem.mpModule);
    mem.mNumInputs = s.inputs;
    mem.mNumOut = s.outputs;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Single Delay

DelayDef::DelayDef() : ModuleDefinition((MT_SingleDelay)) {
    AddFixedIn(0, true, false);
    AddFixedIn(1, true, true);
    AddFixedOut(0, true, true);
}

std::int32_t DelayDef::GetInPortEventId(int index) const {
    return index == 0 ? kDelayTimeId : index == 1 ? kDelayInId : 0;
}

// Audio slots are packed from 0. In an audio module input 1 takes slot 0 and an audio "Dly" slot
// 1; in an event module input 1 uses its id, so "Dly" must drop to slot 0 to stay within the
// single input counted.
void DelayDef::OnInPortChanged(TSModul& module, int index) const {
    TInPort* input = InputAt(module, index);
    if (input == nullptr) return;
    if (index == 0)
        input->mSlot = IsEventKind(input->mKind) ? kDelayTimeId : module.IsAudio() ? 1 : 0;
    else if (index == 1)
        input->mSlot = module.IsAudio() ? 0 : kDelayInId;
}

void DelayDef::OnOutPortChanged(TSModul& module, int index) const {
    SetOutputSlots(module, index, module.IsAudio() ? kDelayOutSlot : 0);
}

void DelayDef::SetMemorySizes(TModuleMem& mem) const {
    WriteSizes(mem, SingleDelaySizes);
}

// Without memory there is no stored count to be out of date, so the answer is false.
bool DelayDef::InputCountChanged(const TSModul& module) const {
    return module.mpMem != nullptr && module.mpMem->mNumInputs != SingleDelaySizes(module).inputs;
}

bool DelayDef::OutputCountChanged(const TSModul& module) const {
    return module.mpMem != nullptr && module.mpMem->mNumOut != SingleDelaySizes(module).outputs;
}

// ---------------------------------------------------------------------------------------------
// Diffuser Delay

DelayAllPassDef::DelayAllPassDef() : ModuleDefinition((MT_DiffuserDelay)) {
    AddFixedIn(0, true, false);
    AddFixedIn(1, false, false);
    AddFixedIn(2, false, false);
    AddFixedOut(0, false, false);
}

std::int32_t DelayAllPassDef::GetInPortEventId(int index) const {
    return index == 0 ? kDelayTimeId : index == 1 ? kDiffusionId : 0;
}

// Input 2 keeps slot 0 whatever kind "Dly" has, so "Dly" can switch between slot 1 and its event
// id without moving it.
void DelayAllPassDef::OnInPortChanged(TSModul& module, int index) const {
    TInPort* input = InputAt(module, index);
    if (input == nullptr) return;
    if (index == 0)
        input->mSlot = IsEventKind(input->mKind) ? kDelayTimeId : 1;
    else if (index == 1)
        input->mSlot = kDiffusionId;
    else if (index == 2)
        input->mSlot = 0;
}

void DelayAllPassDef::OnOutPortChanged(TSModul& module, int index) const {
    SetOutputSlots(module, index, kDelayOutSlot);
}

void DelayAllPassDef::SetMemorySizes(TModuleMem& mem) const {
    WriteSizes(mem, DiffuserSizes);
}

bool DelayAllPassDef::InputCountChanged(const TSModul& module) const {
    return module.mpMem != nullptr && module.mpMem->mNumInputs != DiffuserSizes(module).inputs;
}

bool DelayAllPassDef::OutputCountChanged(const TSModul& module) const {
    return module.mpMem != nullptr && module.mpMem->mNumOut != DiffuserSizes(module).outputs;
}

// ---------------------------------------------------------------------------------------------
// Iteration

namespace {

constexpr std::int32_t kIterationInId = 362;
constexpr std::int32_t kIterationLimitedInId = 375;

int IterationOutputs(const TSModul& module) {
    return module.GetLimSpeed() ? 6 : 1;
}

} // namespace

IterationDef::IterationDef() : ModuleDefinition((MT_Iteration)) {
    for (int k = 0; k < 4; ++k)
        AddFixedIn(k, false, false);
    AddFixedOut(0, false, false);
}

// GetLimSpeed() selects both this id and the output count, so when it changes, the slot and the
// memory sizes stay stale until this method and SetMemorySizes run again.
void IterationDef::OnInPortChanged(TSModul& module, int index) const {
    if (index != 0) return;
    if (TInPort* input = InputAt(module, 0))
        input->mSlot = module.GetLimSpeed() ? kIterationLimitedInId : kIterationInId;
}

// Only the output count depends on the setting; mNumInputs is left untouched.
void IterationDef::SetMemorySizes(TModuleMem& mem) const {
    if (mem.mpModule != nullptr) mem.mNumOut = IterationOutputs(*mem.mpModule);
}

bool IterationDef::OutputCountChanged(const TSModul& module) const {
    return module.mpMem != nullptr && module.mpMem->mNumOut != IterationOutputs(module);
}

} // namespace MODDEFS
