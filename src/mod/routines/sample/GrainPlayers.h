// The grain players Grain Resynth (223) and Grain Pitchformer (224) and the Beat Loop (226): a main
// sample voice that walks through the sample (or is cut into 16ths by a clock), and two segment
// readers, A playing the newest grain or segment and B the one before, crossfaded from B to A.
//
// The record is the sample players' record (SamplerState, the main voice at its slots) followed by
// the two readers and the fields of the grain and clock routines. A reader uses the numbering of
// SamplerState from its own first slot, so that the sample voice's steps serve it too; its own
// fields take numbers the reader's sample voice does not use.
#pragma once

#include "RoutineTypes.h"
#include "SamplerVoices.h"

#include <cstdint>

class TSModul;

struct SegmentReaderFields {
    enum Field : int {
        mGainL = 23,      // output gains of the reader
        mGainR = 24,      //
        mReadPos = 25,    // read position inside the segment
        mSegStart = 26,   // int32: first frame of the segment; the data references point at it
        mSegLength = 27,  // int32: frames of the segment; 1 when cleared
        mReaderLoop = 30, // int32: the reader goes on from frame 0 of the sample at the segment end
        mKey = 32,        // note and velocity of the reader's map lookup
        mVelocity = 33,   //
        kSlots = SamplerState::kSlots,
    };
};

struct GrainResynthState : SamplerState {
    enum GrainField : int {
        kReaderA = SamplerState::kSlots,
        kReaderB = kReaderA + SegmentReaderFields::kSlots,
        mPosOut = kReaderB + SegmentReaderFields::kSlots, // value of event output 1 (Pos)
        mEntryGain,                                       // linear gain of the entry
        mFadePos,                                         // weight of reader A; above 1 A alone sounds
        mFadeStep,                                        // its increase per frame
        mGrainCountdown,                                  // int32: frames to the next grain; < 0 none
        mPeriodCarry,                                     // fraction of a frame carried to the next period
        mUseAnalysis,                                     // int32: grains follow the analysis marks
        // Beat Loop
        mLen16,          // value of event output 1 (L16)
        mPos16,          // value of event output 2 (P16)
        mCount16,        // value of event output 3 (Ct16)
        mFramesPer16th,  // frames of the sample per 16th
        mNum16ths,       // int32: 16ths of the sample, at least 1
        mCur16th,        // int32: the 16th played
        mSamplesPerTick, // int32: frames between the last two clock ticks
        mTick,           // int32: ticks since the last reset
        mSmooth,         // the value of mFadePos that ends a crossfade
        mSampleCount,    // int32: frames since the last tick, at most INT32_MAX
        mResetPending,   // int32: a reset reports the entry at the next segment start
        kGrainSlots,
    };
    // The main voice's names for the key and velocity of its map lookup (floats).
    static constexpr int mKeyVelocity = mSelVelocity;
};
// The Beat Loop keeps its clock and 16ths in the same record, after the grain players' fields.
using BeatLoopState = GrainResynthState;

// Event-function ids of the inputs.
inline constexpr std::int32_t kGrainResynthGateId = 133;
inline constexpr std::int32_t kPitchformerGateId = 134;
inline constexpr std::int32_t kBeatClockId = 135;
inline constexpr std::int32_t kBeatResetId = 136;
inline constexpr std::int32_t kBeatClockAtId = 137;
inline constexpr std::int32_t kBeatRunId = 138;

// Audio inputs beyond the samplers' (index in the memory's input table).
enum GrainPlayerInput : int {
    kInP = 6,
    kInSp = 7,
    kInGr = 8,
    kInSO = 9,
    kInSm = 10,
    kInPan = 11,
    kInFS = 12
};

// Starts, off the audio thread, the analysis of every sample of the module's map that its grains
// may follow (all of a Grain Pitchformer's; those whose entries ask for it otherwise, also of a
// Grain Cloud). Call before
// the records are bound and outside the hold of the blocks: the analysis may take long.
// (SampleStateBinding.cpp)
void PrepareGrainAnalyses(TSModul& module);
// Binds every voice record of the module to its map (call while no block runs): the main voice's
// entry for its key and velocity, both readers' entries for theirs; a moving voice starts a fresh
// grain at the next frame. BindGrainPlayerStates takes the module's sample rate and oscillator mode
// (SampleStateBinding.cpp); BindGrainPlayerRecords binds the memory with them, from the sample map
// of its record's copy.
void BindGrainPlayerStates(TSModul& module);
void BindGrainPlayerRecords(TModuleMem& mem, double sampleRate, bool oscillatorMode);

// The per-frame routine by type, quality and stereo map; null for quality 3 and for a memory
// without the record (SampleRoutinePicks.cpp). PickGrainPlayerForm is the choice by the values
// themselves (null for a type not served here and for quality 3).
AudioRoutine PickGrainPlayerRoutine(const TSModul& module, bool poly);
AudioRoutine PickGrainPlayerForm(std::int32_t type, int quality, bool stereo, bool poly);
// The event routines of G (133, 134), Clk (135), Rst (136) and the ids 137 and 138 (rows of
// SampleEventRows()).
void OnGrainResynthGate(TModuleMem* mem, std::int32_t voice, float value);
void OnPitchformerGate(TModuleMem* mem, std::int32_t voice, float value);
void OnBeatClock(TModuleMem* mem, std::int32_t voice, float value);
void OnBeatReset(TModuleMem* mem, std::int32_t voice, float value);
void OnBeatClockAt(TModuleMem* mem, std::int32_t voice, float value);
void OnBeatRun(TModuleMem* mem, std::int32_t voice, float value);
