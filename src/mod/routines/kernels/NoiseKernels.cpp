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
// the voice count too; Out = (-0.5 + the new bit 0) x A. Four steps at once: after k steps (k <= 4)
// bit 0 of the register is bit k of the register before them, and the bits that enter at the top
// are bits 0 .. 3 of s ^ (s >> 5) ^ (s >> 13), first step lowest.
struct NoiseKernel {
    static void Step(const Lanes& l) {
        const std::uint32_t s = l.mem.mRandomState;
        const std::uint32_t entering = (s ^ (s >> 5) ^ (s >> 13)) & 0xFu;
        l.mem.mRandomState = (s >> 4) | (entering << 28);
        const __m128i bits =
            _mm_and_si128(_mm_set1_epi32(static_cast<std::int32_t>(s)), _mm_setr_epi32(2, 4, 8, 16));
        const __m128 value =
            _mm_andnot_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(bits, _mm_setzero_si128())), Splat<1.0f>());
        l.Set(NoiseSlots::kOut, _mm_mul_ps(_mm_add_ps(Splat<-0.5f>(), value), l.In(0)));
    }
};

// Random (205): input A; arrays 0 frequency, 1 phase, 2 held value, 3 Out. p = slot 0 x rate +
// phase; a lane whose p reaches 1.0 wraps by -2.0 and draws a new held value (lanes in order); Out =
// held value x A. A lane whose phase never reaches 1.0 takes no step.
struct RandomKernel {
    using S = RandomSlots;
    static void Step(const Lanes& l) {
        __m128 p = _mm_add_ps(_mm_mul_ps(l.Get(S::kRate), l.Rate()), l.Get(S::kPhase));
        const int wraps = _mm_movemask_ps(_mm_cmpge_ps(p, Splat<1.0f>()));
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
