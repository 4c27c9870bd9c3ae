// MidiClock: follows an external MIDI clock (24 clocks a quarter note, start, continue, stop, song
// position) and gives per audio block a smoothed tempo, the position in quarter notes at the block
// start and transport flags.
#pragma once

#include <cstdint>

namespace QX::AB {

struct TimeInfo {
    double samplePos = 0.0;
    double sampleRate = 44100.0;
    double nanoSeconds = 0.0;
    double ppqPos = 0.0;
    double tempo = 120.0;
    double barStartPos = 0.0;
    double cycleStartPos = 0.0;
    double cycleEndPos = 0.0;
    std::int32_t timeSigNumerator = 4;
    std::int32_t timeSigDenominator = 4;
    std::int32_t smpteOffset = 0;
    std::int32_t smpteFrameRate = 0;
    std::int32_t samplesToNextClock = 0;
    std::int32_t flags = 0;
};

// Flags of TimeInfo.
inline constexpr std::int32_t kTransportChanged = 0x1;
inline constexpr std::int32_t kTransportPlaying = 0x2;
inline constexpr std::int32_t kTempoAndPpqValid = 0x600;

class MidiClock {
public:
    MidiClock() = default;
    virtual ~MidiClock() = default;

    virtual void setSampleRate(double rate);
    // A song position in MIDI clocks.
    virtual void songPosition(std::int32_t frame, std::int32_t clocks);
    virtual void clockTick(std::int32_t absFrame, std::int32_t blockFrames, std::int32_t frame,
                           std::int32_t timeMs);
    virtual void start(std::int32_t absFrame);
    virtual void stop();
    virtual void continuePlay();
    virtual void beginBlock(std::int32_t blockStart, std::int32_t frames);
    // Once per block after the block's messages: the transport record.
    virtual const TimeInfo& computeTimeInfo();

    void setLatencyFrames(std::int32_t frames) { mLatencyFrames = frames; }
    double tempo() const { return mTempo; }
    bool isLocked() const { return mLocked; }
    bool isPlaying() const { return mPlaying; }
    std::int32_t clocks() const { return mClocks; }
    std::int32_t storedSongPosition() const { return mSongPosition; }

private:
    double clocksPerSample(double tempo) const { return 24.0 * tempo / (60.0 * mSampleRate); }
    void releaseLock();

    std::int32_t mLatencyFrames = 0;
    std::int32_t mClocks = 0;
    std::int32_t mLastTickMs = -1;
    std::int32_t mBlockFrames = 0;
    std::int32_t mTickFrame = 0;
    bool mLocked = false;
    std::int32_t mMissCount = 0;
    bool mTickInBlock = false;
    std::int32_t mBlockLength = 0;
    std::int32_t mBlockStart = 0;
    std::int32_t mLockFrame = 0;
    bool mPlaying = false;
    bool mChanged = false;
    std::int32_t mSongPosition = 0;
    double mTempo = 120.0;
    double mSampleRate = 44100.0;
    double mBlockPpq = 0.0;
    double mNextPpq = 0.0;
    double mAppliedTempo = 0.0;
    TimeInfo mInfo;
};

} // namespace QX::AB
