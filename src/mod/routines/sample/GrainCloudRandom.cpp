/*
 * Draws advance one shared state through Step and scale it; Bipolar builds on Uniform and Stepped
 * on Triangular, so setting the state fixes every later draw.
 */
#include "GrainCloudRandom.h"

#include <ctime>

namespace {

std::uint32_t gState = 1;

std::uint32_t Step(std::uint32_t state) {
    // The product needs 64 bits before the modulo; 32 would wrap.
    return static_cast<std::uint32_t>(std::uint64_t{state} * 16807u % 2147483647u);
}

} // namespace

void GrainCloudRandom::SeedFrom(std::int64_t seconds) {
    const auto state = static_cast<std::uint32_t>(seconds);
    // A zero state would stay zero at every step.
    gState = state == 0 ? 1u : state;
}

void GrainCloudRandom::SeedFromTime() {
    SeedFrom(static_cast<std::int64_t>(std::time(nullptr)));
}

void GrainCloudRandom::SeedIfUnseeded() {
    if (gState <= 1) SeedFromTime();
}

double GrainCloudRandom::Uniform() {
    gState = Step(gState);
    return static_cast<double>(gState) * 4.656612873077393e-10;
}

double GrainCloudRandom::Triangular() {
    const std::uint32_t a = Step(gState);
    const std::uint32_t b = Step(a);
    gState = b;
    // Both states are below 2^31 - 1, so the unsigned sum cannot wrap.
    return static_cast<double>(a + b) * 2.3283064365386963e-10;
}

double GrainCloudRandom::Bipolar(float x) {
    const double u = Uniform();
    return u * (static_cast<double>(x) + x) - x;
}

double GrainCloudRandom::Stepped(float x, std::int32_t n) {
    if (n <= 1) return 0.0;
    const double t = Triangular();
    // For n = 3, t = 0.5 gives k = 2, hence 0; k = 4 gives +x.
    const auto k = static_cast<std::int64_t>(t * (2.0 * n - 1.0));
    return static_cast<double>(k - n + 1) * x / static_cast<double>(n - 1);
}

std::uint32_t GrainCloudRandom::State() {
    return gState;
}

void GrainCloudRandom::SetState(std::uint32_t state) {
    gState = state;
}
