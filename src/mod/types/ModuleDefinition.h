// ModuleDefinition: what a module type needs beyond its static type data: which of the type's
// port records make up a module's fixed ports, how the kinds of its ports follow the module's
// resolved signal kind, how large its voice memory must be, and for some types which routines
// serve a module. One definition exists per type that has one, held by the registry; a module
// never owns its definition. Definitions are constant once built: every per-module state lives in
// the module and is read or written through the arguments.
#pragma once

#include "ModuleTypeId.h"
#include "PBlockDefinition.h"
#include "RoutineTypes.h"

#include <cstdint>

class TInPort;
class TSModul;

class ModuleDefinition {
public:
    // Empty port lists (first indexes 0) for the type.
    explicit ModuleDefinition(ModuleTypeId typeId);
    virtual ~ModuleDefinition();

    ModuleDefinition(const ModuleDefinition&) = delete;
    ModuleDefinition& operator=(const ModuleDefinition&) = delete;

    // Once per new module, after its ports exist and its type parameters are set: default mode
    // bits. Nothing in the base.
    virtual void InitModuleDefaults(TSModul& module) const;
    // After a mode change (which 0: the mode bits; which 1: the variant bit): true makes the module
    // mark its polyphonic event inputs changed and rebuild its processing. Base: which is 0 or 1.
    virtual bool AcceptsMode(const TSModul& module, int which) const;
    // True: the module's signal kind is resolved from its connections.
    virtual bool HasVariableSignalKind() const;
    virtual bool HasGrowingInputs() const;
    virtual bool HasGrowingOutputs() const;
    // The definition of a port by its index on the module; std::out_of_range when there is none.
    virtual const IPDefinition& GetInPortDefinition(int index) const;
    virtual const OPDefinition& GetOutPortDefinition(int index) const;
    // The id under which the event routine of an event input is chosen. Base: the record's event
    // id.
    virtual std::int32_t GetInPortEventId(int index) const;
    // After an input's kind changed: sets its slot (base: the index for an audio kind, the event
    // id for an event kind).
    virtual void OnInPortChanged(TSModul& module, int index) const;
    // After an output's kind changed. Nothing in the base; overrides set the output's slot.
    virtual void OnOutPortChanged(TSModul& module, int index) const;
    // A reserved hook of a port; nothing in the base, and no definition overrides it.
    virtual void ReservedPortHook(TSModul& module, int index) const;
    ModuleTypeId GetTypeId() const { return mTypeId; }
    // The outputs a voice memory serves: 1 when its module is an audio module, else the number of
    // fixed outputs (also for a memory without module).
    virtual int QueryOutputs(const TModuleMem& mem) const;
    // Writes the voice memory's input and output counts when its layout is set. Nothing in the
    // base; overrides do nothing for a memory without module.
    virtual void SetMemorySizes(TModuleMem& mem) const;
    // The position of output `index` among the event outputs, by the kinds of the port records (not
    // the ports' current kinds); -1 when that output's record is not of an event kind.
    virtual int CountPortsOfKind(int index) const;
    // Whether output `index` has an event connection list on a module that is (audioModule) or is
    // not an audio module: an output whose kind follows the module (a variable port of a module of
    // variable signal kind) has one whenever the module is not an audio module, and every output
    // whose record is of an event kind has one.
    bool IsEventOutput(int index, bool audioModule) const;
    // The event connection list of output `index`: its position among the event outputs of the
    // module as IsEventOutput sees them for the module's current kind; -1 for an audio output or
    // an index without definition.
    int EventListOf(const TSModul& module, int index) const;
    // The number of event connection lists of the module: its event outputs (the fixed ones, and
    // the module's ports of a growing block).
    int CountEventLists(const TSModul& module) const;
    // Whether the module's voice memory no longer has the sizes that its current state calls
    // for: the number of event connection lists, the input count, the output value count.
    // A module without voice memory has nothing to rebuild: false.
    virtual bool EventOutputsChanged(const TSModul& module) const;
    // Whether a stored module record may give the module these port counts (checked before the
    // port records are read; a refused record is a damaged file). Base: true.
    virtual bool AcceptsStoredPortCounts(const TSModul& module, int inputs, int outputs) const;
    virtual bool InputCountChanged(const TSModul& module) const;
    virtual bool OutputCountChanged(const TSModul& module) const;
    // After the module's signal kind was resolved (toAudio: it is an audio module): switches every
    // variable port that follows the module; true when any port changed.
    virtual bool UpdatePortStates(TSModul& module, bool toAudio) const;
    virtual bool SetInPortState(TSModul& module, bool toAudio, int index) const;
    virtual bool SetOutPortState(TSModul& module, bool toAudio, int index) const;

    const IPBlockDefinition& GetFixedInputs() const { return mFixedIn; }
    const OPBlockDefinition& GetFixedOutputs() const { return mFixedOut; }

    // Whether GetInPortDefinition / GetOutPortDefinition has an answer for the index.
    bool HasInPortDefinition(int index) const;
    bool HasOutPortDefinition(int index) const;

protected:
    // Input (output) record k of the type's static data; std::out_of_range when the type has no
    // such record.
    const TInPortData* InRecord(int k) const;
    const TOutPortData* OutRecord(int k) const;
    // Appends a fixed port made from record k of the type's data.
    void AddFixedIn(int k, bool variable, bool followsModule);
    void AddFixedOut(int k, bool variable, bool followsModule);
    // Replaces an inherited fixed port.
    void ReplaceFixedIn(int index, const IPDefinition& definition) { mFixedIn.Replace(index, definition); }
    void ReplaceFixedOut(int index, const OPDefinition& definition) { mFixedOut.Replace(index, definition); }

    IPBlockDefinition mFixedIn;
    OPBlockDefinition mFixedOut;

private:
    ModuleTypeId mTypeId;
};

// The voice memory and the event registrations as the definitions see them. They belong to the
// voice memory; until it exists no module has one, and these answer as for a module without one.
namespace ModuleDefinitionLinks {
// Number of event connection lists of the memory.
int EventListCount(const TModuleMem& mem);
// Whether the memory has a table of event connection counts.
bool HasEventListLengths(const TModuleMem& mem);
// Drops the connections of list `list` (its count becomes 0).
void ClearEventList(TModuleMem& mem, int list);
// Withdraws the input's registered event routine from its source's connection list.
void WithdrawEventRoutine(TInPort& input);
} // namespace ModuleDefinitionLinks
