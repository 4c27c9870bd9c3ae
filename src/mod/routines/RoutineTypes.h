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

// Runs once per control period (tick) or once per tick of the ensemble clock (clock), on the
// module's voice memory.
using TickRoutine = void (*)(TModuleMem* mem);
using ClockRoutine = void (*)(TModuleMem* mem);

// Fills points 0 to count - 1 of a graph view's curve for a view of the given height in pixels;
// 3.4028235e38 marks a point without value.
using GraphRoutine = void (*)(TModuleMem* mem, float* points, std::int32_t count, std::int32_t height);
