/*
 * Moves events between voices: joins them into one output, picks the highest or lowest value among
 * gated voices, passes or addresses the voice that V names, and spreads an amount into per-voice
 * offsets. The combiners and the From Voice routines end in StoreAndPassAll, which writes slot 0
 * of voice 0 and forwards it. In and gate events of Max and Min work on shared slots: each In
 * value is remembered even when not sent, so that a later gate event can choose from it.
 */
#include "VoiceTransferEvents.h"

#include "EventForwarding.h"
#include "FloatToInt.h"
#include "MidiState.h"
#include "TModuleMem.h"
#include "VoiceAccess.h"
#include "VoiceState.h"

#include <atomic>
#include <cstdint>

namespace {

// Slot s of voice v; the memory is known to have the slot and the voice.
float& At(TModuleMem* mem, int slot, std::int32_t voice) {
    return *EventSlot(mem, slot, voice);
}

// Must hold before At is used, since At dereferences the slot without a check. Only slot 0 is
// looked up; the higher slots are covered by the count in mNumOut.
bool HasVoice(const TModuleMem* mem, std::int32_t voice, int slots) {
    return mem != nullptr && mem->mNumOut >= slots &&
           EventSlot(const_cast<TModuleMem*>(mem), 0, voice) != nullptr;
}

void StoreAndPassAll(TModuleMem* mem, float value) {
    float& out = At(mem, VoiceTransferSlot::kOut, 0);
    out = value;
    ForwardEventAllVoices(mem, 0, &out);
}

// The slots of the Max and Min combiners.
constexpr int kOut = EventVoiceSelectSlot::kOut;
constexpr int kGate = EventVoiceSelectSlot::kGate;
constexpr int kLastIn = EventVoiceSelectSlot::kLastIn;
constexpr int kSelectSlots = EventVoiceSelectSlot::kCount;

// A missing flag counts as not raised. Only the gate routines ask it, and they then drop the event
// without storing the gate; In values are still stored and sent.
bool BulkUpdateRaised(const TModuleMem* mem) {
    return mem->mpBulkUpdate != nullptr && mem->mpBulkUpdate->load(std::memory_order_acquire) != 0;
}

// The 0-based voice of the V input (voice numbers count from 1); negative for none.
std::int64_t ChosenVoice(const TModuleMem* mem) {
    if (mem->mNumInputs < 1 || mem->mppInputs == nullptr || mem->mppInputs[0] == nullptr) return -1;
    const float v = mem->mppInputs[0][0];
    // V = 3 gives voice 2 and V = 0 gives -1, which means none. The subtraction is done in 64 bits
    // so that the lowest 32-bit value cannot overflow.
    return static_cast<std::int64_t>(TruncToInt(v)) - 1;
}

// Max: `better(a, b)` is a > b; Min: a < b. A stored value `s` blocks x when !better(x, s).
template <bool kMax> bool Better(float a, float b) {
    return kMax ? a > b : a < b;
}

template <bool kMax> void SelectIn(TModuleMem* mem, std::int32_t voice, float value) {
    if (!HasVoice(mem, voice, kSelectSlots)) return;
    // The scan includes the voice's own previous value, so the new one may be stored only
    // afterwards. For Max with gated voices at 5 and 2, a 4 or another 5 is stored silently, while
    // a 6 is sent. With no gate open nothing blocks.
    for (std::int32_t i = 0; i < mem->mNumVoices; ++i) {
        if (At(mem, kGate, i) != 0.0f && !Better<kMax>(value, At(mem, kLastIn, i))) {
            At(mem, kLastIn, voice) = value;
            return;
        }
    }
    At(mem, kLastIn, voice) = value;
    StoreAndPassAll(mem, value);
}

template <bool kMax> void PolySelectGate(TModuleMem* mem, std::int32_t voice, float value) {
    if (!HasVoice(mem, voice, kSelectSlots) || mem->mpModule == nullptr || BulkUpdateRaised(mem)) return;
    if (value != 0.0f) {
        const float own = At(mem, kLastIn, voice);
        // A voice whose gate is already open is blocked by its own equal value, so repeating the
        // gate sends nothing.
        for (std::int32_t i = 0; i < mem->mNumVoices; ++i) {
            if (At(mem, kGate, i) != 0.0f && !Better<kMax>(own, At(mem, kLastIn, i))) {
                At(mem, kGate, voice) = 1.0f;
                return;
            }
        }
        StoreAndPassAll(mem, own);
        At(mem, kGate, voice) = 1.0f;
        return;
    }
    At(mem, kGate, voice) = 0.0f;
    bool any = false;
    float best = 0.0f;
    for (std::int32_t i = 0; i < mem->mNumVoices; ++i) {
        if (At(mem, kGate, i) == 0.0f) continue;
        // The first gated voice is taken whatever its value: for Max over -2 and -4, comparing
        // with the initial 0 would wrongly leave 0 as the best.
        if (!any || Better<kMax>(At(mem, kLastIn, i), best)) best = At(mem, kLastIn, i);
        any = true;
    }
    // Closing a gate sends the best of the voices still gated, even if it is unchanged. When none
    // is left, nothing is sent and the output slot keeps its value.
    if (any) StoreAndPassAll(mem, best);
}

template <bool kMax> void MonoSelectGate(TModuleMem* mem, float value) {
    if (!HasVoice(mem, 0, kSelectSlots) || mem->mpModule == nullptr || BulkUpdateRaised(mem)) return;
    if (value == 0.0f) {
        At(mem, kGate, 0) = 0.0f;
        return;
    }
    // Only a change from closed to open sends. The two sources can differ: for Max, 5 and then 3
    // under an open gate leaves 5 in the output slot and 3 as the last In.
    if (At(mem, kGate, 0) == 0.0f) StoreAndPassAll(mem, kMax ? At(mem, kOut, 0) : At(mem, kLastIn, 0));
    At(mem, kGate, 0) = 1.0f;
}

void PassChosenVoice(TModuleMem* mem, std::int32_t voice, float value) {
    if (!HasVoice(mem, 0, 1) || ChosenVoice(mem) != voice) return;
    StoreAndPassAll(mem, value);
}

void SendToChosenVoice(TModuleMem* mem, float value) {
    if (mem == nullptr || mem->mNumOut < 1) return;
    const std::int64_t k = ChosenVoice(mem);
    if (k < 0 || k > INT32_MAX) return;
    const auto voice = static_cast<std::int32_t>(k);
    // A voice beyond the module's own count has no slot here but is still forwarded, which is why
    // the local value is passed on and not the slot.
    float* slot = voice < mem->mNumVoices ? EventSlot(mem, 0, voice) : nullptr;
    if (slot != nullptr) *slot = value;
    // The forwarding skips targets without that voice.
    ForwardEvent(mem, 0, voice, &value);
}

// The offset of unison index c (a float holding an integer).
float SpreadOffset(float index, float value) {
    const std::int32_t c = TruncToInt(index);
    // Odd indices go up and even ones down: with value 0.5, indices 1, 2, 3, 4 give 0.5, -0.5, 1,
    // -1. Adding 1 in 64 bits keeps the largest index from overflowing.
    if (c & 1) return static_cast<float>((static_cast<std::int64_t>(c) + 1) >> 1) * value;
    return static_cast<float>(c >> 1) * -value;
}

} // namespace

void VoiceCombineAllEvent(TModuleMem* mem, std::int32_t, float value) {
    if (HasVoice(mem, 0, 1)) StoreAndPassAll(mem, value);
}
// Serves one-voice memories only, like every monophonic routine.
void MonoStoreAndPassEvent(TModuleMem* mem, std::int32_t, float value) {
    if (VoiceOfForm<false>(mem, 0, 1).Valid()) StoreAndPassAll(mem, value);
}

void VoiceMaxInEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SelectIn<true>(mem, voice, value);
}
void VoiceMinInEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SelectIn<false>(mem, voice, value);
}
void MonoSelectMaxInEvent(TModuleMem* mem, std::int32_t, float value) {
    SelectIn<true>(mem, 0, value);
}
void MonoSelectMinInEvent(TModuleMem* mem, std::int32_t, float value) {
    SelectIn<false>(mem, 0, value);
}

void VoiceMaxGateEvent(TModuleMem* mem, std::int32_t voice, float value) {
    PolySelectGate<true>(mem, voice, value);
}
void VoiceMinGateEvent(TModuleMem* mem, std::int32_t voice, float value) {
    PolySelectGate<false>(mem, voice, value);
}
void MonoSelectMaxGateEvent(TModuleMem* mem, std::int32_t, float value) {
    MonoSelectGate<true>(mem, value);
}
void MonoSelectMinGateEvent(TModuleMem* mem, std::int32_t, float value) {
    MonoSelectGate<false>(mem, value);
}

void FromVoiceEvent(TModuleMem* mem, std::int32_t voice, float value) {
    PassChosenVoice(mem, voice, value);
}
// Unlike the other one-voice forms, this one uses the event's voice, because that is what V is
// compared with.
void MonoFromVoiceEvent(TModuleMem* mem, std::int32_t voice, float value) {
    PassChosenVoice(mem, voice, value);
}

void ToVoiceEvent(TModuleMem* mem, std::int32_t, float value) {
    SendToChosenVoice(mem, value);
}
void MonoToVoiceEvent(TModuleMem* mem, std::int32_t, float value) {
    SendToChosenVoice(mem, value);
}

void UnisonSpreadEvent(TModuleMem* mem, std::int32_t, float value) {
    if (!HasVoice(mem, 0, MidiSpreadSlot::kCount) || mem->mppOut == nullptr) return;
    At(mem, MidiSpreadSlot::kAmount, 0) = value;
    // Voice j of the targets takes the offset of the module's own voice j: voices beyond the
    // module's count have no unison index here and take nothing.
    for (std::int32_t j = 0; j < mem->mNumVoices; ++j) {
        float& out = At(mem, MidiSpreadSlot::kOut, j);
        out = SpreadOffset(At(mem, MidiSpreadSlot::kUnisonIndex, j), value);
        ForwardEvent(mem, 0, j, &out);
    }
}

void MonoSpreadEvent(TModuleMem* mem, std::int32_t, float value) {
    if (!HasVoice(mem, 0, MidiSpreadSlot::kCount)) return;
    At(mem, MidiSpreadSlot::kAmount, 0) = value;
    float& out = At(mem, MidiSpreadSlot::kOut, 0);
    out = SpreadOffset(At(mem, MidiSpreadSlot::kUnisonIndex, 0), value);
    // The single offset goes out through the all-voices forwarding, where the polyphonic form
    // sends each voice its own.
    ForwardEventAllVoices(mem, 0, &out);
}
