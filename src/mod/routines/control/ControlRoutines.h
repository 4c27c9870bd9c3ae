// The control-rate routines: tick routines run once per control period, clock routines once per
// tick of the ensemble clock (24 per beat) while it runs, and the tempo routine on every tempo
// change. Each type has a polyphonic and a monophonic form that compute the same; the polyphonic
// tick forms work per voice and send under that voice, the monophonic ones once and to every
// voice of each target.
//
// Ticks (entry k is output/state value k of the voice):
//   LFO 260 (F, A, W, Snc, Ph): 0 sine, 1 triangle, 2 pulse, 3 phase (-1 .. 1), 4 pulse high,
//   5 sync high. The phase advances by |F x rate factor| (at most 1.0) and wraps above 1.0 by
//   -2.0; a rising Snc sets it from Ph. The triangle rises from 0 at phase -1 to 1 at phase k,
//   back to 0 at phase 0, down to -1 at -k and back to 0 at 1, where k = W' / 2 - 1/2 with W
//   limited to inc - 1 .. 1 - inc; the sine is the parabola through the triangle. A point where
//   the shape's denominator is 0 (W at its limit with no increment) takes the limit value 0.
//   All three outputs are sent every tick, sine first.
//   Slow Random 261 (F, A): 0 output, 2 smoothing state; draws from the instrument's shift
//   register (taps 6 and 13), shared by all Slow Random modules of the instrument.
//   Hold 420 (hold time in ms): 0 held value, 1 elapsed seconds; after the hold time the value
//   falls to 0.0, which is sent.
//   A to E 446 (In): the audio input's value, bit for bit, sent every tick.
//   Event Smoother 453 (target): 0 current value, 1 step per tick, 2 last target; glides to a new
//   target in the value source's time T (ms); T not above 0, or a raised bulk-update counter,
//   jumps.
//   Multi-Tap Delay 341 (tap times 1..8 in ms): in mode 0 only, entries 13..20 take the taps'
//   offsets in samples (integers) limited to 0 .. entry 12 (the maximum delay).
//   System Info 458 (monophonic only): output 1 the control rate, output 3 the CPU load (%).
// Clocks (the first voice's entry 0 only; sent to every voice of each target):
//   1/96 Clock 63: its value source's value (1.0 without source). Song Position 64: the engine's
//   song position in clock ticks. Sync Clock 240: On at song-position ticks n = 0 mod R, 0.0 at
//   n = L mod R (R, L the module's settings; nothing while R < 1).
// Tempo: Tempo Info 455 stores and sends the tempo in beats per second.
#pragma once

#include "ModuleRoutineTable.h"
#include "RoutineTypes.h"

#include <span>

// The rows of the control-rate types: 63, 64, 240, 260, 261, 341, 420, 446, 453, 455, 458.
std::span<const TypeRoutines> ControlTypeRows();

void PolyLfoTick(TModuleMem* mem);
void MonoLfoTick(TModuleMem* mem);
void PolySlowRandomTick(TModuleMem* mem);
void MonoSlowRandomTick(TModuleMem* mem);
void PolyHoldTick(TModuleMem* mem);
void MonoHoldTick(TModuleMem* mem);
void PolyAToETick(TModuleMem* mem);
void MonoAToETick(TModuleMem* mem);
void PolyEventSmootherTick(TModuleMem* mem);
void MonoEventSmootherTick(TModuleMem* mem);
void PolyMultiTapTick(TModuleMem* mem);
void MonoMultiTapTick(TModuleMem* mem);
void MonoSystemInfoTick(TModuleMem* mem);

// Clock and tempo routines; one body serves both libraries (they write and send one value).
void Clock96Tick(TModuleMem* mem);
void SongPositionTick(TModuleMem* mem);
void SyncClockTick(TModuleMem* mem);
void TempoInfoEvent(TModuleMem* mem, std::int32_t voice, float tempo);
