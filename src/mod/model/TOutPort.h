// TOutPort: one output of a module. It keeps the inputs wired to it (at most 40) with the wire of
// each connection, its signal kind and slot in the module's voice memory, its name and info text
// and its flags. It is stored in the module-tree files as a framed "KOutPort" record.
#pragma once

#include "ModuleTypeTable.h"
#include "PortKind.h"
#include "RoutineTypes.h"
#include "TStr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class OPDefinition;
class PortView;
class StructureView;
class TInOut;
class TInPort;
class TSModul;
class Wire;

class TOutPort {
public:
    enum Flags : uint32_t {
        kMuted = 1u << 0,
        kDefaultName = 1u << 1,
        kDefaultInfo = 1u << 2,
        kDisabled = 1u << 3, // never kept in a file
    };

    // The most connections of one output.
    static constexpr int kMaxConnections = 40;
    static constexpr const char* kClassTag = "KOutPort";
    static constexpr int32_t kRecordVersion = 1;

    // No connection, kind 0, slot -1, texts empty, no flag.
    explicit TOutPort(TSModul* module);
    TOutPort(const TOutPort&) = delete;
    TOutPort& operator=(const TOutPort&) = delete;
    // Disconnects every connected input.
    virtual ~TOutPort();

    // As for inputs, from the output records of the type data.
    void InitFromPortData(const TOutPortData* record);
    void InitFromDefinition(const OPDefinition& definition);
    // Distributor, Router 1->M and Crossfade outputs are named by their index; 1 when named.
    int MakeDefaultLabel();

    // Appends the pair; false with message 20015 when the output holds 40 connections. An Audio In
    // output tells the main controller that its device channel is in use.
    bool AddConnection(TInPort* input, Wire* wire);
    // Removes the first entry of the input, keeping the order of the others. An Audio In output
    // left without connections frees its device channel.
    void RemoveConnection(TInPort* input);
    bool IsFull() const { return mNumConnections >= kMaxConnections; }
    int GetNumConnections() const { return mNumConnections; }
    TInPort* GetConnection(int i) const { return i >= 0 && i < mNumConnections ? mppInPort[i] : nullptr; }
    // Whether the input is among this output's connections.
    bool IsConnectedTo(const TInPort* input) const {
        for (int i = 0; i < mNumConnections; ++i)
            if (mppInPort[i] == input) return true;
        return false;
    }
    Wire* GetWire(int i) const { return i >= 0 && i < mNumConnections ? mppWire[i] : nullptr; }

    // ConnectFrom of the input without its polyphony check; 1 when refused, else 0.
    int ConnectTo(TInPort* input);
    bool CanConnectTo(const TInPort* input) const;

    // TInPort::CollectTargets of every connected input, in order.
    void CollectTargets(std::vector<TInPort*>& list, std::size_t capacity) const;
    // Marks every input that consumes this output's signal changed.
    void MarkTargetsChanged();

    void Mute();
    void Unmute();
    bool IsMuted() const { return (mFlags & kMuted) != 0; }
    bool IsDisabled() const { return (mFlags & kDisabled) != 0; }
    void SetDisabled() { mFlags |= kDisabled; }
    void ClearDisabled() { mFlags &= ~kDisabled; }
    void SetName(const TStr& name);
    void SetInfo(const TStr& info);
    // Kind 1 -> 0 and 3 -> 2 for outputs of an In terminal or a structure (the Out terminal behind
    // a structure output follows); SetPolyKind the reverse for outputs of a macro or of an In
    // terminal inside a macro.
    void SetMonoKind();
    void SetPolyKind();

    int GetIndex() const;
    // For an output of a macro or instrument: the child index of the Out terminal that stands for
    // it; -1 when none.
    int GetTerminalChildIndex() const;
    const OPDefinition* GetDefinition() const;
    const TOutPortData* GetPortData() const;
    bool IsVariableKind() const;
    // As for inputs: the definition marks the port variable.
    bool HasDefinitionFlag() const { return IsVariableKind(); }
    // A variable definition port or a port of a macro or an instrument.
    bool FollowsConnection() const;
    // For ports that follow the connection: the resolved signal kind of the module, or of the Out
    // terminal behind a structure output; for other ports the port's kind.
    bool IsEvent() const;
    bool IsAudio() const;
    // A connected input resolves to an event or has a fixed event kind.
    bool FeedsEvents() const;
    // Makes this output's view in the structure view, placed by the module's input and output
    // counts, and keeps it.
    void CreateView(StructureView& view);

    // --- Run-time connection ---

    // The index of this output's event connection list in the module's voice memory: by the
    // definition when the module has one, else the slot.
    int EventListIndex() const;
    // Registers (routine, target) in the module's voice memory; 1 when added, 0 for a null routine
    // or target, a module without memory, or a pair already present.
    int AddEventTarget(EventRoutine routine, TModuleMem* target);
    // False when the output is muted or disabled; else the module's activation (and, for a macro
    // or instrument, the matching Out terminal's).
    int PropagateActivation(bool probe);
    bool HasActiveConsumer() const;

    // --- Voice spreaders ---

    // Where a Voice Spreader goes on the way to an input: between `output` and `input`, which that
    // output feeds. Both null: nowhere.
    struct InsertPoint {
        TOutPort* output = nullptr;
        TInPort* input = nullptr;
    };
    // The most inputs that one path from an output to a consumer passes.
    static constexpr int kMaxPathLength = 40;

    // The maintenance of one output in the processing update: a mono output that reaches
    // polyphonic inputs of a polyphonic instrument feeds them through Voice Spreaders (inserted,
    // or one that sits at the same place reused); a polyphonic output dissolves the spreaders it
    // feeds. Nothing for a muted or disabled output; the output of a spreader is checked instead.
    void UpdateConnections();
    // The maintenance of a Voice Spreader's output: the spreader gives its consumers back to its
    // source when it has none, cannot resolve it, or feeds only mono consumers, and then becomes an
    // inactivity candidate (the update deletes it once it is inactive and unconnected).
    void CheckVoiceSpreader();
    // Depth-first search from this output to the target input through structures, selected
    // Switches, Out terminals and Send/Receive pairs. The path is recorded: inputs[k] is passed on
    // the way, outputs[k] is the output reached after inputs[k]; the last input is the target.
    // 1 found, 0 not found, -1 when a path would pass more than `limit` inputs (the search stops).
    int FindPath(const TInPort* target, std::vector<TInPort*>& inputs, std::vector<TOutPort*>& outputs,
                 int limit) const;
    // Where a spreader goes to feed the target (see the source); nowhere when the path is not found
    // or no input on it takes polyphony. A path longer than kMaxPathLength shows message 20038.
    InsertPoint FindInsertPoint(TInPort* target);
    // Makes a Voice Spreader in the structure of this output's module and routes the input through
    // it; null for no input, an input of an inactivity candidate, or a full structure.
    TSModul* InsertVoiceSpreader(TInPort* input);

    // The "KOutPort" record.
    void Write(TInOut& out);
    // A damaged record throws message 20003.
    void Read(TInOut& in);

    TSModul* mpMod;
    PortView* mpView = nullptr;
    Wire* mppWire[kMaxConnections] = {};
    int32_t mNumConnections = 0;
    TInPort* mppInPort[kMaxConnections] = {};
    PortKind mKind = PK_MonoAudio;
    int32_t mSlot = -1;
    TStr mName;
    TStr mInfo;
    uint32_t mFlags = 0;

private:
    friend class TInPort;
};
