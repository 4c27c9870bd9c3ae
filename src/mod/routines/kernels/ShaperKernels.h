// The vector kernels of the signal modifiers (KernelFrame.h): Unit Delay 345, Saturator 360,
// Clipper 362, Mod. Clipper 363, Mirror 1 Level 364, Mirror 2 Levels 365, Chopper 366, Shaper 1 BP
// 367, Shaper 2 BP 368, Shaper 3 BP 369, Shaper Parabolic 370, Shaper Cubic 371, Slew Limiter 372,
// Peak Detector 373, Sample + Hold 374 and Frequency Divider 376, one kernel per type, chosen by
// the type id alone. Inputs and per-voice arrays in the order of the plain routines (MathKernels.h).
//
// All arithmetic is single precision in the order the comments give, each candidate computed for
// the whole group and chosen per lane by comparison masks (a NaN fails every comparison, so the
// last choice holds). Unlike the plain routines the kernels add no offset against denormals (the
// audio thread runs with flush-to-zero); the Saturator and Shaper 2 BP give the plain routines'
// results at their edges too (signed zeros, crossed breakpoints).
#pragma once

#include "ModuleRoutineTable.h"

// The kernel of a signal-modifier type, or null for a type without one.
const KernelForms* ShaperKernelForms(int typeId);

// The kernel column of the signal modifiers' rows: the kernel of the module's type.
const KernelForms* PickShaperKernel(const TSModul& module);
