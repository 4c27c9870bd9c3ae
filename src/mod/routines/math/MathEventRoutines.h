// The event routines of the math modules' inputs. The monophonic routines (Mono...) serve memories
// of one voice: each takes the value arriving at one input, computes the module's function at
// once, stores the result in the value words of the module and passes it on to every voice of
// every connected target (the voice argument is not read). The polyphonic routines compute the
// same for the voice of the event.
//
// Value words (a word per output first, then stored inputs):
//   -1, 1/x, Rectify, Square Root, 1 / Square Root, Sine, ArcSin, ArcCos, ArcTan, Expon. (A),
//   Expon. (F), Log. (A), Log. (F): 0 output.
//   Division: 0 output, 1 X, 2 Y.        Modulo: 0 Mod, 1 Div, 2 A, 3 B.
//   Rectify/Sign: 0 Out, 1 Sign.         Sine/Cosine: 0 Sin, 1 Cos.
//   Power: 0 X^Y, 1 X, 2 Y.              Quantize: 0 Out, 1 Err (St and Ofs are its audio inputs
//                                        1 and 0; the In value is not stored).
// The output in word w is passed on along event output w. A memory with fewer words than its
// routine uses (or of the other form) ignores the event.
#pragma once

#include "ModuleRoutineTable.h"
#include "RoutineTypes.h"

#include <cstdint>
#include <span>

// The rows of the inputs of this folder's modules (the math and logic modules, the Timer,
// the Audio Smoother, the Saturator 2), ascending.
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
void MonoSubtractXEvent(TModuleMem* mem, std::int32_t voice, float value);         // 329
void MonoSubtractYEvent(TModuleMem* mem, std::int32_t voice, float value);         // 330
void MonoMulAddAEvent(TModuleMem* mem, std::int32_t voice, float value);           // 331
void MonoMulAddBEvent(TModuleMem* mem, std::int32_t voice, float value);           // 332
void MonoMulAddCEvent(TModuleMem* mem, std::int32_t voice, float value);           // 333

// The polyphonic routines of the same inputs (memories of several voices; each works on the voice
// of the event and passes its results on to the same voice of the targets) are the rows' polyphonic
// column. Those with names of their own, and the logic and compare inputs:
//   Subtract: 0 result, 1 input 1, 2 input 2.     Mult/Add: 0 result, 1 a, 2 b, 3 c.
//   Logic AND, OR, EXOR: 0 Out, 1 Not, 2 A, 3 B (integers 1 or 0).   Logic NOT: 0 Out, 1 Not.
//   Compare: 0 >, 1 <=, 2 A, 3 B.                  Compare/Equal: 0 >, 1 <, 2 =, 3 !=, 4 A, 5 B.
// Every event sends every output of the module, in output order.
void QuantizeEvent(TModuleMem* mem, std::int32_t voice, float value);       // 93
void SubtractInput1Event(TModuleMem* mem, std::int32_t voice, float value); // 329
void SubtractInput2Event(TModuleMem* mem, std::int32_t voice, float value); // 330
void MultAddInputAEvent(TModuleMem* mem, std::int32_t voice, float value);  // 331
void MultAddInputBEvent(TModuleMem* mem, std::int32_t voice, float value);  // 332
void MultAddInputCEvent(TModuleMem* mem, std::int32_t voice, float value);  // 333
void PowerXEvent(TModuleMem* mem, std::int32_t voice, float value);         // 355
void PowerYEvent(TModuleMem* mem, std::int32_t voice, float value);         // 356
void ExponLevelEvent(TModuleMem* mem, std::int32_t voice, float value);     // 100
void ExponPitchEvent(TModuleMem* mem, std::int32_t voice, float value);     // 101
void LogLevelEvent(TModuleMem* mem, std::int32_t voice, float value);       // 102
void LogPitchEvent(TModuleMem* mem, std::int32_t voice, float value);       // 103
void LogicNotEvent(TModuleMem* mem, std::int32_t voice, float value);       // 116
void CompareAEvent(TModuleMem* mem, std::int32_t voice, float value);       // 351
void CompareBEvent(TModuleMem* mem, std::int32_t voice, float value);       // 352
void CompareEqualAEvent(TModuleMem* mem, std::int32_t voice, float value);  // 212
void CompareEqualBEvent(TModuleMem* mem, std::int32_t voice, float value);  // 213

// The monophonic logic and compare inputs (the AND, OR and EXOR A and B inputs of the polyphonic
// column are LogicAEvent and LogicBEvent of each gate).
void MonoAndAEvent(TModuleMem* mem, std::int32_t voice, float value);          // 110
void MonoAndBEvent(TModuleMem* mem, std::int32_t voice, float value);          // 111
void MonoOrAEvent(TModuleMem* mem, std::int32_t voice, float value);           // 112
void MonoOrBEvent(TModuleMem* mem, std::int32_t voice, float value);           // 113
void MonoExorAEvent(TModuleMem* mem, std::int32_t voice, float value);         // 114
void MonoExorBEvent(TModuleMem* mem, std::int32_t voice, float value);         // 115
void MonoNotEvent(TModuleMem* mem, std::int32_t voice, float value);           // 116
void MonoCompareAEvent(TModuleMem* mem, std::int32_t voice, float value);      // 351
void MonoCompareBEvent(TModuleMem* mem, std::int32_t voice, float value);      // 352
void MonoCompareEqualAEvent(TModuleMem* mem, std::int32_t voice, float value); // 212
void MonoCompareEqualBEvent(TModuleMem* mem, std::int32_t voice, float value); // 213

// X^Y of the C library in double precision, except that a zero X (or NaN) to a negative Y gives 0.
float PowerOf(float x, float y);

// The sine of x periods from the shared sine table: x * 256 split at its floor f into the entry
// f mod 256 and the fraction, read with linear interpolation (0.25 gives 1.0). Inputs whose floor
// lies beyond the int32 range (and NaN) read entry 0, or 64 for the cosine. `quarter` adds 64 to
// the index: the cosine.
float SinePeriods(float x, bool quarter = false);
