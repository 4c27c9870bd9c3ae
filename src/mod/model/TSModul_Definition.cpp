// The links of modules and ports to the module definitions: everything that asks a type's
// definition goes through this file. Types without a definition answer from their type data
// alone (no growing side, no variable port).
#include "GIOPModuleDefinition.h"
#include "ModuleDefinitionRegistry.h"
#include "TInPort.h"
#include "TOutPort.h"
#include "TSModul.h"

namespace {

// A record may leave a text null; it then becomes an empty string.
TStr TextOf(const char* text) {
    return TStr(text != nullptr ? text : "");
}

} // namespace

// Looked up by the current type on each call, so the answer follows a change of mType. Null means
// that the type has no definition, and callers have to test for it.
const ModuleDefinition* TSModul::GetDefinition() const {
    return ModuleDefinitionRegistry::Get().GetDefinition(mType);
}

bool TSModul::HasVariableSignalKind() const {
    const ModuleDefinition* definition = GetDefinition();
    return definition != nullptr && definition->HasVariableSignalKind();
}

bool TSModul::HasGrowingInputs() const {
    const ModuleDefinition* definition = GetDefinition();
    return definition != nullptr && definition->HasGrowingInputs();
}

bool TSModul::HasGrowingOutputs() const {
    const ModuleDefinition* definition = GetDefinition();
    return definition != nullptr && definition->HasGrowingOutputs();
}

void TSModul::InitDefinitionDefaults() {
    // The definition receives the module itself and can write the defaults into it.
    if (const ModuleDefinition* definition = GetDefinition()) definition->InitModuleDefaults(*this);
}

// The name sounds like a notification, but this is a query on a const module that returns the
// definition's answer. The two count methods below work the same way.
bool TSModul::EventOutputsChanged() const {
    const ModuleDefinition* definition = GetDefinition();
    return definition != nullptr && definition->EventOutputsChanged(*this);
}

bool TSModul::InputCountChanged() const {
    const ModuleDefinition* definition = GetDefinition();
    return definition != nullptr && definition->InputCountChanged(*this);
}

bool TSModul::OutputCountChanged() const {
    const ModuleDefinition* definition = GetDefinition();
    return definition != nullptr && definition->OutputCountChanged(*this);
}

// ---------------------------------------------------------------------------------------------
// Inputs

const IPDefinition* TInPort::GetDefinition() const {
    // The port must belong to a module, as mpMod is used without a check.
    const ModuleDefinition* definition = mpMod->GetDefinition();
    const int index = GetIndex();
    // The definition is asked first because the getter returns a reference and so cannot report a
    // missing entry. Both calls use the same index.
    if (definition == nullptr || !definition->HasInPortDefinition(index)) return nullptr;
    return &definition->GetInPortDefinition(index);
}

const TInPortData* TInPort::GetPortData() const {
    // The definition's record takes precedence. The type data serves ports that no definition
    // covers, and without type data the result is null.
    if (const IPDefinition* definition = GetDefinition()) return definition->GetPortRecord();
    const TModDat* data = mpMod->GetModDat();
    return data != nullptr ? data->inPorts->At(GetIndex()) : nullptr;
}

bool TInPort::IsVariableKind() const {
    const IPDefinition* definition = GetDefinition();
    return definition != nullptr && definition->IsVariable();
}

// The port should already be inserted in its module, as GrowToLeastBlocks does, because the last
// step needs its index.
void TInPort::InitFromDefinition(const IPDefinition& definition) {
    const TInPortData* record = definition.GetPortRecord();
    // The record's name is used only when SetDefaultLabel returns 0; otherwise the name stays as
    // that call left it.
    if (SetDefaultLabel() == 0) mName = TextOf(record->name);
    mInfo = TextOf(record->info);
    mKind = static_cast<PortKind>(record->kind);
    // Stands when the type has no definition or the port has no index yet. Otherwise the call
    // below can replace it, so this assignment has to come first.
    mSlot = record->slot;
    // The definition gives the slot for the port's position: its index for an audio input, the
    // id it computes (a block port's template id plus its offset) for an event input.
    if (const ModuleDefinition* owner = mpMod->GetDefinition(); owner != nullptr && GetIndex() >= 0)
        owner->OnInPortChanged(*mpMod, GetIndex());
}

// ---------------------------------------------------------------------------------------------
// Outputs

const OPDefinition* TOutPort::GetDefinition() const {
    const ModuleDefinition* definition = mpMod->GetDefinition();
    const int index = GetIndex();
    if (definition == nullptr || !definition->HasOutPortDefinition(index)) return nullptr;
    return &definition->GetOutPortDefinition(index);
}

const TOutPortData* TOutPort::GetPortData() const {
    // Same precedence as for inputs: definition first, then type data by position, else null.
    if (const OPDefinition* definition = GetDefinition()) return definition->GetPortRecord();
    const TModDat* data = mpMod->GetModDat();
    return data != nullptr ? data->outPorts->At(GetIndex()) : nullptr;
}

// A port beyond those its definition describes counts as not variable.
bool TOutPort::IsVariableKind() const {
    const OPDefinition* definition = GetDefinition();
    return definition != nullptr && definition->IsVariable();
}

void TOutPort::InitFromDefinition(const OPDefinition& definition) {
    const TOutPortData* record = definition.GetPortRecord();
    if (MakeDefaultLabel() == 0) mName = TextOf(record->name);
    mInfo = TextOf(record->info);
    mKind = static_cast<PortKind>(record->kind);
    // Unlike an input, an output does not call its owner here, so the slot stays the one in the
    // record, whatever the port's position.
    mSlot = record->slot;
}
