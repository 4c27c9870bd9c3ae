#include "Filters.h"

#include "FilterKernels.h"
#include "FilterState.h"
#include "FormRow.h"
#include "GraphCurves.h"
#include "ModuleTypeId.h"
#include "ModuleTypeTable.h"
#include "VoiceAccess.h"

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

// 300 HP/LP 1-Pole. Inputs: 0 In.
struct OnePole {
    template <class V> static void Step(const V& v, TModuleMem&) {
        using namespace OnePoleSlot;
        const float in = v.In(0);
        const float hp = in - v[kLowPass];
        v[kHighPass] = hp;
        v[kLowPass] = v[kLowPass] + v[kCutoff] * hp + e;
    }
};

// 301 HP/LP 1-Pole FM. Inputs: 0 In, 1 F. A coefficient above 1 passes the input to LP; a
// negative one (or NaN) clears LP.
struct OnePoleFM {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        using namespace OnePoleSlot;
        const float in = v.In(0);
        const float c = (v[kCutoff] + v.In(1)) * mem.mRateFactor;
        const float hp = in - v[kLowPass];
        v[kHighPass] = hp;
        if (c > 1.0f)
            v[kLowPass] = in;
        else if (!(c >= 0.0f))
            v[kLowPass] = 0.0f;
        else
            v[kLowPass] = v[kLowPass] + c * hp + e;
    }
};

// 302 Allpass 1-Pole. Inputs: 0 In.
struct Allpass {
    template <class V> static void Step(const V& v, TModuleMem&) {
        using namespace AllpassSlot;
        const float in = v.In(0);
        const float s = v[kState] + v[kCutoff] * (in - v[kOut]);
        v[kState] = s;
        v[kOut] = s + e - in;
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
    using namespace MultiSlot;
    const float n = in - v[kBandPass];
    const float hp = k * n - v[kLowPass];
    const float bp = v[kBandPass] + f * hp;
    v[notchSlot] = n;
    v[kHighPass] = hp;
    v[kBandPass] = bp;
    v[kLowPass] = f * bp + v[kLowPass] + e;
}

// The frequency coefficient of the multimode filters: f, or Hz + F in the FM forms.
template <bool FM, class V> inline float MultiCoefficient(const V& v, TModuleMem& mem) {
    using namespace MultiSlot;
    return FM ? FMCoefficient(v[kCutoff], v.In(1), mem.mRateFactor, v[kMaxCoefficient]) : v[kCutoff];
}

// 303 Multi 2-Pole (inputs: 0 In) and 304 Multi 2-Pole FM (inputs: 0 In, 1 F).
template <bool FM> struct Multi2Pole {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        using namespace MultiSlot;
        MultimodeStep(v, v.In(0), MultiCoefficient<FM>(v, mem), v[kDamping], kHighPass, kBandPass, kLowPass);
    }
};

// 305 Multi/Notch 2-Pole (inputs: 0 In) and 306 Multi/Notch 2-Pole FM (inputs: 0 In, 1 F).
template <bool FM> struct Notch2Pole {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        using namespace MultiSlot;
        NotchStep(v, v.In(0), MultiCoefficient<FM>(v, mem), v[kDamping], FM ? kNotchFM : kNotch);
    }
};

// 307 to 310: two multimode stages with the same f and d; the second takes the first stage's LP
// (LP types) or HP (HP types). The second stage's HP, BP and LP go to slots s, s + 1, s + 2.
template <bool HighPass, bool FM> struct FourPole {
    static constexpr int kSecond = FM ? MultiSlot::kSecondStageFM : MultiSlot::kSecondStage;
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        using namespace MultiSlot;
        const float f = MultiCoefficient<FM>(v, mem);
        const float d = v[kDamping];
        MultimodeStep(v, v.In(0), f, d, kHighPass, kBandPass, kLowPass);
        MultimodeStep(v, HighPass ? v[kHighPass] : v[kLowPass], f, d, kSecond, kSecond + 1, kSecond + 2);
    }
};

// 311 Lyndrel-7. Inputs: 0 In, 1 F.
struct Lyndrel7 {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        using namespace Lyndrel7Slot;
        const float b = (v[kCutoff] + v.In(1)) * mem.mRateFactor;
        float c1 = 0.0f;
        float c2 = 0.0f;
        if (b >= 0.0f) { // a negative or NaN frequency freezes both stages
            const float limit = v[kLimit2];
            if (b <= limit) {
                c1 = b;
                c2 = b;
            } else {
                c2 = limit;
                c1 = b < v[kLimit1] ? b : v[kLimit1];
            }
        }
        const float hp1 = (v.In(0) - v[kFeedback]) - (v[kLowPass1] + v[kDamping1] * v[kBandPass1]);
        const float bp1 = v[kBandPass1] + c1 * hp1;
        const float lp1 = c1 * bp1 + v[kLowPass1] + 1e-7f;
        v[kBandPass1] = bp1;
        v[kLowPass1] = lp1;
        const float hp2 = v[kResonance2] * (lp1 - v[kBandPass2]) - v[kOut];
        const float bp2 = v[kBandPass2] + c2 * hp2;
        const float y = v[kOut] + c2 * bp2;
        v[kBandPass2] = bp2;
        v[kOut] = y;
        float fb;
        if (y > 0.0f)
            fb = y >= 4.0f ? 0.2667f : y * (0.13335f - 0.01666875f * y);
        else
            fb = y <= -4.0f ? -0.2667f : y * (0.13335f + 0.01666875f * y);
        v[kFeedback] = fb;
    }
};

// ---------------------------------------------------------------------------------------------
// Equalisers, differentiator, integrator

// 314 Peak EQ and 315 Peak EQ FM. Inputs: 0 In, 1 F.
template <bool FM> struct PeakEQ {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        using namespace PeakSlot;
        const float in = v.In(0);
        const float f =
            FM ? FMCoefficient(v[kCutoff], v.In(1), mem.mRateFactor, v[kMaxCoefficient]) : v[kCutoff];
        const float bp = v[kBandPass] + f * ((in - v[kBandPass]) * v[kResonance] - v[kLowPass]);
        v[kBandPass] = bp;
        v[kLowPass] = f * bp + v[kLowPass] + e;
        v[FM ? kOutFM : kOut] = v[kGain] * bp + in;
    }
};

// The coefficient of the shelving FM forms: (Hz + F) times the Hz-to-coefficient factor, at most
// the limit. A negative (or NaN) coefficient leaves the low-pass state.
template <class V> inline void ShelfFMLowPass(const V& v, float in, int lpSlot) {
    using namespace HighShelfSlot; // the same slots in LowShelfSlot
    float c = (v[kCutoff] + v.In(1)) * v[kHzFactor];
    if (c > v[kLimit]) c = v[kLimit];
    if (c >= 0.0f) v[lpSlot] = v[lpSlot] + e + c * (in - v[lpSlot]);
}

// 316 High Shelf EQ. Inputs: 0 In.
struct HighShelf {
    template <class V> static void Step(const V& v, TModuleMem&) {
        using namespace HighShelfSlot;
        const float in = v.In(0);
        const float hp = in - v[kLowPass];
        v[kLowPass] = v[kLowPass] + e + hp * v[kStep];
        v[kOut] = in + v[kGain] * hp;
    }
};

// 317 High Shelf EQ FM. Inputs: 0 In, 1 F.
struct HighShelfFM {
    template <class V> static void Step(const V& v, TModuleMem&) {
        using namespace HighShelfSlot;
        const float in = v.In(0);
        const float hp = in - v[kLowPass];
        ShelfFMLowPass(v, in, kLowPass);
        v[kOut] = in + v[kGain] * hp;
    }
};

// 318 Low Shelf EQ. Inputs: 0 In.
struct LowShelf {
    template <class V> static void Step(const V& v, TModuleMem&) {
        using namespace LowShelfSlot;
        const float in = v.In(0);
        const float lp = v[kLowPass] + e + v[kStep] * (in - v[kLowPass]);
        v[kLowPass] = lp;
        v[kOut] = in + v[kGain] * lp;
    }
};

// 319 Low Shelf EQ FM. Inputs: 0 In, 1 F.
struct LowShelfFM {
    template <class V> static void Step(const V& v, TModuleMem&) {
        using namespace LowShelfSlot;
        const float in = v.In(0);
        ShelfFMLowPass(v, in, kLowPass);
        v[kOut] = in + v[kGain] * v[kLowPass];
    }
};

// 320 Differentiator. Inputs: 0 In.
struct Differentiator {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        using namespace DifferentiatorSlot;
        const float in = v.In(0);
        v[kOut] = (in - v[kPreviousIn]) * mem.mRateFactor;
        v[kPreviousIn] = in;
    }
};

// 321 Integrator. Inputs: 0 In. Its Set event overwrites the running sum.
struct Integrator {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        using IntegratorSlot::kOut;
        v[kOut] = v[kOut] + v.In(0) * mem.mRateFactor;
    }
};

// ---------------------------------------------------------------------------------------------
// Ladder filters (LadderSlot). Inputs: 0 In, 1 F (313).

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
        const int state = LadderSlot::kStageState + i;
        const float out = u + v[state];
        v[state] = a * out + 0.3f * u + e;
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
        using namespace LadderSlot;
        const float in = v.In(0);
        float k;
        if (FM) {
            const float sum = v.In(1) * mem.mRateFactor + v[kCutoff];
            k = LimitTo(DoubleRate ? 0.5f * sum : sum, 0.0f, 0.785f);
        } else {
            k = DoubleRate ? 0.5f * v[kCutoff] : LimitAbove(v[kCutoff], 0.785f);
        }
        const float r = C == Clip::None ? LimitAbove(v[kResonance], 3.9f) : v[kResonance];
        float y[4];
        float b = v[kFeedback];
        if (DoubleRate) {
            LadderPass<V, C>(v, k, 0.5f * (v[kPreviousIn] + in), b, y);
            b = r * y[3] + e;
            v[kPreviousIn] = in;
        }
        LadderPass<V, C>(v, k, in, b, y);
        v[kStage1Out] = y[0];
        v[kStage2Out] = y[1];
        v[kStage3Out] = y[2];
        v[kOut] = y[3];
        v[kFeedback] = r * y[3] + e;
    }
};

// The ladder routines by type (312, 313), quality (0 Standard, 1 High, 2 Excellent) and
// distortion; High and Excellent are one routine while distortion is off.
struct LadderForms {
    AudioRoutine mono;
    AudioRoutine poly;
};

template <class K> constexpr LadderForms Forms() {
    return {&MonoForm<K>, &PolyForm<K>};
}

template <bool FM>
constexpr LadderForms kLadders[3][2] = {
    {Forms<Ladder<FM, false, Clip::None>>(), Forms<Ladder<FM, false, Clip::FourthStage>>()},
    {Forms<Ladder<FM, true, Clip::None>>(), Forms<Ladder<FM, true, Clip::FourthStage>>()},
    {Forms<Ladder<FM, true, Clip::None>>(), Forms<Ladder<FM, true, Clip::EveryStage>>()},
};

const LadderForms* LadderRow(int typeId, std::uint32_t mode) {
    if (!IsLadderFilterType(typeId)) return nullptr;
    const std::uint32_t quality = (mode & 3u) == 3u ? 2u : (mode & 3u);
    const std::uint32_t distortion = (mode >> 2) & 1u;
    return typeId == MT_LadderFilter ? &kLadders<false>[quality][distortion]
                                     : &kLadders<true>[quality][distortion];
}

constexpr TypeRoutines LadderTypeRow(int typeId) {
    TypeRoutines row;
    row.typeId = typeId;
    row.poly.pick = &PickPolyLadder;
    row.mono.pick = &PickMonoLadder;
    return row;
}

} // namespace

// The vector kernels of the filter types (routines/kernels/FilterKernels.h); the Lyndrel-7 and the
// ladder filters have none.
template <> inline constexpr KernelPick kKernelOf<OnePole> = &PickFilterKernel;
template <> inline constexpr KernelPick kKernelOf<OnePoleFM> = &PickFilterKernel;
template <> inline constexpr KernelPick kKernelOf<Allpass> = &PickFilterKernel;
template <> inline constexpr KernelPick kKernelOf<Multi2Pole<false>> = &PickFilterKernel;
template <> inline constexpr KernelPick kKernelOf<Multi2Pole<true>> = &PickFilterKernel;
template <> inline constexpr KernelPick kKernelOf<Notch2Pole<false>> = &PickFilterKernel;
template <> inline constexpr KernelPick kKernelOf<Notch2Pole<true>> = &PickFilterKernel;
template <> inline constexpr KernelPick kKernelOf<FourPole<false, false>> = &PickFilterKernel;
template <> inline constexpr KernelPick kKernelOf<FourPole<false, true>> = &PickFilterKernel;
template <> inline constexpr KernelPick kKernelOf<FourPole<true, false>> = &PickFilterKernel;
template <> inline constexpr KernelPick kKernelOf<FourPole<true, true>> = &PickFilterKernel;
template <> inline constexpr KernelPick kKernelOf<PeakEQ<false>> = &PickFilterKernel;
template <> inline constexpr KernelPick kKernelOf<PeakEQ<true>> = &PickFilterKernel;
template <> inline constexpr KernelPick kKernelOf<HighShelf> = &PickFilterKernel;
template <> inline constexpr KernelPick kKernelOf<HighShelfFM> = &PickFilterKernel;
template <> inline constexpr KernelPick kKernelOf<LowShelf> = &PickFilterKernel;
template <> inline constexpr KernelPick kKernelOf<LowShelfFM> = &PickFilterKernel;
template <> inline constexpr KernelPick kKernelOf<Differentiator> = &PickFilterKernel;
template <> inline constexpr KernelPick kKernelOf<Integrator> = &PickFilterKernel;

namespace {

constexpr TypeRoutines kFilterTypeRows[] = {
    WithCurve<MT_OnePoleFilter>(FormRow<OnePole>(MT_OnePoleFilter)),
    WithCurve<MT_OnePoleFilter>(FormRow<OnePoleFM>(MT_OnePoleFilterFM)),
    WithCurve<MT_OnePoleFilter>(FormRow<Allpass>(MT_OnePoleAllpass)),
    WithCurve<MT_TwoPoleFilter>(FormRow<Multi2Pole<false>>(MT_TwoPoleFilter)),
    WithCurve<MT_TwoPoleFilter>(FormRow<Multi2Pole<true>>(MT_TwoPoleFilterFM)),
    WithCurve<MT_TwoPoleNotch>(FormRow<Notch2Pole<false>>(MT_TwoPoleNotch)),
    WithCurve<MT_TwoPoleNotch>(FormRow<Notch2Pole<true>>(MT_TwoPoleNotchFM)),
    WithCurve<MT_FourPoleFilter>(FormRow<FourPole<false, false>>(MT_FourPoleFilter)),
    WithCurve<MT_FourPoleFilter>(FormRow<FourPole<false, true>>(MT_FourPoleFilterFM)),
    WithCurve<MT_FourPoleHP>(FormRow<FourPole<true, false>>(MT_FourPoleHP)),
    WithCurve<MT_FourPoleHP>(FormRow<FourPole<true, true>>(MT_FourPoleHPFM)),
    WithCurve<MT_Lyndrel7Filter>(FormRow<Lyndrel7>(MT_Lyndrel7Filter)),
    WithCurve<MT_LadderFilter>(LadderTypeRow(MT_LadderFilter)),
    WithCurve<MT_LadderFilter>(LadderTypeRow(MT_LadderFilterFM)),
    WithCurve<MT_PeakEQ>(FormRow<PeakEQ<false>>(MT_PeakEQ)),
    WithCurve<MT_PeakEQ>(FormRow<PeakEQ<true>>(MT_PeakEQFM)),
    WithCurve<MT_HiShelfEQ>(FormRow<HighShelf>(MT_HiShelfEQ)),
    WithCurve<MT_HiShelfEQ>(FormRow<HighShelfFM>(MT_HiShelfEQFM)),
    WithCurve<MT_LoShelfEQ>(FormRow<LowShelf>(MT_LoShelfEQ)),
    WithCurve<MT_LoShelfEQ>(FormRow<LowShelfFM>(MT_LoShelfEQFM)),
    FormRow<Differentiator>(MT_Differentiator),
    FormRow<Integrator>(MT_Integrator),
};

} // namespace

std::span<const TypeRoutines> FilterTypeRows() {
    return kFilterTypeRows;
}

AudioRoutine MonoLadderRoutine(int typeId, std::uint32_t mode) {
    const LadderForms* row = LadderRow(typeId, mode);
    return row != nullptr ? row->mono : nullptr;
}

AudioRoutine PolyLadderRoutine(int typeId, std::uint32_t mode) {
    const LadderForms* row = LadderRow(typeId, mode);
    return row != nullptr ? row->poly : nullptr;
}
