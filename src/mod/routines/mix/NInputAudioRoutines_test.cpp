#include "NInputAudioRoutines.h"

#include "RoutineTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace {

using routinetest::Bits;
using routinetest::FakeMem;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Every member of every family is a routine of its own: the processing chain tells a changed
// configuration by the routine's address.
TEST(NInputAudioRoutines, EveryCountHasARoutineOfItsOwnAndOthersNone) {
    std::set<AudioRoutine> all;
    struct Family {
        AudioRoutine (*member)(int);
        int first;
        int last;
    };
    const Family families[] = {
        {&MonoAddRoutine, 2, 64},         {&MonoMultiplyRoutine, 2, 64},    {&PolyAddRoutine, 2, 64},
        {&PolyMultiplyRoutine, 2, 64},    {&MonoMixerRoutine, 1, 32},       {&PolyMixerRoutine, 1, 32},
        {&MonoStereoMixerRoutine, 1, 21}, {&PolyStereoMixerRoutine, 1, 21},
    };
    std::size_t members = 0;
    for (const Family& family : families) {
        EXPECT_EQ(family.member(0), nullptr);
        EXPECT_EQ(family.member(family.last + 1), nullptr);
        EXPECT_EQ(family.member(-1), nullptr);
        for (int n = family.first; n <= family.last; ++n) {
            ASSERT_NE(family.member(n), nullptr) << n;
            all.insert(family.member(n));
            ++members;
        }
    }
    EXPECT_EQ(all.size(), members);
    EXPECT_EQ(members, 4u * 63u + 2u * 32u + 2u * 21u);

    // One input: the same copy routine for Add and Multiply, one per library.
    EXPECT_EQ(MonoAddRoutine(1), &MonoCopy);
    EXPECT_EQ(MonoMultiplyRoutine(1), &MonoCopy);
    EXPECT_EQ(PolyAddRoutine(1), &PolyCopy);
    EXPECT_EQ(PolyMultiplyRoutine(1), &PolyCopy);
    EXPECT_EQ(all.count(&MonoCopy) + all.count(&PolyCopy), 0u);
}

TEST(NInputAudioRoutines, CopyPassesEveryBitPattern) {
    const float patterns[] = {-0.0f, kNaN, -kInf, std::bit_cast<float>(0x7FA00001u), 1e-42f};
    auto mono = FakeMem::Mono(1, 1);
    auto poly = FakeMem::Poly(5, 1, 1);
    for (float pattern : patterns) {
        mono.In(0) = pattern;
        MonoAddRoutine(1)(&mono.mem);
        EXPECT_EQ(Bits(mono.Out(0)), Bits(pattern));
        poly.In(0, 4) = pattern;
        PolyMultiplyRoutine(1)(&poly.mem);
        EXPECT_EQ(Bits(poly.Out(0, 4)), Bits(pattern));
    }
}

// Sums and products are rounded once: partial results are kept in double.
TEST(NInputAudioRoutines, SumsAndProductsRoundOnceInBothLibraries) {
    struct Case {
        bool product;
        std::vector<float> inputs;
        float expected;
    };
    const Case cases[] = {
        {false, {1e8f, 1.0f, -1e8f}, 1.0f},
        {false, {3e38f, 3e38f, -3e38f}, 3e38f},
        {false, {3e38f, 3e38f}, kInf},
        {false, {16777216.0f, 1.0f, 1.0f}, 16777218.0f},
        {false,
         {2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
          0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
          0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
          0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 5.0f},
         7.0f},
        {true, {1e30f, 1e30f, 1e-30f}, 1e30f},
        {true, {3.0e38f, 2.0f}, kInf},
        {true, {5.0f, 7.0f, 0.0f}, 0.0f}, // an unconnected input reads 0.0
        {true, {1e-30f, 1e-30f, 1e30f}, static_cast<float>(double{1e-30f} * double{1e-30f} * double{1e30f})},
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.inputs.size());
        auto mono = FakeMem::Mono(n, 1);
        auto poly = FakeMem::Poly(3, n, 1);
        for (int k = 0; k < n; ++k) {
            mono.In(k) = c.inputs[static_cast<std::size_t>(k)];
            poly.In(k, 1) = c.inputs[static_cast<std::size_t>(k)];
            poly.In(k, 2) = 1.0f;
        }
        (c.product ? MonoMultiplyRoutine(n) : MonoAddRoutine(n))(&mono.mem);
        (c.product ? PolyMultiplyRoutine(n) : PolyAddRoutine(n))(&poly.mem);
        EXPECT_EQ(Bits(mono.Out(0)), Bits(c.expected)) << n << (c.product ? " product" : " sum");
        EXPECT_EQ(Bits(poly.Out(0, 1)), Bits(c.expected)) << n << (c.product ? " product" : " sum");
        // The other voices are computed from their own entries.
        EXPECT_EQ(poly.Out(0, 0), 0.0f);
        EXPECT_EQ(poly.Out(0, 2), c.product ? 1.0f : static_cast<float>(n));
    }
}

TEST(NInputAudioRoutines, MixersWeighEachChannelByItsGains) {
    // Amp/Mixer with three channels: gains in outputs 0 to 2, the mix in output 3.
    auto mono = FakeMem::Mono(3, 4);
    auto poly = FakeMem::Poly(2, 3, 4);
    const float gains[] = {0.5f, 2.0f, 0.0f};
    const float inputs[] = {1.0f, -3.0f, 1000.0f};
    for (int c = 0; c < 3; ++c) {
        mono.Out(c) = gains[c];
        mono.In(c) = inputs[c];
        poly.Out(c, 1) = gains[c];
        poly.In(c, 1) = inputs[c];
    }
    MonoMixerRoutine(3)(&mono.mem);
    PolyMixerRoutine(3)(&poly.mem);
    EXPECT_EQ(mono.Out(3), -5.5f);
    EXPECT_EQ(poly.Out(3, 1), -5.5f);
    EXPECT_EQ(poly.Out(3, 0), 0.0f);
    EXPECT_EQ(mono.Out(0), 0.5f); // the gains stay as they are

    // Stereo Amp/Mixer with two channels: outputs 0 and 1 from the left and right gains 2+4c, 3+4c.
    auto stereo = FakeMem::Mono(2, 10);
    stereo.In(0) = 1.0f;
    stereo.In(1) = 10.0f;
    stereo.Out(2) = 2.0f;  // channel 0 left
    stereo.Out(3) = 0.0f;  // channel 0 right
    stereo.Out(6) = -1.0f; // channel 1 left
    stereo.Out(7) = 3.0f;  // channel 1 right
    stereo.Out(4) = 7.0f;  // pan and level are the event routines' own: not read
    stereo.Out(9) = 7.0f;
    MonoStereoMixerRoutine(2)(&stereo.mem);
    EXPECT_EQ(stereo.Out(0), -8.0f);
    EXPECT_EQ(stereo.Out(1), 30.0f);
    auto polyStereo = FakeMem::Poly(6, 2, 10);
    polyStereo.In(0, 5) = 1.0f;
    polyStereo.In(1, 5) = 10.0f;
    polyStereo.Out(2, 5) = 2.0f;
    polyStereo.Out(7, 5) = 3.0f;
    PolyStereoMixerRoutine(2)(&polyStereo.mem);
    EXPECT_EQ(polyStereo.Out(0, 5), 2.0f);
    EXPECT_EQ(polyStereo.Out(1, 5), 30.0f);
    EXPECT_EQ(polyStereo.Out(1, 4), 0.0f);
}

} // namespace
