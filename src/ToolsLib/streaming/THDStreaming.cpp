/*
 * Turns file positions into interpolated samples for the audio thread and passes recorded frames
 * on to the engine. NextPlaybackSample keeps a block that both channels share and calls
 * TransferBlock when a position runs past its end; if that fails, the block is marked as needed
 * and a rewind is requested. WriteFrames limits the caller's samples in place, while WriteBuffer
 * leaves its buffer untouched, and both end in AppendRecordFrames.
 */
#include "THDStreaming.h"

#include "TFloatBuf.h"

#include <algorithm>
#include <cmath>

bool THDStreaming::NextPlaybackSample(float& sample, double& position, int32_t channel) {
    if (mMode.load(std::memory_order_acquire) != kModePlayback) return false;
    const int32_t frames = mFileFrames.load(std::memory_order_relaxed);
    if (position >= frames && mLoop.load(std::memory_order_relaxed) == 0) {
        sample = 0.0f;
        return false;
    }
    const int32_t c = channel == 0 ? 0 : 1;
    int32_t blockStart = mBlockStart.load(std::memory_order_relaxed);
    double d = position - blockStart;
    double f = d;
    const bool needBlock = mNeedBlock.load(std::memory_order_acquire) != 0;
    if (needBlock || d >= kBlockFrames) {
        // In sequence the overrun carries over: with the block at 0, position 192.25 becomes 0.25
        // in the next one, whose frame 0 is the file's frame 192. After a reset, playback starts
        // at the block's first frame, whatever the position.
        f = needBlock ? 0.0 : d - kBlockFrames;
        mNeedBlock.store(0, std::memory_order_relaxed);
        const bool keepHistory = !needBlock && mHistoryValid;
        if (keepHistory) {
            mBlock[0][0] = mBlock[0][kBlockFrames];
            mBlock[1][0] = mBlock[1][kBlockFrames];
        }
        int32_t start = blockStart;
        if (!TransferBlock(mBlock[0], mBlock[1], keepHistory, start)) {
            mBlockStart.store(0, std::memory_order_relaxed);
            ResetBlock();
            RequestRewind();
            sample = 0.0f;
            return false;
        }
        mHistoryValid = true;
        const int32_t old = blockStart;
        blockStart = start;
        mBlockStart.store(start, std::memory_order_relaxed);
        // A block start that moves back is the sign of a wrap: in a file of 1000 frames, position
        // 1000.5 becomes 0.5.
        if (blockStart < old && position >= frames) position -= frames;
    }
    // A position before the block (or not a number) plays from the block's first frame.
    if (!(f >= 0.0)) {
        position = blockStart;
        f = 0.0;
    }
    // The fraction is the position's own, so a position beyond the block (the caller kept its
    // position across a rewind) gives a sample between two frames of the block and never an
    // extrapolation of them.
    const double whole = std::floor(f);
    const float frac = static_cast<float>(f - whole);
    // At most 191, so that i + 1 stays within the 193 frames of the block.
    const int32_t i = static_cast<int32_t>(std::min(whole, double{kBlockFrames - 1}));
    const float a = mBlock[c][i];
    sample = a + frac * (mBlock[c][i + 1] - a);
    return true;
}

void THDStreaming::WriteFrames(int32_t count, float* left, float* right, int32_t first) {
    if (count <= 0) return;
    for (int32_t k = first; k < first + count; ++k) {
        left[k] = std::clamp(left[k], -kRecordLimit, kRecordLimit);
        if (right != nullptr) right[k] = std::clamp(right[k], -kRecordLimit, kRecordLimit);
    }
    AppendRecordFrames(count, left + first, right != nullptr ? right + first : nullptr);
}

void THDStreaming::WriteBuffer(int32_t count, const TFloatBuf& buffer, int32_t first) {
    if (count <= 0 || first < 0 || buffer.ChannelCount() < 1) return;
    const float* left = buffer.Channel(0);
    const float* right = buffer.ChannelCount() > 1 ? buffer.Channel(1) : left;
    if (left == nullptr || right == nullptr) return;
    // Never past the buffer's end.
    count = std::min(count, buffer.Frames() - first);
    // A first frame beyond the buffer's end leaves a negative count here.
    if (count <= 0) return;
    AppendRecordFrames(count, left + first, right + first);
}
