#include "BridgeTestSupport_test.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

namespace {

using abtest::Opened;

TEST(BridgeOutput, ClippingLimitsEverySampleToOne) {
    Opened o;
    ASSERT_TRUE(o.openStored("Test Device", {{0, 0}, {1, 1}}));
    const float values[] = {1.5f, -3.0f, 0.25f, 1.0f};
    o.bridge->render = [&](int, int f) { return values[f % 4]; };
    o.bridge->setClipOutput(true);
    o.device().run(8, 1000);
    const std::vector<float>& out = o.device().output[0];
    const float expected[] = {1.0f, -1.0f, 0.25f, 1.0f};
    for (int f = 0; f < 8; ++f)
        EXPECT_EQ(out[static_cast<std::size_t>(f)], expected[f % 4]) << f;
    o.bridge->setClipOutput(false);
    o.device().run(4, 2000);
    EXPECT_EQ(o.device().output[0][8], 1.5f);
}

TEST(BridgeOutput, ASecondBlockOverTheGuardMutesForOneSecond) {
    Opened o;
    ASSERT_TRUE(o.openStored("Test Device", {{0, 0}}));
    // Each 64-frame block (1.45 ms) takes 4 ms.
    o.bridge->work = [] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(4);
        while (std::chrono::steady_clock::now() < until) {
        }
    };
    o.bridge->setOverloadGuard(true, 50);
    // The first block's load is over 90 %, the second's 100 %; the third block is the second over
    // the threshold and starts one second of silence.
    for (int b = 0; b < 3; ++b)
        o.device().run(64, 1000 + b);
    ASSERT_EQ(o.bridge->blocks.size(), 2u);
    EXPECT_EQ(o.bridge->getCpuLoad(), 50.0f);
    // 44100 frames are 689.06 blocks: 688 more are silent and the instrument idle.
    o.bridge->work = nullptr;
    for (int b = 0; b < 688; ++b)
        o.device().run(64, 2000 + b);
    EXPECT_EQ(o.bridge->blocks.size(), 2u);
    EXPECT_EQ(o.bridge->getCpuLoad(), 50.0f);
    const auto& out = o.device().output[0];
    ASSERT_EQ(out.size(), 691u * 64u);
    for (std::size_t f = 2 * 64; f < out.size(); ++f)
        ASSERT_EQ(out[f], 0.0f) << f;
    // Then the instrument runs again.
    o.device().run(64, 5000);
    EXPECT_EQ(o.bridge->blocks.size(), 3u);
    EXPECT_NE(o.device().output[0].back(), 0.0f);
}

TEST(BridgeOutput, AGuardThatSuspendsStopsProcessing) {
    Opened o;
    ASSERT_TRUE(o.openStored("Test Device", {{0, 0}}));
    o.bridge->suspendOnOverload = true;
    o.bridge->work = [] { std::this_thread::sleep_for(std::chrono::milliseconds(4)); };
    o.bridge->setOverloadGuard(true, 50);
    for (int b = 0; b < 6; ++b)
        o.device().run(64, 1000 + b);
    EXPECT_EQ(o.bridge->blocks.size(), 2u);
    EXPECT_FALSE(o.bridge->isProcessing());
    EXPECT_EQ(o.bridge->getCpuLoad(), 0.0f);
    o.bridge->setProcessingSuspended(false);
    o.device().run(64, 2000);
    EXPECT_EQ(o.bridge->blocks.size(), 3u);
}

TEST(BridgeOutput, ASuspensionFromInsideABlockSilencesTheFollowingBlocksWithoutWaiting) {
    Opened o;
    ASSERT_TRUE(o.openStored("Test Device", {{0, 0}}));
    // The block suspends from the audio thread; a suspension that held blocks off would wait for
    // this very block and never return.
    o.bridge->work = [&] { o.bridge->suspendProcessingFromBlock(); };
    o.device().run(64, 1000);
    o.bridge->work = nullptr;
    EXPECT_FALSE(o.bridge->isProcessing());
    o.device().run(64, 2000);
    EXPECT_EQ(o.bridge->blocks.size(), 1u);
    EXPECT_EQ(o.device().output[0].back(), 0.0f);
    // The user-interface side takes the suspension back.
    o.bridge->setProcessingSuspended(false);
    o.device().run(64, 3000);
    EXPECT_EQ(o.bridge->blocks.size(), 2u);
    EXPECT_NE(o.device().output[0].back(), 0.0f);
}

TEST(BridgeOutput, SuspendedOrHeldBlocksAreSilent) {
    Opened o;
    ASSERT_TRUE(o.openStored("Test Device", {{0, 0}}));
    o.bridge->setProcessingSuspended(true);
    o.bridge->setProcessingSuspended(true);
    o.bridge->setProcessingSuspended(false);
    o.device().run(16, 1000);
    EXPECT_TRUE(o.bridge->blocks.empty());
    EXPECT_EQ(o.device().output[0].back(), 0.0f);
    o.bridge->setProcessingSuspended(false);
    o.device().run(16, 2000);
    EXPECT_EQ(o.bridge->blocks.size(), 1u);
}

// The instrument at half the device rate: the inputs are converted down, the outputs up.
TEST(BridgeRates, ARequestedRatioRunsTheInstrumentAtHalfTheRate) {
    Opened o([] {
        return std::vector<abtest::TestAudioDevice*>{new abtest::TestAudioDevice("Test Device", 3, 2, 2)};
    });
    o.device().sampleRate = 48000;
    o.storeInt("SampleRate", 48000);
    ASSERT_TRUE(o.openStored("Test Device", {{0, 0}}));
    EXPECT_EQ(o.bridge->getDeviceSampleRate(), 48000);
    o.bridge->setRateRatio(true, 2, 1);
    ASSERT_FALSE(o.bridge->rates.empty());
    EXPECT_EQ(o.bridge->rates.back(), 24000.0f);
    o.bridge->render = [](int, int) { return 0.5f; };
    o.device().run(512, 1000);
    ASSERT_EQ(o.bridge->blocks.size(), 1u);
    EXPECT_EQ(o.bridge->blocks[0], 256);
    // An odd block is rounded up to whole pairs: the surplus frame starts the next block.
    o.device().run(511, 2000);
    EXPECT_EQ(o.bridge->blocks[1], 256);
    o.device().run(511, 3000);
    EXPECT_EQ(o.bridge->blocks[2], 255);
    const auto& out = o.device().output[0];
    ASSERT_EQ(out.size(), 1534u);
    // The constant settles at 0.5 after the resampler's start-up.
    EXPECT_NEAR(out[1000], 0.5f, 1e-3f);
    EXPECT_NEAR(out.back(), 0.5f, 1e-3f);
}

TEST(BridgeRates, EqualTermsReturnFromARatioToTheDeviceRate) {
    Opened o;
    ASSERT_TRUE(o.openStored("Test Device", {{0, 0}}));
    struct Step {
        std::int32_t den, num;
        float rate;
    };
    const Step steps[] = {{1, 4, 176400.0f}, {1, 1, 44100.0f}, {2, 3, 66150.0f}, {2, 2, 44100.0f}};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.den) + ":" + std::to_string(s.num));
        o.bridge->setRateRatio(true, s.den, s.num);
        ASSERT_FALSE(o.bridge->rates.empty());
        EXPECT_EQ(o.bridge->rates.back(), s.rate);
        EXPECT_EQ(o.ksa()->getInstrumentRate(), static_cast<std::int32_t>(s.rate));
    }
}

TEST(BridgeRates, UnsupportedRatesFindARatioOrInterpolate) {
    struct Case {
        std::int32_t device;
        std::vector<float> supported;
        float instrument;
        bool integer;
    };
    const Case cases[] = {
        {96000, {48000.0f}, 48000.0f, true},  // 1/2
        {32000, {48000.0f}, 48000.0f, true},  // 3/2 (from the inverse of 2/3)
        {48000, {44100.0f}, 44100.0f, false}, // no ratio: interpolation
        {44100, {48000.0f}, 48000.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        Opened o;
        o.bridge->supports = [&](float r) {
            return std::find(c.supported.begin(), c.supported.end(), r) != c.supported.end();
        };
        o.bridge->setResampleAllowed(true);
        o.device().sampleRate = c.device;
        o.storeInt("SampleRate", c.device);
        ASSERT_TRUE(o.openStored("Test Device", {{0, 0}}));
        ASSERT_FALSE(o.bridge->rates.empty());
        EXPECT_EQ(o.bridge->rates.back(), c.instrument);
        EXPECT_EQ(o.ksa()->usesIntegerRatio(), c.integer);
        o.bridge->render = [](int, int) { return 0.25f; };
        for (int b = 0; b < 8; ++b)
            o.device().run(300, 1000 + b);
        const int expected = static_cast<int>(std::floor(300.0 * c.instrument / c.device));
        EXPECT_NEAR(o.bridge->blocks.back(), expected, 1);
        EXPECT_NEAR(o.device().output[0].back(), 0.25f, 2e-3f);
    }
}

} // namespace

namespace {

std::uint64_t EndOfBlock(std::uint64_t startUs, int frames) {
    return startUs + 1000000ull * static_cast<std::uint64_t>(frames) / 44100ull;
}

TEST(BridgeBlockMode, BlocksThatFitRunDirectlyAndOthersRunOneBlockBehindWithTheirEvents) {
    Opened o;
    ASSERT_TRUE(o.openStored("Test Device", {{0, 0}}));
    int n = 0;
    o.bridge->render = [&](int c, int) { return c == 0 ? static_cast<float>(++n) : 0.0f; };
    // Exact: a whole multiple of the block runs as it is.
    o.ksa()->setBlockMode(true, 32, true);
    std::uint64_t t = 1000000;
    o.device().runMicro(64, EndOfBlock(t, 64));
    t = EndOfBlock(t, 64);
    EXPECT_EQ(o.bridge->blocks, std::vector<int>({64}));

    o.ksa()->setBlockMode(true, 48, false);
    o.device().runMicro(48, EndOfBlock(t, 48)); // fits: direct
    t = EndOfBlock(t, 48);
    o.midi().receive(0x90, 60, 100, t + 1000);  // frame 44 of the next device block
    o.device().runMicro(64, EndOfBlock(t, 64)); // does not fit: from here on the ring
    t = EndOfBlock(t, 64);
    // Frame 44, behind the 16 frames still gathered: frame 12 of the block after the next.
    o.midi().receive(0x90, 62, 100, t + 1000);
    o.device().runMicro(64, EndOfBlock(t, 64));
    t = EndOfBlock(t, 64);
    o.device().runMicro(64, EndOfBlock(t, 64));
    t = EndOfBlock(t, 64);
    EXPECT_EQ(o.bridge->blocks, std::vector<int>({64, 48, 48, 48, 48, 48}));

    const std::vector<float>& out = o.device().output[0];
    ASSERT_EQ(out.size(), 64u + 48u + 192u);
    for (int f = 0; f < 112; ++f)
        ASSERT_EQ(out[static_cast<std::size_t>(f)], static_cast<float>(f + 1)) << f;
    // One silent block, then the ring's blocks without a gap.
    for (int f = 0; f < 48; ++f)
        ASSERT_EQ(out[static_cast<std::size_t>(112 + f)], 0.0f) << f;
    for (int f = 0; f < 144; ++f)
        ASSERT_EQ(out[static_cast<std::size_t>(160 + f)], static_cast<float>(113 + f)) << f;

    const auto& events = o.bridge->events;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].data.bytes[1], 60);
    EXPECT_EQ(events[0].frame, 44);
    EXPECT_EQ(events[1].data.bytes[1], 62);
    EXPECT_EQ(events[1].frame, 12);

    // Off again: every block runs as it comes.
    o.ksa()->setBlockMode(false, 0, false);
    o.device().runMicro(40, EndOfBlock(t, 40));
    EXPECT_EQ(o.bridge->blocks.back(), 40);
}

} // namespace
