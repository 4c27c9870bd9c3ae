// Cloud Delay (344): a cloud of grains read from a ring that the voice records its input into. The
// voices schedule their grains as Grain Cloud's do (GrainScheduler.h): every start draws the grain's
// pitch, length, delay, pan and envelope from the inputs plus jitter; above the module's maximum
// number of grains the oldest one fades out within 64 samples, one per start.
//
// The record lies in the module's value slots (one 32-bit cell per field and voice, structure of
// arrays); 64-bit references take two cells. Event outputs keep their value in slots 0 to 2; the
// audio outputs are slots 10/11. The grain records follow the header (GrainPool.h holds their
// common fields and the list operations).
#pragma once

#include "GrainPool.h"
#include "RoutineTypes.h"

#include <cstdint>

class IDelayBuffer;
class TSModul;
struct GrainSettings;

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
    // The last grain of row `row` as fractions of the ring: its delay and its span (negative for a
    // backward grain). Both 0.0 without a ring.
    static void ReadLastGrain(const TModuleMem* mem, std::int32_t row, double& delay, double& span);
};

// Audio inputs.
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
inline constexpr std::int32_t kCloudDelayGateId = 154;
inline constexpr std::int32_t kCloudDelayFreezeId = 155;

// Binds every voice record of a Cloud Delay to the ring of its voice in the module's delay buffer
// and to the module's settings, and starts each voice over: record 0 is the pending start at clock
// 0 (a voice without a ring is silent and records nothing). Seeds the random generator when it is
// unseeded. Call while no block runs. BindGrainDelayStates takes the module's buffer and settings
// (SampleStateBinding.cpp); BindCloudDelayRecords binds a Cloud Delay's memory to them.
void BindGrainDelayStates(TSModul& module);
void BindCloudDelayRecords(TModuleMem& mem, IDelayBuffer* buffer, GrainSettings* settings);

// The per-frame routine (by quality); null for quality 3 and for a memory without the record. The
// pick of the routine row reads the module (SampleRoutinePicks.cpp); PickCloudDelayForm chooses by
// the quality itself.
AudioRoutine PickGrainDelayRoutine(const TSModul& module, bool poly);
AudioRoutine PickCloudDelayForm(int quality, bool poly);
// The gate and freeze inputs (154, 155; rows of SampleEventRows()).
void OnCloudDelayGate(TModuleMem* mem, std::int32_t voice, float value);
void OnCloudDelayFreeze(TModuleMem* mem, std::int32_t voice, float value);
