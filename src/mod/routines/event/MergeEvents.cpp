/*
 * Generates one event routine per Merge input at compile time, in four tables: polyphonic or
 * monophonic, with or without the change filter. A routine stores its value in the input's slot
 * and in the shared output slot, then passes it on. The four accessors look a routine up by input
 * index, and the family rows pair them with the first id of each family.
 */
#include "MergeEvents.h"

#include "EventForms.h"
#include "EventProcessorState.h"

#include <array>
#include <cstddef>
#include <utility>

namespace {

// Merge input K; with Changed, only a value that differs from the output passes.
template <bool Poly, bool Changed, int K> void MergeInput(TModuleMem* mem, std::int32_t voice, float value) {
    // Asks for slots up to the highest one written: input 3 needs 5, slots 0 to 4.
    const EventVoice v = VoiceOfForm<Poly>(mem, voice, MergeSlotsThrough(K));
    if (!v.Valid()) return;
    if constexpr (Changed) {
        // The comparison is with the shared output, not this input's own last value: after 1.0 at
        // input 0, a 1.0 at input 1 is dropped.
        const float out = v[MergeSlot::kOut];
        if (!(value < out || value > out)) return; // equal, or either is NaN
    }
    CopyFloatBits(&v[MergeInputSlot(K)], &value);
    // Stored before forwarding, so a feedback path that brings the same value back to a
    // change-filtered input ends there.
    CopyFloatBits(&v[MergeSlot::kOut], &value);
    // Every connection receives the value itself, also when a feedback path changes slot 0.
    if constexpr (Poly)
        ForwardEventValue(mem, 0, voice, value);
    else
        ForwardEventAllVoicesValue(mem, 0, value);
}

template <bool Poly, bool Changed, std::size_t... K>
constexpr std::array<EventRoutine, sizeof...(K)> MakeFamily(std::index_sequence<K...>) {
    return {&MergeInput<Poly, Changed, static_cast<int>(K)>...};
}

template <bool Poly, bool Changed>
constexpr auto kFamily = MakeFamily<Poly, Changed>(std::make_index_sequence<kMergeInputs>{});

template <bool Poly, bool Changed> EventRoutine Member(int k) {
    // The range test precedes the cast, which would turn a negative k into a huge index.
    return k >= 0 && k < kMergeInputs ? kFamily<Poly, Changed>[static_cast<std::size_t>(k)] : nullptr;
}

} // namespace

EventRoutine MergeInEvent(int k) {
    return Member<true, false>(k);
}

EventRoutine MergeInChangedEvent(int k) {
    return Member<true, true>(k);
}

EventRoutine MonoMergeInput(int k) {
    return Member<false, false>(k);
}

EventRoutine MonoChangeMergeInput(int k) {
    return Member<false, true>(k);
}

namespace {

constexpr EventFamilyRoutines kEventProcessorFamilies[] = {
    {kChangeMergeInEventId, kMergeInputs, kBothListed, &MergeInChangedEvent,
     &MonoChangeMergeInput},                                                      // input k
    {kMergeInEventId, kMergeInputs, kBothListed, &MergeInEvent, &MonoMergeInput}, // "Merge" input k
};

} // namespace

std::span<const EventFamilyRoutines> EventProcessorFamilies() {
    return kEventProcessorFamilies;
}
