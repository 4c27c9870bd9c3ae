#include "MultiTapDelay.h"

#include "BoundStates.h"
#include "DelayBufferReader.h"
#include "FloatToInt.h"
#include "SampleVoice.h"
#include "TModuleMem.h"
#include "VoiceAccess.h"

#include <cstdint>

namespace MultiTapDelay {

namespace {

using samplervoice::RefOf;
using samplervoice::SetRef;

// The frame `delay` frames behind `write` (0 <= delay < frames).
std::int32_t Behind(std::int32_t write, std::int32_t delay, std::int32_t frames) {
    const std::int32_t p = write - delay;
    return p < 0 ? p + frames : p;
}

// A delay of x frames as whole frames within 0 .. last; NaN and negative give 0.
std::int32_t WholeDelay(float x, std::int32_t last) {
    if (!(x > 0.0f)) return 0;
    if (x >= static_cast<float>(last)) return last;
    return TruncToInt(x);
}

// Mode 0 reads the tick's offsets, mode 1 the tap times in whole frames, mode 2 interpolates
// between the two frames around the tap time. In is written before the taps read, so a delay of 0
// gives the input of the same frame.
template <int Mode> struct TapKernel {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        const std::int32_t frames = IntOf(v[kRingFrames]);
        if (frames <= 0) {
            for (int j = 0; j < kTaps; ++j)
                v[kTapOut + j] = 0.0f;
            return;
        }
        float* ring = RefOf<float>(v, kRing);
        const std::int32_t w = IntOf(v[kWrite]);
        const std::int32_t last = frames - 1;
        CopyFloatBits(&ring[w], &v.In(0));
        for (int j = 0; j < kTaps; ++j) {
            if constexpr (Mode == 0) {
                std::int32_t d = IntOf(v[kOffset + j]);
                // Offsets from before a shorter ring was bound wait for the next tick inside it.
                d = d < 0 ? 0 : d > last ? last : d;
                CopyFloatBits(&v[kTapOut + j], &ring[Behind(w, d, frames)]);
            } else if constexpr (Mode == 1) {
                const std::int32_t d = WholeDelay(v.In(1 + j) * mem.mRateFactor, last);
                CopyFloatBits(&v[kTapOut + j], &ring[Behind(w, d, frames)]);
            } else {
                const double e = static_cast<double>(v.In(1 + j)) * mem.mRateFactor;
                if (e >= static_cast<double>(v[kMaxDelay])) {
                    v[kTapOut + j] = ring[Behind(w, last, frames)];
                } else if (e > 0.0) {
                    const std::int32_t n = TruncToInt(e);
                    const float f = static_cast<float>(e - n);
                    const float a = ring[Behind(w, n, frames)];
                    const float b = ring[Behind(w, n + 1, frames)];
                    v[kTapOut + j] = a + f * (b - a);
                } else {
                    v[kTapOut + j] = ring[w];
                }
            }
        }
        SetInt(v[kWrite], w + 1 >= frames ? 0 : w + 1);
    }
};

} // namespace

void BindRecords(TModuleMem& mem, IDelayBuffer* buffer) {
    if ((mem.mpOut == nullptr && mem.mppOut == nullptr) || mem.mNumOut < kSlots) return;
    const int states = BoundStates(mem);
    for (int voice = 0; voice < states; ++voice) {
        const DelayBufferReader ring = DelayBufferReader::Bind(buffer, voice);
        const VoiceCells v{mem, voice};
        SetRef(v, kRing, ring.mBufStart);
        SetInt(v[kRingFrames], ring.mFrames);
        v[kMaxDelay] = ring.HasRing() ? static_cast<float>(ring.mFrames - 1) : 0.0f;
        const std::int32_t w = IntOf(v[kWrite]);
        if (w < 0 || w >= ring.mFrames) SetInt(v[kWrite], 0);
    }
}

AudioRoutine PickForm(int quality, bool poly) {
    switch (quality) {
    case 0:
        return poly ? &PolyForm<TapKernel<0>> : &MonoForm<TapKernel<0>>;
    case 1:
        return poly ? &PolyForm<TapKernel<1>> : &MonoForm<TapKernel<1>>;
    case 2:
        return poly ? &PolyForm<TapKernel<2>> : &MonoForm<TapKernel<2>>;
    default:
        return nullptr;
    }
}

} // namespace MultiTapDelay
