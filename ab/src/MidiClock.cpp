/*
 * Turns incoming clock messages into one transport record per block. Each block runs beginBlock,
 * then its messages in order, then computeTimeInfo, which works from the count, tick frame and
 * smoothed tempo that clockTick left. While unlocked the record carries no flags. Once locked,
 * each block starts where the previous one was predicted to end, and ticks correct that
 * prediction.
 */
#include "MidiClock.h"

#include <algorithm>
#include <cmath>

namespace QX::AB {

void MidiClock::setSampleRate(double rate) {
    mSampleRate = rate;
    mInfo.sampleRate = rate;
}

void MidiClock::songPosition(std::int32_t, std::int32_t clocks) {
    mSongPosition = clocks;
    if (mPlaying) mClocks = clocks;
}

void MidiClock::start(std::int32_t) {
    continuePlay();
}

void MidiClock::continuePlay() {
    mClocks = mSongPosition;
    mSongPosition = 0;
    mLocked = false;
    mPlaying = true;
    mChanged = true;
}

void MidiClock::stop() {
    mPlaying = false;
    mChanged = true;
}

void MidiClock::beginBlock(std::int32_t blockStart, std::int32_t frames) {
    mBlockStart = blockStart;
    mBlockLength = frames;
    mTickInBlock = false;
}

void MidiClock::releaseLock() {
    mTempo = 0.0;
    mBlockPpq = 0.0;
    mNextPpq = 0.0;
    mMissCount = 0;
    mLocked = false;
}

void MidiClock::clockTick(std::int32_t absFrame, std::int32_t blockFrames, std::int32_t frame,
                          std::int32_t timeMs) {
    mTickInBlock = true;
    mBlockFrames = blockFrames;
    mTickFrame = frame;
    if (absFrame == 0) return;
    ++mClocks;
    // The count has already advanced; the tempo is left alone because an interval of zero would
    // divide by zero.
    if (timeMs == mLastTickMs) return;
    const double estimate = 60000.0 / (24.0 * (static_cast<double>(timeMs) - mLastTickMs));
    mLastTickMs = timeMs;
    const double r = estimate / mTempo;
    if (mLocked) {
        if (r > 1.1 || r < 0.9)
            ++mMissCount;
        else
            mMissCount = 0;
        // The eleventh miss in a row drops the lock, and the zeroed tempo makes the next estimate
        // count in full.
        if (mMissCount > 10) {
            releaseLock();
            return;
        }
    } else {
        if (r > 1.03 || r < 0.97 || frame == 0) {
            mTempo = mTempo == 0.0 ? estimate : 0.7 * mTempo + 0.3 * estimate;
            mLocked = false;
            return;
        }
        mBlockPpq = 0.0;
        mNextPpq = 0.0;
        mLockFrame = frame;
    }
    mTempo = std::clamp(0.99 * mTempo + 0.01 * estimate, 30.0, 240.0);
    mLocked = true;
}

const TimeInfo& MidiClock::computeTimeInfo() {
    mInfo.samplePos = mBlockStart;
    if (!mLocked) {
        mInfo.flags = 0;
        return mInfo;
    }
    double tempo = mTempo;
    double predicted = mNextPpq;
    if (mTickInBlock) {
        // Steps back from the tick to the block start: 384 clocks at frame 441, 120 BPM and 44100
        // Hz give (384 - 0.48) / 24 = 15.98 quarter notes.
        const double atStart = (mClocks - mTickFrame * clocksPerSample(mTempo)) / 24.0;
        if (predicted == 0.0) predicted = (mClocks - mLockFrame * clocksPerSample(mTempo)) / 24.0;
        double d = atStart - predicted;
        if (std::fabs(d) > 0.1) {
            predicted = atStart;
            d = 0.0;
        }
        // Errors from 0.01 to 0.1 quarter notes bend the tempo instead of jumping: d = 0.045 turns
        // 120 into 121.2.
        if (std::fabs(d) >= 0.01 && mTickFrame != 0) tempo = mTempo * (1.0 + d * 2.0 / 9.0);
    } else if (mClocks / 24.0 + 2.0 < predicted) {
        // Without ticks the prediction may run two quarter notes past the count: at 384 clocks (16
        // quarters) the lock ends beyond 18.
        mLocked = false;
        mInfo.flags = 0;
        mInfo.ppqPos = predicted;
        return mInfo;
    }
    mInfo.tempo = tempo;
    mAppliedTempo = tempo;
    mBlockPpq = predicted;
    mNextPpq = predicted + mBlockLength * clocksPerSample(tempo) / 24.0;
    mInfo.ppqPos = predicted + mLatencyFrames * clocksPerSample(tempo) / 24.0;
    mInfo.flags = mPlaying ? kTempoAndPpqValid | kTransportPlaying : kTempoAndPpqValid;
    if (mChanged) {
        mChanged = false;
        mInfo.flags |= kTransportChanged;
    }
    return mInfo;
}

} // namespace QX::AB
