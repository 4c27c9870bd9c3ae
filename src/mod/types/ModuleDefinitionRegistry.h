// The one registry of module definitions: it holds the definition of every module type that has
// one and finds it by type id. Types without a definition get null; their modules are served by
// the type data and the general routine choosers alone.
#pragma once

#include "ModuleDefinition.h"

#include <array>
#include <memory>

class ModuleDefinitionRegistry {
public:
    // Lowest and highest type id that can have a definition.
    static constexpr int kFirstTypeId = MT_Macro;
    static constexpr int kLastTypeId = MT_VoiceSpreader;

    // Builds every definition and enters it.
    ModuleDefinitionRegistry();
    ~ModuleDefinitionRegistry();
    ModuleDefinitionRegistry(const ModuleDefinitionRegistry&) = delete;
    ModuleDefinitionRegistry& operator=(const ModuleDefinitionRegistry&) = delete;

    // The definition of the type, or null. One range test and one table read; no allocation.
    const ModuleDefinition* GetDefinition(int typeId) const;

    // The registry of the program, built on first use and kept until exit. Definitions are
    // constant once built, so any thread may read it.
    static const ModuleDefinitionRegistry& Get();

protected:
    // A registry that holds only what the derived class enters.
    struct Empty {};
    explicit ModuleDefinitionRegistry(Empty);

    // Makes a definition findable by its type id; a definition held by the registry enters itself
    // once, from the constructor. std::logic_error for a type id outside the range or one that is
    // entered already.
    void Enter(const ModuleDefinition& definition);

private:
    struct BuiltIn;
    std::unique_ptr<BuiltIn> mpBuiltIn;
    std::array<const ModuleDefinition*, kLastTypeId - kFirstTypeId + 1> mTable{};
};
