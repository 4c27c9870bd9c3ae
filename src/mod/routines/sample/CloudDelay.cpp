/*
 * Lets every voice record its input into a ring and play overlapping grains out of it.
 * BindCloudDelayRecords must run first: it ties each voice record to its ring and settings and
 * makes the first start due. From then on Engine drives DelayTraits, where Prepare writes the
 * input, StartGrain draws the values of a new grain and ReadAndAdvance adds one sample of a grain
 * to the sums. Write position and read indices share one running count and are reduced modulo the
 * ring size just to address a frame. The event handlers set flags in the same record, and the
 * drawing getters read it.
 */
#include "CloudDelay.h"

#include "GrainCloudRandom.h"
#include "GrainScheduler.h"
#include "GrainSettings.h"
#include "IAudioBuf.h"
#include "IDelayBuffer.h"
#include "ModuleTypeId.h"
#include "SampleVoice.h"
#include "SamplerVoices.h"
#include "SharedTables.h"
#include "TModuleMem.h"
#include "VoiceAccess.h"

#include <cmath>
#include <cstdint>

namespace {

using namespace grainscheduler;

// ------------------------------------------------------------------------------------------------
// Cloud Delay

using D = GrainDelayState;

// Returns a reference into the voice's cells, so callers can store a float directly or put an
// integer in the same cell through SetInt. Read such integer cells back with GDInt, not as floats.
template <class V> float& GD(const V& v, std::int32_t g, int f) {
    return v[grainpool::Pool<D>::Slot(g, f)];
}
template <class V> std::int32_t GDInt(const V& v, std::int32_t g, int f) {
    return IntOf(GD(v, g, f));
}

template <int Q> struct DelayTraits {
    using S = D;
    static constexpr bool kReleaseAll = false;

    // Records the input unless frozen; false (silence) for a voice without a ring.
    template <class V> static bool Prepare(const V& v, TModuleMem& mem) {
        // This check keeps the later divisions safe from a zero ring size: StartGrain and
        // ReadAndAdvance take the ring size and pointer as valid without testing them again.
        const std::int32_t ring = IntOf(v[D::mRingSize]);
        float* frames = samplervoice::RefOf<float>(v, D::mRing);
        if (ring <= 0 || frames == nullptr) return false;
        // A frozen voice skips the write and the count but still returns true, so its grains go on
        // reading the frames already held.
        if (IntOf(v[D::mFreeze]) == 0) {
            const std::int32_t w = IntOf(v[D::mWritePos]);
            frames[w % ring] = v.In(kDelayIn);
            SetInt(v[D::mWritePos], w + 1);
            if (w + 1 >= kRebaseAt) RebaseRing(v, ring);
        }
        // The panels redraw the ring at their next timer.
        mem.RequestPanelRefresh(2);
        return true;
    }
    template <class V> static void Silence(const V& v) {
        v[D::mOutL] = 0.0f;
        v[D::mOutR] = 0.0f;
    }
    // Lowers the write position and every read index by the same whole number of rings.
    template <class V> static void RebaseRing(const V& v, std::int32_t ring) {
        // The shift is the largest multiple of the ring size that fits in kRebase, or one ring if
        // the ring is at least that long. Being a multiple, it leaves every position modulo the
        // ring unchanged, so grains go on reading the same frames while the counters stay clear of
        // integer overflow.
        const std::int32_t shift = ring >= kRebase ? ring : (kRebase / ring) * ring;
        SetInt(v[D::mWritePos], IntOf(v[D::mWritePos]) - shift);
        for (std::int32_t g = 0; g < D::kCount; ++g) {
            std::int32_t r = GDInt(v, g, D::mReadIndex) - shift;
            // Frames older than a whole ring are gone anyway; the index keeps its ring position.
            if (r < 0) r = ((r % ring) + ring) % ring;
            SetInt(GD(v, g, D::mReadIndex), r);
        }
    }
    // Nothing to do here, because the ring counters follow the write position and not the clock.
    // Prepare lowers them through RebaseRing.
    template <class V> static void Rebase(const V&) {}
    template <class V> static void EndGrain(const V&, std::int32_t) {}

    // Fills grain g from the inputs and returns whether it is to sound. A suppressed start still
    // runs through the draws and sets mNextDistance, so the schedule goes on, but it sends no
    // events and returns false.
    template <class V> static bool StartGrain(const V& v, std::int32_t g, TModuleMem&, bool suppressed) {
        const SettingsRefs settings = SettingsOf<D>(v);
        const double spms = v[D::mSamplesPerMs];
        const std::int32_t ring = IntOf(v[D::mRingSize]);
        const float& pIn = v.In(kDelayP);
        const float& dfIn = v.In(kDelayDF);
        const float pjIn = v.In(kDelayPJ);
        const double pj = *settings.pjStatic != 0 ? GrainCloudRandom::Stepped(pjIn, IntOf(v[D::mActiveCount]))
                                                  : GrainCloudRandom::Bipolar(pjIn);
        // DF counts as the pitch only while P is unconnected. Its magnitude is turned into
        // semitones first, so that the jitter is added on the same scale as for P. With neither
        // connected the base is 0 semitones, a ratio of 1.
        double ratio;
        if (IsUnconnected(pIn) && !IsUnconnected(dfIn))
            ratio = SemitoneRatio(
                static_cast<float>(RatioToSemitones(std::fabs(static_cast<double>(dfIn))) + pj));
        else
            ratio = SemitoneRatio(static_cast<float>((!IsUnconnected(pIn) ? pIn : 0.0f) + pj));
        // Length.
        const auto lenMs = static_cast<float>((!IsUnconnected(v.In(kDelayLen)) ? v.In(kDelayLen) : 30.0f) +
                                              GrainCloudRandom::Bipolar(v.In(kDelayLnJ)));
        double lenOut = lenMs * v[D::mSamplesPerMs];
        // Written as a negated comparison so that NaN also ends up as one sample. lenOut is a
        // divisor further down and must not be zero.
        if (!(lenOut >= 1.0)) lenOut = 1.0;
        if (lenOut > kMaxAhead / 4) lenOut = kMaxAhead / 4;
        // The sign of DF sets the direction even when P supplies the pitch.
        const bool backward = dfIn < 0.0f;
        const auto span = static_cast<std::int32_t>(lenOut);
        SetInt(v[D::mGrainSpan], backward ? -span : span);
        // Delay.
        double dlyMs = !IsUnconnected(v.In(kDelayDly)) ? v.In(kDelayDly) : 0.0f;
        if (!IsUnconnected(v.In(kDelayDlJ))) dlyMs += GrainCloudRandom::Bipolar(v.In(kDelayDlJ));
        // The delay is cut to a whole number of samples and held within the ring. At 44.1 samples
        // per ms, 5000 ms is 220500 samples, which a ring of 4410 limits to 4409. The event output
        // reports this limited delay, not the requested one.
        std::int64_t d = TruncInto(dlyMs * spms, -1, std::int64_t{ring} - 1);
        float delayMs = 0.0f;
        if (d < 0)
            d = 0;
        else
            delayMs = static_cast<float>(static_cast<double>(d) / spms);
        SetInt(v[D::mDelay], static_cast<std::int32_t>(d));
        // Amplitude.
        double amp = !IsUnconnected(v.In(kDelayA)) ? v.In(kDelayA) : 1.0f;
        if (*settings.correction != 0) amp *= Correction(IntOf(v[D::mActiveCount]));
        // Read start.
        const double w = IntOf(v[D::mWritePos]);
        double pnj;
        if (!backward) {
            double start = w - static_cast<double>(d);
            // A grain faster than the recording could overtake the write position, so its start
            // moves back until it ends there. With w 10000, d 500, length 1000 and ratio 2, the
            // end would be 11500, so the start becomes 8000 instead of 9500.
            if (ratio > 1.0 && start + lenOut * ratio > w) start = w - lenOut * ratio;
            pnj = GrainCloudRandom::Bipolar(v.In(kDelayPnJ));
            SetInt(GD(v, g, gDirection), 1);
            SetInt(GD(v, g, D::mReadIndex), static_cast<std::int32_t>(TruncInto(start, 0, INT32_MAX)));
            GD(v, g, D::mReadRate) = static_cast<float>(ratio);
        } else {
            // A backward index starts one ring higher, which is the same frame modulo the ring,
            // and counts down towards the write position from above. With ring 4410, w 10000, d
            // 4000, length 1000 and ratio 2, start is 10410 and e is 8410, so start rises by 1591
            // to 12001 and the grain ends at 10001, just above w.
            double start = w + ring - static_cast<double>(d);
            const double e = start - lenOut * ratio;
            if (ratio > 1.0 && e <= w) start += w + 1.0 - e;
            pnj = GrainCloudRandom::Bipolar(v.In(kDelayPnJ));
            SetInt(GD(v, g, gDirection), -1);
            SetInt(GD(v, g, D::mReadIndex), static_cast<std::int32_t>(TruncInto(start, 0, INT32_MAX)));
            GD(v, g, D::mReadRate) = static_cast<float>(-ratio);
        }
        GD(v, g, D::mReadFrac) = 0.0f;
        // Pan -1 to 1 maps to x from 0 to 1. The curves give 1 and 0 at the far left and 0.75 on
        // both sides in the centre. Jitter that pushes past an edge is clamped.
        const double x = LimitTo(static_cast<float>((v.In(kDelayPan) + pnj + 1.0) * 0.5), 0.0f, 1.0f);
        GD(v, g, gGainL) = static_cast<float>(amp * (1.0 - x * x));
        GD(v, g, gGainR) = static_cast<float>(amp * (1.0 - (1.0 - x) * (1.0 - x)));
        const float& ps = v.In(kDelayPS);
        // The slide is added to the rate once per sample, so over lenOut samples the rate reaches
        // its start value times the PS ratio: 12 semitones double it. It is computed from
        // mReadRate, which must therefore be set before, and takes its sign from there.
        GD(v, g, mSlide) =
            !IsUnconnected(ps)
                ? static_cast<float>((SemitoneRatio(ps) - 1.0) * GD(v, g, D::mReadRate) / lenOut)
                : 0.0f;
        Engine<DelayTraits>::SetEnvelope(v, g, !IsUnconnected(v.In(kDelayAtt)) ? v.In(kDelayAtt) : 0.2f,
                                         !IsUnconnected(v.In(kDelayDec)) ? v.In(kDelayDec) : 0.2f, lenOut);
        if (!suppressed) v.Send(D::mGrainLen, 2, static_cast<float>(lenOut / spms));
        const auto dist = static_cast<float>((!IsUnconnected(v.In(kDelayDist)) ? v.In(kDelayDist) : 20.0f) +
                                             GrainCloudRandom::Bipolar(v.In(kDelayDisJ)));
        const std::int64_t n = TruncInto(dist * v[D::mSamplesPerMs], 0, static_cast<std::int64_t>(kMaxAhead));
        // At least one sample, so the next start never falls on the current one. The default of 20
        // ms gives 882 samples at 44.1 per ms.
        SetInt(v[D::mNextDistance], n < 2 ? 1 : static_cast<std::int32_t>(n));
        if (suppressed) return false;
        v.Send(D::mDlyOut, 0, delayMs);
        // The trigger goes out last, after the length and delay that belong to the same grain.
        v.Send(D::mGrainTrig, 1, 1.0f);
        return true;
    }

    // Reads at the current position first and moves on afterwards, so the first sample of a grain
    // comes from its exact start. The slide changes the rate before the move.
    template <class V>
    static void ReadAndAdvance(const V& v, std::int32_t g, EnvelopeGains gains, float& sumL, float& sumR) {
        const std::int32_t ring = IntOf(v[D::mRingSize]);
        const float* frames = samplervoice::RefOf<const float>(v, D::mRing);
        std::int32_t index = GDInt(v, g, D::mReadIndex);
        std::int32_t i = index % ring;
        if (i < 0) i += ring;
        const float s = Kernel<Q>(frames + i, GD(v, g, D::mReadFrac));
        sumL += s * gains.left;
        sumR += s * gains.right;
        const float rate = GD(v, g, D::mReadRate) + GD(v, g, mSlide);
        GD(v, g, D::mReadRate) = rate;
        const std::int32_t w = IntOf(v[D::mWritePos]);
        float frac = GD(v, g, D::mReadFrac);
        if (GDInt(v, g, gDirection) >= 0) {
            if (rate > 0.0f) {
                frac += rate;
                const std::int32_t k = samplervoice::SatTrunc(frac);
                // The whole part moves to the index and the rest stays in the fraction: 0.75 plus
                // a rate of 1.5 is 2.25, so the index gains 2 and 0.25 remains. The 64-bit sum
                // cannot overflow before it is limited.
                std::int64_t next = std::int64_t{index} + k;
                frac -= static_cast<float>(k);
                if (!(frac >= 0.0f && frac < 1.0f)) frac = 0.0f;
                // A forward grain that catches up with the recording is held at the write
                // position, and its slide ends so that the rate stops growing.
                if (next > w) {
                    next = w;
                    GD(v, g, mSlide) = 0.0f;
                } else if (next <= 0) {
                    next = 0;
                }
                index = static_cast<std::int32_t>(next);
            } else {
                // A slide has brought the rate to zero or past it. The grain stays on its frame
                // from here on and does not turn round.
                GD(v, g, D::mReadRate) = 0.0f;
                GD(v, g, mSlide) = 0.0f;
            }
        } else {
            if (rate < 0.0f) {
                frac += rate;
                const std::int32_t k = samplervoice::SatTrunc(frac);
                // Backward, the fraction stays in (-2, -1] and the index sits above the true
                // position to make up for it. From -1 with a rate of -1.5 the sum is -2.5 and k is
                // -2, so the index drops by 1 and the fraction becomes -1.5: together 2.5 below
                // the old index.
                std::int64_t next = std::int64_t{index} + k + 1;
                frac -= static_cast<float>(k + 1);
                if (!(frac > -2.0f && frac <= 0.0f)) frac = -1.0f;
                // The rising write position and the falling index meet here. The grain is kept one
                // above w, since at w or below it would jump from the oldest frames to the newest.
                if (next <= w) {
                    next = std::int64_t{w} + 1;
                    GD(v, g, mSlide) = 0.0f;
                } else if (next > INT32_MAX) {
                    next = INT32_MAX;
                }
                index = static_cast<std::int32_t>(next);
            } else {
                GD(v, g, D::mReadRate) = 0.0f;
                GD(v, g, mSlide) = 0.0f;
            }
        }
        SetInt(GD(v, g, D::mReadIndex), index);
        GD(v, g, D::mReadFrac) = frac;
    }

    template <class V> static void Output(const V& v, float sumL, float sumR) {
        v[D::mOutL] = sumL;
        v[D::mOutR] = sumR;
    }
};

template <int Q> struct GrainCloudDelayAudio {
    template <class V> static void Step(const V& v, TModuleMem& mem) { Engine<DelayTraits<Q>>::Step(v, mem); }
    static void Poly(TModuleMem* mem) { PolyForm<GrainCloudDelayAudio>(mem); }
    static void Mono(TModuleMem* mem) { MonoForm<GrainCloudDelayAudio>(mem); }
};

} // namespace

void BindCloudDelayRecords(TModuleMem& mem, IDelayBuffer* buffer, GrainSettings* settings) {
    if (mem.mType != MT_CloudDelay) return;
    const int states = BindableStates(&mem, D::kSlots);
    for (int voice = 0; voice < states; ++voice) {
        const Cells v{mem, voice};
        BindPool<D>(v, settings, voice);
        SetInt(v[D::mNextEventTime], 0x3FFFFFFF);
        // Voices beyond the buffer's count get no ring, and a buffer that is not float or is
        // interleaved is refused as well. In both cases the frame count is 0, the size below turns
        // negative and is stored as 0, which Prepare treats as no ring.
        IAudioBuf* ring =
            buffer != nullptr && voice < buffer->GetNumVoices() ? buffer->GetVoiceBuffer(voice) : nullptr;
        float* start = ring != nullptr && ring->IsFloat() != 0 && ring->IsInterleaved() == 0
                           ? static_cast<float*>(ring->GetSampleAddress(0, 0))
                           : nullptr;
        const std::int32_t frames = start != nullptr ? ring->GetNumFrames() : 0;
        // The kernel reads three frames behind the ring index: the buffer's guard frames, or the
        // ring's own last frames when it has none.
        const std::int32_t size = ring != nullptr && ring->GetGuardFrames() >= 3 ? frames - 1 : frames - 4;
        samplervoice::SetRef(v, D::mRing, start);
        SetInt(v[D::mRingSize], size > 0 ? size : 0);
        // Starting at one full ring instead of 0 keeps w - d positive for the longest delay, ring
        // - 1, while the first write still lands on frame 0.
        SetInt(v[D::mWritePos], size > 0 ? size : 0);
        v[D::mSamplesPerMs] = mem.mRateFactor;
        SetInt(v[D::mFreeze], 0);
        for (std::int32_t g = 0; g < D::kCount; ++g) {
            SetInt(GD(v, g, D::mReadIndex), 0);
            GD(v, g, D::mReadFrac) = 0.0f;
            GD(v, g, D::mReadRate) = 0.0f;
        }
        // Set last, once the ring, settings and grain cells are in place, because it makes the
        // first start due at clock 0.
        SetInt(v[D::mNextEventTime], 0);
    }
}

AudioRoutine PickCloudDelayForm(int quality, bool poly) {
    return ByQuality<GrainCloudDelayAudio>(quality, poly);
}

void OnCloudDelayGate(TModuleMem* mem, std::int32_t voice, float value) {
    const EventVoice v(mem, voice, D::kSlots);
    if (!ModuleReachable(mem, true) || !v.Valid()) return;
    // Values of -1 and below suppress grains. Anything higher lifts that again, but just values
    // above 0 also pull the pending start, so 0 or -0.5 merely ends the suppression.
    if (value <= -1.0f) {
        SetInt(v[D::mSuppress], 1);
        return;
    }
    SetInt(v[D::mSuppress], 0);
    if (value > 0.0f) PullPendingStart<D>(v);
}

void OnCloudDelayFreeze(TModuleMem* mem, std::int32_t voice, float value) {
    const EventVoice v(mem, voice, D::kSlots);
    if (!ModuleReachable(mem, true) || !v.Valid()) return;
    SetInt(v[D::mFreeze], value > 0.0f ? 1 : 0);
}

namespace {

// Cell `field` of row `row` of either layout; null when the memory has no such cell.
const float* DelayStateCell(const TModuleMem* mem, int field, std::int32_t row) {
    if (mem == nullptr || mem->mNumOut < GrainDelayState::kSlots) return nullptr;
    // This layout holds a single voice, so the row is ignored.
    if (mem->mpOut != nullptr) return &mem->mpOut[field];
    if (mem->mppOut == nullptr || row < 0 || row >= mem->mNumVoices) return nullptr;
    return &mem->mppOut[field][row];
}

} // namespace

std::int32_t GrainDelayState::GetFill(const TModuleMem* mem, std::int32_t row) {
    const float* freeze = DelayStateCell(mem, mFreeze, row);
    return freeze != nullptr ? IntOf(*freeze) : 0;
}

void GrainDelayState::ReadLastGrain(const TModuleMem* mem, std::int32_t row, double& delay, double& span) {
    delay = 0.0;
    span = 0.0;
    const float* size = DelayStateCell(mem, mRingSize, row);
    if (size == nullptr || IntOf(*size) <= 0) return;
    const auto ring = static_cast<double>(IntOf(*size));
    // The check on mRingSize covers these cells too, as DelayStateCell returns null by memory and
    // row, not by field. A backward grain of 1323 samples in a ring of 4410 gives a span of -0.3.
    delay = static_cast<double>(IntOf(*DelayStateCell(mem, mDelay, row))) / ring;
    span = static_cast<double>(IntOf(*DelayStateCell(mem, mGrainSpan, row))) / ring;
}

float GrainDelayState::ReadPosition(const TModuleMem* mem, double x, std::int32_t count, std::int32_t row) {
    constexpr float kNoValue = 3.4028235e38f;
    const float* size = DelayStateCell(mem, mRingSize, row);
    if (size == nullptr || count <= 0) return kNoValue;
    const std::int32_t ring = IntOf(*size);
    // Lets RefOf read the two cells of the ring reference through operator[], as it does with a
    // voice. The size cell found above proves that the row exists.
    struct Row {
        const TModuleMem* mem;
        std::int32_t row;
        float operator[](int field) const { return *DelayStateCell(mem, field, row); }
    } const cells{mem, row};
    const float* frames = RefOf<const float>(cells, mRing);
    const std::int32_t part = ring > 0 ? ring / count : 0;
    if (frames == nullptr || part <= 0) return kNoValue;
    std::int32_t w = IntOf(cells[mWritePos]) % ring;
    if (w < 0) w += ring;
    // Starts at the part after the one being written, which mixes old and new frames. With ring
    // 100, count 25 and w at 50, a part is 4 frames and from is 52: column 0 shows frame 52, and
    // column 24 wraps from 148 to 48.
    const std::int64_t from = std::int64_t{w / part + 1} * part;
    const double column = std::floor(x * count + 0.5);
    // x = 1 rounds to column count, which is outside the view, and NaN fails the negated test as
    // well.
    if (!(column >= 0.0 && column < static_cast<double>(count))) return kNoValue;
    const std::int64_t at = (from + static_cast<std::int64_t>(column) * ring / count) % ring;
    // Rounds down to the first frame of the part, so a column keeps showing the same recorded
    // frame between redraws.
    return frames[at / part * part];
}
