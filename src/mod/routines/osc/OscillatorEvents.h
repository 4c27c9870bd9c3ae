// The event routines of the oscillators' parameter inputs (pitch, symmetry, width, the ramp
// oscillators' step levels, the Geiger's rate and regularity) and of the few other audio modules'
// parameter inputs that store a value for their audio routine (Integrator Set, the offset of a
// one-voice Saturator 2, the plain stores into value words).
//
// Each routine turns the incoming value at once into the constants that the audio routine reads
// per sample and stores them in the value slots of the voice the event came in on (the only voice
// of a one-voice memory, whatever the voice argument). None of them forwards anything; only the
// pitch routine of the FM forms (id 34) asks the module's panel views to refresh. The same routine
// serves one-voice and several-voice memories: the event tables list it for both, except the
// Saturator 2 offset and the plain stores of ids 365 to 373, which serve one voice only.
#pragma once

#include "ModuleRoutineTable.h"

#include <cstdint>
#include <span>

// The rows of this family: ids 18 to 38, 59, 219, 220, 338, 365 to 373.
std::span<const EventRoutines> OscillatorEventRows();

// Pitch inputs.
void PitchToFrequencyEvent(TModuleMem* mem, std::int32_t voice, float pitch);     // 34
void PitchToIncrementEvent(TModuleMem* mem, std::int32_t voice, float pitch);     // 35: at most 1
void PitchToSymmIncrementEvent(TModuleMem* mem, std::int32_t voice, float pitch); // 36
void PitchToTriIncrementEvent(TModuleMem* mem, std::int32_t voice, float pitch);  // 37: 1.99
void PitchToSineIncrementEvent(TModuleMem* mem, std::int32_t voice, float pitch); // 38: at most 128
// Shape inputs.
void SetTriParSymmetryEvent(TModuleMem* mem, std::int32_t voice, float w); // 18
void SetParPWMWidthEvent(TModuleMem* mem, std::int32_t voice, float w);    // 19
// Geiger.
void GeigerRateEvent(TModuleMem* mem, std::int32_t voice, float pitch);     // 219
void GeigerRandomnessEvent(TModuleMem* mem, std::int32_t voice, float rnd); // 220
// Step level k (1 .. N) of an N-Ramp oscillator (ids 20 to 33; the ids of the steps that are
// neither first nor last serve every N with the routine of N = 8).
template <int K, int N> void RampStepLevelEvent(TModuleMem* mem, std::int32_t voice, float x);
// Integrator Set: overwrites the running sum.
void IntegratorSetEvent(TModuleMem* mem, std::int32_t voice, float value); // 59
// Saturator 2 Offs of a one-voice memory: stores the offset in word 1 and the output offsets that
// cancel it at a zero input in words 5 and 9, from the curve words 2 to 4 and 6 to 8.
void MonoSaturator2OffsetEvent(TModuleMem* mem, std::int32_t voice, float offset); // 338
// Value word W = the value (ids 365 to 373 store in word id - 364; id 368 is the Geiger's
// regularity routine, which stores in word 4).
template <int W> void StoreValueWordEvent(TModuleMem* mem, std::int32_t voice, float value);
