#include "MixKernels.h"

#include "KernelFrame.h"
#include "MixState.h"

#include <array>
#include <cstddef>
#include <utility>

namespace {

// x0 op (x1 op (... op (x(N-2) op x(N-1)))): the fold runs from the last term to the first. Up to
// kWrittenOut terms it is written out term by term (as a plain loop the compiler keeps a loop over
// the input pointers, which costs more per group than the sum itself); beyond, a loop unrolled by
// eight keeps the code of the 63 members small.
constexpr int kWrittenOut = 16;
template <int N, class Term, class Op> __m128 FoldFromLast(Term term, Op op) {
    if constexpr (N <= kWrittenOut) {
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            __m128 s = term(N - 1);
            ((s = op(term(N - 2 - static_cast<int>(I)), s)), ...);
            return s;
        }
        (std::make_index_sequence<N - 1>{});
    } else {
        __m128 s = term(N - 1);
#pragma GCC unroll 8
        for (int k = N - 2; k >= 0; --k)
            s = op(term(k), s);
        return s;
    }
}

inline __m128 Sum(__m128 a, __m128 b) {
    return _mm_add_ps(a, b);
}
inline __m128 Product(__m128 a, __m128 b) {
    return _mm_mul_ps(a, b);
}

struct CopyKernel {
    static void Step(const Lanes& l) { l.Set(CombineSlots::kResult, l.In(0)); }
};

template <int N> struct AddKernel {
    static void Step(const Lanes& l) {
        l.Set(CombineSlots::kResult, FoldFromLast<N>([&](int k) { return l.In(k); }, Sum));
    }
};

template <int N> struct MultiplyKernel {
    static void Step(const Lanes& l) {
        l.Set(CombineSlots::kResult, FoldFromLast<N>([&](int k) { return l.In(k); }, Product));
    }
};

template <int C> struct MixerKernel {
    static void Step(const Lanes& l) {
        const auto term = [&](int c) { return _mm_mul_ps(l.Get(MixerGainSlot(c)), l.In(c)); };
        l.Set(MixerOutSlot(C), FoldFromLast<C>(term, Sum));
    }
};

template <int C> struct StereoMixerKernel {
    static void Step(const Lanes& l) {
        const auto side = [&](int field) {
            return [&l, field](int c) { return _mm_mul_ps(l.In(c), l.Get(StereoMixerSlot(c, field))); };
        };
        l.Set(StereoMixerSlots::kLeft, FoldFromLast<C>(side(StereoMixerSlots::kLeftGain), Sum));
        l.Set(StereoMixerSlots::kRight, FoldFromLast<C>(side(StereoMixerSlots::kRightGain), Sum));
    }
};

// Member n - First serves the count n.
template <template <int> class Kernel, int First, std::size_t... I>
constexpr std::array<KernelForms, sizeof...(I)> MakeFamily(std::index_sequence<I...>) {
    return {kKernelForms<Kernel<First + static_cast<int>(I)>>...};
}

constexpr auto kAdd = MakeFamily<AddKernel, 2>(std::make_index_sequence<kMaxKernelInputs - 1>{});
constexpr auto kMultiply = MakeFamily<MultiplyKernel, 2>(std::make_index_sequence<kMaxKernelInputs - 1>{});
constexpr auto kMixer = MakeFamily<MixerKernel, 1>(std::make_index_sequence<kMaxMixerKernelChannels>{});
constexpr auto kStereoMixer =
    MakeFamily<StereoMixerKernel, 1>(std::make_index_sequence<kMaxStereoMixerKernelChannels>{});

template <std::size_t Size>
const KernelForms* Member(const std::array<KernelForms, Size>& family, int first, int count) {
    const int index = count - first;
    return index >= 0 && index < static_cast<int>(Size) ? &family[static_cast<std::size_t>(index)] : nullptr;
}

// Add and Multiply: one input copies, 2 to 64 inputs their members.
template <std::size_t Size>
const KernelForms* InputMember(const std::array<KernelForms, Size>& family, int inputs) {
    return inputs == 1 ? CopyKernelForms() : Member(family, 2, inputs);
}

} // namespace

const KernelForms* CopyKernelForms() {
    return &kKernelForms<CopyKernel>;
}
const KernelForms* AddKernelForms(int inputs) {
    return InputMember(kAdd, inputs);
}
const KernelForms* MultiplyKernelForms(int inputs) {
    return InputMember(kMultiply, inputs);
}
const KernelForms* MixerKernelForms(int channels) {
    return Member(kMixer, 1, channels);
}
const KernelForms* StereoMixerKernelForms(int channels) {
    return Member(kStereoMixer, 1, channels);
}
