// What the function pages decide apart from their controls: which page fits a module, the Sync
// Clock's rate and duration menus, the ensemble page's control rates, the instrument page's voice
// assign switches and the info field's two looks.
#pragma once

#include <array>
#include <cstdint>

namespace tessorn::gui {

// The function pages by the form each is loaded from.
enum FunctionPageForm : int32_t {
    kPageEnsemble = 141,
    kPageInstrument = 40,
    kPageArray = 45,
    kPageButton = 46,
    kPageConstant = 47,
    kPageDelay = 48,
    kPageEventDelay = 59,
    kPageCloudDelay = 137,
    kPageMidiOutController = 66,
    kPageMidiOutNote = 67,
    kPageMidiOutPolyAT = 68,
    kPageGrainCloud = 70,
    kPageKnob = 39,
    kPageLadder = 49,
    kPageLamp = 50,
    kPageMacro = 52,
    kPageMeter = 51,
    kPageMidiMono = 71,
    kPageMidiClock = 72,
    kPageMidiInPoly = 145,
    kPageMidiController = 73,
    kPageMidiPitchbend = 74,
    kPageMidiOut = 75,
    kPageMidiNoteGate = 76,
    kPageSyncClock = 77,
    kPageMultiPicture = 83,
    kPageXY = 84,
    kPageMultiText = 82,
    kPagePicture = 64,
    kPageMono = 53,
    kPageMonoGrow = 150,
    kPagePoly = 6,
    kPagePolyGrow = 148,
    kPageRampOsc = 54,
    kPageReceive = 78,
    kPageSampler = 80,
    kPageSampler2 = 106,
    kPageSampler3 = 105,
    kPageScope = 56,
    kPageScrub = 57,
    kPageSmoother = 58,
    kPageSwitch = 60,
    kPageTapeDeck = 81,
    kPageRelay = 108,
    kPageCrossfade = 109,
    kPageRouter = 112,
    kPageList = 117,
    kPageAlwaysActive = 139,
    kPageAlwaysActiveGrow = 131,
    kPageSnapshot = 153,
    kPageIteration = 162,
    kPageSnapValue = 79,
    kPageEmpty = 65,
};

// The form of the function page that fits a module of the type: one lookup over the ids 4 to 464,
// the poly page for every other id. Only an instrument (9) looks at whether it is its ensemble's
// top module, and only a Single Delay (340) at whether its signal is audio.
int32_t FunctionPageFormFor(int32_t typeId, bool ensembleRoot, bool audio);

// The Sync Clock's rate and duration menus: 14 items from "4/1" (384 MIDI clock ticks) to "1/32T"
// (2 ticks). An item outside the menu gives 0 ticks; a tick count no item has gives item 0.
constexpr int32_t kSyncItemCount = 14;
const char* SyncItemText(int32_t item);
int32_t SyncItemTicks(int32_t item);
int32_t SyncItemOfTicks(int32_t ticks);

// The ensemble page's control-rate menu: each item's id is its rate in Hz.
constexpr std::array<int32_t, 9> kControlRates = {25, 50, 100, 200, 400, 800, 1600, 2400, 3200};

// The instrument page's voice assign switches: "Oldest" 35 (mode 0), "Reassign" 38 (1), "Newest"
// 33 (2), "Nearest" 31 (4). A switch that is none of them gives -1, a mode that none shows 0.
int32_t VoiceAssignModeOfSwitch(int32_t controlId);
int32_t VoiceAssignSwitchOfMode(int32_t mode);
constexpr std::array<int32_t, 4> kVoiceAssignSwitches = {35, 38, 33, 31};

// The info field's look: a read-only text in the monospaced font on the page's grey, an editable
// one in the plain font on the light ground of the other fields (the form library's fonts draw
// black glyphs, so both grounds stay light).
struct InfoFieldLook {
    bool readOnly;
    int32_t font;
    uint32_t background;
};
InfoFieldLook InfoFieldLookFor(bool readOnly);

} // namespace tessorn::gui
