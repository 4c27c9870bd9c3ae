// What the event routines of this folder share: the voice an event came in on, for the routine's
// own form, and the current value of a control input for that voice.
#pragma once

#include "TModuleMem.h"
#include "VoiceAccess.h"

#include <cstdint>

// The current value of input `input` for the voice (one voice: the value itself); 0.0 when the
// memory has no such input.
inline float InputValue(const EventVoice& v, int input) {
    const TModuleMem& mem = v.Mem();
    if (mem.mppInputs == nullptr || input < 0 || input >= mem.mNumInputs || mem.mppInputs[input] == nullptr)
        return 0.0f;
    return mem.mpOut != nullptr ? *mem.mppInputs[input] : mem.mppInputs[input][v.Voice()];
}

// One body for both forms: `Body(v, x)` runs on the voice when the memory has the form and at
// least `Slots` slots.
template <bool Poly, int Slots, void (*Body)(const EventVoice&, float)>
void EventForm(TModuleMem* mem, std::int32_t voice, float value) {
    const EventVoice v = VoiceOfForm<Poly>(mem, voice, Slots);
    if (v.Valid()) Body(v, value);
}
