// Static data of the module types: one constant record per type with its port records, looked
// up by type id. The records live for the whole run and are never changed; ports and module
// definitions keep pointers into them.
#pragma once

#include "ModuleTypeId.h"

#include <cstddef>

// One input port record of a type: how a new input is set up and what the editor offers for it.
struct TInPortData {
    const char* name;  // port name (often empty)
    int nameEditable;  // 1: the user may rename the port; 0: the name is renewed from here
    int kind;          // 0 mono audio, 1 polyphonic audio, 2 mono event, 3 polyphonic event
    int slot;          // audio kinds: index in the voice memory's input table; event kinds: event id
    float editorValue; // a value carried for the editor
    const char* label; // short label shown beside the port
    float rangeMin;    // range of a control made for the port
    float rangeMax;
    float step;         // step of such a control
    float defaultValue; // value of a Constant made for the port ("Create Constant")
    int controlKind;    // kind of control that "Create Control" makes for the port
    int infoEditable;   // 0: the info is always renewed from here
    const char* info;   // port info text
};

// One output port record of a type.
struct TOutPortData {
    const char* name;
    int nameEditable;
    int kind; // as for inputs
    int slot; // index of the output value, or of the event-output list for event kinds
    int infoEditable;
    const char* info;
};

// The port records of one side of a type. A new module gets `count` ports, set up from records
// 0 to count - 1. A growing type may keep further records after those: the templates of its port
// blocks, which its definition refers to by position (macros and instruments have count 0 and one
// template record each).
template <class Record> struct TPortTable {
    int count;
    int numRecords;
    const Record* records;

    // Record k, or null when the table has no such record.
    constexpr const Record* At(int k) const { return k >= 0 && k < numRecords ? records + k : nullptr; }
};
using TInPortTable = TPortTable<TInPortData>;
using TOutPortTable = TPortTable<TOutPortData>;

// The static data of one module type.
struct TModDat {
    const char* name;              // default name of a new module
    int nameEditable;              // 0: the name is fixed and renewed from here on every set-up
    int notRead;                   // present in every record, read by nothing
    const TInPortTable* inPorts;   // never null: a type without inputs has an empty table
    const TOutPortTable* outPorts; // never null
    int ctrlKind;                  // panel control kind, 0 to 21; 0 none, 10 the instrument's own panel
    int numEventOutLists;          // event-output connection lists of the voice memory
    int numAudioInputs;            // entries of the voice memory's input table
    int numOutputValues;           // output values of the voice memory
    int monoType;                  // 1: always one voice; also the initial forced-mono state
    int voiceModeSwitchable;       // 1: the user may switch between mono and polyphonic
    int recordsPresent;            // 1 in every record; a module is not set up from a record with 0
    int infoEditable;              // 0: the info is renewed from here
    const char* info;              // default info (help) text
};

// The record of a type; null for ids below 4 or above 523 and for ids without a record. Types 20
// and 21 share one record.
const TModDat* GetModDat(int typeId);

// Types whose modules recompute their parameter-derived output values when the run-time values of
// a module tree are refreshed.
bool IsDerivedValueType(int typeId);

// Types whose voice memory is one of the instrument's panel elements.
bool IsPanelElementType(int typeId);

// Types whose module record carries a further block of type data.
bool IsStoredValueType(int typeId);

// Types whose effect lies outside the signal graph (displays, MIDI outputs, recorders, instrument
// settings): processed although nothing reads their outputs.
bool IsSinkType(int typeId);

// Panel controls whose value takes part in the instrument's snapshots.
bool IsPanelControlType(int typeId);

// Panel controls whose value the instrument keeps by id and offers for automation.
bool IsPanelValueType(int typeId);

// Types whose new modules get a value source that holds their type parameters.
bool HasTypeParameters(int typeId);

// Types whose modules are made active again, with their inputs renewed, when the sources of a
// module tree are activated (the panel controls that send values, and Audio In).
bool IsActivitySourceType(int typeId);

// Panel controls that MIDI learn and the remote (controller, key pressure, note) settings reach.
bool IsRemoteControlType(int typeId);

// Panel controls whose value may be isolated from snapshots.
bool IsSnapIsolateType(int typeId);

// Source types whose mono outputs a polyphonic reader takes as one value per voice.
bool HasPerVoiceMonoOutputs(int typeId);

// Panel controls that take MIDI input assignments when inserted: a new module of such a type has
// its entries in the instrument's MIDI input tables renewed.
bool IsMidiAssignedType(int typeId);

// Macros and instruments: modules that hold a module tree of their own.
bool IsStructureType(int typeId);

// The In and Out terminals of a macro or instrument.
bool IsTerminalType(int typeId);

// Types whose modules never get a voice memory of their own: the structure types, the terminals
// and Send.
bool IsMemorylessType(int typeId);

// The audio device modules, Audio In and Audio Out.
bool IsAudioDeviceType(int typeId);

// Types that stand at the ensemble level itself: instruments and the audio devices.
bool IsEnsembleLevelType(int typeId);

// Types whose value selects the route a signal takes (Receive and Switch).
bool IsRouteSelectorType(int typeId);

// The tape decks.
bool IsTapeDeckType(int typeId);

// The table modules, which keep a table of values in their module record.
bool IsTableType(int typeId);

// The grain cloud types: Grain Cloud and Cloud Delay.
bool IsGrainCloudType(int typeId);

// Types whose modules get a second value source (XY and Multi Picture).
bool HasSecondSource(int typeId);

// The grain players: Resynth, Pitch Former and Beat Loop.
bool HasGrainPlayerVoices(int typeId);

// The sample players whose voices read a sample with the sampler's voice record.
bool HasSamplerVoices(int typeId);

// The sample players whose sample map the user may load from a file.
bool OpensSampleMapFile(int typeId);

// Single Delay and Diffuser Delay: one delay line per voice.
bool IsDelayLineType(int typeId);

// The ladder filters.
bool IsLadderFilterType(int typeId);

// To Voice and From Voice, which pass values between single voices.
bool IsVoiceTransferType(int typeId);

// Panel controls whose value moves over a number of positions between its low and high end (Fader
// and XY).
bool HasFaderPositions(int typeId);

// The switches: Switch and the old 2x2 switch.
bool IsSwitchModuleType(int typeId);

// Panel controls whose low and high ends the user sets (Fader, XY, Multi Picture).
bool HasValueRange(int typeId);

// Types whose older module records carry a step size for their value source.
bool HasStepSize(int typeId);

// MIDI outputs that send on a controller number of their own (Controller and SelPolyAT).
bool HasMidiController(int typeId);

// Panel controls whose value morphs continuously between snapshots.
bool IsContinuousType(int typeId);

// Types whose panel control has switch settings of its own.
bool HasPanelSwitches(int typeId);

// Panel controls whose shown value is their value source's.
bool ShowsSourceValue(int typeId);

// The meters: Mtr and its level display.
bool IsMeterType(int typeId);

// Panel displays that show a level (the lamp's and the meter's Lvl).
bool HasLevelDisplay(int typeId);

// The lamps.
bool IsLampType(int typeId);

// Types whose value chooses one of a list of entries (Receive, List, Switch).
bool HasListEntries(int typeId);

// Panel controls whose value is a MIDI value from 0 to 127 (Button, Controller, SelPolyAT).
bool HasMidiValueRange(int typeId);

// The snapshot modules that the instrument's panel elements reach: Snapshot and Snap Value.
bool IsSnapshotModuleType(int typeId);

// Types that hold snapshots of their own: instruments and the Snapshot module.
bool HoldsSnapshots(int typeId);

// MIDI inputs whose note-on routine runs before the others (NotePitch and Spread).
bool TakesNoteOnFirst(int typeId);

// Types besides the structure types whose inputs stand for the inputs they feed (Out, Send, Switch).
bool ForwardsInputs(int typeId);

// Types whose inputs pass on to their targets without a voice of their own (Switch and Out).
bool IsPassThroughType(int typeId);

// Sources with one voice whose outputs a polyphonic reader takes by address (XY, Voice Info).
bool IsReadByAddress(int typeId);

// Types whose stored output names are not kept.
bool DropsStoredOutputNames(int typeId);

// Sample players whose older records carry the sample map in the old format.
bool HasOlderSampleMap(int typeId);

// Sample players whose panel shows the signal kind of the sample (Sampler, Sampler Loop).
bool ShowsSampleSignalKind(int typeId);

// Types with a crossfade curve in their mode (Crossfade, Stereo Pan, Selector, Distributor).
bool HasCrossfadeCurve(int typeId);

// Types with a wrap mode for their position (Selector, Distributor and the position routers).
bool HasWrapMode(int typeId);

// Types whose output values are not carried into a rebuilt memory: their values stand for a choice
// that the new layout makes afresh.
bool KeepsNoOutputValues(int typeId);

// The position routers: Router M->1 and Router 1->M.
bool IsPositionRouterType(int typeId);

// The position types that pass one of many inputs to one output (Selector, Router M->1).
bool IsManyToOneType(int typeId);

// MIDI outputs that send without mapping a value range (Clock and Song Position).
bool SendsWithoutRange(int typeId);

// The Switch and the Receive: an output that turns to audio keeps its event connections.
bool KeepsEventListsOnAudio(int typeId);

// Slot of a value that lives in a type's state record, counted in 32-bit words from the start of
// the record: port records whose slot is such a position use StateSlot(offsetof(State, member)).
constexpr int StateSlot(std::size_t byteOffset) {
    return static_cast<int>(byteOffset / 4);
}
