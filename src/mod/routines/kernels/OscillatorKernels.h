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

// The sine kernels (SineKernels.cpp): one period is 256.0 phase units, the table's intervals.
// Sine (183): input A; arrays 0 increment, 1 phase, 2 Out.
const KernelForms* SineKernelForms();
// Sine FM (184): inputs A, F; arrays 0 frequency in Hz, 1 phase, 2 Out.
const KernelForms* SineFMKernelForms();
// Sine Sync (185): inputs A, F, Snc, Ph; arrays 0 frequency in Hz, 1 phase, 2 Out, 3 the negated
// offset Snc of the previous frame.
const KernelForms* SineSyncKernelForms();
// Multi-Sine (186): inputs A1, F1 .. A4, F4; arrays 0 increment, 1 phase, 2 Out, 3 .. 6 S1 .. S4.
const KernelForms* MultiSineKernelForms();

// The pulse kernels (PulseKernels.cpp): one period is 2.0 phase units.
// Pulse (187): inputs A, W; arrays 0 increment, 1 phase, 2 Out, 3 previous shaped value.
const KernelForms* PulseKernelForms();
// Pulse FM (188): inputs A, W, F; arrays 0 frequency in Hz, 1 phase, 2 Out, 3 previous shaped value.
const KernelForms* PulseFMKernelForms();
// Pulse Sync (189): inputs A, W, F, Snc, Ph; arrays 0 frequency in Hz, 1 phase, 2 Out, 3 previous
// Snc, 4 previous shaped value.
const KernelForms* PulseSyncKernelForms();
// Pulse 1-ramp (190): inputs F, A, W, Slp; arrays 0 frequency in Hz, 1 phase, 2 Out.
const KernelForms* Pulse1RampKernelForms();
// Pulse 2-ramp (191): inputs F, A, W, Up, Dn; arrays 0 frequency in Hz, 1 phase, 2 direction (0.0),
// 3 level, 4 Out.
const KernelForms* Pulse2RampKernelForms();
// Bi-Pulse (192): inputs A, W; arrays 0 increment, 1 phase, 2 Out.
const KernelForms* BiPulseKernelForms();

// Noise and Random (NoiseKernels.cpp), on the module's shift register (mRandomState).
// Noise (204): input A; array 0 Out.
const KernelForms* NoiseKernelForms();
// Random (205): input A; arrays 0 frequency in Hz, 1 phase, 2 held value, 3 Out.
const KernelForms* RandomKernelForms();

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
const KernelForms* PickSineKernel(const TSModul& module);
const KernelForms* PickSineFMKernel(const TSModul& module);
const KernelForms* PickSineSyncKernel(const TSModul& module);
const KernelForms* PickMultiSineKernel(const TSModul& module);
const KernelForms* PickPulseKernel(const TSModul& module);
const KernelForms* PickPulseFMKernel(const TSModul& module);
const KernelForms* PickPulseSyncKernel(const TSModul& module);
const KernelForms* PickPulse1RampKernel(const TSModul& module);
const KernelForms* PickPulse2RampKernel(const TSModul& module);
const KernelForms* PickBiPulseKernel(const TSModul& module);
const KernelForms* PickNoiseKernel(const TSModul& module);
const KernelForms* PickRandomKernel(const TSModul& module);
