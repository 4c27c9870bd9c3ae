/*
 * Computes the audio outputs of Add, Multiply and the two mixers, one voice per kernel step. Each
 * kernel is a template on its input or channel count, and MonoForm or PolyForm turns it into an
 * audio routine. Constant arrays collect the routines by count, and the public functions return
 * the one for a count or null. The mixer kernels multiply by gains that the level and pan events
 * have already stored, so no decibel conversion happens here.
 */
#include "NInputAudioRoutines.h"

#include "MixKernels.h"
#include "MixState.h"
#include "ModuleTypeId.h"
#include "VoiceAccess.h"

#include <array>
#include <cstddef>
#include <utility>

namespace {

// --- Kernels over one voice (VoiceAccess.h); N is the input or channel count.

struct CopyKernel {
    // Copies bits and does no arithmetic, so a module with one input passes its signal through
    // unchanged.
    template <class V> static void Step(const V& v, TModuleMem&) {
        CopyFloatBits(&v[CombineSlots::kResult], &v.In(0));
    }
};

template <int N> struct SumKernel {
    template <class V> static void Step(const V& v, TModuleMem&) {
        // Input 0 seeds the sum, so the fold adds the remaining N - 1 inputs from index 1 upward.
        // The sum stays in double and is rounded once, at the store.
        double sum = v.In(0);
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((sum += v.In(static_cast<int>(I) + 1)), ...);
        }
        (std::make_index_sequence<N - 1>{});
        v[CombineSlots::kResult] = static_cast<float>(sum);
    }
};

template <int N> struct ProductKernel {
    template <class V> static void Step(const V& v, TModuleMem&) {
        // The double also keeps large partial products in range: 2^100 x 2^100 would overflow a
        // float, yet multiplying by 2^-100 afterwards brings the result back.
        double product = v.In(0);
        // Left to right: a fold over the comma operator keeps the order of the factors.
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((product *= v.In(static_cast<int>(I) + 1)), ...);
        }
        (std::make_index_sequence<N - 1>{});
        v[CombineSlots::kResult] = static_cast<float>(product);
    }
};

template <int C> struct MixerKernel {
    template <class V> static void Step(const V& v, TModuleMem&) {
        double sum = 0.0;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((sum += static_cast<double>(v[MixerGainSlot(static_cast<int>(I))]) * v.In(static_cast<int>(I))),
             ...);
        }
        (std::make_index_sequence<C>{});
        // The output lies directly behind the C gains, so this store leaves them intact for the
        // next step. With gains 0.5 and 0 and inputs 0.8 and 1000, slot 2 receives 0.4.
        v[MixerOutSlot(C)] = static_cast<float>(sum);
    }
};

template <int C> struct StereoMixerKernel {
    template <class V> static void Step(const V& v, TModuleMem&) {
        double left = 0.0;
        double right = 0.0;
        // Each channel has one input that feeds both sides, weighted by its own left and right
        // gain. An input of 1.0 with gains 0.05 and 0.15 adds just those amounts to the two sums.
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((left += static_cast<double>(v.In(static_cast<int>(I))) *
                      v[StereoMixerSlot(static_cast<int>(I), StereoMixerSlots::kLeftGain)],
              right += static_cast<double>(v.In(static_cast<int>(I))) *
                       v[StereoMixerSlot(static_cast<int>(I), StereoMixerSlots::kRightGain)]),
             ...);
        }
        (std::make_index_sequence<C>{});
        v[StereoMixerSlots::kLeft] = static_cast<float>(left);
        v[StereoMixerSlots::kRight] = static_cast<float>(right);
    }
};

// The monophonic or the polyphonic form of a kernel.
template <bool Poly, class Kernel> constexpr AudioRoutine Form() {
    // The choice is made at compile time, so only the wrapper that is used gets instantiated and
    // its address can stand in a constant array.
    if constexpr (Poly)
        return &PolyForm<Kernel>;
    else
        return &MonoForm<Kernel>;
}

// --- Families: member n - 1 serves the count n.

template <bool Poly, template <int> class Kernel, int First, std::size_t... I>
constexpr std::array<AudioRoutine, sizeof...(I)> MakeFamily(std::index_sequence<I...>) {
    // Position i serves the count First + i: the mixer families start at 1, the Add and Multiply
    // steps at 2.
    return {Form<Poly, Kernel<First + static_cast<int>(I)>>()...};
}

// Add and Multiply: the copy routine for one input, the step for 2 to 64.
template <bool Poly, template <int> class Kernel>
constexpr std::array<AudioRoutine, kMaxNInputs> MakeInputFamily(AudioRoutine copy) {
    // One array shorter than the family, because a single input is served by the copy routine.
    const auto steps = MakeFamily<Poly, Kernel, 2>(std::make_index_sequence<kMaxNInputs - 1>{});
    std::array<AudioRoutine, kMaxNInputs> family{};
    family[0] = copy;
    // The two arrays are shifted by one: family[2] serves three inputs and takes steps[1], which
    // is the kernel for 3.
    for (std::size_t n = 1; n < family.size(); ++n)
        family[n] = steps[n - 1];
    return family;
}

// Add and Multiply share the copy routine, so with one input both return the same function and the
// pointer does not tell them apart.
constexpr auto kMonoAdd = MakeInputFamily<false, SumKernel>(&MonoCopy);
constexpr auto kMonoMultiply = MakeInputFamily<false, ProductKernel>(&MonoCopy);
constexpr auto kPolyAdd = MakeInputFamily<true, SumKernel>(&PolyCopy);
constexpr auto kPolyMultiply = MakeInputFamily<true, ProductKernel>(&PolyCopy);
// The mixers have no copy shortcut, since even a single channel must be multiplied by its gain.
constexpr auto kMonoMixer = MakeFamily<false, MixerKernel, 1>(std::make_index_sequence<kMaxMixerChannels>{});
constexpr auto kPolyMixer = MakeFamily<true, MixerKernel, 1>(std::make_index_sequence<kMaxMixerChannels>{});
constexpr auto kMonoStereoMixer =
    MakeFamily<false, StereoMixerKernel, 1>(std::make_index_sequence<kMaxStereoMixerChannels>{});
constexpr auto kPolyStereoMixer =
    MakeFamily<true, StereoMixerKernel, 1>(std::make_index_sequence<kMaxStereoMixerChannels>{});

// Arrays start at 0 and counts at 1, hence the subtraction. A count of 0, a negative one or one
// above the family gives null, which callers have to expect.
template <std::size_t Size> AudioRoutine Member(const std::array<AudioRoutine, Size>& family, int count) {
    return count >= 1 && count <= static_cast<int>(Size) ? family[static_cast<std::size_t>(count - 1)]
                                                         : nullptr;
}

} // namespace

// A named function around the kernel, so that the constant families above can take its address
// before this definition.
void MonoCopy(TModuleMem* mem) {
    MonoForm<CopyKernel>(mem);
}

void PolyCopy(TModuleMem* mem) {
    PolyForm<CopyKernel>(mem);
}

AudioRoutine MonoAddRoutine(int inputs) {
    return Member(kMonoAdd, inputs);
}

AudioRoutine MonoMultiplyRoutine(int inputs) {
    return Member(kMonoMultiply, inputs);
}

AudioRoutine PolyAddRoutine(int inputs) {
    return Member(kPolyAdd, inputs);
}

AudioRoutine PolyMultiplyRoutine(int inputs) {
    return Member(kPolyMultiply, inputs);
}

// The argument counts channels, not ports: an Amp/Mixer with 64 ports has 32 channels.
AudioRoutine MonoMixerRoutine(int channels) {
    return Member(kMonoMixer, channels);
}

AudioRoutine PolyMixerRoutine(int channels) {
    return Member(kPolyMixer, channels);
}

// A stereo channel takes three ports, so the largest module, with 63 ports, asks for 21 channels.
AudioRoutine MonoStereoMixerRoutine(int channels) {
    return Member(kMonoStereoMixer, channels);
}

AudioRoutine PolyStereoMixerRoutine(int channels) {
    return Member(kPolyStereoMixer, channels);
}

namespace {

// The rows hold pick functions and not fixed routines, because the routine to run depends on how
// many inputs the module has. Each type gives one for the polyphonic form, one for the monophonic
// form and one for the kernel.
constexpr TypeRoutines kMixTypeRows[] = {
    // Add, Multiply: 1 to 64 inputs (one input: the copy routine).
    {.typeId = MT_Adder,
     .poly = {.pick = &PickPolyAdd},
     .mono = {.pick = &PickMonoAdd},
     .kernel = {.pick = &PickAddKernel}},
    {.typeId = MT_Multiply,
     .poly = {.pick = &PickPolyMultiply},
     .mono = {.pick = &PickMonoMultiply},
     .kernel = {.pick = &PickMultiplyKernel}},
    // Amp/Mixer (even counts 2 to 64), Stereo Amp/Mixer (multiples of 3 from 3 to 63).
    {.typeId = MT_Mixer,
     .poly = {.pick = &PickPolyMixer},
     .mono = {.pick = &PickMonoMixer},
     .kernel = {.pick = &PickMixerKernel}},
    {.typeId = MT_StereoMixer,
     .poly = {.pick = &PickPolyStereoMixer},
     .mono = {.pick = &PickMonoStereoMixer},
     .kernel = {.pick = &PickStereoMixerKernel}},
};

} // namespace

// The rows are constants with static storage, so the returned view needs no owner.
std::span<const TypeRoutines> MixTypeRows() {
    return kMixTypeRows;
}
