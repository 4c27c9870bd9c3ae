// Port definitions: how a module definition describes one input or output port. A port definition
// points at the port's static record in the type data and reads the record's kind and event id
// each time it is asked (it copies nothing), so a record completed after the definitions were
// built is seen as it is.
#pragma once

#include "ModuleTypeTable.h"

#include <cstdint>

class PDefinition {
public:
    // variable: the port has no fixed kind; its audio or event nature is decided when the
    // structure's signal kinds are resolved. followsModule (for a variable port): its kind is
    // switched with the module's own resolved signal kind; a variable port without it takes its
    // kind from elsewhere (the ports of macros and instruments).
    constexpr PDefinition(bool variable, bool followsModule)
        : mVariable(variable), mFollowsModule(followsModule) {}
    virtual ~PDefinition() = default;

    virtual bool IsVariable() const { return mVariable; }
    virtual bool FollowsModuleKind() const { return mFollowsModule; }

protected:
    PDefinition(const PDefinition&) = default;
    PDefinition& operator=(const PDefinition&) = default;

private:
    bool mVariable;
    bool mFollowsModule;
};

// An input port: input record k of the type.
class IPDefinition : public PDefinition {
public:
    // The record must not be null (std::invalid_argument); it must live as long as the definition.
    IPDefinition(const TInPortData* record, bool variable, bool followsModule);
    IPDefinition(const IPDefinition&) = default;
    IPDefinition& operator=(const IPDefinition&) = default;

    virtual const TInPortData* GetPortRecord() const { return mpRecord; }
    // The record's kind (0 to 3) and event id (its slot), as they stand now.
    std::int32_t GetKind() const { return mpRecord->kind; }
    std::int32_t GetEventId() const { return mpRecord->slot; }

private:
    const TInPortData* mpRecord;
};

// An output port: output record k of the type.
class OPDefinition : public PDefinition {
public:
    OPDefinition(const TOutPortData* record, bool variable, bool followsModule);
    OPDefinition(const OPDefinition&) = default;
    OPDefinition& operator=(const OPDefinition&) = default;

    virtual const TOutPortData* GetPortRecord() const { return mpRecord; }
    std::int32_t GetKind() const { return mpRecord->kind; }
    std::int32_t GetEventId() const { return mpRecord->slot; }

private:
    const TOutPortData* mpRecord;
};
