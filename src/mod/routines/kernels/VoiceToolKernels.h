// The vector kernels of the voice tools and the audio-to-event converters (KernelFrame.h; arrays
// as the plain routines lay them out, VoiceToolRoutines.h and MonoModifierRoutines.h):
//
//   Audio Voice Combiner 442   VoiceCombinerKernel (a multiple of four voices) and
//                              VoiceCombinerPartialKernel (any other count): lane 0 of array 0 is
//                              the sum of the real voices, summed lane-wise over the groups and
//                              across the lanes last, x0 + (x1 + (x2 + x3)); the lanes of the last
//                              group beyond the voice count are never added.
//   Voice Spreader 520         VoiceSpreaderKernel, VoiceSpreaderPartialKernel: the first entry of
//                              input 0 into every real voice of array 0, bit for bit; the partial
//                              kernel leaves the lanes beyond the voice count as they are.
//   Timer 419                  TimerKernel: array 2, an unsigned 32-bit frame count, + 1 in every
//                              lane (wrapping); the trigger event routine turns it into T and F.
//   A to E (Trig) 447          AToETrigKernel: samples A at each rising edge of Trig (0 < Trig).
//   A to E (Perm) 448          AToEPermKernel: phase += F x rate; above 1.0 it steps back by 2.0
//                              and samples A.
//   A to Gate 449              AToGateKernel: A at each rising edge of In, 0.0 at each fall; the
//                              gate state of array 1 is 1.0 open, 0.0 closed.
//
// The converters send in single precision, per voice in voice order, only for the voices below
// the voice count, and through the event forwarding (its loop, depth and mute guards), so they send
// what the plain routines send. A group without a change costs one vector comparison.
#pragma once

#include "ModuleRoutineTable.h"

class TSModul;

// The Audio Voice Combiner's and the Voice Spreader's kernel for a voice count.
const KernelForms* VoiceCombinerKernelForms(int voices);
const KernelForms* VoiceSpreaderKernelForms(int voices);
// The kernel of the Timer or a converter, or null for any other type.
const KernelForms* EventKernelForms(int typeId);

// The kernel columns of the six types' rows.
const KernelForms* PickVoiceCombinerKernel(const TSModul& module);
const KernelForms* PickVoiceSpreaderKernel(const TSModul& module);
const KernelForms* PickEventKernel(const TSModul& module);
