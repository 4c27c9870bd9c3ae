#include "RoutingEvents.h"

#include "EventForwarding.h"
#include "PositionRules.h"
#include "RoutingState.h"
#include "TModuleMem.h"
#include "VoiceAccess.h"

#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace {

enum Curve : int { kLinear = 0, kSine = 1, kNone = 3 };

// --- Voice forms. V[s] is slot s of the voice of the call; Send passes the float at `value` on
// along event output `list`, read afresh for every call of a target.

// Voice `voice` of a memory of several voices; passed on for that voice.
struct PolyAt {
    static constexpr bool kPoly = true;
    TModuleMem* mem;
    std::int32_t voice;

    float& operator[](int slot) const { return mem->mppOut[slot][voice]; }
    void Send(int list, const float* value) const { ForwardEvent(mem, list, voice, value); }
};

// The one voice of a one-voice memory; passed on to every voice of each target.
struct MonoAt {
    static constexpr bool kPoly = false;
    TModuleMem* mem;

    float& operator[](int slot) const { return mem->mpOut[slot]; }
    void Send(int list, const float* value) const { ForwardEventAllVoices(mem, list, value); }
};

template <bool Poly> using At = std::conditional_t<Poly, PolyAt, MonoAt>;

template <bool Poly> At<Poly> VoiceOf(TModuleMem* mem, std::int32_t voice) {
    if constexpr (Poly)
        return PolyAt{mem, voice};
    else
        return MonoAt{mem};
}

// Runs f(integral_constant<int, I>) for I = 0 .. N - 1 in order: the channels, pairs of a member
// written out one after another.
template <int N, class F> void Unrolled(F&& f) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (f(std::integral_constant<int, static_cast<int>(I)>{}), ...);
    }
    (std::make_index_sequence<N>{});
}

// An event stored in slot Slot, then the update of the routine's voice form.
template <bool Poly, int Slot, void (*PolyUpdate)(const PolyAt&), void (*MonoUpdate)(TModuleMem*)>
void StoreAndUpdate(TModuleMem* mem, std::int32_t voice, float x) {
    const auto v = VoiceOf<Poly>(mem, voice);
    v[Slot] = x;
    if constexpr (Poly)
        PolyUpdate(v);
    else
        MonoUpdate(mem);
}

// --- Crossfade (CrossfadeSlots): X, then Out, In0 and In1 of each channel.

constexpr int XFadeOut(int j) {
    return CrossfadeSlot(j, CrossfadeSlots::kOut);
}

// "Linear": X read again for every channel, so that a change made by an event loop during the send
// of one channel reaches the next.
template <int N, class V> void XFadeUpdateLinear(const V& v) {
    Unrolled<N>([&](auto j) {
        const double a = v[CrossfadeSlot(j, CrossfadeSlots::kIn0)];
        const double b = v[CrossfadeSlot(j, CrossfadeSlots::kIn1)];
        v[XFadeOut(j)] = static_cast<float>(a + (b - a) * static_cast<double>(v[CrossfadeSlots::kX]));
        v.Send(j, &v[XFadeOut(j)]);
    });
}

// "Sine": the gains of the X of the start of the call serve every channel.
template <int N, class V> void XFadeUpdateSine(const V& v) {
    const double u = LimitTo(v[CrossfadeSlots::kX], 0.0f, 1.0f);
    const double ga = SineFadeGain(u);
    const double gb = SineFadeGain(1.0 - u);
    Unrolled<N>([&](auto j) {
        v[XFadeOut(j)] = static_cast<float>(ga * v[CrossfadeSlot(j, CrossfadeSlots::kIn0)] +
                                            gb * v[CrossfadeSlot(j, CrossfadeSlots::kIn1)]);
        v.Send(j, &v[XFadeOut(j)]);
    });
}

// Recomputes and sends channels 0 .. N - 1 of the voice.
template <int C, int N, class V> void XFadeUpdate(const V& v) {
    if constexpr (C == kSine)
        XFadeUpdateSine<N>(v);
    else
        XFadeUpdateLinear<N>(v);
}

template <int C, int N> void MonoXFadeUpdate(TModuleMem* mem) {
    XFadeUpdate<C, N>(MonoAt{mem});
}

template <bool Poly, int C, int K>
constexpr EventRoutine kXFadeX =
    &StoreAndUpdate<Poly, CrossfadeSlots::kX, &XFadeUpdate<C, K, PolyAt>, &MonoXFadeUpdate<C, K>>;

// Signal input S: In0 (S even) or In1 of channel S / 2; channels 0 .. S / 2 are recomputed.
template <bool Poly, int C, int S>
constexpr EventRoutine kXFadeIn =
    &StoreAndUpdate<Poly, CrossfadeSlot(S / 2, CrossfadeSlots::kIn0 + S % 2),
                    &XFadeUpdate<C, S / 2 + 1, PolyAt>, &MonoXFadeUpdate<C, S / 2 + 1>>;

// --- Stereo Pan (StereoPanSlots): Pan, then L, R and In of each pair.

template <int C, int N, class V> void StereoPanUpdate(const V& v) {
    const double p = v[StereoPanSlots::kPan];
    double gl;
    double gr;
    if constexpr (C == kSine) {
        const double d = LimitTo(v[StereoPanSlots::kPan], -1.0f, 1.0f);
        gl = PanGain((1.0 + d) * (1.0 + d));
        gr = PanGain((1.0 - d) * (1.0 - d));
    } else {
        gl = 1.0 - p;
        gr = 1.0 + p;
    }
    Unrolled<N>([&](auto i) {
        constexpr int c = decltype(i)::value;
        constexpr int left = StereoPanSlot(c, StereoPanSlots::kLeft);
        constexpr int right = StereoPanSlot(c, StereoPanSlots::kRight);
        const double in = v[StereoPanSlot(c, StereoPanSlots::kIn)];
        v[left] = static_cast<float>(gl * in);
        v[right] = static_cast<float>(gr * in);
        v.Send(2 * c, &v[left]);
        v.Send(2 * c + 1, &v[right]);
    });
}

template <int C, int N> void MonoStereoPanUpdate(TModuleMem* mem) {
    StereoPanUpdate<C, N>(MonoAt{mem});
}

template <bool Poly, int C, int N>
constexpr EventRoutine kStereoPanPan =
    &StoreAndUpdate<Poly, StereoPanSlots::kPan, &StereoPanUpdate<C, N, PolyAt>, &MonoStereoPanUpdate<C, N>>;

template <bool Poly, int C, int K>
constexpr EventRoutine kStereoPanIn =
    &StoreAndUpdate<Poly, StereoPanSlot(K - 1, StereoPanSlots::kIn), &StereoPanUpdate<C, K, PolyAt>,
                    &MonoStereoPanUpdate<C, K>>;

// --- The fraction's gains of the crossfading positions (Scanner, Panner).

struct Gains {
    float lower;
    float upper;
};

template <int C> Gains PairGains(double f) {
    if constexpr (C == kSine)
        return {static_cast<float>(SineFadeGain(f)), static_cast<float>(SineFadeGain(1.0 - f))};
    else
        return {static_cast<float>(1.0 - f), static_cast<float>(f)};
}

// --- Selector/Scanner and Router M->1: OutValue 0; "None": SelectedIn 1, InValue k 2 + k; a curve:
// LowerIn 1, UpperIn 2, LowerGain 3, UpperGain 4, InValue k 5 + k.

template <class V> void SelectorSelect(const V& v, std::int32_t s) {
    using S = SelectorSlots;
    SetInt(v[S::kSelectedIn], s);
    CopyFloatBits(&v[S::kOutValue], &v[S::kInValue0 + s]);
    v.Send(0, &v[S::kOutValue]);
}

template <class V> void ScannerMix(const V& v) {
    using S = ScannerSlots;
    const double lower = v[S::kInValue0 + IntOf(v[S::kLowerIn])];
    const double upper = v[S::kInValue0 + IntOf(v[S::kUpperIn])];
    v[S::kOutValue] = static_cast<float>(lower * v[S::kLowerGain] + upper * v[S::kUpperGain]);
    v.Send(0, &v[S::kOutValue]);
}

template <bool Poly, int N, bool Wrap> void SelectorPos(TModuleMem* mem, std::int32_t voice, float x) {
    SelectorSelect(VoiceOf<Poly>(mem, voice), SelectIndex<N, Wrap>(x));
}

template <bool Poly, int N, bool Wrap, int C> void ScannerPos(TModuleMem* mem, std::int32_t voice, float x) {
    using S = ScannerSlots;
    const auto v = VoiceOf<Poly>(mem, voice);
    PositionPair p{0, 0, 0.0};
    Gains g{1.0f, 0.0f};
    if constexpr (N > 1) {
        p = PairIndex<N, Wrap>(x);
        g = PairGains<C>(p.f);
    }
    SetInt(v[S::kLowerIn], p.i);
    SetInt(v[S::kUpperIn], p.j);
    v[S::kLowerGain] = g.lower;
    v[S::kUpperGain] = g.upper;
    ScannerMix(v);
}

template <bool Poly, int K> void SelectorIn(TModuleMem* mem, std::int32_t voice, float x) {
    using S = SelectorSlots;
    const auto v = VoiceOf<Poly>(mem, voice);
    v[S::kInValue0 + K] = x;
    if (IntOf(v[S::kSelectedIn]) != K) return;
    v[S::kOutValue] = x;
    v.Send(0, &v[S::kOutValue]);
}

template <bool Poly, int K> void ScannerIn(TModuleMem* mem, std::int32_t voice, float x) {
    using S = ScannerSlots;
    const auto v = VoiceOf<Poly>(mem, voice);
    v[S::kInValue0 + K] = x;
    if (IntOf(v[S::kLowerIn]) == K || IntOf(v[S::kUpperIn]) == K) ScannerMix(v);
}

// --- Routers: the Pos routine only stores the index, in slot Slot.

template <bool Poly, int N, bool Wrap, int Slot>
void RouterPos(TModuleMem* mem, std::int32_t voice, float x) {
    SetInt(VoiceOf<Poly>(mem, voice)[Slot], SelectIndex<N, Wrap>(x));
}

// Router 1->M: In to the selected output; every connection receives the value itself.
template <bool Poly> void RouterOneManyIn(TModuleMem* mem, std::int32_t voice, float x) {
    const auto v = VoiceOf<Poly>(mem, voice);
    const std::int32_t j = IntOf(v[RouterSlots::kOneManyIndex]);
    v[RouterSlots::kOneManyOutValue0 + j] = x;
    v.Send(j, &x);
}

// --- Distributor/Panner: InValue 0; "None": SelectedOut 1, OutValue k 2 + k; a curve: LowerOut 1,
// UpperOut 2, LowerGain 3, UpperGain 4, OutValue k 5 + k.

// Output k leaves the selection or the pair: 0.0 stored and sent.
template <int Out0, class V> void ClearOut(const V& v, std::int32_t k) {
    v[Out0 + k] = 0.0f;
    v.Send(k, &v[Out0 + k]);
}

// The two outputs of the pair receive In times their gains, lower first; both products, both
// indices and both gains are taken before the first event is sent.
template <class V> void PannerSendPair(const V& v) {
    using S = PannerSlots;
    const double in = v[S::kInValue];
    const std::int32_t lower = IntOf(v[S::kLowerOut]);
    const std::int32_t upper = IntOf(v[S::kUpperOut]);
    const float a = static_cast<float>(v[S::kLowerGain] * in);
    const float b = static_cast<float>(v[S::kUpperGain] * in);
    v[S::kOutValue0 + lower] = a;
    v.Send(lower, &a);
    v[S::kOutValue0 + upper] = b;
    v.Send(upper, &b);
}

void PannerSendPairAllVoices(TModuleMem* mem) {
    PannerSendPair(MonoAt{mem});
}

template <class V> void PannerSendPairOf(const V& v) {
    if constexpr (V::kPoly)
        PannerSendPair(v);
    else
        PannerSendPairAllVoices(v.mem);
}

template <bool Poly, int N, bool Wrap>
void DistributorSwitchPos(TModuleMem* mem, std::int32_t voice, float x) {
    using S = DistributorSlots;
    const auto v = VoiceOf<Poly>(mem, voice);
    const std::int32_t s = SelectIndex<N, Wrap>(x);
    const std::int32_t old = IntOf(v[S::kSelectedOut]);
    if (s != old) ClearOut<S::kOutValue0>(v, old);
    SetInt(v[S::kSelectedOut], s);
    CopyFloatBits(&v[S::kOutValue0 + s], &v[S::kInValue]);
    v.Send(s, &v[S::kOutValue0 + s]);
}

template <bool Poly, int N, bool Wrap, int C>
void DistributorPairPos(TModuleMem* mem, std::int32_t voice, float x) {
    using S = PannerSlots;
    const auto v = VoiceOf<Poly>(mem, voice);
    const PositionPair p = PairIndex<N, Wrap>(x);
    const std::int32_t oldLower = IntOf(v[S::kLowerOut]);
    const std::int32_t oldUpper = IntOf(v[S::kUpperOut]);
    if (p.i != oldLower) {
        // An output that stays in the pair gets no zero.
        if (oldLower != p.j) ClearOut<S::kOutValue0>(v, oldLower);
        if (oldUpper != p.i) ClearOut<S::kOutValue0>(v, oldUpper);
    }
    const Gains g = PairGains<C>(p.f);
    SetInt(v[S::kLowerOut], p.i);
    SetInt(v[S::kUpperOut], p.j);
    v[S::kLowerGain] = g.lower;
    v[S::kUpperGain] = g.upper;
    PannerSendPairOf(v);
}

// One output with a curve: In passes to output 0 whole; the Pos value is not used.
template <bool Poly> void DistributorSinglePos(TModuleMem* mem, std::int32_t voice, float) {
    using S = PannerSlots;
    const auto v = VoiceOf<Poly>(mem, voice);
    CopyFloatBits(&v[S::kOutValue0], &v[S::kInValue]);
    v.Send(0, &v[S::kOutValue0]);
}

template <bool Poly> void DistributorSwitchIn(TModuleMem* mem, std::int32_t voice, float x) {
    using S = DistributorSlots;
    const auto v = VoiceOf<Poly>(mem, voice);
    v[S::kInValue] = x;
    const std::int32_t s = IntOf(v[S::kSelectedOut]);
    v[S::kOutValue0 + s] = x;
    v.Send(s, &v[S::kOutValue0 + s]);
}

template <bool Poly> void DistributorPairIn(TModuleMem* mem, std::int32_t voice, float x) {
    const auto v = VoiceOf<Poly>(mem, voice);
    v[PannerSlots::kInValue] = x;
    PannerSendPairOf(v);
}

template <bool Poly> void DistributorSingleIn(TModuleMem* mem, std::int32_t voice, float x) {
    using S = PannerSlots;
    const auto v = VoiceOf<Poly>(mem, voice);
    v[S::kInValue] = x;
    v[S::kOutValue0] = x;
    v.Send(0, &v[S::kOutValue0]);
}

// --- Relay 1, 2: OutValue 0, CtlValue 1, In1Value 2, In2Value 3.

// An event at slot Slot of a relay with a lower input (Lower) or without.
template <bool Poly, int Slot, bool Lower> void Relay21Event(TModuleMem* mem, std::int32_t voice, float x) {
    using S = RelaySlots;
    const auto v = VoiceOf<Poly>(mem, voice);
    v[Slot] = x;
    if (v[S::kCtlValue] > 0.0f)
        CopyFloatBits(&v[S::kOutValue], &v[S::kIn1Value]);
    else if constexpr (Lower)
        CopyFloatBits(&v[S::kOutValue], &v[S::kIn2Value]);
    else
        v[S::kOutValue] = 0.0f;
    v.Send(0, &v[S::kOutValue]);
}

// --- Families: member i of a table serves the count or index that the getter maps to i.

template <std::size_t Size> using Members = std::array<EventRoutine, Size>;

template <std::size_t Size> EventRoutine Member(const Members<Size>& family, int i) {
    return i >= 0 && i < static_cast<int>(Size) ? family[static_cast<std::size_t>(i)] : nullptr;
}

// A table of Size members, member i made by Make::template kAt<i>.
template <class Make, std::size_t... I> constexpr Members<sizeof...(I)> Table(std::index_sequence<I...>) {
    return {Make::template kAt<static_cast<int>(I)>...};
}
template <class Make, std::size_t Size>
constexpr Members<Size> kTable = Table<Make>(std::make_index_sequence<Size>{});

constexpr int kChannels = kRoutingEventChannels;
constexpr int kPositions = kRoutingEventPositions;

// Crossfade and Stereo Pan: member i serves count (or index) i + 1, signal input i.
template <bool Poly, int C> struct XFadeXMake {
    template <int I> static constexpr EventRoutine kAt = kXFadeX<Poly, C, I + 1>;
};
template <bool Poly, int C> struct XFadeInMake {
    template <int I> static constexpr EventRoutine kAt = kXFadeIn<Poly, C, I>;
};
template <bool Poly, int C> struct PanPanMake {
    template <int I> static constexpr EventRoutine kAt = kStereoPanPan<Poly, C, I + 1>;
};
template <bool Poly, int C> struct PanInMake {
    template <int I> static constexpr EventRoutine kAt = kStereoPanIn<Poly, C, I + 1>;
};

// By the law of a curve value: 1 "Sine", any other "Linear".
template <bool Poly, template <bool, int> class Make, std::size_t Size>
EventRoutine LawMember(int i, int curve) {
    return curve == kSine ? Member(kTable<Make<Poly, kSine>, Size>, i)
                          : Member(kTable<Make<Poly, kLinear>, Size>, i);
}

// Position members for counts 1 .. 16: one member for count 1 (Wrap makes no difference, and the
// two curves of a crossfading family act alike there), one per count, Wrap and curve above it.
template <bool Poly, bool Wrap, int C> struct SelectorPosMake {
    template <int I> static constexpr EventRoutine kAt = &SelectorPos<Poly, I + 1, Wrap && I != 0>;
};
template <bool Poly, bool Wrap, int C> struct ScannerPosMake {
    template <int I>
    static constexpr EventRoutine kAt = &ScannerPos<Poly, I + 1, Wrap && I != 0, I == 0 ? kLinear : C>;
};
template <bool Poly, bool Wrap, int Slot> struct RouterPosMake {
    template <int I> static constexpr EventRoutine kAt = &RouterPos<Poly, I + 1, Wrap && I != 0, Slot>;
};
template <bool Poly, bool Wrap, int C> struct SwitchPosMake {
    template <int I> static constexpr EventRoutine kAt = &DistributorSwitchPos<Poly, I + 1, Wrap && I != 0>;
};
template <bool Poly, bool Wrap, int C> struct PairPosMake {
    template <int I> static constexpr EventRoutine Pick() {
        if constexpr (I == 0)
            return &DistributorSinglePos<Poly>;
        else
            return &DistributorPairPos<Poly, I + 1, Wrap, C>;
    }
    template <int I> static constexpr EventRoutine kAt = Pick<I>();
};

template <bool Poly, template <bool, bool, int> class Make, int C>
EventRoutine WrapMember(int count, bool wrap) {
    return wrap ? Member(kTable<Make<Poly, true, C>, kPositions>, count - 1)
                : Member(kTable<Make<Poly, false, C>, kPositions>, count - 1);
}

// A position member by curve: "None" from Select, "Linear" and "Sine" from Pair; curve 2 none.
template <bool Poly, template <bool, bool, int> class Select, template <bool, bool, int> class Pair>
EventRoutine CurveMember(int count, int curve, bool wrap) {
    switch (curve) {
    case kNone:
        return WrapMember<Poly, Select, kNone>(count, wrap);
    case kLinear:
        return WrapMember<Poly, Pair, kLinear>(count, wrap);
    case kSine:
        return WrapMember<Poly, Pair, kSine>(count, wrap);
    default:
        return nullptr;
    }
}

template <bool Poly> struct SelectorInMake {
    template <int I> static constexpr EventRoutine kAt = &SelectorIn<Poly, I>;
};
template <bool Poly> struct ScannerInMake {
    template <int I> static constexpr EventRoutine kAt = &ScannerIn<Poly, I>;
};

template <bool Poly> EventRoutine RelayInMember(int input, bool none) {
    return none ? Member(kTable<SelectorInMake<Poly>, kPositions>, input)
                : Member(kTable<ScannerInMake<Poly>, kPositions>, input);
}

template <bool Poly> EventRoutine RelayCtlMember(int inputs) {
    if (inputs == 1) return &Relay21Event<Poly, RelaySlots::kCtlValue, false>;
    if (inputs == 2) return &Relay21Event<Poly, RelaySlots::kCtlValue, true>;
    return nullptr;
}

template <bool Poly> EventRoutine RelayInputMember(int inputs, int input) {
    if (inputs == 1 && input == 0) return &Relay21Event<Poly, RelaySlots::kIn1Value, false>;
    if (inputs == 2 && input == 0) return &Relay21Event<Poly, RelaySlots::kIn1Value, true>;
    if (inputs == 2 && input == 1) return &Relay21Event<Poly, RelaySlots::kIn2Value, true>;
    return nullptr;
}

} // namespace

EventRoutine XFadeXEvent(int channels, int curve) {
    return LawMember<true, XFadeXMake, kChannels>(channels - 1, curve);
}
EventRoutine MonoXFadeXEvent(int channels, int curve) {
    return LawMember<false, XFadeXMake, kChannels>(channels - 1, curve);
}
EventRoutine XFadeInEvent(int input, int curve) {
    return LawMember<true, XFadeInMake, 2 * kChannels>(input, curve);
}
EventRoutine MonoXFadeInEvent(int input, int curve) {
    return LawMember<false, XFadeInMake, 2 * kChannels>(input, curve);
}

EventRoutine StereoPanPanEvent(int pairs, int curve) {
    return LawMember<true, PanPanMake, kChannels>(pairs - 1, curve);
}
EventRoutine MonoStereoPanPanEvent(int pairs, int curve) {
    return LawMember<false, PanPanMake, kChannels>(pairs - 1, curve);
}
EventRoutine StereoPanInEvent(int pair, int curve) {
    return LawMember<true, PanInMake, kChannels>(pair - 1, curve);
}
EventRoutine MonoStereoPanInEvent(int pair, int curve) {
    return LawMember<false, PanInMake, kChannels>(pair - 1, curve);
}

EventRoutine RelayManyOnePosEvent(int inputs, int curve, bool wrap) {
    return CurveMember<true, SelectorPosMake, ScannerPosMake>(inputs, curve, wrap);
}
EventRoutine RelayManyOneInEvent(int input, bool none) {
    return RelayInMember<true>(input, none);
}
EventRoutine SelectorPosMono(int inputs, bool wrap) {
    return WrapMember<false, SelectorPosMake, kNone>(inputs, wrap);
}
EventRoutine ScannerPosMono(int inputs, int curve, bool wrap) {
    return curve == kNone ? nullptr
                          : CurveMember<false, SelectorPosMake, ScannerPosMake>(inputs, curve, wrap);
}
EventRoutine SelectorInMono(int input) {
    return RelayInMember<false>(input, true);
}
EventRoutine ScannerInMono(int input) {
    return RelayInMember<false>(input, false);
}

EventRoutine RouterManyOnePosEvent(int count, bool wrap) {
    return WrapMember<true, RouterPosMake, RouterSlots::kManyOneIndex>(count, wrap);
}
EventRoutine MonoRouterManyOnePosEvent(int count, bool wrap) {
    return WrapMember<false, RouterPosMake, RouterSlots::kManyOneIndex>(count, wrap);
}
EventRoutine RouterOneManyPosEvent(int count, bool wrap) {
    return WrapMember<true, RouterPosMake, RouterSlots::kOneManyIndex>(count, wrap);
}
EventRoutine MonoRouterOneManyPosEvent(int count, bool wrap) {
    return WrapMember<false, RouterPosMake, RouterSlots::kOneManyIndex>(count, wrap);
}
template <bool Poly> EventRoutine RouterOneManyInEvent() {
    return &RouterOneManyIn<Poly>;
}

template <bool Poly> EventRoutine DistributorPosEvent(int outputs, int curve, bool wrap) {
    return CurveMember<Poly, SwitchPosMake, PairPosMake>(outputs, curve, wrap);
}
template <bool Poly> EventRoutine DistributorInEvent(int outputs, int curve) {
    if (curve == kNone) return &DistributorSwitchIn<Poly>;
    if (curve != kLinear && curve != kSine) return nullptr;
    return outputs >= 2 ? &DistributorPairIn<Poly> : &DistributorSingleIn<Poly>;
}

EventRoutine Relay21CtlEvent(int inputs) {
    return RelayCtlMember<true>(inputs);
}
EventRoutine MonoRelay21CtlEvent(int inputs) {
    return RelayCtlMember<false>(inputs);
}
EventRoutine Relay21InEvent(int inputs, int input) {
    return RelayInputMember<true>(inputs, input);
}
EventRoutine MonoRelay21InEvent(int inputs, int input) {
    return RelayInputMember<false>(inputs, input);
}

template EventRoutine RouterOneManyInEvent<false>();
template EventRoutine RouterOneManyInEvent<true>();
template EventRoutine DistributorPosEvent<false>(int, int, bool);
template EventRoutine DistributorPosEvent<true>(int, int, bool);
template EventRoutine DistributorInEvent<false>(int, int);
template EventRoutine DistributorInEvent<true>(int, int);
