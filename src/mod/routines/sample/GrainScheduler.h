// The grain scheduler shared by both grain clouds (GrainCloud.cpp, CloudDelay.cpp): every start of a
// voice draws its grain from the inputs, schedules the grain's envelope stages on the voice's time
// list and the next start a distance later; above the module's maximum number of grains the oldest
// ones fade out within 64 samples. A cloud's traits supply what differs: its layout, the start of a
// grain, its read and advance, the release policy and the output of the sums. Here too: the read
// kernels, the references into the module's GrainSettings and the steps of binding a voice record.
//
// Clocks, event times and ring positions are 32-bit counters; a voice lowers all of them together
// (the ring positions by a whole number of rings) long before they could overflow.
#pragma once

#include "BoundStates.h"
#include "GrainCloudRandom.h"
#include "GrainPool.h"
#include "GrainSettings.h"
#include "RoutineTypes.h"
#include "SampleVoice.h"
#include "TModuleMem.h"
#include "VoiceAccess.h"

#include <atomic>
#include <cmath>
#include <cstdint>

namespace grainscheduler {

using namespace grainpool;

constexpr int kTableLast = GrainSettings::kTableLength - 1;
constexpr float kTableSteps = static_cast<float>(GrainSettings::kTableLength);
// A stolen grain fades out within this many samples.
constexpr double kReleaseSamples = 64.0;
// Counters are lowered by kRebase once they reach kRebaseAt; event times lie at most kMaxAhead
// samples ahead of the clock, so every counter stays far below 2^31.
constexpr std::int32_t kRebaseAt = 1 << 30;
constexpr std::int32_t kRebase = 1 << 29;
constexpr double kMaxAhead = static_cast<double>(1 << 28);
// The most event actions of one voice in one sample: every grain can act a few times at most, so
// this bound is never reached by a sound pool; it keeps a corrupted one from hanging the thread.
constexpr int kMaxActions = 8 * 192;

// clock + x truncated, never before the clock and never more than kMaxAhead after it (NaN: the
// clock itself).
inline std::int32_t TimeAfter(std::int32_t clock, double x) {
    if (!(x >= 0.0)) return clock;
    if (x > kMaxAhead) x = kMaxAhead;
    return static_cast<std::int32_t>(static_cast<double>(clock) + x);
}

// A double truncated toward zero into [low, high]; NaN gives low.
inline std::int64_t TruncInto(double x, std::int64_t low, std::int64_t high) {
    if (!(x >= static_cast<double>(low))) return low;
    if (x >= static_cast<double>(high)) return high;
    return static_cast<std::int64_t>(x);
}

// A frequency ratio in semitones.
inline double RatioToSemitones(double x) {
    return std::log(x) * 17.312339782714844;
}

// 1/sqrt(n) for n >= 2, 1/sqrt(2) for 0 and 1.
inline float Correction(std::int32_t n) {
    return n <= 2 ? 0.70710677f : 1.0f / std::sqrt(static_cast<float>(n));
}

// Read kernel q on the taps x0 .. x3 with fraction f (for one grain, or for the four lanes of a
// group, in __m128 with the arithmetic of single floats lane by lane).
template <int Q, class F> F KernelOf(F x0, F x1, F x2, F x3, F f) {
    if constexpr (Q == 0) {
        return x0;
    } else if constexpr (Q == 1) {
        return x0 + (x1 - x0) * f;
    } else {
        const F c1 = 0.5f * (x2 - x0);
        const F c3 = 0.5f * ((x3 - x0) + 3.0f * (x1 - x2));
        const F c2 = x0 - x1 + c1 - c3;
        return x1 + f * (c1 + f * (c2 + f * c3));
    }
}
// The taps a kernel of quality q reads from d[0].
template <int Q> constexpr int kTaps = Q == 0 ? 1 : Q == 1 ? 2 : 4;
// Read kernel q at d[0] with fraction f (the taps d[0] .. d[3]).
template <int Q> float Kernel(const float* d, float f) {
    return KernelOf<Q>(d[0], kTaps<Q> > 1 ? d[1] : 0.0f, kTaps<Q> > 2 ? d[2] : 0.0f,
                       kTaps<Q> > 2 ? d[3] : 0.0f, f);
}

// The gains of a grain's sample: its gains times its envelope.
struct EnvelopeGains {
    float left;
    float right;
};

// What a voice record refers to of the module's GrainSettings; all null while it is unbound.
struct SettingsRefs {
    const std::int32_t* maxGrains;
    const std::int32_t* correction;
    const std::int32_t* pjStatic;
    const float* attackTable;
    const float* decayTable;

    bool Bound() const {
        return maxGrains != nullptr && correction != nullptr && pjStatic != nullptr &&
               attackTable != nullptr && decayTable != nullptr;
    }
    std::int32_t MaxGrains() const { return *maxGrains < 1 ? 1 : *maxGrains > 128 ? 128 : *maxGrains; }
};

template <class S, class V> SettingsRefs SettingsOf(const V& v) {
    return {samplervoice::RefOf<const std::int32_t>(v, S::mMaxGrainsRef),
            samplervoice::RefOf<const std::int32_t>(v, S::mCorrectionRef),
            samplervoice::RefOf<const std::int32_t>(v, S::mPJStaticRef),
            samplervoice::RefOf<const float>(v, S::mAttackTable),
            samplervoice::RefOf<const float>(v, S::mDecayTable)};
}

// The references of a voice record into the settings (none for null).
template <class S, class V> void BindSettings(const V& v, GrainSettings* settings) {
    samplervoice::SetRef(v, S::mMaxGrainsRef, settings != nullptr ? &settings->maxGrains : nullptr);
    samplervoice::SetRef(v, S::mCorrectionRef, settings != nullptr ? &settings->correction : nullptr);
    samplervoice::SetRef(v, S::mPJStaticRef, settings != nullptr ? &settings->pjStatic : nullptr);
    samplervoice::SetRef(v, S::mAttackTable, settings != nullptr ? settings->attackTable : nullptr);
    samplervoice::SetRef(v, S::mDecayTable, settings != nullptr ? settings->decayTable : nullptr);
}

// Whether a memory's module is there and, unless `duringUpdate`, the ensemble is not updating its
// structure.
inline bool ModuleReachable(const TModuleMem* mem, bool duringUpdate) {
    if (mem == nullptr || mem->mpModule == nullptr) return false;
    return duringUpdate || mem->mpBulkUpdate == nullptr ||
           mem->mpBulkUpdate->load(std::memory_order_acquire) == 0;
}

// ------------------------------------------------------------------------------------------------
// The scheduler, the envelopes and the stealing, shared by both clouds. T is the type's traits:
// its layout S, StartGrain (false: the start is put off as suppressed), Read and Advance of one
// grain, the release policy and the output of the sums.

template <class T> struct Engine {
    using S = typename T::S;
    using P = grainpool::Pool<S>;

    template <class V> static std::int32_t G(const V& v, std::int32_t g, int f) { return P::Get(v, g, f); }
    template <class V> static void SetG(const V& v, std::int32_t g, int f, std::int32_t x) {
        P::Set(v, g, f, x);
    }
    template <class V> static float& F(const V& v, std::int32_t g, int f) { return v[P::Slot(g, f)]; }

    template <class V> static void UpdateNextEventTime(const V& v) {
        SetInt(v[S::mNextEventTime], G(v, P::Head(v), mEventTime));
    }

    // Envelope lengths from Att and Dec (fractions of the grain; scaled when their sum exceeds 1).
    template <class V>
    static void SetEnvelope(const V& v, std::int32_t g, float att, float dec, double lenOut) {
        float a = LimitBelow(att, 0.0f), d = LimitBelow(dec, 0.0f);
        if (a + d > 1.0f) {
            const float scale = 1.0f / (a + d);
            a *= scale;
            d *= scale;
        }
        const auto len = static_cast<float>(lenOut);
        F(v, g, mAttackLen) = a * len;
        F(v, g, mDecayLen) = d * len;
        F(v, g, mSustainLen) = len - F(v, g, mDecayLen) - F(v, g, mAttackLen);
    }

    // Releases grain g: it fades from its present level within min(decay, 64, time to the head's
    // event) samples.
    template <class V> static void Release(const V& v, std::int32_t g, const SettingsRefs& settings) {
        const std::int32_t clock = IntOf(v[S::mClock]);
        const auto index = [&](std::int32_t grain) {
            const float phase = F(v, grain, mEnvPhase);
            return phase >= 0.0f && phase < kTableSteps ? static_cast<int>(phase) : kTableLast;
        };
        float level = 0.0f;
        switch (G(v, g, mStage)) {
        case 1:
            level = settings.attackTable[index(g)];
            break;
        case 2:
            level = 1.0f;
            break;
        case 3:
            level = settings.decayTable[index(g)];
            break;
        default:
            break;
        }
        F(v, g, mReleaseLevel) = level;
        const std::int32_t headTime = G(v, P::Head(v), mEventTime);
        const double t = headTime > clock ? static_cast<double>(headTime - clock) : 0.0;
        double len = F(v, g, mDecayLen);
        if (!(len <= kReleaseSamples)) len = kReleaseSamples;
        if (t < len) len = t;
        F(v, g, mDecayLen) = static_cast<float>(len);
        F(v, g, mEnvPhase) = 0.0f;
        F(v, g, mDecayStep) = static_cast<float>(kTableSteps / (1.0 + len));
        SetG(v, g, mEventTime, TimeAfter(clock, len));
        SetG(v, g, gNextEvent, 0);
        SetG(v, g, mStage, 4);
        P::MoveToHeadAndSort(v, g);
    }

    // After a start: releases grains above the maximum (all of them, or one per start) and takes
    // the next pending start from the free records. Without a grain to release, or without a free
    // record, no start is scheduled; the voice starts again when its last grain ends.
    template <class V> static void ScheduleNextGrain(const V& v, const SettingsRefs& settings) {
        std::int32_t c = IntOf(v[S::mActiveCount]);
        const std::int32_t maximum = settings.MaxGrains();
        while (c > maximum) {
            std::int32_t g = IntOf(v[S::mOldest]);
            while (g != kNone && G(v, g, mStage) == 4)
                g = G(v, g, mNewer);
            if (g == kNone) return;
            Release(v, g, settings);
            --c;
            if (!T::kReleaseAll) break;
        }
        const std::int32_t g = P::TakeFree(v);
        if (g == kNone) return;
        SetG(v, g, mEventTime, TimeAfter(IntOf(v[S::mClock]), IntOf(v[S::mNextDistance])));
        SetG(v, g, gNextEvent, 1);
        SetG(v, g, mStage, 0);
        P::SortHead(v);
    }

    // The events due at the clock, in time-list order.
    template <class V> static void RunEvents(const V& v, TModuleMem& mem, const SettingsRefs& settings) {
        const std::int32_t clock = IntOf(v[S::mClock]);
        for (int actions = 0; actions < kMaxActions && clock >= IntOf(v[S::mNextEventTime]); ++actions) {
            const std::int32_t h = P::Head(v);
            switch (G(v, h, gNextEvent)) {
            case 1:
                if (!T::StartGrain(v, h, mem, IntOf(v[S::mSuppress]) != 0)) {
                    const double total =
                        static_cast<double>(F(v, h, mAttackLen)) + F(v, h, mSustainLen) + F(v, h, mDecayLen);
                    std::int32_t t = TimeAfter(clock, total);
                    if (t <= clock) t = clock + 1;
                    SetG(v, h, mEventTime, t);
                    SetG(v, h, mStage, 0);
                    P::SortHead(v);
                    break;
                }
                F(v, h, mEnvPhase) = 0.0f;
                F(v, h, mAttackStep) = kTableSteps / (1.0f + F(v, h, mAttackLen));
                SetG(v, h, mEventTime, TimeAfter(clock, F(v, h, mAttackLen)));
                SetG(v, h, gNextEvent, 2);
                SetG(v, h, mStage, 1);
                P::SortHead(v);
                ScheduleNextGrain(v, settings);
                break;
            case 2:
                SetG(v, h, mEventTime, TimeAfter(clock, F(v, h, mSustainLen)));
                SetG(v, h, gNextEvent, 3);
                SetG(v, h, mStage, 2);
                P::SortHead(v);
                break;
            case 3:
                F(v, h, mEnvPhase) = 0.0f;
                F(v, h, mDecayStep) = kTableSteps / (1.0f + F(v, h, mDecayLen));
                SetG(v, h, mEventTime, TimeAfter(clock, F(v, h, mDecayLen)));
                SetG(v, h, gNextEvent, 0);
                SetG(v, h, mStage, 3);
                P::SortHead(v);
                break;
            default:
                T::EndGrain(v, h);
                SetG(v, h, mEventTime, 0);
                SetG(v, h, gNextEvent, 1);
                SetG(v, h, mStage, 0);
                P::RetireHead(v);
                v.Send(S::mGrainTrig, 1, 0.0f);
                break;
            }
            UpdateNextEventTime(v);
        }
    }

    // The envelope gains of grain g for this sample, stored in the grain's record and answered.
    template <class V>
    __attribute__((always_inline)) static EnvelopeGains Envelope(const V& v, std::int32_t g,
                                                                 const SettingsRefs& settings) {
        const std::int32_t stage = G(v, g, mStage);
        EnvelopeGains gains{0.0f, 0.0f};
        if (stage == 2) {
            gains = {F(v, g, gGainL), F(v, g, gGainR)};
        } else if (stage != 0) {
            const float phase = F(v, g, mEnvPhase);
            int i = kTableLast;
            if (phase >= 0.0f && phase < kTableSteps) {
                i = static_cast<int>(phase);
                F(v, g, mEnvPhase) = phase + F(v, g, stage == 1 ? mAttackStep : mDecayStep);
            }
            float e = stage == 1 ? settings.attackTable[i] : settings.decayTable[i];
            if (stage == 4) e *= F(v, g, mReleaseLevel);
            gains = {F(v, g, gGainL) * e, F(v, g, gGainR) * e};
        }
        F(v, g, mEnvGainL) = gains.left;
        F(v, g, mEnvGainR) = gains.right;
        return gains;
    }

    // Lowers the clock and every event time together.
    template <class V> static void Rebase(const V& v) {
        SetInt(v[S::mClock], IntOf(v[S::mClock]) - kRebase);
        for (std::int32_t g = 0; g < S::kCount; ++g) {
            const std::int32_t t = G(v, g, mEventTime);
            SetG(v, g, mEventTime, t > kRebase ? t - kRebase : 0);
        }
        UpdateNextEventTime(v);
        T::Rebase(v);
    }

    // The first part of a voice's sample: the records prepared and the events due handled. False
    // (and the voice silent) when the voice is unbound or cannot run.
    template <class V> static bool Begin(const V& v, TModuleMem& mem, SettingsRefs& settings) {
        settings = SettingsOf<S>(v);
        if (!settings.Bound() || !T::Prepare(v, mem)) {
            T::Silence(v);
            return false;
        }
        RunEvents(v, mem, settings);
        return true;
    }

    // The last part: the outputs from the sums, and the clock moves on.
    template <class V> static void Finish(const V& v, float sumL, float sumR) {
        T::Output(v, sumL, sumR);
        const std::int32_t clock = IntOf(v[S::mClock]) + 1;
        SetInt(v[S::mClock], clock);
        if (clock >= kRebaseAt) Rebase(v);
    }

    // One voice's sample, grain after grain along the time list.
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        SettingsRefs settings;
        if (!Begin(v, mem, settings)) return;
        float sumL = 0.0f, sumR = 0.0f;
        const std::int32_t free = P::FirstFree(v);
        std::int32_t g = P::Head(v);
        for (int n = 0; g != free && g != kNone && n < S::kCount; ++n, g = G(v, g, gNext)) {
            T::ReadAndAdvance(v, g, Envelope(v, g, settings), sumL, sumR);
        }
        Finish(v, sumL, sumR);
    }
};

// ------------------------------------------------------------------------------------------------
// Binding

using Cells = ::BindCells;

// The voice states of a memory, or 0 when there is none or it lacks the record.
int BindableStates(const TModuleMem* mem, int slots);

// Steps common to both clouds: the scheduler finds nothing due while the pool is rebuilt; then
// the pool, the schedule fields of every grain and the references into `settings` (the module's).
template <class S, class Cl> void BindPool(const Cl& v, GrainSettings* settings, int voice) {
    using P = grainpool::Pool<S>;
    SetInt(v[S::mNextEventTime], 0x3FFFFFFF);
    GrainCloudRandom::SeedIfUnseeded();
    SetInt(v[S::mVoice], voice);
    P::Reset(v);
    for (std::int32_t g = 0; g < S::kCount; ++g) {
        P::Set(v, g, mEventTime, 0);
        P::Set(v, g, gNextEvent, 1);
        P::Set(v, g, mStage, 0);
    }
    BindSettings<S>(v, settings);
    SetInt(v[S::mSuppress], 0);
    SetInt(v[S::mClock], 0);
    SetInt(v[S::mNextEventTime], 0);
}

// The routine of K<q> for read quality q (0 to 2) in its several- or one-voice form; null for another
// quality.
template <template <int> class K> AudioRoutine ByQuality(int q, bool poly) {
    switch (q) {
    case 0:
        return poly ? &K<0>::Poly : &K<0>::Mono;
    case 1:
        return poly ? &K<1>::Poly : &K<1>::Mono;
    case 2:
        return poly ? &K<2>::Poly : &K<2>::Mono;
    default:
        return nullptr;
    }
}

// --- Event routines

// A gate pulls the voice's pending start to its clock.
template <class S, class Ev> void PullPendingStart(const Ev& v) {
    using P = grainpool::Pool<S>;
    const std::int32_t clock = IntOf(v[S::mClock]);
    const std::int32_t free = P::FirstFree(v);
    std::int32_t g = P::Head(v);
    for (int n = 0; g != free && g != kNone && n < S::kCount; ++n, g = P::Get(v, g, gNext)) {
        if (P::Get(v, g, gNextEvent) != 1) continue;
        P::Set(v, g, mEventTime, clock);
        P::MoveToHeadAndSort(v, g);
        break;
    }
    SetInt(v[S::mNextEventTime], clock);
}

} // namespace grainscheduler
