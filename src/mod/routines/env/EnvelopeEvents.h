// The event routines of the envelopes' gate, time and level inputs. A gate event starts or
// releases the envelope of the voice it came in on by setting its stage and the levels the audio
// routine (Envelopes.h) follows; a time or level event recomputes a per-sample factor, increment or
// level and asks the module's panel views to refresh (the envelope graph changed). Only the gate of
// the ramp envelopes forwards anything: +1.0 or -1.0 on its St output.
//
// Times are logarithmic: t stands for 10^(t / 20) milliseconds (0: 1 ms, 60: 1 s, 80: 10 s).
#pragma once

#include "ModuleRoutineTable.h"

#include <cstdint>
#include <span>

// The rows of this family: ids 63 to 83 and 226 to 230.
std::span<const EventRoutines> EnvelopeEventRows();

void EventEnvNewGate(TModuleMem* mem, std::int32_t voice, float gate);             // 226
void HoldEnvelopeGateEvent(TModuleMem* mem, std::int32_t voice, float gate);       // 63
void BreakpointEnvelopeGateEvent(TModuleMem* mem, std::int32_t voice, float gate); // 64
void RampEnvelopeGateEvent(TModuleMem* mem, std::int32_t voice, float gate);       // 65
void AttackTimeEvent(TModuleMem* mem, std::int32_t voice, float t);                // 67, 227
void HoldTimeEvent(TModuleMem* mem, std::int32_t voice, float t);                  // 66
void DecayTimeEvent(TModuleMem* mem, std::int32_t voice, float t);                 // 68
void GateDecayTimeEvent(TModuleMem* mem, std::int32_t voice, float t);             // 228
void Decay1TimeEvent(TModuleMem* mem, std::int32_t voice, float t);                // 69
void ReleaseTimeEvent(TModuleMem* mem, std::int32_t voice, float t);               // 70
void GateReleaseTimeEvent(TModuleMem* mem, std::int32_t voice, float t);           // 229
void SustainEvent(TModuleMem* mem, std::int32_t voice, float s);                   // 71
void GateSustainEvent(TModuleMem* mem, std::int32_t voice, float s);               // 230
void BreakpointEvent(TModuleMem* mem, std::int32_t voice, float b);                // 72
void RampReleaseTimeEvent(TModuleMem* mem, std::int32_t voice, float t);           // 78
// Ramp envelopes: the time of ramp j in slot `Slot` = RampEnvSlot::Time(j) (ids 73 to 77), and the
// level in `Slot` = RampEnvSlot::Level(j) kept 0.004 away from the previous level (slot `Previous`,
// RampEnvSlot::kNoLevel: the level 0.0) and the next one (slot `Next`, kNoLevel: none) (ids 79 to
// 83). Slots in EnvelopeState.h.
template <int Slot> void RampEnvelopeTimeEvent(TModuleMem* mem, std::int32_t voice, float t);
template <int Slot, int Previous, int Next>
void RampEnvelopeLevelEvent(TModuleMem* mem, std::int32_t voice, float x);
