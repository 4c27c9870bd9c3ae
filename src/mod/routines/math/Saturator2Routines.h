// The event routines of the Saturator 2 (type 361): its control inputs turn into the curve that its
// audio step (MathKernels.h) applies. They work on the voice of the event in a memory of several
// voices and on the one voice of a one-voice memory, and send nothing.
//
// Slots of a voice (floats):
//   0 output (the audio step's), 1 input offset ("Offs"),
//   2 K+ = L+ h+ (positive knee), 3 W+ = 2 (L+ - K+) (width), 4 S+ = 1 / (L+ - K+) (scale),
//   5 positive output offset K+ - C, 6 K- = L- h-, 7 W- = 2 (L- - K-), 8 S- = 1 / (L- - K-),
//   9 negative output offset K- - C, with C the curve at -offset,
//   10 L+ and 11 L- (saturation levels), 12 KH (knee hardness), 13 KHA (its asymmetry),
//   14 h+ and 15 h- (knee hardness of each side).
#pragma once

#include "RoutineTypes.h"

#include <cstdint>

struct TModuleMem;

inline constexpr int kSaturator2Slots = 16;

// The curve of voice `voice` at x: the identity below each side's knee, bent over its width to its
// level beyond it (single precision). 0 for a memory without the voice's slots.
float Saturator2Curve(TModuleMem* mem, std::int32_t voice, float x);

void Saturator2LevelEvent(TModuleMem* mem, std::int32_t voice, float value);    // 335 "LA"
void Saturator2KneeEvent(TModuleMem* mem, std::int32_t voice, float value);     // 336 "KH"
void Saturator2KneeAsymEvent(TModuleMem* mem, std::int32_t voice, float value); // 337 "KHA"
void Saturator2OffsetEvent(TModuleMem* mem, std::int32_t voice, float value);   // 338 "Offs"
// The initial shape of voice `voice`: levels +2 and -2, no knee hardness, no asymmetry.
void Saturator2ResetVoice(TModuleMem* mem, std::int32_t voice);

// The same for the one voice of a one-voice memory.
void MonoSaturator2LevelAsymEvent(TModuleMem* mem, std::int32_t voice, float value); // 335
void MonoSaturator2KneeEvent(TModuleMem* mem, std::int32_t voice, float value);      // 336
void MonoSaturator2KneeAsymEvent(TModuleMem* mem, std::int32_t voice, float value);  // 337
void MonoSaturator2Init(TModuleMem* mem);
