/*
 * Runs two delay lines over a ring per voice: one for audio samples, plain or as an all-pass, and
 * one for timed events. BindRecords comes first and stores the ring, its size and the rate factor
 * in the voice's record; a size of 0 makes the steps and the In routine leave the ring alone.
 * Event routines then turn control values into cells of that record, and the per-frame steps read
 * those cells and move the positions on. The pick functions map form, quality and polyphony to one
 * compiled routine. Both audio steps share the record layout but differ in what the write position
 * means.
 */
#include "DelayLine.h"

#include "BoundStates.h"
#include "DelayBufferReader.h"
#include "FloatToInt.h"
#include "ModuleTypeId.h"
#include "ReadKernels.h"
#include "TModuleMem.h"
#include "VoiceAccess.h"

#include <cstdint>
#include <emmintrin.h>

namespace {

using A = DelayLineState::Audio;
using E = DelayLineState::Event;
using R = DelayBufferReader;
// With the reader at cell 0 in the audio form and at cell 10 in the event form, these give cells 3
// and 13. A change to either layout moves them along.
constexpr int kAudioFramesPerMs = A::kReader + int{R::Field::mFramesPerMs};
constexpr int kEventFramesPerMs = E::kReader + int{R::Field::mFramesPerMs};

// Keeps the output of a line away from denormal values.
constexpr float kDenormalGuard = 1e-12f;

// --- Positions in a ring of `frames` frames (frames > 0)

std::int32_t Wrap(std::int64_t position, std::int32_t frames) {
    // The remainder takes the sign of the dividend, so one addition brings it into range: position
    // -3 in 10 frames gives -3, then 7.
    std::int64_t p = position % frames;
    if (p < 0) p += frames;
    return static_cast<std::int32_t>(p);
}

std::int32_t Next(std::int32_t position, std::int32_t frames) {
    // Cheaper than Wrap, but meant for a step of one from a position that is not negative: in 8
    // frames, 6 gives 7 and 7 gives 0.
    return position + 1 >= frames ? 0 : position + 1;
}

// The four taps for a delay of x frames behind write position w: delays c - 1, c, c + 1, c + 2
// frames with c the whole part of x. A negative (or NaN) delay reads w, a delay of the ring or more
// the oldest frame (w + 1). Every tap lies inside the ring.
template <class V> void SetTaps(const V& v, float x, std::int32_t w, std::int32_t frames) {
    std::int32_t t0, t1, t2, t3;
    // Stays 0 in the two clamped cases, where all four taps name the same frame, so interpolation
    // has nothing to blend.
    float fraction = 0.0f;
    // Written as a negated comparison so that NaN lands here too. Together with the next test it
    // keeps the truncation below to values from 0 up to the ring size.
    if (!(x >= 0.0f)) {
        t0 = t1 = t2 = t3 = w;
    } else if (x >= static_cast<float>(frames)) {
        t0 = t1 = t2 = t3 = Next(w, frames);
    } else {
        const std::int32_t c = TruncToInt(x);
        fraction = x - static_cast<float>(c);
        // Tap 0 would be w + 1, the oldest frame of the ring, so it repeats w instead, and tap 3
        // repeats tap 2. For w = 5 and x = 0.5 the taps are 5, 5, 4, 4.
        if (c == 0) {
            t0 = t1 = w;
            t2 = t3 = Wrap(static_cast<std::int64_t>(w) - 1, frames);
        } else {
            // For w = 5 and x = 2.25, c is 2, the taps are 4, 3, 2, 1 and the fraction is 0.25,
            // which leads from frame 3 toward the older frame 2.
            t0 = Wrap(static_cast<std::int64_t>(w) - c + 1, frames);
            t1 = Wrap(static_cast<std::int64_t>(w) - c, frames);
            t2 = Wrap(static_cast<std::int64_t>(w) - c - 1, frames);
            t3 = Wrap(static_cast<std::int64_t>(w) - c - 2, frames);
        }
    }
    SetInt(v[A::mTap0], t0);
    SetInt(v[A::mTap1], t1);
    SetInt(v[A::mTap2], t2);
    SetInt(v[A::mTap3], t3);
    v[A::mDelayFrac] = fraction;
}

// The delayed value by the quality: tap 1; linear from tap 1 toward tap 2; the four-point curve
// through taps 0 to 3 between taps 1 and 2.
template <int Q, class V> float ReadTaps(const V& v, const float* ring) {
    const float f = v[A::mDelayFrac];
    const float x1 = ring[IntOf(v[A::mTap1])];
    if constexpr (Q == 0) {
        return x1;
    } else if constexpr (Q == 1) {
        const float x2 = ring[IntOf(v[A::mTap2])];
        // A larger fraction means a longer delay, so the weight moves toward the older tap: x1 =
        // 0.2, x2 = 0.6 and f = 0.25 give 0.3.
        return x1 + (x2 - x1) * f;
    } else {
        const float x0 = ring[IntOf(v[A::mTap0])];
        const float x2 = ring[IntOf(v[A::mTap2])];
        const float x3 = ring[IntOf(v[A::mTap3])];
        return Hermite4(x0, x1, x2, x3, f);
    }
}

// The taps the quality reads move on by one frame with the write position.
template <int Q, class V> void AdvanceTaps(const V& v, std::int32_t frames) {
    // Taps that the quality does not read stay where they are and fall behind. A change to a
    // higher quality therefore needs SetTaps first, as InitAudio runs it, to put all four in step
    // again.
    SetInt(v[A::mTap1], Next(IntOf(v[A::mTap1]), frames));
    if constexpr (Q >= 1) SetInt(v[A::mTap2], Next(IntOf(v[A::mTap2]), frames));
    if constexpr (Q == 2) {
        SetInt(v[A::mTap0], Next(IntOf(v[A::mTap0]), frames));
        SetInt(v[A::mTap3], Next(IntOf(v[A::mTap3]), frames));
    }
}

// --- Single Delay, audio form: In (input 0) is written at the write position, then the taps are
// read, so a delay of 0 gives the input of the same frame.
template <int Q, bool DlyAudio> struct SingleDelayAudio {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const std::int32_t frames = IntOf(v[A::mRingFrames]);
        if (frames <= 0) {
            v[A::mLineOut] = 0.0f;
            return;
        }
        float* ring = R::Ring(v, A::kReader);
        const std::int32_t w = IntOf(v[A::mWriteCell]);
        if constexpr (DlyAudio) SetTaps(v, v.In(1) * v[kAudioFramesPerMs], w, frames);
        ring[w] = v.In(0);
        v[A::mLineOut] = ReadTaps<Q>(v, ring) + kDenormalGuard;
        SetInt(v[A::mWriteCell], Next(w, frames));
        // Moving the taps together with the write position keeps the delay constant: write 5 with
        // tap 3 becomes write 6 with tap 4. With Dly as audio, SetTaps places them anew on the
        // next frame.
        if constexpr (!DlyAudio) AdvanceTaps<Q>(v, frames);
    }
};

// --- Diffuser Delay: the write position stays at the frame written last; the all-pass
// (g + z^-D) / (1 + g z^-D) with the ring holding In - g d.
template <int Q, bool DlyAudio> struct DiffuserDelayAudio {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const std::int32_t frames = IntOf(v[A::mRingFrames]);
        if (frames <= 0) {
            v[A::mLineOut] = 0.0f;
            return;
        }
        float* ring = R::Ring(v, A::kReader);
        std::int32_t w = IntOf(v[A::mWriteCell]);
        // The taps count from the frame written last, before w moves on. A delay of 0 thus reads
        // the previous frame's value, and the feedback loop is at least one frame long.
        if constexpr (DlyAudio) SetTaps(v, v.In(1) * v[kAudioFramesPerMs], w, frames);
        w = Next(w, frames);
        // The read must come before the write: at a delay of the whole ring or more, the taps name
        // the very frame that is overwritten below.
        const float d = ReadTaps<Q>(v, ring);
        const float g = v[A::mDiffusion];
        // For g = 0.5 and a single input of 1 on an empty ring, 1 is stored and 0.5 goes out. When
        // that 1 returns as d, -0.5 is stored and 1 - 0.25 = 0.75 goes out.
        const float stored = v.In(0) - g * (d + kDenormalGuard);
        ring[w] = stored;
        v[A::mLineOut] = d + g * stored;
        SetInt(v[A::mWriteCell], w);
        if constexpr (!DlyAudio) AdvanceTaps<Q>(v, frames);
    }
};

// --- Single Delay, event form: pairs (arrival time, value) in the ring, sent when their delay has
// passed. Comparisons are unsigned 32-bit.
template <bool DlyAudio> struct SingleDelayEventLine {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const std::int32_t capacity = IntOf(v[E::mCapacity]);
        if (capacity <= 0) return;
        float* ring = R::Ring(v, E::kReader);
        std::uint32_t delay;
        if constexpr (DlyAudio)
            delay = static_cast<std::uint32_t>(
                _mm_cvttsd_si64(_mm_set_sd(double(v.In(0)) * v[kEventFramesPerMs])));
        else
            delay = static_cast<std::uint32_t>(IntOf(v[E::mDelayFrames]));
        auto elapsed = static_cast<std::uint32_t>(IntOf(v[E::mElapsed]));
        // With a single pair, equal read and write positions could not tell empty from pending.
        // The time cell serves as a pending flag instead, and the elapsed count starts at 0 with
        // each event.
        if (capacity == 1) {
            const std::int32_t pair = IntOf(v[E::mReadCell]);
            if (IntOf(ring[2 * pair]) == 0) return;
            if (elapsed > delay) {
                // The flag is cleared before the value is sent, so the pair already counts as free
                // while the receivers run.
                SetInt(ring[2 * pair], 0);
                v.Send(E::mEventOut, 0, ring[2 * pair + 1]);
            } else {
                SetInt(v[E::mElapsed], static_cast<std::int32_t>(elapsed + 1));
            }
            return;
        }
        // Pairs leave in order of arrival and only the oldest is tested, so a shortened delay can
        // release several in one step. A pair stamped 100 with a delay of 3 goes out when the
        // count is 104. The read position is stored before each send, and the write position is
        // loaded again for each test.
        std::int32_t read = IntOf(v[E::mReadCell]);
        while (read != IntOf(v[E::mWriteCell]) &&
               static_cast<std::uint32_t>(IntOf(ring[2 * read])) + delay < elapsed) {
            const float value = ring[2 * read + 1];
            read = Next(read, capacity);
            SetInt(v[E::mReadCell], read);
            v.Send(E::mEventOut, 0, value);
        }
        SetInt(v[E::mElapsed], static_cast<std::int32_t>(elapsed + 1));
    }
};

// --- Event routines

// Dly of the audio forms: the taps for the new delay, from the write position. An equal value
// changes nothing.
void DelayLineDlyEvent(TModuleMem* mem, std::int32_t voice, float value) {
    // The Diffuser Delay uses this routine too. The smaller slot count is enough for it, because
    // no cell past mRingFrames is touched here.
    const EventVoice v(mem, voice, A::kSlots);
    if (!v.Valid() || value == v[A::mDelayMs]) return;
    // Stored even when the voice has no ring, so that a later InitAudio can work out the taps from
    // it.
    v[A::mDelayMs] = value;
    const std::int32_t frames = IntOf(v[A::mRingFrames]);
    if (frames > 0) SetTaps(v, value * v[kAudioFramesPerMs], IntOf(v[A::mWriteCell]), frames);
}

void DiffuserDffsEvent(TModuleMem* mem, std::int32_t voice, float value) {
    const EventVoice v(mem, voice, A::kDiffuserSlots);
    if (!v.Valid()) return;
    // Past 1 in magnitude, the recirculated g would make the ring's content grow without end. NaN
    // fails both comparisons and becomes -1.
    v[A::mDiffusion] = value > 1.0f ? 1.0f : value >= -1.0f ? value : -1.0f;
}

void SingleDelayDlyEvent(TModuleMem* mem, std::int32_t voice, float value) {
    const EventVoice v(mem, voice, E::kSlots);
    if (!v.Valid()) return;
    // The product is truncated toward zero and its low 32 bits are kept, so 2.9 frames become 2.
    // NaN, or a product beyond 64 bits, converts to a value whose low half is 0 and gives no
    // delay.
    const std::int64_t frames = _mm_cvttsd_si64(_mm_set_sd(double(value) * v[kEventFramesPerMs]));
    SetInt(v[E::mDelayFrames], static_cast<std::int32_t>(static_cast<std::uint32_t>(frames)));
}

void SingleDelayInEvent(TModuleMem* mem, std::int32_t voice, float value) {
    const EventVoice v(mem, voice, E::kSlots);
    if (!v.Valid()) return;
    const std::int32_t capacity = IntOf(v[E::mCapacity]);
    if (capacity <= 0) return;
    float* ring = R::Ring(v, E::kReader);
    // A new event replaces one that is still waiting and restarts its time, since there is room
    // for one value.
    if (capacity == 1) {
        const std::int32_t pair = IntOf(v[E::mReadCell]);
        SetInt(ring[2 * pair], 1);
        ring[2 * pair + 1] = value;
        SetInt(v[E::mElapsed], 0);
        return;
    }
    std::int32_t write = IntOf(v[E::mWriteCell]);
    SetInt(ring[2 * write], IntOf(v[E::mElapsed]));
    ring[2 * write + 1] = value;
    // Equal positions mean empty, so at most capacity - 1 pairs can wait. With capacity 4, read 0
    // and write 3, the next position would be 0; write goes back to 3, and the next event
    // overwrites that pair.
    write = Next(write, capacity);
    // A full queue: the pair just written stays outside the pending range.
    if (write == IntOf(v[E::mReadCell])) write = write == 0 ? capacity - 1 : write - 1;
    SetInt(v[E::mWriteCell], write);
}

// --- Routine tables

template <template <int, bool> class K, bool DlyAudio> AudioRoutine ByQuality(int q, bool poly) {
    // Quality is a template argument of the steps, so the run-time value has to choose among
    // instances here. Values outside 0 to 2 give null, which callers must expect.
    switch (q) {
    case 0:
        return poly ? &PolyForm<K<0, DlyAudio>> : &MonoForm<K<0, DlyAudio>>;
    case 1:
        return poly ? &PolyForm<K<1, DlyAudio>> : &MonoForm<K<1, DlyAudio>>;
    case 2:
        return poly ? &PolyForm<K<2, DlyAudio>> : &MonoForm<K<2, DlyAudio>>;
    default:
        return nullptr;
    }
}

template <template <int, bool> class K> AudioRoutine Pick(bool dlyAudio, int quality, bool poly) {
    return dlyAudio ? ByQuality<K, true>(quality, poly) : ByQuality<K, false>(quality, poly);
}

} // namespace

void DelayLineState::InitAudio(const VoiceCells& v, const DelayBufferReader& ring, float framesPerMs) {
    R::Bind(v, A::kReader, ring, framesPerMs);
    const std::int32_t frames = ring.mFrames;
    SetInt(v[A::mRingFrames], frames);
    // The zero frame count stored above is what the steps test. The cells are still set to valid
    // values, and the stored delay in ms is left alone for the next bind.
    if (frames <= 0) {
        SetInt(v[A::mWriteCell], 0);
        for (int slot = A::mTap0; slot <= A::mTap3; ++slot)
            SetInt(v[slot], 0);
        v[A::mDelayFrac] = 0.0f;
        return;
    }
    // The record may come from a binding to a longer ring: position 900 does not fit in 500 frames
    // and starts again at 0.
    std::int32_t w = IntOf(v[A::mWriteCell]);
    if (w < 0 || w >= frames) {
        w = 0;
        SetInt(v[A::mWriteCell], 0);
    }
    // Computed from ms again, because the rate factor or the ring size may differ from the last
    // binding.
    SetTaps(v, v[A::mDelayMs] * framesPerMs, w, frames);
}

void DelayLineState::InitEvent(const VoiceCells& v, const DelayBufferReader& ring, float framesPerMs,
                               int voice) {
    R::Bind(v, E::kReader, ring, framesPerMs);
    SetInt(v[E::mVoice], voice);
    // A pair takes two frames, so an odd last frame is unused: 9 frames hold 4 pairs, and a ring
    // of 1 frame holds none.
    const std::int32_t capacity = ring.mFrames / 2;
    SetInt(v[E::mCapacity], capacity);
    const std::int32_t read = IntOf(v[E::mReadCell]);
    const std::int32_t write = IntOf(v[E::mWriteCell]);
    if (capacity <= 0 || read < 0 || read >= capacity || write < 0 || write >= capacity) {
        // The line is emptied.
        SetInt(v[E::mReadCell], 0);
        SetInt(v[E::mWriteCell], 0);
        SetInt(v[E::mElapsed], 0);
        // The one-pair line keeps its pending state in the ring itself, so resetting the positions
        // does not empty it. Without capacity nothing is written, as the start may then point into
        // the constant zero frames.
        if (capacity == 1) SetInt(ring.mBufStart[0], 0);
    }
}

namespace DelayLine {

void BindRecords(TModuleMem& mem, IDelayBuffer* buffer, bool eventForm) {
    if (mem.mpOut == nullptr && mem.mppOut == nullptr) return;
    const int slots = eventForm                       ? static_cast<int>(E::kSlots)
                      : mem.mType == MT_DiffuserDelay ? static_cast<int>(A::kDiffuserSlots)
                                                      : static_cast<int>(A::kSlots);
    // A memory with fewer slots than the form's record is left untouched, since binding would
    // store past its end. The Diffuser Delay needs one slot more, for its diffusion.
    if (mem.mNumOut < slots) return;
    const int states = BoundStates(mem);
    for (int voice = 0; voice < states; ++voice) {
        const DelayBufferReader ring = DelayBufferReader::Bind(buffer, voice);
        const VoiceCells cells{mem, voice};
        if (eventForm)
            DelayLineState::InitEvent(cells, ring, mem.mRateFactor, voice);
        else
            DelayLineState::InitAudio(cells, ring, mem.mRateFactor);
    }
}

AudioRoutine PickSingleDelayForm(bool audio, bool dlyAudio, int quality, bool poly) {
    // Quality plays no part in the event form: values are sent on as they came, without
    // interpolation.
    if (!audio) {
        if (dlyAudio)
            return poly ? &PolyForm<SingleDelayEventLine<true>> : &MonoForm<SingleDelayEventLine<true>>;
        return poly ? &PolyForm<SingleDelayEventLine<false>> : &MonoForm<SingleDelayEventLine<false>>;
    }
    return Pick<SingleDelayAudio>(dlyAudio, quality, poly);
}

AudioRoutine PolySingleDelayRoutine(int quality) {
    return ByQuality<SingleDelayAudio, true>(quality, true);
}

AudioRoutine PickDiffuserForm(bool dlyAudio, int quality, bool poly) {
    return Pick<DiffuserDelayAudio>(dlyAudio, quality, poly);
}

EventRoutine PickSingleDelayEventForm(bool audio, std::int32_t id) {
    // In is a signal in the audio form and is read by the step, so Dly is the one input with an
    // event routine.
    if (audio) return id == kDlyId ? &DelayLineDlyEvent : nullptr;
    if (id == kDlyId) return &SingleDelayDlyEvent;
    return id == kInId ? &SingleDelayInEvent : nullptr;
}

EventRoutine PickDiffuserEventForm(std::int32_t id) {
    // Shared with the Single Delay, because both keep delay, taps and write position in the same
    // cells. Each step reads them from its own meaning of the write position.
    if (id == kDlyId) return &DelayLineDlyEvent;
    return id == kDffsId ? &DiffuserDffsEvent : nullptr;
}

} // namespace DelayLine
