// The Grain Delay (343): a delay with pitch shifter. Per voice In is written into a ring of the
// module's delay buffer; two taps read it back: tap A plays the newest grain, tap B the one before.
// At every grain start tap A is copied into tap B and restarted Dly ms behind the write position,
// reading at the ratio of P semitones; the output fades linearly from B to A over the fraction Sm of
// the grain length Gr (ms). A tap that catches up with the write position turns round and reads
// backward. The delay used is sent on the event output Dly at every grain start.
//
// Positions count frames without wrapping; the ring position is the count modulo `mRingSize`. Long
// before a count could leave the 32-bit range every position of the voice is lowered by the same
// multiple of the ring size, which changes nothing that the voice reads or plays.
#pragma once

#include "ModuleRoutineTable.h"
#include "RoutineTypes.h"

class IDelayBuffer;
class TSModul;

// The state record (slots of the voice memory, one cell per voice).
struct GrainDelayLineState {
    enum Field : int {
        mDlyOut = 0,       // the delay (ms) last sent on Dly (event output 0)
        mVoice = 9,        // int32: the voice of the record
        mBufStart = 10,    // frame 0 of the voice's ring, where In is written (two cells)
        mOutL = 24,        // audio outputs
        mOutR = 25,        //
        mTapA = 28,        // the newest grain's tap (fields below, from the tap's first slot)
        mTapB = 39,        // the previous grain's tap
        mWritePos = 50,    // int32: frames written
        mGrainPhase = 51,  // the crossfade runs while it is <= 1
        mPhaseStep = 52,   // per-frame increment of mGrainPhase
        mPhaseEnd = 53,    // the phase at which the next grain starts
        mFramesPerMs = 54, // the module's rate factor
        mRingSize = 55,    // int32: ring positions, the ring's frames - 1 (0 without a ring)
        kSlots = 56,
    };
    // A tap's fields, from its first slot.
    enum TapField : int {
        mTapIndex = 5, // int32: the read position in frames (as mWritePos counts them)
        mTapFrac = 6,  // fraction of the read position
        mTapStep = 7,  // frames read per output frame, signed
        mGainL = 9,    //
        mGainR = 10,   //
    };
};

namespace GrainDelay {

// The audio inputs.
enum Input : int { kIn = 0, kP = 1, kDly = 2, kGr = 3, kSm = 4, kPan = 5, kA = 6, kInputs = 7 };

// Binds every voice state to its ring of the module's delay buffer and starts its write position at
// the ring size; the grain phase is kept. BindStates takes the module's buffer
// (SampleStateBinding.cpp); BindRecords binds the memory to a buffer.
void BindStates(TSModul& module);
void BindRecords(TModuleMem& mem, IDelayBuffer* buffer);

// GrainDelayAudio of the module's quality (0 no interpolation, 1 linear, 2 four-point), in the
// polyphonic or monophonic form; none for quality 3. The pick of the routine row reads the module
// (SampleRoutinePicks.cpp); PickGrainDelayForm chooses by the quality itself.
AudioRoutine PickGrainDelayAudio(const TSModul& module, bool poly);
AudioRoutine PickGrainDelayForm(int quality, bool poly);

// GrainDelayKernel of the quality (0 to 2; null otherwise): the same grains as the plain routines
// with Dly in whole milliseconds (2.7 ms delays and reports 2.0), in the four kernel forms.
const KernelForms* GrainDelayKernelForms(int quality);

} // namespace GrainDelay
