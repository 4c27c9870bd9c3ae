// The event routines of the math modules' inputs for modules with one voice: each takes the value
// arriving at one input, computes the module's function at once, stores the result in the value
// words of the module and passes it on to every voice of every connected target (the voice
// argument is not read).
//
// Value words (a word per output first, then stored inputs):
//   -1, 1/x, Rectify, Square Root, 1 / Square Root, Sine, ArcSin, ArcCos, ArcTan, Expon. (A),
//   Expon. (F), Log. (A), Log. (F): 0 output.
//   Division: 0 output, 1 X, 2 Y.        Modulo: 0 Mod, 1 Div, 2 A, 3 B.
//   Rectify/Sign: 0 Out, 1 Sign.         Sine/Cosine: 0 Sin, 1 Cos.
//   Power: 0 X^Y, 1 X, 2 Y.              Quantize: 0 Out, 1 Err (St and Ofs are its audio inputs
//                                        1 and 0; the In value is not stored).
// The output in word w is passed on along event output w. A memory with fewer words than its
// routine uses (or without one-voice storage) ignores the event.
#pragma once

#include "ModuleRoutineTable.h"
#include "RoutineTypes.h"

#include <cstdint>
#include <span>

// The rows of the inputs of this folder's modules (the math modules, the Timer, the Audio
// Smoother), ascending.
std::span<const EventRoutines> MathEventRows();

void MonoNegateEvent(TModuleMem* mem, std::int32_t voice, float value);            // 9
void MonoReciprocalEvent(TModuleMem* mem, std::int32_t voice, float value);        // 14
void MonoDivideXEvent(TModuleMem* mem, std::int32_t voice, float value);           // 15
void MonoDivideYEvent(TModuleMem* mem, std::int32_t voice, float value);           // 16
void MonoQuantizeEvent(TModuleMem* mem, std::int32_t voice, float value);          // 93
void MonoDbToGainEvent(TModuleMem* mem, std::int32_t voice, float value);          // 100
void MonoPitchToHertzEvent(TModuleMem* mem, std::int32_t voice, float value);      // 101
void MonoGainToDbEvent(TModuleMem* mem, std::int32_t voice, float value);          // 102
void MonoHertzToPitchEvent(TModuleMem* mem, std::int32_t voice, float value);      // 103
void MonoSineCosineEvent(TModuleMem* mem, std::int32_t voice, float value);        // 208
void MonoSquareRootEvent(TModuleMem* mem, std::int32_t voice, float value);        // 209
void MonoModuloAEvent(TModuleMem* mem, std::int32_t voice, float value);           // 210
void MonoModuloBEvent(TModuleMem* mem, std::int32_t voice, float value);           // 211
void MonoRectifyEvent(TModuleMem* mem, std::int32_t voice, float value);           // 353
void MonoRectifySignEvent(TModuleMem* mem, std::int32_t voice, float value);       // 354
void MonoPowerXEvent(TModuleMem* mem, std::int32_t voice, float value);            // 355
void MonoPowerYEvent(TModuleMem* mem, std::int32_t voice, float value);            // 356
void MonoInverseSquareRootEvent(TModuleMem* mem, std::int32_t voice, float value); // 357
void MonoSineEvent(TModuleMem* mem, std::int32_t voice, float value);              // 358
void MonoArcSinEvent(TModuleMem* mem, std::int32_t voice, float value);            // 359
void MonoArcCosEvent(TModuleMem* mem, std::int32_t voice, float value);            // 360
void MonoArcTanEvent(TModuleMem* mem, std::int32_t voice, float value);            // 361

// The sine of x periods from the shared sine table: x * 256 split at its floor f into the entry
// f mod 256 and the fraction, read with linear interpolation (0.25 gives 1.0). Inputs whose floor
// lies beyond the int32 range (and NaN) read entry 0, or 64 for the cosine. `quarter` adds 64 to
// the index: the cosine.
float SinePeriods(float x, bool quarter = false);
