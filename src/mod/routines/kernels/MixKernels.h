// The vector kernels of the modules whose input count grows: Add (type 110), Multiply (111),
// Amp/Mixer (156) and Stereo Amp/Mixer (157), one kernel per input or channel count
// (KernelFrame.h; slots as in MixState.h). All arithmetic is single precision, summed from the
// last input or channel backwards: Add with N inputs is x0 + (x1 + (... + (x(N-2) + x(N-1)))),
// Multiply the same with products, a mixer p0 + (p1 + (... + (p(N-2) + p(N-1)))) with
// pc = gain c x in c. No clamping, no test for NaN or infinities.
#pragma once

#include "ModuleRoutineTable.h"

inline constexpr int kMaxKernelInputs = 64;
inline constexpr int kMaxMixerKernelChannels = 32;
inline constexpr int kMaxStereoMixerKernelChannels = 21;

// The kernel for a count, or null: the copy kernel for one input (shared by Add and Multiply),
// Add and Multiply for 2 to 64 inputs, the mixers for 1 to 32 and 1 to 21 channels.
const KernelForms* CopyKernelForms();
const KernelForms* AddKernelForms(int inputs);
const KernelForms* MultiplyKernelForms(int inputs);
const KernelForms* MixerKernelForms(int channels);
const KernelForms* StereoMixerKernelForms(int channels);

// The kernel columns of the four types: by the module's input port count.
const KernelForms* PickAddKernel(const TSModul& module);
const KernelForms* PickMultiplyKernel(const TSModul& module);
const KernelForms* PickMixerKernel(const TSModul& module);
const KernelForms* PickStereoMixerKernel(const TSModul& module);
