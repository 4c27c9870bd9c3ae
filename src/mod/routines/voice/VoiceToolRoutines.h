// Audio routines of the voice tools: modules that move a signal between the voices of an
// instrument.
//
//   Audio Voice Combiner 442 (In): several voices: entry 0 of voice 0 is the plain sum of In over
//   all voices, in voice order; the other voices' entries are not written (the output is
//   monophonic). With one voice the value copy MonoCopy serves it.
//   Voice Spreader 520 (In): every voice's entry 0 is the first entry of the input (the value of
//   the source's first voice), bit for bit; with one voice MonoCopy serves it.
#pragma once

#include "ModuleRoutineTable.h"
#include "RoutineTypes.h"

#include <span>

// The rows of the voice tools: Audio Voice Combiner, To Voice, From Voice, Voice Spreader
// (types 442, 450, 451, 520), ascending.
std::span<const TypeRoutines> VoiceToolTypeRows();

void PolyAudioVoiceCombiner(TModuleMem* mem);
void PolyVoiceSpreader(TModuleMem* mem);
