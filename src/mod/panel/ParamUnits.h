// TParamUnitsParams: the unit in which an axis position (a sample or table index) is shown, and the
// text of a position in that unit. Used for the X axis of the waveform and table displays and for
// the axes of tables.
#pragma once

#include "TStr.h"

#include <cstdint>

class TInOut;

class TParamUnitsParams {
public:
    // 0 "Index", 1 "[0 ... 1]", 2 "Milliseconds", 3 "Tempo Ticks", 4 whole-number index.
    enum UnitType : int32_t { kIndex = 0, kUnit = 1, kMilliseconds = 2, kTempoTicks = 3, kWholeIndex = 4 };

    TParamUnitsParams() = default;
    virtual ~TParamUnitsParams() = default;

    // 0 (nothing changed) for milliseconds without a positive rate and for tempo ticks without a
    // positive tick length; otherwise stores the type and answers 1.
    int32_t SetUnitType(int32_t type);
    int32_t GetUnitType() const { return mUnitType; }
    // Each setter keeps rate, tempo, ticks per beat and tick length consistent.
    bool SetRate(float rate);
    bool SetTempo(float tempo);
    void SetTickLength(float length);
    void SetTicksPerBeat(int32_t ticks);
    void SetTempoFromBeats(float beats);
    void SetBeatsPerBar(int32_t beats) { mBeatsPerBar = beats; }
    void SetLength(float length) { mLength = length; }
    float GetRate() const { return mRate; }
    float GetTempo() const { return mTempo; }
    float GetTickLength() const { return mTickLength; }
    int32_t GetTicksPerBeat() const { return mTicksPerBeat; }
    int32_t GetBeatsPerBar() const { return mBeatsPerBar; }
    float GetLength() const { return mLength; }
    float GetLengthInBeats() const;

    // Samples per unit. lastIndexIsOne: the last index (length - 1), not the length, maps to 1.0
    // in the "[0 ... 1]" unit. An unknown unit type answers 1.0 (the index); the first time it is
    // asked for after the type was set or read it shows "Invalid X Units!".
    float GetUnitFactor(bool lastIndexIsOne) const;
    float ToUnits(float value, bool lastIndexIsOne) const { return value / GetUnitFactor(lastIndexIsOne); }
    float FromUnits(float value, bool lastIndexIsOne) const { return GetUnitFactor(lastIndexIsOne) * value; }
    float GetLengthInUnits(bool lastIndexIsOne) const;
    // The text of an axis position.
    TStr Format(float value, bool lastIndexIsOne) const;

    // Nine 32-bit words: unit type, rate, tempo, tick length, ticks per beat, beats per bar, spare
    // word, first and second spare value. Read throws message 20003 when the data ends early;
    // answers the bytes consumed (36). The values read take the setters' bounds (a rate, tempo or
    // tick length that is not a number takes its initial value); the unit type is kept as read.
    void Write(TInOut& out) const;
    int32_t Read(TInOut& in);

    static constexpr int32_t kStreamBytes = 36;

private:
    int32_t mUnitType = kIndex;
    float mRate = 48.0f;
    float mTempo = 120.0f;
    float mTickLength = 1.0f;
    int32_t mTicksPerBeat = 24;
    int32_t mBeatsPerBar = 4;
    float mSpare1 = 1.0f;
    float mSpare2 = 1.0f;
    int32_t mSpareWord = 0;
    float mLength = 1.0f;
    // "Invalid X Units!" was shown for the present unit type.
    mutable bool mInvalidReported = false;
};
