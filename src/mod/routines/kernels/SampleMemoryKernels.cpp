#include "SampleMemoryKernels.h"

#include "DelayBufferReader.h"
#include "DelayLine.h"
#include "GrainDelay.h"
#include "KernelFrame.h"
#include "KernelSelection.h"
#include "LaneOps.h"
#include "ModuleTypeId.h"
#include "SampleVoice.h"
#include "SamplerVoices.h"
#include "VoiceAccess.h"

#include <cstdint>

namespace {

// The four addresses of 64-bit references that stand in two cells each, the low half first
// (RefOf): arrays `slot` and `slot` + 1 of the group interleaved.
struct GroupAddresses {
    __m128i lanes01, lanes23;
};
inline GroupAddresses AddressesOf(const Lanes& l, int slot) {
    const __m128i low = _mm_castps_si128(l.Get(slot)), high = _mm_castps_si128(l.Get(slot + 1));
    return {_mm_unpacklo_epi32(low, high), _mm_unpackhi_epi32(low, high)};
}
// The address in the low 64 bits.
template <class T> T* LowAddress(__m128i at) {
    return reinterpret_cast<T*>(static_cast<std::uintptr_t>(_mm_cvtsi128_si64(at)));
}
template <class T> T* HighAddress(__m128i at) {
    return LowAddress<T>(_mm_unpackhi_epi64(at, at));
}

// --- Single Delay

// The ring index `back` frames behind write index w, lane by lane (0 <= back <= frames; `frames`
// itself lands on w): w - back, plus frames where that went below 0.
inline __m128i BehindIndex(__m128i w, __m128i back, __m128i frames) {
    const __m128i r = _mm_sub_epi32(w, back);
    return _mm_add_epi32(r, _mm_and_si128(_mm_cmplt_epi32(r, _mm_setzero_si128()), frames));
}

// Linear false: quality 0; true: quality 1. Input 0 In, input 1 Dly (ms). The record's fields are
// read and written as groups; only the ring frames are reached lane by lane. Per lane: a voice
// without a ring reads 0.0 and writes nothing; a negative delay reads the frame of this step (a
// NaN fraction stays NaN); a delay of the ring or more reads its oldest frame, whole.
template <bool Linear> struct SingleDelayStep {
    static void Step(const Lanes& l) {
        using A = DelayLineState::Audio;
        using R = DelayBufferReader;
        const __m128 delay = _mm_mul_ps(l.In(1), l.Get(A::kReader + int{R::Field::mFramesPerMs}));
        const __m128i whole = _mm_cvttps_epi32(delay);
        __m128 fraction = _mm_sub_ps(delay, _mm_cvtepi32_ps(whole));
        const __m128i frames = _mm_castps_si128(l.Get(A::mRingFrames));
        const __m128i w = _mm_castps_si128(l.Get(A::mWriteCell));
        const __m128i zero = _mm_setzero_si128();
        const __m128i all = _mm_set1_epi32(-1);
        const __m128i hasRing = _mm_cmpgt_epi32(frames, zero);
        const __m128i negative = _mm_castps_si128(_mm_cmpnge_ps(delay, _mm_setzero_ps())); // NaN too
        const __m128i number = _mm_castps_si128(_mm_cmpeq_ps(delay, delay));
        const __m128i beyond =
            _mm_andnot_si128(negative, _mm_or_si128(_mm_cmplt_epi32(whole, zero),
                                                    _mm_andnot_si128(_mm_cmplt_epi32(whole, frames), all)));
        // back: -1 for a negative delay, frames - 1 beyond the ring, else the whole delay.
        const __m128i back =
            _mm_or_si128(negative, _mm_or_si128(_mm_and_si128(beyond, _mm_add_epi32(frames, all)),
                                                _mm_andnot_si128(_mm_or_si128(beyond, negative), whole)));
        const __m128i keep = _mm_andnot_si128(_mm_or_si128(_mm_and_si128(negative, number), beyond), hasRing);
        const __m128i first = _mm_andnot_si128(negative, back); // back, 0 for a negative delay
        // Per lane: the ring (a lane without one writes and reads a cell of its own, and its result
        // is 0.0), the write index and the read indexes, all 0 where there is no ring.
        float spare[4];
        alignas(16) std::int64_t ring[4];
        alignas(16) std::int32_t at[4], newerAt[4], olderAt[4];
        alignas(16) float in[4];
        const GroupAddresses rings = AddressesOf(l, A::kReader + int{R::Field::mBufStart});
        const __m128i spares = _mm_set_epi64x(reinterpret_cast<std::intptr_t>(spare + 1),
                                              reinterpret_cast<std::intptr_t>(spare));
        const __m128i spares23 = _mm_set_epi64x(reinterpret_cast<std::intptr_t>(spare + 3),
                                                reinterpret_cast<std::intptr_t>(spare + 2));
        const __m128i ring01 = _mm_unpacklo_epi32(hasRing, hasRing),
                      ring23 = _mm_unpackhi_epi32(hasRing, hasRing);
        _mm_store_si128(reinterpret_cast<__m128i*>(ring),
                        _mm_or_si128(_mm_and_si128(ring01, rings.lanes01), _mm_andnot_si128(ring01, spares)));
        _mm_store_si128(
            reinterpret_cast<__m128i*>(ring + 2),
            _mm_or_si128(_mm_and_si128(ring23, rings.lanes23), _mm_andnot_si128(ring23, spares23)));
        _mm_store_si128(reinterpret_cast<__m128i*>(at), _mm_and_si128(hasRing, w));
        _mm_store_si128(reinterpret_cast<__m128i*>(newerAt),
                        _mm_and_si128(hasRing, BehindIndex(w, first, frames)));
        if constexpr (Linear) {
            // A negative delay reads its frame twice.
            const __m128i second = _mm_or_si128(_mm_and_si128(negative, first),
                                                _mm_andnot_si128(negative, _mm_sub_epi32(back, all)));
            _mm_store_si128(reinterpret_cast<__m128i*>(olderAt),
                            _mm_and_si128(hasRing, BehindIndex(w, second, frames)));
        }
        _mm_store_ps(in, l.In(0));
        // Each lane writes its input, then reads (the newer frame may be the one just written).
        const auto lane = [&](int k, __m128& newer, __m128& older) {
            float* const frames0 = reinterpret_cast<float*>(static_cast<std::intptr_t>(ring[k]));
            frames0[at[k]] = in[k];
            newer = _mm_load_ss(frames0 + newerAt[k]);
            if constexpr (Linear) older = _mm_load_ss(frames0 + olderAt[k]);
        };
        __m128 n0, n1, n2, n3, o0 = _mm_setzero_ps(), o1 = o0, o2 = o0, o3 = o0;
        lane(0, n0, o0);
        lane(1, n1, o1);
        lane(2, n2, o2);
        lane(3, n3, o3);
        const __m128 valid = _mm_castsi128_ps(hasRing);
        const __m128 s1 = _mm_and_ps(valid, _mm_movelh_ps(_mm_unpacklo_ps(n0, n1), _mm_unpacklo_ps(n2, n3)));
        // The next write index, where the voice has a ring.
        const __m128i next = _mm_add_epi32(w, _mm_set1_epi32(1));
        const __m128i wrapped = _mm_and_si128(_mm_cmplt_epi32(next, frames), next);
        l.Set(A::mWriteCell,
              _mm_castsi128_ps(_mm_or_si128(_mm_and_si128(hasRing, wrapped), _mm_andnot_si128(hasRing, w))));
        if constexpr (Linear) {
            const __m128 s0 =
                _mm_and_ps(valid, _mm_movelh_ps(_mm_unpacklo_ps(o0, o1), _mm_unpacklo_ps(o2, o3)));
            fraction = _mm_and_ps(fraction, _mm_castsi128_ps(keep));
            l.Set(A::mLineOut, _mm_add_ps(s1, _mm_mul_ps(fraction, _mm_sub_ps(s0, s1))));
        } else {
            l.Set(A::mLineOut, s1);
        }
    }
};

// --- Sample Lookup

using S = SamplerState;

// Q: 0 none, 1 linear, 2 four-point; Stereo: R from channel 1.
template <int Q, bool Stereo> struct SampleLookupStep {
    static constexpr int kTaps = Q == 0 ? 1 : Q == 1 ? 2 : 4;

    // Tap j of the four lanes: the frame at index + j of each lane's entry.
    struct Taps {
        __m128 x[kTaps];
    };

    // The taps of each lane at its index (0 or above): the indexes are added to the lanes' data
    // addresses as 64-bit offsets. Each lane's frames are read together and turned into
    // one vector per tap.
    static Taps Gather(const Lanes& l, int slot, __m128i index) {
        const GroupAddresses data = AddressesOf(l, slot);
        const __m128i zero = _mm_setzero_si128();
        const __m128i at01 = _mm_add_epi64(data.lanes01, _mm_slli_epi64(_mm_unpacklo_epi32(index, zero), 2));
        const __m128i at23 = _mm_add_epi64(data.lanes23, _mm_slli_epi64(_mm_unpackhi_epi32(index, zero), 2));
        const float* d[4] = {LowAddress<const float>(at01), HighAddress<const float>(at01),
                             LowAddress<const float>(at23), HighAddress<const float>(at23)};
        Taps t;
        if constexpr (kTaps == 1) {
            t.x[0] = _mm_setr_ps(*d[0], *d[1], *d[2], *d[3]);
        } else if constexpr (kTaps == 2) {
            const auto pair = [&](int k) {
                return _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(d[k]));
            };
            const __m128 lanes01 = _mm_unpacklo_ps(pair(0), pair(1)); // x0 of lanes 0, 1; x1 of lanes 0, 1
            const __m128 lanes23 = _mm_unpacklo_ps(pair(2), pair(3));
            t.x[0] = _mm_movelh_ps(lanes01, lanes23);
            t.x[1] = _mm_movehl_ps(lanes23, lanes01);
        } else {
            __m128 r0 = _mm_loadu_ps(d[0]), r1 = _mm_loadu_ps(d[1]), r2 = _mm_loadu_ps(d[2]),
                   r3 = _mm_loadu_ps(d[3]);
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            t.x[0] = r0;
            t.x[1] = r1;
            t.x[2] = r2;
            t.x[3] = r3;
        }
        return t;
    }

    // The index of each lane within its entry: 0 below the first frame or without frames, the
    // last frame beyond it.
    static __m128i Clamped(__m128i index, __m128i frames) {
        const __m128i zero = _mm_or_si128(_mm_cmplt_epi32(index, _mm_setzero_si128()),
                                          _mm_cmplt_epi32(frames, _mm_set1_epi32(1)));
        // frames - 1 is only taken where frames is at least 1.
        const __m128i last = _mm_sub_epi32(frames, _mm_set1_epi32(1));
        const __m128i over = _mm_cmpgt_epi32(index, last);
        const __m128i limited = _mm_or_si128(_mm_andnot_si128(over, index), _mm_and_si128(over, last));
        return _mm_andnot_si128(zero, limited);
    }

    static __m128 Interpolate(const Taps& taps, __m128 f) {
        const __m128 x0 = taps.x[0];
        if constexpr (Q == 0) {
            return x0;
        } else if constexpr (Q == 1) {
            return _mm_add_ps(x0, _mm_mul_ps(_mm_sub_ps(taps.x[1], x0), f));
        } else {
            const __m128 x1 = taps.x[1], x2 = taps.x[2], x3 = taps.x[3];
            const __m128 half = lanes::Splat<0.5f>();
            const __m128 c1 = _mm_mul_ps(half, _mm_sub_ps(x2, x0));
            const __m128 c3 = _mm_mul_ps(
                half, _mm_add_ps(_mm_sub_ps(x3, x0), _mm_mul_ps(lanes::Splat<3.0f>(), _mm_sub_ps(x1, x2))));
            const __m128 c2 = _mm_sub_ps(_mm_add_ps(_mm_sub_ps(x0, x1), c1), c3);
            // x1 + f (c1 + f (c2 + f c3))
            return _mm_add_ps(
                x1, _mm_mul_ps(f, _mm_add_ps(c1, _mm_mul_ps(f, _mm_add_ps(c2, _mm_mul_ps(f, c3))))));
        }
    }

    static void Step(const Lanes& l) {
        const __m128 position = _mm_mul_ps(l.Get(S::mFramesPerMs), l.In(kInPos));
        // Truncation that saturates: a position beyond the integer range counts as the largest index.
        const __m128 tooLarge = _mm_cmpge_ps(position, lanes::Splat<2147483520.0f>());
        const __m128i whole =
            _mm_or_si128(_mm_andnot_si128(_mm_castps_si128(tooLarge), _mm_cvttps_epi32(position)),
                         _mm_and_si128(_mm_castps_si128(tooLarge), _mm_set1_epi32(INT32_MAX)));
        __m128 f = _mm_sub_ps(position, _mm_cvtepi32_ps(whole));
        f = _mm_and_ps(
            f, _mm_and_ps(_mm_cmpgt_ps(f, lanes::Splat<-1.0f>()), _mm_cmplt_ps(f, lanes::Splat<1.0f>())));
        l.Set(S::mFrac, f);
        const __m128i clamped = Clamped(whole, _mm_castps_si128(l.Get(S::mNumFrames)));
        l.Set(S::mPos, _mm_castsi128_ps(clamped));
        const __m128 a = l.In(kInA);
        const __m128 left = _mm_mul_ps(a, Interpolate(Gather(l, S::mData, clamped), f));
        l.Set(S::mOutL, left);
        if constexpr (Stereo) {
            l.Set(S::mOutR, _mm_mul_ps(a, Interpolate(Gather(l, S::mDataR, clamped), f)));
        } else {
            l.Set(S::mOutR, left);
        }
    }
};

using SingleDelayKernel = SingleDelayStep<false>;
using SingleDelayLinearKernel = SingleDelayStep<true>;
using SampleLookupKernel = SampleLookupStep<0, false>;
using SampleLookupLinearKernel = SampleLookupStep<1, false>;
using SampleLookupCubicKernel = SampleLookupStep<2, false>;
using SampleLookupStereoKernel = SampleLookupStep<0, true>;
using SampleLookupStereoLinearKernel = SampleLookupStep<1, true>;
using SampleLookupStereoCubicKernel = SampleLookupStep<2, true>;

constexpr KernelForms kSingleDelay[2] = {kKernelForms<SingleDelayKernel>,
                                         kKernelForms<SingleDelayLinearKernel>};
constexpr KernelForms kSampleLookup[2][3] = {
    {kKernelForms<SampleLookupKernel>, kKernelForms<SampleLookupLinearKernel>,
     kKernelForms<SampleLookupCubicKernel>},
    {kKernelForms<SampleLookupStereoKernel>, kKernelForms<SampleLookupStereoLinearKernel>,
     kKernelForms<SampleLookupStereoCubicKernel>},
};

} // namespace

namespace kernels {

const KernelForms* SingleDelayKernelForms(int quality) {
    return quality == 0 || quality == 1 ? &kSingleDelay[quality] : nullptr;
}

const KernelForms* SampleLookupKernelForms(int quality, bool stereo) {
    return quality >= 0 && quality <= 2 ? &kSampleLookup[stereo ? 1 : 0][quality] : nullptr;
}

} // namespace kernels
