// Conversion of float sample blocks by a small integer ratio, one bank of channels at a time.
#pragma once

#include <memory>

namespace QX::DSP {

// Converts count source samples of one channel (whole groups of the ratio's inputs) into
// count x outputs / inputs destination samples, written or added; the state carries the channel's
// last input samples into its next block. Answers the number of destination samples.
using ResampleRoutine = int (*)(const float* src, float* dst, int count, float* state);

// A bank of channels sharing one ratio and one kernel, each with its own history, so that any
// channel's block converts on its own: the caller calls kernel() once per channel and block with
// state(channel). Ratios (inputs:outputs): 1:1, 2:1, 3:1, 4:1, 1:2, 1:3, 1:4, 3:2, 2:3, 3:4, 4:3.
// Samples after the last whole group of a block are not converted.
class Resampler {
public:
    // Floats of history per channel.
    static constexpr int kStateSize = 6;

    // Silent states; ratio 1:1, adding.
    explicit Resampler(int channels);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // A pair whose outputs divide the inputs is reduced to (inputs / outputs, 1) first; a pair
    // without a kernel leaves the current one. write: store the results, else add them to the
    // destination. The states are kept: call reset after a change.
    void setRatio(int inputs, int outputs, bool write);
    // Silences the history of every channel.
    void reset();

    ResampleRoutine kernel() const { return mKernel; }
    int channels() const { return mChannels; }
    float* state(int channel) const { return mppState[channel]; }

private:
    ResampleRoutine mKernel;
    int mChannels;
    std::unique_ptr<float*[]> mppState;
    std::unique_ptr<float[]> mStates; // kStateSize floats per channel, behind mppState
};

} // namespace QX::DSP
