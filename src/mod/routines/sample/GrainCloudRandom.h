// The random values of the grain clouds (Grain Cloud 225, Cloud Delay 344): one minimal-standard
// multiplicative congruential generator (multiplier 16807, modulus 2^31 - 1) with one state for
// the whole program. Every voice of every cloud draws from the same sequence, in the order in
// which the audio routines run. The state is a plain variable: draws happen on the audio thread,
// seeding in the voice-state binding, which runs while no block does.
#pragma once

#include <cstdint>

struct GrainCloudRandom {
    // The state from the calendar time in whole seconds; a reading of 0 gives 1.
    static void SeedFromTime();
    // The same from a given reading (the clock source of SeedFromTime).
    static void SeedFrom(std::int64_t seconds);
    // Seeds from the time while the state, read unsigned, is 0 or 1.
    static void SeedIfUnseeded();
    // One step; state x 2^-31, in [0, 1).
    static double Uniform();
    // Two steps; the sum of both new states (read unsigned) x 2^-32, triangular around 0.5.
    static double Triangular();
    // One step; a value in [-x, x).
    static double Bipolar(float x);
    // For n <= 1 0.0 without a step; otherwise one of k x / (n - 1), k = -(n - 1) .. n - 1, drawn
    // through Triangular, so 0 is the likeliest and +-x the least likely.
    static double Stepped(float x, std::int32_t n);

    static std::uint32_t State();
    static void SetState(std::uint32_t state);
};
