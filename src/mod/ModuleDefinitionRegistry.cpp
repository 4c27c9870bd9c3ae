/*
 * Keeps one definition pointer per module type id, in a table that starts at kFirstTypeId. Lookup
 * answers null for an id outside the range, whereas entering throws for such an id or for a type
 * already taken.
 */
#include "ModuleDefinitionRegistry.h"

#include <stdexcept>
#include <string>

ModuleDefinitionRegistry::ModuleDefinitionRegistry() = default;

const ModuleDefinition* ModuleDefinitionRegistry::GetDefinition(int typeId) const
{
    if (typeId < kFirstTypeId || typeId > kLastTypeId)
        return nullptr;
    return mTable[static_cast<std::size_t>(typeId - kFirstTypeId)];
}

void ModuleDefinitionRegistry::Enter(const ModuleDefinition& definition)
{
    const int id = definition.GetTypeId();
    if (id < kFirstTypeId || id > kLastTypeId)
        throw std::logic_error("no module definition can be entered for type " + std::to_string(id));
    const ModuleDefinition*& slot = mTable[static_cast<std::size_t>(id - kFirstTypeId)];
    if (slot != nullptr)
        throw std::logic_error("type " + std::to_string(id) + " has a module definition already");
    // Only the address is kept, so the definition must outlive its use through the registry.
    slot = &definition;
}

const ModuleDefinitionRegistry& ModuleDefinitionRegistry::Get()
{
    // Built on first use rather than among the static initialisers, so that it never depends on
    // their order.
    static const ModuleDefinitionRegistry registry;
    // Handed out as const, so callers can look up but not enter.
    return registry;
}
