// Steps that several oscillator kernels share (slots as in OscillatorState.h): the wrap of a phase
// that runs over -1.0 .. 1.0, the two-sample correction of a step of the naive waveform, the
// two-tap output stage of the band-limited sawtooth and pulse, and the advance of the FM forms.
#pragma once

#include "KernelFrame.h"
#include "LaneOps.h"
#include "OscillatorState.h"

namespace osckernel {

// p - 2.0 where p >= 1.0, p + 2.0 where p <= -1.0 (both tested on p itself), p elsewhere.
// One test on |p| and a subtraction of 2.0 with the sign of p (+0.0 where p stays). The test is
// "not below 1.0", which the compare forms in the register of |p| without a copy of 1.0; a NaN
// lane passes it and subtracts 2.0, which leaves the NaN as it was.
inline __m128 BipolarWrap(__m128 p) {
    const __m128 signedTwo = _mm_or_ps(_mm_and_ps(p, lanes::SignMask()), lanes::Splat<2.0f>());
    return lanes::SubtractWhere(_mm_cmpnlt_ps(lanes::Abs(p), lanes::Splat<1.0f>()), p, signedTwo);
}

// The correction of a step at distance e (in phase units) with the sign of z, for the reciprocal r
// of the increment's magnitude: t = e x r; (t - 1)^2 where t < 1.0 (within one increment of the
// step), 0.0 elsewhere (t infinite or NaN included); negative where the sign bit of z is set.
inline __m128 StepCorrection(__m128 e, __m128 z, __m128 r) {
    const __m128 t = _mm_mul_ps(e, r);
    const __m128 near = _mm_cmplt_ps(t, lanes::Splat<1.0f>());
    const __m128 d = _mm_sub_ps(t, lanes::Splat<1.0f>());
    return _mm_and_ps(near, _mm_xor_ps(_mm_mul_ps(d, d), _mm_and_ps(z, lanes::SignMask())));
}

// Y = 1.2062726 y; out = (Y + (-0.171) Yprev) x A; Yprev = Y.
inline void OutputStage(const Lanes& l, __m128 y, __m128 a, int out, int previous) {
    using lanes::Splat;
    const __m128 shaped = _mm_mul_ps(Splat<1.2062726f>(), y);
    const __m128 tap = _mm_mul_ps(Splat<-0.171f>(), l.Get(previous));
    l.Set(out, _mm_mul_ps(_mm_add_ps(shaped, tap), a));
    l.Set(previous, shaped);
}

// The advance of the FM forms whose slot 0 holds Hz: the increment (F + slot 0) x the rate vector;
// a lane whose increment reaches 1.0 in magnitude (or is NaN) is not valid and its phase restarts at
// 0.0. The phase is wrapped, not yet stored.
struct FmPhase {
    __m128 inc;
    __m128 magnitude; // |inc|
    __m128 valid;
    __m128 p;
};
template <int FInput> FmPhase AdvanceFmPhase(const Lanes& l) {
    FmPhase f;
    f.inc = _mm_mul_ps(_mm_add_ps(l.In(FInput), l.Get(PhaseSlots::kRate)), l.Rate());
    f.magnitude = lanes::Abs(f.inc);
    f.valid = _mm_cmplt_ps(f.magnitude, lanes::Splat<1.0f>());
    f.p = BipolarWrap(_mm_and_ps(f.valid, _mm_add_ps(l.Get(PhaseSlots::kPhase), f.inc)));
    return f;
}

} // namespace osckernel
