// The program-wide lookup tables that module routines read while they compute: a sine table and a
// pitch-to-ratio table, each with the differences between neighbouring entries for linear
// interpolation (both also interleaved in a pair table), two sets of 11 curves of 11
// points, and one 4096-byte block of zeros.
//
// InitAudioTables builds them once at start, before any audio runs; afterwards they are only read,
// from any thread, through the pointers below (no lock, no allocation). ExitSharedTables frees them
// at the end. Module routines must not run outside that span.
#pragma once

#include "Allocators/RegularAllocator_GP.h"

inline constexpr int kSineTableSize = 257;        // one period in 256 steps, plus the wrap entry
inline constexpr int kPitchRatioTableSize = 2401; // -20 to +20 octaves in steps of 1/60 octave
inline constexpr int kPitchRatioSlopeTableSize = 2400;
inline constexpr int kPitchRatioUnityIndex = 1200; // the entry that holds the ratio 1
inline constexpr int kPitchRatioStepsPerOctave = 60;
inline constexpr int kCurvePoints = 11; // points of one curve
inline constexpr int kCurveCount = 11;  // curves of a curve table
inline constexpr int kCurveTableSize = kCurvePoints * kCurveCount;
inline constexpr int kSharedBlockBytes = 4096;
inline constexpr int kSharedZeroBlockWords = kSharedBlockBytes / 4;

// entry i = sin(i x 6.2831855 x 0.00390625) for i = 0..256.
extern const float* SineTable;
// entry i = SineTable[i + 1] - SineTable[i] for i = 0..255; entry 256 repeats entry 0.
extern const float* SineSlopeTable;
// The two sine tables side by side, for readers that want an entry with its slope in one 8-byte
// read: entry 2i = SineTable[i], entry 2i + 1 = SineSlopeTable[i] for i = 0..256 (8-byte aligned:
// no pair crosses a cache line).
extern const float* SinePairTable;
inline constexpr int kSinePairTableSize = 2 * kSineTableSize;
// The shared exponential table, the pitch-to-ratio table of every level and pitch conversion:
// entry i = 2 to the power (i - 1200) x 0.016666668 for i = 1..2400; entry 0 = 2 to the power -20.
extern const float* Exp2Table;
// entry i = Exp2Table[i + 1] - Exp2Table[i] for i = 0..2399.
extern const float* Exp2SlopeTable;
// The two exponential tables side by side, for readers that look up several positions at once:
// entry 2i = Exp2Table[i], entry 2i + 1 = Exp2SlopeTable[i] for i = 0..2399; the last entry's
// slope is 0.0, and a pair of zeros stands before entry 0 (at -2 and -1), so that every index from
// -1 to 2400 reads a pair (8-byte aligned).
extern const float* Exp2PairTable;
inline constexpr int kExp2PairTableSize = 2 * (kPitchRatioTableSize + 1);
// The same two arrays under their earlier names.
inline const float* const& ExpTable = Exp2Table;
inline const float* const& ExpSlopeTable = Exp2SlopeTable;
inline const float* const& PitchRatioTable = Exp2Table;
inline const float* const& PitchSlopeTable = Exp2SlopeTable;
// Curve r occupies entries 11r to 11r + 10. Curve 0 of A rises as 1 - (1 - x)^pi, curve 0 of B is
// 2 minus it, curve 10 of A is 2 sin(x pi / 2) ending on 1; the others are stored shapes.
extern const float* CurveTableA;
extern const float* CurveTableB;
// 1024 zero words, a block of SharedBlockPool (32-byte aligned).
extern const float* SharedZeroBlock;

// The program-wide pool of 4096-byte blocks. It exists from static initialisation to program exit;
// InitAudioTables configures it (its lock needs the platform library started) and
// ExitSharedTables releases its memory. Users take and return blocks under its lock.
extern QX::GP::RegularAllocator SharedBlockPool;

// Builds every table. True when the tables are there afterwards: a second call while they exist
// changes nothing. False when the block pool cannot be configured (the platform library is not
// started) or memory runs out; then no table exists and every pointer stays null.
bool InitAudioTables();
// Frees the tables, returns the zero block to the pool and releases the pool's memory; the
// pointers become null. Nothing when the tables do not exist.
void ExitSharedTables();
// Whether the tables exist.
bool SharedTablesExist();
