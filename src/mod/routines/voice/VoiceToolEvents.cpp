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

namespace {

constexpr EventRoutines kVoiceToolEventRows[] = {
    {95, kBothListed},                                                    // "Event V.C. All" input 1
    {96, kBothListed},                                                    // "Event V.C. Max" "In"
    {97, kBothListed},                                                    // "Event V.C. Max" "G"
    {98, kBothListed},                                                    // "Event V.C. Min" "In"
    {99, kBothListed},                                                    // "Event V.C. Min" "G"
    {207, kBothListed},                                                   // "To Voice" "In"
    {225, kBothListed},                                                   // "From Voice" "In"
    {231, kBothListed, &PolyVoiceSpreaderEvent, &MonoVoiceSpreaderEvent}, // "Voice Spreader" input 1
};

} // namespace

std::span<const EventRoutines> VoiceToolEventRows() {
    return kVoiceToolEventRows;
}
