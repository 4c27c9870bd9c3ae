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

// Slot of a value that lives in a type's state record, counted in 32-bit words from the start of
// the record: port records whose slot is such a position use StateSlot(offsetof(State, member)).
constexpr int StateSlot(std::size_t byteOffset) {
    return static_cast<int>(byteOffset / 4);
}
