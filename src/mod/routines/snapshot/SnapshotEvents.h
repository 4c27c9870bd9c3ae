// The event routines of the Snapshot module (type 461), the Snap Value module (464) and the Set
// Random module (462): they drive the snapshot, morph and random machinery of the module's
// instrument from events. All three types have one voice, so only the monophonic dispatcher lists
// their ids; the voice argument is never read.
//
// Snapshot module: the value inputs Snp (snapshot number 1..128) and Bnk (bank number 1..16; 0 or
// unconnected: the current bank) are read through mppInputs[0] and [1]. Value word w is the output
// of event output w:
//   0 Snp, 1 Bnk, 2 Recl, 3 St, 4 A, 5 B, 6 Mph, 7 Sw, 8 MT, 9 Rnd, 10 Amt, 11 Mrg.
// Every Snapshot routine first sends the current Snp and Bnk on words 0 and 1; it goes no further
// without instrument or while the ensemble's bulk-update counter is raised (a recall writing values
// into the structure must not trigger snapshot operations through it). A memory with fewer than
// twelve words or two inputs ignores the event.
//
// The routines run on the audio thread (MIDI, clocks) and on the UI thread (panel controls): they
// call the instrument's audio-safe operations directly. A store may create a bank and names its
// slot, both of which allocate, so St only notes the store with the instrument
// (TInstr::RequestSnapshotStore); the ensemble's timer carries it out and sends word 3.
//
// Snap Value: word 0 the last value passed on (event output 0), word 1 the last input value kept
// in audio mode. Set Random: no words, no outputs; it seeds the instrument's random state.
#pragma once

#include "ModuleRoutineTable.h"
#include "RoutineTypes.h"

#include <cstdint>
#include <span>

class TInstr;

// The rows of the inputs of the Snapshot, Snap Value and Set Random modules, ascending.
std::span<const EventRoutines> SnapshotEventRows();

// The Snapshot module's value words (and event outputs).
inline constexpr int kSnapWordSnp = 0;
inline constexpr int kSnapWordBnk = 1;
inline constexpr int kSnapWordRecall = 2;
inline constexpr int kSnapWordStore = 3;
inline constexpr int kSnapWordMorphA = 4;
inline constexpr int kSnapWordMorphB = 5;
inline constexpr int kSnapWordMorph = 6;
inline constexpr int kSnapWordSwitch = 7;
inline constexpr int kSnapWordMorphTime = 8;
inline constexpr int kSnapWordRandomize = 9;
inline constexpr int kSnapWordAmount = 10;
inline constexpr int kSnapWordMerge = 11;
inline constexpr int kSnapshotWords = 12;

void MonoSnapshotRecallEvent(TModuleMem* mem, std::int32_t voice, float value);    // 241
void MonoSnapshotStoreEvent(TModuleMem* mem, std::int32_t voice, float value);     // 242
void MonoSnapshotMorphAEvent(TModuleMem* mem, std::int32_t voice, float value);    // 250
void MonoSnapshotMorphBEvent(TModuleMem* mem, std::int32_t voice, float value);    // 251
void MonoSnapshotMorphEvent(TModuleMem* mem, std::int32_t voice, float value);     // 252
void MonoSnapshotMorphTimeEvent(TModuleMem* mem, std::int32_t voice, float value); // 253
void MonoSnapshotRandomizeEvent(TModuleMem* mem, std::int32_t voice, float value); // 255
void MonoSnapshotAmountEvent(TModuleMem* mem, std::int32_t voice, float value);    // 256
void MonoSnapshotMergeEvent(TModuleMem* mem, std::int32_t voice, float value);     // 257
void MonoSnapshotSwitchEvent(TModuleMem* mem, std::int32_t voice, float value);    // 258
void MonoSnapValueEvent(TModuleMem* mem, std::int32_t voice, float value);         // 363
void MonoSetRandomEvent(TModuleMem* mem, std::int32_t voice, float value);         // 221

// The random state a seed gives: n = trunc(seed) as a 32-bit integer (NaN and values outside the
// int32 range as INT_MIN), then n ^ (n << 9) ^ (n << 18) ^ 0x5AA55AA5 on unsigned words.
std::uint32_t SeededRandomState(float seed);

// Sends 1.0 on the Snapshot module's St word once the instrument has carried out the store that
// the module asked for (UI thread).
void SendSnapshotStored(TModuleMem* mem);
