// The grain clouds: Grain Cloud (225), a cloud of short grains cut from the samples of the
// module's map, and Cloud Delay (344), a cloud of grains read from a ring that the voice records
// its input into. Each voice schedules its grains itself: every start draws the grain's pitch,
// length, position (or delay), pan and envelope from the inputs plus jitter (GrainCloudRandom) and
// schedules the next start a distance later. Up to the module's maximum number of grains sound at
// once; above it the oldest ones fade out within 64 samples.
//
// The record lies in the module's value slots (one 32-bit cell per field and voice, structure of
// arrays); 64-bit references take two cells. Event outputs keep their value in slots 0 to 2; the
// audio outputs are slots 16/17 (Grain Cloud) and 10/11 (Cloud Delay). The grain records follow
// the header (GrainPool.h holds their common fields and the list operations).
//
// Clocks, event times and ring positions are 32-bit counters; a voice lowers all of them together
// (the ring positions by a whole number of rings) long before they could overflow.
#pragma once

#include "GrainPool.h"
#include "RoutineTypes.h"

#include <cstdint>

class TSModul;

// Grain Cloud (225).
struct GrainCloudState {
    enum Field : int {
        mLen = 0,
        mGrainTrig = 1,
        mGrainLen = 2, // event outputs 0 "Len", 1 "GTr", 2 "GLn"
        mVoice = 3,
        mHead = 4,
        mFirstFree = 5,
        mActiveCount = 6,
        mOldest = 7,
        mNewest = 8,         // int32 pool header
        mClock = 9,          // int32: output samples since the voice was bound
        mNextEventTime = 10, // int32: event time of the grain at the head
        mNextDistance = 11,  // int32: samples from a start to the next (at least 1)
        mSuppress = 12,      // int32: 1 while the gate suppresses starts
        mEditorNotify = 13,  // int32: the next start reports its entry to the panels
        mVelocity = 14,      // velocity of the map lookups (last positive gate x 127)
        mSelKey = 15,        // key of the last map lookup
        mOutL = 16,
        mOutR = 17,
        mRestL = 18,
        mRestR = 19,        // declick rests
        mEntryGain = 20,    // linear gain of the entry
        mUseAnalysis = 21,  // int32: the entry's analysis flag
        mNumFrames = 22,    // int32: frames of the current entry (1 without)
        mFramesPerMs = 23,  // of the current entry (1.0 without)
        mSamplePeriod = 24, // 1 / output sample rate
        mPitch = 25,        // pitch of the last start (semitones)
        mPitchOffset = 26,  // root key - fine tune of the current entry
        mEntryPan = 27,     // pan of the current entry
        mRate = 28,         // frames per hertz and output sample of the current entry
        mEntry = 29,        // two cells: the current entry
        // References into the module's GrainSettings (two cells each), read at every grain start
        // and, for the tables, every sample.
        mMaxGrainsRef = 31,  // int32: the maximum number of grains
        mCorrectionRef = 33, // int32: the grain correction flag
        mPJStaticRef = 35,   // int32: the PJ static flag
        mAttackTable = 37,   // 4096 floats rising from 0.0 to 1.0
        mDecayTable = 39,    // 4096 floats falling from 1.0 to 0.0
        mHighWater = 41,     // int32: every active grain's index lies below it
        kGrains = 42,
    };
    // One grain's record (GrainVoice): the common fields, then its segment reader.
    enum GrainVoice : int {
        gReadPos = grainpool::kCommonFields, // read position relative to the segment start
        gPos,                                // int32: its integer part
        gFrac,                               // its remainder (negative left of the start)
        gIncrement,                          // frames per output sample, changed by the slide
        gSegStart,                           // int32: the start frame in the entry
        gSegLength,                          // int32: bound of gPos
        gFrames,                             // int32: frames of the entry the record played last
        gDataFrames,                         // int32: frames behind gDataL/gDataR (1: silent data)
        gDataL,                              // two cells: frame 0 of the left channel
        gDataR = gDataL + 2,                 // two cells: of the right channel
        gKey = gDataR + 2,                   // the lookup of the grain's entry
        gVelocity,                           //
        kGrainFields,
    };
    static constexpr int kStride = kGrainFields;
    static constexpr int kCount = 192;
    static constexpr int kHead = mHead, kFirstFree = mFirstFree, kActive = mActiveCount, kOldest = mOldest,
                         kNewest = mNewest, kHighWater = mHighWater;
    static constexpr int kSlots = kGrains + kCount * kStride;
};

// Cloud Delay (344).
struct GrainDelayState {
    enum Field : int {
        mDlyOut = 0,
        mGrainTrig = 1,
        mGrainLen = 2, // event outputs 0 "Dly", 1 "GTr", 2 "GLn"
        mVoice = 3,
        mHead = 4,
        mFirstFree = 5,
        mActiveCount = 6,
        mOldest = 7,
        mNewest = 8,
        mClock = 9,
        mOutL = 10,
        mOutR = 11,
        mNextEventTime = 12,
        mNextDistance = 13,
        mSuppress = 14,
        mFreeze = 15,       // int32: 1 while the ring is frozen
        mGrainSpan = 16,    // int32: length of the last grain in samples, negative backward
        mDelay = 17,        // int32: delay of the last grain in samples
        mSamplesPerMs = 18, // the module's rate factor
        mRingSize = 19,     // int32: frames written in turn (0 without a ring)
        mWritePos = 20,     // int32: write position, counted up (ring index: mod mRingSize)
        mRing = 21,         // two cells: frame 0 of the ring
        mMaxGrainsRef = 23, // references into the module's GrainSettings, as Grain Cloud's
        mCorrectionRef = 25,
        mPJStaticRef = 27,
        mAttackTable = 29,
        mDecayTable = 31,
        mHighWater = 33, // int32: as Grain Cloud's
        kGrains = 34,
    };
    // One grain's record (DelayGrainVoice): the common fields, then its ring reader.
    enum DelayGrainVoice : int {
        mReadIndex = grainpool::kCommonFields, // int32: counted like mWritePos
        mReadFrac,                             // [0, 1) forward, (-2, -1] backward
        mReadRate,                             // signed ring frames per output sample
        kGrainFields,
    };
    static constexpr int kStride = kGrainFields;
    static constexpr int kCount = 192;
    static constexpr int kHead = mHead, kFirstFree = mFirstFree, kActive = mActiveCount, kOldest = mOldest,
                         kNewest = mNewest, kHighWater = mHighWater;
    static constexpr int kSlots = kGrains + kCount * kStride;

    // What the graph of the ring reads of row `row` (a voice; the one voice of a one-voice memory),
    // on the drawing thread. GetFill: non-zero while the row is frozen (its ring is not written).
    static std::int32_t GetFill(const TModuleMem* mem, std::int32_t row);
    // The ring of b frames cut into parts of b / count frames from its start: the first frame of
    // the part that holds the frame x x b frames after the part following the write position (x
    // taken at whole columns of count), so that x from 0 to 1 runs from the oldest frames to the
    // newest. 3.4028235e38 without a ring, or with a ring shorter than count (parts of no frame).
    static float ReadPosition(const TModuleMem* mem, double x, std::int32_t count, std::int32_t row);
};

// Audio inputs.
enum GrainCloudInput : int {
    kCloudP = 0,
    kCloudDF = 1,
    kCloudPJ = 2,
    kCloudPS = 3,
    kCloudSel = 4,
    kCloudPos = 5,
    kCloudPsJ = 6,
    kCloudDist = 7,
    kCloudDisJ = 8,
    kCloudLen = 9,
    kCloudLnJ = 10,
    kCloudAtt = 11,
    kCloudDec = 12,
    kCloudPan = 13,
    kCloudPnJ = 14,
    kCloudA = 15,
};
enum GrainDelayInput : int {
    kDelayP = 0,
    kDelayDF = 1,
    kDelayPJ = 2,
    kDelayPS = 3,
    kDelayDly = 4,
    kDelayDlJ = 5,
    kDelayLen = 6,
    kDelayLnJ = 7,
    kDelayAtt = 8,
    kDelayDec = 9,
    kDelayDist = 10,
    kDelayDisJ = 11,
    kDelayPan = 12,
    kDelayPnJ = 13,
    kDelayA = 14,
    kDelayIn = 15,
};

// Event-function ids of the inputs.
inline constexpr std::int32_t kGrainCloudGateId = 148;
inline constexpr std::int32_t kCloudDelayGateId = 154;
inline constexpr std::int32_t kCloudDelayFreezeId = 155;

// Binds every voice record of a Grain Cloud to the module's map and settings and starts each voice
// over: record 0 is the pending start at clock 0. Seeds the random generator when it is unseeded.
// Call while no block runs.
void BindGrainCloudStates(TSModul& module);
// The same for a Cloud Delay, on the rings of its delay buffer (a voice without one is silent and
// records nothing).
void BindGrainDelayStates(TSModul& module);

// The per-frame routines (by quality and, for Grain Cloud, stereo map); null for quality 3 and for
// a memory without the record.
AudioRoutine PickGrainCloudRoutine(const TSModul& module, bool poly);
AudioRoutine PickGrainDelayRoutine(const TSModul& module, bool poly);
// The gate and freeze inputs (148, 154, 155); null for other ids.
EventRoutine ChooseGrainCloudEventRoutine(std::int32_t eventId);

void OnGrainCloudGate(TModuleMem* mem, std::int32_t voice, float value);
void OnCloudDelayGate(TModuleMem* mem, std::int32_t voice, float value);
void OnCloudDelayFreeze(TModuleMem* mem, std::int32_t voice, float value);
