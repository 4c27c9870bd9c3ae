// The vector kernels of the filters, equalisers, differentiator and integrator (module types 300
// to 310 and 314 to 321; KernelFrame.h, slots as in FilterState.h). Each type has one kernel,
// chosen by the type id alone; the Lyndrel-7 (311) and the ladder filters (312, 313) have none.
//
// The kernels apply the coefficients that the event routines of P, Res and B store (FilterEvents.h)
// and never compute one themselves, except the FM types' frequency coefficient, which is formed
// in every sample from the stored frequency in Hz and the F input: (Hz + F) x the rate vector
// (the shelving FM types: x the per-voice shelf factor), held between 0.0 and the voice's limit.
// All arithmetic is single precision in the order the comments give; unlike the plain routines,
// the kernels add no offset against denormals (the audio thread runs with flush-to-zero).
#pragma once

#include "ModuleRoutineTable.h"

// The kernel of a filter type, or null for a type without one.
const KernelForms* FilterKernelForms(int typeId);

// The kernel column of the filter types' rows: the kernel of the module's type.
const KernelForms* PickFilterKernel(const TSModul& module);
