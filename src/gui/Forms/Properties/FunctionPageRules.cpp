/*
 * Answers the small lookup questions of the property pages: which form a module type gets, what a
 * sync item is called and how many ticks it has, which mode a voice assign switch stands for, and
 * how an info field looks. The type table is spread at compile time into an array indexed by type
 * id, so choosing a page is one array read after the range check and two special cases. The
 * functions keep no state, and the lookups answer unknown input with a fallback value, not an
 * error.
 */
#include "FunctionPageRules.h"

#include "ModuleTypeId.h"

#include <cstddef>

namespace tessorn::gui {

namespace function_page_rules {

// Both ends belong to the range. They set the size of the index array and the range check, so a
// type id outside them needs a new bound before it can have a row.
constexpr int32_t kFirstTypeId = MT_Macro;
constexpr int32_t kLastTypeId = MT_SnapValue;

struct TypePage {
    int32_t typeId;
    int32_t form;
};

// Every type id with a page of its own. The instrument and the Single Delay stand for their common
// case; the choice tests the module for them.
constexpr TypePage kTypePages[] = {
    {MT_Macro, kPageMacro},
    {MT_In, kPageMono},
    {MT_Out, kPageMono},
    {MT_Instrument, kPageInstrument},
    {MT_Send, kPageAlwaysActive},
    {MT_Receive, kPageReceive},
    {MT_OscSend, kPageAlwaysActiveGrow},
    {MT_OscReceive, kPageMonoGrow},
    {MT_Fader, kPageKnob},
    // Knobs of this model keep the type id 21 (sharing the Fader's record): they get the Fader's page.
    {MT_Knob, kPageKnob},
    {MT_Button, kPageButton},
    {MT_List, kPageList},
    {MT_Switch, kPageSwitch},
    {MT_XY, kPageXY},
    {MT_Scope, kPageScope},
    {MT_Lamp, kPageLamp},
    {MT_LampLevel, kPageLamp},
    {MT_RGBLamp, kPageAlwaysActive},
    {MT_Meter, kPageMeter},
    {MT_MeterLevel, kPageMeter},
    {MT_Picture, kPagePicture},
    {MT_MultiPicture, kPageMultiPicture},
    {MT_Text, kPageEmpty},
    {MT_MultiText, kPageMultiText},
    {MT_NotePitch, kPageMidiInPoly},
    {MT_PitchBend, kPageMidiPitchbend},
    {MT_Gate, kPageMidiInPoly},
    {MT_STGate, kPageMidiMono},
    {MT_SelGate, kPageMidiNoteGate},
    {MT_OnVel, kPageMidiInPoly},
    {MT_OffVel, kPageMidiInPoly},
    {MT_Controller, kPageMidiController},
    {MT_ChanAT, kPageMidiMono},
    {MT_PolyAT, kPageMidiInPoly},
    {MT_SelPolyAT, kPageMidiController},
    {MT_ProgCh, kPageMidiMono},
    {MT_StartStop, kPageMidiClock},
    {MT_Clock96, kPageMidiClock},
    {MT_SongPosition, kPageMono},
    {MT_NoteOut, kPageMidiOutNote},
    {MT_PitchbendOut, kPageMidiOut},
    {MT_ControllerOut, kPageMidiOutController},
    {MT_ChanATOut, kPageMidiOut},
    {MT_PolyATOut, kPageMidiOut},
    {MT_SelPolyATOut, kPageMidiOutPolyAT},
    {MT_ProgChOut, kPageMidiOut},
    {MT_StartStopOut, kPageMidiOut},
    {MT_ClockOut, kPageMidiOut},
    {MT_SongPositionOut, kPageMidiOut},
    {MT_Constant, kPageConstant},
    {MT_Adder, kPagePolyGrow},
    {MT_Multiply, kPagePolyGrow},
    {MT_Selector, kPageRelay},
    {MT_Distributor, kPageRelay},
    {MT_Mixer, kPagePolyGrow},
    {MT_StereoMixer, kPagePolyGrow},
    {MT_Crossfade, kPageCrossfade},
    {MT_StereoPan, kPageCrossfade},
    {MT_RouterMTo1, kPageRouter},
    {MT_Router1ToM, kPageRouter},
    {MT_Relay, kPagePolyGrow},
    {MT_Router, kPagePolyGrow},
    {MT_RampOsc, kPageRampOsc},
    {MT_AudioTable, kPageArray},
    {MT_Sampler, kPageSampler},
    {MT_SamplerFM, kPageSampler},
    {MT_SamplerLoop, kPageSampler3},
    {MT_Resynth, kPageSampler2},
    {MT_PitchFormer, kPageSampler2},
    {MT_GrainCloud, kPageGrainCloud},
    {MT_BeatLoop, kPageSampler2},
    {MT_Lookup, kPageScrub},
    {MT_SyncClock, kPageSyncClock},
    {MT_LadderFilter, kPageLadder},
    {MT_LadderFilterFM, kPageLadder},
    {MT_SingleDelay, kPageDelay},
    {MT_MultiTapDelay, kPageDelay},
    {MT_DiffuserDelay, kPageDelay},
    {MT_GrainDelay, kPageDelay},
    {MT_CloudDelay, kPageCloudDelay},
    {MT_Iteration, kPageIteration},
    {MT_Merge, kPagePolyGrow},
    {MT_EventTable, kPageArray},
    {MT_Tapedeck1Ch, kPageTapeDeck},
    {MT_Tapedeck2Ch, kPageTapeDeck},
    {MT_AudioVoiceCombiner, kPageMono},
    {MT_EventVoiceCombiner, kPageMono},
    {MT_SelectMax, kPageMono},
    {MT_SelectMin, kPageMono},
    {MT_ToVoice, kPageMono},
    {MT_FromVoice, kPageMono},
    {MT_AudioSmoother, kPageSmoother},
    {MT_EventSmoother, kPageSmoother},
    {MT_Master, kPageAlwaysActive},
    {MT_TempoInfo, kPageMono},
    {MT_VoiceInfo, kPageMono},
    {MT_Tuning, kPageAlwaysActive},
    {MT_SystemInfo, kPageMono},
    {MT_NoteRange, kPageAlwaysActive},
    {MT_MidiChannel, kPageAlwaysActive},
    {MT_Snapshot, kPageSnapshot},
    {MT_SetRandom, kPageAlwaysActive},
    {MT_Spread, kPageMono},
    {MT_SnapValue, kPageSnapValue},
};

struct PageIndex {
    // The + 1 counts both ends: ids 3 to 7 would need 7 - 3 + 1 = 5 slots.
    std::array<int16_t, kLastTypeId - kFirstTypeId + 1> forms{};
    constexpr PageIndex() {
        // Fills every slot first, so an id inside the range but without a row gets kPagePoly, the
        // same answer as an id outside it.
        for (auto& form : forms)
            form = kPagePoly;
        // If a type id had two rows, the later one would win. Form numbers must fit in 16 bits, as
        // the cast would hide a larger one.
        for (const TypePage& entry : kTypePages)
            forms[entry.typeId - kFirstTypeId] = static_cast<int16_t>(entry.form);
    }
};

// Being constexpr, it is built by the compiler: a row whose id lies outside the bounds stops the
// build instead of writing past the array.
constexpr PageIndex kPageIndex;

struct SyncItem {
    const char* text;
    int32_t ticks;
};

// An item's number is its position here, so reordering changes what a stored number means. A whole
// is 96 ticks and a quarter 24; the T items have two thirds of the plain ones, as in 24 x 2 / 3 =
// 16. No two items share a tick count, so the search by ticks has one answer.
constexpr SyncItem kSyncItems[kSyncItemCount] = {
    {"4/1", 384}, {"2/1", 192}, {"1/1", 96},  {"1/2", 48},  {"1/4", 24}, {"1/8", 12},  {"1/16", 6},
    {"1/32", 3},  {"1/1T", 64}, {"1/2T", 32}, {"1/4T", 16}, {"1/8T", 8}, {"1/16T", 4}, {"1/32T", 2},
};

} // namespace function_page_rules

using namespace function_page_rules;

int32_t FunctionPageFormFor(int32_t typeId, bool ensembleRoot, bool audio) {
    // Must come before the array read: a smaller id would give a negative difference, which the
    // cast to size_t turns into a huge index.
    if (typeId < kFirstTypeId || typeId > kLastTypeId) return kPagePoly;
    // This type and the next depend on the module, so they are decided before the table, whose
    // rows for them hold just one of the two answers. The flags have no effect on other types.
    if (typeId == MT_Instrument) return ensembleRoot ? kPageEnsemble : kPageInstrument;
    if (typeId == MT_SingleDelay) return audio ? kPageDelay : kPageEventDelay;
    return kPageIndex.forms[static_cast<size_t>(typeId - kFirstTypeId)];
}

const char* SyncItemText(int32_t item) {
    return item >= 0 && item < kSyncItemCount ? kSyncItems[item].text : "";
}

// No item has 0 ticks, so 0 marks an item number out of range.
int32_t SyncItemTicks(int32_t item) {
    return item >= 0 && item < kSyncItemCount ? kSyncItems[item].ticks : 0;
}

// The reverse of SyncItemTicks: 16 gives item 10, "1/4T". Ticks that match no item give 0, which
// is also the number of "4/1".
int32_t SyncItemOfTicks(int32_t ticks) {
    for (int32_t item = 0; item < kSyncItemCount; ++item)
        if (kSyncItems[item].ticks == ticks) return item;
    return 0;
}

// Mode 3 has no switch here, so the modes are not consecutive; -1 means the control is not one of
// these switches.
int32_t VoiceAssignModeOfSwitch(int32_t controlId) {
    switch (controlId) {
    case 35:
        return 0;
    case 38:
        return 1;
    case 33:
        return 2;
    case 31:
        return 4;
    default:
        return -1;
    }
}

// Searches through the function above, so each pair is written down once. A new switch must be in
// kVoiceAssignSwitches as well as in that function to be found. A mode without a switch, such as
// 3, gives 0.
int32_t VoiceAssignSwitchOfMode(int32_t mode) {
    for (int32_t id : kVoiceAssignSwitches)
        if (VoiceAssignModeOfSwitch(id) == mode) return id;
    return 0;
}

// Both results set all three values, so a field that changes between the two looks keeps nothing
// of the old one. They are filled by position and must follow the member order of InfoFieldLook.
InfoFieldLook InfoFieldLookFor(bool readOnly) {
    if (readOnly) return {true, 4, 0xffd0d4d8u};
    return {false, 1, 0xfff0f0f0u};
}

} // namespace tessorn::gui
