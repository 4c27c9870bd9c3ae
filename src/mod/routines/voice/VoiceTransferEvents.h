// Event routines that move events between the voices of an instrument: the event voice combiners
// (All, Max, Min), From Voice, To Voice and Unison Spread, in the polyphonic library (a module of
// several voices) and the monophonic one (one voice).
//
//   Event V.C. All (95): slot 0 of voice 0 takes the value, sent to every voice of each target.
//   Event V.C. Max/Min In (96, 98), G (97, 99): slot 1 per voice is the gate, slot 2 the last In
//   value. An In value passes (slot 0 of voice 0, sent to every voice) only when it is above
//   (below) the stored value of every gated voice. With several voices a gate on sends the voice's
//   value unless a gated voice holds a larger (smaller) one; a gate off sends the largest
//   (smallest) value of the voices still gated. With one voice a gate on sends, when the gate
//   was off, the last value sent (Max) or the last In value (Min); a gate off sends nothing. Gate
//   events are ignored while the ensemble's bulk-update counter is raised.
//   From Voice (225): passes the events of voice trunc(V) - 1 to every voice of each target.
//   To Voice (207): sends the value to voice trunc(V) - 1 of each target that has that voice.
//   Unison Spread (122): each voice j gets d = ((c + 1) >> 1) x value for an odd unison index c
//   (slot 1 of voice j), (c >> 1) x -value for an even one: 0, x, -x, 2x, ...; a module of one
//   voice sends its one offset to every voice of each target.
// To Voice and Unison Spread send through the event forwarding with its loop and depth guards.
#pragma once

#include "RoutineTypes.h"

#include <cstdint>

void VoiceCombineAllEvent(TModuleMem* mem, std::int32_t voice, float value);
void VoiceMaxInEvent(TModuleMem* mem, std::int32_t voice, float value);
void VoiceMaxGateEvent(TModuleMem* mem, std::int32_t voice, float value);
void VoiceMinInEvent(TModuleMem* mem, std::int32_t voice, float value);
void VoiceMinGateEvent(TModuleMem* mem, std::int32_t voice, float value);
void FromVoiceEvent(TModuleMem* mem, std::int32_t voice, float value);
void ToVoiceEvent(TModuleMem* mem, std::int32_t voice, float value);
void UnisonSpreadEvent(TModuleMem* mem, std::int32_t voice, float value);

void MonoStoreAndPassEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoSelectMaxInEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoSelectMaxGateEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoSelectMinInEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoSelectMinGateEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoFromVoiceEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoToVoiceEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoSpreadEvent(TModuleMem* mem, std::int32_t voice, float value);
