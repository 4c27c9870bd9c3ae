#include "RateCoefficient.h"

#include "AudioProcessingLink.h"
#include "TEnsemble.h"
#include "TModuleMem.h"
#include "TSModul.h"

#include <cmath>

namespace {

struct RateRuleRange {
    int first;
    int last;
    RateRule rule;
};

// The types whose coefficient is not 1 / fs.
constexpr RateRuleRange kRateRules[] = {
    {26, 26, RateRule::SamplesPerMillisecond},
    {28, 28, RateRule::LevelDecay},
    {31, 31, RateRule::LevelDecay},
    {170, 174, RateRule::TwoPerSample},
    {175, 177, RateRule::FourPerSample},
    {178, 178, RateRule::TwoPerSample},
    {179, 181, RateRule::FourPerSample},
    {182, 182, RateRule::TwoPerSample},
    {183, 186, RateRule::Per256Samples},
    {187, 195, RateRule::TwoPerSample},
    {196, 197, RateRule::FourPerSample},
    {198, 199, RateRule::FivePerSample},
    {200, 201, RateRule::SixPerSample},
    {202, 203, RateRule::EightPerSample},
    {205, 205, RateRule::TwoPerSample},
    {241, 241, RateRule::TwoPerSample},
    {260, 260, RateRule::TwoPerTick},
    {261, 261, RateRule::PerTick},
    {300, 301, RateRule::Radians},
    {303, 303, RateRule::TwoPerSample},
    {304, 304, RateRule::Radians},
    {305, 305, RateRule::TwoPerSample},
    {306, 306, RateRule::Radians},
    {307, 307, RateRule::TwoPerSample},
    {308, 308, RateRule::Radians},
    {309, 309, RateRule::TwoPerSample},
    {310, 313, RateRule::Radians},
    {314, 314, RateRule::TwoPerSample},
    {315, 319, RateRule::Radians},
    {320, 320, RateRule::SamplesPerMillisecond},
    {321, 321, RateRule::MillisecondsPerSample},
    {340, 344, RateRule::SamplesPerMillisecond},
    {419, 419, RateRule::MillisecondsPerSample},
    {420, 420, RateRule::PerTick},
    {448, 448, RateRule::TwoPerSample},
    {452, 452, RateRule::SamplesPerMillisecond},
    {453, 453, RateRule::PerTick},
};

// 6.283 as a single-precision constant.
constexpr float kRadiansPerCycle = 6.283f;
// Samples per millisecond and the level decay base are double constants.
constexpr double kMillisecondsPerSecond = 0.001;
constexpr double kLevelDecayBase = 0.75;
constexpr long double kLevelDecayRate = 25;

} // namespace

RateDefaultsApplied ApplyRateDefaults(RateContext& rates) {
    RateDefaultsApplied applied;
    if (rates.sampleRate < 1) {
        rates.sampleRate = kDefaultSampleRate;
        applied.sampleRate = true;
    }
    if (rates.hasController && rates.controlRate < 1) {
        rates.controlRate = kDefaultControlRate;
        applied.controlRate = true;
    }
    return applied;
}

RateRule GetRateRule(int typeId) {
    for (const RateRuleRange& range : kRateRules) {
        if (typeId >= range.first && typeId <= range.last) return range.rule;
    }
    return RateRule::PerSample;
}

float ComputeRateCoefficient(int typeId, const RateContext& rates, float levelValue, float stored) {
    // Quotients and products are formed in extended precision and rounded once to float.
    const long double fs = rates.sampleRate < 1 ? kDefaultSampleRate : rates.sampleRate;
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
        return static_cast<float>(fs * kMillisecondsPerSecond);
    case RateRule::PerTick:
        return rates.hasController ? static_cast<float>(1 / cr) : stored;
    case RateRule::TwoPerTick:
        return rates.hasController ? static_cast<float>(2 / cr) : stored;
    case RateRule::LevelDecay: {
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
    rates.vectorWidth = mem->mpScratch != nullptr ? kVoiceGroupSize : 1;
    const RateDefaultsApplied applied = ApplyRateDefaults(rates);
    if (applied.sampleRate) ensemble->SetSampleRate(rates.sampleRate, false);
    if (applied.controlRate) controller->SetControlRate(rates.controlRate);
    // Level lamps and meters decay with the default level-display value.
    const float level = 1.0f;
    const float c = ComputeRateCoefficient(module.mType, rates, level, mem->mRateFactor);
    StoreRateCoefficient(c, mem->mRateFactor, mem->mpScratch, rates.vectorWidth);
}
