/*
 * Turns sample blocks into weighted sums over small groups of inputs, with one formula type per
 * ratio. setRatio looks through the list of these types and picks the storing or adding kernel
 * made from the match; the caller then runs it through kernel() with one channel's state. The
 * kernel lays that state and the new samples side by side in a window, applies the formula group
 * by group and leaves the newest inputs in the state. The blocks of a channel must therefore be
 * converted in order, each with the same state.
 */
#include "Resampler.h"

#include <algorithm>
#include <cstring>

namespace QX::DSP {

namespace {

// One group of a ratio: x points at the group's first input (x[-1] .. x[-6] are the inputs
// before it), y at its first output.
struct Same {
    static constexpr int kIn = 1, kOut = 1;
    static void group(const float* x, float* y) { y[0] = x[0]; }
};
// The weights 0.25, 0.5 and 0.25 add up to 1, so a constant signal keeps its level: inputs 1, 2, 3
// give 0.5 * (2 + 0.5 * 4) = 2.
struct Down2 {
    static constexpr int kIn = 2, kOut = 1;
    static void group(const float* x, float* y) { y[0] = 0.5f * (x[0] + 0.5f * (x[-1] + x[1])); }
};
struct Down3 {
    static constexpr int kIn = 3, kOut = 1;
    static void group(const float* x, float* y) { y[0] = 0.3333f * (x[0] + x[1] + 0.5f * (x[-1] + x[2])); }
};
struct Down4 {
    static constexpr int kIn = 4, kOut = 1;
    static void group(const float* x, float* y) {
        y[0] = 0.04225f * (x[-3] + x[3]) + 0.125f * (x[-2] + x[2]) + 0.20775f * (x[-1] + x[1]) + 0.25f * x[0];
    }
};
// Reaches back to x[-6], further than the other groups, so kStateSize may not be less than 6.
struct Up2 {
    static constexpr int kIn = 1, kOut = 2;
    static void group(const float* x, float* y) {
        y[0] = 0.5625f * (x[-4] + x[-2]) - 0.0625f * (x[-6] + x[0]);
        y[1] = x[-3];
    }
};
struct Up3 {
    static constexpr int kIn = 1, kOut = 3;
    static void group(const float* x, float* y) {
        y[0] = 0.75f * x[-1] + 0.25f * x[0];
        y[1] = 0.5f * x[-1] + 0.5f * x[0];
        y[2] = 0.25f * x[-1] + 0.75f * x[0];
    }
};
struct Up4 {
    static constexpr int kIn = 1, kOut = 4;
    static void group(const float* x, float* y) {
        y[0] = 0.899f * x[-1] + 0.101f * x[0];
        y[1] = 0.6612f * x[-1] + 0.3388f * x[0];
        y[2] = 0.3388f * x[-1] + 0.6612f * x[0];
        y[3] = 0.101f * x[-1] + 0.899f * x[0];
    }
};
struct Down3To2 {
    static constexpr int kIn = 3, kOut = 2;
    static void group(const float* x, float* y) {
        y[0] = 0.5f * (x[-1] + x[0]);
        y[1] = 0.6667f * (x[1] + 0.25f * (x[0] + x[2]));
    }
};
struct Up2To3 {
    static constexpr int kIn = 2, kOut = 3;
    static void group(const float* x, float* y) {
        y[0] = 0.5f * (x[-1] + x[0]);
        y[1] = 0.75f * x[0] + 0.25f * x[1];
        y[2] = 0.25f * x[0] + 0.75f * x[1];
    }
};
// The outputs stand 3/4 of an input apart, at -1.75, -1, -0.25 and 0.5 counted from x[0]; the one
// that falls on an input is a plain copy. As in the other groups, no read goes beyond the group's
// own inputs (here x[2]), so a group never waits for the next block.
struct Up3To4 {
    static constexpr int kIn = 3, kOut = 4;
    static void group(const float* x, float* y) {
        y[0] = -0.0703f * x[-3] + 0.8672f * x[-2] + 0.2266f * x[-1] - 0.0234f * x[0];
        y[1] = x[-1];
        y[2] = -0.0234f * x[-2] + 0.2266f * x[-1] + 0.8672f * x[0] - 0.0703f * x[1];
        y[3] = 0.5625f * (x[0] + x[1]) - 0.0625f * (x[-1] + x[2]);
    }
};
struct Down4To3 {
    static constexpr int kIn = 4, kOut = 3;
    static void group(const float* x, float* y) {
        y[0] = -0.0741f * x[-3] + 0.7778f * x[-2] + 0.3333f * x[-1] - 0.037f * x[0];
        y[1] = -0.037f * x[-2] + 0.3333f * x[-1] + 0.7778f * x[0] - 0.0741f * x[1];
        y[2] = x[1];
    }
};

// Source samples taken into the kernel's window at a time (a multiple of every group length).
constexpr int kChunk = 480;

// The kernel of every ratio: the history and a chunk of the block stand in one window on the
// stack, so that each group reads its inputs before the block like any other.
template <class R, bool Write> int Kernel(const float* src, float* dst, int count, float* state) {
    constexpr int H = Resampler::kStateSize;
    // A zero or negative count makes no groups: the state stays as it was and the answer is 0.
    // Leftover inputs do not enter the history either: 13 samples at 2:1 make 6 groups, and the
    // next block does not see the 13th.
    const int groups = count > 0 ? count / R::kIn : 0;
    float window[H + kChunk];
    std::memcpy(window, state, sizeof(float) * H);
    for (int done = 0; done < groups;) {
        const int n = std::min(groups - done, kChunk / R::kIn);
        std::memcpy(window + H, src + done * R::kIn, sizeof(float) * n * R::kIn);
        const float* x = window + H;
        float* y = dst + done * R::kOut;
        for (int g = 0; g < n; ++g) {
            // The group writes here first, so that one formula serves both the storing and the
            // adding kernel.
            float out[R::kOut];
            R::group(x + g * R::kIn, out);
            for (int k = 0; k < R::kOut; ++k) {
                if constexpr (Write)
                    y[g * R::kOut + k] = out[k];
                else
                    y[g * R::kOut + k] += out[k];
            }
        }
        // After a short run the two ranges overlap, which memcpy does not allow: one 1:1 group
        // leaves five older inputs followed by the new one.
        std::memmove(window, window + n * R::kIn, sizeof(float) * H); // the last H inputs
        done += n;
    }
    std::memcpy(state, window, sizeof(float) * H);
    return groups * R::kOut;
}

struct Entry {
    ResampleRoutine write, add;
};
template <class R> constexpr Entry kEntry = {&Kernel<R, true>, &Kernel<R, false>};

template <class R> bool Matches(int inputs, int outputs) {
    return inputs == R::kIn && outputs == R::kOut;
}

// Tries the types in order and keeps the first match; null if there is none. The entries have
// static storage, so the pointer stays valid.
template <class... R> const Entry* Find(int inputs, int outputs) {
    const Entry* found = nullptr;
    ((found = found ? found : Matches<R>(inputs, outputs) ? &kEntry<R> : nullptr), ...);
    return found;
}

} // namespace

// Members are initialized in the order of their declaration, so mChannels must stay ahead of the
// arrays whose sizes use the clamped count. The final () zeroes the states.
Resampler::Resampler(int channels)
    : mKernel(kEntry<Same>.add), mChannels(std::max(channels, 0)), mppState(new float*[mChannels]),
      mStates(new float[static_cast<size_t>(mChannels) * kStateSize]()) {
    for (int c = 0; c < mChannels; ++c)
        mppState[c] = mStates.get() + static_cast<size_t>(c) * kStateSize;
}

Resampler::~Resampler() = default;

void Resampler::setRatio(int inputs, int outputs, bool write) {
    // The first test also keeps a zero away from the % operator. 4:2 becomes 2:1, but 2:4 is not
    // reduced and finds no kernel.
    if (outputs > 0 && inputs % outputs == 0) {
        inputs /= outputs;
        outputs = 1;
    }
    const Entry* e =
        Find<Same, Down2, Down3, Down4, Up2, Up3, Up4, Down3To2, Up2To3, Up3To4, Down4To3>(inputs, outputs);
    if (e) mKernel = write ? e->write : e->add;
}

void Resampler::reset() {
    std::fill_n(mStates.get(), static_cast<size_t>(mChannels) * kStateSize, 0.0f);
}

} // namespace QX::DSP
