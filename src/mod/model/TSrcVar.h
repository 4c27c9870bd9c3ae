// TSrcVar: the value source of a panel-control module. This is the beginning of the class: the
// members that the module model uses so far (range, value, note number and a few switches). The
// snapshot arrays, MIDI and automation join it with the ensemble document.
#pragma once

#include <cstdint>

class TSModul;

class TSrcVar {
public:
    explicit TSrcVar(TSModul* module) : mpModule(module) {}
    TSrcVar(const TSrcVar&) = delete;
    TSrcVar& operator=(const TSrcVar&) = delete;
    virtual ~TSrcVar() = default;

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

    // Entries of a list-like control: Switch its inputs, Receive the Sends of its instrument;
    // 0 for other types.
    int32_t GetNumEntries() const;
    // trunc(0.5 + |max - min| / step size), at least 1.
    int32_t GetNumSteps() const;
    int32_t ValueToMidi(float value) const;
    // The position clamped to the type's positions, then its value.
    float MidiToValue(int32_t position) const;
    // min + step size * trunc(v * steps), negated steps when max < min.
    float ToRangeValue(float value) const;
    float GetOutputValue(float value) const;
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
    // output 1). Bits 1 to 4 (connected sources, OSC, host automation, MIDI out) are served by
    // the ensemble document's parts once they exist. Nothing for an inactive source.
    void UpdateAfterChange(uint32_t flags);
    void SendToTargets();
    // Whether this is its module's second value source.
    bool IsSecond() const;

    TSModul* mpModule;
    int32_t mNumber = 0;
    int32_t mNoteNr = 0;
    float mValue = 0.0f;
    // For a Constant the minimum holds the constant.
    float mRangeMin = 0.0f;
    float mRangeMax = 1.0f;
    bool mSnapshotIsolate = false;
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
    // Integer positions of Fader, XY and Multi Picture ("Mouse Resolution", at least 1).
    int32_t mMouseResolution = 127;
    // A value stored but not yet applied (PendingMarker() when none); ResendSourceValues applies it.
    float mPendingValue = -1.0f;
    // The last value received by remote (the reference of soft takeover).
    float mLastRemoteValue = 0.0f;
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
};
