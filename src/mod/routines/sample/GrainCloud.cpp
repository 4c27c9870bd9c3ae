#include "GrainCloud.h"

#include "GrainCloudRandom.h"
#include "GrainScheduler.h"
#include "GrainSettings.h"
#include "KernelFrame.h"
#include "ModuleTypeId.h"
#include "SampleReading.h"
#include "SampleVoice.h"
#include "SamplerVoices.h"
#include "SharedTables.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"
#include "TModuleMem.h"
#include "VoiceAccess.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

using namespace grainscheduler;

constexpr float kRestDecay = 0.998f;
constexpr float kDenormalGuard = 1e-12f;

// ------------------------------------------------------------------------------------------------
// Grain Cloud

using C = GrainCloudState;

template <class V> float& GC(const V& v, std::int32_t g, int f) {
    return v[grainpool::Pool<C>::Slot(g, f)];
}
template <class V> std::int32_t GCInt(const V& v, std::int32_t g, int f) {
    return IntOf(GC(v, g, f));
}

// Silent data and no movement: the cleared reader of a grain.
template <class V> void ClearReader(const V& v, std::int32_t g) {
    samplervoice::SetRef(v, grainpool::Pool<C>::Slot(g, C::gDataL), const_cast<float*>(SilentSample));
    samplervoice::SetRef(v, grainpool::Pool<C>::Slot(g, C::gDataR), const_cast<float*>(SilentSample));
    SetInt(GC(v, g, C::gSegStart), 0);
    SetInt(GC(v, g, C::gPos), 0);
    GC(v, g, C::gReadPos) = GC(v, g, C::gFrac) = GC(v, g, C::gIncrement) = 0.0f;
    GC(v, g, gGainL) = GC(v, g, gGainR) = 0.0f;
    SetInt(GC(v, g, C::gSegLength), 1);
    SetInt(GC(v, g, C::gDataFrames), 1);
}

// The entry becomes the voice's current sample; "Len" reports its length.
template <class V> void SelectSample(const V& v, TAudioFileMapEntry* found) {
    const EntryView e = ViewOf(found);
    samplervoice::SetRef(v, C::mEntry, e.entry);
    if (e.entry == nullptr) {
        SetInt(v[C::mNumFrames], 1);
        v[C::mFramesPerMs] = 1.0f;
        v[C::mRate] = 0.0f;
        v[C::mPitchOffset] = 0.0f;
        v[C::mEntryPan] = 0.0f;
        // The rests carry the last output down.
        v[C::mRestL] = v[C::mOutL];
        v[C::mRestR] = v[C::mOutR];
        return;
    }
    SetInt(v[C::mNumFrames], e.frames);
    v[C::mFramesPerMs] = e.framesPerMs;
    v[C::mRate] = e.rate;
    v[C::mPitchOffset] = static_cast<float>(e.entry->GetRootKey()) - e.entry->GetTune();
    v[C::mEntryPan] = e.entry->GetPan();
    SetInt(v[C::mUseAnalysis], e.entry->GetAnalysisWanted() != 0 ? 1 : 0);
    v[C::mEntryGain] = DecibelsToGain(e.entry->GetGain());
    v.Send(C::mLen, 0, e.lengthMs);
}

template <int Q, bool Stereo> struct CloudTraits {
    using S = C;
    static constexpr bool kReleaseAll = true;

    template <class V> static bool Prepare(const V& v, TModuleMem&) {
        DecayRests(v);
        return true;
    }
    template <class V> static void DecayRests(const V& v) {
        v[C::mRestL] = v[C::mRestL] * kRestDecay + kDenormalGuard;
        v[C::mRestR] = v[C::mRestR] * kRestDecay + kDenormalGuard;
    }
    template <class V> static void Silence(const V& v) {
        DecayRests(v);
        v[C::mOutL] = v[C::mRestL];
        v[C::mOutR] = v[C::mRestR];
    }
    template <class V> static void Rebase(const V&) {}
    template <class V> static void EndGrain(const V& v, std::int32_t g) { ClearReader(v, g); }

    template <class V> static bool StartGrain(const V& v, std::int32_t g, TModuleMem& mem, bool suppressed) {
        if (suppressed) return false;
        v.Send(C::mGrainTrig, 1, 1.0f);
        const bool owned = mem.mpModule != nullptr;
        const SettingsRefs settings = SettingsOf<C>(v);
        const std::int32_t active = IntOf(v[C::mActiveCount]);
        // Pitch jitter, pitch and sample.
        const float pjIn = v.In(kCloudPJ);
        const double pj = *settings.pjStatic != 0 ? GrainCloudRandom::Stepped(pjIn, active)
                                                  : GrainCloudRandom::Bipolar(pjIn);
        const float& pIn = v.In(kCloudP);
        const float& dfIn = v.In(kCloudDF);
        const float& selIn = v.In(kCloudSel);
        const bool frequencyMode = IsUnconnected(pIn) && !IsUnconnected(dfIn);
        double pitch;
        if (frequencyMode) {
            v[C::mSelKey] = !IsUnconnected(selIn) ? selIn : 60.0f;
            if (owned) SelectSample(v, samplereading::Find(mem, v[C::mSelKey], v[C::mVelocity]));
            pitch = RatioToSemitones(std::fabs(static_cast<double>(dfIn))) + pj + v[C::mPitchOffset];
        } else {
            pitch = (!IsUnconnected(pIn) ? static_cast<double>(pIn) : 60.0) + pj;
            v[C::mSelKey] = !IsUnconnected(selIn) ? selIn : static_cast<float>(pitch);
            if (owned) SelectSample(v, samplereading::Find(mem, v[C::mSelKey], v[C::mVelocity]));
        }
        v[C::mPitch] = static_cast<float>(pitch);
        const float pitchHz = PitchToHz(static_cast<float>(pitch));
        auto* entry = samplervoice::RefOf<TAudioFileMapEntry>(v, C::mEntry);
        if (IntOf(v[C::mEditorNotify]) != 0 && owned) {
            SetInt(v[C::mEditorNotify], 0);
            // The panels learn of the entry at their next timer.
            if (mem.mSamples.reportEntry != nullptr) mem.mSamples.reportEntry(mem, entry);
        }
        // Length in output samples.
        const auto lenMs = static_cast<float>((!IsUnconnected(v.In(kCloudLen)) ? v.In(kCloudLen) : 20.0f) +
                                              GrainCloudRandom::Bipolar(v.In(kCloudLnJ)));
        double lenOut = SampleVoice::FramesToSamples<C>(v, SampleVoice::MsToFrames<C>(v, lenMs));
        if (!(lenOut >= 1.0)) lenOut = 1.0;
        if (lenOut > kMaxAhead / 4) lenOut = kMaxAhead / 4;
        // Start frame.
        double posMs = v.In(kCloudPos);
        if (!IsUnconnected(v.In(kCloudPsJ))) posMs += GrainCloudRandom::Bipolar(v.In(kCloudPsJ));
        const std::int32_t frames = IntOf(v[C::mNumFrames]);
        std::int32_t start =
            static_cast<std::int32_t>(TruncInto(posMs * v[C::mFramesPerMs], 0, frames > 0 ? frames - 1 : 0));
        // Amplitude.
        double amp = v[C::mEntryGain];
        if (!IsUnconnected(v.In(kCloudA))) amp *= v.In(kCloudA);
        if (*settings.correction != 0) amp *= Correction(active);
        if (entry != nullptr) {
            const bool backward = dfIn < 0.0f;
            // Grains that follow the analysis start and end on its marks (once it is ready): a
            // backward grain's span runs from lenOut before its start.
            if (IAudioAnalysis* marks =
                    IntOf(v[C::mUseAnalysis]) != 0 ? samplereading::AnalysisOf(entry) : nullptr) {
                auto span = static_cast<float>(lenOut);
                std::int32_t from =
                    backward ? static_cast<std::int32_t>(TruncInto(start - lenOut, -2000000000, 2000000000))
                             : start;
                marks->GetMarkAndPeriod(from, span);
                lenOut = span >= 1.0f ? span : 1.0;
                if (lenOut > kMaxAhead / 4) lenOut = kMaxAhead / 4;
                start = backward
                            ? static_cast<std::int32_t>(TruncInto(from + lenOut, -2000000000, 2000000000))
                            : from;
            }
            const double pnj = GrainCloudRandom::Bipolar(v.In(kCloudPnJ));
            GC(v, g, C::gKey) = v[C::mSelKey];
            GC(v, g, C::gVelocity) = v[C::mVelocity];
            // The bound comes from the frames of the entry the record played before.
            std::int64_t segStart = start;
            std::int64_t segLength = backward ? 1 - start : std::int64_t{GCInt(v, g, C::gFrames)} - start;
            if (segStart + segLength > frames) {
                segStart = 0;
                segLength = frames;
            }
            SetInt(GC(v, g, C::gSegStart), static_cast<std::int32_t>(segStart));
            SetInt(GC(v, g, C::gSegLength), static_cast<std::int32_t>(segLength));
            SetInt(GC(v, g, C::gPos), 0);
            GC(v, g, C::gFrac) = GC(v, g, C::gReadPos) = 0.0f;
            SetInt(GC(v, g, C::gFrames), frames);
            const EntryView e = ViewOf(entry);
            samplervoice::SetRef(v, grainpool::Pool<C>::Slot(g, C::gDataL), const_cast<float*>(e.dataL));
            samplervoice::SetRef(v, grainpool::Pool<C>::Slot(g, C::gDataR), const_cast<float*>(e.dataR));
            SetInt(GC(v, g, C::gDataFrames), e.frames);
            const double x = LimitTo(
                static_cast<float>((v.In(kCloudPan) + pnj + v[C::mEntryPan] + 1.0) * 0.5), 0.0f, 1.0f);
            GC(v, g, gGainL) = static_cast<float>(amp * (1.0 - x * x));
            GC(v, g, gGainR) = static_cast<float>(amp * (1.0 - (1.0 - x) * (1.0 - x)));
            SetInt(GC(v, g, gDirection), backward ? -1 : 1);
            GC(v, g, C::gIncrement) = pitchHz * (backward ? -v[C::mRate] : v[C::mRate]);
        } else {
            ClearReader(v, g);
            GC(v, g, C::gIncrement) = 0.0f;
        }
        // Slide: the increment reaches 2^(PS/12) times its start value at the grain's end.
        const float& ps = v.In(kCloudPS);
        GC(v, g, mSlide) =
            !IsUnconnected(ps)
                ? static_cast<float>((SemitoneRatio(ps) - 1.0) * GC(v, g, C::gIncrement) / lenOut)
                : 0.0f;
        Engine<CloudTraits>::SetEnvelope(v, g, !IsUnconnected(v.In(kCloudAtt)) ? v.In(kCloudAtt) : 0.2f,
                                         !IsUnconnected(v.In(kCloudDec)) ? v.In(kCloudDec) : 0.2f, lenOut);
        v.Send(C::mGrainLen, 2, static_cast<float>(SampleVoice::SamplesToMs<C>(v, lenOut)));
        // Next distance.
        const auto dist = static_cast<float>((!IsUnconnected(v.In(kCloudDist)) ? v.In(kCloudDist) : 20.0f) +
                                             GrainCloudRandom::Bipolar(v.In(kCloudDisJ)));
        const auto d =
            static_cast<float>(TruncInto(SampleVoice::MsToFrames<C>(v, dist), -kMaxAhead, kMaxAhead));
        const std::int64_t n =
            TruncInto(SampleVoice::FramesToSamples<C>(v, d), 0, static_cast<std::int64_t>(kMaxAhead));
        SetInt(v[C::mNextDistance], n <= 1 ? 1 : static_cast<std::int32_t>(n));
        return true;
    }

    template <class V> static void Output(const V& v, float sumL, float sumR) {
        v[C::mOutL] = sumL + v[C::mRestL];
        v[C::mOutR] = sumR + v[C::mRestR];
    }
};

// ------------------------------------------------------------------------------------------------
// Grain Cloud, four voices at a time. The voices of a group run their events one after the other,
// as the one-voice step does; then the grain records with the same index in the four voices step
// together, one voice per lane, over every record below the group's highest high-water mark (a
// record that is free in its voice steps too: a start sets every field that the step changes). Each
// record's two products and its time-list successor go to a scratch table, and each voice adds its
// products along its own time list: the sums take the same values in the same order as the
// one-voice step, and every lane computes what that step computes, operation for operation.

// Four ints as the steps store them: like FloatGroup, a store that may alias ints only; and four
// floats at any address.
typedef std::int32_t IntGroup __attribute__((vector_size(16)));
typedef float LooseFloatGroup __attribute__((vector_size(16), aligned(4)));

inline void StoreGroup(float* p, __m128 x) {
    *reinterpret_cast<FloatGroup*>(p) = reinterpret_cast<FloatGroup>(x);
}
inline void StoreGroup(std::int32_t* p, __m128i x) {
    *reinterpret_cast<IntGroup*>(p) = reinterpret_cast<IntGroup>(x);
}

// The cells of the four voices of a group, one per lane, through the memory's row of each slot.
struct GroupCells {
    static constexpr int kLanes = 4;
    float* const* outputs;
    int first;

    float* At(int slot) const { return outputs[slot] + first; }
    static __m128 Load(const float* p) { return _mm_loadu_ps(p); }
    static void Store(float* p, __m128 x) {
        *reinterpret_cast<LooseFloatGroup*>(p) = reinterpret_cast<LooseFloatGroup>(x);
    }
    GroupCells Rows() const { return *this; }
};

// The same cells in a memory whose rows are one block, row after row `Stride` floats apart (as
// TModuleMem lays them out): every cell of the group lies at a fixed distance from its first one.
template <int Stride> struct BlockCells {
    static constexpr int kLanes = 4;
    float* const* outputs;
    int first;

    float* At(int slot) const { return outputs[0] + first + slot * Stride; }
    static __m128 Load(const float* p) { return _mm_load_ps(p); }
    static void Store(float* p, __m128 x) { StoreGroup(p, x); }
    GroupCells Rows() const { return {outputs, first}; }
};

// The cells of one voice of a memory of several voices in lane 0, for the voices after the last
// whole group of four in rows of exactly the voice count (a memory laid out in groups of one): a
// group there would store into the cells after the row.
struct TailVoiceCells {
    static constexpr int kLanes = 1;
    float* const* outputs;
    int first;

    float* At(int slot) const { return outputs[slot] + first; }
    static __m128 Load(const float* p) { return _mm_load_ss(p); }
    static void Store(float* p, __m128 x) { _mm_store_ss(p, x); }
    TailVoiceCells Rows() const { return *this; }
};

// The cells of a one-voice memory in lane 0 (the other lanes compute on zeros and are not stored).
struct SingleCells {
    static constexpr int kLanes = 1;
    float* values;

    float* At(int slot) const { return values + slot; }
    static __m128 Load(const float* p) { return _mm_load_ss(p); }
    static void Store(float* p, __m128 x) { _mm_store_ss(p, x); }
    SingleCells Rows() const { return *this; }
};

// The distance in floats from one row of a memory of several voices to the next when its rows lie
// in one 16-byte aligned block at that distance, as TModuleMem::AllocOutputs makes them (and
// FreeArrays frees them); 0 otherwise: a memory whose first, middle and last of the first `slots`
// rows are not at those distances is read through its row table.
int RowsInOneBlock(const TModuleMem& mem, int slots) {
    if (mem.mppOut == nullptr || mem.mNumOut < slots || slots < 1) return 0;
    const int stride = mem.VoiceStride();
    const auto row = [&](int slot) { return reinterpret_cast<std::uintptr_t>(mem.mppOut[slot]); };
    const auto distance = [&](int slot) {
        return static_cast<std::uintptr_t>(slot) * stride * sizeof(float);
    };
    if (stride < 4 || row(0) % 16 != 0) return 0;
    return row(slots - 1) - row(0) == distance(slots - 1) && row(slots / 2) - row(0) == distance(slots / 2)
               ? stride
               : 0;
}

inline __m128 AsLanes(__m128i x) {
    return _mm_castsi128_ps(x);
}
inline __m128i AsInts(__m128 x) {
    return _mm_castps_si128(x);
}

// samplervoice::SatTrunc of every lane.
inline __m128i SatTruncLanes(__m128 x) {
    const __m128i t = _mm_cvttps_epi32(x);
    const __m128 big = _mm_cmpge_ps(x, _mm_set1_ps(2147483520.0f));
    const __m128i high = AsInts(SelectFloatLanes(big, AsLanes(t), AsLanes(_mm_set1_epi32(INT32_MAX))));
    return _mm_andnot_si128(AsInts(_mm_cmpunord_ps(x, x)), high);
}

template <int Q, bool Stereo> struct GrainCloudAudio {
    using T = CloudTraits<Q, Stereo>;
    using E = Engine<T>;
    // The scratch row that ends every time list: it adds -0.0 (which leaves any sum as it is) and
    // leads to itself.
    static constexpr std::int32_t kEnd = C::kCount;
    // A row of the scratch table is four lanes of 4 bytes; `next` holds the successor's row as its
    // distance in bytes from row 0, the same in all three tables.
    static constexpr int kRowShift = 4;
    static constexpr std::int32_t kEndAt = kEnd << kRowShift;

    struct Scratch {
        alignas(16) float left[C::kCount + 1][4];
        alignas(16) float right[C::kCount + 1][4];
        alignas(16) std::int32_t next[C::kCount + 1][4];
    };

    template <class Cells> static std::int32_t LaneInt(const Cells& cells, int slot, int lane) {
        return IntOf(cells.At(slot)[lane]);
    }

    // b in the lanes of mask, a elsewhere.
    static __m128i SelectInts(__m128i mask, __m128i a, __m128i b) {
        return _mm_or_si128(_mm_andnot_si128(mask, a), _mm_and_si128(mask, b));
    }
    // The 64-bit addresses of two lanes: the reference in the cells low/high plus `index` floats.
    static __m128i Addresses(__m128i low, __m128i high, __m128i index) {
        return _mm_add_epi64(_mm_unpacklo_epi32(low, high),
                             _mm_slli_epi64(_mm_unpacklo_epi32(index, _mm_setzero_si128()), 2));
    }
    static const float* AddressOf(__m128i pair, int lane) {
        const __m128i x = lane == 0 ? pair : _mm_unpackhi_epi64(pair, pair);
        return reinterpret_cast<const float*>(static_cast<std::uintptr_t>(_mm_cvtsi128_si64(x)));
    }
    // The taps of the kernel at the lanes' addresses (the silent data in lanes that do not run).
    template <int kLanes, bool Masked>
    static void Gather(__m128i low, __m128i high, __m128i index, __m128i running, __m128 (&taps)[4]) {
        __m128i pairs[2] = {Addresses(low, high, index),
                            Addresses(_mm_unpackhi_epi64(low, low), _mm_unpackhi_epi64(high, high),
                                      _mm_unpackhi_epi64(index, index))};
        if constexpr (Masked) {
            const __m128i silence =
                _mm_set1_epi64x(static_cast<long long>(reinterpret_cast<std::uintptr_t>(SilentSample)));
            pairs[0] = SelectInts(_mm_unpacklo_epi32(running, running), silence, pairs[0]);
            pairs[1] = SelectInts(_mm_unpackhi_epi32(running, running), silence, pairs[1]);
        }
        alignas(16) float t[4][4] = {};
#pragma GCC unroll 4
        for (int l = 0; l < kLanes; ++l) {
            const float* d = AddressOf(pairs[l / 2], l % 2);
            for (int k = 0; k < kTaps<Q>; ++k)
                t[k][l] = d[k];
        }
        for (int k = 0; k < 4; ++k)
            taps[k] = _mm_load_ps(t[k]);
    }

    // Envelope, read and advance of records 0 .. highWater - 1 in the lanes that run; the lanes
    // that do not keep their cells (Masked), or are not there.
    template <bool Masked, class Cells>
    static void StepGrains(const Cells& cells, __m128i running, const float* const (&tables)[4][2],
                           std::int32_t highWater, __m128i firstFree, Scratch& out) {
        constexpr int kLanes = Cells::kLanes;
        // A copy in registers.
        const Cells local = cells;
        const __m128 zero = _mm_setzero_ps();
        const __m128i izero = _mm_setzero_si128(), one = _mm_set1_epi32(1);
        const __m128i end = _mm_set1_epi32(kEnd), lastIndex = _mm_set1_epi32(highWater - 1);
        const auto load = [&](int slot) { return Cells::Load(local.At(slot)); };
        const auto loadInts = [&](int slot) { return AsInts(Cells::Load(local.At(slot))); };
        const auto put = [&](int slot, __m128 old, __m128 x) {
            Cells::Store(local.At(slot), Masked ? SelectFloatLanes(AsLanes(running), old, x) : x);
        };
        for (std::int32_t g = 0; g < highWater; ++g) {
            const int at = grainpool::Pool<C>::Slot(g, 0);
            // Each part loads its fields where it needs them and stores what it changes before the
            // next part begins, so that few values are live at once.

            // Envelope.
            const __m128i stage = loadInts(at + mStage);
            const __m128 phase = load(at + mEnvPhase);
            const __m128 silent = AsLanes(_mm_cmpeq_epi32(stage, izero));
            const __m128 attack = AsLanes(_mm_cmpeq_epi32(stage, one));
            const __m128 sustain = AsLanes(_mm_cmpeq_epi32(stage, _mm_set1_epi32(2)));
            const __m128 release = AsLanes(_mm_cmpeq_epi32(stage, _mm_set1_epi32(4)));
            const __m128 inTable =
                _mm_and_ps(_mm_cmpge_ps(phase, zero), _mm_cmplt_ps(phase, _mm_set1_ps(kTableSteps)));
            alignas(16) std::int32_t index[4];
            StoreGroup(index, AsInts(SelectFloatLanes(inTable, AsLanes(_mm_set1_epi32(kTableLast)),
                                                      AsLanes(_mm_cvttps_epi32(phase)))));
            const __m128 moving = _mm_andnot_ps(_mm_or_ps(silent, sustain), inTable);
            const __m128 step = SelectFloatLanes(attack, load(at + mDecayStep), load(at + mAttackStep));
            put(at + mEnvPhase, phase, SelectFloatLanes(moving, phase, _mm_add_ps(phase, step)));
            // The attack table in the attack, the decay table in the other stages.
            const int rises = _mm_movemask_ps(attack);
            const auto level = [&](int l) {
                return l < kLanes ? tables[l][(rises >> l) & 1][index[l]] : 0.0f;
            };
            __m128 e = _mm_setr_ps(level(0), level(1), level(2), level(3));
            e = SelectFloatLanes(release, e, _mm_mul_ps(e, load(at + mReleaseLevel)));
            const __m128 gainL = load(at + gGainL), gainR = load(at + gGainR);
            const __m128 envL = _mm_andnot_ps(silent, SelectFloatLanes(sustain, _mm_mul_ps(gainL, e), gainL));
            const __m128 envR = _mm_andnot_ps(silent, SelectFloatLanes(sustain, _mm_mul_ps(gainR, e), gainR));
            if constexpr (Masked) {
                put(at + mEnvGainL, load(at + mEnvGainL), envL);
                put(at + mEnvGainR, load(at + mEnvGainR), envR);
            } else {
                put(at + mEnvGainL, envL, envL);
                put(at + mEnvGainR, envR, envR);
            }

            // Read: the taps at the record's frame, kept inside its data.
            const __m128i segStart = loadInts(at + C::gSegStart), pos = loadInts(at + C::gPos);
            const __m128i frames = loadInts(at + C::gDataFrames);
            const __m128i sum = _mm_add_epi32(segStart, pos);
            const __m128i overflow =
                _mm_srai_epi32(_mm_and_si128(_mm_xor_si128(segStart, sum), _mm_xor_si128(pos, sum)), 31);
            __m128i p = SelectInts(overflow, sum,
                                   _mm_xor_si128(_mm_srai_epi32(segStart, 31), _mm_set1_epi32(INT32_MAX)));
            p = SelectInts(_mm_cmpgt_epi32(p, frames), p, frames);
            p = _mm_andnot_si128(_mm_cmplt_epi32(p, izero), p);
            const __m128 frac = load(at + C::gFrac);
            __m128 taps[4];
            Gather<kLanes, Masked>(loadInts(at + C::gDataL), loadInts(at + C::gDataL + 1), p, running, taps);
            const __m128 sL = KernelOf<Q>(taps[0], taps[1], taps[2], taps[3], frac);
            __m128 sR = sL;
            if constexpr (Stereo) {
                Gather<kLanes, Masked>(loadInts(at + C::gDataR), loadInts(at + C::gDataR + 1), p, running,
                                       taps);
                sR = KernelOf<Q>(taps[0], taps[1], taps[2], taps[3], frac);
            }
            StoreGroup(out.left[g], _mm_mul_ps(sL, envL));
            StoreGroup(out.right[g], _mm_mul_ps(sR, envR));
            // The successor in the time list; the end row after the last active grain.
            const __m128i next = loadInts(at + gNext);
            const __m128i outside =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(next, firstFree), _mm_cmplt_epi32(next, izero)),
                             _mm_cmpgt_epi32(next, lastIndex));
            StoreGroup(out.next[g], _mm_slli_epi32(SelectInts(outside, next, end), kRowShift));

            // Advance.
            const __m128 slide = load(at + mSlide), oldIncrement = load(at + C::gIncrement);
            const __m128 oldReadPos = load(at + C::gReadPos);
            const __m128 increment = _mm_add_ps(oldIncrement, slide);
            const __m128 readPos = _mm_add_ps(oldReadPos, increment);
            const __m128i truncated = SatTruncLanes(readPos);
            __m128 newFrac = _mm_sub_ps(readPos, _mm_cvtepi32_ps(truncated));
            newFrac = _mm_and_ps(newFrac, _mm_and_ps(_mm_cmpgt_ps(newFrac, _mm_set1_ps(-1.0f)),
                                                     _mm_cmplt_ps(newFrac, _mm_set1_ps(1.0f))));
            // Lanes of backward grains: all ones.
            const __m128i backward = _mm_cmplt_epi32(loadInts(at + gDirection), izero);
            const __m128i bound = loadInts(at + C::gSegLength);
            // Inside the bound: forward pos < bound, backward pos > bound (the order of the
            // complements is the reverse order).
            const __m128i inside =
                _mm_cmpgt_epi32(_mm_xor_si128(bound, backward), _mm_xor_si128(truncated, backward));
            // The frame held at the bound: bound - 1 forward, bound + 1 backward.
            const __m128i held = _mm_sub_epi32(bound, _mm_or_si128(backward, one));
            // A wrong-way increment: forward not >= 0, backward not <= 0 (its negation not >= 0).
            const __m128 wrongWay =
                _mm_cmpnge_ps(_mm_xor_ps(increment, _mm_and_ps(AsLanes(backward), _mm_set1_ps(-0.0f))), zero);
            const __m128 moves = _mm_andnot_ps(wrongWay, AsLanes(inside));
            put(at + C::gReadPos, oldReadPos, readPos);
            put(at + C::gPos, AsLanes(pos), AsLanes(SelectInts(inside, held, truncated)));
            put(at + C::gFrac, frac, newFrac);
            put(at + C::gIncrement, oldIncrement, _mm_and_ps(moves, increment));
            put(at + mSlide, slide, _mm_and_ps(moves, slide));
        }
    }

    // One group: `voices` voices (1 to the cells' lanes) from voice(0).
    template <class Cells, class VoiceAt>
    static void Group(TModuleMem& mem, const Cells& cells, int voices, VoiceAt voice) {
        constexpr int kLanes = Cells::kLanes;
        SettingsRefs settings[4] = {};
        unsigned run = 0;
        for (int l = 0; l < voices; ++l)
            if (E::Begin(voice(l), mem, settings[l])) run |= 1u << l;
        if (run == 0) return;
        // Lanes that do not run read the tables of one that does.
        // Each lane's decay table, then its attack table.
        const float* tables[4][2] = {};
        int some = 0;
        while ((run & (1u << some)) == 0)
            ++some;
        std::int32_t highWater = 0;
        alignas(16) std::int32_t runs[4] = {};
        for (int l = 0; l < 4; ++l) {
            const bool on = (run & (1u << l)) != 0;
            runs[l] = on ? -1 : 0;
            tables[l][0] = settings[on ? l : some].decayTable;
            tables[l][1] = settings[on ? l : some].attackTable;
            if (!on) continue;
            const std::int32_t h = LaneInt(cells, C::mHighWater, l);
            highWater = std::max(highWater, h < 0 ? 0 : h > C::kCount ? C::kCount : h);
        }
        const __m128i running = _mm_load_si128(reinterpret_cast<const __m128i*>(runs));
        Scratch out;
        const __m128i firstFree = AsInts(Cells::Load(cells.At(C::mFirstFree)));
        if (run == (1u << kLanes) - 1)
            StepGrains<false>(cells, running, tables, highWater, firstFree, out);
        else if constexpr (kLanes > 1)
            StepGrains<true>(cells.Rows(), running, tables, highWater, firstFree, out);
        for (int l = 0; l < 4; ++l) {
            out.left[kEnd][l] = out.right[kEnd][l] = -0.0f;
            out.next[kEnd][l] = kEndAt;
        }
        // The sums, each voice along its time list (every row offset is at most kEndAt, whose bits
        // only kEndAt has: the four offsets give kEndAt together only when all are at the end).
        std::int32_t at[4] = {kEndAt, kEndAt, kEndAt, kEndAt};
        for (int l = 0; l < kLanes; ++l) {
            if ((run & (1u << l)) == 0) continue;
            const std::int32_t head = LaneInt(cells, C::mHead, l);
            if (head >= 0 && head < highWater && head != LaneInt(cells, C::mFirstFree, l))
                at[l] = head << kRowShift;
        }
        const auto* left = reinterpret_cast<const char*>(out.left);
        const auto* right = reinterpret_cast<const char*>(out.right);
        const auto* next = reinterpret_cast<const char*>(out.next);
        float sumL[4] = {}, sumR[4] = {};
        for (int n = 0; n < C::kCount && (at[0] & at[1] & at[2] & at[3]) != kEndAt; ++n) {
#pragma GCC unroll 4
            for (int l = 0; l < kLanes; ++l) {
                const std::ptrdiff_t cell = std::ptrdiff_t{at[l]} + 4 * l;
                sumL[l] += *reinterpret_cast<const float*>(left + cell);
                sumR[l] += *reinterpret_cast<const float*>(right + cell);
                at[l] = *reinterpret_cast<const std::int32_t*>(next + cell);
            }
        }
        for (int l = 0; l < voices; ++l)
            if ((run & (1u << l)) != 0) E::Finish(voice(l), sumL[l], sumR[l]);
    }

    template <class Cells> static void Groups(TModuleMem* mem) {
        float* const* outputs = mem->mppOut;
        const float* const* inputs = mem->mppInputs;
        const int stride = mem->VoiceStride();
        for (int first = 0; first < mem->mNumVoices; first += Cells::kLanes) {
            const auto voice = [&](int l) { return PolyVoice{*mem, outputs, inputs, first + l}; };
            if (first + Cells::kLanes <= stride) {
                Group(*mem, Cells{outputs, first}, std::min(Cells::kLanes, mem->mNumVoices - first), voice);
                continue;
            }
            for (int v = first; v < mem->mNumVoices; ++v)
                Group(*mem, TailVoiceCells{outputs, v}, 1, [&](int) {
                    return PolyVoice{*mem, outputs, inputs, v};
                });
        }
    }
    static void Poly(TModuleMem* mem) {
        switch (RowsInOneBlock(*mem, C::kSlots)) {
        case 4:
            return Groups<BlockCells<4>>(mem);
        case 8:
            return Groups<BlockCells<8>>(mem);
        case 16:
            return Groups<BlockCells<16>>(mem);
        default:
            return Groups<GroupCells>(mem);
        }
    }
    static void Mono(TModuleMem* mem) {
        Group(*mem, SingleCells{mem->mpOut}, 1, [&](int) {
            return MonoVoice{*mem, mem->mpOut, mem->mppInputs};
        });
    }
};

template <int Q> using MonoSampleCloud = GrainCloudAudio<Q, false>;
template <int Q> using StereoCloud = GrainCloudAudio<Q, true>;

} // namespace

void BindGrainCloudRecords(TModuleMem& mem, GrainSettings* settings, double sampleRate) {
    if (mem.mType != MT_GrainCloud) return;
    const int states = BindableStates(&mem, C::kSlots);
    const float period = static_cast<float>(1.0 / (sampleRate > 0.0 ? sampleRate : 44100.0));
    for (int voice = 0; voice < states; ++voice) {
        const Cells v{mem, voice};
        BindPool<C>(v, settings, voice);
        SetInt(v[C::mNextEventTime], 0x3FFFFFFF);
        v[C::mSamplePeriod] = period;
        for (std::int32_t g = 0; g < C::kCount; ++g) {
            ClearReader(v, g);
            // The record's reader is bound to the entry of its stored lookup.
            const EntryView e = ViewOf(samplereading::Find(mem, GC(v, g, C::gKey), GC(v, g, C::gVelocity)));
            SetInt(GC(v, g, C::gFrames), e.frames);
        }
        SelectSample(v, samplereading::Find(mem, v[C::mSelKey], v[C::mVelocity]));
        SetInt(v[C::mNextEventTime], 0);
    }
}

AudioRoutine PickGrainCloudForm(int quality, bool stereo, bool poly) {
    return stereo ? ByQuality<StereoCloud>(quality, poly) : ByQuality<MonoSampleCloud>(quality, poly);
}

void OnGrainCloudGate(TModuleMem* mem, std::int32_t voice, float value) {
    const EventVoice v(mem, voice, C::kSlots);
    if (!ModuleReachable(mem, false) || !v.Valid() || mem->mSamples.map == nullptr) return;
    if (value <= -1.0f) {
        SetInt(v[C::mSuppress], 1);
        return;
    }
    SetInt(v[C::mSuppress], 0);
    if (!(value > 0.0f)) return;
    v[C::mVelocity] = value * 127.0f;
    PullPendingStart<C>(v);
    SetInt(v[C::mEditorNotify], 1);
}
