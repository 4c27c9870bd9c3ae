#include "VoiceToolEvents.h"

#include "EventForwarding.h"
#include "VoiceAccess.h"
#include "VoiceTransferEvents.h"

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

void SpreaderInputEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SpreadEvent(mem, voice, value);
}

namespace {

constexpr EventRoutines kVoiceToolEventRows[] = {
    {95, kBothListed, &VoiceCombineAllEvent, &MonoStoreAndPassEvent}, // "Event V.C. All" input 1
    {96, kBothListed, &VoiceMaxInEvent, &MonoSelectMaxInEvent},       // "Event V.C. Max" "In"
    {97, kBothListed, &VoiceMaxGateEvent, &MonoSelectMaxGateEvent},   // "Event V.C. Max" "G"
    {98, kBothListed, &VoiceMinInEvent, &MonoSelectMinInEvent},       // "Event V.C. Min" "In"
    {99, kBothListed, &VoiceMinGateEvent, &MonoSelectMinGateEvent},   // "Event V.C. Min" "G"
    {122, kBothListed, &UnisonSpreadEvent, &MonoSpreadEvent},         // "Unison Spread" input 1
    {207, kBothListed, &ToVoiceEvent, &MonoToVoiceEvent},             // "To Voice" "In"
    {225, kBothListed, &FromVoiceEvent, &MonoFromVoiceEvent},         // "From Voice" "In"
    {231, kBothListed, &SpreaderInputEvent, &MonoVoiceSpreaderEvent}, // "Voice Spreader" input 1
};

} // namespace

std::span<const EventRoutines> VoiceToolEventRows() {
    return kVoiceToolEventRows;
}
