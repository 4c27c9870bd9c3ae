// The links of modules and ports to the module definitions: everything that asks a type's
// definition goes through this file. No module type has a definition yet: each answer below is
// the one for a type without a definition (no growing side, no variable port, ports from the type
// data alone).
#include "ModuleDefinitionRegistry.h"
#include "TInPort.h"
#include "TOutPort.h"
#include "TSModul.h"

const ModuleDefinition* TSModul::GetDefinition() const
{
    return ModuleDefinitionRegistry::Get().GetDefinition(mType);
}

bool TSModul::HasVariableSignalKind() const
{
    return false;
}

bool TSModul::HasGrowingInputs() const
{
    return false;
}

bool TSModul::HasGrowingOutputs() const
{
    return false;
}

void TSModul::InitDefinitionDefaults()
{
}

const IPDefinition* TInPort::GetDefinition() const
{
    return nullptr;
}

const TOutPortData* TOutPort::GetPortData() const
{
    const TModDat* data = mpMod->GetModDat();
    return data != nullptr ? data->outPorts->At(GetIndex()) : nullptr;
}

const TInPortData* TInPort::GetPortData() const
{
    const TModDat* data = mpMod->GetModDat();
    return data != nullptr ? data->inPorts->At(GetIndex()) : nullptr;
}

bool TInPort::IsVariableKind() const
{
    return false;
}

void TInPort::InitFromDefinition(const IPDefinition& definition)
{
    (void)definition;
}

const OPDefinition* TOutPort::GetDefinition() const
{
    return nullptr;
}

bool TOutPort::IsVariableKind() const
{
    return false;
}

void TOutPort::InitFromDefinition(const OPDefinition& definition)
{
    (void)definition;
}
