// TSrcVar: the value source of a panel-control module (and of the MIDI controller modules and of
// every instrument): the control's value in normalised form, its range and step grid, its MIDI
// settings, its links to other value sources (leaders and followers), its OSC targets and, for
// the snapshot-taking types, one array of stored snapshot values per snapshot-bank row of its
// instrument. Its record is part of the module record.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class SrcVarConnection;
class TConnect;
class TInOut;
class TSModul;

class TSrcVar {
public:
    static constexpr int32_t kRecordVersion = 15;
    // Rows of snapshot arrays (one per bank position) and slots of each array.
    static constexpr int32_t kRows = 16;
    static constexpr int32_t kSlots = 130;
    static constexpr int32_t kSnapshots = 128;
    // Module records (TSModul::mFileVersion) up to this one carry a dropped block in a Multi
    // Text's value source.
    static constexpr int32_t kLastMultiTextBlockVersion = 331;
    // A Snap Value of an older module record is marked as loaded from one.
    static constexpr int32_t kFirstSnapValueModuleVersion = 354;

    // The defaults; a panel-control type gets its array of row 0, filled with the unset marker,
    // as the current array.
    explicit TSrcVar(TSModul* module);
    TSrcVar(const TSrcVar&) = delete;
    TSrcVar& operator=(const TSrcVar&) = delete;
    // Frees the arrays, clears both connection lists and frees them and the OSC table.
    virtual ~TSrcVar();

    // Range setters that keep the value inside the range.
    void SetRangeMin(float value);
    void SetRangeMax(float value);
    // Copies the MIDI settings of the owner into its record (TSModul::CopyMidiValuesToRecord):
    // every setter of the range or the value calls it.
    void CopyToRecord();

    // --- Position and output forms (by the module type of the owner) ---
    //
    // mValue is the normalised value, 0..1 (any float for a Snap Value). Its position is the
    // integer form in which MIDI values, mouse steps, list and switch indices are handled; its
    // output form is what the module sends, in range units.

    // Entries of a list-like control: Switch its inputs, Receive the Sends of its instrument, List
    // the entries of its holder, Snapshot the used snapshots of the instrument's current bank; 0
    // for other types.
    int32_t GetNumEntries() const;
    // trunc(0.5 + |max - min| / step size), at least 1.
    int32_t GetNumSteps() const;
    int32_t ValueToMidi(float value) const;
    // The position clamped to the type's positions, then its value.
    float MidiToValue(int32_t position) const;
    // min + step size * trunc(v * steps), negated steps when max < min.
    float ToRangeValue(float value) const;
    float GetOutputValue(float value) const;
    // The inverse of the output form: a value in range units (a list index, a list entry's value)
    // as the normalised value that a connection passes on (EntryFraction form for list types).
    float OutputToValue(float output) const;
    // min + step size * trunc((max - min) * v / step size).
    float SnapToGrid(float value) const;
    // The default in range units (a Snap Value's default as it is).
    float GetDefaultRangeValue() const;
    // Fader and XY: a value near v whose range value lies on the step grid (v when it does
    // already); sets mGridMismatch when the positions are coarser than the grid and the value
    // chosen is no position.
    float QuantizeToGrid(float value);
    // Fader and XY: the stored value of the slot in the current array, when set, on the grid.
    void RequantizeSlot(int32_t slot);
    // Fader and XY: the step size fitted to the range, then every set stored value of the used
    // slots of every array and the value on the grid; clears mGridMismatch.
    void RequantizeAll();
    // The value the module currently puts out.
    float GetModuleValue() const { return GetOutputValue(mValue); }
    // Whether the value has the position of the current value (Snap Value: equals it).
    bool IsSamePosition(float value) const;
    // False only for a trigger Button whose value is below 0.5.
    bool IsActive() const;
    // The marker of "no pending value": +infinity for a Snap Value source, -1.0 otherwise.
    float PendingMarker() const;
    bool HasPendingValue() const { return mPendingValue != PendingMarker(); }

    // Range ends that keep the number of steps (the step size follows); an end is kept at least
    // 0.001 away from the other end.
    void SetRangeLow(float value);
    void SetRangeHigh(float value);
    // x <= 0 gives range / 127, x above the range the range; then the nearest whole division.
    void SetStepSize(double value);
    // Step size = range / n, n below 1 counting as 1.
    void SetNumSteps(int32_t steps);

    // After a value change: bit 0 sends the output value to every voice of every target of the
    // module's output (the first source on output 0, the second source of XY and Multi Picture on
    // output 1). Bit 1 passes the value to the connected sources, bit 3 reports it to the host,
    // bit 4 sends it as MIDI out; bit 2 (OSC) is served by the OSC networking once it exists.
    // Nothing for an inactive source.
    void UpdateAfterChange(uint32_t flags);
    void SendToTargets();
    // Whether this is its module's second value source.
    bool IsSecond() const;

    // --- More position forms ---

    // Clamps the position in place to the type's positions; answers whether it was valid.
    bool ClampPosition(int32_t& position) const;
    // The 7-bit MIDI form of a value.
    int32_t ValueTo7Bit(float value) const;
    // Receive, List, Switch: the value fitted to the middle of its entry (others: as it is).
    float FitToEntries(float value) const;
    // Receive, List, Switch without switch-off: the value over the entries 1..n as 0..1.
    float EntryFraction(float value) const;
    // Receive, List and Switch that may stand at position 0 (or a Receive or Switch of one entry).
    bool IsSwitchType() const;
    // The position a step of delta gives, not applied.
    int32_t StepPosition(int32_t delta) const;
    int32_t StepFaderPosition(int32_t delta) const;
    // A normalised value from an integer of old records (Fader and XY stored 0..127000).
    float ConvertLegacyValue(int32_t stored) const;
    // Takes the position read from an old record (mLegacyPos) as the value; nothing without one.
    void ApplyLegacyPosition();

    // --- Setting the value ---

    // Clamped to 0..1 (not for a Snap Value) and fitted to the entries; nothing at the current
    // position; otherwise the module takes it (SetModuleSourceValue, or its second form for a
    // second source) with every update.
    void SetNormalizedValue(float value, bool second);
    // Every follower takes x (0..1).
    void PropagateToConnections(float x);
    // The same from the audio thread: a follower whose value selects a route (Switch, Receive)
    // keeps x as its deferred value, which the ensemble's timer applies on the UI thread
    // (ApplyDeferredValue); the others take it at once.
    void PropagateFromAudioThread(float x);
    // Sets the deferred value, if one is waiting, as SetNormalizedValue does; true when one was.
    bool ApplyDeferredValue();
    // The value as a controller, poly pressure or note-on of the instrument's MIDI output, by the
    // module's remote kind.
    void SendMidiOut(int32_t value);
    // Reports x as the value of the control's host parameter (the instrument's base automation id
    // + mAutomationId - 1) to the main controller, unless the control's automation is disabled, the
    // id lies outside 1..the instrument's max automation parameters or the instrument owns no range.
    void SendHostAutomation(float x);
    // While the ensemble's OSC port is open: one OSC message to every OSC target of the source, with
    // the label of the source's module as address pattern and float arguments: kind, data and
    // value of a MIDI message (SendOscValues), or `count` values (SendToOscTargets, at most 10).
    // Any thread; the arguments live on the caller's stack.
    void SendOscValues(int32_t kind, int32_t data, float value) const;
    void SendToOscTargets(int32_t count, const float* values) const;

    // --- Snapshot arrays (direct forms) ---

    // The unset marker of stored values: +infinity for a Snap Value source, -1.0 otherwise.
    float UnsetMarker() const { return PendingMarker(); }
    // Frees the row's array and makes a new one filled with the unset marker.
    void AddSnapshotArray(int32_t row);
    // Frees the row's array (the current array becomes none when it was the row's).
    void DeleteSnapshotArray(int32_t row);
    // Makes the row's array current, creating it when missing.
    void SelectSnapshotArray(int32_t row);
    // mDefault for a slot outside 0..128, the unset marker when the row has no array.
    float GetStoredValue(int32_t row, int32_t slot) const;
    int32_t CountSnapshotArrays() const;
    bool HasSnapshotArray(int32_t row) const;
    // Copies the other source's current array into the current array.
    void CopyCurrentValuesFrom(const TSrcVar& other);
    float* GetCurrentSnapValues() const { return mpCurSnapValues; }
    // The row's array (null when the row has none or lies outside 0..15).
    float* GetSnapshotArray(int32_t row) const { return ArrayOf(row); }
    // The row of the current array, -1 when there is none.
    int32_t GetCurrentSnapshotRow() const;
    // Takes the row's array out (the current array becomes none when it was the row's).
    std::unique_ptr<float[]> TakeSnapshotArray(int32_t row);
    // Gives the row an array of kSlots values, freeing the one it held; with current it becomes
    // the current array. Nothing for a row outside 0..15.
    void PutSnapshotArray(int32_t row, std::unique_ptr<float[]> values, bool current);

    // --- Morph and randomize ---

    // Unset when a or b is unset, else a + x * (b - a).
    float MorphValue(float a, float b, float x) const;
    // A random value between the values of the instrument's morph ends A and B.
    float RandomValueInMorphRange() const;
    // A random value around the current one, by the instrument's random amount.
    float RandomValue() const;

    // --- Connections ---

    // Leader and follower enter each other's lists (made on first use).
    static void AddConnection(TSrcVar* leader, TSrcVar* follower, bool undoable);
    static void DisconnectSrcVarsPair(TSrcVar* leader, TSrcVar* follower, bool undoable);
    // Leaves every follower and every leader; both own lists end empty.
    void DisconnectAll(bool undoable);
    // One line of the links list of the properties dialog: the two sources and the label.
    struct LinkLabel {
        TSrcVar* source;
        TSrcVar* other;
        const char* label;
    };
    // Appends one line per follower (followers true) or leader of this source.
    void SetXYLabels(std::vector<LinkLabel>& list, bool followers);
    bool HasFollowers() const;
    bool HasLeaders() const;

    // --- Record ---

    void Write(TInOut& out) const;
    // Reads versions 0 to 15. Refuses a damaged record (message 20003): a count beyond the
    // remaining bytes, more values than an array holds, a current row outside 0..15, a damaged
    // connection or OSC table, a record cut short.
    void Read(TInOut& in);

    TSModul* mpModule;
    // The id by which stored connection lists name this source: the ensemble's value-source number
    // (-1: none).
    int32_t mConnectionId = -1;
    // The MIDI controller (or note) number the control receives and sends.
    int32_t mMidiController = 0;
    float mValue = 0.0f;
    // For a Constant the minimum holds the constant.
    float mRangeLow = 0.0f;
    float mRangeHigh = 1.0f;
    bool mSnapIsolate = false;
    bool mSoftTakeover = false;
    bool mRandIsolate = false;
    bool mAutomationDisabled = false;
    int32_t mAutomationId = -1;
    // A Send's send id (0 or less: none given yet).
    int32_t mAutomationAux = -1;
    // Default value, normalised (0.0 for a Button).
    float mDefault = 0.5f;
    // Step of the value grid in range units.
    double mStepSize = 0.007874015718698502;
    // "MIDI Upper Limit"; for Fader, XY, Meter and Multi Picture also the number of integer
    // positions ("Mouse Resolution", at least 1).
    int32_t mMidiHigh = 127;
    // A value stored but not yet applied (PendingMarker() when none); ResendSourceValues applies it.
    float mPendingValue = -1.0f;
    // A value taken on the audio thread and not yet set (NaN when none); see ApplyDeferredValue.
    std::atomic<float> mDeferredValue{std::numeric_limits<float>::quiet_NaN()};
    // The last value received by remote (the reference of soft takeover).
    float mLastMidiIn = 0.0f;
    // Marked for MIDI learn: the next controller, key pressure or note received becomes its remote.
    bool mMidiLearn = false;
    // "Disable Midi Out" of the MIDI Controller output.
    int32_t mMidiOutDisabled = 0;
    // "Continuous": a lamp blends between its colours instead of switching.
    int32_t mContinuous = 0;
    // "Enable Switch Off": Receive, List and Switch may stand at position 0, nothing selected.
    int32_t mSwitchOffEnabled = 0;
    // Iteration: events per second while the speed is limited, and the speed-limit switch.
    int32_t mPerSecond = 1000;
    int32_t mLimitSpeed = 0;
    // "MIDI Lower Limit", 0..126.
    int32_t mMidiLow = 0;
    // A position read from records of versions 3 to 5 (-1: none).
    int32_t mLegacyPos = -1;
    // Set by QuantizeToGrid when the step grid is finer than the integer positions.
    uint8_t mGridMismatch = 0;
    // 1 for a Snap Value loaded from an old module record.
    int32_t mSnapValueLegacy = 0;

    // The links, made on first use.
    std::unique_ptr<SrcVarConnection> mpFollowers;
    std::unique_ptr<SrcVarConnection> mpLeaders;
    // The OSC targets, or null.
    std::unique_ptr<TConnect> mpOscTable;

private:
    // The level display of a Level Lamp or Level Meter, kept with the source.
    struct LevelDisplay {
        float level = 1.0f;
        int32_t words[3] = {0, 1, 1};
    };

    void ReadSnapshotArrays(TInOut& in, int32_t version);
    void WriteSnapshotArrays(TInOut& out) const;
    float* ArrayOf(int32_t row) const;

    std::array<std::unique_ptr<float[]>, kRows> mppSnapValues;
    float* mpCurSnapValues = nullptr;
    std::unique_ptr<LevelDisplay> mpLevelDisplay;
};
