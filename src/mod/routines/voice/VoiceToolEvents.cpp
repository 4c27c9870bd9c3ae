#include "VoiceToolEvents.h"

#include "EventForwarding.h"
#include "VoiceAccess.h"

namespace {

// Both forms: EventSlot finds the value itself in a one-voice memory and the voice's entry in a
// memory of several voices.
void SpreadEvent(TModuleMem* mem, std::int32_t voice, float value) {
    float* slot = EventSlot(mem, 0, voice);
    if (slot == nullptr) return;
    *slot = value;
    ForwardEvent(mem, 0, voice, slot);
}

} // namespace

void MonoVoiceSpreaderEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SpreadEvent(mem, voice, value);
}

void PolyVoiceSpreaderEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SpreadEvent(mem, voice, value);
}
