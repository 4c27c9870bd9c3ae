// The delay lines of the Single Delay (340) and the Diffuser Delay (342): per voice a ring of floats
// in the module's delay buffer (IDelayBuffer), a write position and four read taps.
//
// The state record (DelayLineState) lies in the module's value slots, one 32-bit cell per field
// and voice (structure of arrays). Positions are frame indices into the voice's ring, so they fit a
// cell; the ring's address is a 64-bit reference and takes two cells. The audio output keeps its
// slot (4), the event output its index.
//
//   Audio form (Single Delay with audio, Diffuser Delay): the ring (DelayBufferReader) at 0, Out,
//     the four taps, the write position, the delay in ms and its fraction in frames, the ring's
//     frames; the Diffuser Delay adds the diffusion g.
//   Event form (Single Delay with events): Out (event output 0), the voice, the ring at 10, the
//     delay in frames, the frames elapsed, the capacity in (time, value) pairs and the read and
//     write pairs (pair indices from the ring's start; a pair is two cells of the ring).
//
// A voice without a ring (ring frames 0) outputs silence and writes nothing.
#pragma once

#include "RoutineTypes.h"

#include <cstdint>

class IDelayBuffer;
class TSModul;
struct DelayBufferReader;
struct VoiceCells;

struct DelayLineState {
    struct Audio {
        enum Field : int {
            kReader = 0, // DelayBufferReader: the ring (0/1), its end (2), frames per ms (3)
            mLineOut = 4,
            mTap0 = 5,
            mTap1 = 6,
            mTap2 = 7,
            mTap3 = 8,
            mWriteCell = 9,   // int32: the frame the next input goes to
            mDelayMs = 10,    // the last Dly value
            mDelayFrac = 11,  // the fraction of the delay in frames
            mRingFrames = 12, // int32
            mDiffusion = 13,  // Diffuser Delay: g
            kSlots = 13,
            kDiffuserSlots = 14,
        };
    };
    struct Event {
        enum Field : int {
            mEventOut = 0,
            mVoice = 9,
            kReader = 10,      // DelayBufferReader: the ring (10/11), its end (12), frames per ms (13)
            mDelayFrames = 14, // int32
            mElapsed = 15,     // int32: frames counted since the line was emptied
            mCapacity = 16,    // int32: pairs in the ring
            mReadCell = 17,    // int32: the oldest pending pair
            mWriteCell = 18,   // int32: the pair the next event goes to
            kSlots = 20,
        };
    };

    // Binds the audio form to the voice's ring: the write position is kept while it lies inside
    // the ring, else it starts at frame 0; the taps follow the stored delay.
    static void InitAudio(const VoiceCells& v, const DelayBufferReader& ring, float framesPerMs);
    // Binds the event form to the voice's ring: the pending events are kept while both pairs lie
    // inside the ring, else the line is emptied.
    static void InitEvent(const VoiceCells& v, const DelayBufferReader& ring, float framesPerMs, int voice);
};

namespace DelayLine {

// Event-function ids of the inputs.
inline constexpr std::int32_t kDlyId = 60;
inline constexpr std::int32_t kInId = 61;
inline constexpr std::int32_t kDffsId = 62;

// Binds every voice state of a Single Delay or Diffuser Delay to its ring of the module's delay
// buffer (the rings the voices have; none for the others). The write position and, in the event
// form, the pending events are kept while they still lie inside the ring; the taps follow the
// stored delay. BindStates takes the module's buffer and form (SampleStateBinding.cpp);
// BindRecords binds the memory to a buffer, in the event form or the audio form.
void BindStates(TSModul& module);
void BindRecords(TModuleMem& mem, IDelayBuffer* buffer, bool eventForm);
// Whether Dly (input 0) carries audio: the taps are then computed from it every frame.
bool IsDlyAudio(const TSModul& module);

// The per-frame routine of a Single Delay with audio signals (quality 0 to 2, Dly as events or as
// audio), the event-form line, the Diffuser Delay's routine; null for quality 3. The picks of the
// routine rows read the module (SampleRoutinePicks.cpp); the forms choose by the values themselves
// (`audio`: the module's signals are audio; `dlyAudio`: Dly carries audio).
AudioRoutine PickSingleDelay(const TSModul& module, int voices);
AudioRoutine PickSingleDelayForm(bool audio, bool dlyAudio, int quality, bool poly);
// The polyphonic routine of a Single Delay with audio signals and Dly as audio, by quality (0 to 2).
AudioRoutine PolySingleDelayRoutine(int quality);
AudioRoutine PickDiffuserDelay(const TSModul& module, int voices);
AudioRoutine PickDiffuserForm(bool dlyAudio, int quality, bool poly);
// The event routines of Dly (60), In (61) and Dffs (62) for the module's form; null for other ids.
EventRoutine PickSingleDelayEvent(const TSModul& module, int voices, std::int32_t id);
EventRoutine PickDiffuserEvent(const TSModul& module, int voices, std::int32_t id);
EventRoutine PickSingleDelayEventForm(bool audio, std::int32_t id);
EventRoutine PickDiffuserEventForm(std::int32_t id);

} // namespace DelayLine
