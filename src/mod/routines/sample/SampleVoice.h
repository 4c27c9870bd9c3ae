// The sample voice of the sample players: where a voice stands in its sample, how fast and in which
// direction it moves, where its loop lies. Written once over a voice accessor V (v[slot] is the
// voice's cell of a field of SamplerState), so the monophonic and polyphonic routines, the event
// inputs and the binding share every step.
#pragma once

#include "SamplerVoices.h"
#include "VoiceAccess.h"

#include <cstdint>
#include <cstring>

namespace samplervoice {

// A float truncated toward zero into the int32 range: NaN gives 0, values beyond the range its end.
inline std::int32_t SatTrunc(float x) {
    if (!(x == x)) return 0;
    if (x >= 2147483520.0f) return INT32_MAX;
    if (x <= -2147483648.0f) return INT32_MIN;
    return static_cast<std::int32_t>(x);
}

inline std::int32_t ToInt32(std::int64_t x) {
    return x > INT32_MAX ? INT32_MAX : x < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(x);
}

using ::RefOf;
using ::SetRef;

} // namespace samplervoice

// What a voice reads of a map entry, taken on the thread that binds the records.
struct EntryView {
    TAudioFileMapEntry* entry = nullptr; // null: no entry, or one whose audio cannot be read
    const float* dataL = SilentSample;
    const float* dataR = SilentSample;
    std::int32_t frames = 1;
    float framesPerMs = 1.0f;
    std::int32_t loopOn = 0, alternate = 0, loopInRelease = 0, reverse = 0;
    std::int32_t loopStart = 0, loopEnd = 0;
    float rate = 0.0f;
    float lengthMs = 0.0f;
};
// The view of an entry (none for null, or for audio that is not one float block per channel with
// the guard frames the readers need).
EntryView ViewOf(TAudioFileMapEntry* entry);
// Frame `offset` of a channel of the entry's audio; null without entry, channel or readable audio.
const float* SetChannelPointer(TAudioFileMapEntry* entry, std::int32_t channel, std::int32_t offset);
// dataL: channel 0; dataR: channel 1 when the audio has two or more channels, else channel 0;
// SilentSample without entry.
void SetChannelPointers(EntryView& e, TAudioFileMapEntry* entry, std::int32_t offset);

struct SampleVoice {
    using S = SamplerState;

    // The step after a change of rate or pitch: a moving voice takes the rate with its direction's
    // sign and the increment; a stopped voice keeps both.
    template <class V> static void UpdateDirection(const V& v) {
        const std::int32_t d = IntOf(v[S::mDirection]);
        if (d > 0) {
            v[S::mSignedRate] = v[S::mRate];
            SetInt(v[S::mDirection], 1);
        } else if (d < 0) {
            v[S::mSignedRate] = -v[S::mRate];
            SetInt(v[S::mDirection], -1);
        } else {
            return;
        }
        v[S::mIncrement] = v[S::mPitchHz] * v[S::mSignedRate];
    }

    template <class V> static void SetPitch(const V& v, float pitch) {
        v[S::mPitch] = pitch;
        v[S::mPitchHz] = PitchToHz(pitch);
        UpdateDirection(v);
    }

    // Stores the entry, its frames, rate, data and loop points.
    template <class V> static void SetEntry(const V& v, const EntryView& e) {
        samplervoice::SetRef(v, S::mEntry, e.entry);
        samplervoice::SetRef(v, S::mData, const_cast<float*>(e.dataL));
        samplervoice::SetRef(v, S::mDataR, const_cast<float*>(e.dataR));
        SetInt(v[S::mNumFrames], e.frames);
        v[S::mFramesPerMs] = e.framesPerMs;
        SetInt(v[S::mEntryLoopStart], e.loopStart);
        SetInt(v[S::mEntryLoopEnd], e.loopEnd);
    }

    template <class V> static void Stop(const V& v) {
        v[S::mSignedRate] = 0.0f;
        v[S::mIncrement] = 0.0f;
        SetInt(v[S::mDirection], 0);
        v[S::mFrac] = 0.0f;
        v[S::mRestL] = v[S::mOutL];
        v[S::mRestR] = v[S::mOutR];
    }

    template <class V> static void AssignEntry(const V& v, const EntryView& e) {
        SetEntry(v, e);
        if (e.entry == nullptr) {
            SetInt(v[S::mPos], 0);
            Stop(v);
            return;
        }
        SetInt(v[S::mReverse], e.reverse);
        v[S::mRate] = e.rate;
        UpdateDirection(v);
    }

    // The record holds no module reference: the routines reach the module through their memory.
    template <class V> static void Bind(const V&) {}

    // Unit conversions of a voice. L is the record the voice lies in: the sample players' by
    // default; the conversions that need the output sample period name a record that keeps one.
    // Milliseconds to frames of the entry (without an entry mFramesPerMs is 1.0).
    template <class L = S, class V> static float MsToFrames(const V& v, float ms) {
        return ms * v[L::mFramesPerMs];
    }
    // Frames of the entry to output samples: frames / (1000 period framesPerMs), in single
    // precision as the fields (20 ms at 44.1 kHz are 882 samples exactly).
    template <class L, class V> static float FramesToSamples(const V& v, float frames) {
        return frames / (1000.0f * v[L::mSamplePeriod] * v[L::mFramesPerMs]);
    }
    // Output samples to milliseconds.
    template <class L, class V> static double SamplesToMs(const V& v, double samples) {
        return samples * 1000.0 * v[L::mSamplePeriod];
    }

    template <class V> static bool HasEntry(const V& v) {
        return samplervoice::RefOf<TAudioFileMapEntry>(v, S::mEntry) != nullptr;
    }
};

struct LoopingSampleVoice : SampleVoice {
    template <class V> static void Bind(const V& v, float samplePeriod, bool oscMode) {
        SampleVoice::Bind(v);
        SetInt(v[S::mOscMode], oscMode ? 1 : 0);
        if (oscMode) SetInt(v[S::mLoopOn], 1);
        v[S::mLoopPeriod] = samplePeriod;
    }

    template <class V> static void AssignEntry(const V& v, const EntryView& e) {
        SampleVoice::AssignEntry(v, e);
        if (e.entry == nullptr) {
            SetInt(v[S::mLoopStart], 0);
            SetInt(v[S::mLoopEnd], 1);
            return;
        }
        SetInt(v[S::mLoopOn], e.loopOn);
        SetInt(v[S::mAlternate], e.alternate);
        SetInt(v[S::mLoopInRelease], e.loopInRelease);
        const std::int32_t n = e.frames;
        if (IntOf(v[S::mLoopEnd]) >= n) SetInt(v[S::mLoopEnd], n - 1);
        if (IntOf(v[S::mLoopEnd]) < IntOf(v[S::mLoopStart])) SetInt(v[S::mLoopStart], IntOf(v[S::mLoopEnd]));
        if (IntOf(v[S::mPos]) >= n) SetInt(v[S::mPos], n - 1);
        if (IntOf(v[S::mPos]) < 0) SetInt(v[S::mPos], 0);
        if (IntOf(v[S::mOscMode]) == 0) v[S::mRate] = e.rate;
        UpdateDirection(v);
        if (IntOf(v[S::mLoopOn]) != 0 && IntOf(v[S::mLoopInRelease]) != 0 && IntOf(v[S::mDirection]) == 0) {
            const bool back = IntOf(v[S::mReverse]) != 0;
            v[S::mSignedRate] = back ? -v[S::mRate] : v[S::mRate];
            SetInt(v[S::mDirection], back ? -1 : 1);
            v[S::mIncrement] = v[S::mPitchHz] * v[S::mSignedRate];
        }
    }

    // In oscillator mode one pass through a loop of d frames lasts one period of the pitch.
    template <class V> static void OscillatorRate(const V& v, std::int32_t d) {
        if (IntOf(v[S::mOscMode]) == 0) return;
        const float rate = d == 0 ? v[S::mLoopPeriod] : v[S::mLoopPeriod] * static_cast<float>(d);
        if (v[S::mRate] > 0.0f)
            v[S::mRate] = rate;
        else if (v[S::mRate] < 0.0f)
            v[S::mRate] = -rate;
        UpdateDirection(v);
    }

    // The loop [c, c + d) and, with wrap, the position moved into it by whole loop lengths.
    template <class V> static void SetLoop(const V& v, std::int64_t c, std::int64_t d, bool wrap) {
        const std::int64_t base = d > 0 ? d * (c / d) : c;
        SetInt(v[S::mLoopStart], samplervoice::ToInt32(c));
        SetInt(v[S::mLoopEnd], samplervoice::ToInt32(c + d));
        if (!wrap) return;
        if (d < 1) {
            SetInt(v[S::mPos], samplervoice::ToInt32(c));
            return;
        }
        std::int64_t p = IntOf(v[S::mPos]) % d + base;
        if (p < c) p += d;
        SetInt(v[S::mPos], samplervoice::ToInt32(p));
    }

    // Loop points from LS and LL (ms; an unconnected input takes the entry's loop), clamped into
    // the sample; a negative length counts as 0.
    template <class V>
    static void UpdateLoop(const V& v, float ls, bool lsConnected, float ll, bool llConnected, bool wrap) {
        if (!HasEntry(v)) {
            SetInt(v[S::mPos], 0);
            v[S::mFrac] = 0.0f;
            return;
        }
        const std::int64_t n = IntOf(v[S::mNumFrames]);
        if (IntOf(v[S::mLoopOn]) == 0) {
            SetInt(v[S::mLoopStart], 0);
            SetInt(v[S::mLoopEnd], samplervoice::ToInt32(n - 1));
            return;
        }
        const std::int64_t entryStart = IntOf(v[S::mEntryLoopStart]);
        const std::int64_t entryLength = std::int64_t{IntOf(v[S::mEntryLoopEnd])} - entryStart;
        std::int64_t c = lsConnected ? samplervoice::SatTrunc(ls * v[S::mFramesPerMs]) : entryStart;
        std::int64_t d = llConnected ? samplervoice::SatTrunc(v[S::mFramesPerMs] * ll) : entryLength;
        if (c < 0) c = 0;
        if (d < 0) d = 0;
        if (d > n) d = n;
        if (n < c + d) c = n - d;
        if (IntOf(v[S::mOscMode]) != 0 && d > 0) c = d * (c / d);
        SetLoop(v, c, d, wrap);
        OscillatorRate(v, samplervoice::ToInt32(d));
    }

    // The loop taken from the entry itself at a wrap (Sampler, Sampler FM).
    template <class V> static void EntryLoop(const V& v) {
        if (!HasEntry(v)) {
            SetInt(v[S::mPos], 0);
            v[S::mFrac] = 0.0f;
            return;
        }
        std::int64_t start = IntOf(v[S::mEntryLoopStart]);
        const std::int64_t len = std::int64_t{IntOf(v[S::mEntryLoopEnd])} - start;
        if (IntOf(v[S::mOscMode]) != 0 && len > 0) start = (start / len) * len;
        SetLoop(v, start, len, true);
        OscillatorRate(v, samplervoice::ToInt32(len));
    }

    // Moves the whole frames of mFrac into mPos; at the end of the part a looping voice wraps (and
    // turns when alternating), any other voice stops. `loop` sets the loop for the wrap. The usual
    // step, forward and short of the loop end, is taken inline; the others call out.
    template <class V, class Loop> __attribute__((always_inline)) static void Advance(const V& v, Loop loop) {
        const float frac = v[S::mFrac];
        // Below 2^31 the truncation is SatTrunc's, and frac - n lies in [0, 1).
        if (frac >= 0.0f && frac < 2147483520.0f) {
            const auto n = static_cast<std::int32_t>(frac);
            const std::int64_t pos = std::int64_t{IntOf(v[S::mPos])} + n;
            if (pos < IntOf(v[S::mLoopEnd])) {
                v[S::mFrac] = frac - static_cast<float>(n);
                SetInt(v[S::mPos], static_cast<std::int32_t>(pos));
                return;
            }
        }
        AdvanceAny(v, loop);
    }
    template <class V, class Loop> __attribute__((noinline)) static void AdvanceAny(const V& v, Loop loop) {
        float frac = v[S::mFrac];
        std::int64_t pos = IntOf(v[S::mPos]);
        bool crossed;
        const bool backward = frac < 0.0f;
        if (frac >= 0.0f) {
            const std::int32_t n = samplervoice::SatTrunc(frac);
            pos += n;
            frac -= static_cast<float>(n);
            crossed = pos >= IntOf(v[S::mLoopEnd]);
        } else if (frac < 0.0f) {
            const std::int64_t n = std::int64_t{samplervoice::SatTrunc(-frac)} + 1;
            pos -= n;
            frac += static_cast<float>(n);
            crossed = pos < IntOf(v[S::mLoopStart]);
        } else {
            // NaN: the voice ends here.
            frac = 0.0f;
            crossed = true;
        }
        // A step too large for the float's fraction keeps no fraction.
        if (!(frac >= 0.0f && frac < 1.0f)) frac = 0.0f;
        v[S::mFrac] = frac;
        SetInt(v[S::mPos], samplervoice::ToInt32(pos));
        if (!crossed) return;
        if (IntOf(v[S::mLoopOn]) != 0 && (v[S::mGate] != 0.0f || IntOf(v[S::mLoopInRelease]) != 0)) {
            loop(v);
            if (IntOf(v[S::mAlternate]) != 0) {
                v[S::mSignedRate] = -v[S::mSignedRate];
                v[S::mIncrement] = v[S::mPitchHz] * v[S::mSignedRate];
                SetInt(v[S::mDirection], -IntOf(v[S::mDirection]));
                const std::int64_t turned =
                    std::int64_t{IntOf(v[S::mLoopEnd])} + IntOf(v[S::mLoopStart]) - IntOf(v[S::mPos]);
                SetInt(v[S::mPos], samplervoice::ToInt32(turned));
            }
            return;
        }
        SetInt(v[S::mPos], backward ? IntOf(v[S::mLoopStart]) : IntOf(v[S::mLoopEnd]) - 1);
        Stop(v);
    }

    template <class V> static void AdvanceEntryLoop(const V& v) {
        Advance(v, [](const V& w) { EntryLoop(w); });
    }

    // Start and end for display, -1 outside the sample.
    template <class V> static void GetLoopMarkers(const V& v, std::int32_t& start, std::int32_t& end) {
        const std::int32_t n = IntOf(v[S::mNumFrames]);
        const std::int32_t s = IntOf(v[S::mLoopStart]);
        const std::int32_t e = IntOf(v[S::mLoopEnd]);
        start = n > 0 && s >= 0 && s < n ? s : -1;
        end = n > 0 && e >= 0 && e < n ? e : -1;
    }

    // The start of a note t ms into the sample, in the loop region set before.
    template <class V> static void StartAt(const V& v, float t) {
        const float h = SampleVoice::MsToFrames(v, t);
        std::int32_t pos = samplervoice::SatTrunc(h);
        float frac = h - static_cast<float>(pos);
        if (!(frac >= 0.0f && frac < 1.0f)) frac = 0.0f;
        v[S::mFrac] = frac;
        const std::int32_t n = IntOf(v[S::mNumFrames]);
        if (IntOf(v[S::mReverse]) != 0) {
            if (IntOf(v[S::mLoopStart]) < pos) {
                if (pos >= n) pos = n - 1;
            } else {
                pos = IntOf(v[S::mLoopEnd]);
            }
            v[S::mSignedRate] = -v[S::mRate];
            SetInt(v[S::mDirection], -1);
        } else {
            if (IntOf(v[S::mLoopEnd]) < pos)
                pos = IntOf(v[S::mLoopStart]);
            else if (pos < 1)
                pos = 0;
            v[S::mSignedRate] = v[S::mRate];
            SetInt(v[S::mDirection], 1);
        }
        SetInt(v[S::mPos], pos);
        v[S::mIncrement] = v[S::mPitchHz] * v[S::mSignedRate];
    }

    // A gate of 0 or less: unless the entry loops in release, the part becomes the whole sample.
    template <class V> static void Release(const V& v, float gate) {
        v[S::mGate] = gate;
        if (IntOf(v[S::mLoopOn]) != 0 && IntOf(v[S::mLoopInRelease]) != 0) return;
        SetInt(v[S::mLoopStart], 0);
        SetInt(v[S::mLoopEnd], IntOf(v[S::mNumFrames]) - 1);
    }

    // The loop of a trigger without loop inputs: the entry's.
    template <class V> static void EntryLoopRegion(const V& v) {
        if (IntOf(v[S::mLoopOn]) == 0) {
            SetInt(v[S::mLoopStart], 0);
            SetInt(v[S::mLoopEnd], IntOf(v[S::mNumFrames]) - 1);
            return;
        }
        std::int64_t l = IntOf(v[S::mEntryLoopStart]);
        const std::int64_t n = std::int64_t{IntOf(v[S::mEntryLoopEnd])} - l;
        if (IntOf(v[S::mOscMode]) != 0 && n > 0) l = n * (l / n);
        SetLoop(v, l, n, false);
        OscillatorRate(v, samplervoice::ToInt32(n));
    }
};
