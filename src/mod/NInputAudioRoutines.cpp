/*
 * Builds compile-time tables of audio routines, one per input or channel count, and hands them out
 * by count. A step computes one voice from the inputs and outputs in the voice memory; RunVoices
 * repeats it over the voices of a layout, so mono and poly share the arithmetic. The getters look
 * up the count through Member; a count outside the table gives a null routine, which must not be
 * called.
 */
#include "NInputAudioRoutines.h"

#include "RoutineLayout.h"

#include <array>
#include <cstddef>
#include <utility>

namespace {

// --- Steps for one voice; N is the input or channel count.

struct CopyStep {
    template <class L>
    static void Apply(TModuleMem* mem, int v)
    {
        CopyFloatBits(&L::Out(mem, 0)[v], &mem->mppInputs[0][v]);
    }
};

template <int N>
struct SumStep {
    template <class L>
    static void Apply(TModuleMem* mem, int v)
    {
        const float* const* in = mem->mppInputs;
        double sum = in[0][v];
        // The indices are shifted by one because in[0] already started the sum: for N = 3 this
        // adds in[1][v], then in[2][v]. Floating-point addition is not associative, so another
        // order could change the last bits.
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((sum += in[I + 1][v]), ...);
        }(std::make_index_sequence<N - 1>{});
        // The sum is kept in double and rounded to float only here.
        L::Out(mem, 0)[v] = static_cast<float>(sum);
    }
};

template <int N>
struct ProductStep {
    template <class L>
    static void Apply(TModuleMem* mem, int v)
    {
        const float* const* in = mem->mppInputs;
        double product = in[0][v];
        // Left to right: a fold over the comma operator keeps the order of the factors.
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((product *= in[I + 1][v]), ...);
        }(std::make_index_sequence<N - 1>{});
        L::Out(mem, 0)[v] = static_cast<float>(product);
    }
};

// Outputs 0 to C - 1 are read as the channels' gains and output C receives the mix. For C = 2,
// output 2 becomes out0 * in0 + out1 * in1.
template <int C>
struct MixerStep {
    template <class L>
    static void Apply(TModuleMem* mem, int v)
    {
        const float* const* in = mem->mppInputs;
        double sum = 0.0;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((sum += static_cast<double>(L::Out(mem, I)[v]) * in[I][v]), ...);
        }(std::make_index_sequence<C>{});
        L::Out(mem, C)[v] = static_cast<float>(sum);
    }
};

template <int C>
struct StereoMixerStep {
    template <class L>
    static void Apply(TModuleMem* mem, int v)
    {
        const float* const* in = mem->mppInputs;
        double left = 0.0;
        double right = 0.0;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((left += static_cast<double>(in[I][v]) * L::Out(mem, 2 + 4 * I)[v],
              right += static_cast<double>(in[I][v]) * L::Out(mem, 3 + 4 * I)[v]),
             ...);
        }(std::make_index_sequence<C>{});
        L::Out(mem, 0)[v] = static_cast<float>(left);
        L::Out(mem, 1)[v] = static_cast<float>(right);
    }
};

// --- Families: member n - 1 serves the count n.

template <class L, template <int> class Step, int First, std::size_t... I>
constexpr std::array<AudioRoutine, sizeof...(I)> MakeFamily(std::index_sequence<I...>)
{
    return {&RunVoices<L, Step<First + static_cast<int>(I)>>...};
}

// Add and Multiply: the copy routine for one input, the step for 2 to 64.
template <class L, template <int> class Step>
constexpr std::array<AudioRoutine, kMaxNInputs> MakeInputFamily(AudioRoutine copy)
{
    const auto steps = MakeFamily<L, Step, 2>(std::make_index_sequence<kMaxNInputs - 1>{});
    std::array<AudioRoutine, kMaxNInputs> family{};
    family[0] = copy;
    // The steps start at two inputs, so steps[0] belongs at family[1], behind the copy.
    for (std::size_t n = 1; n < family.size(); ++n)
        family[n] = steps[n - 1];
    return family;
}

constexpr auto kMonoAdd = MakeInputFamily<MonoLayout, SumStep>(&MonoCopy);
constexpr auto kMonoMultiply = MakeInputFamily<MonoLayout, ProductStep>(&MonoCopy);
constexpr auto kPolyAdd = MakeInputFamily<PolyLayout, SumStep>(&PolyCopy);
constexpr auto kPolyMultiply = MakeInputFamily<PolyLayout, ProductStep>(&PolyCopy);
constexpr auto kMonoMixer = MakeFamily<MonoLayout, MixerStep, 1>(std::make_index_sequence<kMaxMixerChannels>{});
constexpr auto kPolyMixer = MakeFamily<PolyLayout, MixerStep, 1>(std::make_index_sequence<kMaxMixerChannels>{});
constexpr auto kMonoStereoMixer =
    MakeFamily<MonoLayout, StereoMixerStep, 1>(std::make_index_sequence<kMaxStereoMixerChannels>{});
constexpr auto kPolyStereoMixer =
    MakeFamily<PolyLayout, StereoMixerStep, 1>(std::make_index_sequence<kMaxStereoMixerChannels>{});

template <std::size_t Size>
AudioRoutine Member(const std::array<AudioRoutine, Size>& family, int count)
{
    // The range is tested before the cast, because a negative count would become a huge index.
    return count >= 1 && count <= static_cast<int>(Size) ? family[static_cast<std::size_t>(count - 1)] : nullptr;
}

} // namespace

void MonoCopy(TModuleMem* mem)
{
    RunVoices<MonoLayout, CopyStep>(mem);
}

void PolyCopy(TModuleMem* mem)
{
    RunVoices<PolyLayout, CopyStep>(mem);
}

AudioRoutine MonoAddRoutine(int inputs)
{
    return Member(kMonoAdd, inputs);
}

AudioRoutine MonoMultiplyRoutine(int inputs)
{
    return Member(kMonoMultiply, inputs);
}

AudioRoutine PolyAddRoutine(int inputs)
{
    return Member(kPolyAdd, inputs);
}

AudioRoutine PolyMultiplyRoutine(int inputs)
{
    return Member(kPolyMultiply, inputs);
}

AudioRoutine MonoMixerRoutine(int channels)
{
    return Member(kMonoMixer, channels);
}

AudioRoutine PolyMixerRoutine(int channels)
{
    return Member(kPolyMixer, channels);
}

AudioRoutine MonoStereoMixerRoutine(int channels)
{
    return Member(kMonoStereoMixer, channels);
}

AudioRoutine PolyStereoMixerRoutine(int channels)
{
    return Member(kPolyStereoMixer, channels);
}
