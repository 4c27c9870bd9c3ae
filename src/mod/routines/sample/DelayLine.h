// The delay lines of the Single Delay (340) and the Diffuser Delay (342): per voice a ring of floats
// in the module's delay buffer (IDelayBuffer), a write position and four read taps.
//
// The state record lies in the module's value slots, one 32-bit cell per field and voice
// (structure of arrays). Positions are frame indices into the voice's ring, so they fit a cell; the
// ring's address is a 64-bit reference and takes two cells (low and high half). The audio output
// keeps its slot (4), the event output its index.
//
//   Audio form (Single Delay with audio, Diffuser Delay):
//     0/1 ring address, 3 frames per ms, 4 Out, 5-8 taps 0-3, 9 write position, 10 delay (ms),
//     11 delay fraction, 12 ring frames; the Diffuser Delay adds 13 the diffusion g.
//   Event form (Single Delay with events): 0 Out (event output 0), 9 the voice, 10/11 ring
//     address, 13 frames per ms, 14 delay (frames), 15 frames elapsed, 16 capacity (pairs),
//     17 read pair, 18 write pair (pair indices; a pair is two cells of the ring: time, value).
//
// A voice without a ring (ring frames 0) outputs silence and writes nothing.
#pragma once

#include "RoutineTypes.h"

#include <cstdint>

class TSModul;

namespace DelayLine {

// Audio form slots.
enum AudioSlot : int {
    kRingLo = 0,
    kRingHi = 1,
    kFramesPerMs = 3,
    kLineOut = 4,
    kTap0 = 5,
    kTap1 = 6,
    kTap2 = 7,
    kTap3 = 8,
    kWrite = 9,
    kDelayMs = 10,
    kDelayFrac = 11,
    kRingFrames = 12,
    kDiffusion = 13,
    kAudioSlots = 13,
    kDiffuserSlots = 14,
};

// Event form slots.
enum EventSlot : int {
    kEventOut = 0,
    kEvVoice = 9,
    kEvRingLo = 10,
    kEvRingHi = 11,
    kEvFramesPerMs = 13,
    kEvDelayFrames = 14,
    kEvElapsed = 15,
    kEvCapacity = 16,
    kEvRead = 17,
    kEvWrite = 18,
    kEventSlots = 20,
};

// Event-function ids of the inputs.
inline constexpr std::int32_t kDlyId = 60;
inline constexpr std::int32_t kInId = 61;
inline constexpr std::int32_t kDffsId = 62;

// Binds every voice state of a Single Delay or Diffuser Delay to its ring of the module's delay
// buffer (the rings the voices have; none for the others). The write position and, in the event
// form, the pending events are kept while they still lie inside the ring; the taps follow the
// stored delay.
void BindStates(TSModul& module);
// Whether Dly (input 0) carries audio: the taps are then computed from it every frame.
bool IsDlyAudio(const TSModul& module);

// The per-frame routine of a Single Delay with audio signals (quality 0 to 2, Dly as events or as
// audio), the event-form line, the Diffuser Delay's routine; null for quality 3.
AudioRoutine PickSingleDelay(const TSModul& module, int voices);
// The polyphonic routine of a Single Delay with audio signals and Dly as audio, by quality (0 to 2).
AudioRoutine PolySingleDelayRoutine(int quality);
AudioRoutine PickDiffuserDelay(const TSModul& module, int voices);
// The event routines of Dly (60), In (61) and Dffs (62) for the module's form; null for other ids.
EventRoutine PickSingleDelayEvent(const TSModul& module, int voices, std::int32_t id);
EventRoutine PickDiffuserEvent(const TSModul& module, int voices, std::int32_t id);

} // namespace DelayLine
