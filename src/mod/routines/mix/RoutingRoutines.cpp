#include "RoutingRoutines.h"

#include "PositionRules.h"
#include "RoutingState.h"
#include "VoiceAccess.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

// The routers' audio routines store the selection index where their event routines read it.
static_assert(int{RoutingSlots::kManyOneIndex} == int{RouterSlots::kManyOneIndex} &&
              int{RoutingSlots::kOneManyIndex} == int{RouterSlots::kOneManyIndex});

namespace {

// The mode value of the curve settings (bits 0-1 of the mode byte); 2 serves no curve.
enum Curve : int { kLinear = 0, kSine = 1, kNone = 3 };

constexpr std::uint32_t kCurveMask = 3u;
constexpr std::uint32_t kWrapBit = 4u;

// --- Block forms of the mixing routines (Crossfade, Stereo Pan, Selector/Scanner,
// Distributor/Panner). A kernel body runs over a block of voices: it computes the gains or the
// positions of all voices of the block into local arrays, then runs one loop over the voices per
// input or output, with the pointers taken once, so that the double arithmetic vectorizes. Each
// voice reads and writes only its own index, in the order of the one-voice step, so a block
// computes what its voices computed one after another (an input that reads an output of the same
// module included).

// Voices per block of the polyphonic form (the size of the kernels' local arrays).
constexpr int kBlockVoices = 64;

// The only voice of a one-voice memory, as a block of one voice.
struct MonoBlock {
    float* values;
    const float* const* inputs;

    static constexpr int Count() { return 1; }
    const float* In(int input) const { return inputs[input]; }
    float* Out(int slot) const { return values + slot; }
};

// Voices first .. first + count - 1 of a memory of several voices.
struct PolyBlock {
    float* const* outputs;
    const float* const* inputs;
    int first;
    int count;

    int Count() const { return count; }
    const float* In(int input) const { return inputs[input] + first; }
    float* Out(int slot) const { return outputs[slot] + first; }
};

// Runs step(v) for the voices 0 .. n - 1 of a block: the whole groups of four in a loop that the
// compiler may vectorize (a step reads and writes index v of its arrays only, so no voice depends on
// another), then the rest.
template <class Step> void ForEachVoice(int n, Step step) {
    const int whole = n & ~3;
    int v = 0;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC ivdep
#endif
    for (; v < whole; ++v)
        step(v);
    for (; v < n; ++v)
        step(v);
}

template <class Kernel>
concept BlockKernel = requires(const MonoBlock& b) {
    Kernel::Run(b);
};

template <class Kernel> void MonoBlockForm(TModuleMem* mem) {
    Kernel::Run(MonoBlock{mem->mpOut, mem->mppInputs});
}

template <class Kernel> void PolyBlockForm(TModuleMem* mem) {
    const int voices = mem->mNumVoices;
    float* const* outputs = mem->mppOut;
    const float* const* inputs = mem->mppInputs;
    for (int first = 0; first < voices; first += kBlockVoices)
        Kernel::Run(PolyBlock{outputs, inputs, first, std::min(kBlockVoices, voices - first)});
}

// Crossfade of N channels: Linear extrapolates beyond 0 .. 1; Sine limits X to 0 .. 1 (NaN: 0).
template <int N, bool, int C> struct CrossfadeKernel {
    template <class B> static void Run(const B& b) {
        const int n = b.Count();
        const float* x = b.In(0);
        double wa[kBlockVoices];
        double wb[kBlockVoices];
        if constexpr (C == kSine) {
            // The limit in a loop of its own, so that both loops vectorize.
            float limited[kBlockVoices];
            ForEachVoice(n, [&](int v) { limited[v] = LimitTo(x[v], 0.0f, 1.0f); });
            ForEachVoice(n, [&](int v) {
                const double u = limited[v];
                wa[v] = SineFadeGain(u);
                wb[v] = SineFadeGain(1.0 - u);
            });
        } else {
            ForEachVoice(n, [&](int v) { wa[v] = x[v]; }); // the fraction of the way from In 0 to In 1
        }
        for (int k = 0; k < N; ++k) {
            const float* in0 = b.In(2 * k + 1);
            const float* in1 = b.In(2 * k + 2);
            float* out = b.Out(CrossfadeAudioOutSlot(k));
            ForEachVoice(n, [&](int v) {
                const double a = in0[v];
                if constexpr (C == kSine)
                    out[v] = static_cast<float>(wa[v] * a + wb[v] * in1[v]);
                else
                    out[v] = static_cast<float>(a + (in1[v] - a) * wa[v]);
            });
        }
    }
};

// Stereo Pan of N channels: the linear law (1 - Pan, 1 + Pan) unlimited, the curved law over Pan
// limited to -1 .. 1 (NaN: -1).
template <int N, bool, int C> struct StereoPanKernel {
    template <class B> static void Run(const B& b) {
        const int n = b.Count();
        const float* pan = b.In(0);
        double wl[kBlockVoices];
        double wr[kBlockVoices];
        float limited[kBlockVoices];
        if constexpr (C == kSine) ForEachVoice(n, [&](int v) { limited[v] = LimitTo(pan[v], -1.0f, 1.0f); });
        ForEachVoice(n, [&](int v) {
            if constexpr (C == kSine) {
                const double c = limited[v];
                wl[v] = PanGain((1.0 + c) * (1.0 + c));
                wr[v] = PanGain((1.0 - c) * (1.0 - c));
            } else {
                wl[v] = 1.0 - static_cast<double>(pan[v]);
                wr[v] = 1.0 + static_cast<double>(pan[v]);
            }
        });
        for (int k = 0; k < N; ++k) {
            const float* in = b.In(k + 1);
            float* left = b.Out(StereoPanAudioSlot(k, StereoPanAudioSlots::kLeft));
            float* right = b.Out(StereoPanAudioSlot(k, StereoPanAudioSlots::kRight));
            ForEachVoice(n, [&](int v) {
                const double x = in[v];
                left[v] = static_cast<float>(wl[v] * x);
                right[v] = static_cast<float>(wr[v] * x);
            });
        }
    }
};

// Selector ("None": the selected input's word) or Scanner (Linear, Sine: the pair's mix).
template <int N, bool Wrap, int C> struct SelectorKernel {
    template <class B> static void Run(const B& b) {
        const int n = b.Count();
        float* out = b.Out(SelectorAudioSlots::kOut);
        if constexpr (N == 1) {
            const float* in = b.In(1);
            for (int v = 0; v < n; ++v)
                CopyFloatBits(&out[v], &in[v]);
        } else {
            const float* pos = b.In(0);
            if constexpr (C == kNone) {
                for (int v = 0; v < n; ++v)
                    CopyFloatBits(&out[v], &b.In(1 + SelectIndex<N, Wrap>(pos[v]))[v]);
            } else {
                int v = 0;
                if constexpr (Wrap) {
                    // Four voices at a time: the pair rule and the mix in vector registers, the
                    // inputs fetched lane by lane.
                    for (; v + 4 <= n; v += 4) {
                        const PositionPairs4 q = WrappedPairs4<N>(pos + v);
                        alignas(16) std::int32_t i[4];
                        alignas(16) std::int32_t j[4];
                        _mm_store_si128(reinterpret_cast<__m128i*>(i), q.i);
                        _mm_store_si128(reinterpret_cast<__m128i*>(j), q.j);
                        const auto mix = [&](int lane, __m128d f) {
                            const __m128d a =
                                _mm_set_pd(b.In(1 + i[lane + 1])[v + lane + 1], b.In(1 + i[lane])[v + lane]);
                            const __m128d c =
                                _mm_set_pd(b.In(1 + j[lane + 1])[v + lane + 1], b.In(1 + j[lane])[v + lane]);
                            if constexpr (C == kSine)
                                return _mm_add_pd(
                                    _mm_mul_pd(SineFadeGain2(f), a),
                                    _mm_mul_pd(SineFadeGain2(_mm_sub_pd(_mm_set1_pd(1.0), f)), c));
                            else
                                return _mm_add_pd(a, _mm_mul_pd(f, _mm_sub_pd(c, a)));
                        };
                        const __m128d low = mix(0, q.fLow);
                        const __m128d high = mix(2, q.fHigh);
                        _mm_storeu_ps(out + v, _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high)));
                    }
                }
                for (; v < n; ++v) {
                    const PositionPair p = PairIndex<N, Wrap>(pos[v]);
                    const double a = b.In(1 + p.i)[v];
                    const double c = b.In(1 + p.j)[v];
                    if constexpr (C == kSine)
                        out[v] = static_cast<float>(SineFadeGain(p.f) * a + SineFadeGain(1.0 - p.f) * c);
                    else
                        out[v] = static_cast<float>(a + p.f * (c - a));
                }
            }
        }
    }
};

// Relay 1, 2 with one (Lower = false) or two inputs: the upper input while Ctl > 0 (NaN is not),
// else the lower one or 0.
template <bool Lower> struct RelayKernel {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const bool upper = v.In(0) > 0.0f;
        if constexpr (Lower)
            CopyFloatBits(&v[RelaySlots::kOutValue], upper ? &v.In(1) : &v.In(2));
        else if (upper)
            CopyFloatBits(&v[RelaySlots::kOutValue], &v.In(1));
        else
            v[RelaySlots::kOutValue] = 0.0f;
    }
};

// Clears the output of voice v that the previous frame wrote; the stored index is always below N,
// the test keeps a foreign value from reaching outside the outputs.
template <int N, class B> void ClearOutput(const B& b, int first, int v, std::int32_t index) {
    if (static_cast<std::uint32_t>(index) < static_cast<std::uint32_t>(N)) b.Out(first + index)[v] = 0.0f;
}

// Distributor ("None": In to the selected output) or Panner (Linear, Sine: In over the pair);
// every output the previous frame wrote is cleared first.
template <int N, bool Wrap, int C> struct DistributorKernel {
    template <class B> static void Run(const B& b) {
        const int n = b.Count();
        const float* pos = b.In(0);
        const float* in = b.In(1);
        if constexpr (C == kNone) {
            float* selected = b.Out(RoutingSlots::kSelected);
            constexpr int kOut0 = RoutingSlots::kSelectOut0;
            for (int v = 0; v < n; ++v) {
                ClearOutput<N>(b, kOut0, v, IntOf(selected[v]));
                const std::int32_t i = SelectIndex<N, Wrap>(pos[v]);
                SetInt(selected[v], i);
                CopyFloatBits(&b.Out(kOut0 + i)[v], &in[v]);
            }
        } else if constexpr (N == 1) {
            float* out = b.Out(RoutingSlots::kPairOut0);
            for (int v = 0; v < n; ++v)
                CopyFloatBits(&out[v], &in[v]);
        } else {
            float* first = b.Out(RoutingSlots::kPairFirst);
            float* second = b.Out(RoutingSlots::kPairSecond);
            constexpr int kOut0 = RoutingSlots::kPairOut0;
            for (int v = 0; v < n; ++v) {
                ClearOutput<N>(b, kOut0, v, IntOf(first[v]));
                ClearOutput<N>(b, kOut0, v, IntOf(second[v]));
                const PositionPair p = PairIndex<N, Wrap>(pos[v]);
                SetInt(first[v], p.i);
                SetInt(second[v], p.j);
                const double x = in[v];
                double wi;
                double wj;
                if constexpr (C == kSine) {
                    wi = SineFadeGain(p.f);
                    wj = SineFadeGain(1.0 - p.f);
                } else {
                    wi = 1.0 - p.f;
                    wj = p.f;
                }
                b.Out(kOut0 + p.i)[v] = static_cast<float>(wi * x);
                b.Out(kOut0 + p.j)[v] = static_cast<float>(wj * x);
            }
        }
    }
};

// A router's selection index, stored in slot Slot (C is the slot: the routers have no curve).
template <int N, bool Wrap, int Slot> struct RouterKernel {
    template <class V> static void Step(const V& v, TModuleMem&) {
        SetInt(v[Slot], SelectIndex<N, Wrap>(v.In(0)));
    }
};

// --- Families: member n - 1 serves the count n.

template <bool Poly, class Kernel> constexpr AudioRoutine Form() {
    if constexpr (BlockKernel<Kernel>)
        return Poly ? &PolyBlockForm<Kernel> : &MonoBlockForm<Kernel>;
    else if constexpr (Poly)
        return &PolyForm<Kernel>;
    else
        return &MonoForm<Kernel>;
}

template <int Max> using Members = std::array<AudioRoutine, Max>;

template <bool Poly, template <int, bool, int> class Kernel, bool Wrap, int C, std::size_t... I>
constexpr Members<sizeof...(I)> Family(std::index_sequence<I...>) {
    return {Form<Poly, Kernel<static_cast<int>(I) + 1, Wrap, C>>()...};
}

template <bool Poly, template <int, bool, int> class Kernel, int Max, bool Wrap, int C>
constexpr Members<Max> kFamily = Family<Poly, Kernel, Wrap, C>(std::make_index_sequence<Max>{});

template <std::size_t Max> AudioRoutine Member(const Members<Max>& family, int count) {
    return count >= 1 && count <= static_cast<int>(Max) ? family[static_cast<std::size_t>(count - 1)]
                                                        : nullptr;
}

// The member of a family with the three curves and Wrap, or null for mode value 2.
template <bool Poly, template <int, bool, int> class Kernel>
AudioRoutine CurveWrapMember(int count, std::uint32_t mode) {
    constexpr int M = kMaxRoutePositions;
    const bool wrap = (mode & kWrapBit) != 0;
    switch (mode & kCurveMask) {
    case kNone:
        return wrap ? Member(kFamily<Poly, Kernel, M, true, kNone>, count)
                    : Member(kFamily<Poly, Kernel, M, false, kNone>, count);
    case kLinear:
        return wrap ? Member(kFamily<Poly, Kernel, M, true, kLinear>, count)
                    : Member(kFamily<Poly, Kernel, M, false, kLinear>, count);
    case kSine:
        return wrap ? Member(kFamily<Poly, Kernel, M, true, kSine>, count)
                    : Member(kFamily<Poly, Kernel, M, false, kSine>, count);
    default:
        return nullptr;
    }
}

// The member of a family with the two laws (mode value 1 the Sine or curved one).
template <bool Poly, template <int, bool, int> class Kernel>
AudioRoutine LawMember(int count, std::uint32_t mode) {
    constexpr int K = kMaxFadeChannels;
    return (mode & kCurveMask) == kSine ? Member(kFamily<Poly, Kernel, K, false, kSine>, count)
                                        : Member(kFamily<Poly, Kernel, K, false, kLinear>, count);
}

template <bool Poly, int Slot> AudioRoutine RouterMember(int count, std::uint32_t mode) {
    constexpr int M = kMaxRoutePositions;
    return (mode & kWrapBit) != 0 ? Member(kFamily<Poly, RouterKernel, M, true, Slot>, count)
                                  : Member(kFamily<Poly, RouterKernel, M, false, Slot>, count);
}

} // namespace

template <bool Poly> AudioRoutine AudioXFadeRoutine(int channels, std::uint32_t mode) {
    return LawMember<Poly, CrossfadeKernel>(channels, mode);
}

template <bool Poly> AudioRoutine AudioStereoPanRoutine(int channels, std::uint32_t mode) {
    return LawMember<Poly, StereoPanKernel>(channels, mode);
}

template <bool Poly> AudioRoutine RelayManyOneRoutine(int inputs, std::uint32_t mode) {
    return CurveWrapMember<Poly, SelectorKernel>(inputs, mode);
}

template <bool Poly> AudioRoutine Relay21Routine(int inputPorts) {
    if (inputPorts == 2) return Form<Poly, RelayKernel<false>>();
    if (inputPorts == 3) return Form<Poly, RelayKernel<true>>();
    return nullptr;
}

template <bool Poly> AudioRoutine RelayOneManyRoutine(int outputs, std::uint32_t mode) {
    return CurveWrapMember<Poly, DistributorKernel>(outputs, mode);
}

template <bool Poly> AudioRoutine RouterManyOneRoutine(int inputs, std::uint32_t mode) {
    return RouterMember<Poly, RoutingSlots::kManyOneIndex>(inputs, mode);
}

template <bool Poly> AudioRoutine RouterOneManyRoutine(int outputs, std::uint32_t mode) {
    return RouterMember<Poly, RoutingSlots::kOneManyIndex>(outputs, mode);
}

// Both voice forms.
#define ROUTING_FORMS(Poly)                                                                                  \
    template AudioRoutine AudioXFadeRoutine<Poly>(int, std::uint32_t);                                       \
    template AudioRoutine AudioStereoPanRoutine<Poly>(int, std::uint32_t);                                   \
    template AudioRoutine RelayManyOneRoutine<Poly>(int, std::uint32_t);                                     \
    template AudioRoutine Relay21Routine<Poly>(int);                                                         \
    template AudioRoutine RelayOneManyRoutine<Poly>(int, std::uint32_t);                                     \
    template AudioRoutine RouterManyOneRoutine<Poly>(int, std::uint32_t);                                    \
    template AudioRoutine RouterOneManyRoutine<Poly>(int, std::uint32_t);
ROUTING_FORMS(false)
ROUTING_FORMS(true)
#undef ROUTING_FORMS
