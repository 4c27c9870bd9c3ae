// The vector kernels of the envelopes (KernelFrame.h; slots as in EnvelopeState.h).
//
// Trigger envelopes (H, HR, D, AD; inputs Trig, A) find the rising edge of Trig per lane: a lane
// above 0.0 whose trigger word is 0 starts, a lane at or below 0.0 (or NaN) clears the word. Their
// countdowns are the integer words the plain routines keep, so the plain routine and a kernel can
// take over from each other mid-note. The decays multiply without the plain routines' anti-denormal
// offset: the audio thread runs with denormals flushed to zero.
//
// Gate envelopes (DR, DSR, AR, ADR, ADSR; event inputs only) advance what the gate routine set up:
// the ramp (slot 10), the falling part (11) with its multiplier (12) and the sustain offset (13).
#pragma once

#include "ModuleRoutineTable.h"

// H (262): sends Out through event output 0 when a hold starts (A) and when it ends (0.0).
const KernelForms* HKernelForms();
const KernelForms* HRKernelForms();   // HR (263)
const KernelForms* DKernelForms();    // D (264)
const KernelForms* ADKernelForms();   // AD (269)
const KernelForms* DRKernelForms();   // DR (265)
const KernelForms* DSRKernelForms();  // DSR (266)
const KernelForms* ADRKernelForms();  // AR (270), ADR (271)
const KernelForms* ADSRKernelForms(); // ADSR (272)

// The kernel columns of the types.
const KernelForms* PickHKernel(const TSModul& module);
const KernelForms* PickHRKernel(const TSModul& module);
const KernelForms* PickDKernel(const TSModul& module);
const KernelForms* PickADKernel(const TSModul& module);
const KernelForms* PickDRKernel(const TSModul& module);
const KernelForms* PickDSRKernel(const TSModul& module);
const KernelForms* PickADRKernel(const TSModul& module);
const KernelForms* PickADSRKernel(const TSModul& module);
