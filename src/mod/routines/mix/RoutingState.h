// The per-voice value slots of the routing modules: Crossfade (type 158), Stereo Pan (159),
// Selector/Scanner (154) and Router M->1 (160), Distributor/Panner (155), Router 1->M (161) and
// Relay 1, 2 (162). Their event routines (RoutingEvents.cpp) and the audio routines of Crossfade,
// Stereo Pan, Selector/Scanner and Relay (RoutingRoutines.cpp) name a slot from here; the
// Distributor's and the routers' audio slots are RoutingSlots (RoutingRoutines.h). Slot s is value
// s of a one-voice memory, or voice v of array s of a memory of several voices. Index slots hold
// signed 32-bit integers (IntOf, SetInt). The layouts grow with the channel or position count, so
// the per-channel slots are functions of it.
#pragma once

// Crossfade: X in slot 0, then three slots per channel j from slot 1 + 3j.
struct CrossfadeSlots {
    enum : int { kX = 0, kChannel0 = 1, kPerChannel = 3 };
    // The slots of a channel, counted from its first.
    enum : int { kOut = 0, kIn0 = 1, kIn1 = 2 };
};
// Slot `field` (kOut .. kIn1) of channel j.
constexpr int CrossfadeSlot(int j, int field) {
    return CrossfadeSlots::kChannel0 + CrossfadeSlots::kPerChannel * j + field;
}

// Stereo Pan: Pan in slot 0, then three slots per channel c from slot 1 + 3c.
struct StereoPanSlots {
    enum : int { kPan = 0, kChannel0 = 1, kPerChannel = 3 };
    // The slots of a channel, counted from its first.
    enum : int { kLeft = 0, kRight = 1, kIn = 2 };
};
// Slot `field` (kLeft .. kIn) of channel c.
constexpr int StereoPanSlot(int c, int field) {
    return StereoPanSlots::kChannel0 + StereoPanSlots::kPerChannel * c + field;
}

// Selector and Router M->1 ("None"): OutValue, the selected input, the value of input k from slot
// 2 + k.
struct SelectorSlots {
    enum : int { kOutValue = 0, kSelectedIn = 1, kInValue0 = 2 };
};
// Scanner (a curve): OutValue, the pair of inputs and their gains, the value of input k from slot
// 5 + k.
struct ScannerSlots {
    enum : int { kOutValue = 0, kLowerIn = 1, kUpperIn = 2, kLowerGain = 3, kUpperGain = 4, kInValue0 = 5 };
};

// Distributor ("None"): InValue, the selected output, the value of output k from slot 2 + k.
struct DistributorSlots {
    enum : int { kInValue = 0, kSelectedOut = 1, kOutValue0 = 2 };
};
// Panner (a curve): InValue, the pair of outputs and their gains, the value of output k from slot
// 5 + k.
struct PannerSlots {
    enum : int { kInValue = 0, kLowerOut = 1, kUpperOut = 2, kLowerGain = 3, kUpperGain = 4, kOutValue0 = 5 };
};

// The routers' index slots: Router M->1 keeps its selected input where the Selector does, Router
// 1->M its selected output in slot 0 and the value of output k from slot 1 + k.
struct RouterSlots {
    enum : int { kManyOneIndex = SelectorSlots::kSelectedIn, kOneManyIndex = 0, kOneManyOutValue0 = 1 };
};

// The audio forms keep only their outputs: Crossfade the Out of channel k in slot k, Stereo Pan the
// L and R of channel k in slots 2k and 2k + 1, Selector/Scanner its Out in slot 0 (the Distributor's
// and the routers' audio slots are RoutingSlots, RoutingRoutines.h).
constexpr int CrossfadeAudioOutSlot(int k) {
    return k;
}
struct StereoPanAudioSlots {
    enum : int { kLeft = 0, kRight = 1, kPerChannel = 2 };
};
// Slot `side` (kLeft or kRight) of channel k.
constexpr int StereoPanAudioSlot(int k, int side) {
    return StereoPanAudioSlots::kPerChannel * k + side;
}
struct SelectorAudioSlots {
    enum : int { kOut = 0 };
};

// Relay 1, 2: OutValue (also the audio step's output), CtlValue and the values of the upper and
// the lower input.
struct RelaySlots {
    enum : int { kOutValue = 0, kCtlValue = 1, kIn1Value = 2, kIn2Value = 3 };
};

static_assert(CrossfadeSlots::kX == 0 && CrossfadeSlot(0, CrossfadeSlots::kOut) == 1 &&
              CrossfadeSlot(0, CrossfadeSlots::kIn0) == 2 && CrossfadeSlot(0, CrossfadeSlots::kIn1) == 3 &&
              CrossfadeSlot(7, CrossfadeSlots::kOut) == 22 && CrossfadeSlot(7, CrossfadeSlots::kIn1) == 24);
static_assert(StereoPanSlots::kPan == 0 && StereoPanSlot(0, StereoPanSlots::kLeft) == 1 &&
              StereoPanSlot(0, StereoPanSlots::kRight) == 2 && StereoPanSlot(0, StereoPanSlots::kIn) == 3 &&
              StereoPanSlot(7, StereoPanSlots::kLeft) == 22 && StereoPanSlot(7, StereoPanSlots::kIn) == 24);
static_assert(SelectorSlots::kOutValue == 0 && SelectorSlots::kSelectedIn == 1 &&
              SelectorSlots::kInValue0 == 2);
static_assert(ScannerSlots::kOutValue == 0 && ScannerSlots::kLowerIn == 1 && ScannerSlots::kUpperIn == 2 &&
              ScannerSlots::kLowerGain == 3 && ScannerSlots::kUpperGain == 4 && ScannerSlots::kInValue0 == 5);
static_assert(DistributorSlots::kInValue == 0 && DistributorSlots::kSelectedOut == 1 &&
              DistributorSlots::kOutValue0 == 2);
static_assert(PannerSlots::kInValue == 0 && PannerSlots::kLowerOut == 1 && PannerSlots::kUpperOut == 2 &&
              PannerSlots::kLowerGain == 3 && PannerSlots::kUpperGain == 4 && PannerSlots::kOutValue0 == 5);
static_assert(RouterSlots::kManyOneIndex == 1 && RouterSlots::kOneManyIndex == 0 &&
              RouterSlots::kOneManyOutValue0 == 1);
static_assert(CrossfadeAudioOutSlot(0) == 0 && CrossfadeAudioOutSlot(7) == 7);
static_assert(StereoPanAudioSlot(0, StereoPanAudioSlots::kLeft) == 0 &&
              StereoPanAudioSlot(0, StereoPanAudioSlots::kRight) == 1 &&
              StereoPanAudioSlot(7, StereoPanAudioSlots::kLeft) == 14 &&
              StereoPanAudioSlot(7, StereoPanAudioSlots::kRight) == 15);
static_assert(SelectorAudioSlots::kOut == 0);
static_assert(RelaySlots::kOutValue == 0 && RelaySlots::kCtlValue == 1 && RelaySlots::kIn1Value == 2 &&
              RelaySlots::kIn2Value == 3);
