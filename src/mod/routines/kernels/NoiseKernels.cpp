// The vector kernels of Noise and Random (OscillatorKernels.h; slots as in OscillatorState.h). Both
// draw from the module's one shift register (mRandomState), lane after lane in voice order, group
// after group; the register steps are scalar, the output four lanes at once.
#include "KernelFrame.h"
#include "LaneOps.h"
#include "OscillatorKernels.h"
#include "OscillatorState.h"
#include "Oscillators.h"

#include <cstdint>

namespace {

using lanes::Splat;

// Noise (204): input A; array 0 Out. Every lane takes one register step per frame, the lanes beyond
// the voice count too; Out = (-0.5 + the new bit 0) x A.
struct NoiseKernel {
    static void Step(const Lanes& l) {
        std::uint32_t s = l.mem.mRandomState;
        alignas(16) std::int32_t bits[4];
        for (std::int32_t& bit : bits) {
            s = NoiseRegisterStep(s);
            bit = static_cast<std::int32_t>(s & 1u);
        }
        l.mem.mRandomState = s;
        const __m128 value = _mm_cvtepi32_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(bits)));
        l.Set(NoiseSlots::kOut, _mm_mul_ps(_mm_add_ps(Splat(-0.5f), value), l.In(0)));
    }
};

// Random (205): input A; arrays 0 frequency, 1 phase, 2 held value, 3 Out. p = slot 0 x rate +
// phase; a lane whose p reaches 1.0 wraps by -2.0 and draws a new held value (lanes in order); Out =
// held value x A. A lane whose phase never reaches 1.0 takes no step.
struct RandomKernel {
    using S = RandomSlots;
    static void Step(const Lanes& l) {
        __m128 p = _mm_add_ps(_mm_mul_ps(l.Get(S::kRate), l.Rate()), l.Get(S::kPhase));
        const int wraps = _mm_movemask_ps(_mm_cmpge_ps(p, Splat(1.0f)));
        if (wraps != 0) {
            alignas(16) float phase[4], held[4];
            _mm_store_ps(phase, p);
            _mm_store_ps(held, l.Get(S::kHeld));
            std::uint32_t s = l.mem.mRandomState;
            for (int k = 0; k < 4; ++k) {
                if ((wraps & (1 << k)) == 0) continue;
                phase[k] = phase[k] + -2.0f;
                held[k] = RandomRegisterDraw(s);
            }
            l.mem.mRandomState = s;
            p = _mm_load_ps(phase);
            l.Set(S::kHeld, _mm_load_ps(held));
        }
        l.Set(S::kPhase, p);
        l.Set(S::kOut, _mm_mul_ps(l.Get(S::kHeld), l.In(0)));
    }
};

} // namespace

const KernelForms* NoiseKernelForms() {
    return &kKernelForms<NoiseKernel>;
}
const KernelForms* RandomKernelForms() {
    return &kKernelForms<RandomKernel>;
}
const KernelForms* PickNoiseKernel(const TSModul&) {
    return NoiseKernelForms();
}
const KernelForms* PickRandomKernel(const TSModul&) {
    return RandomKernelForms();
}
