#include "TableLookup.h"

#include "FloatToInt.h"

#include <climits>
#include <cmath>

namespace {

constexpr double kPitchScale = 5.0;                // table entries per semitone
constexpr double kPitchOffset = 1381.881591796875; // position of pitch 0 (8.1758 Hz)
constexpr double kDbScale = 9.965784072875977;     // table entries per decibel
constexpr double kDbOffset = 1200.0;               // position of 0 dB (gain 1)
constexpr double kTimeScale = -9.965784072875977;  // entries per unit of logarithmic time
constexpr double kTimeOffset = 1797.947021484375;  // position of 1 ms as 1000 per second
constexpr double kHoldScale = 9.965784072875977;
constexpr double kHoldOffset = 602.0529174804688; // position of 1 ms in seconds
constexpr int kLastEntry = kPitchRatioTableSize - 1;

// Entry k of the exponential table, read from the table, or computed while the shared tables do not
// exist (event routines called while a structure is set up without them, as in tests of the module
// model); the computed value is the table's within its rounding.
float ExpEntry(int k) {
    if (Exp2Table != nullptr) return Exp2Table[k];
    const double octaves = (k - kPitchRatioUnityIndex) / static_cast<double>(kPitchRatioStepsPerOctave);
    return static_cast<float>(std::exp2(octaves));
}

float ExpSlope(int k) {
    if (Exp2SlopeTable != nullptr) return Exp2SlopeTable[k];
    return ExpEntry(k + 1) - ExpEntry(k);
}

} // namespace

std::int32_t SineTableIndex(float p) {
    const std::int32_t i = TruncToInt(RoundHalfEven(p));
    // Inside 0 .. 256 the index is used as it is; elsewhere its low 8 bits (NaN and infinities
    // give INT_MIN, whose low bits are 0).
    if (i >= 0 && i <= kSineTableSize - 1) return i;
    return i & (kSineTableSize - 2);
}

float ExpTableAtWithoutTables(double c) {
    const float position = static_cast<float>(c);
    if (position >= static_cast<float>(kLastEntry)) return ExpEntry(kLastEntry);
    const std::int32_t n = TruncToInt(RoundHalfEven(position));
    if (n < 0) return 0.0f;
    if (n >= kLastEntry) return ExpEntry(kLastEntry);
    return static_cast<float>(ExpEntry(n) + (c - n) * ExpSlope(n));
}

float PitchToFreq(float pitch) {
    return ExpTableAt(pitch * kPitchScale + kPitchOffset);
}

float PitchToFreqNeverZero(float pitch) {
    const float f = PitchToFreq(pitch);
    return f > 0.0f ? f : ExpEntry(0);
}

float DbToGain(float db) {
    return ExpTableAt(db * kDbScale + kDbOffset);
}

float TimeToRate(float t) {
    return ExpTableAt(t * kTimeScale + kTimeOffset);
}

float DecayFactor(float t, float rateFactor) {
    const float step = TimeToRate(t) * rateFactor;
    return step <= 1.0f ? 1.0f - step : 0.0f;
}

std::int32_t HoldSamples(float h, float rateFactor) {
    const float seconds = ExpTableAt(h * kHoldScale + kHoldOffset);
    return SaturatingTrunc(static_cast<double>(seconds) / rateFactor);
}

std::int32_t SaturatingTrunc(double value) {
    if (!(value == value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return TruncToInt(value);
}
