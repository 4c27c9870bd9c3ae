/*
 * Event routines for inputs that come in varying numbers: sums and products, mixer levels, stereo
 * levels and pans. Each stores what it receives, or the gain made from it, in the module's own
 * output slots, where later events on other inputs find it. Sums and products then refresh slot 0
 * and forward it, while the mixer routines forward nothing. The lookups at the end pick a routine
 * by index and answer null outside their table.
 */
#include "GrowingInputEvents.h"

#include "EventForwarding.h"
#include "FloatToInt.h"
#include "RoutineLayout.h"
#include "SharedTables.h"

#include <array>
#include <cstddef>
#include <utility>

double DbToGainUnrounded(float level)
{
    // The level becomes a table position, with level 0 at entry 1200. For -6, c is about 1140.21,
    // so entry 1140 is corrected by about 0.21 of its slope.
    const double c = static_cast<double>(level) * static_cast<double>(9.965784f) + 1200.0;
    const int32_t index = RoundToInt(static_cast<float>(c));
    // From this index on no slope is read, and the gain stays at one fixed entry however high the
    // level.
    if (index >= kPitchRatioSlopeTableSize)
        return PitchRatioTable[kPitchRatioSlopeTableSize];
    if (index < 0)
        return 0.0;
    return static_cast<double>(PitchRatioTable[index]) + (c - index) * static_cast<double>(PitchRatioSlopeTable[index]);
}

namespace {

// The slots of voice `voice` as the layout addresses them; null when the memory has no output
// storage, the slot does not exist or (several voices) the voice is not one of the memory's.
template <class L>
bool HasSlot(const TModuleMem* mem, int slot, int32_t voice)
{
    // Only the upper bound is tested, so callers must pass a slot of 0 or above.
    if (slot >= mem->mNumOutputs)
        return false;
    if constexpr (L::kPoly)
        return mem->mppOutputs != nullptr && voice >= 0 && voice < mem->mNumVoices;
    else
        return mem->mpOutValues != nullptr;
}

template <class L>
int VoiceOf(int32_t voice)
{
    if constexpr (L::kPoly)
        return voice;
    else
        return 0;
}

struct Sum {
    static double Apply(double a, float b) { return a + b; }
};
struct Product {
    static double Apply(double a, float b) { return a * b; }
};

// Add and Multiply input K.
template <class L, class Op, int K>
void CombineInputEvent(TModuleMem* mem, int32_t voice, float value)
{
    if (!HasSlot<L>(mem, 1 + K, voice))
        return;
    const int v = VoiceOf<L>(voice);
    L::Out(mem, 1 + K)[v] = value;
    float* result = &L::Out(mem, 0)[v];
    // With a single input the loop below does not run, and this copy is the whole result.
    CopyFloatBits(result, &L::Out(mem, 1)[v]);
    double a = L::Out(mem, 1)[v];
    // Folded again from all stored inputs, not adjusted by the change: with 1, 2 and 4 stored, a 5
    // on input 1 of a sum gives 1 + 5 + 4 = 10. The running value stays in double; only the stored
    // result is rounded.
    for (int i = 2; i < mem->mNumOutputs; ++i) {
        a = Op::Apply(a, L::Out(mem, i)[v]);
        *result = static_cast<float>(a);
    }
    // A polyphonic result goes to the same voice of each target, the single monophonic one to all
    // their voices.
    if constexpr (L::kPoly)
        ForwardEvent(mem, 0, v, result);
    else
        ForwardEventAllVoices(mem, 0, result);
}

// Amp/Mixer level of channel K: never the output slot behind the gains.
template <class L, int K>
void MixerLevelEvent(TModuleMem* mem, int32_t voice, float level)
{
    // Testing slot K + 1 while writing slot K spares the last slot: with 3 slots, channels 0 and 1
    // are served and channel 2 is ignored.
    if (!HasSlot<L>(mem, K + 1, voice))
        return;
    L::Out(mem, K)[VoiceOf<L>(voice)] = static_cast<float>(DbToGainUnrounded(level));
}

// Stereo Amp/Mixer channel K: 2+4K left gain, 3+4K right gain, 4+4K pan, 5+4K level gain.
template <class L, int K>
void StereoMixerLevelEvent(TModuleMem* mem, int32_t voice, float level)
{
    // This is the channel's highest slot, so the test covers the other three.
    if (!HasSlot<L>(mem, 5 + 4 * K, voice))
        return;
    const int v = VoiceOf<L>(voice);
    const double g = DbToGainUnrounded(level);
    const double p = L::Out(mem, 4 + 4 * K)[v];
    // Must be stored before the right gain is computed, since the polyphonic form reads it back.
    L::Out(mem, 5 + 4 * K)[v] = static_cast<float>(g);
    // With gain 1 and pan 0.5, left gets 0.5 and right 1.5; pan 0 gives both the full gain.
    L::Out(mem, 2 + 4 * K)[v] = static_cast<float>(g * (1.0 - p));
    // The polyphonic form takes the right gain from the stored (rounded) level gain.
    const double gRight = L::kPoly ? static_cast<double>(L::Out(mem, 5 + 4 * K)[v]) : g;
    L::Out(mem, 3 + 4 * K)[v] = static_cast<float>((p + 1.0) * gRight);
}

template <class L, int K>
void StereoMixerPanEvent(TModuleMem* mem, int32_t voice, float pan)
{
    if (!HasSlot<L>(mem, 5 + 4 * K, voice))
        return;
    const int v = VoiceOf<L>(voice);
    // The gain kept by the last level event is reused, and the pan stored below serves the next
    // one.
    const double g = L::Out(mem, 5 + 4 * K)[v];
    L::Out(mem, 4 + 4 * K)[v] = pan;
    L::Out(mem, 2 + 4 * K)[v] = static_cast<float>((1.0 - pan) * g);
    L::Out(mem, 3 + 4 * K)[v] = static_cast<float>((pan + 1.0) * g);
}

// --- Families: member k serves index k.

template <class L, class Op>
struct CombineFamily {
    template <int K>
    static constexpr EventRoutine kMember = &CombineInputEvent<L, Op, K>;
};
template <class L>
struct MixerLevelFamily {
    template <int K>
    static constexpr EventRoutine kMember = &MixerLevelEvent<L, K>;
};
template <class L>
struct StereoLevelFamily {
    template <int K>
    static constexpr EventRoutine kMember = &StereoMixerLevelEvent<L, K>;
};
template <class L>
struct StereoPanFamily {
    template <int K>
    static constexpr EventRoutine kMember = &StereoMixerPanEvent<L, K>;
};

// A routine is called with target, voice and value only, so each index needs its own compiled
// function, placed at the array position of that index.
template <class Family, std::size_t... K>
constexpr std::array<EventRoutine, sizeof...(K)> MakeFamily(std::index_sequence<K...>)
{
    return {Family::template kMember<static_cast<int>(K)>...};
}

template <class Family, std::size_t Size>
constexpr auto kFamily = MakeFamily<Family>(std::make_index_sequence<Size>{});

template <std::size_t Size>
EventRoutine Member(const std::array<EventRoutine, Size>& family, int k)
{
    return k >= 0 && k < static_cast<int>(Size) ? family[static_cast<std::size_t>(k)] : nullptr;
}

constexpr std::size_t kInputs = 64;
constexpr std::size_t kMixerChannels = 32;
constexpr std::size_t kStereoChannels = 21;

} // namespace

EventRoutine PolyAddInEvent(int k)
{
    return Member(kFamily<CombineFamily<PolyLayout, Sum>, kInputs>, k);
}

EventRoutine MonoAddInEvent(int k)
{
    return Member(kFamily<CombineFamily<MonoLayout, Sum>, kInputs>, k);
}

EventRoutine PolyMultInEvent(int k)
{
    return Member(kFamily<CombineFamily<PolyLayout, Product>, kInputs>, k);
}

EventRoutine MonoMultInEvent(int k)
{
    return Member(kFamily<CombineFamily<MonoLayout, Product>, kInputs>, k);
}

EventRoutine PolyMixerLevelEvent(int k)
{
    return Member(kFamily<MixerLevelFamily<PolyLayout>, kMixerChannels>, k);
}

EventRoutine MonoMixerLevelEvent(int k)
{
    return Member(kFamily<MixerLevelFamily<MonoLayout>, kMixerChannels>, k);
}

EventRoutine PolyStereoMixerLevelEvent(int k)
{
    return Member(kFamily<StereoLevelFamily<PolyLayout>, kStereoChannels>, k);
}

EventRoutine MonoStereoMixerLevelEvent(int k)
{
    return Member(kFamily<StereoLevelFamily<MonoLayout>, kStereoChannels>, k);
}

EventRoutine PolyStereoMixerPanEvent(int k)
{
    return Member(kFamily<StereoPanFamily<PolyLayout>, kStereoChannels>, k);
}

EventRoutine MonoStereoMixerPanEvent(int k)
{
    return Member(kFamily<StereoPanFamily<MonoLayout>, kStereoChannels>, k);
}
