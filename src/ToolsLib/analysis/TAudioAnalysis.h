// TAudioAnalysis: the sound analysis (IAudioAnalysis) as an audio buffer that holds the mark table.
#pragma once

#include "IAudioAnalysis.h"
#include "TAudioBuf.h"

#include <cstdint>

class TAudioAnalysis : public TAudioBuf, public virtual IAudioAnalysis {
public:
    // No table: 0 entries, one channel of 32-bit words, block length 0.
    TAudioAnalysis();

    // Sources that do not hold float samples are read through IAudioBuf::GetSample; a source rate
    // whose block length is 0 (below 200 Hz) leaves the analysis without a table.
    void Analyse(IAudioBuf& source) override;
    int32_t GetBlockLength() override { return GetSampleRate(); }
    int32_t* GetMarkTable() override { return static_cast<int32_t*>(GetSampleAddress(0, 0)); }
    int32_t SnapToMark(int32_t& frame) override;
    int32_t GetMarkAndPeriod(int32_t& frame, float& period) override;

    // W = trunc(rate * 0.005) and S = trunc(rate * 0.03), both in float: the block length and the
    // end of the search range after the last mark.
    static int32_t BlockLengthFor(int32_t rate);
    static int32_t SearchLengthFor(int32_t rate);
};
