#include "GrainDelay.h"

#include "BoundStates.h"
#include "DelayBufferReader.h"
#include "FloatToInt.h"
#include "KernelFrame.h"
#include "ReadKernels.h"
#include "SampleReading.h"
#include "SampleVoice.h"
#include "SamplerVoices.h"
#include "TModuleMem.h"
#include "VoiceAccess.h"

#include <cstdint>

namespace GrainDelay {

namespace {

using S = GrainDelayLineState;
using samplervoice::RefOf;
using samplervoice::SetRef;

// Built-in values of the inputs that are not connected.
constexpr float kDefaultGrainMs = 20.0f;
constexpr float kDefaultSmooth = 0.2f;
constexpr float kDefaultAmp = 1.0f;
// The shortest grain in frames.
constexpr float kMinGrainFrames = 10.0f;

// Once the write count reaches kLowerAt, every position of the voice is lowered by a multiple of
// the ring size that leaves the write count near kKeep: taps up to kKeep frames behind keep their
// distance, taps further behind keep the ring frame they read.
constexpr std::int32_t kLowerAt = 1 << 30;
constexpr std::int32_t kKeep = 1 << 29;

template <class V> float InOr(const V& v, int input, float fallback) {
    return samplereading::InOr(v.In(input), fallback);
}

// Tap field `field` of the tap at `tap`.
template <class V> float& Tap(const V& v, int tap, int field) {
    return v[tap + field];
}

// The tap's value at its position, by quality. Positions are never negative, so the ring position
// lies in 0 .. size - 1 and the widest window ends on the ring's guard frames.
template <int Q, class V> float ReadTap(const V& v, int tap, const float* ring, std::int32_t size) {
    const std::int32_t k = IntOf(Tap(v, tap, S::mTapIndex)) % size;
    return ReadFrames<Q>(ring + k, Tap(v, tap, S::mTapFrac));
}

// Moves a tap on by its step; at the write position it stays there and turns round.
template <class V> void AdvanceTap(const V& v, int tap, std::int32_t writePos) {
    const float x = Tap(v, tap, S::mTapFrac) + Tap(v, tap, S::mTapStep);
    const std::int32_t whole = TruncToInt(x);
    Tap(v, tap, S::mTapFrac) = x - static_cast<float>(whole);
    const std::int64_t next = static_cast<std::int64_t>(IntOf(Tap(v, tap, S::mTapIndex))) + whole;
    if (next < writePos) {
        SetInt(Tap(v, tap, S::mTapIndex), next < 1 ? 0 : static_cast<std::int32_t>(next));
    } else {
        SetInt(Tap(v, tap, S::mTapIndex), writePos);
        Tap(v, tap, S::mTapStep) = -Tap(v, tap, S::mTapStep);
    }
}

// A new grain: tap A becomes tap B and starts again Dly behind the write position. WholeMs (the
// vector kernel): Dly counts in whole milliseconds, so the delay changes in steps of one and the
// time sent is whole.
template <bool WholeMs, class V> void StartGrain(const V& v, std::int32_t size) {
    const float smooth = InOr(v, kSm, kDefaultSmooth);
    for (int field : {S::mTapIndex, S::mTapFrac, S::mTapStep, S::mGainL, S::mGainR})
        CopyFloatBits(&Tap(v, S::mTapB, field), &Tap(v, S::mTapA, field));
    const float framesPerMs = v[S::mFramesPerMs];
    float grain = InOr(v, kGr, kDefaultGrainMs) * framesPerMs;
    if (!(grain > kMinGrainFrames)) grain = kMinGrainFrames;
    const float end = !(smooth >= 0.001f) ? 1000.0f : smooth >= 1.0f ? 1.0f : 1.0f / smooth;
    v[S::mPhaseEnd] = end;
    v[S::mPhaseStep] = end / grain;
    const float ratio = SemitoneRatio(v.In(kP));

    // The delay in whole frames, within the ring; the time sent is the one used.
    const float dly = WholeMs ? static_cast<float>(TruncToInt(v.In(kDly))) : v.In(kDly);
    const float frames = dly * framesPerMs;
    std::int32_t delay;
    float sent;
    if (!(frames >= 0.0f)) {
        delay = 0;
        sent = 0.0f;
    } else if (frames >= static_cast<float>(size)) {
        delay = size - 1;
        sent = static_cast<float>(delay) / framesPerMs;
        if (WholeMs) sent = static_cast<float>(TruncToInt(sent));
    } else {
        delay = TruncToInt(frames);
        sent = dly;
    }
    v.Send(S::mDlyOut, 0, sent);

    const std::int32_t writePos = IntOf(v[S::mWritePos]);
    double start = static_cast<double>(writePos) - delay;
    if (ratio > 1.0f)
        start -= static_cast<double>(ratio) * 2.0 * grain - 2.0 * grain;
    else if (delay == 0)
        start -= 1.0;
    const std::int32_t index = start >= 0.0 ? static_cast<std::int32_t>(start) : 0;

    const float amp = InOr(v, kA, kDefaultAmp);
    const float x = LimitTo((v.In(kPan) + 1.0f) * 0.5f, 0.0f, 1.0f);
    Tap(v, S::mTapA, S::mGainL) = amp * (1.0f - x * x);
    Tap(v, S::mTapA, S::mGainR) = amp * (1.0f - (1.0f - x) * (1.0f - x));
    Tap(v, S::mTapA, S::mTapStep) = ratio;
    SetInt(Tap(v, S::mTapA, S::mTapIndex), index);
    Tap(v, S::mTapA, S::mTapFrac) = 0.0f;
}

// A tap's position after the write count was lowered by `by` frames (a multiple of the ring size).
template <class V> void LowerTap(const V& v, int tap, std::int32_t by, std::int32_t size) {
    const std::int32_t index = IntOf(Tap(v, tap, S::mTapIndex));
    SetInt(Tap(v, tap, S::mTapIndex), index >= by ? index - by : index % size);
}

template <class V> void LowerPositions(const V& v, std::int32_t size) {
    const std::int32_t writePos = IntOf(v[S::mWritePos]);
    std::int32_t by = (writePos - kKeep) / size * size;
    if (by <= 0) by = writePos / size * size; // rings longer than kKeep frames
    if (by <= 0) return;
    SetInt(v[S::mWritePos], writePos - by);
    LowerTap(v, S::mTapA, by, size);
    LowerTap(v, S::mTapB, by, size);
}

template <int Q, bool WholeMs = false> struct GrainDelayAudio {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const std::int32_t size = IntOf(v[S::mRingSize]);
        if (size <= 0) {
            // No ring: silence, and nothing is written.
            v[S::mOutL] = 0.0f;
            v[S::mOutR] = 0.0f;
            return;
        }
        const float x = v[S::mGrainPhase] + v[S::mPhaseStep];
        if (x >= v[S::mPhaseEnd]) {
            v[S::mGrainPhase] = x - v[S::mPhaseEnd];
            StartGrain<WholeMs>(v, size);
        } else {
            v[S::mGrainPhase] = x;
        }

        float* ring = RefOf<float>(v, S::mBufStart);
        std::int32_t writePos = IntOf(v[S::mWritePos]);
        ring[writePos % size] = v.In(kIn);
        ++writePos;
        SetInt(v[S::mWritePos], writePos);

        AdvanceTap(v, S::mTapA, writePos);
        const float a = ReadTap<Q>(v, S::mTapA, ring, size);
        const float phase = v[S::mGrainPhase];
        if (phase <= 1.0f) {
            AdvanceTap(v, S::mTapB, writePos);
            const float fadeIn = a * phase;
            const float fadeOut = ReadTap<Q>(v, S::mTapB, ring, size) * (1.0f - phase);
            v[S::mOutL] = Tap(v, S::mTapA, S::mGainL) * fadeIn + Tap(v, S::mTapB, S::mGainL) * fadeOut;
            v[S::mOutR] = Tap(v, S::mTapA, S::mGainR) * fadeIn + Tap(v, S::mTapB, S::mGainR) * fadeOut;
        } else {
            v[S::mOutL] = Tap(v, S::mTapA, S::mGainL) * a;
            v[S::mOutR] = Tap(v, S::mTapA, S::mGainR) * a;
        }
        if (writePos >= kLowerAt) LowerPositions(v, size);
    }
};

// The vector kernel: the voices of a group one after the other, each by the step of the plain
// routines with Dly in whole milliseconds. The lanes beyond the voice count have no ring of their
// own and are left alone, so they never send.
template <int Q> struct GrainDelayKernel {
    static void Step(const Lanes& l) {
        for (int k = 0; k < 4; ++k) {
            const int voice = l.FirstVoice() + k;
            if (voice >= l.mem.mNumVoices) return;
            GrainDelayAudio<Q, true>::Step(PolyVoice{l.mem, l.mem.mppOut, l.mem.mppInputs, voice}, l.mem);
        }
    }
};

constexpr KernelForms kGrainDelayKernels[3] = {
    kKernelForms<GrainDelayKernel<0>>, kKernelForms<GrainDelayKernel<1>>, kKernelForms<GrainDelayKernel<2>>};

// A tap's position inside 0 .. the write position.
void KeepTapBehind(const VoiceCells& v, int tap, std::int32_t writePos) {
    const std::int32_t index = IntOf(v[tap + S::mTapIndex]);
    if (index < 0 || index > writePos) SetInt(v[tap + S::mTapIndex], writePos);
}

} // namespace

void BindRecords(TModuleMem& mem, IDelayBuffer* buffer) {
    if ((mem.mpOut == nullptr && mem.mppOut == nullptr) || mem.mNumOut < S::kSlots) return;
    const int states = BoundStates(mem);
    for (int voice = 0; voice < states; ++voice) {
        const DelayBufferReader ring = DelayBufferReader::Bind(buffer, voice);
        const VoiceCells v{mem, voice};
        SetInt(v[S::mVoice], voice);
        SetRef(v, S::mBufStart, ring.mBufStart);
        v[S::mFramesPerMs] = mem.mRateFactor;
        const std::int32_t size = ring.HasRing() ? ring.mFrames - 1 : 0;
        SetInt(v[S::mRingSize], size);
        SetInt(v[S::mWritePos], size);
        KeepTapBehind(v, S::mTapA, size);
        KeepTapBehind(v, S::mTapB, size);
    }
}

const KernelForms* GrainDelayKernelForms(int quality) {
    return quality >= 0 && quality <= 2 ? &kGrainDelayKernels[quality] : nullptr;
}

AudioRoutine PickGrainDelayForm(int quality, bool poly) {
    switch (quality) {
    case 0:
        return poly ? &PolyForm<GrainDelayAudio<0>> : &MonoForm<GrainDelayAudio<0>>;
    case 1:
        return poly ? &PolyForm<GrainDelayAudio<1>> : &MonoForm<GrainDelayAudio<1>>;
    case 2:
        return poly ? &PolyForm<GrainDelayAudio<2>> : &MonoForm<GrainDelayAudio<2>>;
    default:
        return nullptr;
    }
}

} // namespace GrainDelay
