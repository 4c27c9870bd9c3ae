/*
 * Handles values arriving at the inputs of Add, Multiply and the two mixers by storing them, or
 * gains made from them, in the voice's slots. Each handler is a template instantiated per index
 * and per voice form, so the index is part of the function itself. Constant arrays hold the
 * instances, the public functions pick one by index, and one table lists the families with their
 * ids. Add and Multiply also recompute their result and forward it at once, while the mixer
 * handlers only leave gains for the audio routines to read.
 */
#include "GrowingInputEvents.h"

#include "EventForwarding.h"
#include "FloatToInt.h"
#include "MixState.h"
#include "SharedTables.h"
#include "VoiceAccess.h"

#include <array>
#include <cstddef>
#include <utility>

double DbToGainUnrounded(float level) {
    const double c = static_cast<double>(level) * static_cast<double>(9.965784f) + 1200.0;
    // Rounding to the nearest step keeps the correction c - index within about half a step, of
    // either sign. For -6.0206 dB c is 1140, 60 steps below the 0 dB entry at 1200, which is one
    // octave and so a gain of 0.5.
    const int32_t index = RoundToInt(static_cast<float>(c));
    // This entry exists only in the ratio table, which is one longer than the slope table, so the
    // case must be settled before the interpolation below.
    if (index >= kPitchRatioSlopeTableSize) return PitchRatioTable[kPitchRatioSlopeTableSize];
    // A level of -130 dB gives c = -95.6 and ends here as silence.
    if (index < 0) return 0.0;
    return static_cast<double>(PitchRatioTable[index]) +
           (c - index) * static_cast<double>(PitchSlopeTable[index]);
}

namespace {

// The slots of the voice an event came in on (VoiceAccess.h), for the routine's own form: the
// monophonic routines serve only one-voice memories, the polyphonic ones only memories of several
// voices. Invalid when the memory lacks the form, the voice or a slot below `slots`.
template <bool Poly> EventVoice FormVoice(TModuleMem* mem, int32_t voice, int slots) {
    // A non-null mpOut is what marks a memory as the one-voice form.
    const bool oneVoice = mem != nullptr && mem->mpOut != nullptr;
    // A memory of the wrong form is replaced by null, which makes the EventVoice invalid. A null
    // memory counts as not one-voice and stays null in both forms.
    return EventVoice(oneVoice == !Poly ? mem : nullptr, voice, slots);
}

// The running value stays a double and only the operand is a float, so rounding to float is left
// to the caller.
struct Sum {
    static double Apply(double a, float b) { return a + b; }
};
struct Product {
    static double Apply(double a, float b) { return a * b; }
};

// Add and Multiply input K.
template <bool Poly, class Op, int K> void CombineInputEvent(TModuleMem* mem, int32_t voice, float value) {
    const EventVoice v = FormVoice<Poly>(mem, voice, CombineInputSlot(K) + 1);
    if (!v.Valid()) return;
    v[CombineInputSlot(K)] = value;
    float* result = &v[CombineSlots::kResult];
    // With a single input mNumOut is 2 and the loop below does not run, so the output is the
    // received bit pattern.
    CopyFloatBits(result, &v[CombineInputSlot(0)]);
    double a = v[CombineInputSlot(0)];
    for (int i = CombineInputSlot(1); i < mem->mNumOut; ++i) {
        // The slot is rewritten on each pass, but the next pass continues from the double a, so
        // the rounding never feeds back. With three inputs mNumOut is 4, and slots 2 and 3 are
        // folded into the value of slot 1.
        a = Op::Apply(a, v[i]);
        *result = static_cast<float>(a);
    }
    // The result is handed on by pointer, so it has to be complete in its slot before this point.
    if constexpr (Poly)
        ForwardEvent(mem, 0, voice, result);
    else
        ForwardEventAllVoices(mem, 0, result);
}

// Amp/Mixer level of channel K: never the output slot behind the gains.
template <bool Poly, int K> void MixerLevelEvent(TModuleMem* mem, int32_t voice, float level) {
    // Asking for one slot more than the gain protects the output: a two-channel memory has 3
    // slots, and K = 2 needs 4, so it is refused instead of overwriting Out in slot 2.
    const EventVoice v = FormVoice<Poly>(mem, voice, MixerOutSlot(K + 1) + 1);
    if (!v.Valid()) return;
    v[MixerGainSlot(K)] = static_cast<float>(DbToGainUnrounded(level));
}

// Stereo Amp/Mixer channel K: the left and right gains from the level gain and the pan.
template <bool Poly, int K> void StereoMixerLevelEvent(TModuleMem* mem, int32_t voice, float level) {
    using S = StereoMixerSlots;
    const EventVoice v = FormVoice<Poly>(mem, voice, StereoMixerSlotsThrough(K));
    if (!v.Valid()) return;
    const double g = DbToGainUnrounded(level);
    // The pan stored earlier is used, so level and pan may arrive in either order. A level of -20
    // dB with pan 0.5 gives g = 0.1, left 0.05 and right 0.15.
    const double p = v[StereoMixerSlot(K, S::kPan)];
    v[StereoMixerSlot(K, S::kLevelGain)] = static_cast<float>(g);
    v[StereoMixerSlot(K, S::kLeftGain)] = static_cast<float>(g * (1.0 - p));
    // The polyphonic form takes the right gain from the stored (rounded) level gain.
    const double gRight = Poly ? static_cast<double>(v[StereoMixerSlot(K, S::kLevelGain)]) : g;
    v[StereoMixerSlot(K, S::kRightGain)] = static_cast<float>((p + 1.0) * gRight);
}

template <bool Poly, int K> void StereoMixerPanEvent(TModuleMem* mem, int32_t voice, float pan) {
    using S = StereoMixerSlots;
    const EventVoice v = FormVoice<Poly>(mem, voice, StereoMixerSlotsThrough(K));
    if (!v.Valid()) return;
    const double g = v[StereoMixerSlot(K, S::kLevelGain)];
    // Kept for the next level event, which needs it to form both gains again. A pan of 0 makes
    // both gains equal to the stored level gain.
    v[StereoMixerSlot(K, S::kPan)] = pan;
    v[StereoMixerSlot(K, S::kLeftGain)] = static_cast<float>((1.0 - pan) * g);
    v[StereoMixerSlot(K, S::kRightGain)] = static_cast<float>((pan + 1.0) * g);
}

// --- Families: member k serves index k.

template <bool Poly, class Op> struct CombineFamily {
    // A function template cannot be passed as a template argument, so this class carries it and
    // lets MakeFamily build the array of any handler.
    template <int K> static constexpr EventRoutine kMember = &CombineInputEvent<Poly, Op, K>;
};
template <bool Poly> struct MixerLevelFamily {
    template <int K> static constexpr EventRoutine kMember = &MixerLevelEvent<Poly, K>;
};
template <bool Poly> struct StereoLevelFamily {
    template <int K> static constexpr EventRoutine kMember = &StereoMixerLevelEvent<Poly, K>;
};
template <bool Poly> struct StereoPanFamily {
    template <int K> static constexpr EventRoutine kMember = &StereoMixerPanEvent<Poly, K>;
};

template <class Family, std::size_t... K>
constexpr std::array<EventRoutine, sizeof...(K)> MakeFamily(std::index_sequence<K...>) {
    return {Family::template kMember<static_cast<int>(K)>...};
}

template <class Family, std::size_t Size>
constexpr auto kFamily = MakeFamily<Family>(std::make_index_sequence<Size>{});

// The range is checked on the signed index, before the cast would turn a negative k into a huge
// position.
template <std::size_t Size> EventRoutine Member(const std::array<EventRoutine, Size>& family, int k) {
    return k >= 0 && k < static_cast<int>(Size) ? family[static_cast<std::size_t>(k)] : nullptr;
}

// These sizes must agree with the counts in kMixEventFamilies, since an index beyond the array
// yields null.
constexpr std::size_t kInputs = 64;
constexpr std::size_t kMixerChannels = 32;
constexpr std::size_t kStereoChannels = 21;

} // namespace

EventRoutine PolyAddInEvent(int k) {
    return Member(kFamily<CombineFamily<true, Sum>, kInputs>, k);
}

EventRoutine MonoAddInEvent(int k) {
    return Member(kFamily<CombineFamily<false, Sum>, kInputs>, k);
}

EventRoutine PolyMultInEvent(int k) {
    return Member(kFamily<CombineFamily<true, Product>, kInputs>, k);
}

EventRoutine MonoMultInEvent(int k) {
    return Member(kFamily<CombineFamily<false, Product>, kInputs>, k);
}

EventRoutine PolyMixerLevelEvent(int k) {
    return Member(kFamily<MixerLevelFamily<true>, kMixerChannels>, k);
}

EventRoutine MonoMixerLevelEvent(int k) {
    return Member(kFamily<MixerLevelFamily<false>, kMixerChannels>, k);
}

EventRoutine PolyStereoMixerLevelEvent(int k) {
    return Member(kFamily<StereoLevelFamily<true>, kStereoChannels>, k);
}

EventRoutine MonoStereoMixerLevelEvent(int k) {
    return Member(kFamily<StereoLevelFamily<false>, kStereoChannels>, k);
}

EventRoutine PolyStereoMixerPanEvent(int k) {
    return Member(kFamily<StereoPanFamily<true>, kStereoChannels>, k);
}

EventRoutine MonoStereoMixerPanEvent(int k) {
    return Member(kFamily<StereoPanFamily<false>, kStereoChannels>, k);
}

namespace {

// The id ranges of the mixers touch: 10256 + 32 = 10288 and 10288 + 21 = 10309. A larger count in
// one family would run into the ids of the next.
constexpr EventFamilyRoutines kMixEventFamilies[] = {
    {kAddInEventId, 64, kBothListed, &PolyAddInEvent, &MonoAddInEvent},                // Add input k
    {kMultInEventId, 64, kBothListed, &PolyMultInEvent, &MonoMultInEvent},             // Multiply input k
    {kMixerLevelEventId, 32, kBothListed, &PolyMixerLevelEvent, &MonoMixerLevelEvent}, // Amp/Mixer "Lvl" k
    {kStereoMixerLevelEventId, 21, kBothListed, &PolyStereoMixerLevelEvent,
     &MonoStereoMixerLevelEvent}, // Stereo "Lvl" k
    {kStereoMixerPanEventId, 21, kBothListed, &PolyStereoMixerPanEvent,
     &MonoStereoMixerPanEvent}, // Stereo "Pan" k
};

} // namespace

// The span views a constant with static storage, so it stays valid for the whole run.
std::span<const EventFamilyRoutines> MixEventFamilies() {
    return kMixEventFamilies;
}
