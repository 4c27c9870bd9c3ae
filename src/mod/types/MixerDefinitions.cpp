#include "MixerDefinitions.h"

#include "TInPort.h"
#include "TModuleMem.h"
#include "TOutPort.h"
#include "TSModul.h"

namespace MODDEFS {

namespace {

TInPort* InputAt(TSModul& module, int index) {
    return index >= 0 && index < module.mNumInPorts ? module.mppInPort[index] : nullptr;
}

TOutPort* OutputAt(TSModul& module, int index) {
    return index >= 0 && index < module.mNumOutPorts ? module.mppOutPort[index] : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Mixer

MixerDef::MixerDef() : GIOPModuleDefinition((MT_Mixer)) {
    AddFixedOut(0, false, false);
    AddInBlockPort(0, false, false);
    AddInBlockPort(1, false, false);
    FinishConstruction();
}

std::int32_t MixerDef::GetInPortEventId(int index) const {
    return GetInPortDefinition(index).GetEventId() + index / 2;
}

void MixerDef::OnInPortChanged(TSModul& module, int index) const {
    if (TInPort* port = InputAt(module, index))
        port->mSlot = index % 2 == 1 ? (index - 1) / 2 : GetInPortEventId(index);
}

void MixerDef::OnOutPortChanged(TSModul& module, int index) const {
    if (TOutPort* port = OutputAt(module, index)) port->mSlot = module.mNumInPorts / 2;
}

void MixerDef::SetMemorySizes(TModuleMem& mem) const {
    if (mem.mpModule == nullptr) return;
    const int groups = mem.mpModule->mNumInPorts / 2;
    mem.mNumInputs = groups;
    mem.mNumOut = groups + 1;
}

bool MixerDef::InputCountChanged(const TSModul& module) const {
    return module.mpMem != nullptr && module.mpMem->mNumInputs != module.mNumInPorts / 2;
}

bool MixerDef::OutputCountChanged(const TSModul& module) const {
    return module.mpMem != nullptr && module.mpMem->mNumOut != module.mNumInPorts / 2 + 1;
}

// ---------------------------------------------------------------------------------------------
// Stereo Mixer

StereoMixerDef::StereoMixerDef() : GIOPModuleDefinition((MT_StereoMixer)) {
    AddFixedOut(0, false, false);
    AddFixedOut(1, false, false);
    AddInBlockPort(0, false, false);
    AddInBlockPort(1, false, false);
    AddInBlockPort(2, false, false);
    FinishConstruction();
}

std::int32_t StereoMixerDef::GetInPortEventId(int index) const {
    return GetInPortDefinition(index).GetEventId() + index / 3;
}

void StereoMixerDef::OnInPortChanged(TSModul& module, int index) const {
    if (TInPort* port = InputAt(module, index))
        port->mSlot = index % 3 == 2 ? (index - 2) / 3 : GetInPortEventId(index);
}

void StereoMixerDef::SetMemorySizes(TModuleMem& mem) const {
    if (mem.mpModule == nullptr) return;
    const int groups = mem.mpModule->mNumInPorts / 3;
    mem.mNumInputs = groups;
    mem.mNumOut = 4 * groups + 2;
}

bool StereoMixerDef::InputCountChanged(const TSModul& module) const {
    return module.mpMem != nullptr && module.mpMem->mNumInputs != module.mNumInPorts / 3;
}

bool StereoMixerDef::OutputCountChanged(const TSModul& module) const {
    return module.mpMem != nullptr && module.mpMem->mNumOut != 4 * (module.mNumInPorts / 3) + 2;
}

// ---------------------------------------------------------------------------------------------
// GIOPTest

GIOPTestDef::GIOPTestDef() : GIOPModuleDefinition((MT_GIOPTest)) {
    AddFixedIn(0, false, false);
    AddFixedIn(1, true, false);
    AddFixedIn(2, false, false);
    AddFixedOut(0, false, false);
    AddFixedOut(1, true, false);
    FinishConstruction();
    AddInBlockPort(3, true, true);
    AddInBlockPort(4, true, true);
    AddInBlockPort(5, true, false);
    AddInBlockPort(6, true, true);
    AddOutBlockPort(2, true, true);
    AddOutBlockPort(3, true, false);
    AddOutBlockPort(4, true, true);
}

} // namespace MODDEFS
