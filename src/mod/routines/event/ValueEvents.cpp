#include "ValueEvents.h"

#include "ModuleTypeId.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TSrcVar.h"
#include "TableLookup.h"

#include <algorithm>

namespace {

// The OSC Send's inputs: at most 10.
constexpr std::int32_t kMaxOscValues = 10;

std::int32_t Trunc(float value) {
    return SaturatingTrunc(static_cast<double>(value));
}

// The instrument of the record, or null.
TInstr* InstrumentOf(const TModuleMem* mem) {
    return mem != nullptr ? mem->mpInstr : nullptr;
}

// The instrument of the ensemble's top structure, or null.
TInstr* TopInstrumentOf(const TModuleMem* mem) {
    return mem != nullptr ? mem->TopInstrument() : nullptr;
}

// The instrument setter of an integer setting, called with the truncated value.
template <void (TInstr::*Set)(std::int32_t)>
void SetInstrumentInt(TModuleMem* mem, std::int32_t, float value) {
    if (TInstr* instrument = InstrumentOf(mem)) (instrument->*Set)(Trunc(value));
}

// An instrument setting that no port writes: stored, and the ensemble marked modified.
template <void (TInstr::*Set)(std::int32_t)> void SetInstrumentSetting(TModuleMem* mem, float value) {
    TInstr* instrument = InstrumentOf(mem);
    if (instrument == nullptr) return;
    (instrument->*Set)(Trunc(value));
    mem->MarkModified();
}

// A Multi Picture's base: the value over the source's range, above 1 as 1, else outside 0 .. 1 as 0.
void SetPictureBase(TSrcVar* source, float value) {
    if (source == nullptr) return;
    const float x = (value - source->mRangeLow) / (source->mRangeHigh - source->mRangeLow);
    source->mValue = x > 1.0f ? 1.0f : (x >= 0.0f ? x : 0.0f);
}

} // namespace

void MonoSendChannelEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SetInstrumentInt<&TInstr::SetSendChannel>(mem, voice, value);
}

void MonoReceiveChannelEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SetInstrumentInt<&TInstr::SetReceiveChannel>(mem, voice, value);
}

void MonoNoteRangeLowEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SetInstrumentInt<&TInstr::SetInfoValue1>(mem, voice, value);
}

void MonoNoteRangeHighEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SetInstrumentInt<&TInstr::SetInfoValue2>(mem, voice, value);
}

void MonoNoteShiftEvent(TModuleMem* mem, std::int32_t voice, float value) {
    SetInstrumentInt<&TInstr::SetInfoValue3>(mem, voice, value);
}

void MonoUnisonSpreadEvent(TModuleMem* mem, std::int32_t, float value) {
    if (TInstr* instrument = InstrumentOf(mem)) instrument->SetUnisonSpread(value);
}

void MonoTuneEvent(TModuleMem* mem, std::int32_t, float value) {
    if (TInstr* instrument = InstrumentOf(mem)) instrument->SetTune(value, false);
}

void MonoMasterLevelEvent(TModuleMem* mem, std::int32_t, float value) {
    if (TInstr* top = TopInstrumentOf(mem)) top->SetMasterLevel(value);
}

void MonoMasterTuneEvent(TModuleMem* mem, std::int32_t, float value) {
    if (TInstr* top = TopInstrumentOf(mem)) top->SetTune(value, false);
}

void MonoOscSendEvent(TModuleMem* mem, std::int32_t, float value) {
    if (mem == nullptr || mem->mpOut == nullptr || mem->mNumOut < 1) return;
    mem->mpOut[0] = value;
    // One value word per input: the message carries them all. A buffer of this call: OSC Sends on
    // several threads never share one.
    const std::int32_t count = std::min(mem->mNumOut, kMaxOscValues);
    float buffer[kMaxOscValues];
    std::copy(mem->mpOut, mem->mpOut + count, buffer);
    if (mem->mOwner.source != nullptr) mem->mOwner.source->SendToOscTargets(count, buffer);
}

void MonoPictureBaseXEvent(TModuleMem* mem, std::int32_t, float value) {
    if (mem != nullptr) SetPictureBase(mem->mOwner.source, value);
}

void MonoPictureBaseYEvent(TModuleMem* mem, std::int32_t, float value) {
    if (mem != nullptr) SetPictureBase(mem->mOwner.source2, value);
}

void MonoControlValueEvent(TModuleMem* mem, std::int32_t, float value) {
    TSrcVar* source = mem != nullptr && mem->mpModule != nullptr ? mem->mOwner.source : nullptr;
    if (source == nullptr || value == source->mValue) return;
    const bool snapValue = mem->mType == MT_SnapValue;
    source->mValue = snapValue ? value : source->MidiToValue(source->ValueToMidi(value));
    // Event routines run on the audio thread: the ensemble's timer updates the panel views.
    mem->RequestPanelRefresh(2);
}

void MonoInstrSetting1Event(TModuleMem* mem, std::int32_t, float value) {
    SetInstrumentSetting<&TInstr::SetInfoValue1>(mem, value);
}

void MonoInstrSetting2Event(TModuleMem* mem, std::int32_t, float value) {
    SetInstrumentSetting<&TInstr::SetInfoValue2>(mem, value);
}

void MonoInstrSetting3Event(TModuleMem* mem, std::int32_t, float value) {
    SetInstrumentSetting<&TInstr::SetInfoValue3>(mem, value);
}

namespace {

constexpr EventRoutines kRows[] = {
    {118, kMonoListed, nullptr, &MonoMasterTuneEvent},                    // "Master Tune/Level" "Tun"
    {158, kBothListed, &MonoInstrSetting1Event, &MonoInstrSetting1Event}, // no input carries this id
    {159, kMonoListed, nullptr, &MonoTuneEvent},                          // "Tuning" "Tun"
    {160, kMonoListed, nullptr, &MonoUnisonSpreadEvent},                  // "Tuning" "Spr"
    {161, kMonoListed, nullptr, &MonoNoteShiftEvent},                     // "Tuning" "Shft"
    {162, kMonoListed, nullptr, &MonoNoteRangeHighEvent},                 // "Note Range" "Upr"
    {163, kMonoListed, nullptr, &MonoNoteRangeLowEvent},                  // "Note Range" "Lwr"
    {166, kBothListed, &MonoInstrSetting3Event, &MonoInstrSetting3Event}, // no input carries this id
    {167, kBothListed, &MonoInstrSetting2Event, &MonoInstrSetting2Event}, // no input carries this id
    {240, kMonoListed, nullptr, &MonoControlValueEvent},                  // no input carries this id
    {245, kMonoListed, nullptr, &MonoReceiveChannelEvent},                // "Midi Channel" "ICh"
    {246, kMonoListed, nullptr, &MonoSendChannelEvent},                   // "Midi Channel" "OCh"
    {334, kMonoListed, nullptr, &MonoMasterLevelEvent},                   // "Master Tune/Level" "Lvl"
    {364, kMonoListed, nullptr, &MonoOscSendEvent},                       // "OSC Send" "In"
    {376, kMonoListed, nullptr, &MonoPictureBaseXEvent},                  // "Multi Picture" "BX"
    {377, kMonoListed, nullptr, &MonoPictureBaseYEvent},                  // "Multi Picture" "BY"
};

} // namespace

std::span<const EventRoutines> ValueEventRows() {
    return kRows;
}
