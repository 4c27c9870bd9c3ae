// IAudioAnalysis: the mark table of an analysed sound, an audio buffer of its own (one channel of
// E signed 32-bit entries, the block length W as its sample rate), so that it can be stored with the
// sound in the "Anal" chunk of its file.
#pragma once

#include "IAudioBuf.h"

#include <cstdint>

class IAudioAnalysis : public virtual IAudioBuf {
public:
    // Fills the mark table from the float samples of the source's first channel.
    virtual void Analyse(IAudioBuf& source) = 0;
    // W, the block length in frames.
    virtual int32_t GetBlockLength() = 0;
    // The first of the E table entries.
    virtual int32_t* GetMarkTable() = 0;
    // Moves frame to the mark of its block; answers the block index.
    virtual int32_t SnapToMark(int32_t& frame) = 0;
    // Moves frame to its mark and sets period to the distance to the next mark; answers the block
    // index of frame.
    virtual int32_t GetMarkAndPeriod(int32_t& frame, float& period) = 0;

protected:
    ~IAudioAnalysis() override = default;
};
