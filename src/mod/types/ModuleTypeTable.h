// Static data of the module types: one constant record per type with its port records, looked
// up by type id. The records live for the whole run and are never changed; ports and module
// definitions keep pointers into them.
#pragma once

#include "ModuleTypeId.h"

#include <array>
#include <cstddef>
#include <cstdint>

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

// The trait bits of the type rows: the yes/no facts that code asks of a type, each read by one
// function below.
namespace type_traits {
// clang-format off
constexpr std::uint64_t DV = 1; // derived values: recomputed from settings when run-time values are refreshed
constexpr std::uint64_t PE = 2; // panel element: the voice memory is one of the instrument's panel elements
constexpr std::uint64_t SV = 4; // stored value: the module record carries a further block of type data

// Sets of types that the model asks about, each read by one function below.
constexpr std::uint64_t SK = 8; // sink: its effect lies outside the signal graph (meters, scopes, MIDI outputs)
constexpr std::uint64_t PC = 16; // panel control: a control whose value takes part in the instrument's snapshots
constexpr std::uint64_t PV = 32; // panel value: a control whose value the instrument keeps and automates
constexpr std::uint64_t TP = 64; // type parameters: a new module gets a value source for its settings
constexpr std::uint64_t AS = 128; // activity source: made active again, inputs renewed, when sources are activated
constexpr std::uint64_t RC = 256;  // remote control: a control that MIDI learn and remote assignments reach
constexpr std::uint64_t SI = 512;  // snapshot isolate: a control whose value may be kept out of snapshots
constexpr std::uint64_t PM = 1024; // per-voice mono: a polyphonic reader takes its mono outputs one per voice
constexpr std::uint64_t MA = 2048; // MIDI assigned: an inserted module takes MIDI input assignments

// Facts that the model, the editor and the instrument ask, each read by the function named beside it.
constexpr std::uint64_t ST = std::uint64_t{1} << 12;  // IsStructureType
constexpr std::uint64_t TE = std::uint64_t{1} << 13;  // IsTerminalType
constexpr std::uint64_t NM = std::uint64_t{1} << 14;  // IsMemorylessType
constexpr std::uint64_t AD = std::uint64_t{1} << 15;  // IsAudioDeviceType
constexpr std::uint64_t EK = std::uint64_t{1} << 16;  // IsEnsembleLevelType
constexpr std::uint64_t RS = std::uint64_t{1} << 17;  // IsRouteSelectorType
constexpr std::uint64_t TD = std::uint64_t{1} << 18;  // IsTapeDeckType
constexpr std::uint64_t TB = std::uint64_t{1} << 19;  // IsTableType
constexpr std::uint64_t GC = std::uint64_t{1} << 20;  // IsGrainCloudType
constexpr std::uint64_t SS = std::uint64_t{1} << 21;  // HasSecondSource
constexpr std::uint64_t GP = std::uint64_t{1} << 22;  // HasGrainPlayerVoices
constexpr std::uint64_t SP = std::uint64_t{1} << 23;  // HasSamplerVoices
constexpr std::uint64_t SMF = std::uint64_t{1} << 24; // OpensSampleMapFile
constexpr std::uint64_t DL = std::uint64_t{1} << 25;  // IsDelayLineType
constexpr std::uint64_t LF = std::uint64_t{1} << 26;  // IsLadderFilterType
constexpr std::uint64_t VT = std::uint64_t{1} << 27;  // IsVoiceTransferType
constexpr std::uint64_t FP = std::uint64_t{1} << 28;  // HasFaderPositions
constexpr std::uint64_t SW = std::uint64_t{1} << 29;  // IsSwitchModuleType
constexpr std::uint64_t VR = std::uint64_t{1} << 30;  // HasValueRange
constexpr std::uint64_t SZ = std::uint64_t{1} << 31;  // HasStepSize
constexpr std::uint64_t MC = std::uint64_t{1} << 32;  // HasMidiController
constexpr std::uint64_t CT = std::uint64_t{1} << 33;  // IsContinuousType
constexpr std::uint64_t PW = std::uint64_t{1} << 34;  // HasPanelSwitches
constexpr std::uint64_t SSV = std::uint64_t{1} << 35; // ShowsSourceValue
constexpr std::uint64_t MR = std::uint64_t{1} << 36;  // IsMeterType
constexpr std::uint64_t LV = std::uint64_t{1} << 37;  // HasLevelDisplay
constexpr std::uint64_t LP = std::uint64_t{1} << 38;  // IsLampType
constexpr std::uint64_t LE = std::uint64_t{1} << 39;  // HasListEntries
constexpr std::uint64_t MV = std::uint64_t{1} << 40;  // HasMidiValueRange
constexpr std::uint64_t SN = std::uint64_t{1} << 41;  // IsSnapshotModuleType
constexpr std::uint64_t SH = std::uint64_t{1} << 42;  // HoldsSnapshots
constexpr std::uint64_t NF = std::uint64_t{1} << 43;  // TakesNoteOnFirst
constexpr std::uint64_t FW = std::uint64_t{1} << 44;  // ForwardsInputs
constexpr std::uint64_t PT = std::uint64_t{1} << 45;  // IsPassThroughType
constexpr std::uint64_t BA = std::uint64_t{1} << 46;  // IsReadByAddress
constexpr std::uint64_t DN = std::uint64_t{1} << 47;  // DropsStoredOutputNames
constexpr std::uint64_t OM = std::uint64_t{1} << 48;  // HasOlderSampleMap
constexpr std::uint64_t SK2 = std::uint64_t{1} << 49; // ShowsSampleSignalKind
constexpr std::uint64_t XC = std::uint64_t{1} << 50;  // HasCrossfadeCurve
constexpr std::uint64_t WR = std::uint64_t{1} << 51;  // HasWrapMode
constexpr std::uint64_t KN = std::uint64_t{1} << 52;  // KeepsNoOutputValues
constexpr std::uint64_t RT = std::uint64_t{1} << 53;  // IsPositionRouterType
constexpr std::uint64_t MO = std::uint64_t{1} << 54;  // IsManyToOneType
constexpr std::uint64_t NV = std::uint64_t{1} << 55;  // SendsWithoutRange
constexpr std::uint64_t KE = std::uint64_t{1} << 56;  // KeepsEventListsOnAudio
// clang-format on
} // namespace type_traits

// The traits of each type id (ModuleTypeTable.cpp); 0 for an id without a row.
extern const std::array<std::uint64_t, kMaxModuleTypeId + 1> kTypeTraitsById;

// Whether the type's row has the trait; false for an id outside the table.
inline bool HasTypeTrait(int typeId, std::uint64_t trait) {
    return typeId >= 0 && typeId <= kMaxModuleTypeId &&
           (kTypeTraitsById[static_cast<std::size_t>(typeId)] & trait) != 0;
}

// The record of a type; null for ids below 4 or above 523 and for ids without a record. Types 20
// and 21 share one record.
const TModDat* GetModDat(int typeId);

// Types whose modules recompute their parameter-derived output values when the run-time values of
// a module tree are refreshed.
inline bool IsDerivedValueType(int typeId) {
    return HasTypeTrait(typeId, type_traits::DV);
}

// Types whose voice memory is one of the instrument's panel elements.
inline bool IsPanelElementType(int typeId) {
    return HasTypeTrait(typeId, type_traits::PE);
}

// Types whose module record carries a further block of type data.
inline bool IsStoredValueType(int typeId) {
    return HasTypeTrait(typeId, type_traits::SV);
}

// Types whose effect lies outside the signal graph (displays, MIDI outputs, recorders, instrument
// settings): processed although nothing reads their outputs.
inline bool IsSinkType(int typeId) {
    return HasTypeTrait(typeId, type_traits::SK);
}

// Panel controls whose value takes part in the instrument's snapshots.
inline bool IsPanelControlType(int typeId) {
    return HasTypeTrait(typeId, type_traits::PC);
}

// Panel controls whose value the instrument keeps by id and offers for automation.
inline bool IsPanelValueType(int typeId) {
    return HasTypeTrait(typeId, type_traits::PV);
}

// Types whose new modules get a value source that holds their type parameters.
inline bool HasTypeParameters(int typeId) {
    return HasTypeTrait(typeId, type_traits::TP);
}

// Types whose modules are made active again, with their inputs renewed, when the sources of a
// module tree are activated (the panel controls that send values, and Audio In).
inline bool IsActivitySourceType(int typeId) {
    return HasTypeTrait(typeId, type_traits::AS);
}

// Panel controls that MIDI learn and the remote (controller, key pressure, note) settings reach.
inline bool IsRemoteControlType(int typeId) {
    return HasTypeTrait(typeId, type_traits::RC);
}

// Panel controls whose value may be isolated from snapshots.
inline bool IsSnapIsolateType(int typeId) {
    return HasTypeTrait(typeId, type_traits::SI);
}

// Source types whose mono outputs a polyphonic reader takes as one value per voice.
inline bool HasPerVoiceMonoOutputs(int typeId) {
    return HasTypeTrait(typeId, type_traits::PM);
}

// Panel controls that take MIDI input assignments when inserted: a new module of such a type has
// its entries in the instrument's MIDI input tables renewed.
inline bool IsMidiAssignedType(int typeId) {
    return HasTypeTrait(typeId, type_traits::MA);
}

// Macros and instruments: modules that hold a module tree of their own.
inline bool IsStructureType(int typeId) {
    return HasTypeTrait(typeId, type_traits::ST);
}

// The In and Out terminals of a macro or instrument.
inline bool IsTerminalType(int typeId) {
    return HasTypeTrait(typeId, type_traits::TE);
}

// Types whose modules never get a voice memory of their own: the structure types, the terminals
// and Send.
inline bool IsMemorylessType(int typeId) {
    return HasTypeTrait(typeId, type_traits::NM);
}

// The audio device modules, Audio In and Audio Out.
inline bool IsAudioDeviceType(int typeId) {
    return HasTypeTrait(typeId, type_traits::AD);
}

// Types that stand at the ensemble level itself: instruments and the audio devices.
inline bool IsEnsembleLevelType(int typeId) {
    return HasTypeTrait(typeId, type_traits::EK);
}

// Types whose value selects the route a signal takes (Receive and Switch).
inline bool IsRouteSelectorType(int typeId) {
    return HasTypeTrait(typeId, type_traits::RS);
}

// The tape decks.
inline bool IsTapeDeckType(int typeId) {
    return HasTypeTrait(typeId, type_traits::TD);
}

// The table modules, which keep a table of values in their module record.
inline bool IsTableType(int typeId) {
    return HasTypeTrait(typeId, type_traits::TB);
}

// The grain cloud types: Grain Cloud and Cloud Delay.
inline bool IsGrainCloudType(int typeId) {
    return HasTypeTrait(typeId, type_traits::GC);
}

// Types whose modules get a second value source (XY and Multi Picture).
inline bool HasSecondSource(int typeId) {
    return HasTypeTrait(typeId, type_traits::SS);
}

// The grain players: Resynth, Pitch Former and Beat Loop.
inline bool HasGrainPlayerVoices(int typeId) {
    return HasTypeTrait(typeId, type_traits::GP);
}

// The sample players whose voices read a sample with the sampler's voice record.
inline bool HasSamplerVoices(int typeId) {
    return HasTypeTrait(typeId, type_traits::SP);
}

// The sample players whose sample map the user may load from a file.
inline bool OpensSampleMapFile(int typeId) {
    return HasTypeTrait(typeId, type_traits::SMF);
}

// Single Delay and Diffuser Delay: one delay line per voice.
inline bool IsDelayLineType(int typeId) {
    return HasTypeTrait(typeId, type_traits::DL);
}

// The ladder filters.
inline bool IsLadderFilterType(int typeId) {
    return HasTypeTrait(typeId, type_traits::LF);
}

// To Voice and From Voice, which pass values between single voices.
inline bool IsVoiceTransferType(int typeId) {
    return HasTypeTrait(typeId, type_traits::VT);
}

// Panel controls whose value moves over a number of positions between its low and high end (Fader
// and XY).
inline bool HasFaderPositions(int typeId) {
    return HasTypeTrait(typeId, type_traits::FP);
}

// The switches: Switch and the old 2x2 switch.
inline bool IsSwitchModuleType(int typeId) {
    return HasTypeTrait(typeId, type_traits::SW);
}

// Panel controls whose low and high ends the user sets (Fader, XY, Multi Picture).
inline bool HasValueRange(int typeId) {
    return HasTypeTrait(typeId, type_traits::VR);
}

// Types whose older module records carry a step size for their value source.
inline bool HasStepSize(int typeId) {
    return HasTypeTrait(typeId, type_traits::SZ);
}

// MIDI outputs that send on a controller number of their own (Controller and SelPolyAT).
inline bool HasMidiController(int typeId) {
    return HasTypeTrait(typeId, type_traits::MC);
}

// Panel controls whose value morphs continuously between snapshots.
inline bool IsContinuousType(int typeId) {
    return HasTypeTrait(typeId, type_traits::CT);
}

// Types whose panel control has switch settings of its own.
inline bool HasPanelSwitches(int typeId) {
    return HasTypeTrait(typeId, type_traits::PW);
}

// Panel controls whose shown value is their value source's.
inline bool ShowsSourceValue(int typeId) {
    return HasTypeTrait(typeId, type_traits::SSV);
}

// The meters: Mtr and its level display.
inline bool IsMeterType(int typeId) {
    return HasTypeTrait(typeId, type_traits::MR);
}

// Panel displays that show a level (the lamp's and the meter's Lvl).
inline bool HasLevelDisplay(int typeId) {
    return HasTypeTrait(typeId, type_traits::LV);
}

// The lamps.
inline bool IsLampType(int typeId) {
    return HasTypeTrait(typeId, type_traits::LP);
}

// Types whose value chooses one of a list of entries (Receive, List, Switch).
inline bool HasListEntries(int typeId) {
    return HasTypeTrait(typeId, type_traits::LE);
}

// Panel controls whose value is a MIDI value from 0 to 127 (Button, Controller, SelPolyAT).
inline bool HasMidiValueRange(int typeId) {
    return HasTypeTrait(typeId, type_traits::MV);
}

// The snapshot modules that the instrument's panel elements reach: Snapshot and Snap Value.
inline bool IsSnapshotModuleType(int typeId) {
    return HasTypeTrait(typeId, type_traits::SN);
}

// Types that hold snapshots of their own: instruments and the Snapshot module.
inline bool HoldsSnapshots(int typeId) {
    return HasTypeTrait(typeId, type_traits::SH);
}

// MIDI inputs whose note-on routine runs before the others (NotePitch and Spread).
inline bool TakesNoteOnFirst(int typeId) {
    return HasTypeTrait(typeId, type_traits::NF);
}

// Types besides the structure types whose inputs stand for the inputs they feed (Out, Send, Switch).
inline bool ForwardsInputs(int typeId) {
    return HasTypeTrait(typeId, type_traits::FW);
}

// Types whose inputs pass on to their targets without a voice of their own (Switch and Out).
inline bool IsPassThroughType(int typeId) {
    return HasTypeTrait(typeId, type_traits::PT);
}

// Sources with one voice whose outputs a polyphonic reader takes by address (XY, Voice Info).
inline bool IsReadByAddress(int typeId) {
    return HasTypeTrait(typeId, type_traits::BA);
}

// Types whose stored output names are not kept.
inline bool DropsStoredOutputNames(int typeId) {
    return HasTypeTrait(typeId, type_traits::DN);
}

// Sample players whose older records carry the sample map in the old format.
inline bool HasOlderSampleMap(int typeId) {
    return HasTypeTrait(typeId, type_traits::OM);
}

// Sample players whose panel shows the signal kind of the sample (Sampler, Sampler Loop).
inline bool ShowsSampleSignalKind(int typeId) {
    return HasTypeTrait(typeId, type_traits::SK2);
}

// Types with a crossfade curve in their mode (Crossfade, Stereo Pan, Selector, Distributor).
inline bool HasCrossfadeCurve(int typeId) {
    return HasTypeTrait(typeId, type_traits::XC);
}

// Types with a wrap mode for their position (Selector, Distributor and the position routers).
inline bool HasWrapMode(int typeId) {
    return HasTypeTrait(typeId, type_traits::WR);
}

// Types whose output values are not carried into a rebuilt memory: their values stand for a choice
// that the new layout makes afresh.
inline bool KeepsNoOutputValues(int typeId) {
    return HasTypeTrait(typeId, type_traits::KN);
}

// The position routers: Router M->1 and Router 1->M.
inline bool IsPositionRouterType(int typeId) {
    return HasTypeTrait(typeId, type_traits::RT);
}

// The position types that pass one of many inputs to one output (Selector, Router M->1).
inline bool IsManyToOneType(int typeId) {
    return HasTypeTrait(typeId, type_traits::MO);
}

// MIDI outputs that send without mapping a value range (Clock and Song Position).
inline bool SendsWithoutRange(int typeId) {
    return HasTypeTrait(typeId, type_traits::NV);
}

// The Switch and the Receive: an output that turns to audio keeps its event connections.
inline bool KeepsEventListsOnAudio(int typeId) {
    return HasTypeTrait(typeId, type_traits::KE);
}

// Slot of a value that lives in a type's state record, counted in 32-bit words from the start of
// the record: port records whose slot is such a position use StateSlot(offsetof(State, member)).
constexpr int StateSlot(std::size_t byteOffset) {
    return static_cast<int>(byteOffset / 4);
}
