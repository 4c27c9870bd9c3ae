// The grain scheduler of both clouds: the shared random generator, the envelopes and the grain
// correction, the settings read at every start, the pool's lists under many grains and stealing,
// long runs of the counters, bad input values and the choice of routines.
#include "GrainScheduler.h"

#include "GrainClouds_test.h"

#include "GrainCloudRandom.h"
#include "TModuleMem.h"
#include "TSModul.h"

#include <cmath>
#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace graincloudtest {

// --- The random generator

class GrainRandom : public ::testing::Test {
protected:
    void SetUp() override { saved = GrainCloudRandom::State(); }
    void TearDown() override { GrainCloudRandom::SetState(saved); }
    std::uint32_t saved = 0;
};

TEST_F(GrainRandom, DrawsAndSeedsFollowTheMinimalStandardGenerator) {
    GrainCloudRandom::SetState(1);
    EXPECT_EQ(GrainCloudRandom::Uniform(), 16807.0 * std::ldexp(1.0, -31));
    EXPECT_EQ(GrainCloudRandom::State(), 16807u);
    GrainCloudRandom::Uniform();
    EXPECT_EQ(GrainCloudRandom::State(), 282475249u);
    // Triangular: the two new states, read as one unsigned sum.
    GrainCloudRandom::SetState(2147483646u);
    const double a = 2147466840.0, b = 1865008398.0; // 16807 x state mod 2^31 - 1, twice
    EXPECT_DOUBLE_EQ(GrainCloudRandom::Triangular(), (a + b) * std::ldexp(1.0, -32));
    EXPECT_EQ(GrainCloudRandom::State(), 1865008398u);
    // No step for a stepped draw of n <= 1; a bipolar draw of 0 is 0 but steps.
    const struct {
        double (*draw)();
        bool steps;
        double result;
    } cases[] = {
        {[] { return GrainCloudRandom::Stepped(3.0f, 1); }, false, 0.0},
        {[] { return GrainCloudRandom::Stepped(3.0f, 0); }, false, 0.0},
        {[] { return GrainCloudRandom::Stepped(3.0f, -5); }, false, 0.0},
        {[] { return GrainCloudRandom::Bipolar(0.0f); }, true, 0.0},
    };
    for (const auto& c : cases) {
        GrainCloudRandom::SetState(777);
        EXPECT_EQ(c.draw(), c.result);
        EXPECT_EQ(GrainCloudRandom::State() != 777u, c.steps);
    }
    // A clock reading of 0 seeds 1; a seeded state stays.
    GrainCloudRandom::SeedFrom(0);
    EXPECT_EQ(GrainCloudRandom::State(), 1u);
    GrainCloudRandom::SetState(2);
    GrainCloudRandom::SeedIfUnseeded();
    EXPECT_EQ(GrainCloudRandom::State(), 2u);
    GrainCloudRandom::SetState(0);
    GrainCloudRandom::SeedIfUnseeded();
    EXPECT_GT(GrainCloudRandom::State(), 1u);
}

// Stepped(3, 2) gives -3, 0 and 3 with 2/9, 5/9 and 2/9 (chi-square over 10^6 draws, 2 degrees of
// freedom: 13.8 is the 0.1 % point). Bipolar stays within [-x, x).
TEST_F(GrainRandom, SteppedDrawsFollowTheTriangle) {
    GrainCloudRandom::SetState(12345);
    constexpr int kDraws = 1000000;
    int counts[3] = {};
    for (int i = 0; i < kDraws; ++i) {
        const double x = GrainCloudRandom::Stepped(3.0f, 2);
        ASSERT_TRUE(x == -3.0 || x == 0.0 || x == 3.0) << x;
        ++counts[x < 0.0 ? 0 : x == 0.0 ? 1 : 2];
    }
    const double expected[3] = {kDraws * 2.0 / 9.0, kDraws * 5.0 / 9.0, kDraws * 2.0 / 9.0};
    double chi = 0.0;
    for (int k = 0; k < 3; ++k)
        chi += (counts[k] - expected[k]) * (counts[k] - expected[k]) / expected[k];
    EXPECT_LT(chi, 13.8);
    for (int i = 0; i < 10000; ++i) {
        const double x = GrainCloudRandom::Bipolar(2.5f);
        ASSERT_GE(x, -2.5);
        ASSERT_LT(x, 2.5);
    }
}

// --- Both clouds

// Att and Dec 0.7 scale to 0.5 each; 4 active grains scale the amplitude by 0.5, 1 by 1/sqrt(2).
TEST_F(GrainClouds, EnvelopeFractionsAndGrainCorrection) {
    TSModul* cloud = Cloud();
    float att = 0.7f, dec = 0.7f, dist = 1.0f;
    Feed(cloud, kCloudAtt, &att);
    Feed(cloud, kCloudDec, &dec);
    Feed(cloud, kCloudDist, &dist);
    std::vector<float> gains;
    std::int32_t newest = -2;
    Run(cloud, 200, [&](int) {
        // A start schedules a new pending record; the grain just started is the one before it.
        if (Int(cloud, C::mNewest) == newest) return;
        newest = Int(cloud, C::mNewest);
        const std::int32_t started = IntOf(Grain<C>(cloud, newest, grainpool::mOlder));
        ASSERT_NE(started, kNone);
        gains.push_back(Grain<C>(cloud, started, grainpool::gGainL));
        EXPECT_NEAR(Grain<C>(cloud, started, grainpool::mAttackLen), 441.0f, 1e-3f);
        EXPECT_NEAR(Grain<C>(cloud, started, grainpool::mSustainLen), 0.0f, 1e-3f);
    });
    ASSERT_GE(gains.size(), 4u);
    // Pan law at the centre: 0.75; entry gain 1.
    EXPECT_NEAR(gains[0], 0.75f * 0.70710677f, 1e-6f);
    EXPECT_NEAR(gains[3], 0.75f * 0.5f, 1e-6f);
    Unfeed(cloud);
}

// Every start reads the module's grain settings through the voice's references: with the
// correction off the amplitude is the pan law alone, however many grains sound.
TEST_F(GrainClouds, StartsReadTheCorrectionSetting) {
    const auto check = [&](auto layout, TSModul* m, int distInput) {
        using S = decltype(layout);
        ASSERT_NE(m->mpVoiceAux, nullptr);
        m->mpVoiceAux->correction = 0;
        float dist = 1.0f;
        Feed(m, distInput, &dist);
        std::int32_t newest = -2;
        int starts = 0;
        Run(m, 4000, [&](int) {
            if (Int(m, S::mNewest) == newest) return;
            newest = Int(m, S::mNewest);
            const std::int32_t started = IntOf(Grain<S>(m, newest, grainpool::mOlder));
            ASSERT_NE(started, kNone);
            ++starts;
            EXPECT_EQ(Grain<S>(m, started, grainpool::gGainL), 0.75f) << m->mType;
        });
        EXPECT_GT(starts, 50) << m->mType;
        Unfeed(m);
    };
    check(C{}, Cloud(), kCloudDist);
    check(D{}, CloudDelay(), kDelayDist);
}

// Many long grains: the lists stay sound at every sample; lowering the maximum from 128 to 1
// releases every older grain at the next start, and they end within 64 samples.
TEST_F(GrainClouds, PoolListsUnderManyGrainsAndALoweredMaximum) {
    TSModul* cloud = Cloud(5);
    float dist = 0.05f, len = 400.0f, dec = 0.5f;
    Feed(cloud, kCloudDist, &dist);
    Feed(cloud, kCloudLen, &len);
    Feed(cloud, kCloudDec, &dec);
    cloud->SetGrainResolution(128);
    int most = 0;
    Run(cloud, 3000, [&](int) {
        for (int v = 0; v < 5; ++v)
            ExpectPoolLists<C>([&](int slot) -> float& { return Cell(cloud, slot, v); });
        most = std::max(most, Int(cloud, C::mActiveCount, 4));
    });
    EXPECT_GE(most, 128);
    EXPECT_LE(most, C::kCount);
    cloud->SetGrainResolution(1);
    dist = 100.0f;
    int after = 0;
    Run(cloud, 80, [&](int i) {
        for (int v = 0; v < 5; ++v)
            ExpectPoolLists<C>([&](int slot) -> float& { return Cell(cloud, slot, v); });
        if (i == 70) after = Int(cloud, C::mActiveCount, 2);
    });
    EXPECT_EQ(after, 2) << "the grain started last and the pending start";
    Unfeed(cloud);
}

// Counters near 2^31: a voice that has run for hours goes on starting a grain every 20 ms.
TEST_F(GrainClouds, CountersStayInRangeAfterLongRuns) {
    const struct { int type; } cases[] = {{MT_GrainCloud}, {MT_CloudDelay}};
    for (const auto& c : cases) {
        TSModul* m = c.type == MT_GrainCloud ? Cloud() : CloudDelay(1, 4411);
        const bool isCloud = c.type == MT_GrainCloud;
        const int clockSlot = isCloud ? int{C::mClock} : int{D::mClock};
        const int nextSlot = isCloud ? int{C::mNextEventTime} : int{D::mNextEventTime};
        const int trigSlot = isCloud ? int{C::mGrainTrig} : int{D::mGrainTrig};
        Run(m, 10);
        // The state as hours of running leave it: every time moved on by the same amount (a
        // whole number of rings for the ring positions).
        const std::int32_t shift = 2147478000 - Int(m, clockSlot);
        SetInt(Cell(m, clockSlot), Int(m, clockSlot) + shift);
        SetInt(Cell(m, nextSlot), Int(m, nextSlot) + shift);
        for (std::int32_t g = 0; g < 192; ++g) {
            float& t =
                isCloud ? Grain<C>(m, g, grainpool::mEventTime) : Grain<D>(m, g, grainpool::mEventTime);
            if (IntOf(t) != 0) SetInt(t, IntOf(t) + shift);
        }
        if (!isCloud) {
            const std::int32_t rings = 2147478000 / 4410;
            SetInt(Cell(m, D::mWritePos), Int(m, D::mWritePos) + rings * 4410);
            for (std::int32_t g = 0; g < 192; ++g)
                SetInt(Grain<D>(m, g, D::mReadIndex), IntOf(Grain<D>(m, g, D::mReadIndex)) + rings * 4410);
        }
        int starts = 0;
        float last = 0.0f;
        Run(m, 882 * 5, [&](int) {
            ASSERT_GE(Int(m, clockSlot), 0);
            if (Cell(m, trigSlot) == 1.0f && last != 1.0f) ++starts;
            last = Cell(m, trigSlot);
            if (!isCloud) {
                ASSERT_GE(Int(m, D::mWritePos), 0);
            }
        });
        EXPECT_GE(starts, 4) << c.type;
        EXPECT_LE(starts, 6) << c.type;
    }
}

// NaN, infinities and huge values on every audio input never read outside a sample, a ring or the
// pool (run under the host build's sanitizers).
TEST_F(GrainClouds, BadInputValuesOnEveryInput) {
    const float values[] = {kNaN, kInf, -kInf, 1e30f, -1e30f, 3e9f, -3e9f};
    for (const int type : {MT_GrainCloud, MT_CloudDelay}) {
        for (const int voices : {1, 3}) {
            TSModul* m = type == MT_GrainCloud ? Cloud(voices, 500, 2) : CloudDelay(voices, 2000);
            for (int q = 0; q < 3; ++q) {
                m->SetModeQuick(q);
                for (const float bad : values) {
                    for (int k = 0; k < 16; ++k) {
                        float value = bad, other = 1.0f;
                        for (int j = 0; j < 16; ++j)
                            Feed(m, j, j == k ? &value : &other);
                        Run(m, 120);
                        Unfeed(m);
                        for (int v = 0; v < voices; ++v) {
                            if (type == MT_GrainCloud)
                                ExpectPoolLists<C>([&](int slot) -> float& { return Cell(m, slot, v); });
                            else
                                ExpectPoolLists<D>([&](int slot) -> float& { return Cell(m, slot, v); });
                        }
                    }
                }
            }
        }
    }
}

// Routine choice: by quality (3: none) and, for Grain Cloud, the stereo map.
TEST_F(GrainClouds, RoutineChoice) {
    TSModul* mono = Cloud(1, 100, 1);
    TSModul* stereo = Cloud(1, 100, 2);
    TSModul* delay = CloudDelay(1, 100);
    std::set<AudioRoutine> routines;
    for (int q = 0; q < 4; ++q) {
        for (TSModul* m : {mono, stereo, delay}) {
            m->SetModeQuick(q);
            const AudioRoutine r = Routine(m);
            EXPECT_EQ(r == nullptr, q == 3) << m->mType << " " << q;
            if (r != nullptr) routines.insert(r);
        }
    }
    EXPECT_EQ(routines.size(), 9u);
}

} // namespace graincloudtest
