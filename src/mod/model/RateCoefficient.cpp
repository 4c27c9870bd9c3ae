/*
 * Turns the sample rate and control rate into the one factor a module's processing memory keeps,
 * chosen by module type. A change starts in ApplySampleRateChange, which gathers the rates from
 * the ensemble and its controller, replaces unusable ones with defaults and writes those back. The
 * type then selects a rule from a table, the rule yields the coefficient, and the result goes into
 * the memory's scalar field and, where a scratch buffer exists, its voice lanes. Rules that depend
 * on a controller keep the stored coefficient while there is none.
 */
#include "RateCoefficient.h"

#include "AudioProcessingLink.h"
#include "TEnsemble.h"
#include "TModuleMem.h"
#include "TSModul.h"

#include <cmath>

namespace {

// Both ends are inclusive, so a range relies on the numeric order of the type ids: an id inserted
// between first and last takes on the range's rule.
struct RateRuleRange {
    int first;
    int last;
    RateRule rule;
};

// The types whose coefficient is not 1 / fs.
constexpr RateRuleRange kRateRules[] = {
    {MT_Scope, MT_Scope, RateRule::SamplesPerMillisecond},
    {MT_LampLevel, MT_LampLevel, RateRule::LevelDecay},
    {MT_MeterLevel, MT_MeterLevel, RateRule::LevelDecay},
    {MT_Sawtooth, MT_BiSaw, RateRule::TwoPerSample},
    {MT_Triangle, MT_TriSync, RateRule::FourPerSample},
    {MT_TriParSymm, MT_TriParSymm, RateRule::TwoPerSample},
    {MT_Parabol, MT_ParSync, RateRule::FourPerSample},
    {MT_ParPWM, MT_ParPWM, RateRule::TwoPerSample},
    {MT_Sine, MT_MultiSine, RateRule::Per256Samples},
    {MT_Pulse, MT_ImpulseSync, RateRule::TwoPerSample},
    {MT_Step4, MT_Ramp4, RateRule::FourPerSample},
    {MT_Step5, MT_Ramp5, RateRule::FivePerSample},
    {MT_Step6, MT_Ramp6, RateRule::SixPerSample},
    {MT_Step8, MT_Ramp8, RateRule::EightPerSample},
    {MT_Random, MT_Random, RateRule::TwoPerSample},
    {MT_ClockOsc, MT_ClockOsc, RateRule::TwoPerSample},
    {MT_LFO, MT_LFO, RateRule::TwoPerTick},
    {MT_SlowRandom, MT_SlowRandom, RateRule::PerTick},
    {MT_OnePoleFilter, MT_OnePoleFilterFM, RateRule::Radians},
    {MT_TwoPoleFilter, MT_TwoPoleFilter, RateRule::TwoPerSample},
    {MT_TwoPoleFilterFM, MT_TwoPoleFilterFM, RateRule::Radians},
    {MT_TwoPoleNotch, MT_TwoPoleNotch, RateRule::TwoPerSample},
    {MT_TwoPoleNotchFM, MT_TwoPoleNotchFM, RateRule::Radians},
    {MT_FourPoleFilter, MT_FourPoleFilter, RateRule::TwoPerSample},
    {MT_FourPoleFilterFM, MT_FourPoleFilterFM, RateRule::Radians},
    {MT_FourPoleHP, MT_FourPoleHP, RateRule::TwoPerSample},
    {MT_FourPoleHPFM, MT_LadderFilterFM, RateRule::Radians},
    {MT_PeakEQ, MT_PeakEQ, RateRule::TwoPerSample},
    {MT_PeakEQFM, MT_LoShelfEQFM, RateRule::Radians},
    {MT_Differentiator, MT_Differentiator, RateRule::SamplesPerMillisecond},
    {MT_Integrator, MT_Integrator, RateRule::MillisecondsPerSample},
    {MT_SingleDelay, MT_CloudDelay, RateRule::SamplesPerMillisecond},
    {MT_Timer, MT_Timer, RateRule::MillisecondsPerSample},
    {MT_Hold, MT_Hold, RateRule::PerTick},
    {MT_AToEPerm, MT_AToEPerm, RateRule::TwoPerSample},
    {MT_AudioSmoother, MT_AudioSmoother, RateRule::SamplesPerMillisecond},
    {MT_EventSmoother, MT_EventSmoother, RateRule::PerTick},
};

// 6.283 as a single-precision constant.
constexpr float kRadiansPerCycle = 6.283f;
// Samples per millisecond and the level decay base are double constants.
constexpr double kMillisecondsPerSecond = 0.001;
// With level 1 at 44100 Hz the exponent is 25 / 44100, about 0.000567, and the coefficient 0.75 to
// that power, about 0.99984. A higher level gives a smaller factor.
constexpr double kLevelDecayBase = 0.75;
constexpr long double kLevelDecayRate = 25;

} // namespace

// Changes the rates in place and reports which were replaced, so that the caller can pass just
// those back to their owners.
RateDefaultsApplied ApplyRateDefaults(RateContext& rates) {
    RateDefaultsApplied applied;
    if (rates.sampleRate < 1) {
        rates.sampleRate = kDefaultSampleRate;
        applied.sampleRate = true;
    }
    // Without a controller the control rate stays as it is, since there is nobody to hand a
    // default to.
    if (rates.hasController && rates.controlRate < 1) {
        rates.controlRate = kDefaultControlRate;
        applied.controlRate = true;
    }
    return applied;
}

RateRule GetRateRule(int typeId) {
    // The first matching range wins, so overlapping entries would be decided by table order.
    for (const RateRuleRange& range : kRateRules) {
        if (typeId >= range.first && typeId <= range.last) return range.rule;
    }
    return RateRule::PerSample;
}

// `levelValue` matters to LevelDecay alone; `stored` is the answer of the controller-dependent
// rules when there is no controller.
float ComputeRateCoefficient(int typeId, const RateContext& rates, float levelValue, float stored) {
    // Quotients and products are formed in extended precision and rounded once to float.
    const long double fs = rates.sampleRate < 1 ? kDefaultSampleRate : rates.sampleRate;
    // The defaults are repeated here so that a direct call with a zero rate doesn't divide by
    // zero.
    const long double cr = rates.controlRate < 1 ? kDefaultControlRate : rates.controlRate;
    switch (GetRateRule(typeId)) {
    case RateRule::PerSample:
        return static_cast<float>(1 / fs);
    case RateRule::MillisecondsPerSample:
        return static_cast<float>(1000 / fs);
    case RateRule::Radians:
        return static_cast<float>(kRadiansPerCycle / fs);
    case RateRule::TwoPerSample:
        return static_cast<float>(2 / fs);
    case RateRule::FourPerSample:
        return static_cast<float>(4 / fs);
    case RateRule::FivePerSample:
        return static_cast<float>(5 / fs);
    case RateRule::SixPerSample:
        return static_cast<float>(6 / fs);
    case RateRule::EightPerSample:
        return static_cast<float>(8 / fs);
    case RateRule::Per256Samples:
        return static_cast<float>(256 / fs);
    case RateRule::SamplesPerMillisecond:
        // This rule multiplies instead of dividing: 44100 Hz gives 44.1.
        return static_cast<float>(fs * kMillisecondsPerSecond);
    case RateRule::PerTick:
        // A control rate of 400 Hz gives 0.0025 here and 0.005 under TwoPerTick.
        return rates.hasController ? static_cast<float>(1 / cr) : stored;
    case RateRule::TwoPerTick:
        return rates.hasController ? static_cast<float>(2 / cr) : stored;
    case RateRule::LevelDecay: {
        // The formula uses the sample rate only, yet still requires a controller.
        if (!rates.hasController) return stored;
        // The exponent in extended precision, the power in double.
        const double exponent = static_cast<double>(kLevelDecayRate * levelValue / fs);
        return static_cast<float>(std::pow(kLevelDecayBase, exponent));
    }
    }
    return static_cast<float>(1 / fs);
}

void StoreRateCoefficient(float c, float& coefficient, float* perVoice, std::int32_t vectorWidth) {
    coefficient = c;
    // A zero coefficient reaches only the scalar; the lanes keep their previous values.
    if (c == 0.0f || perVoice == nullptr) return;
    for (std::int32_t lane = 0; lane < vectorWidth; ++lane) {
        perVoice[lane] = c;
    }
}

void ApplySampleRateChange(TSModul& module) {
    TModuleMem* mem = module.mpMem;
    TEnsemble* ensemble = module.mpEnsemble;
    if (mem == nullptr || ensemble == nullptr) return;
    IAudioProcessing* controller = GetAudioProcessing(ensemble);
    RateContext rates;
    rates.sampleRate = ensemble->GetSampleRate();
    rates.hasController = controller != nullptr;
    if (controller != nullptr) rates.controlRate = controller->GetControlRate();
    // A scratch buffer must hold at least kVoiceGroupSize floats, because each lane is written.
    rates.vectorWidth = mem->mpScratch != nullptr ? kVoiceGroupSize : 1;
    const RateDefaultsApplied applied = ApplyRateDefaults(rates);
    if (applied.sampleRate) ensemble->SetSampleRate(rates.sampleRate, false);
    // The controller can't be null here: this flag is set only when hasController is true.
    if (applied.controlRate) controller->SetControlRate(rates.controlRate);
    // A Ramp's Hi-Res increment scale follows the sample rate too.
    module.PrepareRampOscillator();
    // Level lamps and meters decay with the default level-display value.
    const float level = 1.0f;
    // Passing the current factor as `stored` leaves it unchanged for controller-dependent types
    // without a controller.
    const float c = ComputeRateCoefficient(module.mType, rates, level, mem->mRateFactor);
    StoreRateCoefficient(c, mem->mRateFactor, mem->mpScratch, rates.vectorWidth);
}
