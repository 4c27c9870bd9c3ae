/*
 * Runs signals through a small engine graph on the offline host and checks the floats the host
 * keeps and the bytes of the WAV file it writes. The tests follow one path: SetInput, then Render,
 * then Output or WriteWav, after which the file is read back whole and picked apart at fixed
 * offsets. The graph joins an input module straight to an output module, so expected samples
 * follow from the input and the master gain alone. Two further tests cover refused arguments and
 * paths that cannot be written.
 */
#include "OfflineEngineHost.h"

#include "AudioTestSupport_test.h"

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

// A file that cannot be opened gives an empty vector, which the callers' size assertions then
// catch.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian. The top byte is widened before its shift, since a byte of 0x80 or more moved up
// 24 bits does not fit a signed int. Nothing checks the range, so callers assert the size first.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// The cast brings back the sign: bytes 01 80 give 0x8001, which is -32767.
std::int16_t S16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::int16_t>(b[at] | (b[at + 1] << 8));
}

std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

// An engine that passes its input to both outputs unchanged.
struct PassThrough {
    Engine e{1, 2, 2};
    PassThrough() {
        TSModul* input = e.Add(MT_AudioIn);
        TSModul* output = e.Add(MT_AudioOut);
        // Both inputs of the output module point at the same buffer, so a signal on device channel
        // 0 comes out on both channels.
        output->mpMem->mppInputs[0] = input->mpMem->mpOut;
        output->mpMem->mppInputs[1] = input->mpMem->mpOut;
        e.audio->SetPlayerModule(input);
        e.audio->SetOutputModule(output);
        e.audio->SetMasterGain(1.0f);
    }
};

TEST(OfflineEngineHost, WritesInterleaved16BitPcmThroughTheWavWriter) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> signal = {0.0f, 0.5f, 1.5f, -2.0f, nan, 0.25f};
    PassThrough p;
    p.e.host->SetInput(0, signal);
    p.e.host->Render(static_cast<int>(signal.size()), 64);
    // The host keeps the float beyond full scale; limiting happens only on the way into the file.
    ASSERT_EQ(p.e.host->Output(0)[2], 1.5f);
    const std::string path = TempPath("tessorn_audio_test.wav");
    std::string error;
    ASSERT_TRUE(p.e.host->WriteWav(path, 48000, &error)) << error;
    const std::vector<std::uint8_t> b = ReadFile(path);
    // Removed before the assertions, so that a failing one leaves no file behind.
    std::remove(path.c_str());
    ASSERT_EQ(b.size(), 112u + 6 * 4);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    // The RIFF size leaves out its own 8-byte start: 136 bytes in all, less 8, is 128.
    EXPECT_EQ(U32(b, 4), 104u + 24u);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(U32(b, 16), 16u);
    EXPECT_EQ(S16(b, 20), 1); // PCM
    EXPECT_EQ(S16(b, 22), 2);
    EXPECT_EQ(U32(b, 24), 48000u);
    EXPECT_EQ(U32(b, 28), 48000u * 4);
    EXPECT_EQ(S16(b, 32), 4);
    EXPECT_EQ(S16(b, 34), 16);
    EXPECT_EQ(std::string(b.begin() + 104, b.begin() + 108), "data");
    EXPECT_EQ(U32(b, 108), 24u);
    // Float times 32767, truncated and saturated; NaN is silence.
    const std::int16_t expected[] = {0, 16383, 32767, -32767, 0, 8191};
    // A stereo frame takes 4 bytes, left sample first. For 0.5 the product is 16383.5, stored as
    // 16383.
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(S16(b, 112 + 4 * i), expected[i]) << i;
        EXPECT_EQ(S16(b, 112 + 4 * i + 2), expected[i]) << i;
    }
}

TEST(OfflineEngineHost, AFileThatCannotBeWrittenIsAnErrorAndNothingStays) {
    PassThrough p;
    p.e.host->SetInput(0, std::vector<float>(10, 0.0f));
    p.e.host->Render(10, 10);
    // The folder does not exist, so opening the file fails.
    const std::string path = TempPath("no such folder/x.wav");
    std::string error;
    EXPECT_FALSE(p.e.host->WriteWav(path, 44100, &error));
    EXPECT_NE(error.find("for writing!"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(path));
    error.clear();
    // A sample rate of 0 is refused with a message, and no file appears although the folder is
    // writable.
    EXPECT_FALSE(p.e.host->WriteWav(TempPath("x.wav"), 0, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(TempPath("x.wav")));
}

TEST(OfflineEngineHost, RendersThroughTheEngineIntoAWavFile) {
    Engine e(1, 2, 2);
    TSModul* input = e.Add(MT_AudioIn);
    TSModul* output = e.Add(MT_AudioOut);
    output->mpMem->mppInputs[0] = input->mpMem->mpOut;
    output->mpMem->mppInputs[1] = input->mpMem->mpOut;
    e.audio->SetPlayerModule(input);
    e.audio->SetOutputModule(output);
    e.audio->SetMasterGain(0.5f);
    std::vector<float> signal(1000);
    for (std::size_t i = 0; i < signal.size(); ++i)
        signal[i] = (i % 100) < 50 ? 0.5f : -0.5f;
    e.host->SetInput(0, signal);
    // The first two blocks cover 129 frames, which leaves 871 for the third, fewer than its listed
    // 999.
    const int blocks[] = {1, 128, 999};
    e.host->Render(1000, blocks);
    ASSERT_EQ(e.host->RenderedFrames(), 1000);
    EXPECT_EQ(e.host->Output(1)[10], 0.25f);
    EXPECT_EQ(e.host->Output(0)[60], -0.25f);

    const std::string path = TempPath("tessorn_offline_host.wav");
    ASSERT_TRUE(e.host->WriteWav(path, 44100));
    const std::vector<std::uint8_t> b = ReadFile(path);
    std::remove(path.c_str());
    ASSERT_EQ(b.size(), 112u + 1000 * 4);
    // 0.25 times 32767 is 8191.75. Truncation goes toward zero, so the negative half gives -8191
    // and not -8192.
    EXPECT_EQ(S16(b, 112 + 4 * 10), 8191);
    EXPECT_EQ(S16(b, 112 + 4 * 60 + 2), -8191);
}

TEST(OfflineEngineHost, ChannelCountsAndBlockSizesAreChecked) {
    Engine e;
    EXPECT_THROW(OfflineEngineHost(*e.audio, 17, 2), std::invalid_argument);
    // A block size must lie between 1 and kMaxBlock; both neighbours of that range are tried.
    EXPECT_THROW(e.host->Render(10, 0), std::invalid_argument);
    EXPECT_THROW(e.host->Render(10, OfflineEngineHost::kMaxBlock + 1), std::invalid_argument);
    EXPECT_THROW(e.host->SetInput(2, {}), std::out_of_range);
}

} // namespace
