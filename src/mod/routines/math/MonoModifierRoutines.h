// Monophonic audio routines of the signal modifiers, converters, level, timing and voice modules:
// one sample frame of a one-voice module. The Timer, the audio-to-event converters, the Audio
// Smoother and the Iteration also have polyphonic forms (Poly...), which run the same step on every
// voice and send their events under the voice. The shapers, clippers and modifiers (360 to 376) and the
// Unit Delay are the monophonic forms of the steps in MathKernels.h, whose polyphonic forms the
// type rows hand out for memories of several voices. Input k is the float behind mppInputs[k], entry k is
// mpOut[k]; values are computed in double precision and stored as floats. Decaying states
// add the float nearest to 1e-12 (kDenormalGuard) where they would otherwise reach denormals.
//
//   Saturator 360 (in: In; out: 0), Clipper 362 (In, upper, lower), Mod. Clipper 363 (In, M),
//   Mirror 1 Level 364 (In, level), Mirror 2 Levels 365 (In, upper, lower), Chopper 366 (M, In, X),
//   Shaper 1 BP 367 (In, Bp, Sl), Shaper 2 BP 368 (In, Bp1, Sl1, Bp2, Sl2), Shaper 3 BP 369 (In,
//   Bp1, Sl1, Bp2, Sl2, Sl+, Sl-), Shaper Parabolic 370 (In, Lin, Par), Shaper Cubic 371 (In, Lin,
//   Par, Cub): entry 0 is the output.
//   Slew Limiter 372 (In, Up, Dn): entry 0 output and state; steps scaled by mRateFactor.
//   Peak Detector 373 (In): entry 0 peak, entry 1 release factor (written by its Rel input).
//   Sample + Hold 374 (Trig, In): entry 0 Trig of the previous frame, entry 1 held output.
//   Frequency Divider 376 (In, C+, C-, A): entry 0 sign at the last crossing, 1 output, 2 polarity,
//   3 count of the positive period, 4 of the negative period.
//   Unit Delay 345: entry 1 (output) = entry 0 (stored) + 1e-12; the store step behind it is the
//   value copy MonoCopy (entry 0 = In).
//   Timer 419: entry 2, a 32-bit integer, counts frames.
//   Level Lamp 28, Level Meter 31 (In): entry 0 highest squared level, entry 1 decaying squared
//   level (decay factor mRateFactor per frame).
//   A to E (Trig) 447 (Trig, A), A to E (Perm) 448 (F, A), A to Gate 449 (trigger, amplitude):
//   entry 0 the value sent on event output 0; entry 1 a trigger flag (integer) or the phase.
//   Audio Smoother 452: entry 0 output, 1 step per frame, 2 target (written by its event routine).
//   Iteration 413 (input 2: Break): entry 0 value (event output 0), 1 timing accumulator, 2 rate,
//   3 running flag, 4 remaining count, 5 increment; handed out by the Iteration's definition
//   (MonoIteration for one voice, PolyIteration for several).
#pragma once

#include "ModuleRoutineTable.h"
#include "RoutineTypes.h"

#include <span>

// The rows of this folder's types: the level followers (28, 31), the math modules (112 to 134),
// the Unit Delay, the shapers, clippers and modifiers with the Saturator 2 (360 to 376), the Timer
// and the audio-to-event converters and the Audio Smoother (447 to 452 but To Voice and From
// Voice).
std::span<const TypeRoutines> MathTypeRows();

inline constexpr float kDenormalGuard = 1e-12f;
// The most events that the Iteration routine sends in one frame.
inline constexpr int kMaxIterationEventsPerFrame = 1024;
// The Iteration's state entries.
inline constexpr int kIterationValue = 0;
inline constexpr int kIterationTiming = 1;
inline constexpr int kIterationRate = 2;
inline constexpr int kIterationRunning = 3;
inline constexpr int kIterationRemaining = 4;
inline constexpr int kIterationIncrement = 5;

void MonoSaturator(TModuleMem* mem);
void MonoClipper(TModuleMem* mem);
void MonoModClipper(TModuleMem* mem);
void MonoMirror1(TModuleMem* mem);
void MonoMirror2(TModuleMem* mem);
void MonoChopper(TModuleMem* mem);
void MonoShaper1BP(TModuleMem* mem);
void MonoShaper2BP(TModuleMem* mem);
void MonoShaper3BP(TModuleMem* mem);
void MonoShaperParabolic(TModuleMem* mem);
void MonoShaperCubic(TModuleMem* mem);
void MonoSlewLimiter(TModuleMem* mem);
void MonoPeakDetector(TModuleMem* mem);
void MonoSampleHold(TModuleMem* mem);
void MonoFrequencyDivider(TModuleMem* mem);
void MonoUnitDelay(TModuleMem* mem);

void MonoTimerCount(TModuleMem* mem);
void MonoLevelFollower(TModuleMem* mem);
void MonoAudioToEventTrig(TModuleMem* mem);
void MonoAudioToEventPerm(TModuleMem* mem);
void MonoAudioToGate(TModuleMem* mem);
void MonoAudioSmoother(TModuleMem* mem);
// The polyphonic forms of the Timer, the converters, the Audio Smoother and the Iteration: the same
// step for every voice, in voice order, events sent under that voice.
void PolyTimerCount(TModuleMem* mem);
void PolyAudioToEventTrig(TModuleMem* mem);
void PolyAudioToEventPerm(TModuleMem* mem);
void PolyAudioToGate(TModuleMem* mem);
void PolyAudioSmoother(TModuleMem* mem);

// The Audio Smoother's input (event id 104): the value becomes the target (entry 2) and the step
// per frame (entry 1) is set so that the output (entry 0) reaches it after the module's transition
// time T (ms, its value source's upper range value) in equal steps; a T of 0 or less (or NaN)
// jumps: output = target, step 0. Without a module only the target is stored. Nothing is sent.
// The monophonic form works on the one voice, the polyphonic one on the voice of the event.
void MonoSmootherEvent(TModuleMem* mem, std::int32_t voice, float value);
void SmootherTargetEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoIteration(TModuleMem* mem);
void PolyIteration(TModuleMem* mem);
