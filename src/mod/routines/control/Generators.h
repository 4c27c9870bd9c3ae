// Event generators that run at audio rate: the step sequencers and the Clock Oscillator, with the
// Clock Oscillator's F and Snc event inputs. Each has a polyphonic form (every voice, events sent
// under that voice) and a monophonic form (once, events sent to every voice of each target) that
// compute the same.
//
//   Sequencer with N = 6, 8, 12, 16 steps (types 242 to 245). Inputs: 0 Clk, 1 Rst, 2 GA, 3 ..
//   N + 2 the step levels. Entries: 0 step level (event output 0), 1 gate (event output 1), 2 step
//   number (event output 2), 3 clock high, 4 reset high, 5 index of the next step's input
//   (integers). A rising Rst makes the next step the first; a rising Clk plays the next step
//   (level, then GA as gate, then its number) and moves on, wrapping from SN to S1; a falling Clk
//   sends the gate 0.0. An index outside 3 .. N + 2 plays S1.
//   Clock Oscillator 241. Inputs: 0 W, 1 A. Entries: 0 last value sent, 1 phase (-1 .. 1), 2
//   increment per sample. A period starts by sending A; once the phase passes W, 0.0 is sent.
//   F stores |F x rate factor| limited to 1.0 (NaN: 1.0); a positive Snc sends A at once and
//   restarts the period.
#pragma once

#include "ModuleRoutineTable.h"
#include "RoutineTypes.h"

#include <cstdint>
#include <span>

// Types 241 to 245.
std::span<const TypeRoutines> GeneratorTypeRows();
// Event ids 41 and 42.
std::span<const EventRoutines> GeneratorEventRows();

void ClockFreqEvent(TModuleMem* mem, std::int32_t voice, float value);
void ClockSyncEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoClockOscFreqEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoClockOscSyncEvent(TModuleMem* mem, std::int32_t voice, float value);
