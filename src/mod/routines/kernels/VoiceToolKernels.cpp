#include "VoiceToolKernels.h"

#include "EventForwarding.h"
#include "KernelFrame.h"
#include "LaneOps.h"
#include "ModuleTypeId.h"
#include "VoiceAccess.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Lanes of the last group that hold real voices: 1 to 4.
inline std::size_t LastGroupVoices(const TModuleMem& mem) {
    return static_cast<std::size_t>((mem.mNumVoices - 1) & 3) + 1;
}

// lane(k) for the lanes of the last group that hold real voices, in lane order, without a loop.
template <class Lane> inline void EachRealLaneOfTheLastGroup(const TModuleMem& mem, Lane lane) {
    const std::size_t real = LastGroupVoices(mem);
    lane(0);
    if (real > 1) {
        lane(1);
        if (real > 2) {
            lane(2);
            if (real > 3) lane(3);
        }
    }
}

// x0 + (x1 + (x2 + x3)).
inline float AcrossLanes(__m128 x) {
    alignas(16) float s[4];
    _mm_store_ps(s, x);
    return s[0] + (s[1] + (s[2] + s[3]));
}

// The lane-wise sum of the input over groups 0 .. count - 1, from 0.0.
inline __m128 SumOfGroups(const float* in, std::size_t count) {
    __m128 acc = _mm_setzero_ps();
    for (std::size_t g = 0; g < count; ++g)
        acc = _mm_add_ps(acc, _mm_load_ps(in + g * kLanes));
    return acc;
}

// Whole: every group holds four voices; else the last group holds the voices below the count only.
template <bool Whole> struct VoiceCombiner {
    static void Frame(TModuleMem& mem, std::size_t groups) {
        const float* in = mem.mppInputs[0];
        float* out = mem.mppOut[0];
        if constexpr (Whole) {
            const __m128 acc = SumOfGroups(in, groups);
            // (total, s1, s2, s3): only lane 0 is the output.
            _mm_store_ps(out, _mm_move_ss(acc, _mm_set_ss(AcrossLanes(acc))));
        } else {
            const std::size_t last = (groups - 1) * kLanes;
            float total = AcrossLanes(SumOfGroups(in, groups - 1));
            EachRealLaneOfTheLastGroup(mem, [&](std::size_t k) { total += in[last + k]; });
            out[0] = total;
        }
    }
};

template <bool Whole> struct VoiceSpreader {
    static void Frame(TModuleMem& mem, std::size_t groups) {
        std::uint32_t bits;
        std::memcpy(&bits, mem.mppInputs[0], sizeof bits);
        const __m128 value = _mm_castsi128_ps(_mm_set1_epi32(static_cast<std::int32_t>(bits)));
        float* out = mem.mppOut[0];
        const std::size_t full = Whole ? groups : groups - 1;
        for (std::size_t g = 0; g < full; ++g)
            *reinterpret_cast<FloatGroup*>(out + g * kLanes) = reinterpret_cast<FloatGroup>(value);
        if constexpr (!Whole) {
            float* tail = out + full * kLanes;
            EachRealLaneOfTheLastGroup(mem,
                                       [&](std::size_t k) { std::memcpy(tail + k, &bits, sizeof bits); });
        }
    }
};

// The frame count of every lane + 1, as unsigned 32-bit integers.
struct TimerKernel {
    static void Step(const Lanes& l) {
        l.Set(2, _mm_castsi128_ps(_mm_add_epi32(_mm_castps_si128(l.Get(2)), _mm_set1_epi32(1))));
    }
};

// The value of array `slot` of lane k along event output 0, for a voice below the count.
inline void SendLane(const Lanes& l, int slot, int k) {
    const int voice = l.FirstVoice() + k;
    if (voice < l.mem.mNumVoices) ForwardEvent(&l.mem, 0, voice, l.mem.mppOut[slot] + voice);
}

// Input 0 Trig, input 1 A; array 0 the last value sent, array 1 the flag (integer 0 or 1). The
// flags of the lanes at or below the threshold clear together; only rising lanes take the scalar
// path.
struct AToETrigKernel {
    static bool Quiet(const Lanes& l) {
        const __m128i high = _mm_castps_si128(_mm_cmpgt_ps(l.In(0), _mm_setzero_ps()));
        const __m128i flags = _mm_castps_si128(l.Get(1));
        const __m128i rising = _mm_and_si128(high, _mm_cmpeq_epi32(flags, _mm_setzero_si128()));
        if (_mm_movemask_ps(_mm_castsi128_ps(rising)) != 0) return false;
        l.Set(1, _mm_castsi128_ps(_mm_and_si128(flags, high)));
        return true;
    }
    static void Step(const Lanes& l) {
        const __m128i high = _mm_castps_si128(_mm_cmpgt_ps(l.In(0), _mm_setzero_ps()));
        const __m128i flags = _mm_castps_si128(l.Get(1));
        l.Set(1, _mm_castsi128_ps(_mm_and_si128(flags, high)));
        const int rising = _mm_movemask_ps(
            _mm_castsi128_ps(_mm_and_si128(high, _mm_cmpeq_epi32(flags, _mm_setzero_si128()))));
        if (rising == 0) return;
        for (int k = 0; k < 4; ++k) {
            if ((rising & (1 << k)) == 0) continue;
            const std::size_t i = l.offset + static_cast<std::size_t>(k);
            l.mem.mppOut[0][i] = l.mem.mppInputs[1][i];
            SendLane(l, 0, k);
            SetInt(l.mem.mppOut[1][i], 1);
        }
    }
};

// Input 0 F, input 1 A; array 0 the last value sent, array 1 the phase.
struct AToEPermKernel {
    static __m128 Advance(const Lanes& l) { return _mm_add_ps(_mm_mul_ps(l.In(0), l.Rate()), l.Get(1)); }
    static int Wraps(__m128 phase) { return _mm_movemask_ps(_mm_cmpgt_ps(phase, lanes::Splat<1.0f>())); }
    static bool Quiet(const Lanes& l) {
        const __m128 phase = Advance(l);
        if (Wraps(phase) != 0) return false;
        l.Set(1, phase);
        return true;
    }
    static void Step(const Lanes& l) {
        const __m128 phase = Advance(l);
        l.Set(1, phase);
        const int wrap = Wraps(phase);
        if (wrap == 0) return;
        for (int k = 0; k < 4; ++k) {
            if ((wrap & (1 << k)) == 0) continue;
            const std::size_t i = l.offset + static_cast<std::size_t>(k);
            l.mem.mppOut[1][i] = -2.0f + l.mem.mppOut[1][i];
            l.mem.mppOut[0][i] = l.mem.mppInputs[1][i];
            SendLane(l, 0, k);
        }
    }
};

// Input 0 In, input 1 A; array 0 the gate value, array 1 the gate state (1.0 open, 0.0 closed). A
// gate opens where In rises above 0.0 from a closed state and closes where it is not above 0.0 from
// an open one. While some lane is above, a NaN state counts as closed; when none is, every state
// but 0.0 closes (a NaN one too). Lanes without a change cost nothing beyond the masks.
struct AToGateKernel {
    struct Changes {
        int opening, closing;
    };
    static Changes Find(const Lanes& l) {
        const __m128 high = _mm_cmpgt_ps(l.In(0), _mm_setzero_ps());
        const __m128 state = l.Get(1);
        __m128 on, off;
        if (_mm_movemask_ps(high) == 0) {
            on = _mm_setzero_ps();
            off = _mm_cmpneq_ps(state, _mm_setzero_ps());
        } else {
            const __m128 closed =
                _mm_or_ps(_mm_cmpeq_ps(state, _mm_setzero_ps()), _mm_cmpunord_ps(state, state));
            on = _mm_and_ps(high, closed);
            off = _mm_andnot_ps(_mm_or_ps(high, closed), _mm_castsi128_ps(_mm_set1_epi32(-1)));
        }
        return {_mm_movemask_ps(on), _mm_movemask_ps(off)};
    }
    // Every lane keeps its gate: above 0.0 on an open gate (a state neither 0.0 nor NaN), else on
    // a state of 0.0. A NaN state takes the step.
    static bool Quiet(const Lanes& l) {
        const __m128 high = _mm_cmpgt_ps(l.In(0), _mm_setzero_ps());
        const __m128 state = l.Get(1);
        const __m128 closed = _mm_cmpeq_ps(state, _mm_setzero_ps());
        const __m128 open = _mm_cmplt_ps(_mm_setzero_ps(), lanes::Abs(state));
        return _mm_movemask_ps(lanes::Select(high, closed, open)) == 0xF;
    }
    static void Step(const Lanes& l) {
        const auto [opening, closing] = Find(l);
        if ((opening | closing) == 0) return;
        for (int k = 0; k < 4; ++k) {
            const std::size_t i = l.offset + static_cast<std::size_t>(k);
            if ((opening & (1 << k)) != 0) {
                l.mem.mppOut[0][i] = l.mem.mppInputs[1][i];
                SendLane(l, 0, k);
                l.mem.mppOut[1][i] = 1.0f;
            } else if ((closing & (1 << k)) != 0) {
                l.mem.mppOut[0][i] = 0.0f;
                SendLane(l, 0, k);
                l.mem.mppOut[1][i] = 0.0f;
            }
        }
    }
};

using VoiceCombinerKernel = VoiceCombiner<true>;
using VoiceCombinerPartialKernel = VoiceCombiner<false>;
using VoiceSpreaderKernel = VoiceSpreader<true>;
using VoiceSpreaderPartialKernel = VoiceSpreader<false>;

constexpr KernelForms kCombiner[2] = {kKernelForms<VoiceCombinerKernel>,
                                      kKernelForms<VoiceCombinerPartialKernel>};
constexpr KernelForms kSpreader[2] = {kKernelForms<VoiceSpreaderKernel>,
                                      kKernelForms<VoiceSpreaderPartialKernel>};

// Member 0 for a multiple of four voices, member 1 for any other count.
inline const KernelForms* ByVoiceCount(const KernelForms (&family)[2], int voices) {
    return &family[(voices & 3) == 0 ? 0 : 1];
}

} // namespace

const KernelForms* VoiceCombinerKernelForms(int voices) {
    return ByVoiceCount(kCombiner, voices);
}
const KernelForms* VoiceSpreaderKernelForms(int voices) {
    return ByVoiceCount(kSpreader, voices);
}

const KernelForms* EventKernelForms(int typeId) {
    switch (typeId) {
    case MT_Timer:
        return &kKernelForms<TimerKernel>;
    case MT_AToETrig:
        return &kKernelForms<AToETrigKernel>;
    case MT_AToEPerm:
        return &kKernelForms<AToEPermKernel>;
    case MT_AToGate:
        return &kKernelForms<AToGateKernel>;
    default:
        return nullptr;
    }
}
