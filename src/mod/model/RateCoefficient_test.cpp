/*
 * Checks the coefficient calculation on plain numbers and local arrays, so no module or ensemble
 * has to be built. One table runs from module type and rates to the finished float, a second stops
 * at the rule chosen for the type, and the last two tests cover raising the rates and storing the
 * result. Results in the first table are compared bit by bit, which makes a change in rounding or
 * in the order of operations fail even where the printed values look alike.
 */
#include "RateCoefficient.h"

#include "TModuleMem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Copying the bytes reads the float's representation without breaking the aliasing rules, as a
// pointer cast would. Equal bits are stricter than ==, which takes 0.0 and -0.0 as equal.
std::uint32_t Bits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The rows below fill these fields by position, so a field that is moved or inserted shifts the
// values of each row.
struct RateCase {
    const char* name;
    int type;
    std::int32_t sampleRate;
    bool hasController;
    std::int32_t controlRate;
    float levelValue;
    // Differs from 0 just in the rows without a controller that must hand it back unchanged, such
    // as 0.125 for type 260.
    float stored;
    float expected; // the exact quotient or product rounded once to float (written by Python's fractions)
};

// One case per rule, the types that sit between types of another rule, and the rules that need the
// audio controller without one.
const RateCase kRateCases[] = {
    {"scope: samples per ms at 48000", 26, 48000, true, 400, 1.0f, 0.0f, 48.0f},
    {"delay: samples per ms at 44100", 340, 44100, true, 400, 1.0f, 0.0f, 0x1.60ccccp+5f},
    {"last samples-per-ms type", 452, 48000, false, 400, 1.0f, 0.0f, 48.0f},
    {"radians at 44100 (6.283/fs)", 300, 44100, true, 400, 1.0f, 0.0f, 0x1.2ac8e4p-13f},
    {"radians between 2/fs types", 310, 96000, true, 400, 1.0f, 0.0f, 0x1.12822ap-14f},
    {"2/fs between radian types", 309, 96000, true, 400, 1.0f, 0.0f, 0x1.5d867cp-16f},
    {"unlisted type: 1/fs", 100, 44100, true, 400, 1.0f, 0.0f, 0x1.7c6f8cp-16f},
    {"ms per sample", 321, 48000, true, 400, 1.0f, 0.0f, 0x1.555556p-6f},
    {"8/fs", 202, 44100, true, 400, 1.0f, 0.0f, 0x1.7c6f8cp-13f},
    {"6/fs", 200, 44100, true, 400, 1.0f, 0.0f, 0x1.1d53aap-13f},
    {"5/fs", 198, 44100, true, 400, 1.0f, 0.0f, 0x1.db8b70p-14f},
    {"256/fs", 183, 44100, true, 400, 1.0f, 0.0f, 0x1.7c6f8cp-8f},
    {"4/fs", 175, 44100, true, 400, 1.0f, 0.0f, 0x1.7c6f8cp-14f},
    {"2/cr at 400", 260, 44100, true, 400, 1.0f, 0.0f, 0.005f},
    {"1/cr at 400", 261, 44100, true, 400, 1.0f, 0.0f, 0.0025f},
    {"1/cr at 1000", 453, 44100, true, 1000, 1.0f, 0.0f, 0.001f},
    {"2/cr without controller keeps the stored value", 260, 44100, false, 400, 1.0f, 0.125f, 0.125f},
    {"1/cr without controller keeps the stored value", 420, 44100, false, 400, 1.0f, 0.25f, 0.25f},
    {"level meter, default level display", 31, 44100, true, 400, 1.0f, 0.0f, 0x1.ffeaa0p-1f},
    {"level lamp, level display 0.5", 28, 48000, true, 400, 0.5f, 0.0f, 0x1.fff62ep-1f},
    {"level meter without controller keeps the stored value", 31, 44100, false, 400, 1.0f, 0.5f, 0.5f},
    {"sample rate 0 counts as 44100", 100, 0, true, 400, 1.0f, 0.0f, 0x1.7c6f8cp-16f},
    {"control rate 0 counts as 400", 260, 44100, true, 0, 1.0f, 0.0f, 0.005f},
};

TEST(RateCoefficientTest, CoefficientByTypeAndRates) {
    for (const RateCase& c : kRateCases) {
        SCOPED_TRACE(c.name);
        RateContext rates;
        rates.sampleRate = c.sampleRate;
        rates.hasController = c.hasController;
        rates.controlRate = c.controlRate;
        // Type 26 at 48000 gives 48000 x 0.001 = 48, and type 260 at 400 ticks gives 2 / 400 =
        // 0.005.
        const float got = ComputeRateCoefficient(c.type, rates, c.levelValue, c.stored);
        EXPECT_EQ(Bits(got), Bits(c.expected)) << got << " instead of " << c.expected;
    }
    // The examples as they are usually quoted.
    RateContext rates;
    // The other fields keep their defaults, so the rates are 44100 and 400: 6.283 / 44100 is about
    // 0.00014247, and 0.75 ^ (25 / 44100) about 0.99983693.
    rates.hasController = true;
    EXPECT_NEAR(ComputeRateCoefficient(300, rates, 1.0f, 0.0f), 0.00014247f, 5e-9f);
    // Floats just below 1 lie about 6e-8 apart, so this tolerance accepts just the float nearest
    // to the quoted value.
    EXPECT_NEAR(ComputeRateCoefficient(31, rates, 1.0f, 0.0f), 0.99983693f, 1e-8f);
}

// Types of one rule don't form one block: 177 has 4 / fs, 178 has 2 / fs and 181 has 4 / fs again.
// The rows therefore sit on both sides of such borders, as 344 and 345 or 260 and 261 do, and
// numbers outside the list, negative ones included, must fall back to PerSample.
TEST(RateCoefficientTest, RulesOfTheListedTypes) {
    struct Expect {
        int type;
        RateRule rule;
    };
    const Expect cases[] = {
        {26, RateRule::SamplesPerMillisecond},
        {320, RateRule::SamplesPerMillisecond},
        {344, RateRule::SamplesPerMillisecond},
        {345, RateRule::PerSample},
        {28, RateRule::LevelDecay},
        {31, RateRule::LevelDecay},
        {29, RateRule::PerSample},
        {169, RateRule::PerSample},
        {170, RateRule::TwoPerSample},
        {177, RateRule::FourPerSample},
        {178, RateRule::TwoPerSample},
        {181, RateRule::FourPerSample},
        {182, RateRule::TwoPerSample},
        {186, RateRule::Per256Samples},
        {187, RateRule::TwoPerSample},
        {195, RateRule::TwoPerSample},
        {197, RateRule::FourPerSample},
        {199, RateRule::FivePerSample},
        {201, RateRule::SixPerSample},
        {203, RateRule::EightPerSample},
        {204, RateRule::PerSample},
        {205, RateRule::TwoPerSample},
        {241, RateRule::TwoPerSample},
        {260, RateRule::TwoPerTick},
        {261, RateRule::PerTick},
        {302, RateRule::PerSample},
        {303, RateRule::TwoPerSample},
        {304, RateRule::Radians},
        {314, RateRule::TwoPerSample},
        {319, RateRule::Radians},
        {321, RateRule::MillisecondsPerSample},
        {419, RateRule::MillisecondsPerSample},
        {420, RateRule::PerTick},
        {448, RateRule::TwoPerSample},
        {452, RateRule::SamplesPerMillisecond},
        {453, RateRule::PerTick},
        {0, RateRule::PerSample},
        {-5, RateRule::PerSample},
        {100000, RateRule::PerSample},
    };
    for (const Expect& c : cases) {
        // The type is added to the output because the two rules alone would not tell which row
        // failed.
        EXPECT_EQ(GetRateRule(c.type), c.rule) << c.type;
    }
}

TEST(RateCoefficientTest, DefaultsRaiseOnlyRatesBelowOne) {
    RateContext rates;
    rates.sampleRate = 0;
    rates.hasController = true;
    // Zero and negative rates both count as below 1, so one of each is tried.
    rates.controlRate = -3;
    RateDefaultsApplied applied = ApplyRateDefaults(rates);
    EXPECT_TRUE(applied.sampleRate);
    EXPECT_TRUE(applied.controlRate);
    EXPECT_EQ(rates.sampleRate, 44100);
    EXPECT_EQ(rates.controlRate, 400);

    // Without a controller its control rate is left alone; valid rates are kept.
    rates = RateContext{};
    // 1 is the lowest rate that is kept, which pins the comparison at "below 1".
    rates.sampleRate = 1;
    rates.hasController = false;
    rates.controlRate = 0;
    applied = ApplyRateDefaults(rates);
    EXPECT_FALSE(applied.sampleRate);
    EXPECT_FALSE(applied.controlRate);
    EXPECT_EQ(rates.sampleRate, 1);
    EXPECT_EQ(rates.controlRate, 0);
}

TEST(RateCoefficientTest, StoreWritesTheLanesOfTheVectorWidthUnlessZero) {
    float coefficient = 9.0f;
    // One lane more than the widest vector: the fifth must keep its 9 and so shows a write past
    // the width.
    float lanes[5] = {9.0f, 9.0f, 9.0f, 9.0f, 9.0f};
    StoreRateCoefficient(0.5f, coefficient, lanes, 4);
    EXPECT_EQ(coefficient, 0.5f);
    EXPECT_EQ(lanes[0], 0.5f);
    EXPECT_EQ(lanes[3], 0.5f);
    EXPECT_EQ(lanes[4], 9.0f);

    // The steps build on each other: with a width of 1 only the first lane changes, and the second
    // still holds the 0.5 of the call before.
    StoreRateCoefficient(0.25f, coefficient, lanes, 1);
    EXPECT_EQ(lanes[0], 0.25f);
    EXPECT_EQ(lanes[1], 0.5f);

    // A coefficient of 0 is stored but not spread to the lanes.
    StoreRateCoefficient(0.0f, coefficient, lanes, 4);
    EXPECT_EQ(coefficient, 0.0f);
    EXPECT_EQ(lanes[0], 0.25f);

    // Without a per-voice array only the coefficient is written.
    StoreRateCoefficient(2.0f, coefficient, nullptr, 4);
    // The width of 4 is passed on purpose here: a null array must win over it.
    EXPECT_EQ(coefficient, 2.0f);
}

} // namespace
