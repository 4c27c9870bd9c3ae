// The vector kernels of the oscillators (KernelFrame.h; slots as in OscillatorState.h). One period
// is 2.0 phase units; the phase lies in [-1.0, 1.0). All arithmetic is single precision; the edge
// correction divides by the processor's reciprocal estimate, so its values may differ from the
// plain routines' exact division in the last bits, while every form of a kernel gives the same.
#pragma once

#include "ModuleRoutineTable.h"

// Sawtooth (170): input A; arrays 0 increment, 1 phase, 2 Out, 3 previous shaped value.
const KernelForms* SawtoothKernelForms();
// Saw FM (171): inputs F, A; arrays 0 frequency in Hz, 1 phase, 2 Out, 3 previous shaped value.
const KernelForms* SawFMKernelForms();
// Saw Sync (172): inputs F, A, Snc, Ph; arrays 0 frequency in Hz, 1 phase, 2 Out, 3 previous Snc,
// 4 previous shaped value.
const KernelForms* SawSyncKernelForms();
// Saw Pulse (173): inputs A, Slp; arrays 0 increment, 1 phase (0.0 .. 2.0), 2 Out, 3 ramp flag,
// 4 held level.
const KernelForms* SawPulseKernelForms();
// Bi-Saw (174): inputs A, W; arrays 0 increment, 1 phase, 2 Out.
const KernelForms* BiSawKernelForms();

// The triangle and parabola kernels (TriangleKernels.cpp). No edge correction and no output stage:
// the waveform is a function of the phase (and of the per-voice direction), times A.
// Triangle (175), Parabol (179): input A; arrays 0 increment, 1 phase, 2 Out, 3 direction.
const KernelForms* TriangleKernelForms();
const KernelForms* ParabolKernelForms();
// Tri FM (176), Par FM (180): inputs F, A; arrays 0 frequency in Hz, 1 phase, 2 Out, 3 direction.
const KernelForms* TriFMKernelForms();
const KernelForms* ParFMKernelForms();
// Tri Sync (177), Par Sync (181): inputs F, A, Snc, Ph; arrays 0 frequency in Hz, 1 phase over
// -2.0 .. 2.0, 2 Out, 3 the negated offset Snc of the previous frame.
const KernelForms* TriSyncKernelForms();
const KernelForms* ParSyncKernelForms();
// Tri/Par Symm (178): input A; arrays 0 increment, 1 phase, 2 Tri, 3 Par, 4 breakpoint o, 5 1/o,
// 6 1/(o + 1) (kept by the W and pitch event routines).
const KernelForms* TriParSymmKernelForms();
// Par PWM (182): input A; arrays 0 increment, 1 phase, 2 Out, 3 width c, 4 .. 7 its scales and
// offsets (kept by the W event routine).
const KernelForms* ParPWMKernelForms();

// The kernel columns of the types.
const KernelForms* PickSawtoothKernel(const TSModul& module);
const KernelForms* PickSawFMKernel(const TSModul& module);
const KernelForms* PickSawSyncKernel(const TSModul& module);
const KernelForms* PickSawPulseKernel(const TSModul& module);
const KernelForms* PickBiSawKernel(const TSModul& module);
const KernelForms* PickTriangleKernel(const TSModul& module);
const KernelForms* PickTriFMKernel(const TSModul& module);
const KernelForms* PickTriSyncKernel(const TSModul& module);
const KernelForms* PickTriParSymmKernel(const TSModul& module);
const KernelForms* PickParabolKernel(const TSModul& module);
const KernelForms* PickParFMKernel(const TSModul& module);
const KernelForms* PickParSyncKernel(const TSModul& module);
const KernelForms* PickParPWMKernel(const TSModul& module);
