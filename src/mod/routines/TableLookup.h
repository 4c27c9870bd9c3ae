// Lookups in the shared tables that the oscillator, filter and envelope routines and their event
// routines share: the sine table with its slopes, and the exponential table (2 to the power
// (i - 1200) / 60) read as pitch to frequency, decibels to gain and time to rate.
//
// Every position is turned into an index through the truncating conversion of FloatToInt.h, and
// every index is kept inside its table afterwards: a NaN, an infinity or a position far outside
// gives a value, never a read outside the table.
#pragma once

#include "FloatToInt.h"
#include "SharedTables.h"

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

// x rounded to the nearest integer, ties to even (the processor's default rounding), as a float.
// NaN and infinities come back unchanged; values of 2^23 and more are already whole.
inline float RoundHalfEven(float x) {
    constexpr float kShift = 12582912.0f; // 1.5 * 2^23: adding it drops the fraction with rounding
    if (x < 8388608.0f && x > -8388608.0f) return (x + kShift) - kShift;
    return x;
}

// The index of the sine table entry nearest to table position p (0 to 256 for one period). A
// position outside 0 .. 256 wraps by the index's low 8 bits; NaN and infinities read entry 0.
std::int32_t SineTableIndex(float p);

// The sine table at position p: the nearest entry plus (p - index) times its slope; the fraction
// lies between -0.5 and 0.5 and the same slope serves both sides of the entry.
inline float SineTableAt(float p) {
    const std::int32_t i = SineTableIndex(p);
    const float index = static_cast<float>(i);
    return (p - index) * SineSlopeTable[i] + SineTable[i];
}

// ExpTableAt while the shared tables do not exist (event routines called while a structure is set
// up without them, as in tests of the module model): the entries computed, the table's within its
// rounding. Pure (it changes no memory), so that a routine's loop around ExpTableAt keeps its
// pointers in registers across the call.
__attribute__((pure)) float ExpTableAtWithoutTables(double c);

// The exponential table at position c: the entry n nearest to c (c rounded to single precision,
// then to the nearest integer) plus (c - n) times its slope, with c - n in double precision. A
// position at or above 2400 gives the last entry; one below 0, NaN or -infinity gives 0.0. Inline:
// the exponential math modules call it per voice and sample.
inline float ExpTableAt(double c) {
    constexpr int kLast = kPitchRatioTableSize - 1;
    const float* const entries = Exp2Table;
    const float* const slopes = Exp2SlopeTable;
    if (entries == nullptr || slopes == nullptr) return ExpTableAtWithoutTables(c);
    const float position = static_cast<float>(c);
    if (position >= static_cast<float>(kLast)) return entries[kLast];
    // Below the last entry the processor's rounding gives the nearest index (NaN and positions far
    // below give INT_MIN).
    const std::int32_t n = RoundToInt(position);
    if (n < 0) return 0.0f;
    if (n >= kLast) return entries[kLast];
    return static_cast<float>(entries[n] + (c - n) * slopes[n]);
}

// ExpTableAt of two positions at once, each lane bit for bit the one-position result, read from the
// pair table. The positions are first limited to -1 .. 2400 (NaN giving -1): the nearest index then
// lies in -1 .. 2400, where entry -1 is the zero pair (0.0 below the table, as ExpTableAt gives for
// an index below 0) and the last entry has the slope 0.0 (the last entry at and above it); inside
// the table the limit changes no position, so the rounding to single precision, to the nearest
// index and of the interpolation's double sum are those of ExpTableAt.
inline __m128d ExpTableLanes(__m128d c) {
    constexpr double kLast = kPitchRatioTableSize - 1;
    const float* const pairs = Exp2PairTable;
    if (pairs == nullptr) {
        alignas(16) double at[2];
        _mm_store_pd(at, c);
        return _mm_setr_pd(ExpTableAtWithoutTables(at[0]), ExpTableAtWithoutTables(at[1]));
    }
    const __m128d p = _mm_min_pd(_mm_max_pd(c, _mm_set1_pd(-1.0)), _mm_set1_pd(kLast));
    const __m128i n = _mm_cvtps_epi32(_mm_cvtpd_ps(p));
    const auto pairAt = [pairs](int k) {
        return _mm_castpd_ps(
            _mm_load_sd(reinterpret_cast<const double*>(pairs + 2 * static_cast<std::ptrdiff_t>(k))));
    };
    // entry 0, entry 1, slope 0, slope 1
    const __m128 both =
        _mm_unpacklo_ps(pairAt(_mm_cvtsi128_si32(n)), pairAt(_mm_cvtsi128_si32(_mm_shuffle_epi32(n, 1))));
    const __m128d entry = _mm_cvtps_pd(both);
    const __m128d slope = _mm_cvtps_pd(_mm_movehl_ps(both, both));
    return _mm_add_pd(entry, _mm_mul_pd(_mm_sub_pd(p, _mm_cvtepi32_pd(n)), slope));
}

// Frequency in Hz of a pitch in semitones: 440 Hz at 69 (by the table's interpolation 439.996),
// 12 semitones per octave; 0.0 below the table.
float PitchToFreq(float pitch);
// The same, except that a position below the table, a NaN pitch and a result of 0.0 give the
// first entry of the table (2^-20 Hz): a rate that never becomes 0.
float PitchToFreqNeverZero(float pitch);
// Amplitude gain of a level in decibels: 10^(dB / 20); 0.0 below the table.
float DbToGain(float db);
// Per-second rate of a logarithmic time t (10^(t / 20) milliseconds): 1000 * 10^(-t / 20).
float TimeToRate(float t);
// Factor by which an exponential segment of time t shrinks per sample: 1 - rate * rateFactor when
// that step is at most 1.0, else (and for NaN) 0.0.
float DecayFactor(float t, float rateFactor);
// Hold time 10^(h / 20) milliseconds in samples, truncated toward zero. A result beyond the int32
// range (a rate factor of 0 included) saturates at its largest value; NaN gives 0.
std::int32_t HoldSamples(float h, float rateFactor);

// A double truncated toward zero into an int32 that saturates instead of wrapping: NaN gives 0,
// values beyond the range give its ends.
std::int32_t SaturatingTrunc(double value);
