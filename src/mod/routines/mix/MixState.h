// The per-voice value slots of the modules whose input count grows: Add (type 110), Multiply (111),
// Amp/Mixer (156) and Stereo Amp/Mixer (157). The audio routines (NInputAudioRoutines.cpp), the
// event routines of their inputs (GrowingInputEvents.cpp) and the port records of the module type
// table read the slot numbers from here. The layouts grow with the input or channel count, so the
// per-input and per-channel slots are functions of the index.
#pragma once

// Add and Multiply: the result in slot 0. As event modules they keep input k (k = 0 .. 63) in slot
// 1 + k and recompute the result from slots 1 upward.
struct CombineSlots {
    enum : int { kResult = 0, kInput0 = 1 };
};
constexpr int CombineInputSlot(int k) {
    return CombineSlots::kInput0 + k;
}

// Amp/Mixer with C channels: the gain of channel c in slot c, Out behind the gains in slot C.
constexpr int MixerGainSlot(int c) {
    return c;
}
constexpr int MixerOutSlot(int channels) {
    return channels;
}

// Stereo Amp/Mixer: L and R, then four slots per channel c from slot 2 + 4c.
struct StereoMixerSlots {
    enum : int { kLeft = 0, kRight = 1, kChannel0 = 2, kPerChannel = 4 };
    // The slots of a channel, counted from its first.
    enum : int { kLeftGain = 0, kRightGain = 1, kPan = 2, kLevelGain = 3 };
};
// Slot `field` (kLeftGain .. kLevelGain) of channel c.
constexpr int StereoMixerSlot(int c, int field) {
    return StereoMixerSlots::kChannel0 + StereoMixerSlots::kPerChannel * c + field;
}
// The slots a memory needs to hold channel c: up to its level gain.
constexpr int StereoMixerSlotsThrough(int c) {
    return StereoMixerSlot(c, StereoMixerSlots::kLevelGain) + 1;
}

static_assert(CombineSlots::kResult == 0 && CombineInputSlot(0) == 1 && CombineInputSlot(63) == 64);
static_assert(MixerGainSlot(0) == 0 && MixerGainSlot(31) == 31 && MixerOutSlot(32) == 32);
static_assert(StereoMixerSlots::kLeft == 0 && StereoMixerSlots::kRight == 1);
static_assert(StereoMixerSlot(0, StereoMixerSlots::kLeftGain) == 2 &&
              StereoMixerSlot(0, StereoMixerSlots::kRightGain) == 3 &&
              StereoMixerSlot(0, StereoMixerSlots::kPan) == 4 &&
              StereoMixerSlot(0, StereoMixerSlots::kLevelGain) == 5);
static_assert(StereoMixerSlot(20, StereoMixerSlots::kLeftGain) == 82 && StereoMixerSlotsThrough(20) == 86);
