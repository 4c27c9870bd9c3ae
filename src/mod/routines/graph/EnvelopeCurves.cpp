// The envelope curves (types 262 to 279): the stages of the shown voice's envelope from left to
// right, each as wide as its duration's place on a logarithmic time axis of eight decades, the
// exponential stages through the shared exponential table, the release towards the right edge.
// The picture is drawn from the envelope's parameter slots for a peak of 1, not from the note in
// progress.
#include "EnvelopeState.h"
#include "GraphForms.h"
#include "ModuleTypeId.h"
#include "SharedTables.h"

#include <cmath>
#include <limits>

namespace {

using graph::ShownVoice;

constexpr double kFloorWidth = static_cast<double>(0.00001f);
constexpr double kEndless = 10000.0;

// The axis position of a time t (samples times the rate factor): 0.001 at the left edge, about
// 99887 at the right. Not less than the floor (also for a time that is 0, negative or NaN).
double Pos(double t) {
    const double p = (std::log(t) + static_cast<double>(6.9078f)) * static_cast<double>(0.05429f);
    return p >= kFloorWidth ? p : kFloorWidth;
}

double HoldWidth(std::int32_t samples, double rate) {
    return Pos(static_cast<double>(samples) * rate);
}

// A linear stage of `r` level per sample.
double LinearWidth(float r, double rate) {
    return r > 0.0f ? Pos(rate / static_cast<double>(r)) : kEndless;
}

// An exponential stage of factor `m` per sample: a step at 0.9 or less, never ending at 1 or more.
double ExpWidth(float m, double rate) {
    if (m <= 0.9f) return kFloorWidth;
    const double k = -std::log(static_cast<double>(m));
    return k > 0.0 ? Pos(rate / k) : kEndless;
}

// e^u through the shared exponential table (2^(1/60) steps): 0 below its range, the top entry above.
double Exp(double u) {
    const double z = u * 86.56169891357422 + 1200.0;
    if (!(z >= -0.5)) return 0.0;
    if (z >= 2399.5) return Exp2Table[kPitchRatioTableSize - 1];
    const long k = std::lround(z);
    return static_cast<double>(Exp2Table[k]) +
           (z - static_cast<double>(k)) * static_cast<double>(Exp2SlopeTable[k]);
}

// The parts of a stage envelope; absent stages are false.
struct Stages {
    bool attack = false, hold = false, brk = false, decay = false, release = false, sustain = false;
    int attackSlot = StageEnvSlot::kAttackStep;
    int holdSlot = 0;
    // Where the release start is raised to.
    enum Raise { kNone, kAttackEnd, kHoldEnd, kBreakEnd, kBreakPlusDecay } raise = kNone;
};

constexpr Stages StagesOf(int type) {
    Stages s;
    switch (type) {
    case MT_DEnv:
        s.decay = true;
        break;
    case MT_DREnv:
        s.decay = s.release = true;
        break;
    case MT_DSREnv:
        s.decay = s.release = s.sustain = true;
        break;
    case MT_DBDREnv:
        s.brk = s.decay = s.release = true, s.raise = Stages::kBreakEnd;
        break;
    case MT_DBDSREnv:
        s.brk = s.decay = s.release = s.sustain = true, s.raise = Stages::kBreakPlusDecay;
        break;
    case MT_ADEnv:
        s.attack = s.decay = true;
        break;
    case MT_AREnv:
        s.attack = s.release = true, s.raise = Stages::kAttackEnd;
        break;
    case MT_ADREnv:
        s.attack = s.decay = s.release = true, s.raise = Stages::kAttackEnd;
        break;
    case MT_ADSREnv:
        s.attack = s.decay = s.release = s.sustain = true, s.raise = Stages::kAttackEnd;
        break;
    case MT_ADBDREnv:
        s.attack = s.brk = s.decay = s.release = true, s.raise = Stages::kBreakEnd;
        break;
    case MT_ADBDSREnv:
        s.attack = s.brk = s.decay = s.release = s.sustain = true, s.raise = Stages::kBreakEnd;
        break;
    case MT_AHDSREnv:
        s.attack = s.hold = s.decay = s.release = s.sustain = true, s.raise = Stages::kHoldEnd;
        s.holdSlot = HoldSustainEnvSlot::kHoldLength;
        break;
    case MT_AHDBDREnv:
        s.attack = s.hold = s.brk = s.decay = s.release = true, s.raise = Stages::kBreakEnd;
        s.holdSlot = HoldBreakEnvSlot::kHoldLength;
        break;
    default:
        break;
    }
    return s;
}

// D, DR to AHDBDR: attack, hold, break, decay and release as the type has them.
template <int Type> struct StageCurve {
    static void Draw(const ShownVoice& v, const TModuleMem& mem, float* values, int count, int height) {
        constexpr Stages s = StagesOf(Type);
        const double rate = mem.mRateFactor;
        const double attackW = s.attack ? LinearWidth(v[s.attackSlot], rate) : 0.0;
        const double holdW = s.hold ? HoldWidth(v.Int(s.holdSlot), rate) : 0.0;
        const double breakLevel = s.brk ? v[BreakEnvSlot::kBreakpoint] : 1.0;
        const double breakW = s.brk ? LinearWidth(v[BreakEnvSlot::kDecay1Step], rate) : 0.0;
        const double decayW = ExpWidth(v[StageEnvSlot::kDecay], rate);
        const double target = s.sustain ? v[StageEnvSlot::kSustain] : 0.0;
        const double attackEnd = attackW;
        const double holdEnd = attackEnd + holdW;
        const double breakEnd = holdEnd + (1.0 - breakLevel) * breakW;
        const double decayStart = s.brk ? breakEnd : holdEnd;
        const double decayFrom = s.brk ? breakLevel : 1.0;

        double releaseW = 0.0;
        double r = std::numeric_limits<double>::infinity();
        if (s.release) {
            releaseW = ExpWidth(v[StageEnvSlot::kRelease], rate);
            r = 1.0 - 2.0 * releaseW;
            if (!(r >= 0.5)) r = 0.5;
            double floor = 0.0;
            switch (s.raise) {
            case Stages::kAttackEnd:
                floor = attackEnd;
                break;
            case Stages::kHoldEnd:
                floor = holdEnd;
                break;
            case Stages::kBreakEnd:
                floor = breakEnd;
                break;
            case Stages::kBreakPlusDecay:
                floor = breakEnd + decayW;
                break;
            case Stages::kNone:
                break;
            }
            if (r < floor) r = floor;
        }
        // The release falls from the last level an attack, break, decay or AR's level-1 stretch drew.
        double last = 0.0;
        graph::FillColumns(values, count, height, [&](double x, double& y) {
            if (x >= r) {
                y = last * Exp(-(x - r) / releaseW);
                return true;
            }
            if (s.attack && x < attackEnd) {
                y = x / attackW;
                last = y;
            } else if (s.hold && x < holdEnd) {
                y = 1.0;
            } else if (s.brk && x < breakEnd) {
                y = 1.0 - (x - holdEnd) / breakW;
                last = y;
            } else if (s.decay) {
                y = target + (decayFrom - target) * Exp(-(x - decayStart) / decayW);
                last = y;
            } else {
                y = 1.0;
                last = y;
            }
            return true;
        });
    }
};

// H: the top while the hold lasts, then 0.
struct HoldCurve {
    static void Draw(const ShownVoice& v, const TModuleMem& mem, float* values, int count, int height) {
        const double w = HoldWidth(v.Int(HoldEnvSlot::kHoldLength), mem.mRateFactor);
        graph::FillColumns(values, count, height, [&](double x, double& y) {
            y = x < w ? 1.0 : 0.0;
            return true;
        });
    }
};

// HR: the hold, then the release from the top.
struct HoldReleaseCurve {
    static void Draw(const ShownVoice& v, const TModuleMem& mem, float* values, int count, int height) {
        const double rate = mem.mRateFactor;
        const double w = HoldWidth(v.Int(HoldReleaseEnvSlot::kHoldLength), rate);
        const double releaseW = ExpWidth(v[HoldReleaseEnvSlot::kRelease], rate);
        graph::FillColumns(values, count, height, [&](double x, double& y) {
            y = x < w ? 1.0 : Exp(-(x - w) / releaseW);
            return true;
        });
    }
};

// 4-, 5- and 6-Ramp: N - 1 linear ramps, the last level held, a linear release to the right edge.
template <int N> struct RampCurve {
    static void Draw(const ShownVoice& v, const TModuleMem& mem, float* values, int count, int height) {
        constexpr int kRamps = N - 1;
        const double rate = mem.mRateFactor;
        double ends[kRamps];
        double levels[kRamps];
        double end = 0.0;
        for (int j = 1; j <= kRamps; ++j) {
            end += LinearWidth(v[RampEnvSlot::Time(j)], rate);
            ends[j - 1] = end;
            levels[j - 1] = v[RampEnvSlot::Level(j)];
        }
        const double releaseW = LinearWidth(v[RampEnvSlot::kReleaseStep], rate);
        double r = 1.0 - releaseW;
        if (!(r >= end)) r = end;
        const double lastLevel = levels[kRamps - 1];
        graph::FillColumns(values, count, height, [&](double x, double& y) {
            double from = 0.0;
            double start = 0.0;
            for (int j = 0; j < kRamps; ++j) {
                if (x < ends[j]) {
                    y = from + (levels[j] - from) * (x - start) / (ends[j] - start);
                    return true;
                }
                from = levels[j];
                start = ends[j];
            }
            y = x < r ? lastLevel : lastLevel * (1.0 - (x - r) / releaseW);
            return true;
        });
    }
};

template <int Type> struct EnvelopeCurveOf { using type = StageCurve<Type>; };
template <> struct EnvelopeCurveOf<MT_HEnv> { using type = HoldCurve; };
template <> struct EnvelopeCurveOf<MT_HREnv> { using type = HoldReleaseCurve; };
template <> struct EnvelopeCurveOf<MT_Ramp4Env> { using type = RampCurve<4>; };
template <> struct EnvelopeCurveOf<MT_Ramp5Env> { using type = RampCurve<5>; };
template <> struct EnvelopeCurveOf<MT_Ramp6Env> { using type = RampCurve<6>; };

} // namespace

template <int Type> void PolyCurve(TModuleMem* mem, float* values, std::int32_t count, std::int32_t height) {
    graph::PolyGraph<typename EnvelopeCurveOf<Type>::type>(mem, values, count, height);
}
template <int Type> void MonoCurve(TModuleMem* mem, float* values, std::int32_t count, std::int32_t height) {
    graph::MonoGraph<typename EnvelopeCurveOf<Type>::type>(mem, values, count, height);
}

#define TESSORN_ENVELOPE_CURVE(T)                                                                            \
    template void PolyCurve<T>(TModuleMem*, float*, std::int32_t, std::int32_t);                             \
    template void MonoCurve<T>(TModuleMem*, float*, std::int32_t, std::int32_t);
TESSORN_ENVELOPE_CURVE(262)
TESSORN_ENVELOPE_CURVE(263)
TESSORN_ENVELOPE_CURVE(264)
TESSORN_ENVELOPE_CURVE(265)
TESSORN_ENVELOPE_CURVE(266)
TESSORN_ENVELOPE_CURVE(267)
TESSORN_ENVELOPE_CURVE(268)
TESSORN_ENVELOPE_CURVE(269)
TESSORN_ENVELOPE_CURVE(270)
TESSORN_ENVELOPE_CURVE(271)
TESSORN_ENVELOPE_CURVE(272)
TESSORN_ENVELOPE_CURVE(273)
TESSORN_ENVELOPE_CURVE(274)
TESSORN_ENVELOPE_CURVE(275)
TESSORN_ENVELOPE_CURVE(276)
TESSORN_ENVELOPE_CURVE(277)
TESSORN_ENVELOPE_CURVE(278)
TESSORN_ENVELOPE_CURVE(279)
#undef TESSORN_ENVELOPE_CURVE
