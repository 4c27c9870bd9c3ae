// The rate coefficient of a module: the one constant that its routines derive from the sample rate
// or the control rate (a phase increment per sample, a filter's 2 pi / fs, samples per millisecond,
// a decay factor per sample). It lives in the module's voice memory, as one float and, for the
// vector routines, once per lane.
//
// ApplySampleRateChange computes it for one module: the module model runs it when voice memory is
// made or rebuilt, and for a whole structure (TSModul::ResetRecursive) when the rates change.
#pragma once

#include <cstdint>

class TSModul;

// What a module's coefficient is made from, by type.
enum class RateRule : int {
    PerSample,             // 1 / fs
    MillisecondsPerSample, // 1000 / fs
    Radians,               // 6.283 / fs
    TwoPerSample,          // 2 / fs
    FourPerSample,         // 4 / fs
    FivePerSample,         // 5 / fs
    SixPerSample,          // 6 / fs
    EightPerSample,        // 8 / fs
    Per256Samples,         // 256 / fs
    SamplesPerMillisecond, // fs x 0.001
    PerTick,               // 1 / cr, with an audio controller
    TwoPerTick,            // 2 / cr, with an audio controller
    LevelDecay,            // 0.75 ^ (25 v / fs), with an audio controller (level lamp and meter)
};

inline constexpr std::int32_t kDefaultSampleRate = 44100;
inline constexpr std::int32_t kDefaultControlRate = 400;

// The rates the coefficient depends on.
struct RateContext {
    std::int32_t sampleRate = kDefaultSampleRate;   // the ensemble's, Hz
    bool hasController = false;                     // whether the ensemble has an audio controller
    std::int32_t controlRate = kDefaultControlRate; // the controller's ticks per second
    std::int32_t vectorWidth = 1;                   // lanes of the vector routines: 1 or 4
};

// Which rates ApplyRateDefaults raised; the caller stores them back (the ensemble's sample rate
// with TEnsemble::SetSampleRate(44100, 0), the controller's with IAudioProcessing::SetControlRate(400)).
struct RateDefaultsApplied {
    bool sampleRate = false;
    bool controlRate = false;
};

// A sample rate below 1 becomes 44100; with an audio controller, a control rate below 1 becomes 400.
RateDefaultsApplied ApplyRateDefaults(RateContext& rates);

// The rule of a module type; PerSample for every type that has no rule of its own.
RateRule GetRateRule(int typeId);

// The coefficient of a module of the type. `levelValue` is the first float of the level-display
// record of a level lamp or meter (1.0 when the module has no value source). `stored` is the
// coefficient the voice memory holds now: the control-rate and level rules keep it when there is
// no audio controller. Rates below 1 count as their defaults.
float ComputeRateCoefficient(int typeId, const RateContext& rates, float levelValue, float stored);

// Stores c as the coefficient; unless c is 0, also into the first vectorWidth lanes of the
// per-voice array when there is one (null: none).
void StoreRateCoefficient(float c, float& coefficient, float* perVoice, std::int32_t vectorWidth);

// The update of one module, from the ensemble's sample rate and its audio controller's control
// rate: a sample rate below 1 is first set to 44100 on the ensemble (and handed to the device), a
// control rate below 1 to 400 on the controller; then the coefficient of the module's type is
// stored. Nothing for a module without voice memory or without ensemble.
void ApplySampleRateChange(TSModul& module);
