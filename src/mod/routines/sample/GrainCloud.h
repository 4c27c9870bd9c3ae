// Grain Cloud (225): a cloud of short grains cut from the samples of the module's map. Each voice
// schedules its grains itself (GrainScheduler.h): every start draws the grain's pitch, length,
// position, pan and envelope from the inputs plus jitter (GrainCloudRandom) and schedules the next
// start a distance later. Up to the module's maximum number of grains sound at once; above it the
// oldest ones fade out within 64 samples.
//
// The record lies in the module's value slots (one 32-bit cell per field and voice, structure of
// arrays); 64-bit references take two cells. Event outputs keep their value in slots 0 to 2; the
// audio outputs are slots 16/17. The grain records follow the header (GrainPool.h holds their
// common fields and the list operations).
#pragma once

#include "GrainPool.h"
#include "RoutineTypes.h"

#include <cstdint>

class TSModul;
struct GrainSettings;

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

// Event-function id of the gate input.
inline constexpr std::int32_t kGrainCloudGateId = 148;

// Binds every voice record of a Grain Cloud to the module's map and settings and starts each voice
// over: record 0 is the pending start at clock 0. Seeds the random generator when it is unseeded.
// Call while no block runs. BindGrainCloudStates takes the module's settings and sample rate
// (SampleStateBinding.cpp); BindGrainCloudRecords binds a Grain Cloud's memory with them, from the
// sample map of its record's copy.
void BindGrainCloudStates(TSModul& module);
void BindGrainCloudRecords(TModuleMem& mem, GrainSettings* settings, double sampleRate);

// The per-frame routine (by quality and stereo map); null for quality 3 and for a memory without
// the record. The pick of the routine row reads the module (SampleRoutinePicks.cpp);
// PickGrainCloudForm chooses by the values themselves.
AudioRoutine PickGrainCloudRoutine(const TSModul& module, bool poly);
AudioRoutine PickGrainCloudForm(int quality, bool stereo, bool poly);
// The gate input (148; a row of SampleEventRows()).
void OnGrainCloudGate(TModuleMem* mem, std::int32_t voice, float value);
