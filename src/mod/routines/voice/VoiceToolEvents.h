// Event routines of the voice tools: modules that move events between the voices of an
// instrument.
//
//   Voice Spreader 520 (input 231): entry 0 of the event's voice takes the value; each connection
//   of output 0 is then called once, with the voice the event came in on (not once per target
//   voice). A monophonic source reaches every voice of a polyphonic target this way: it calls the
//   spreader once for each of the spreader's voices.
#pragma once

#include "ModuleRoutineTable.h"
#include "RoutineTypes.h"

#include <span>

// The rows of the voice tools' inputs: the Event Voice Combiners (95 to 99), Unison Spread (122), To Voice
// (207), From Voice (225), Voice Spreader (231), ascending.
std::span<const EventRoutines> VoiceToolEventRows();

void MonoVoiceSpreaderEvent(TModuleMem* mem, std::int32_t voice, float value);
void SpreaderInputEvent(TModuleMem* mem, std::int32_t voice, float value);
