/*
 * Converts axis positions counted in samples or table indexes into a display unit and into text.
 * GetUnitFactor is the centre: it gives the samples in one unit, and the conversions and most
 * texts divide or multiply by it. Rate, tempo, ticks per beat and tick length are tied by tick
 * length = 60 / tempo x rate / ticks per beat, and the setters recompute one from the others. The
 * setters and Read keep the divisors positive and finite, which the divisions rely on.
 */
#include "ParamUnits.h"

#include "TInOut.h"
#include "TMessageText.h"
#include "ViewParamsStream.h"

#include <cmath>
#include <cstdio>

namespace {

// Truncation toward zero, limited to the int range (a value read from a file may be anything).
int Truncate(double value) {
    // Only NaN differs from itself. It must be caught here, because the comparisons below are
    // false for it and the conversion to int would be undefined.
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int literal.
    if (value <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(value);
}

// A value within its bound: below the bound it is the bound; not a number, or infinite, it is the
// value a new record starts with.
float Bounded(float value, float bound, float initial) {
    // Tested before the bound: a NaN compares false with it and would pass through unchanged.
    if (!std::isfinite(value)) return initial;
    return value < bound ? bound : value;
}

// These agree with the member initialisers in the class and with each other: 60 / 120 x 48 / 24
// ticks gives a tick length of 1.
constexpr float kInitialRate = 48.0f;
constexpr float kInitialTempo = 120.0f;
constexpr float kInitialTickLength = 1.0f;

} // namespace

int32_t TParamUnitsParams::SetUnitType(int32_t type) {
    if (type == kMilliseconds && !(mRate > 0.0f)) return 0;
    if (type == kTempoTicks && !(mTickLength > 0.0f)) return 0;
    // Choosing the same type again keeps the flag, so an unknown type is not reported a second
    // time.
    if (type != mUnitType) mInvalidReported = false;
    mUnitType = type;
    return 1;
}

bool TParamUnitsParams::SetRate(float rate) {
    rate = Bounded(rate, 1.0f, kInitialRate);
    const float oldRate = mRate;
    const float oldTick = mTickLength;
    mRate = rate;
    // The tick length follows the rate only in tempo ticks. In the other units it stays as it was
    // until SetTempo or SetTicksPerBeat computes it.
    if (mUnitType == kTempoTicks) SetTempo(mTempo);
    return mRate != oldRate || mTickLength != oldTick;
}

bool TParamUnitsParams::SetTempo(float tempo) {
    tempo = Bounded(tempo, 0.001f, kInitialTempo);
    // The answer speaks of the tempo alone; the tick length is recomputed even when the tempo is
    // the same, which picks up a rate set before.
    const bool changed = tempo != mTempo;
    mTempo = tempo;
    if (mTicksPerBeat > 0)
        mTickLength =
            Bounded(60.0f / mTempo * mRate / static_cast<float>(mTicksPerBeat), 0.001f, kInitialTickLength);
    return changed;
}

// Works the relation backwards: at rate 44100 and 24 ticks per beat, a tick length of 918.75 gives
// tempo 120.
void TParamUnitsParams::SetTickLength(float length) {
    mTickLength = Bounded(length, 0.001f, kInitialTickLength);
    if (mTicksPerBeat > 0)
        mTempo =
            Bounded(mRate * 60.0f / (mTickLength * static_cast<float>(mTicksPerBeat)), 0.001f, kInitialTempo);
}

void TParamUnitsParams::SetTicksPerBeat(int32_t ticks) {
    if (ticks <= 0) ticks = 1;
    mTicksPerBeat = ticks;
    if (mTempo > 0.0f)
        mTickLength = Bounded(60.0f / mTempo * mRate / static_cast<float>(ticks), 0.001f, kInitialTickLength);
}

void TParamUnitsParams::SetTempoFromBeats(float beats) {
    // Finds the tempo at which the length lasts that many beats. Tiny, negative or NaN counts fail
    // the comparison and change nothing.
    if (beats >= 0.00001f) SetTempo(60.0f / ((1.0f / mRate) * (mLength / beats)));
}

float TParamUnitsParams::GetLengthInBeats() const {
    if (mLength > 0.0f && mRate > 0.0f) return mLength / mRate * mTempo / 60.0f;
    return 0.0f;
}

float TParamUnitsParams::GetUnitFactor(bool lastIndexIsOne) const {
    switch (mUnitType) {
    case kIndex:
    case kWholeIndex:
        return 1.0f;
    case kUnit:
        // A length of 101 gives 100 or 101. Being above 1, the length less one stays positive as a
        // divisor.
        if (mLength > 1.0f) return lastIndexIsOne ? mLength - 1.0f : mLength;
        return 1.0f;
    case kMilliseconds:
        return mRate * 0.001f;
    case kTempoTicks:
        return mTickLength;
    default:
        // Shown once; the axis then counts in indexes.
        if (!mInvalidReported) {
            // Set before the message, so that a call arriving while it is up would not raise
            // another.
            mInvalidReported = true;
            MessageOk("Invalid X Units!");
        }
        return 1.0f;
    }
}

float TParamUnitsParams::GetLengthInUnits(bool lastIndexIsOne) const {
    // The whole length counts as 1 even with lastIndexIsOne, where dividing 101 by 100 would give
    // 1.01.
    if (mUnitType == kUnit) return 1.0f;
    return mLength / GetUnitFactor(lastIndexIsOne);
}

TStr TParamUnitsParams::Format(float value, bool lastIndexIsOne) const {
    char text[96];
    switch (mUnitType) {
    case kIndex:
    case kWholeIndex:
        std::snprintf(text, sizeof text, "%d", Truncate(value));
        break;
    case kMilliseconds:
        std::snprintf(text, sizeof text, "%.1f ms", static_cast<double>(value / (mRate * 0.001f)));
        break;
    case kTempoTicks: {
        // Bars and beats count from 1, ticks from 0: tick 100 at 24 per beat and 4 beats per bar
        // is "2:1:4". Beats per bar has no lower bound, so below 1 the bar is dropped.
        const int n = Truncate(std::floor(static_cast<double>(value / mTickLength)));
        const int t = mTicksPerBeat;
        const int b = mBeatsPerBar;
        if (t < 1)
            std::snprintf(text, sizeof text, "%d", n);
        else if (b < 1)
            std::snprintf(text, sizeof text, "%d:%d", n / t + 1, n % t);
        else
            std::snprintf(text, sizeof text, "%d:%d:%d", n / t / b + 1, (n / t) % b + 1, n % t);
        break;
    }
    // Takes the 0 to 1 unit and unknown types; for the latter GetUnitFactor reports and answers 1.
    default:
        std::snprintf(text, sizeof text, "%.4f", static_cast<double>(value / GetUnitFactor(lastIndexIsOne)));
        break;
    }
    return TStr(text);
}

// The order is the stream format and must match Read. The length is not part of it.
void TParamUnitsParams::Write(TInOut& out) const {
    viewstream::WriteInt(out, mUnitType);
    viewstream::WriteFloat(out, mRate);
    viewstream::WriteFloat(out, mTempo);
    viewstream::WriteFloat(out, mTickLength);
    viewstream::WriteInt(out, mTicksPerBeat);
    viewstream::WriteInt(out, mBeatsPerBar);
    viewstream::WriteInt(out, mSpareWord);
    viewstream::WriteFloat(out, mSpare1);
    viewstream::WriteFloat(out, mSpare2);
}

int32_t TParamUnitsParams::Read(TInOut& in) {
    mUnitType = viewstream::ReadInt(in);
    mRate = viewstream::ReadFloat(in);
    mTempo = viewstream::ReadFloat(in);
    mTickLength = viewstream::ReadFloat(in);
    mTicksPerBeat = viewstream::ReadInt(in);
    mBeatsPerBar = viewstream::ReadInt(in);
    mSpareWord = viewstream::ReadInt(in);
    mSpare1 = viewstream::ReadFloat(in);
    mSpare2 = viewstream::ReadFloat(in);
    // What a file says takes the setters' bounds, so that no text or mapping divides by zero.
    mRate = Bounded(mRate, 1.0f, kInitialRate);
    // Tempo and tick length are bounded separately and not derived from each other, so a record
    // keeps the pair it holds.
    mTempo = Bounded(mTempo, 0.001f, kInitialTempo);
    mTickLength = Bounded(mTickLength, 0.001f, kInitialTickLength);
    if (mTicksPerBeat < 1) mTicksPerBeat = 1;
    // The type was stored without SetUnitType, so the flag is cleared here.
    mInvalidReported = false;
    return kStreamBytes;
}
