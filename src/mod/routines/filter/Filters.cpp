#include "Filters.h"

#include "TSModul.h"
#include "VoiceAccess.h"

#include <iterator>

namespace {

constexpr float e = kAntiDenormal;

// The coefficient of the FM forms 304, 306, 308, 310 and 315: (Hz + F) rate factor, at most fmax
// and at least 0; NaN gives fmax.
inline float FMCoefficient(float hz, float f, float rate, float fmax) {
    const float c = (hz + f) * rate;
    if (fmax >= c) return c < 0.0f ? 0.0f : c;
    return fmax;
}

// ---------------------------------------------------------------------------------------------
// One-pole filters

// 300 HP/LP 1-Pole. Inputs: 0 In. Slots: 0 f, 1 HP, 2 LP.
struct OnePole {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const float in = v.In(0);
        const float hp = in - v[2];
        v[1] = hp;
        v[2] = v[2] + v[0] * hp + e;
    }
};

// 301 HP/LP 1-Pole FM. Inputs: 0 In, 1 F. Slots: 0 Hz, 1 HP, 2 LP. A coefficient above 1 passes
// the input to LP; a negative one (or NaN) clears LP.
struct OnePoleFM {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        const float in = v.In(0);
        const float c = (v[0] + v.In(1)) * mem.mRateFactor;
        const float hp = in - v[2];
        v[1] = hp;
        if (c > 1.0f)
            v[2] = in;
        else if (!(c >= 0.0f))
            v[2] = 0.0f;
        else
            v[2] = v[2] + c * hp + e;
    }
};

// 302 Allpass 1-Pole. Inputs: 0 In. Slots: 0 f, 1 integrator state, 2 Out.
struct Allpass {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const float in = v.In(0);
        const float s = v[1] + v[0] * (in - v[2]);
        v[1] = s;
        v[2] = s + e - in;
    }
};

// ---------------------------------------------------------------------------------------------
// State-variable filters

// One step of the two-pole multimode filter with unity pass-band gain; hp, bp, lp are written to
// the given slots and bp, lp are also its state.
template <class V>
inline void MultimodeStep(const V& v, float in, float f, float d, int hpSlot, int bpSlot, int lpSlot) {
    const float hp = in - (v[lpSlot] + d * v[bpSlot]);
    const float bp = v[bpSlot] + f * hp;
    v[hpSlot] = hp;
    v[bpSlot] = bp;
    v[lpSlot] = f * bp + v[lpSlot] + e;
}

// One step of the two-pole filter with unity gain at resonance and its notch output.
template <class V> inline void NotchStep(const V& v, float in, float f, float k, int notchSlot) {
    const float n = in - v[2];
    const float hp = k * n - v[3];
    const float bp = v[2] + f * hp;
    v[notchSlot] = n;
    v[1] = hp;
    v[2] = bp;
    v[3] = f * bp + v[3] + e;
}

// 303 Multi 2-Pole. Inputs: 0 In. Slots: 0 f, 1 HP, 2 BP, 3 LP, 4 d.
struct Multi2Pole {
    template <class V> static void Step(const V& v, TModuleMem&) {
        MultimodeStep(v, v.In(0), v[0], v[4], 1, 2, 3);
    }
};

// 304 Multi 2-Pole FM. Inputs: 0 In, 1 F. Slots: 0 Hz, 1 HP, 2 BP, 3 LP, 4 d, 5 fmax.
struct Multi2PoleFM {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        MultimodeStep(v, v.In(0), FMCoefficient(v[0], v.In(1), mem.mRateFactor, v[5]), v[4], 1, 2, 3);
    }
};

// 305 Multi/Notch 2-Pole. Inputs: 0 In. Slots: 0 f, 1 HP, 2 BP, 3 LP, 4 k, 9 Notch.
struct Notch2Pole {
    template <class V> static void Step(const V& v, TModuleMem&) { NotchStep(v, v.In(0), v[0], v[4], 9); }
};

// 306 Multi/Notch 2-Pole FM. Inputs: 0 In, 1 F. Slots: 0 Hz, 1 HP, 2 BP, 3 LP, 4 k, 5 fmax,
// 6 Notch.
struct Notch2PoleFM {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        NotchStep(v, v.In(0), FMCoefficient(v[0], v.In(1), mem.mRateFactor, v[5]), v[4], 6);
    }
};

// 307 to 310: two multimode stages with the same f and d; the second takes the first stage's LP
// (LP types) or HP (HP types). The second stage's HP, BP and LP go to slots s, s + 1, s + 2.
template <bool HighPass, bool FM> struct FourPole {
    static constexpr int kSecond = FM ? 6 : 9;
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        const float f = FM ? FMCoefficient(v[0], v.In(1), mem.mRateFactor, v[5]) : v[0];
        const float d = v[4];
        MultimodeStep(v, v.In(0), f, d, 1, 2, 3);
        MultimodeStep(v, HighPass ? v[1] : v[3], f, d, kSecond, kSecond + 1, kSecond + 2);
    }
};

// 311 Lyndrel-7. Inputs: 0 In, 1 F. Slots: 0 bp1, 1 lp1, 2 Hz, 3 limit of the first coefficient,
// 4 d1, 5 bp2, 6 lp2 (Out), 8 limit of the second coefficient, 9 k2, 10 feedback.
struct Lyndrel7 {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        const float b = (v[2] + v.In(1)) * mem.mRateFactor;
        float c1 = 0.0f;
        float c2 = 0.0f;
        if (b >= 0.0f) { // a negative or NaN frequency freezes both stages
            const float limit = v[8];
            if (b <= limit) {
                c1 = b;
                c2 = b;
            } else {
                c2 = limit;
                c1 = b < v[3] ? b : v[3];
            }
        }
        const float hp1 = (v.In(0) - v[10]) - (v[1] + v[4] * v[0]);
        const float bp1 = v[0] + c1 * hp1;
        const float lp1 = c1 * bp1 + v[1] + 1e-7f;
        v[0] = bp1;
        v[1] = lp1;
        const float hp2 = v[9] * (lp1 - v[5]) - v[6];
        const float bp2 = v[5] + c2 * hp2;
        const float y = v[6] + c2 * bp2;
        v[5] = bp2;
        v[6] = y;
        float fb;
        if (y > 0.0f)
            fb = y >= 4.0f ? 0.2667f : y * (0.13335f - 0.01666875f * y);
        else
            fb = y <= -4.0f ? -0.2667f : y * (0.13335f + 0.01666875f * y);
        v[10] = fb;
    }
};

// ---------------------------------------------------------------------------------------------
// Equalisers, differentiator, integrator

// 314 Peak EQ (FM = false; slots 0 f, 1 bp, 2 lp, 3 g, 4 k, 9 Out) and 315 Peak EQ FM (slots
// 0 Hz, 5 fmax, 6 Out). Inputs: 0 In, 1 F.
template <bool FM> struct PeakEQ {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        const float in = v.In(0);
        const float f = FM ? FMCoefficient(v[0], v.In(1), mem.mRateFactor, v[5]) : v[0];
        const float bp = v[1] + f * ((in - v[1]) * v[4] - v[2]);
        v[1] = bp;
        v[2] = f * bp + v[2] + e;
        v[FM ? 6 : 9] = v[3] * bp + in;
    }
};

// The coefficient of the shelving FM forms: (Hz + F) times the Hz-to-coefficient factor (slot 4),
// at most the limit (slot 5). A negative (or NaN) coefficient leaves the low-pass state.
template <class V> inline void ShelfFMLowPass(const V& v, float in, int lpSlot) {
    float c = (v[0] + v.In(1)) * v[4];
    if (c > v[5]) c = v[5];
    if (c >= 0.0f) v[lpSlot] = v[lpSlot] + e + c * (in - v[lpSlot]);
}

// 316 High Shelf EQ. Inputs: 0 In. Slots: 1 g, 2 lp, 3 Out, 6 f.
struct HighShelf {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const float in = v.In(0);
        const float hp = in - v[2];
        v[2] = v[2] + e + hp * v[6];
        v[3] = in + v[1] * hp;
    }
};

// 317 High Shelf EQ FM. Inputs: 0 In, 1 F. Slots: 0 Hz, 1 g, 2 lp, 3 Out, 4 factor, 5 limit.
struct HighShelfFM {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const float in = v.In(0);
        const float hp = in - v[2];
        ShelfFMLowPass(v, in, 2);
        v[3] = in + v[1] * hp;
    }
};

// 318 Low Shelf EQ. Inputs: 0 In. Slots: 1 lp, 2 Out, 3 g, 6 f.
struct LowShelf {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const float in = v.In(0);
        const float lp = v[1] + e + v[6] * (in - v[1]);
        v[1] = lp;
        v[2] = in + v[3] * lp;
    }
};

// 319 Low Shelf EQ FM. Inputs: 0 In, 1 F. Slots: 0 Hz, 1 lp, 2 Out, 3 g, 4 factor, 5 limit.
struct LowShelfFM {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const float in = v.In(0);
        ShelfFMLowPass(v, in, 1);
        v[2] = in + v[3] * v[1];
    }
};

// 320 Differentiator. Inputs: 0 In. Slots: 0 previous In, 1 Out.
struct Differentiator {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        const float in = v.In(0);
        v[1] = (in - v[0]) * mem.mRateFactor;
        v[0] = in;
    }
};

// 321 Integrator. Inputs: 0 In. Slots: 0 Out (the running sum; its Set event overwrites it).
struct Integrator {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        v[0] = v[0] + v.In(0) * mem.mRateFactor;
    }
};

// ---------------------------------------------------------------------------------------------
// Ladder filters. Slots: 0 .. 3 stage states, 4 feedback, 5 fourth stage (Out), 7 previous In,
// 8 cutoff coefficient, 9 resonance gain, 10 .. 12 first to third stage. Inputs: 0 In, 1 F (313).

enum class Clip { None, FourthStage, EveryStage };

inline float Sat7(float y) {
    if (y <= 7.0f && y >= -7.0f) return y * (1.0f - 0.0714285746f * (y < 0.0f ? -y : y));
    return y > 0.0f ? 3.5f : -3.5f;
}

inline float Sat50(float y) {
    if (y <= 50.0f && y >= -50.0f) return y * (1.0f - 0.01f * (y < 0.0f ? -y : y));
    return y > 0.0f ? 25.0f : -25.0f;
}

// One pass of the four stages with coefficient k, input x and feedback b; y receives the four stage
// outputs (bent where the clipping says so). Each state is updated with its stage's own output
// before any clipping.
template <class V, Clip C> inline void LadderPass(const V& v, float k, float x, float b, float (&y)[4]) {
    const float g = k * 0.7692308f;
    const float a = 1.0f - k;
    float input = x - b;
    for (int i = 0; i < 4; ++i) {
        const float u = g * input;
        const float out = u + v[i];
        v[i] = a * out + 0.3f * u + e;
        float shaped = out;
        if (C == Clip::EveryStage)
            shaped = Sat50(out);
        else if (C == Clip::FourthStage && i == 3)
            shaped = Sat7(out);
        y[i] = shaped;
        input = shaped;
    }
}

template <bool FM, bool DoubleRate, Clip C> struct Ladder {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        const float in = v.In(0);
        float k;
        if (FM) {
            const float sum = v.In(1) * mem.mRateFactor + v[8];
            k = LimitTo(DoubleRate ? 0.5f * sum : sum, 0.0f, 0.785f);
        } else {
            k = DoubleRate ? 0.5f * v[8] : LimitAbove(v[8], 0.785f);
        }
        const float r = C == Clip::None ? LimitAbove(v[9], 3.9f) : v[9];
        float y[4];
        float b = v[4];
        if (DoubleRate) {
            LadderPass<V, C>(v, k, 0.5f * (v[7] + in), b, y);
            b = r * y[3] + e;
            v[7] = in;
        }
        LadderPass<V, C>(v, k, in, b, y);
        v[10] = y[0];
        v[11] = y[1];
        v[12] = y[2];
        v[5] = y[3];
        v[4] = r * y[3] + e;
    }
};

template <class K> constexpr TypeAudioRoutines Row(int type) {
    return {type, &MonoForm<K>, &PolyForm<K>};
}

// The ladder routines by type (312, 313), quality (0 Standard, 1 High, 2 Excellent) and
// distortion; High and Excellent are one routine while distortion is off.
template <bool FM>
constexpr TypeAudioRoutines kLadders[3][2] = {
    {Row<Ladder<FM, false, Clip::None>>(FM ? MT_LadderFilterFM : MT_LadderFilter),
     Row<Ladder<FM, false, Clip::FourthStage>>(FM ? MT_LadderFilterFM : MT_LadderFilter)},
    {Row<Ladder<FM, true, Clip::None>>(FM ? MT_LadderFilterFM : MT_LadderFilter),
     Row<Ladder<FM, true, Clip::FourthStage>>(FM ? MT_LadderFilterFM : MT_LadderFilter)},
    {Row<Ladder<FM, true, Clip::None>>(FM ? MT_LadderFilterFM : MT_LadderFilter),
     Row<Ladder<FM, true, Clip::EveryStage>>(FM ? MT_LadderFilterFM : MT_LadderFilter)},
};

const TypeAudioRoutines* LadderRow(int typeId, std::uint32_t mode) {
    if (typeId != MT_LadderFilter && typeId != MT_LadderFilterFM) return nullptr;
    const std::uint32_t quality = (mode & 3u) == 3u ? 2u : (mode & 3u);
    const std::uint32_t distortion = (mode >> 2) & 1u;
    return typeId == MT_LadderFilter ? &kLadders<false>[quality][distortion]
                                     : &kLadders<true>[quality][distortion];
}

} // namespace

const TypeAudioRoutines kFilterRoutines[] = {
    Row<OnePole>(300),
    Row<OnePoleFM>(301),
    Row<Allpass>(302),
    Row<Multi2Pole>(303),
    Row<Multi2PoleFM>(304),
    Row<Notch2Pole>(305),
    Row<Notch2PoleFM>(306),
    Row<FourPole<false, false>>(307),
    Row<FourPole<false, true>>(308),
    Row<FourPole<true, false>>(309),
    Row<FourPole<true, true>>(310),
    Row<Lyndrel7>(311),
    Row<PeakEQ<false>>(314),
    Row<PeakEQ<true>>(315),
    Row<HighShelf>(316),
    Row<HighShelfFM>(317),
    Row<LowShelf>(318),
    Row<LowShelfFM>(319),
    Row<Differentiator>(320),
    Row<Integrator>(321),
};
const int kFilterRoutineCount = static_cast<int>(std::size(kFilterRoutines));

AudioRoutine MonoFilterRoutine(int typeId) {
    for (const TypeAudioRoutines& row : kFilterRoutines)
        if (row.type == typeId) return row.mono;
    return nullptr;
}

AudioRoutine PolyFilterRoutine(int typeId) {
    for (const TypeAudioRoutines& row : kFilterRoutines)
        if (row.type == typeId) return row.poly;
    return nullptr;
}

AudioRoutine MonoLadderRoutine(int typeId, std::uint32_t mode) {
    const TypeAudioRoutines* row = LadderRow(typeId, mode);
    return row != nullptr ? row->mono : nullptr;
}

AudioRoutine PolyLadderRoutine(int typeId, std::uint32_t mode) {
    const TypeAudioRoutines* row = LadderRow(typeId, mode);
    return row != nullptr ? row->poly : nullptr;
}

AudioRoutine PickMonoFilter(const TSModul& module) {
    return MonoFilterRoutine(module.mType);
}

AudioRoutine PickPolyFilter(const TSModul& module) {
    return PolyFilterRoutine(module.mType);
}

namespace {
// Quality (bits 0-1) and the distortion switch (bit 2) of the module's mode byte.
std::uint32_t LadderMode(const TSModul& module) {
    return module.mFlags1 & (TSModul::kF1ModeMask | TSModul::kF1Variant);
}
} // namespace

AudioRoutine PickMonoLadder(const TSModul& module) {
    return MonoLadderRoutine(module.mType, LadderMode(module));
}

AudioRoutine PickPolyLadder(const TSModul& module) {
    return PolyLadderRoutine(module.mType, LadderMode(module));
}
