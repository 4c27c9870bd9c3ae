// The Multi-Tap Delay (341): per voice one ring in the module's delay buffer, written with In
// (input 0) every frame and read by eight taps whose delays come from Dly1 to Dly8 (inputs 1 to 8,
// in ms). The quality mode (bits 0-1 of the mode) picks the routine: 0 whole-sample offsets that
// the control tick computes from the tap times, 1 whole samples from the tap times at audio rate,
// 2 linear interpolation at audio rate, 3 none.
//
// One ring length serves the writer and every tap: a tap at delay d reads exactly the frame
// written d frames earlier; delays are limited to 0 .. length - 1.
#pragma once

#include "RoutineTypes.h"

class IDelayBuffer;
class TSModul;

namespace MultiTapDelay {

inline constexpr int kTaps = 8;
inline constexpr int kInputs = kTaps + 1;

// The state record (slots of the voice memory, one cell per voice).
enum Slot : int {
    kTapOut = 0,     // 0-7: the outputs of taps 1 to 8
    kRingFrames = 8, // int32: the ring length (0 without a ring)
    kRing = 9,       // frame 0 of the ring (two cells)
    kWrite = 11,     // int32: the frame the next input goes to
    kMaxDelay = 12,  // the longest delay in frames, ring length - 1 (0 without a ring)
    kOffset = 13,    // 13-20, int32: mode 0, the tap offsets the control tick computes
    kSlots = 21,
};

// Binds every voice state to its ring of the module's delay buffer; the write position is kept
// while it lies inside the ring. BindStates takes the module's buffer (SampleStateBinding.cpp);
// BindRecords binds the memory to a buffer.
void BindStates(TSModul& module);
void BindRecords(TModuleMem& mem, IDelayBuffer* buffer);

// The routine of the module's quality mode, none for mode 3: the picks of the routine row read the
// module (SampleRoutinePicks.cpp); PickForm chooses by the quality itself.
AudioRoutine PickPoly(const TSModul& module);
AudioRoutine PickMono(const TSModul& module);
AudioRoutine PickForm(int quality, bool poly);

} // namespace MultiTapDelay
