// The event routines of the filters' and equalisers' cutoff (P), resonance (Res) and boost (B)
// inputs. Each recomputes the coefficients that the audio routine reads per sample (Filters.h),
// stores them in the slots of the voice the event came in on, and asks the module's panel views to
// refresh (the response curve changed). Nothing is forwarded. The pitch input of the FM forms is
// the plain frequency routine of OscillatorEvents.h (id 34).
#pragma once

#include "ModuleRoutineTable.h"

#include <cstdint>
#include <span>

// The rows of this family: ids 39, 40, 53 to 58, 222, 223, 232 to 234, 374.
std::span<const EventRoutines> FilterEventRows();

// The bilinear interpolation of the two shared coefficient tables of the two-pole family at
// resonance row r + w and frequency column c + u (r, c 0 .. 9): the frequency coefficient from
// the first table (MultiSlot::kCutoff) and the damping from the second (MultiSlot::kDamping).
float TableFilterCoefficient(const float* table, int r, float w, int c, float u);

void PitchToOnePoleCoefEvent(TModuleMem* mem, std::int32_t voice, float pitch); // 39
void ShelfCutoffEvent(TModuleMem* mem, std::int32_t voice, float pitch);        // 40
void ResonanceToDampingEvent(TModuleMem* mem, std::int32_t voice, float res);   // 53
void PeakBoostEvent(TModuleMem* mem, std::int32_t voice, float db);             // 54
void HighShelfBoostEvent(TModuleMem* mem, std::int32_t voice, float db);        // 55
void LowShelfBoostEvent(TModuleMem* mem, std::int32_t voice, float db);         // 56
void PitchToSvfCoefEvent(TModuleMem* mem, std::int32_t voice, float pitch);     // 57
void ResonanceToSvfCoefEvent(TModuleMem* mem, std::int32_t voice, float res);   // 58
void LadderCutoffEvent(TModuleMem* mem, std::int32_t voice, float pitch);       // 222
void LadderResonanceEvent(TModuleMem* mem, std::int32_t voice, float res);      // 223
void LadderFMCutoffEvent(TModuleMem* mem, std::int32_t voice, float pitch);     // 232
void Lyndrel7CutoffEvent(TModuleMem* mem, std::int32_t voice, float pitch);     // 233
void Lyndrel7ResonanceEvent(TModuleMem* mem, std::int32_t voice, float res);    // 234
void PitchToAllpassCoefEvent(TModuleMem* mem, std::int32_t voice, float pitch); // 374
