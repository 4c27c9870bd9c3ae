// The vector kernels of the modules that own sample memory: the Single Delay (340) on its rings,
// the Sample Lookup (227) on its map's samples and the Grain Delay (343, GrainDelay.h) (KernelFrame.h; the
// layouts of DelayLine.h and SamplerVoices.h, shared with the plain routines, so a module continues when its
// form changes).
//
//   SingleDelayKernel          quality 0: the sample d = trunc(Dly x frames per ms) frames back
//   SingleDelayLinearKernel    quality 1: linear between d and d + 1 frames back by the fraction
//   SampleLookup...Kernel      qualities 0 to 2, one channel or two: the frame at Pos x frames per
//                              ms of the voice's entry, none, linear or four-point, times A
//   GrainDelayKernel           qualities 0 to 2: the grains of the plain routines, Dly in whole ms
//
// Ring positions are indexes: every lane reads and writes only inside its own ring. A negative
// delay reads the frame just written, one of the ring or more (or beyond the integer range) the
// oldest frame; a voice without a ring outputs 0.0 and writes nothing. The Sample Lookup clamps its
// position into the entry (a position beyond the integer range reads the last frame) and keeps the
// fraction only while it lies in (-1, 1).
//
// The selectors (the sampling kernels of the model's routine chooser, ModuleRoutineChooser.h) answer these
// kernels by the module's quality and, for the Single Delay, only for an audio module whose Dly is an audio
// input; the Sample Lookup takes the two-channel kernels unless its map holds one-channel samples only (or
// reads them as mono). Every other module gets none.
#pragma once

#include "ModuleRoutineTable.h"

class TSModul;

namespace kernels {

// The Single Delay's kernel of quality 0 or 1, the Sample Lookup's of quality 0 to 2; null otherwise.
const KernelForms* SingleDelayKernelForms(int quality);
const KernelForms* SampleLookupKernelForms(int quality, bool stereo);

// The forms of the module's sample-memory kernel, or null.
const KernelForms* SamplingKernelFormsOf(const TSModul& module);

AudioRoutine SelectSamplingCalcKernel(const TSModul& module);
AudioRoutine SelectSampling2thru4Kernel(const TSModul& module);
AudioRoutine SelectSampling5thru8Kernel(const TSModul& module);
AudioRoutine SelectSamplingKernel(const TSModul& module);

} // namespace kernels
