/*
 * Checks the resampler from outside, through setRatio, reset, kernel and state. Most tests build a
 * bank, choose a ratio, reset it and send blocks through Convert, then compare the outputs with
 * hand-worked values, with another way of cutting the same signal, or with positions on a ramp.
 * Block lengths are multiples of the input group of each ratio they are used with, so no samples
 * are left over and output offsets divide exactly. The last test only renders sines to files and
 * leaves judging their quality to a separate script.
 */
#include "Resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

using QX::DSP::Resampler;

struct Ratio {
    int in, out;
};
const Ratio kRatios[] = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {1, 3},
                         {1, 4}, {3, 2}, {2, 3}, {3, 4}, {4, 3}};

// Runs the bank's kernel over one channel's block.
int Convert(const Resampler& bank, int channel, const std::vector<float>& src, float* dst) {
    return bank.kernel()(src.data(), dst, static_cast<int>(src.size()), bank.state(channel));
}

// Compares the representation instead of the value, so that even 0.0 and -0.0 count as different.
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(Resampler, ABlockOfTwelveGivesTheOutputsOfEachRatio) {
    // One entry per ratio, in the order of kRatios: 12 * out / in. Twelve divides by every group
    // length in the table, 1 to 4; for 3:4 it holds 4 groups of 4 outputs, which is 16.
    const int expected[] = {12, 6, 4, 3, 24, 36, 48, 8, 18, 16, 9};
    const std::vector<float> block(12, 0.25f);
    for (size_t r = 0; r < std::size(kRatios); ++r) {
        SCOPED_TRACE(::testing::Message() << kRatios[r].in << ":" << kRatios[r].out);
        Resampler bank(1);
        bank.setRatio(kRatios[r].in, kRatios[r].out, true);
        bank.reset();
        // NaN marks untouched places, since the finite input cannot produce it. It also shows that
        // the kernel stores its results: adding to NaN would leave NaN, and the count below would
        // be 0.
        std::vector<float> out(64, std::numeric_limits<float>::quiet_NaN());
        EXPECT_EQ(Convert(bank, 0, block, out.data()), expected[r]);
        int written = 0;
        while (written < 64 && !std::isnan(out[written]))
            ++written;
        EXPECT_EQ(written, expected[r]);
        for (int i = written; i < 64; ++i)
            EXPECT_TRUE(std::isnan(out[i])) << "output " << i << " written after the block's";
    }
}

TEST(Resampler, RatioSelectionAndTheFreshBank) {
    Resampler bank(2);
    // A new bank adds its input to the destination, 1:1.
    bank.reset();
    std::vector<float> x = {10.0f, 20.0f, 30.0f};
    float y[3] = {1.0f, 2.0f, 3.0f};
    EXPECT_EQ(Convert(bank, 1, x, y), 3);
    EXPECT_EQ(y[0], 11.0f);
    EXPECT_EQ(y[2], 33.0f);

    Resampler twoToOne(1);
    twoToOne.setRatio(2, 1, true);
    bank.setRatio(4, 2, true); // reduced to 2:1
    EXPECT_EQ(bank.kernel(), twoToOne.kernel());
    // None of these has a kernel. The pairs with zero outputs would divide by zero if they reached
    // the reduction. The call asks for the adding kernel, so a pair accepted by mistake would show
    // as a change from the writing 2:1 kernel.
    for (Ratio lacking : {Ratio{2, 4}, Ratio{5, 1}, Ratio{5, 4}, Ratio{3, 0}, Ratio{0, 0}, Ratio{-2, 1}}) {
        bank.setRatio(lacking.in, lacking.out, false);
        EXPECT_EQ(bank.kernel(), twoToOne.kernel()) << lacking.in << ":" << lacking.out;
    }
    twoToOne.setRatio(2, 1, false);
    EXPECT_NE(bank.kernel(), twoToOne.kernel()); // the adding kernel differs from the writing one
    EXPECT_EQ(Resampler(0).channels(), 0);
}

TEST(Resampler, ResetStartsFromSilence) {
    Resampler bank(1);
    const std::vector<float> loud(12, 0.9f);
    std::vector<float> sink(48);
    const std::vector<float> x = {0.5f, 0.75f, -0.25f, 1.0f};
    // Room for the larger case: four inputs at 1:2 give eight outputs.
    float y[8];

    bank.setRatio(2, 1, true);
    Convert(bank, 0, loud, sink.data()); // history left behind
    bank.reset();
    Convert(bank, 0, x, y);
    // With silence before the block x[-1] is 0, which leaves 0.25 + 0.1875 = 0.4375. These values
    // are exact in float, so equality can be asked for. History left from the loud block would add
    // 0.25 * 0.9.
    EXPECT_EQ(y[0], 0.5f * x[0] + 0.25f * x[1]);

    bank.setRatio(1, 2, true);
    Convert(bank, 0, loud, sink.data());
    bank.reset();
    Convert(bank, 0, x, y);
    // Only x[0] is not silence among the inputs of the first group, giving -0.03125. The second
    // output is x[-3], which would be 0.9 without the reset.
    EXPECT_EQ(y[0], -0.0625f * x[0]);
    EXPECT_EQ(y[1], 0.0f);
}

// A block cut into pieces of whole groups, on one channel while another channel runs its own
// signal between them, converts to the same bits as the block in one call; the adding kernel adds
// exactly what the writing one writes.
TEST(Resampler, BlocksContinueThroughTheStateAndAddingMatchesWriting) {
    std::vector<float> a(240), b(240);
    for (int i = 0; i < 240; ++i) {
        a[i] = std::sin(0.37f * i) * 0.8f;
        b[i] = std::cos(0.11f * i) - 0.5f;
    }
    for (const Ratio& r : kRatios) {
        SCOPED_TRACE(::testing::Message() << r.in << ":" << r.out);
        const int outputs = 240 * r.out / r.in;
        Resampler whole(1);
        whole.setRatio(r.in, r.out, true);
        whole.reset();
        std::vector<float> expected(outputs);
        Convert(whole, 0, a, expected.data());

        Resampler bank(2);
        bank.setRatio(r.in, r.out, true);
        bank.reset();
        std::vector<float> pieces(outputs), other(outputs);
        // Both count in whole groups, so at stays a multiple of r.in and at * r.out / r.in is the
        // exact place of the piece's first output.
        int at = 0, groupsPerPiece = 1;
        while (at < 240) {
            const int n = std::min(groupsPerPiece * r.in, 240 - at);
            const std::vector<float> piece(a.begin() + at, a.begin() + at + n);
            const std::vector<float> otherPiece(b.begin() + at, b.begin() + at + n);
            Convert(bank, 0, piece, pieces.data() + at * r.out / r.in);
            Convert(bank, 1, otherPiece, other.data() + at * r.out / r.in);
            at += n;
            // Piece lengths run 1, 3, 5, 7, 2, 4, 6, 8, 3 and so on, in groups. Pieces of fewer
            // than six samples matter most: their history must join older inputs with the new
            // ones.
            groupsPerPiece = groupsPerPiece % 7 + 2;
        }
        for (int i = 0; i < outputs; ++i)
            ASSERT_TRUE(SameBits(pieces[i], expected[i])) << "output " << i;

        Resampler adding(1);
        adding.setRatio(r.in, r.out, false);
        adding.reset();
        std::vector<float> sum(outputs);
        // Steps of 0.125 are exact in float at this size, so the check below can compute the same
        // starting value again and add the expected output with the same single rounding.
        for (int i = 0; i < outputs; ++i)
            sum[i] = 0.125f * i - 3.0f;
        Convert(adding, 0, a, sum.data());
        for (int i = 0; i < outputs; ++i)
            ASSERT_TRUE(SameBits(sum[i], (0.125f * i - 3.0f) + expected[i])) << "output " << i;
    }
}

// On a ramp (x[n] = n) each output stands where its filter is centred: at a fixed position per
// output of a group, counted in inputs from the group's first.
TEST(Resampler, EachOutputStandsAtItsPositionOnARamp) {
    struct Positions {
        Ratio ratio;
        // One position per output of the group; negative ones lie before the group's first input.
        std::vector<double> at;
    };
    const Positions table[] = {
        {{1, 1}, {0}},
        {{2, 1}, {0}},
        {{3, 1}, {0.5}},
        {{4, 1}, {0}},
        {{1, 2}, {-3, -3}},
        {{1, 3}, {-0.75, -0.5, -0.25}},
        {{1, 4}, {-0.899, -0.6612, -0.3388, -0.101}},
        {{3, 2}, {-0.5, 1}},
        {{2, 3}, {-0.5, 0.25, 0.75}},
        {{3, 4}, {-1.75, -1, -0.25, 0.5}},
        {{4, 3}, {-5.0 / 3, -1.0 / 3, 1}},
    };
    std::vector<float> ramp(48);
    for (int i = 0; i < 48; ++i)
        ramp[i] = static_cast<float>(i);
    for (const Positions& p : table) {
        const Ratio r = p.ratio;
        SCOPED_TRACE(::testing::Message() << r.in << ":" << r.out);
        Resampler bank(1);
        bank.setRatio(r.in, r.out, true);
        bank.reset();
        std::vector<float> y(48 * 4);
        Convert(bank, 0, ramp, y.data());
        // Starts at a group whose x[-6] already lies on the ramp, not in the silence before it.
        // For 3:4 this is group 3 with x[0] = 9, whose outputs should be near 7.25, 8, 8.75 and
        // 9.5. The tolerance covers weights rounded to four digits, whose sum can be 0.9999 or
        // 1.0001.
        for (int g = 6 / r.in + 1; g < 48 / r.in; ++g)
            for (int k = 0; k < r.out; ++k)
                EXPECT_NEAR(y[g * r.out + k], g * r.in + p.at[k], 0.02) << "group " << g << " output " << k;
    }
}

// A 1 kHz sine at 44.1 kHz through 2:1 and 1:2 in blocks of 300, written as raw floats for the
// numpy check that runs after this program (testdata/check_resampler_snr.py).
TEST(Resampler, WritesTheSineRendersForTheNoiseCheck) {
    const char* folder = std::getenv("TESSORN_DSP_RENDERS");
    if (!folder) GTEST_SKIP() << "TESSORN_DSP_RENDERS is not set (run through ctest)";
    std::filesystem::create_directories(folder);
    // 44100 is 147 blocks of 300, so the last block is full too, and 300 is even, as 2:1 needs.
    constexpr int kRate = 44100, kBlock = 300;
    std::vector<float> sine(kRate);
    for (int i = 0; i < kRate; ++i)
        sine[i] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 1000.0 * i / kRate));
    for (const Ratio& r : {Ratio{2, 1}, Ratio{1, 2}}) {
        Resampler bank(1);
        bank.setRatio(r.in, r.out, true);
        bank.reset();
        std::vector<float> out(kRate * r.out / r.in);
        // The same bank converts all the blocks without a reset between them, so the render also
        // runs across block borders as a stream would.
        for (int at = 0; at < kRate; at += kBlock) {
            const std::vector<float> block(sine.begin() + at, sine.begin() + at + kBlock);
            Convert(bank, 0, block, out.data() + at * r.out / r.in);
        }
        const std::string path =
            std::string(folder) + "/sine_" + std::to_string(r.in) + "to" + std::to_string(r.out) + ".f32";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        EXPECT_EQ(std::fwrite(out.data(), sizeof(float), out.size(), f), out.size());
        // Buffered data may reach the disk only at the close, so a failed write can first show
        // here.
        EXPECT_EQ(std::fclose(f), 0);
    }
}

} // namespace
