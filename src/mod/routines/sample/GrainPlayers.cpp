/*
 * Plays samples as overlapping grains or beat segments for three module types, in two halves that
 * share the voice's slots. Event handlers look up the sample entry, set gate, tick and countdown
 * and start readers; the per-frame Step routines mix reader A (newest grain or segment) with
 * reader B (the one before). The main voice's own fields act as a traversal position that decides
 * where the next grain begins, while the readers produce the sound. For the two grain players a
 * countdown reaching 0 starts a grain; for the Beat Loop the incoming clock ticks start segments.
 * Records have to be bound before events or audio use their voices.
 */
#include "GrainPlayers.h"

#include "BoundStates.h"
#include "IAudioAnalysis.h"
#include "IAudioBuf.h"
#include "ModuleTypeId.h"
#include "ModuleTypeTable.h"
#include "SampleReading.h"
#include "SampleVoice.h"
#include "SegmentReader.h"
#include "TAudioFileBuf.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"
#include "TModuleMem.h"
#include "VoiceAccess.h"

#include <cmath>
#include <cstdint>

namespace {

using G = GrainResynthState;
using R = SegmentReaderFields;
using S = SamplerState;
using namespace samplereading;

// Factor per frame for the rest of the output that a new note interrupts; the rest halves in about
// 346 frames.
constexpr float kRestDecay = 0.998f;
// Grains are 5 to 20000 frames of sample (Grain Resynth) or output (Grain Pitchformer) long.
constexpr float kShortestGrain = 5.0f;
constexpr float kLongestGrain = 20000.0f;
// A grain period beyond this many frames is cut: the countdown stays an int32.
constexpr double kLongestPeriod = 1.0e9;
// Event outputs.
constexpr int kLenList = 0, kPosList = 1;

// --- The voice's entry

float EntrySampleRate(const TAudioFileMapEntry* entry, const float framesPerMs) {
    // Frames per ms times 1000 gives the entry's frames per second; the callers multiply it by the
    // output's sample period to get sample frames per output frame.
    return entry != nullptr ? framesPerMs * 1000.0f : 0.0f;
}

// The record's entry assignment: the main voice takes the entry; with one, its gain and analysis
// option, and its length on Len (the Beat Loop also its count of 16ths on L16).
template <class V> void AssignGrainEntry(const V& v, TModuleMem& record, TAudioFileMapEntry* found) {
    // The view is assigned and reported even when the lookup found nothing, so the main voice
    // loses its former entry rather than going on with it.
    const EntryView e = ViewOf(found);
    LoopingSampleVoice::AssignEntry(v, e);
    ReportEntry(record, e.entry);
    const bool beat = record.mType == MT_BeatLoop;
    if (e.entry == nullptr) {
        // The Beat Loop keeps a usable grid without a sample: 16 steps of 100 frames, so
        // LoopRegion16 still has a positive count and step length to work with.
        if (beat) {
            SetInt(v[G::mNum16ths], 16);
            v[G::mFramesPer16th] = 100.0f;
        }
        return;
    }
    SetInt(v[G::mUseAnalysis], e.entry->GetAnalysisWanted() != 0 ? 1 : 0);
    v[G::mEntryGain] = DecibelsToGain(e.entry->GetGain());
    v.Send(G::mLen, kLenList, e.lengthMs);
    if (!beat) return;
    // A map entry may count no 16ths: the sample is then one 16th long.
    const std::int32_t sixteenths = e.entry->GetBeatLength() < 1 ? 1 : e.entry->GetBeatLength();
    SetInt(v[G::mNum16ths], sixteenths);
    // Kept as a fraction: 88200 frames in 16 steps give 5512.5 frames per 16th, and rounding here
    // would add up over the loop.
    v[G::mFramesPer16th] = static_cast<float>(e.frames) / static_cast<float>(sixteenths);
    v.Send(G::mLen16, 1, static_cast<float>(sixteenths));
}

// The lookup of a grain or note: Sel, else the pitch; a positive gate sets the velocity.
template <class C> TAudioFileMapEntry* LookUp(const C& c, const TModuleMem& record, float pitch) {
    // The argument serves both as the voice's slots and as its inputs, hence the alias. With a
    // gate of 0 or less the velocity of the last positive gate stays, so grains started during a
    // release still find the entry by that velocity. A gate of 0.5 gives velocity 63.5.
    const auto& v = c;
    v[G::mSelKey] = InOr(c.In(kInSel), pitch);
    if (v[G::mGate] > 0.0f) v[G::mKeyVelocity] = 127.0f * v[G::mGate];
    return Find(record, v[G::mSelKey], v[G::mKeyVelocity]);
}

// The truncated frame of a position in ms plus an offset, clamped into the sample.
std::int32_t FrameIn(double frame, std::int32_t frames) {
    // The negated test also sends NaN to 0. Both limits are checked before the cast, so the
    // conversion to int32 cannot overflow; with 1000 frames, 999.4 gives 999 and 5000 gives 999
    // too. An empty sample gives 0.
    if (!(frame >= 0.0)) return 0;
    if (frame >= static_cast<double>(frames) - 1.0) return frames > 0 ? frames - 1 : 0;
    return static_cast<std::int32_t>(frame);
}

// Reader A starts its segment at `start` with key, velocity, gains and the fraction f.
template <class V> void StartReaderA(const V& v, TModuleMem& record, std::int32_t start, float f) {
    // Key and velocity are stored first because the reader's own lookup below uses them. Position
    // 0 is relative to the segment start, so the read position equals the fraction alone. The
    // reader is set to run forward whatever the traversal's direction is.
    const auto a = ReaderAt(v, G::kReaderA);
    a[R::mKey] = v[G::mSelKey];
    a[R::mVelocity] = v[G::mKeyVelocity];
    SetInt(a[R::mSegStart], start);
    SetInt(a[S::mPos], 0);
    a[S::mFrac] = f;
    a[R::mReadPos] = f;
    // Subtracted in 64 bits, so that no pair of int32 values can overflow before the conversion
    // back.
    SetInt(a[R::mSegLength], samplervoice::ToInt32(std::int64_t{IntOf(a[S::mNumFrames])} - start));
    SetInt(a[R::mReaderLoop], 0);
    SegmentReader::AssignEntry(a, Find(record, a[R::mKey], a[R::mVelocity]));
    a[S::mSignedRate] = a[S::mRate];
    a[S::mIncrement] = a[S::mPitchHz] * a[S::mRate];
    SetInt(a[S::mDirection], 1);
}

template <class C> float PanOf(const C& c) {
    return InOr(c.In(kInPan), 0.0f);
}

// N frames to the next grain from a period in frames, with the carried fraction.
template <class V> std::int32_t CountDown(const V& v, double period) {
    // The fraction cut off here is added to the next period, which keeps the average grain rate
    // exact: periods of 100.6 give 100 frames with 0.6 carried, then 101 with 0.2 carried. Gate
    // handlers clear the carry so that a note does not inherit it.
    double p = period + static_cast<double>(v[G::mPeriodCarry]);
    if (!(p >= 0.0)) p = 0.0;
    if (p > kLongestPeriod) p = kLongestPeriod;
    const auto n = static_cast<std::int32_t>(p);
    v[G::mPeriodCarry] = static_cast<float>(p - n);
    SetInt(v[G::mGrainCountdown], n);
    return n;
}

template <class V> void Crossfade(const V& v, float smoothness, std::int32_t n) {
    // The fade takes the fraction c of the grain: n = 1000 and smoothness 0.1 give a step of 0.01,
    // so reader A has taken over after 100 frames. The lower limit avoids a division by zero when
    // Sm is 0.
    const float c = LimitTo(smoothness, 1e-5f, 1.0f);
    v[G::mFadeStep] = 1.0f / (static_cast<float>(n) * c);
    v[G::mFadePos] = 0.0f;
}

template <class V> void StopGrains(const V& v) {
    // Silences both readers and parks the voice. Step starts a grain at countdown 0 and lowers
    // only values from 0 up, so -1 stays until a gate or a new binding sets the countdown again. A
    // fade position above 1 keeps Step from mixing in reader B.
    SegmentReader::Reset(ReaderAt(v, G::kReaderA));
    SegmentReader::Reset(ReaderAt(v, G::kReaderB));
    SetInt(v[G::mGrainCountdown], -1);
    v[G::mFadePos] = 10.0f;
    v[G::mFadeStep] = 0.0f;
}

template <class C> void ForceLoopOnZeroLength(const C& c) {
    const auto& v = c;
    // A connected LL of exactly 0 switches the loop on and turns the traversal forward. As this
    // also replaces a direction of 0, a traversal that had ended runs again, which is why the
    // grain starts call it before they test the direction.
    const float& ll = c.In(kInLL);
    if (IsUnconnected(ll) || ll != 0.0f) return;
    SetInt(v[S::mLoopOn], 1);
    v[S::mSignedRate] = v[S::mRate];
    v[S::mIncrement] = v[S::mPitchHz] * v[S::mRate];
    SetInt(v[S::mDirection], 1);
}

template <class C> void UpdateLoopFromInputs(const C& c, bool wrap) {
    // The connection flags go along with the values, because an unconnected LS or LL is not the
    // same as one that carries 0.
    const float& ls = c.In(kInLS);
    const float& ll = c.In(kInLL);
    LoopingSampleVoice::UpdateLoop(c, ls, !IsUnconnected(ls), ll, !IsUnconnected(ll), wrap);
}

template <class C> void AdvanceTraversal(const C& c) {
    // The callback reads the loop inputs from c, the object that has them, and ignores the
    // argument it is given.
    LoopingSampleVoice::Advance(c, [&](const auto&) { UpdateLoopFromInputs(c, true); });
}

// --- Grain starts

// Grain Resynth: the traversal moves on, then the grain starts where it stands.
template <class C> void GrainResynthStartGrain(const C& c, TModuleMem& record) {
    const auto& v = c;
    // Returning here or at the later entry test leaves the countdown at 0. Step then lowers it to
    // -1, so no grain is tried again until a gate or a binding sets it back to 0.
    if (!SampleVoice::HasEntry(v)) return;
    const float smoothness = InOr(c.In(kInSm), 0.1f);
    ForceLoopOnZeroLength(c);
    // The loop inputs are followed while the gate is held or the loop goes on in release;
    // otherwise the loop region keeps its last values here.
    if (v[S::mGate] != 0.0f || IntOf(v[S::mLoopInRelease]) != 0) UpdateLoopFromInputs(c, false);
    AdvanceTraversal(c);
    if (IntOf(v[S::mDirection]) == 0) {
        StopGrains(v);
        return;
    }
    v.Send(G::mPosOut, kPosList, static_cast<float>(IntOf(v[S::mPos])) / v[S::mFramesPerMs]);
    // The copy has to come before StartReaderA overwrites reader A: B carries the old grain on
    // through the crossfade.
    SegmentReader::CopyFrom(ReaderAt(v, G::kReaderB), ReaderAt(v, G::kReaderA));
    const float pitch = InOr(c.In(kInP), 60.0f);
    // The entry is looked up anew at every grain, so a change of Sel or P can switch the sample
    // with the next grain while reader B still plays the old one.
    AssignGrainEntry(v, record, LookUp(c, record, pitch));
    SampleVoice::SetPitch(v, pitch);
    TAudioFileMapEntry* entry = samplervoice::RefOf<TAudioFileMapEntry>(v, S::mEntry);
    if (entry == nullptr) return;
    const float framesPerMs = v[S::mFramesPerMs];
    float g = SampleVoice::MsToFrames(v, InOr(c.In(kInGr), 5.0f));
    std::int32_t p = IntOf(v[S::mPos]);
    // With analysis wanted and available, p and span are handed over to be replaced by the mark
    // and the period there, and the period takes the place of Gr. Without it the grain keeps the
    // length from Gr.
    IAudioAnalysis* analysis = IntOf(v[G::mUseAnalysis]) != 0 ? AnalysisOf(entry) : nullptr;
    if (analysis != nullptr) {
        float span = LimitTo(g, 0.0f, kLongestGrain);
        analysis->GetMarkAndPeriod(p, span);
        g = span > 0.0f ? span : kShortestGrain;
    }
    const std::int32_t frames = IntOf(v[S::mNumFrames]);
    const std::int32_t start =
        FrameIn(static_cast<double>(p) + static_cast<double>(InOr(c.In(kInSO), 0.0f)) * framesPerMs, frames);
    g = LimitTo(g, kShortestGrain, kLongestGrain);
    // An analysed grain begins on the whole frame of its mark, so the traversal's fraction is
    // dropped.
    const float f = analysis != nullptr ? 0.0f : v[S::mFrac];
    const float amp = InOr(c.In(kInA), 1.0f) * v[G::mEntryGain];
    StartReaderA(v, record, start, f);
    const auto a = ReaderAt(v, G::kReaderA);
    SegmentReader::SetGains(a, amp, PanOf(c) + entry->GetPan());
    SampleVoice::SetPitch(a, v[S::mPitch]);
    // Playback ratio against the tuned root key: pitch 72 on root 60 with tune 0 is 12 semitones
    // up, a ratio of 2.
    const float r =
        SemitoneRatio(v[S::mPitch] - (static_cast<float>(entry->GetRootKey()) - entry->GetTune()));
    // Turns the grain length from sample frames into output frames. A 441-frame grain at equal
    // sample and output rates and r = 2 lasts 220.5 output frames; CountDown takes 220 and carries
    // 0.5.
    const double period = static_cast<double>(g) / (static_cast<double>(EntrySampleRate(entry, framesPerMs)) *
                                                    static_cast<double>(v[S::mLoopPeriod]) * r);
    const std::int32_t n = CountDown(v, period);
    const float& sp = c.In(kInSp);
    // With Sp connected, dividing by r takes the pitch out of the traversal speed: at Sp = 1 and r
    // = 2 the grain reads twice as fast, yet the traversal covers the sample at its original
    // speed. Unconnected, the traversal moves as far as the grain reads, so pitch and speed stay
    // tied.
    const float k = IsUnconnected(sp) ? 1.0f : sp / r;
    const float distance = analysis != nullptr ? g : static_cast<float>(n) * std::fabs(v[S::mIncrement]);
    // The distance is only stored here; AdvanceTraversal applies it at the start of the next
    // grain.
    v[S::mFrac] = v[S::mFrac] + static_cast<float>(IntOf(v[S::mDirection])) * distance * k;
    Crossfade(v, smoothness, n);
}

// Grain Pitchformer: one period of P per grain, read at the sample's own speed shifted by FS, from
// the analysis mark of the traversal position; then the traversal moves on.
template <class C> void GrainPitchformerStartGrain(const C& c, TModuleMem& record) {
    const auto& v = c;
    ForceLoopOnZeroLength(c);
    if (IntOf(v[S::mDirection]) == 0) {
        StopGrains(v);
        return;
    }
    const float smoothness = InOr(c.In(kInSm), 0.8f);
    SegmentReader::CopyFrom(ReaderAt(v, G::kReaderB), ReaderAt(v, G::kReaderA));
    const float pitch = InOr(c.In(kInP), 60.0f);
    AssignGrainEntry(v, record, LookUp(c, record, pitch));
    SampleVoice::SetPitch(v, pitch);
    TAudioFileMapEntry* entry = samplervoice::RefOf<TAudioFileMapEntry>(v, S::mEntry);
    if (entry == nullptr) {
        StopGrains(v);
        return;
    }
    const float samplePeriod = v[S::mLoopPeriod];
    // One period of the pitch in output frames: 440 Hz at 44100 Hz gives about 100.2. Below 0.1 Hz
    // a fixed ten seconds is used, which avoids dividing by zero; the limits after it hold the
    // result between 5 and 20000 frames.
    double period = v[S::mPitchHz] >= 0.1f ? 1.0 / (static_cast<double>(v[S::mPitchHz]) * samplePeriod)
                                           : 10.0 / static_cast<double>(samplePeriod);
    if (!(period >= kShortestGrain)) period = kShortestGrain;
    if (period > kLongestGrain) period = kLongestGrain;
    // The analysis is required here whatever mUseAnalysis says, because these grains have to start
    // on its marks.
    IAudioAnalysis* analysis = AnalysisOf(entry);
    if (analysis == nullptr) {
        // The analysis is still being made: silence, and another try one period later.
        SegmentReader::Reset(ReaderAt(v, G::kReaderA));
        SegmentReader::Reset(ReaderAt(v, G::kReaderB));
        v[G::mFadeStep] = 0.0f;
        v[G::mFadePos] = 10.0f;
        CountDown(v, period);
        return;
    }
    std::int32_t p = IntOf(v[S::mPos]);
    analysis->SnapToMark(p);
    const float framesPerMs = v[S::mFramesPerMs];
    const std::int32_t start =
        FrameIn(static_cast<double>(p) + static_cast<double>(InOr(c.In(kInSO), 0.0f)) * framesPerMs,
                IntOf(v[S::mNumFrames]));
    // Reports the clamped start with mark and SO included, whereas the Grain Resynth reports the
    // plain traversal position.
    v.Send(G::mPosOut, kPosList, static_cast<float>(start) / framesPerMs);
    const float amp = InOr(c.In(kInA), 1.0f) * v[G::mEntryGain];
    StartReaderA(v, record, start, 0.0f);
    const auto a = ReaderAt(v, G::kReaderA);
    SegmentReader::SetGains(a, amp, PanOf(c) + entry->GetPan());
    const float r = SemitoneRatio(InOr(c.In(kInFS), 0.0f));
    const std::int32_t n = CountDown(v, period);
    // Sample frames per output frame at the original speed, for example 0.91875 for a 44100 Hz
    // sample played at 48000 Hz. P does not enter the read speed, only the grain spacing, so the
    // sample's own sound colour stays put while the pitch changes.
    const float speed = EntrySampleRate(entry, framesPerMs) * samplePeriod;
    a[S::mIncrement] = speed * r;
    // Restores the relation that the increment is mPitchHz times mRate, after the increment was
    // set directly.
    if (a[S::mRate] != 0.0f) a[S::mPitchHz] = a[S::mIncrement] / a[S::mRate];
    const float k = InOr(c.In(kInSp), 1.0f);
    // Uses the exact period rather than the truncated count n, so the fraction cut from each
    // countdown does not slow the traversal. At Sp = 0.5 the sample takes twice its length.
    v[S::mFrac] =
        v[S::mFrac] + static_cast<float>(IntOf(v[S::mDirection])) * speed * static_cast<float>(period) * k;
    if (v[S::mGate] != 0.0f || IntOf(v[S::mLoopInRelease]) != 0) UpdateLoopFromInputs(c, false);
    AdvanceTraversal(c);
    Crossfade(v, smoothness, n);
}

// --- The per-frame routine of both grain players (the Pitchformer's form: GrainPitchformerAudio)

template <int Q, bool Stereo, bool Pitchformer = false> struct GrainResynthAudio {
    // Order matters: a due grain is started first, since it resets the countdown, the fade and
    // both readers that the rest of the step uses. The readers are advanced after reading, so a
    // new grain's first frame is heard.
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        float restL = 0.0f, restR = 0.0f;
        if constexpr (!Pitchformer) {
            // The tiny constant keeps the decaying rest out of the denormal range, where
            // arithmetic can become very slow.
            restL = v[S::mRestL] * kRestDecay + kAntiDenormal;
            restR = v[S::mRestR] * kRestDecay + kAntiDenormal;
            v[S::mRestL] = restL;
            v[S::mRestR] = restR;
        }
        const std::int32_t countdown = IntOf(v[G::mGrainCountdown]);
        if (countdown == 0 && mem.mpModule != nullptr) {
            if constexpr (Pitchformer)
                GrainPitchformerStartGrain(v, mem);
            else
                GrainResynthStartGrain(v, mem);
        }
        // Read again because the grain start may have set a new count. With n = 3 this frame
        // leaves 2, the next two leave 1 and 0, and the frame after them starts a grain, exactly 3
        // frames after this one.
        const std::int32_t next = IntOf(v[G::mGrainCountdown]);
        if (next >= 0) SetInt(v[G::mGrainCountdown], next - 1);
        const float x = v[G::mFadePos] + v[G::mFadeStep];
        v[G::mFadePos] = x;
        const auto a = ReaderAt(v, G::kReaderA);
        const float aL = SegmentReader::Read<Q, false>(a);
        // A mono form reuses the left sample, and the separate left and right gains still place it
        // in the panorama.
        const float aR = Stereo ? SegmentReader::Read<Q, true>(a) : aL;
        // Reader B is read and advanced during the fade alone. Its weight 1 - x is already in bL
        // and bR, while reader A gets its weight x in the sum.
        if (x <= 1.0f) {
            const auto b = ReaderAt(v, G::kReaderB);
            const float bL = SegmentReader::Read<Q, false>(b) * (1.0f - x);
            const float bR = Stereo ? SegmentReader::Read<Q, true>(b) * (1.0f - x) : bL;
            v[S::mOutL] = b[R::mGainL] * bL + a[R::mGainL] * aL * x + restL;
            v[S::mOutR] = a[R::mGainR] * aR * x + b[R::mGainR] * bR + restR;
            SegmentReader::Advance(b);
        } else {
            v[S::mOutL] = a[R::mGainL] * aL + restL;
            v[S::mOutR] = a[R::mGainR] * aR + restR;
        }
        SegmentReader::Advance(a);
    }
};

template <int Q, bool Stereo> using GrainPitchformerAudio = GrainResynthAudio<Q, Stereo, true>;

template <class K> AudioRoutine Form(bool poly) {
    return poly ? &PolyForm<K> : &MonoForm<K>;
}

template <int Q, bool Stereo> AudioRoutine PickGrain(bool pitchformer, bool poly) {
    return pitchformer ? Form<GrainPitchformerAudio<Q, Stereo>>(poly)
                       : Form<GrainResynthAudio<Q, Stereo>>(poly);
}

// --- The gates

template <class C> bool GateGuard(const C& c, TModuleMem*& record) {
    // Sets the caller's record on both outcomes: null when the samples cannot be reached. The
    // handlers write no slot of an invalid voice.
    record = SamplesReachable(c.mem) ? c.mem : nullptr;
    return record != nullptr && c.v.Valid();
}

// A positive gate: the entry of the note, then its loop and start at St.
template <class C> void StartNote(const C& c, TModuleMem& record) {
    const EventVoice& v = c.v;
    // The last output becomes the rest that the Grain Resynth's Step fades out under the new note,
    // which softens the jump at a retrigger. The Pitchformer's Step does not read it.
    v[S::mRestL] = v[S::mOutL];
    v[S::mRestR] = v[S::mOutR];
    const float pitch = InOr(c.In(kInP), 60.0f);
    AssignGrainEntry(v, record, LookUp(c, record, pitch));
    SampleVoice::SetPitch(v, pitch);
    if (!SampleVoice::HasEntry(v)) return;
    UpdateLoopFromInputs(c, false);
    LoopingSampleVoice::StartAt(v, c.In(kInSt));
    ReportEntry(record, samplervoice::RefOf<TAudioFileMapEntry>(v, S::mEntry));
}

// The voice of an event whose cells also answer In.
struct GrainEventCells : EventCells {
    // Forwarding the slots and Send lets the templates written for audio voices, which use one
    // object for slots and inputs, run unchanged from an event.
    float& operator[](int slot) const { return v[slot]; }
    void Send(int slot, int list, float value) const { v.Send(slot, list, value); }
};

// --- Beat Loop

// The loop region in 16ths from LS and LL (LL unconnected: the whole sample), the 16th played
// brought into it, and the region in frames on the main voice.
// The Beat Loop's fields.
using B = BeatLoopState;

template <class C> void LoopRegion16(const C& c) {
    const auto& v = c;
    // Computed in 64 bits, so that saturated inputs cannot overflow in l + m.
    const std::int64_t count = IntOf(v[B::mNum16ths]);
    const float& llCell = c.In(kInLL);
    std::int64_t l = samplervoice::SatTrunc(InOr(c.In(kInLS), 0.0f));
    std::int64_t m = IsUnconnected(llCell) ? count : samplervoice::SatTrunc(llCell);
    if (l < 0) l = 0;
    if (m < 1) m = 0;
    if (m > count) m = count;
    // A region that runs past the end is moved back instead of shortened: 16 steps with LS 14 and
    // LL 4 start at 12.
    if (count < l + m) l = count - m;
    const double per16th = v[B::mFramesPer16th];
    const double start = static_cast<double>(l) * per16th;
    SetInt(v[S::mLoopStart], samplervoice::SatTrunc(static_cast<float>(start)));
    std::int64_t cur = IntOf(v[B::mCur16th]);
    if (m > 0) {
        // Wraps a 16th of 0 or more into the range from l up to l + m. With l = 6 and m = 4, step
        // 10 becomes 6, while step 9 first gives 5 and is then raised back to 9.
        cur = cur % m + m * (l / m);
        if (cur < l) cur += m;
        SetInt(v[S::mLoopEnd],
               samplervoice::SatTrunc(static_cast<float>(start + static_cast<double>(m) * per16th)));
    } else {
        // A length of 0 holds the loop on the single 16th at l.
        cur = l;
        SetInt(v[S::mLoopEnd], samplervoice::SatTrunc(static_cast<float>(start + per16th)));
    }
    SetInt(v[B::mCur16th], samplervoice::ToInt32(cur));
}

template <class V> void StopBeat(const V& v) {
    // Stopping the main voice alone would not silence the Beat Loop, because its output comes from
    // the two readers.
    SampleVoice::Stop(v);
    SegmentReader::Reset(ReaderAt(v, B::kReaderA));
    SegmentReader::Reset(ReaderAt(v, B::kReaderB));
}

// The segment start position moved to keep the playing segment's phase to the analysis marks;
// every index stays inside the mark table.
std::int64_t FollowMarks(IAudioAnalysis* analysis, std::int64_t c, std::int64_t playing) {
    const std::int32_t block = analysis->GetBlockLength();
    const std::int32_t* marks = analysis->GetMarkTable();
    const std::int64_t entries = analysis->GetNumFrames();
    // Without a usable mark table the wanted position is returned unchanged.
    if (block <= 0 || marks == nullptr || entries <= 0) return c;
    auto mark = [&](std::int64_t frame) {
        std::int64_t i = frame / block;
        if (i < 0) i = 0;
        if (i >= entries) i = entries - 1;
        return std::int64_t{marks[i]};
    };
    // Keeps the playing segment's offset from its mark: playing at 1050 with mark 1000 and a
    // target of 5030 with mark 5000 gives 5050. Only the lower end is limited here; the caller
    // limits the upper end.
    const std::int64_t moved = playing + mark(c) - mark(playing);
    return moved > 0 ? moved : 0;
}

// Three ticks before a 16th: reader B takes over the playing segment, reader A starts at the
// coming 16th (half a 16th early at the current speed) and the crossfade is set up.
template <class C> void StartSegment(const C& c, TModuleMem& record) {
    const auto& v = c;
    const auto a = ReaderAt(v, B::kReaderA);
    const auto b = ReaderAt(v, B::kReaderB);
    SegmentReader::CopyFrom(b, a);
    LoopRegion16(c);
    const float pitch = InOr(c.In(kInP), 60.0f);
    AssignGrainEntry(v, record, LookUp(c, record, pitch));
    SetInt(v[S::mDirection], 1);
    SampleVoice::SetPitch(v, pitch);
    // Repeated because the entry just assigned may have another count of 16ths and another step
    // length.
    LoopRegion16(c);
    TAudioFileMapEntry* entry = samplervoice::RefOf<TAudioFileMapEntry>(v, S::mEntry);
    if (IntOf(v[B::mResetPending]) != 0) {
        SetInt(v[B::mResetPending], 0);
        ReportEntry(record, entry);
    }
    const std::int32_t tick = IntOf(v[B::mTick]);
    const std::int32_t perTick = IntOf(v[B::mSamplesPerTick]);
    if (entry != nullptr) {
        const std::int64_t frames = IntOf(v[S::mNumFrames]);
        const double x = (static_cast<double>(IntOf(v[B::mCur16th])) + InOr(c.In(kInSO), 0.0f)) *
                         static_cast<double>(v[B::mFramesPer16th]);
        // The range test comes before the cast to int64, which would be undefined for larger
        // values; NaN also ends at 0.
        double start = x >= -9.0e15 && x <= 9.0e15 ? static_cast<double>(static_cast<std::int64_t>(x)) : 0.0;
        if (tick != 0) {
            // Starts earlier by what the reader will cover in three ticks, so that it reaches the
            // 16th on time: 900 frames per tick at increment 1 give 2700 frames. At tick 0 the
            // 16th is due now and there is no lead.
            const double preRoll = static_cast<double>(perTick) * 3.0 * v[S::mIncrement];
            if (preRoll >= -9.0e15 && preRoll <= 9.0e15)
                start = start - static_cast<double>(static_cast<std::int64_t>(preRoll));
        }
        auto cut = static_cast<std::int64_t>(start);
        // A lead that reaches before frame 0 is taken from the end of the sample; MoveSegment then
        // carries the reader over the end to frame 0. If the lead is longer than the sample, the
        // segment starts at 0.
        if (cut < 0) {
            cut = cut + frames - 1;
            if (cut < 0) cut = 0;
        } else if (cut >= frames) {
            cut %= frames;
        }
        IAudioAnalysis* analysis = IntOf(v[B::mUseAnalysis]) != 0 ? AnalysisOf(entry) : nullptr;
        if (analysis != nullptr) {
            // Reader B holds the copy of the playing segment by now; segment start plus position
            // gives its frame in the whole sample.
            const std::int64_t playing = std::int64_t{IntOf(b[R::mSegStart])} + IntOf(b[S::mPos]);
            cut = FollowMarks(analysis, cut, playing);
            if (cut >= frames) cut = frames - 1;
        }
        a[R::mKey] = v[B::mSelKey];
        a[R::mVelocity] = v[B::mKeyVelocity];
        SetInt(a[R::mSegStart], static_cast<std::int32_t>(cut));
        SetInt(a[S::mPos], 0);
        a[S::mFrac] = 0.0f;
        a[R::mReadPos] = 0.0f;
        SetInt(a[R::mSegLength], samplervoice::ToInt32(std::int64_t{IntOf(a[S::mNumFrames])} - cut));
        // Lets MoveSegment continue at frame 0 when the segment reaches the sample end.
        SetInt(a[R::mReaderLoop], 1);
        SegmentReader::AssignEntry(a, Find(record, a[R::mKey], a[R::mVelocity]));
        SegmentReader::SetGains(a, InOr(c.In(kInA), 1.0f) * v[B::mEntryGain], entry->GetPan() + PanOf(c));
        a[S::mSignedRate] = a[S::mRate];
        a[S::mIncrement] = a[S::mPitchHz] * a[S::mSignedRate];
        SetInt(a[S::mDirection], 1);
    } else {
        StopBeat(v);
    }
    SampleVoice::SetPitch(a, v[S::mPitch]);
    v[B::mSmooth] = 1.0f;
    if (tick != 0) {
        const float k = LimitTo(InOr(c.In(kInSm), 0.1f), 0.00001f, 1.0f);
        // The fade covers the fraction k of the three ticks before the 16th: k = 0.1 and 900
        // frames per tick give 270 frames. As k is at most 1, it fits into the lead at a steady
        // tempo. With no tick length known yet, the fade finishes in one step.
        v[B::mFadeStep] = perTick <= 0 ? 1.0f : 1.0f / (k * 3.0f * static_cast<float>(perTick));
        v[B::mFadePos] = 0.0f;
    } else {
        v[B::mFadeStep] = 0.0f;
        v[B::mFadePos] = 1.0f;
    }
}

template <class C> void ClockTick(const C& c, TModuleMem& record) {
    const auto& v = c;
    // The frames counted by the audio routine since the last tick become the tick length. This
    // comes first because StartSegment derives its lead and fade from it.
    SetInt(v[B::mSamplesPerTick], IntOf(v[B::mSampleCount]));
    SetInt(v[B::mSampleCount], 0);
    const std::int32_t t = IntOf(v[B::mTick]);
    // Six ticks make a 16th. Tick 0 starts the step given by St at once; ticks 3, 9, 15 and so on
    // prepare the next step and report its position early; ticks 6, 12, 18 and so on are the 16ths
    // themselves, which send the running count and end the fade.
    if (t == 0) {
        SetInt(v[B::mCur16th], samplervoice::SatTrunc(InOr(c.In(kInSt), 0.0f)));
        LoopRegion16(c);
        v.Send(B::mPos16, 2, static_cast<float>(IntOf(v[B::mCur16th])));
        v.Send(B::mCount16, 3, 0.0f);
        StartSegment(c, record);
    } else if (t % 6 == 3) {
        SetInt(v[B::mCur16th], samplervoice::ToInt32(std::int64_t{IntOf(v[B::mCur16th])} + 1));
        LoopRegion16(c);
        v.Send(B::mPos16, 2, static_cast<float>(IntOf(v[B::mCur16th])));
        StartSegment(c, record);
    } else if (t % 6 == 0) {
        v.Send(B::mCount16, 3, static_cast<float>(t / 6));
        // Jumps to the end of the crossfade, so a fade that a faster clock cut short does not run
        // on past the 16th.
        v[B::mFadePos] = v[B::mSmooth];
        v[B::mFadeStep] = 0.0f;
    }
    // The tick number stops at its maximum instead of overflowing.
    if (t < INT32_MAX) SetInt(v[B::mTick], t + 1);
}

// One step of a Beat Loop reader: at the segment end it goes on from frame 0 of the sample.
template <class V> void MoveSegment(const V& r) {
    const float p = r[R::mReadPos] + r[S::mIncrement];
    std::int32_t i = samplervoice::SatTrunc(p);
    float f = p - static_cast<float>(i);
    // A position that is negative or too large for int32 would give a fraction outside 0 to 1,
    // which is replaced by 0.
    if (!(f >= 0.0f && f < 1.0f)) f = 0.0f;
    r[S::mFrac] = f;
    r[R::mReadPos] = p;
    std::int32_t length = IntOf(r[R::mSegLength]);
    // With length 100 and p = 100.5 the reader goes to position 0 with fraction 0.5. Both channel
    // pointers move back by the old segment start, and the segment now spans the whole sample, so
    // later passes loop over all of it.
    if (i >= length && IntOf(r[R::mReaderLoop]) != 0) {
        const std::int32_t start = IntOf(r[R::mSegStart]);
        i -= length;
        r[R::mReadPos] = f;
        length = IntOf(r[S::mNumFrames]);
        SetInt(r[R::mSegLength], length);
        SetInt(r[R::mSegStart], 0);
        // The channel data start at the segment start: frame 0 lies that many frames before.
        samplervoice::SetRef(r, S::mData,
                             const_cast<float*>(samplervoice::RefOf<const float>(r, S::mData) - start));
        samplervoice::SetRef(r, S::mDataR,
                             const_cast<float*>(samplervoice::RefOf<const float>(r, S::mDataR) - start));
    }
    if (i >= 0 && i < length) {
        SetInt(r[S::mPos], i);
        return;
    }
    // A reader still outside its segment is held on the last frame with increment 0, so it does
    // not read beyond the data.
    r[S::mIncrement] = 0.0f;
    SetInt(r[S::mPos], length - 1);
}

template <int Q, bool Stereo> struct BeatLoopAudio {
    template <class V> static void Step(const V& v, TModuleMem&) {
        // Frames since the last tick, which ClockTick turns into the tick length and sets back to
        // 0.
        const std::int32_t count = IntOf(v[B::mSampleCount]);
        if (count < INT32_MAX) SetInt(v[B::mSampleCount], count + 1);
        const float x = v[B::mFadePos] + v[B::mFadeStep];
        v[B::mFadePos] = x;
        const auto a = ReaderAt(v, B::kReaderA);
        const auto b = ReaderAt(v, B::kReaderB);
        // Once the fade is complete its step is cleared, and only then is the clock watched. At
        // 900 frames per tick both readers are reset after more than 1800 frames without a tick;
        // the doubling is done in 64 bits to avoid overflow.
        if (x >= v[B::mSmooth]) {
            v[B::mFadeStep] = 0.0f;
            // No tick for more than two tick periods: the clock has stopped.
            if (2 * std::int64_t{IntOf(v[B::mSamplesPerTick])} < IntOf(v[B::mSampleCount])) {
                SegmentReader::Reset(a);
                SegmentReader::Reset(b);
            }
        }
        // The readers move before they are read, the reverse of the order in the grain players'
        // Step.
        MoveSegment(a);
        const float aL = SegmentReader::Read<Q, false>(a) * a[R::mGainL];
        const float aR = SegmentReader::Read<Q, Stereo>(a) * a[R::mGainR];
        if (x > 1.0f) {
            v[S::mOutL] = aL;
            v[S::mOutR] = aR;
            return;
        }
        MoveSegment(b);
        const float bL = SegmentReader::Read<Q, false>(b) * b[R::mGainL];
        const float bR = SegmentReader::Read<Q, Stereo>(b) * b[R::mGainR];
        v[S::mOutL] = x * aL + (1.0f - x) * bL;
        v[S::mOutR] = x * aR + (1.0f - x) * bR;
    }
};

template <int Q> AudioRoutine PickForQuality(int type, bool stereo, bool poly) {
    if (type == MT_BeatLoop)
        return stereo ? Form<BeatLoopAudio<Q, true>>(poly) : Form<BeatLoopAudio<Q, false>>(poly);
    // Any type other than the Beat Loop and the Pitchformer gets the Grain Resynth form;
    // PickGrainPlayerForm has already refused types without grain voices.
    const bool pitchformer = type == MT_PitchFormer;
    return stereo ? PickGrain<Q, true>(pitchformer, poly) : PickGrain<Q, false>(pitchformer, poly);
}

template <class C> bool ClockGuard(const C& c, TModuleMem*& record, float value) {
    return GateGuard(c, record) && value > 0.0f;
}

// The gates of both grain players: a gate of 0 or less releases; a positive one starts the note
// and then the player's grains.
template <class Start> void OnGate(TModuleMem* mem, std::int32_t voice, float value, Start start) {
    const GrainEventCells c{{EventVoice(mem, voice, G::kGrainSlots), mem, voice}};
    TModuleMem* record = nullptr;
    if (!GateGuard(c, record)) return;
    // Stored before StartNote, whose lookup derives the velocity from this slot.
    c.v[S::mGate] = value;
    if (!(value > 0.0f)) {
        // The countdown is left alone, so grains continue through the release until a grain start
        // finds the traversal's direction at 0.
        LoopingSampleVoice::Release(c.v, value);
        return;
    }
    StartNote(c, *record);
    start(c, *record);
}

} // namespace

// --- Public

void OnGrainResynthGate(TModuleMem* mem, std::int32_t voice, float value) {
    OnGate(mem, voice, value, [](const GrainEventCells& c, TModuleMem& record) {
        const EventVoice& v = c.v;
        if (!SampleVoice::HasEntry(v)) return;
        // Reader A starts at the note position right away, and the countdown of 0 makes the next
        // audio frame start the first regular grain. That grain copies this reader into B and
        // fades over from it.
        StartReaderA(v, record, IntOf(v[S::mPos]), v[S::mFrac]);
        const auto a = ReaderAt(v, G::kReaderA);
        const TAudioFileMapEntry* entry = samplervoice::RefOf<TAudioFileMapEntry>(v, S::mEntry);
        SegmentReader::SetGains(a, InOr(c.In(kInA), 1.0f), PanOf(c) + entry->GetPan());
        SampleVoice::SetPitch(a, v[S::mPitch]);
        SetInt(v[G::mGrainCountdown], 0);
        v[G::mPeriodCarry] = 0.0f;
    });
}

void OnPitchformerGate(TModuleMem* mem, std::int32_t voice, float value) {
    OnGate(mem, voice, value, [](const GrainEventCells& c, TModuleMem& record) {
        c.v[G::mPeriodCarry] = 0.0f;
        GrainPitchformerStartGrain(c, record);
        // If the first grain start has stopped the grains, for instance for lack of an entry, the
        // next audio frame tries once more.
        if (IntOf(c.v[G::mGrainCountdown]) < 0) SetInt(c.v[G::mGrainCountdown], 0);
    });
}

void BindGrainPlayerRecords(TModuleMem& mem, double sampleRate, bool oscillatorMode) {
    if (!HasGrainPlayerVoices(mem.mType) || mem.mNumOut < G::kGrainSlots ||
        (mem.mpOut == nullptr && mem.mppOut == nullptr))
        return;
    // A sample rate of 0 or less is replaced by 44100, which avoids an infinite period.
    const float period = static_cast<float>(1.0 / (sampleRate > 0.0 ? sampleRate : 44100.0));
    const int states = BoundStates(mem);
    for (int voice = 0; voice < states; ++voice) {
        const BindCells v{mem, voice};
        SetInt(v[S::mVoice], voice);
        LoopingSampleVoice::Bind(v, period, oscillatorMode);
        // Uses the key and velocity kept in the slots, so a voice finds its entry again after
        // rebinding without a new gate.
        AssignGrainEntry(v, mem, Find(mem, v[G::mSelKey], v[G::mKeyVelocity]));
        SegmentReader::Bind(ReaderAt(v, G::kReaderA), mem);
        SegmentReader::Bind(ReaderAt(v, G::kReaderB), mem);
        if (mem.mType == MT_BeatLoop) continue;
        // Voices whose traversal is running, or whose loop also goes on in release, get a grain at
        // the next frame and so play on after the binding. The Beat Loop is skipped above because
        // its segments wait for the clock.
        const bool freeLoop = IntOf(v[S::mLoopOn]) != 0 && IntOf(v[S::mLoopInRelease]) != 0;
        if (freeLoop || IntOf(v[S::mDirection]) != 0) SetInt(v[G::mGrainCountdown], 0);
    }
}

void OnBeatClock(TModuleMem* mem, std::int32_t voice, float value) {
    const GrainEventCells c{{EventVoice(mem, voice, G::kGrainSlots), mem, voice}};
    TModuleMem* record = nullptr;
    if (!ClockGuard(c, record, value)) return;
    ClockTick(c, *record);
}

void OnBeatReset(TModuleMem* mem, std::int32_t voice, float value) {
    const GrainEventCells c{{EventVoice(mem, voice, G::kGrainSlots), mem, voice}};
    TModuleMem* record = nullptr;
    if (!ClockGuard(c, record, value)) return;
    // Starts no sound itself: the next clock tick sees tick 0 and begins at St. The gate value
    // stored here supplies the velocity for the lookups that follow.
    SetInt(c.v[G::mTick], 0);
    c.v[S::mGate] = value;
    SetInt(c.v[G::mResetPending], 1);
}

void OnBeatClockAt(TModuleMem* mem, std::int32_t voice, float value) {
    const GrainEventCells c{{EventVoice(mem, voice, G::kGrainSlots), mem, voice}};
    if (!c.v.Valid()) return;
    // The value is the tick number itself: 9 prepares the next 16th, as 9 % 6 is 3. Values below 0
    // count as 0. A value of 0 sets the tick but does not run it, since ClockGuard wants a
    // positive value.
    SetInt(c.v[G::mTick], samplervoice::SatTrunc(LimitBelow(value, 0.0f)));
    TModuleMem* record = nullptr;
    if (!ClockGuard(c, record, value)) return;
    ClockTick(c, *record);
}

void OnBeatRun(TModuleMem* mem, std::int32_t voice, float value) {
    const EventVoice v(mem, voice, G::kGrainSlots);
    if (!v.Valid()) return;
    // Starting rewinds the tick count and leaves the sound to the next clock; stopping silences
    // the readers at once.
    if (value > 0.0f)
        SetInt(v[G::mTick], 0);
    else
        StopBeat(v);
}

AudioRoutine PickGrainPlayerForm(std::int32_t type, int quality, bool stereo, bool poly) {
    if (!HasGrainPlayerVoices(type)) return nullptr;
    // The quality becomes a template argument, so the per-frame code does not test it; values
    // other than 0 to 2 give no routine.
    switch (quality) {
    case 0:
        return PickForQuality<0>(type, stereo, poly);
    case 1:
        return PickForQuality<1>(type, stereo, poly);
    case 2:
        return PickForQuality<2>(type, stereo, poly);
    default:
        return nullptr;
    }
}
