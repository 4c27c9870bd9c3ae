// The vector kernels of the arithmetic types (KernelFrame.h): Invert 112, Reciprocal 113, Divide
// 114, Subtract 115, Mult/Add 116, Expon. (F) 117, Expon. (A) 118, Rectify 122, Rectify/Sign 123,
// Compare 124, Compare/Equal 125 and Quantize 134, one kernel per type, chosen by the type id
// alone. Inputs and per-voice arrays in the order of the plain routines (MathKernels.h); Quantize
// reads In, St and Ofs from inputs 0, 1 and 2.
//
// All arithmetic is single precision, each operation rounded (no fused multiply-add, true
// divisions), where the plain routines compute in double: the results agree to float rounding,
// except where the rules below differ on purpose.
//   Reciprocal, Divide: 0.0 where the divisor compares equal to 0.0; NaN gives NaN.
//   Rectify/Sign: Out = -x and Sign = -1.0 where x < 0.0; else x and +1.0 (-0.0 and NaN too).
//   Compare, Compare/Equal: ordered comparisons; a NaN gives "<=" and "=" 1.0, the others 0.0.
//   Expon. (F), (A): y = x a + b, the table index y truncated toward zero; NaN and y <= -1.0 give
//     0.0, y above 2399 the last entry (+inf and y >= 2^31 too, as in the plain routines), else
//     T[i] + (y - i) D[i] of the pitch-ratio table and its slopes.
//   Quantize: the plain routine's rule, bit for bit: (In - Ofs) / St in double rounded to single
//     precision, then to the nearest whole number with ties to even (the same in every lane,
//     whatever the other lanes of the group hold); Out = Ofs + n St in double, Err = Out - In; a
//     zero or NaN step passes In with Err 0.0.
#pragma once

#include "ModuleRoutineTable.h"

// The kernel of an arithmetic type, or null for a type without one.
const KernelForms* ArithmeticKernelForms(int typeId);

// The kernel column of the arithmetic types' rows: the kernel of the module's type.
const KernelForms* PickArithmeticKernel(const TSModul& module);
