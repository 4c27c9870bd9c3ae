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

// The kernel columns of the types.
const KernelForms* PickSawtoothKernel(const TSModul& module);
const KernelForms* PickSawFMKernel(const TSModul& module);
const KernelForms* PickSawSyncKernel(const TSModul& module);
