// The per-voice value slots of the audio voice tools and voice transfers: Audio Voice Combiner
// (type 442), Voice Spreader (520), To Voice (450) and From Voice (451) write their output into
// slot 0 (VoiceToolRoutines.cpp, VoiceTransferRoutines.cpp). The audio form of Router 1, 2 keeps
// its Ctl where the module's event routines read it (EventRouterSlot, EventProcessorState.h). Slot
// s is value s of a one-voice memory, or voice v of array s of a memory of several voices.
#pragma once

struct VoiceTransferSlot {
    enum : int { kOut = 0 };
};

// The event voice combiners Max and Min (In and G): slot 0 of voice 0 the value sent; per voice the
// gate in slot 1 and the last In value in slot 2 (VoiceTransferEvents.cpp). Unison Spread works on
// the slots of the Spread module (MidiSpreadSlot, MidiState.h).
struct EventVoiceSelectSlot {
    enum : int { kOut = 0, kGate, kLastIn, kCount };
};

static_assert(VoiceTransferSlot::kOut == 0);
static_assert(EventVoiceSelectSlot::kOut == 0 && EventVoiceSelectSlot::kGate == 1 &&
              EventVoiceSelectSlot::kLastIn == 2 && EventVoiceSelectSlot::kCount == 3);
