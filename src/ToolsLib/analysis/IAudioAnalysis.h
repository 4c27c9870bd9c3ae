// IAudioAnalysis: the mark table of an analysed sound. Marks are frame positions of the sound one
// period apart, found by correlating the W frames at the last mark with the stretches that follow;
// the table holds one entry per block of W frames (5 ms): the last mark in that block or before it.
// The table is an audio buffer of its own (frames = entries, sample rate = W, one channel of 32-bit
// words), so that its stream form can be stored with the sound.
#pragma once

#include "IAudioBuf.h"

#include <cstdint>

class IAudioAnalysis : public virtual IAudioBuf, public virtual IProgressWorker, public virtual IBase {
public:
    // Fills the mark table from the first channel of the source.
    virtual void Analyse(IAudioBuf& source) = 0;
    // W, the block length in frames (the buffer's sample rate); 0 without a table.
    virtual int32_t GetBlockLength() = 0;
    // The first of the E signed 32-bit entries (GetSampleAddress(0, 0)); null without a table.
    virtual int32_t* GetMarkTable() = 0;
    // Moves frame to the last mark at or before its block and answers the block index: frames at or
    // below 0 go to mark 0 (index 0), frames at or after the end of the sound to the end (index
    // E - 1). Without a table every frame goes to 0, index 0.
    virtual int32_t SnapToMark(int32_t& frame) = 0;
    // Moves frame to its mark (as SnapToMark, whose index it answers) and sets period to the distance
    // from that mark to the mark of frame + period, or when that is the same mark, to the next
    // different mark in the table; 5.0 when there is none.
    virtual int32_t GetMarkAndPeriod(int32_t& frame, float& period) = 0;

protected:
    ~IAudioAnalysis() override = default;
};

// A new, empty analysis (no table), owned by the caller.
IAudioAnalysis* CreateAudioAnalysis();

// A new analysis of the source, owned by the caller. With a parent worker the analysis reports its
// progress into the parent's whole range; its progress ends when the table is done.
IAudioAnalysis* AnalyseAudio(IAudioBuf& source, const TProgressWorker* parent);

// True when the analysis is a mark table of a sound of that many frames at that rate: one channel
// of 32-bit words, the block length of the rate, trunc(frames / W) + 2 entries that start at 0,
// never fall and end at frames. A table read from a file is used only when it fits its sound.
bool AnalysisFitsSound(IAudioAnalysis& analysis, int32_t frames, int32_t rate);
