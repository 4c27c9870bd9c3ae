// TModuleMem: the run-time record of one module, the only thing its audio, tick, vector and event
// routines receive. It holds the voice count and the voice-group layout of the four-voice kernels,
// the table of input pointers, the output values, a scratch block for the vector kernels and, per
// event output, the list of connected targets with the event routine to call for each.
//
// The record and every array that hangs from it (except the connection lists) come from the
// ensemble's module heap through aligned allocation; the connection lists come from the general
// allocator. Routines and the generated processing chain address the record by member, so the
// members keep their names and meaning; sizes are always taken with sizeof.
#pragma once

#include "AudioProcessingLink.h"
#include "RoutineTypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

class TAudioFileMap;
class TAudioFileMapEntry;
class ICtrlData;
class TArrayModParams;
class TArrayViewParams;
class TEnsemble;
class THeap;
class TInstr;
class TRealArray;
class TSModul;
struct TModuleMem;
class TSrcVar;

// Voices processed together by the vector kernels (G): per-voice arrays are padded to whole
// groups and aligned to G floats. Without the kernels (no SSE, or the "OptimizationOverride"
// setting says so) the engine lays voice memories out in groups of one voice: arrays of exactly
// the voice count, and no rate vector (TModuleMem::mGroupWidth).
inline constexpr int kVoiceGroupSize = 4;
inline constexpr int kVoiceGroupBytes = kVoiceGroupSize * static_cast<int>(sizeof(float));
// The shared zero buffer: every unconnected audio input reads it; it stays 0.0 for the whole run.
inline constexpr int kZeroBufferLength = 1024;
extern const float ZeroBuffer[kZeroBufferLength];
// Start value of the noise generators' state (Noise, Random, Geiger). A state of 0 would stick.
inline constexpr std::uint32_t kRandomStart = 0xAFAA5505u;
// Entries of each event connection list at creation, and the growth when one list is full.
inline constexpr std::int32_t kInitialListCapacity = 40;
inline constexpr std::int32_t kListCapacityGrowth = 10;

// The MIDI settings that the MIDI routines read: the owner's MIDI step and last received value
// (TSModul::mMidiStep, mMidiLastValue) and its value source's MIDI limits (mMidiLow, mMidiHigh),
// note number, soft-takeover switch, range and value. Without a value source `hasSource` is false
// and the source's part keeps the values of a new source (range 0..1, value 0, note 0).
struct TMidiCopy {
    bool hasSource;
    bool softTakeover;
    std::int32_t lower;
    std::int32_t upper;
    std::int32_t noteNr;
    double step; // 0: one MIDI step
    float rangeMin;
    float rangeMax;
    float value;
    float lastValue;
};

// The table of a table module as its audio routine reads it: the owner's table's values, sizes,
// unit scales and modified flag (all null or 0 without a table).
struct TTableCopy {
    float* values;
    std::int32_t nx;
    std::int32_t ny;
    float sx;
    float sy;
    std::atomic<std::int32_t>* modified;
};

// The owner's sample links as the sample family's routines read them: its sample map, its
// sample-load mark (TSModul::mSamplesSuspended, set from SuspendForSampleLoad to EndSampleLoad), the
// entry it played last (TSModul::mpSampleEntry) and its Scope trace mark; all null without an owner.
// `reportEntry`, which the model sets with the copy, makes an entry the one played last and marks
// the owner's panels; it only sets marks, so the audio thread may call it. Panel refreshes go
// through TModuleMem::RequestPanelRefresh.
struct TSampleCopy {
    const TAudioFileMap* map;
    const std::atomic<bool>* suspended;
    const std::atomic<TAudioFileMapEntry*>* lastEntry;
    const std::atomic<bool>* traceRedrawPending;
    void (*reportEntry)(TModuleMem& mem, TAudioFileMapEntry* entry);
};

// What the curve routines (the envelopes', filters' and oscillators' event routines and graphs)
// read of the owner's ensemble: its sample rate (null without ensemble: the default rate). They ask
// for redraws through TModuleMem::RequestPanelRefresh.
struct TCurveCopy {
    const std::int32_t* sampleRate;
};

// How a MIDI message made inside the structure reaches an internally connected receiver: as MIDI
// input (`listening` false) or as the event of a listening module (values limited to 0 .. 1).
using MidiHandOver = void (*)(TSrcVar& receiver, std::int32_t kind, std::int32_t data, float value,
                              bool listening);

// What the MIDI Out, value, snapshot, table and control routines read of the owner besides its
// MIDI settings: the objects it keeps for them (null where it has none) and its settings. The
// model copies them on set-up and wherever it changes them (TModuleMem::CopyOwnerValues).
struct TOwnerCopy {
    TSrcVar* source;              // the owner's value source
    float* valueCell;             // its value (TSrcVar::mValue); null without a value source
    TSrcVar* source2;             // its second value source (XY, Multi Picture)
    TSrcVar* instrumentSource;    // the value source of the instrument's own module
    TRealArray* table;            // the owner's table (Audio Table, Event Table)
    TArrayModParams* arrayParams; // the table's read and write settings
    TArrayViewParams* arrayView;  // the table view's parameters
    ICtrlData* ctrlData;          // the owner's panel-control data (XY)
    std::uint8_t* rampTable;      // Ramp oscillator: the Hi-Res accumulators
    MidiHandOver passMidiOut;     // the model's hand-over of internally sent MIDI
    float rampRate;               // Ramp oscillator: Hi-Res increment scale (TSModul::mRampRate)
    std::int32_t mode;            // the owner's mode bits (TSModul::GetMode)
    std::int32_t syncRate;        // Sync Clock: period in song-position steps
    std::int32_t syncLength;      // Sync Clock: step at which the gate closes
    bool audio;                   // the owner runs as an audio module (TSModul::IsAudio)
    bool snapIsolate;             // the value source stays out of snapshots
    bool midiOutDisabled;         // the value source sends no MIDI out
};

struct TModuleMem {
    // --- Event connection lists: list i holds the targets of the module's i-th event output;
    // entry j is called as mppRoutines[i][j] with mpppTargets[i][j]. Parallel arrays.
    std::int32_t mNumLists;      // one list per event output
    std::int32_t mListCapacity;  // entries allocated per list
    std::int32_t* mpListLengths; // entries used in each list
    EventRoutine** mppRoutines;  // per list: mListCapacity routines
    TModuleMem*** mpppTargets;   // per list: mListCapacity targets

    TSModul* mpModule; // owner
    TInstr* mpInstr;   // the module's instrument, carried over on every rebuild
    // State of the noise generators of Noise, Random and Geiger (kRandomStart after set-up).
    std::uint32_t mRandomState;

    // --- Layout
    std::int32_t mNumVoices; // 1 for mono-only types, else the instrument's voice count
    std::int32_t mNumInputs; // entries of mppInputs
    std::int32_t mNumOut;    // output values
    std::int32_t mNumGroups; // 0 for one voice; else voices rounded up to the width, divided by it
    // Voices per group, as the ensemble's engine gave it at the layout: G, or 1 where the engine
    // runs no kernels. 0 (a record laid out by hand) counts as G; read it through GroupWidth().
    std::int32_t mGroupWidth;
    // Per-type factor from the sample or control rate; replicated into mpScratch.
    float mRateFactor;
    float* mpScratch;        // G floats, aligned to G*4 bytes; null for one voice or groups of one
    const float** mppInputs; // where each input reads: a value, a per-voice array, the zero buffer
    float* mpOut;            // one voice: mNumOut floats; null otherwise
    float** mppOut;          // several voices: output i -> VoiceStride() floats; null otherwise

    // --- Copies of document values that routines read. The document refreshes them where it
    // changes them, so a routine reads the record only.
    std::int32_t mType; // the owner's module type
    // The owner ensemble's bulk-update counter (TEnsemble::GetMorphSuspend); null without ensemble.
    const std::atomic<std::int32_t>* mpBulkUpdate;
    float mEffectiveTune; // mpInstr's tune with every instrument around it; 0 without instrument
    float mUnisonSpread;  // mpInstr's unison spread in semitones; 0 without instrument
    TMidiCopy mMidi;      // the owner's MIDI settings; see TMidiCopy
    TTableCopy mTable;    // the owner's table (Audio Table); see TTableCopy
    TSampleCopy mSamples; // the owner's sample links (sample-memory modules); see TSampleCopy
    TCurveCopy mCurves;   // the owner's ensemble's sample rate; see TCurveCopy
    TOwnerCopy mOwner;    // the owner's objects and settings for its routines; see TOwnerCopy

    // --- Record

    // A zero-filled record from the heap; std::bad_alloc when the heap has no memory.
    static TModuleMem* Alloc(THeap& heap);
    // Counts from the module's type data, voices from its instrument (1 for mono-only types and
    // forced-mono modules), the connection lists built, the random state at its start value.
    void Init(TSModul& module);
    // Copies the owner's type and ensemble counter, its MIDI settings and the instrument's values
    // into the record.
    void CopyModuleValues();
    // Copies the owner's MIDI settings again (neutral ones without owner or value source).
    void CopyMidiValues();
    // Sets the record's instrument and copies its tune and unison spread.
    void SetInstrument(TInstr* instrument);
    // Copies the tune and unison spread of the record's instrument again.
    void CopyInstrumentValues();
    // Copies the owner's table again. Done wherever the table's values, sizes or scales change
    // (while no routine reads them: under a block hold, or before the routine is chosen again).
    void CopyTableValues();
    // Copies the owner's sample links again. Done on set-up and wherever the owner's sample map is
    // made or dropped (while no routine reads it).
    void CopySampleValues();
    // Links the owner's ensemble's sample rate again.
    void CopyCurveValues();
    // Copies the owner's objects and settings of TOwnerCopy again (empty ones without owner).
    void CopyOwnerValues();
    // Frees arrays (when `heap` is given), lists and the record itself.
    static void Destroy(TModuleMem* mem, THeap& heap, bool freeArrays = true);

    // --- Connection lists
    //
    // The audio thread walks the lists of a memory in the tree: every change to them is made while
    // blocks are held off (TBlockHold on the owner's ensemble).

    void BuildLists();
    void FreeLists();
    // The list count a module's definition calls for; the type data's count without a definition.
    static std::int32_t CountLists(const TSModul& module);
    // Appends (routine, target) to list `list` unless the pair is there; grows every list by
    // kListCapacityGrowth when that list is full. False for a null routine or target, a list out of
    // range, or a pair already present.
    bool AddTarget(int list, EventRoutine routine, TModuleMem* target);
    // Removes every entry of `list` whose target is `target` (and, when given, whose routine is
    // `routine`), keeping the order of the others. Answers the number removed.
    int RemoveTarget(int list, TModuleMem* target, EventRoutine routine = nullptr);
    // RemoveTarget over every list.
    int RemoveTargetFromAllLists(TModuleMem* target, EventRoutine routine = nullptr);
    // Removes every entry of `list` for which drop(target, routine) is true, keeping the order of the
    // others; the freed places are cleared. Answers the number removed.
    template <class Drop> int RemoveTargetsIf(int list, Drop drop);
    void ClearList(int list);

    // --- Arrays

    // Groups (of the width the owner's engine asks for, VoiceGroupWidth) and scratch for the voice
    // count, then the input and output arrays.
    void SetVoiceLayout(THeap& heap);
    void AllocInputs(THeap& heap);
    void AllocOutputs(THeap& heap);
    void FreeArrays(THeap& heap);
    // Exchanges inputs, scratch and outputs with another memory.
    void SwapArrays(TModuleMem& other);
    // Carries the output values into a memory of another layout; see the source.
    void CopyOutputs(TModuleMem& newMem);
    // Voices per group: 1 or G.
    int GroupWidth() const { return mGroupWidth == 1 ? 1 : kVoiceGroupSize; }
    // Floats of one per-voice array: mNumGroups * GroupWidth(). With groups of one voice the output
    // block holds G - 1 floats more after its last array, so that a step that reads four voices at
    // a time from a voice of the last group never reads outside it.
    int VoiceStride() const { return mNumGroups * GroupWidth(); }

    // When the module has a definition, it adjusts the input and output counts.
    void AdjustCounts();
    // Removes every connection entry of the ensemble that targets this memory, points every input
    // that reads this memory's outputs at the zero buffer, and takes the memory out of the
    // processing and out of its instrument's MIDI input tables and lists.
    void Unregister(TEnsemble& ensemble);

    // --- Values

    // Output storage of slot `slot` for voice `voice` (voice 0 with one voice); null out of range.
    float* OutputValue(int slot, int voice = 0);
    // One voice: the value; several voices: voice 0 of the output's array.
    void SetOutput(int slot, float value);
    // Calls every entry of list `list` for every voice of its target; inactive targets, targets
    // without module and targets without voices are skipped.
    void SendToAllVoices(int list, float value);
    // Sends to every voice of entry `entry` of list `list` only.
    void SendToTarget(int list, float value, int entry);
    // SetOutput, then SendToAllVoices.
    void SetOutputAndSend(int slot, float value, int list);
    // The sending step of a polyphonic sender serving voice `voice`: stores the value at that voice
    // and calls each target once for the same voice. A one-voice sender reaches every voice.
    void SendFromVoice(int slot, int list, int voice, float value);

    // A text of the layout for tests and diagnosis: counts, groups, stride, alignment of the arrays.
    std::string DescribeLayout() const;

    // The owner's ensemble; null without an owner.
    TEnsemble* OwnerEnsemble() const;

    // --- Requests to the document (any thread; no allocation, no lock)

    // Reports a cut event loop at the owner once (until the loop marks are cleared).
    void ReportEventLoop();
    // Asks the ensemble's timer to refresh the owner's panel views with `code` (nothing without
    // owner). Every routine asks for panel refreshes this way.
    void RequestPanelRefresh(std::int32_t code);
    // Marks the owner's ensemble modified.
    void MarkModified();
    // Hands the last received MIDI value of the record's copy to the owner, which the MIDI input
    // reads.
    void HandLastMidiValueToOwner();
    // The instrument of the owner ensemble's top structure; null without.
    TInstr* TopInstrument() const;
};

template <class Drop> int TModuleMem::RemoveTargetsIf(int list, Drop drop) {
    if (list < 0 || list >= mNumLists || mpListLengths == nullptr) return 0;
    EventRoutine* routines = mppRoutines[list];
    TModuleMem** targets = mpppTargets[list];
    const int length = mpListLengths[list];
    int kept = 0;
    while (kept < length && !drop(static_cast<const TModuleMem*>(targets[kept]), routines[kept]))
        ++kept;
    if (kept == length) return 0;
    TBlockHold hold(OwnerEnsemble());
    for (int j = kept + 1; j < length; ++j) {
        if (drop(static_cast<const TModuleMem*>(targets[j]), routines[j])) continue;
        routines[kept] = routines[j];
        targets[kept] = targets[j];
        ++kept;
    }
    for (int j = kept; j < length; ++j) {
        routines[j] = nullptr;
        targets[j] = nullptr;
    }
    mpListLengths[list] = kept;
    return length - kept;
}
