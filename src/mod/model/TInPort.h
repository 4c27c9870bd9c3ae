// TInPort: one input of a module. It holds the wire that feeds it (at most one source per input),
// the signal kind and slot that tie it to the module's voice memory, its name and info text and a
// few state flags. It finds its real source through macro and instrument terminals, Switch modules
// and Send/Receive pairs, and it is stored in the module-tree files as a framed "KInPort" record.
#pragma once

#include "ModuleTypeTable.h"
#include "PortKind.h"
#include "RoutineTypes.h"
#include "TStr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class IPDefinition;
class PortView;
class StructureView;
class TInOut;
struct TModuleMem;
class TOutPort;
class TSModul;
class Wire;
struct TCopyMap;

// Where a stored wire comes from: the source module's index among its structure's children and the
// output's index in that module; -1 when unknown.
struct TSourceIndex {
    int32_t child = -1;
    int32_t output = -1;
};

class TInPort {
public:
    // Flags (bit: meaning). Muted, invalid and disabled make the input behave as unconnected.
    enum Flags : uint32_t {
        kMuted = 1u << 0,
        kDefaultName = 1u << 1,     // the name equals the port record's (set when written)
        kDefaultInfo = 1u << 2,     // the info equals the port record's
        kInvalidPoly = 1u << 3,     // a polyphonic signal this input may not take
        kDisabled = 1u << 4,        // an Audio Out input without a device channel
        kNotSelected = 1u << 5,     // a Switch input that does not pass its signal
        kChanged = 1u << 6,         // the run-time connection is rebuilt at the next update
        kEventRegistered = 1u << 7, // cleared before an event connection is registered again
        kVisited = 1u << 8,         // visited mark of the activity pass; never kept in a file
        // The same bit after the sort: the source runs later in the processing order, so this
        // input reads the value its source computed one sample frame earlier.
        kLateSource = 1u << 8,
    };
    static constexpr uint32_t kUnconnectedMask = kMuted | kInvalidPoly | kDisabled;

    // The most inputs that one walk of CollectTargets lists.
    static constexpr std::size_t kMaxTargets = 400;
    // The record's class tag and version.
    static constexpr const char* kClassTag = "KInPort";
    static constexpr int32_t kRecordVersion = 1;
    // Old records list the sources of an input; more than every output of a full structure is a
    // damaged file.
    static constexpr int32_t kMaxStoredSources = 128 * 40;

    // Unconnected: no wire, no source, both indices and the slot -1, kind 0, texts empty, no flag.
    explicit TInPort(TSModul* module);
    TInPort(const TInPort&) = delete;
    TInPort& operator=(const TInPort&) = delete;
    // Disconnects from its source first.
    virtual ~TInPort();

    // Set-up from the port record of the module's type: kind and slot always; the name when flag
    // kDefaultName is set or the record's name is not editable; the info likewise. Nothing for null.
    void InitFromPortData(const TInPortData* record);
    // Set-up from the module definition's port: name (unless SetDefaultLabel gave one), info, kind
    // and slot from the port's record.
    void InitFromDefinition(const IPDefinition& definition);
    // Numbered labels of Selector, Router M->1, Crossfade, Relay and Router inputs; 1 when a label
    // was set (it becomes the name), else 0.
    int SetDefaultLabel();

    // Index in the module's input list; -1 when absent.
    int GetIndex() const;
    // The definition's port at this index; null without a definition.
    const IPDefinition* GetDefinition() const;
    // The port record: the definition's when there is one, else the type data's record at this
    // index; null past the type's records.
    const TInPortData* GetPortData() const;
    // The definition port's kind follows the connection.
    bool IsVariableKind() const;
    // The port's definition marks it variable: its audio or event nature is decided by the
    // structure (what the browser's wiring lists ask before they trust the port's own kind).
    bool HasDefinitionFlag() const { return IsVariableKind(); }
    // The kind follows the connection: a variable definition port, or a port of a macro or an
    // instrument.
    bool FollowsConnection() const;
    // For ports whose kind follows the connection: whether the resolved signal is an event (of the
    // module, or for a structure of the In terminal behind this input); false for other ports.
    bool IsEvent() const;
    // For an input of a macro or instrument: the child index of the In terminal that stands for it;
    // -1 when there is none or the input is not in its module's list.
    int GetTerminalChildIndex() const;

    // Whether the output may feed this input (never from its own module).
    bool CanConnectFrom(const TOutPort* output) const;
    // Wires this input to the output. 1 (refused, nothing changed) for a null output, one that
    // CanConnectFrom refuses, or one that already holds its 40 connections (message 20015); else 0.
    int ConnectFrom(TOutPort* output);
    // Removes the current source, whichever non-null output is given; nothing for a null output
    // or while the source child index is -1.
    void Disconnect(TOutPort* output);
    // Disconnect(oldOutput), then ConnectFrom(newOutput); the result of ConnectFrom.
    int Reconnect(TOutPort* oldOutput, TOutPort* newOutput);
    // Routes this input's signal through another module: other is connected from the old output,
    // then this input is moved from the old output to the new one.
    int InsertBetween(TOutPort* oldOutput, TOutPort* newOutput, TInPort* other);

    void Mute();
    void Unmute();
    bool IsMuted() const { return (mFlags & kMuted) != 0; }
    void SetName(const TStr& name);
    void SetInfo(const TStr& info);
    // Kind 1 -> 0 and 3 -> 2 for inputs of an Out terminal or a structure (the In terminal behind a
    // structure input follows); SetPolyKind the reverse for inputs of a macro or of an Out terminal
    // inside a macro.
    void SetMonoKind();
    void SetPolyKind();
    // Makes this input's view in the structure view, placed by the module's input and output
    // counts, and keeps it.
    void CreateView(StructureView& view);

    void SetDisabled() { mFlags |= kDisabled; }
    void ClearDisabled() { mFlags &= ~kDisabled; }
    bool IsDisabled() const { return (mFlags & kDisabled) != 0; }
    void Deselect() { mFlags |= kNotSelected; }
    void Select() { mFlags &= ~kNotSelected; }
    bool IsSelected() const { return (mFlags & kNotSelected) == 0; }
    bool IsChanged() const { return (mFlags & kChanged) != 0; }
    void MarkChanged() { mFlags |= kChanged; }
    void ClearChanged() { mFlags &= ~kChanged; }

    // The output that really produces this input's signal, through terminals, Switches and
    // Send/Receive pairs; null when none. With skipMuted a muted, invalid or disabled input on the
    // way, a muted output or an inactivity candidate gives none. A loop gives none.
    TOutPort* FindSource(bool skipMuted) const;
    // Resolved source = FindSource(true) (none while this input is muted, invalid or disabled) and
    // resolved memory = the voice memory of its module.
    void ResolveSource();
    // Appends the inputs that really consume this input's signal (through terminals, Switches and
    // Send/Receive pairs) to list. An input that finds the list at capacity is left out and shows
    // message 20015. A loop is walked once.
    void CollectTargets(std::vector<TInPort*>& list, std::size_t capacity) const;
    // Marks this input, or the inputs it leads to for macros, instruments, Out terminals, Sends and
    // Switches, changed.
    void MarkTargetsChanged();
    // Sets kInvalidPoly when the effective source is polyphonic while this input cannot take it.
    void CheckPolyphony();

    // The "KInPort" record. With a copy map the source is renumbered for the copied part.
    void Write(TInOut& out, const TCopyMap* remap);
    // The record of files from version 309 on. A damaged record throws message 20003.
    void Read(TInOut& in);
    // The record of files up to version 308, which lists every source of the input. Several
    // sources go to `sources` when given, else to the ensemble as a multi-source record; the first
    // is kept in the port.
    void ReadOld(TInOut& in, std::vector<TSourceIndex>* sources = nullptr);

    // --- Run-time connection (the processing update) ---

    // Aims the memory's input pointer of an audio input at its resolved source's storage, or at the
    // zero buffer when the input is unconnected, muted, invalid or disabled, when the module is
    // inactive, or when the source's layout cannot be read from this input.
    void UpdateAudioConnection();
    // Registers the event routine of an event input with its resolved source, or lets the input
    // fall to 0 when it has none (or is muted, invalid or disabled).
    void UpdateEventConnection();
    // For a changed event input of an active module: unregisters the old routine and registers anew.
    void RefreshEventConnection();
    // Removes the entries that feed this input from its resolved source's list, and from every list
    // below the previously resolved memory's module.
    void RemoveEventConnection();
    // Unregisters the routine from the resolved source's tree, then forgets source, memory, routine.
    void ClearResolvedSource();
    // The input of a monitored output module reads the monitor sources (the zero buffer while the
    // ensemble keeps none).
    void UpdateMonitorConnection();
    // The upstream walk of activation: 0 without asking when the input is muted, invalid or
    // disabled, or not selected in a module that is not always active; else the source output's.
    int PropagateActivation(bool probe);
    // Whether a module fed by this input (through terminals and Send/Receive pairs) is active.
    bool HasActiveConsumer() const;
    bool IsLateSource() const { return (mFlags & kLateSource) != 0; }

    // Forgets the source without the checks of Disconnect: used when an output goes away while
    // this input's source index is unknown.
    void DetachFrom(TOutPort* output);

    TSModul* mpMod;
    PortView* mpView = nullptr;
    Wire* mpWire = nullptr;
    TOutPort* mpSource = nullptr;
    int32_t mSourceChild = -1;
    int32_t mSourceOutput = -1;
    TOutPort* mpResolvedSource = nullptr;
    TModuleMem* mpResolvedMem = nullptr;
    TModuleMem* mpPrevResolvedMem = nullptr;
    PortKind mKind = PK_MonoAudio;
    int32_t mSlot = -1;
    TStr mName;
    TStr mInfo;
    uint32_t mFlags = 0;
    // The routine registered with the resolved source for this event input; null when none.
    EventRoutine mpEventRoutine = nullptr;
    // The memory in whose connection lists that routine is registered; null when none.
    TModuleMem* mpRegisteredMem = nullptr;

private:
    friend class TOutPort;
    // One walk of CollectTargets: the list, its capacity and the outputs on the current path (a
    // loop through terminals, Switches or Send/Receive pairs is cut where it comes back).
    struct Walk {
        std::vector<TInPort*>* list;
        std::size_t capacity;
        std::vector<const TOutPort*> path;
    };
    void CollectTargets(Walk& walk) const;
    static void CollectTargetsOf(const TOutPort* output, Walk& walk);
    int Connect(TOutPort* output, bool checkPolyphony);
    void ReadBody(TInOut& in, bool old, std::vector<TSourceIndex>* sources);
    // After the wire from the source to this input of the monitored output module is gone: the
    // source, which the monitor switched off, is switched on again unless it still feeds an audio
    // input of the module.
    void ReleaseMonitoredSource(TOutPort* source) const;
};

// Reads one stored input with the reader of its module's file version: Read from 309 on, ReadOld
// for 308 and below.
void ReadInPortByVersion(TInOut& in, TInPort& port);
