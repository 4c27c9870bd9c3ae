#include "RoutingRoutines.h"

#include "PositionRules.h"
#include "VoiceAccess.h"

#include <array>
#include <cstddef>
#include <utility>

namespace {

// The mode value of the curve settings (bits 0-1 of the mode byte); 2 serves no curve.
enum Curve : int { kLinear = 0, kSine = 1, kNone = 3 };

constexpr std::uint32_t kCurveMask = 3u;
constexpr std::uint32_t kWrapBit = 4u;

// --- Kernels over one voice (VoiceAccess.h). N is the count, Wrap the position rule, C the curve.

// Crossfade of N channels: Linear extrapolates beyond 0 .. 1; Sine limits X to 0 .. 1 (NaN: 0).
template <int N, bool, int C> struct CrossfadeKernel {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const float x = v.In(0);
        if constexpr (C == kSine) {
            const double u = LimitTo(x, 0.0f, 1.0f);
            const double wa = SineFadeGain(u);
            const double wb = SineFadeGain(1.0 - u);
            for (int k = 0; k < N; ++k)
                v[k] = static_cast<float>(wa * v.In(2 * k + 1) + wb * v.In(2 * k + 2));
        } else {
            for (int k = 0; k < N; ++k) {
                const double a = v.In(2 * k + 1);
                v[k] = static_cast<float>(a + (v.In(2 * k + 2) - a) * x);
            }
        }
    }
};

// Stereo Pan of N channels: the linear law (1 - Pan, 1 + Pan) unlimited, the curved law over Pan
// limited to -1 .. 1 (NaN: -1).
template <int N, bool, int C> struct StereoPanKernel {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const float pan = v.In(0);
        double wl;
        double wr;
        if constexpr (C == kSine) {
            const double c = LimitTo(pan, -1.0f, 1.0f);
            wl = PanGain((1.0 + c) * (1.0 + c));
            wr = PanGain((1.0 - c) * (1.0 - c));
        } else {
            wl = 1.0 - static_cast<double>(pan);
            wr = 1.0 + static_cast<double>(pan);
        }
        for (int k = 0; k < N; ++k) {
            const double in = v.In(k + 1);
            v[2 * k] = static_cast<float>(wl * in);
            v[2 * k + 1] = static_cast<float>(wr * in);
        }
    }
};

// Selector ("None": the selected input's word) or Scanner (Linear, Sine: the pair's mix).
template <int N, bool Wrap, int C> struct SelectorKernel {
    template <class V> static void Step(const V& v, TModuleMem&) {
        if constexpr (N == 1) {
            CopyFloatBits(&v[0], &v.In(1));
        } else if constexpr (C == kNone) {
            CopyFloatBits(&v[0], &v.In(1 + SelectIndex<N, Wrap>(v.In(0))));
        } else {
            const PositionPair p = PairIndex<N, Wrap>(v.In(0));
            const double a = v.In(1 + p.i);
            const double b = v.In(1 + p.j);
            if constexpr (C == kSine)
                v[0] = static_cast<float>(SineFadeGain(p.f) * a + SineFadeGain(1.0 - p.f) * b);
            else
                v[0] = static_cast<float>(a + p.f * (b - a));
        }
    }
};

// Relay 1, 2 with one (Lower = false) or two inputs: the upper input while Ctl > 0 (NaN is not),
// else the lower one or 0.
template <bool Lower> struct RelayKernel {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const bool upper = v.In(0) > 0.0f;
        if constexpr (Lower)
            CopyFloatBits(&v[0], upper ? &v.In(1) : &v.In(2));
        else if (upper)
            CopyFloatBits(&v[0], &v.In(1));
        else
            v[0] = 0.0f;
    }
};

// Clears an output that the previous frame wrote; the stored index is always below N, the test
// keeps a foreign value from reaching outside the block.
template <int N, class V> void ClearOutput(const V& v, int first, std::int32_t index) {
    if (static_cast<std::uint32_t>(index) < static_cast<std::uint32_t>(N)) v[first + index] = 0.0f;
}

// Distributor ("None": In to the selected output) or Panner (Linear, Sine: In over the pair);
// every output the previous frame wrote is cleared first.
template <int N, bool Wrap, int C> struct DistributorKernel {
    template <class V> static void Step(const V& v, TModuleMem&) {
        if constexpr (C == kNone) {
            ClearOutput<N>(v, RoutingSlots::kSelectOut0, IntOf(v[RoutingSlots::kSelected]));
            const std::int32_t i = SelectIndex<N, Wrap>(v.In(0));
            SetInt(v[RoutingSlots::kSelected], i);
            CopyFloatBits(&v[RoutingSlots::kSelectOut0 + i], &v.In(1));
        } else if constexpr (N == 1) {
            CopyFloatBits(&v[RoutingSlots::kPairOut0], &v.In(1));
        } else {
            ClearOutput<N>(v, RoutingSlots::kPairOut0, IntOf(v[RoutingSlots::kPairFirst]));
            ClearOutput<N>(v, RoutingSlots::kPairOut0, IntOf(v[RoutingSlots::kPairSecond]));
            const PositionPair p = PairIndex<N, Wrap>(v.In(0));
            SetInt(v[RoutingSlots::kPairFirst], p.i);
            SetInt(v[RoutingSlots::kPairSecond], p.j);
            const double in = v.In(1);
            double wi;
            double wj;
            if constexpr (C == kSine) {
                wi = SineFadeGain(p.f);
                wj = SineFadeGain(1.0 - p.f);
            } else {
                wi = 1.0 - p.f;
                wj = p.f;
            }
            v[RoutingSlots::kPairOut0 + p.i] = static_cast<float>(wi * in);
            v[RoutingSlots::kPairOut0 + p.j] = static_cast<float>(wj * in);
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
    if constexpr (Poly)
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
