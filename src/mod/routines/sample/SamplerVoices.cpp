/*
 * Plays samples voice by voice: kernels read and move a voice's position, event handlers set its
 * pitch and start or release notes, and a bind step fills its record from the sample map. All of
 * them work on the same SamplerState cells. Binding stores an entry's data and loop; a trigger or
 * gate may choose another entry, then sets the loop region and the start; from there the kernel
 * advances the position until the voice stops with direction 0. PickSamplerForm settles quality,
 * channels and FM as template arguments before any audio runs.
 */
#include "SamplerVoices.h"

#include "FloatToInt.h"
#include "BoundStates.h"
#include "IAudioBuf.h"
#include "ModuleTypeId.h"
#include "ModuleTypeTable.h"
#include "SampleReading.h"
#include "SampleVoice.h"
#include "SharedTables.h"
#include "TAudioFileBuf.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"
#include "TModuleMem.h"
#include "VoiceAccess.h"

#include <cstdint>

// Serves as the data of a voice without an entry. Such a voice counts one frame, so its position
// stays at 0 and the other zeros lie behind it as guard frames.
const float SilentSample[16] = {};

namespace {

using S = SamplerState;
using namespace samplereading;

// Decay of the declick rests per frame, and the offset that keeps them out of the denormal range.
constexpr float kRestDecay = 0.998f;
// With the decay of 0.998 a rest settles near 1e-12 / 0.002 = 5e-10 and not at zero.
constexpr float kDenormalGuard = 1e-12f;
// Guard frames the readers need behind the last frame: the four-point kernel at the end of the part.
constexpr std::int32_t kNeededGuard = 4;

// --- Sampler, Sampler FM (Loop false: the loop comes from the entry at a wrap) and Sampler Loop
// (Loop true: from LS and LL).
template <int Q, bool Fm, bool Stereo, bool Loop> struct PlayKernel {
    // A rest holds the output level at the moment a note started or stopped. Adding it to the new
    // signal lets the output go on from the old level and fade instead of jumping: a rest of 0.5
    // is down to about 0.18 after 500 frames.
    template <class V> static void Step(const V& v, TModuleMem&) {
        const float restL = v[S::mRestL] * kRestDecay + kDenormalGuard;
        v[S::mRestL] = restL;
        const float restR = Stereo ? v[S::mRestR] * kRestDecay + kDenormalGuard : restL;
        v[S::mRestR] = restR;
        // Stop copied the last output into the rests, so a voice that ends fades out here while
        // its position stands still.
        if (IntOf(v[S::mDirection]) == 0) {
            v[S::mOutL] = restL;
            v[S::mOutR] = restR;
            return;
        }
        const std::int32_t p = IntOf(v[S::mPos]);
        const std::int32_t frames = IntOf(v[S::mNumFrames]);
        const float f = v[S::mFrac];
        const float a = v.In(kInA);
        const float outL = a * Read<Q>(samplervoice::RefOf<const float>(v, S::mData), p, frames, f) + restL;
        v[S::mOutL] = outL;
        if constexpr (Stereo)
            v[S::mOutR] = a * Read<Q>(samplervoice::RefOf<const float>(v, S::mDataR), p, frames, f) + restR;
        else
            v[S::mOutR] = outL;
        // F may differ at every step, so the stored increment cannot be used. At 440 Hz an F of
        // -440 holds the voice in place, and a lower one moves it against its direction; Advance
        // accepts the negative mFrac this can give.
        if constexpr (Fm)
            v[S::mFrac] = f + (v[S::mPitchHz] + v.In(kInF)) * v[S::mSignedRate];
        else
            v[S::mFrac] = f + v[S::mIncrement];
        if constexpr (Loop) {
            const float& ls = v.In(kInLS);
            const float& ll = v.In(kInLL);
            // Advance calls this only when a looping voice leaves its part, so new LS and LL
            // values wait for the wrap. The position is then folded into the loop: with start 100,
            // length 50 and position 163 it becomes 163 % 50 + 100 = 113.
            LoopingSampleVoice::Advance(v, [&](const V& w) {
                LoopingSampleVoice::UpdateLoop(w, ls, !IsUnconnected(ls), ll, !IsUnconnected(ll), true);
            });
        } else {
            LoopingSampleVoice::AdvanceEntryLoop(v);
        }
    }
};

// --- Sample Lookup: the sample at Pos ms, times A.
template <int Q, bool Stereo> struct LookupKernel {
    // The position comes from Pos afresh at each step, so no gate, loop or direction is involved.
    // At 44.1 frames per ms, a Pos of 10.5 ms gives 463.05: frame 463, fraction 0.05.
    template <class V> static void Step(const V& v, TModuleMem&) {
        const float x = v[S::mFramesPerMs] * v.In(kInPos);
        std::int32_t p = samplervoice::SatTrunc(x);
        float f = x - static_cast<float>(p);
        // NaN, or a product far beyond the int32 range, fails this test and counts as fraction 0.
        if (!(f > -1.0f && f < 1.0f)) f = 0.0f;
        v[S::mFrac] = f;
        const std::int32_t frames = IntOf(v[S::mNumFrames]);
        if (p < 0)
            p = 0;
        else if (p >= frames)
            p = frames - 1;
        SetInt(v[S::mPos], p);
        const float a = v.In(kInA);
        const float outL = a * Read<Q>(samplervoice::RefOf<const float>(v, S::mData), p, frames, f);
        v[S::mOutL] = outL;
        if constexpr (Stereo)
            v[S::mOutR] = a * Read<Q>(samplervoice::RefOf<const float>(v, S::mDataR), p, frames, f);
        else
            v[S::mOutR] = outL;
    }
};

// The routines of the types: Sampler, Sampler FM (F adds to the pitch's frequency), Sampler Loop
// (stereo map x wired F), Sample Lookup (stereo map).
template <int Q> using SamplerAudio = PlayKernel<Q, false, false, false>;
template <int Q> using SamplerFMAudio = PlayKernel<Q, true, false, false>;
template <int Q, bool Stereo, bool Fm> using SamplerLoopAudio = PlayKernel<Q, Fm, Stereo, true>;
template <int Q, bool Stereo> using SampleLookupAudio = LookupKernel<Q, Stereo>;

template <class K> AudioRoutine Form(bool poly) {
    return poly ? &PolyForm<K> : &MonoForm<K>;
}

template <int Q, bool Stereo> AudioRoutine PickLoop(bool fm, bool poly) {
    return fm ? Form<SamplerLoopAudio<Q, Stereo, true>>(poly)
              : Form<SamplerLoopAudio<Q, Stereo, false>>(poly);
}

// Sampler and Sampler FM disregard the stereo flag and put the left signal on both outputs; only
// Sampler Loop heeds fm. The default serves the remaining type that HasSamplerVoices let through.
template <int Q> AudioRoutine PickPlay(int type, bool stereo, bool fm, bool poly) {
    switch (type) {
    case MT_Sampler:
        return Form<SamplerAudio<Q>>(poly);
    case MT_SamplerFM:
        return Form<SamplerFMAudio<Q>>(poly);
    case MT_SamplerLoop:
        return stereo ? PickLoop<Q, true>(fm, poly) : PickLoop<Q, false>(fm, poly);
    default:
        return stereo ? Form<SampleLookupAudio<Q, true>>(poly) : Form<SampleLookupAudio<Q, false>>(poly);
    }
}

// The entry assignment of the record, with the length event for the types that have one.
template <class V>
void AssignRecordEntry(const V& v, TModuleMem& mem, TAudioFileMapEntry* found, bool sendLength) {
    // ViewOf can refuse an entry that was found, so the steps below test e.entry and not found. A
    // lookup record takes the data alone, as it has no movement to update.
    const EntryView e = ViewOf(found);
    if (mem.mType == MT_Lookup)
        SampleVoice::SetEntry(v, e);
    else
        LoopingSampleVoice::AssignEntry(v, e);
    ReportEntry(mem, e.entry);
    if (e.entry != nullptr && sendLength && mem.mType != MT_Sampler) v.Send(S::mLen, 0, e.lengthMs);
}

// Zero, negative and NaN values are ignored, so this input starts notes but does not release them.
// The entry comes first, because the loop region and the start are computed from its frames and
// loop points.
template <bool Fm> void SamplerTrigger(TModuleMem* mem, std::int32_t voice, float value) {
    const EventCells c{EventVoice(mem, voice, S::kSlots), mem, voice};
    if (!SamplesReachable(mem) || !c.v.Valid() || !(value > 0.0f)) return;
    const EventVoice& v = c.v;
    // A value of 0.5 gives 63.5 and thus velocity 63. It is kept in the record because
    // BindSamplerRecords searches the map with it.
    const std::int32_t velocity = MapNumber(value * 127.0f);
    SetInt(v[S::mVelocity], velocity);
    AssignRecordEntry(v, *mem, Find(*mem, v[S::mPitch], static_cast<float>(velocity)), Fm);
    if (!SampleVoice::HasEntry(v)) return;
    v[S::mGate] = value;
    v[S::mRestL] = v[S::mOutL];
    v[S::mRestR] = v[S::mOutR];
    // StartAt compares the start with this region, so the region has to be set first. A reversed
    // voice without a loop, started at 0, thus begins at the last frame.
    LoopingSampleVoice::EntryLoopRegion(v);
    LoopingSampleVoice::StartAt(v, Fm ? c.In(kInSt) : 0.0f);
}

} // namespace

// --- Lookups

const float* PitchTable() {
    return ExpTable;
}

// Takes the table entry nearest to c and adds the signed distance times that entry's slope: c =
// 1200.25 reads entry 1200 plus a quarter of its slope. Beyond the table the result is its last
// value above and 0 below; NaN or a null table also gives 0.
float LookupExp2(float x, float scale, float offset) {
    const float c = x * scale + offset;
    if (!(c == c) || ExpTable == nullptr) return 0.0f;
    if (c >= 2399.5f) return ExpTable[2400];
    if (c < -0.5f) return 0.0f;
    const std::int32_t k = RoundToInt(c);
    // Keeps the slope index within 0 to 2399 however a tie is rounded, such as c = -0.5, which
    // passes the test above.
    if (k > 2399) return ExpTable[2400];
    if (k < 0) return 0.0f;
    return ExpTable[k] + (c - static_cast<float>(k)) * ExpSlopeTable[k];
}

// Five table steps make a semitone, so 12 semitones read index 1260, and the table ends at +240
// and -240.
float SemitoneRatio(float semitones) {
    return LookupExp2(semitones, 5.0f, 1200.0f);
}

float PitchToHz(float pitch) {
    return LookupExp2(pitch, 5.0f, 1381.8816f);
}

// 6.0206 dB span 60 steps, the same as an octave in SemitoneRatio. Below about -120.5 dB the gain
// is exactly 0.
float DecibelsToGain(float decibels) {
    return LookupExp2(decibels, 9.965784f, 1200.0f);
}

// Truncates and drops the sign, so the result lies in 0 to 127: 60.9 and -60.9 give 60, 200 gives
// 127, NaN gives 0.
std::int32_t MapNumber(float value) {
    if (!(value == value)) return 0;
    if (value >= 127.0f || value <= -127.0f) return 127;
    const std::int32_t n = TruncToInt(value);
    return n < 0 ? -n : n;
}

const float* SetChannelPointer(TAudioFileMapEntry* entry, std::int32_t channel, std::int32_t offset) {
    TAudioFileBuf* data = entry != nullptr ? entry->GetAudioData() : nullptr;
    IAudioBuf* audio = data != nullptr ? data->GetAudioBuf() : nullptr;
    if (audio == nullptr || audio->IsFloat() == 0 || audio->GetBitsPerSample() != 32 ||
        audio->IsInterleaved() != 0 || audio->GetGuardFrames() < kNeededGuard || audio->GetNumFrames() <= 0 ||
        channel < 0 || channel >= audio->GetNumChannels() || offset < 0 || offset >= audio->GetNumFrames())
        return nullptr;
    return static_cast<const float*>(audio->GetSampleAddress(offset, channel));
}

void SetChannelPointers(EntryView& e, TAudioFileMapEntry* entry, std::int32_t offset) {
    e.dataL = SetChannelPointer(entry, 0, offset);
    e.dataR = SetChannelPointer(entry, 1, offset);
    // Mono audio shares the left channel first; only then is a missing left channel replaced, so
    // neither pointer is left null.
    if (e.dataR == nullptr) e.dataR = e.dataL;
    if (e.dataL == nullptr) e.dataL = e.dataR = SilentSample;
}

// The first call doubles as the null check for the entry, its data and its buffer, which the lines
// after it use directly.
EntryView ViewOf(TAudioFileMapEntry* entry) {
    EntryView e;
    // Audio that is not one float block per channel with the guard frames the readers need counts
    // as no entry.
    if (SetChannelPointer(entry, 0, 0) == nullptr) return e;
    IAudioBuf* audio = entry->GetAudioData()->GetAudioBuf();
    e.entry = entry;
    SetChannelPointers(e, entry, 0);
    e.frames = audio->GetNumFrames();
    e.framesPerMs = static_cast<float>(audio->GetSampleRate()) * 0.001f;
    e.lengthMs = static_cast<float>(audio->GetLengthMs());
    e.loopOn = entry->GetPlaybackOption() != 0 ? 1 : 0;
    e.alternate = entry->GetLoopAlternating() != 0 ? 1 : 0;
    // The further switch of the loop settings page: the loop repeats after the gate closed.
    e.loopInRelease = entry->GetExtraSwitch() != 0 ? 1 : 0;
    e.loopStart = entry->GetLoopStart();
    e.loopEnd = entry->GetLoopEnd();
    e.rate = entry->GetPlaybackRate();
    return e;
}

// Searches the map again with the keys each record still holds, so a voice bound anew gets the
// entry that fits its stored note. Memory with too few outputs for a record, or with no output
// cells, is left untouched.
void BindSamplerRecords(TModuleMem& mem, double sampleRate, bool oscillatorMode) {
    if (mem.mNumOut < S::kSlots || (mem.mpOut == nullptr && mem.mppOut == nullptr)) return;
    // In oscillator mode this period times the loop length becomes the rate: at 44.1 kHz a loop of
    // 100 frames played at 441 Hz moves one frame per sample.
    const float period = static_cast<float>(1.0 / (sampleRate > 0.0 ? sampleRate : 44100.0));
    const int states = BoundStates(mem);
    for (int voice = 0; voice < states; ++voice) {
        const BindCells cells{mem, voice};
        SetInt(cells[S::mVoice], voice);
        TAudioFileMapEntry* entry = nullptr;
        switch (mem.mType) {
        case MT_SamplerLoop:
            LoopingSampleVoice::Bind(cells, period, oscillatorMode);
            entry = Find(mem, cells[S::mSelKey], cells[S::mSelVelocity]);
            break;
        case MT_Lookup:
            entry = Find(mem, 0.0f, 1.0f);
            break;
        default:
            LoopingSampleVoice::Bind(cells, period, oscillatorMode);
            entry = Find(mem, cells[S::mPitch], static_cast<float>(IntOf(cells[S::mVelocity])));
            break;
        }
        AssignRecordEntry(cells, mem, entry, true);
    }
}

// Returns null for a type without sampler voices and for a quality outside 0 to 2, so the caller
// has to expect it.
AudioRoutine PickSamplerForm(std::int32_t type, int quality, bool stereo, bool fm, bool poly) {
    if (!HasSamplerVoices(type)) return nullptr;
    switch (quality) {
    case 0:
        return PickPlay<0>(type, stereo, fm, poly);
    case 1:
        return PickPlay<1>(type, stereo, fm, poly);
    case 2:
        return PickPlay<2>(type, stereo, fm, poly);
    default:
        return nullptr;
    }
}

// --- Event routines

void OnPitch(TModuleMem* mem, std::int32_t voice, float value) {
    const EventVoice v(mem, voice, S::kSlots);
    if (!v.Valid()) return;
    SampleVoice::SetPitch(v, value);
}

void OnSamplerTrigger(TModuleMem* mem, std::int32_t voice, float value) {
    SamplerTrigger<false>(mem, voice, value);
}

void OnSamplerFmTrigger(TModuleMem* mem, std::int32_t voice, float value) {
    SamplerTrigger<true>(mem, voice, value);
}

void OnSamplerLoopGate(TModuleMem* mem, std::int32_t voice, float value) {
    const EventCells c{EventVoice(mem, voice, S::kSlots), mem, voice};
    if (!SamplesReachable(mem) || !c.v.Valid()) return;
    const EventVoice& v = c.v;
    if (value > 0.0f) {
        const float& sel = c.In(kInSel);
        const auto note = static_cast<float>(MapNumber(IsUnconnected(sel) ? v[S::mPitch] : sel));
        const auto velocity = static_cast<float>(MapNumber(value * 127.0f));
        // A repeated gate with the same note and velocity keeps its entry, without a new search or
        // length event. Both are truncated first, so notes 60.2 and 60.9 count as equal.
        if (note != v[S::mSelKey] || velocity != v[S::mSelVelocity]) {
            v[S::mSelKey] = note;
            v[S::mSelVelocity] = velocity;
            AssignRecordEntry(v, *mem, Find(*mem, note, velocity), true);
        }
    }
    if (!SampleVoice::HasEntry(v)) return;
    v[S::mGate] = value;
    // The voice is not stopped here: it plays on to the end of the widened part, or keeps looping
    // if the entry loops in release.
    if (!(value > 0.0f)) {
        LoopingSampleVoice::Release(v, value);
        return;
    }
    v[S::mRestL] = v[S::mOutL];
    v[S::mRestR] = v[S::mOutR];
    const float& ls = c.In(kInLS);
    const float& ll = c.In(kInLL);
    // No wrap is asked for, since StartAt sets the position next, inside the region computed here.
    LoopingSampleVoice::UpdateLoop(v, ls, !IsUnconnected(ls), ll, !IsUnconnected(ll), false);
    LoopingSampleVoice::StartAt(v, c.In(kInSt));
    // Needed for the unchanged note, which skipped the assignment and its report above.
    ReportEntry(*mem, samplervoice::RefOf<TAudioFileMapEntry>(v, S::mEntry));
}

// --- Readings

namespace {

struct ReadCells {
    const TModuleMem& mem;
    int voice;
    float& operator[](int slot) const {
        return mem.mpOut != nullptr ? mem.mpOut[slot] : mem.mppOut[slot][voice];
    }
};

// The voice number matters only for per-voice arrays; memory with mpOut holds a single voice and
// disregards it.
bool Readable(const TModuleMem* mem, int voice) {
    if (mem == nullptr || !HasSamplerVoices(mem->mType) || mem->mNumOut < S::kSlots) return false;
    if (mem->mpOut != nullptr) return true;
    return mem->mppOut != nullptr && voice >= 0 && voice < mem->mNumVoices;
}

} // namespace

float SamplerPlayPosition(const TModuleMem* mem, int voice) {
    if (!Readable(mem, voice)) return -1.0f;
    const ReadCells v{*mem, voice};
    // A stored view has at least one frame, as ViewOf refuses empty audio and its default is 1, so
    // 0 means that none was stored yet.
    if (IntOf(v[S::mNumFrames]) == 0) return -1.0f;
    return static_cast<float>(IntOf(v[S::mPos]));
}

void SamplerLoopMarkers(const TModuleMem* mem, int voice, std::int32_t& start, std::int32_t& end) {
    // Set before the checks, so that an early return still leaves both markers defined.
    start = end = -1;
    if (!Readable(mem, voice) || mem->mType == MT_Lookup) return;
    LoopingSampleVoice::GetLoopMarkers(ReadCells{*mem, voice}, start, end);
}
