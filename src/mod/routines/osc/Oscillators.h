// The audio routines of the oscillators (module types 170 to 206): sawtooth, pulse, triangle,
// parabola, sine and impulse oscillators with their FM and sync forms, the step and ramp pattern
// oscillators, Noise, Random and Geiger. Each type has a monophonic form (one-voice memory) and a
// polyphonic form (a loop over the voices around the same per-voice step).
//
// The routines do not convert pitch: the pitch input's event routine keeps either the phase
// increment per sample or the frequency in Hz in slot 0 (OscillatorEvents.h), and the routine
// accumulates the phase, shapes the wave, removes the aliasing of its steps and scales by the
// amplitude. Noise, Random and Geiger draw from the module's one shift register (mRandomState),
// voice by voice in voice order.
#pragma once

#include "ModuleRoutineTable.h"

#include <cstdint>
#include <span>

// The rows of the oscillator types 170 to 206, ascending.
std::span<const TypeRoutines> OscillatorTypeRows();

// One step of the shift register of Noise, Random and Geiger.
inline std::uint32_t NoiseRegisterStep(std::uint32_t s) {
    return (s >> 1) | ((((s >> 5) ^ s ^ (s >> 13)) & 1u) << 31);
}

// One draw of Random from the shift register s: x = s ^ (s >> 6) ^ (s >> 13); s moves on by one
// step with bit 0 of x entering at bit 31; the value is the low 16 bits of x scaled into -1.0 ..
// 0.99999714.
inline float RandomRegisterDraw(std::uint32_t& s) {
    const std::uint32_t x = (s >> 6) ^ (s >> 13) ^ s;
    s = (s >> 1) | ((x & 1u) << 31);
    return static_cast<float>(x & 0xFFFFu) * 0.000030518f - 1.0f;
}

// The two-sample polynomial corrections of the steps of a naive sawtooth or pulse, for a phase
// running from -1 to +1 with a width of d per sample: of the fall by 2 where the phase wraps from
// +1 to -1, and of the rise by 2 where m = p - W crosses 0 (m first brought into -1 .. +1).
float WrapStepCorrection(float p, float d);
float RiseStepCorrection(float m, float d);
