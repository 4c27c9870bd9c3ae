// The filter and equaliser curves (types 300 to 319): the magnitude response of the shown voice's
// filter from 10 Hz to 20 kHz on logarithmic axes, computed from the coefficients and base
// frequencies the audio routine keeps (the FM input is not taken into account). Each routine
// serves a plain type and its FM type: the plain type keeps a ready coefficient where the FM type
// keeps a base frequency that the rate factor turns into one.
//
// Levels are natural logarithms G of power ratios: 30 dB span the height, 0 dB at 60 % of it (80 %
// for the notch); the Lyndrel-7 and the ladder 43 dB, 0 dB at 40 % and 75 %.
#include "FilterState.h"
#include "GraphForms.h"
#include "ModuleTypeId.h"
#include "RateCoefficient.h"

#include <algorithm>
#include <cmath>

namespace {

using graph::ShownVoice;

constexpr double kTiny = static_cast<double>(1.0e-24f);
constexpr double kLeast = static_cast<double>(9.9999999e-13f);
constexpr double kOctaves = static_cast<double>(10.965784f); // log2 of 2000
constexpr double kSlope = static_cast<double>(0.14476483f);  // 1 / (3 ln 10)
constexpr double kWideSlope = static_cast<double>(0.10133538f);
constexpr double kLimit = static_cast<double>(3.0999999f);
constexpr double kTwoPi10 = static_cast<double>(62.800003f); // 10 Hz at the left edge, with fs

bool IsFMType(int type) {
    switch (type) {
    case MT_OnePoleFilterFM:
    case MT_TwoPoleFilterFM:
    case MT_TwoPoleNotchFM:
    case MT_FourPoleFilterFM:
    case MT_FourPoleHPFM:
    case MT_PeakEQFM:
    case MT_HiShelfEQFM:
    case MT_LoShelfEQFM:
        return true;
    default:
        return false;
    }
}

// The coefficient of the two-pole and peak types: entry 0, or in the FM form rf times the base
// frequency in entry 0 within 1e-12 .. fmax (entry 5).
double TwoPoleCoefficient(const ShownVoice& v, const TModuleMem& mem) {
    if (!IsFMType(mem.mType)) return v[MultiSlot::kCutoff];
    const double f = static_cast<double>(mem.mRateFactor) * v[MultiSlot::kCutoff];
    const double fmax = v[MultiSlot::kMaxCoefficient];
    if (f > fmax) return fmax;
    return f < kLeast ? kLeast : f;
}

// |D|^2 of the two-pole denominator 1 + b1 z^-1 + b2 z^-2 at cos w, sin w.
double TwoPoleDenominator(double f, double q, double c, double s) {
    const double b1 = f * (q + f) - 2.0;
    const double b2 = 1.0 - f * q;
    const double re = 1.0 + b1 * c + b2 * (c * c - s * s);
    const double im = (b1 + 2.0 * b2 * c) * s;
    return re * re + im * im;
}

// The columns of a response: w from 10 x rf (`base`) at the left edge, up to `limit`; G(cos w,
// sin w) stored as (height - 1) x (G x slope + offset).
template <class Response>
void DrawResponse(float* values, int count, int height, double base, double limit, double slope,
                  double offset, Response response) {
    graph::FillColumns(values, count, height, [&](double x, double& y) {
        const double w = std::exp2(x * kOctaves) * base;
        if (!(w <= limit)) return false;
        y = response(std::cos(w), std::sin(w)) * slope + offset;
        return true;
    });
}

int SampleRate(const TModuleMem& mem) {
    const std::int32_t* rate = mem.mCurves.sampleRate;
    return rate != nullptr ? *rate : kDefaultSampleRate;
}

template <int Type> struct FilterCurve;

// 300 to 302: the one-pole low-pass f / (1 + (f - 1) z^-1).
template <> struct FilterCurve<MT_OnePoleFilter> {
    static void Draw(const ShownVoice& v, const TModuleMem& mem, float* values, int count, int height) {
        double f = v[OnePoleSlot::kCutoff];
        if (mem.mType == MT_OnePoleFilterFM)
            f = std::clamp(static_cast<double>(mem.mRateFactor) * f, 0.0, 1.0);
        const double b = f - 1.0;
        const double lnF2 = 2.0 * std::log(f);
        DrawResponse(values, count, height, 10.0 * mem.mRateFactor, kLimit, kSlope, 0.6f,
                     [&](double c, double s) {
                         return lnF2 - std::log((1.0 + b * c) * (1.0 + b * c) + (b * s) * (b * s));
                     });
    }
};

// The two-pole low-pass f^2 / D, to the power `Power` of its response.
template <int Power> struct TwoPoleLowPass {
    static void Draw(const ShownVoice& v, const TModuleMem& mem, float* values, int count, int height) {
        const double f = TwoPoleCoefficient(v, mem);
        const double q = v[MultiSlot::kDamping];
        const double lnF4 = 4.0 * std::log(f);
        DrawResponse(values, count, height, 10.0 * mem.mRateFactor, kLimit, kSlope, 0.6f,
                     [&](double c, double s) {
                         const double d = TwoPoleDenominator(f, q, c, s);
                         return d >= kTiny ? Power * (lnF4 - std::log(d)) : 100.0;
                     });
    }
};

// 303, 304: the two-pole low-pass.
template <> struct FilterCurve<MT_TwoPoleFilter> : TwoPoleLowPass<1> {};

// 305, 306: the band response f^2 q / D, q at least 0.01.
template <> struct FilterCurve<MT_TwoPoleNotch> {
    static void Draw(const ShownVoice& v, const TModuleMem& mem, float* values, int count, int height) {
        const double f = TwoPoleCoefficient(v, mem);
        const double q =
            std::max(static_cast<double>(v[MultiSlot::kDamping]), static_cast<double>(0.0099999998f));
        const double lnN = 2.0 * std::log(f * f * q);
        DrawResponse(values, count, height, 10.0 * mem.mRateFactor, kLimit, kSlope, 0.8f,
                     [&](double c, double s) {
                         const double d = TwoPoleDenominator(f, q, c, s);
                         return d >= kTiny ? lnN - std::log(d) : 100.0;
                     });
    }
};

// 307, 308: the two-pole low-pass squared.
template <> struct FilterCurve<MT_FourPoleFilter> : TwoPoleLowPass<2> {};

// 309, 310: the two-pole high-pass (1 - z^-1)^2 / D, squared.
template <> struct FilterCurve<MT_FourPoleHP> {
    static void Draw(const ShownVoice& v, const TModuleMem& mem, float* values, int count, int height) {
        const double f = TwoPoleCoefficient(v, mem);
        const double q = v[MultiSlot::kDamping];
        DrawResponse(
            values, count, height, 10.0 * mem.mRateFactor, kLimit, kSlope, 0.6f, [&](double c, double s) {
                const double d = TwoPoleDenominator(f, q, c, s);
                return d >= kTiny ? 2.0 * (2.0 * std::log((1.0 - c) * (1.0 - c) + s * s) - std::log(d))
                                  : 100.0;
            });
    }
};

// A power ratio |N|^2 / |D|^2 as G, -100 where it vanishes.
double RatioLevel(double n, double d) {
    const double ratio = n / d;
    return ratio >= kTiny ? std::log(ratio) : -100.0;
}

// 314, 315: the peak equaliser, boost g.
template <> struct FilterCurve<MT_PeakEQ> {
    static void Draw(const ShownVoice& v, const TModuleMem& mem, float* values, int count, int height) {
        const double f = TwoPoleCoefficient(v, mem);
        const double k = v[PeakSlot::kResonance];
        const double g = v[PeakSlot::kGain];
        const double n0 = 1.0 + k * g * f;
        const double n1 = ((1.0 - g) * k + f) * f - 2.0;
        const double n2 = 1.0 - f * k;
        DrawResponse(values, count, height, 10.0 * mem.mRateFactor, kLimit, kSlope, 0.6f,
                     [&](double c, double s) {
                         const double re = n0 + n1 * c + n2 * (c * c - s * s);
                         const double im = (n1 + 2.0 * n2 * c) * s;
                         return RatioLevel(re * re + im * im, TwoPoleDenominator(f, k, c, s));
                     });
    }
};

// The shelves' coefficient: entry 6, or in the FM form the base frequency times the factor.
double ShelfCoefficient(const ShownVoice& v, const TModuleMem& mem) {
    if (!IsFMType(mem.mType)) return v[HighShelfSlot::kStep];
    return static_cast<double>(v[HighShelfSlot::kCutoff]) * v[HighShelfSlot::kHzFactor];
}
static_assert(int{HighShelfSlot::kStep} == LowShelfSlot::kStep &&
              int{HighShelfSlot::kCutoff} == LowShelfSlot::kCutoff &&
              int{HighShelfSlot::kHzFactor} == LowShelfSlot::kHzFactor);

// 316, 317: the high shelf.
template <> struct FilterCurve<MT_HiShelfEQ> {
    static void Draw(const ShownVoice& v, const TModuleMem& mem, float* values, int count, int height) {
        const double f = ShelfCoefficient(v, mem);
        const double g = v[HighShelfSlot::kGain];
        DrawResponse(values, count, height, 10.0 * mem.mRateFactor, kLimit, kSlope, 0.6f,
                     [&](double c, double s) {
                         const double d = s * s + (f - 1.0 + c) * (f - 1.0 + c);
                         const double re = (g + 1.0) * c + f - 1.0 - g;
                         const double im = (g + 1.0) * s;
                         return RatioLevel(re * re + im * im, d);
                     });
    }
};

// 318, 319: the low shelf.
template <> struct FilterCurve<MT_LoShelfEQ> {
    static void Draw(const ShownVoice& v, const TModuleMem& mem, float* values, int count, int height) {
        const double f = ShelfCoefficient(v, mem);
        const double g = v[LowShelfSlot::kGain];
        DrawResponse(values, count, height, 10.0 * mem.mRateFactor, kLimit, kSlope, 0.6f,
                     [&](double c, double s) {
                         const double d = s * s + (c + f - 1.0) * (c + f - 1.0);
                         const double re = f - 1.0 + (f * g + 1.0) * c;
                         const double im = (f * g + 1.0) * s;
                         return RatioLevel(re * re + im * im, d);
                     });
    }
};

// 311: two cascaded two-pole sections; the axis from the sample rate, up to pi.
template <> struct FilterCurve<MT_Lyndrel7Filter> {
    static void Draw(const ShownVoice& v, const TModuleMem& mem, float* values, int count, int height) {
        using namespace Lyndrel7Slot;
        const double c = static_cast<double>(v[kCutoff]) * mem.mRateFactor;
        double c1 = c;
        double c2 = c;
        if (v[kLimit2] < c) {
            c2 = v[kLimit2];
            if (v[kLimit1] < c) c1 = v[kLimit1];
        }
        if (c < 0.0 || c1 < kLeast) c1 = c2 = kLeast;
        const double d1 = v[kDamping1];
        const double k2 = v[kResonance2];
        const double gain = std::pow(c2, 4.0) * std::pow(c1, 4.0) * k2 * k2;
        const double base = kTwoPi10 / SampleRate(mem);
        DrawResponse(values, count, height, base, 3.14, kWideSlope, 0.4f, [&](double cw, double sw) {
            const double den1 = TwoPoleDenominator(c1, d1, cw, sw);
            const double den2 = TwoPoleDenominator(c2, k2, cw, sw);
            if (!(den1 >= kTiny) || !(den2 >= kTiny)) return 100.0;
            const double ratio = gain / (den1 * den2);
            return ratio >= kTiny ? 2.0 * std::log(ratio) : -100.0;
        });
    }
};

// 312, 313: the analog four-pole ladder with feedback r, (1 + ju)^4 + r at u = frequency / cutoff.
template <> struct FilterCurve<MT_LadderFilter> {
    static void Draw(const ShownVoice& v, const TModuleMem& mem, float* values, int count, int height) {
        const double kappa =
            std::min(static_cast<double>(v[LadderSlot::kCutoff]), static_cast<double>(1.5700001f));
        const double scale = kappa > kLeast ? 1.0 / kappa : static_cast<double>(999999995904.0f);
        const double r = v[LadderSlot::kResonance];
        const double base = kTwoPi10 / SampleRate(mem) * scale;
        graph::FillColumns(values, count, height, [&](double x, double& y) {
            const double u = std::exp2(x * kOctaves) * base;
            if (!(u <= 1000000.0)) return false;
            const double a = 1.0 - u * u;
            const double re = a * a + r - 4.0 * u * u;
            const double im = 2.0 * a * 2.0 * u;
            const double d = re * re + im * im;
            y = (d >= kTiny ? -2.0 * std::log(d) : 100.0) * kWideSlope + static_cast<double>(0.75f);
            return true;
        });
    }
};

} // namespace

template <int Type> void PolyCurve(TModuleMem* mem, float* values, std::int32_t count, std::int32_t height) {
    graph::PolyGraph<FilterCurve<Type>>(mem, values, count, height);
}
template <int Type> void MonoCurve(TModuleMem* mem, float* values, std::int32_t count, std::int32_t height) {
    graph::MonoGraph<FilterCurve<Type>>(mem, values, count, height);
}

#define TESSORN_FILTER_CURVE(T)                                                                              \
    template void PolyCurve<T>(TModuleMem*, float*, std::int32_t, std::int32_t);                             \
    template void MonoCurve<T>(TModuleMem*, float*, std::int32_t, std::int32_t);
TESSORN_FILTER_CURVE(300)
TESSORN_FILTER_CURVE(303)
TESSORN_FILTER_CURVE(305)
TESSORN_FILTER_CURVE(307)
TESSORN_FILTER_CURVE(309)
TESSORN_FILTER_CURVE(311)
TESSORN_FILTER_CURVE(312)
TESSORN_FILTER_CURVE(314)
TESSORN_FILTER_CURVE(316)
TESSORN_FILTER_CURVE(318)
#undef TESSORN_FILTER_CURVE
