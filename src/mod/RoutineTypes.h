// The forms of the routines that run a module's processing. Every routine works on the module's
// voice memory; a null routine means that the module has no routine of that form.
#pragma once

#include <cstdint>

struct TModuleMem;

// Computes one sample frame for every voice of the module.
using AudioRoutine = void (*)(TModuleMem* mem);

// Takes one event for a voice of the target module. A few routines of integer-valued outputs are
// called with the raw 32-bit pattern of the integer in the float's place.
using EventRoutine = void (*)(TModuleMem* target, std::int32_t voice, float value);
