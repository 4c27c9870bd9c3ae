#include "OfflineEngineHost.h"

#include "AudioTestSupport_test.h"
#include "OfflineWavWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

using audiotest::Engine;

namespace {

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::int16_t S16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::int16_t>(b[at] | (b[at + 1] << 8));
}

std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

TEST(OfflineWavWriter, WritesInterleaved16BitPcmWithItsHeader) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> left = {0.0f, 0.5f, 1.5f, -2.0f, nan};
    const std::vector<float> right = {-0.5f, 0.25f, -1.0f, 0.999969482421875f, 1e-9f};
    const std::string path = TempPath("tessorn_audio_test.wav");
    std::string error;
    ASSERT_TRUE(WriteWav16(path, {left.data(), right.data()}, 5, 48000, &error)) << error;
    const std::vector<std::uint8_t> b = ReadFile(path);
    std::remove(path.c_str());
    ASSERT_EQ(b.size(), 44u + 5 * 4);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(U32(b, 4), 36u + 20u);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(U32(b, 16), 16u);
    EXPECT_EQ(S16(b, 20), 1); // PCM
    EXPECT_EQ(S16(b, 22), 2);
    EXPECT_EQ(U32(b, 24), 48000u);
    EXPECT_EQ(U32(b, 28), 48000u * 4);
    EXPECT_EQ(S16(b, 32), 4);
    EXPECT_EQ(S16(b, 34), 16);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(U32(b, 40), 20u);
    const std::int16_t expected[] = {0, -16384, 16384, 8192, 32767, -32768, -32768, 32767, 0, 0};
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(S16(b, 44 + 2 * i), expected[i]) << i;
}

TEST(OfflineWavWriter, AFileThatCannotBeWrittenIsAnErrorAndNothingStays) {
    const std::vector<float> samples(10, 0.0f);
    const std::string path = TempPath("no such folder/x.wav");
    std::string error;
    EXPECT_FALSE(WriteWav16(path, {samples.data()}, 10, 44100, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(WriteWav16(TempPath("x.wav"), {}, 10, 44100, &error));
    EXPECT_FALSE(WriteWav16(TempPath("x.wav"), {samples.data()}, 10, 0, &error));
}

TEST(OfflineEngineHost, RendersThroughTheEngineIntoAWavFile) {
    Engine e(1, 2, 2);
    TSModul* input = e.Add(MT_AudioIn);
    TSModul* output = e.Add(MT_AudioOut);
    output->mpMem->mppInputs[0] = input->mpMem->mpOutValues;
    output->mpMem->mppInputs[1] = input->mpMem->mpOutValues;
    e.audio->SetPlayerModule(input);
    e.audio->SetOutputModule(output);
    e.audio->SetMasterGain(0.5f);
    std::vector<float> signal(1000);
    for (std::size_t i = 0; i < signal.size(); ++i)
        signal[i] = (i % 100) < 50 ? 0.5f : -0.5f;
    e.host->SetInput(0, signal);
    const int blocks[] = {1, 128, 999};
    e.host->Render(1000, blocks);
    ASSERT_EQ(e.host->RenderedFrames(), 1000);
    EXPECT_EQ(e.host->Output(1)[10], 0.25f);
    EXPECT_EQ(e.host->Output(0)[60], -0.25f);

    const std::string path = TempPath("tessorn_offline_host.wav");
    ASSERT_TRUE(e.host->WriteWav(path, 44100));
    const std::vector<std::uint8_t> b = ReadFile(path);
    std::remove(path.c_str());
    ASSERT_EQ(b.size(), 44u + 1000 * 4);
    EXPECT_EQ(S16(b, 44 + 4 * 10), 8192);
    EXPECT_EQ(S16(b, 44 + 4 * 60 + 2), -8192);
}

TEST(OfflineEngineHost, ChannelCountsAndBlockSizesAreChecked) {
    Engine e;
    EXPECT_THROW(OfflineEngineHost(*e.audio, 17, 2), std::invalid_argument);
    EXPECT_THROW(e.host->Render(10, 0), std::invalid_argument);
    EXPECT_THROW(e.host->Render(10, OfflineEngineHost::kMaxBlock + 1), std::invalid_argument);
    EXPECT_THROW(e.host->SetInput(2, {}), std::out_of_range);
}

} // namespace
