#include "FunctionPageRules.h"

#include <cstddef>

namespace tessorn::gui {

namespace function_page_rules {

constexpr int32_t kFirstTypeId = 4;
constexpr int32_t kLastTypeId = 464;

struct TypePage {
    int32_t typeId;
    int32_t form;
};

// Every type id with a page of its own. 9 and 340 stand for their common case; the choice tests
// the module for them.
constexpr TypePage kTypePages[] = {
    {4, kPageMacro},
    {5, kPageMono},
    {6, kPageMono},
    {9, kPageInstrument},
    {11, kPageAlwaysActive},
    {12, kPageReceive},
    {13, kPageAlwaysActiveGrow},
    {14, kPageMonoGrow},
    {20, kPageKnob},
    // Knobs of this model keep the type id 21 (sharing the Fader's record): they get the Fader's page.
    {21, kPageKnob},
    {22, kPageButton},
    {23, kPageList},
    {24, kPageSwitch},
    {25, kPageXY},
    {26, kPageScope},
    {27, kPageLamp},
    {28, kPageLamp},
    {29, kPageAlwaysActive},
    {30, kPageMeter},
    {31, kPageMeter},
    {32, kPagePicture},
    {33, kPageMultiPicture},
    {35, kPageEmpty},
    {36, kPageMultiText},
    {50, kPageMidiInPoly},
    {51, kPageMidiPitchbend},
    {52, kPageMidiInPoly},
    {53, kPageMidiMono},
    {54, kPageMidiNoteGate},
    {55, kPageMidiInPoly},
    {56, kPageMidiInPoly},
    {57, kPageMidiController},
    {58, kPageMidiMono},
    {59, kPageMidiInPoly},
    {60, kPageMidiController},
    {61, kPageMidiMono},
    {62, kPageMidiClock},
    {63, kPageMidiClock},
    {64, kPageMono},
    {80, kPageMidiOutNote},
    {81, kPageMidiOut},
    {82, kPageMidiOutController},
    {83, kPageMidiOut},
    {84, kPageMidiOut},
    {85, kPageMidiOutPolyAT},
    {86, kPageMidiOut},
    {87, kPageMidiOut},
    {88, kPageMidiOut},
    {89, kPageMidiOut},
    {100, kPageConstant},
    {110, kPagePolyGrow},
    {111, kPagePolyGrow},
    {154, kPageRelay},
    {155, kPageRelay},
    {156, kPagePolyGrow},
    {157, kPagePolyGrow},
    {158, kPageCrossfade},
    {159, kPageCrossfade},
    {160, kPageRouter},
    {161, kPageRouter},
    {162, kPagePolyGrow},
    {163, kPagePolyGrow},
    {207, kPageRampOsc},
    {208, kPageArray},
    {220, kPageSampler},
    {221, kPageSampler},
    {222, kPageSampler3},
    {223, kPageSampler2},
    {224, kPageSampler2},
    {225, kPageGrainCloud},
    {226, kPageSampler2},
    {227, kPageScrub},
    {240, kPageSyncClock},
    {312, kPageLadder},
    {313, kPageLadder},
    {340, kPageDelay},
    {341, kPageDelay},
    {342, kPageDelay},
    {343, kPageDelay},
    {344, kPageCloudDelay},
    {413, kPageIteration},
    {417, kPagePolyGrow},
    {421, kPageArray},
    {440, kPageTapeDeck},
    {441, kPageTapeDeck},
    {442, kPageMono},
    {443, kPageMono},
    {444, kPageMono},
    {445, kPageMono},
    {450, kPageMono},
    {451, kPageMono},
    {452, kPageSmoother},
    {453, kPageSmoother},
    {454, kPageAlwaysActive},
    {455, kPageMono},
    {456, kPageMono},
    {457, kPageAlwaysActive},
    {458, kPageMono},
    {459, kPageAlwaysActive},
    {460, kPageAlwaysActive},
    {461, kPageSnapshot},
    {462, kPageAlwaysActive},
    {463, kPageMono},
    {464, kPageSnapValue},
};

struct PageIndex {
    std::array<int16_t, kLastTypeId - kFirstTypeId + 1> forms{};
    constexpr PageIndex() {
        for (auto& form : forms)
            form = kPagePoly;
        for (const TypePage& entry : kTypePages)
            forms[entry.typeId - kFirstTypeId] = static_cast<int16_t>(entry.form);
    }
};

constexpr PageIndex kPageIndex;

struct SyncItem {
    const char* text;
    int32_t ticks;
};

constexpr SyncItem kSyncItems[kSyncItemCount] = {
    {"4/1", 384}, {"2/1", 192}, {"1/1", 96},  {"1/2", 48},  {"1/4", 24}, {"1/8", 12},  {"1/16", 6},
    {"1/32", 3},  {"1/1T", 64}, {"1/2T", 32}, {"1/4T", 16}, {"1/8T", 8}, {"1/16T", 4}, {"1/32T", 2},
};

} // namespace function_page_rules

using namespace function_page_rules;

int32_t FunctionPageFormFor(int32_t typeId, bool ensembleRoot, bool audio) {
    if (typeId < kFirstTypeId || typeId > kLastTypeId) return kPagePoly;
    if (typeId == 9) return ensembleRoot ? kPageEnsemble : kPageInstrument;
    if (typeId == 340) return audio ? kPageDelay : kPageEventDelay;
    return kPageIndex.forms[static_cast<size_t>(typeId - kFirstTypeId)];
}

const char* SyncItemText(int32_t item) {
    return item >= 0 && item < kSyncItemCount ? kSyncItems[item].text : "";
}

int32_t SyncItemTicks(int32_t item) {
    return item >= 0 && item < kSyncItemCount ? kSyncItems[item].ticks : 0;
}

int32_t SyncItemOfTicks(int32_t ticks) {
    for (int32_t item = 0; item < kSyncItemCount; ++item)
        if (kSyncItems[item].ticks == ticks) return item;
    return 0;
}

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

int32_t VoiceAssignSwitchOfMode(int32_t mode) {
    for (int32_t id : kVoiceAssignSwitches)
        if (VoiceAssignModeOfSwitch(id) == mode) return id;
    return 0;
}

InfoFieldLook InfoFieldLookFor(bool readOnly) {
    if (readOnly) return {true, 48, 4, 0xff002956u};
    return {false, 38, 3, 0xc0ffffffu};
}

} // namespace tessorn::gui
