// Disk streaming: playback of sox-made files through the read-ahead ring, at ratio 1.0 and 0.5,
// with and without loop, the busy and underrun cases, and recordings through the write-behind
// ring (from float arrays and from a float buffer, in 8-bit, 16-bit WAV and AIFF) read back by
// our reader (and by sox and soundfile in the render check).
#include "THDStreamingImpl.h"

#include "DiskStreamFileTypes_test.h"

#include "TestFileName_test.h"
#include "AudioFileInterface.h"
#include "MessageRecorder.h"
#include "TFileName.h"
#include "TFloatBuf.h"
#include "TStr.h"

#include "Threading/Thread_GP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kRampFrames = 100003;

// The program's name of a host path (the file type follows the extension).
std::string Fixture(const char* file) {
    const char* folder = std::getenv("TESSORN_DISK_STREAM_FIXTURES");
    return folder != nullptr ? std::string(folder) + "/" + file : std::string();
}

// The ramp that the fixture script writes, over 32768.
float RampSample(int64_t frame, int channel) {
    const int64_t value = channel == 0 ? (frame % 30011) - 15000 : 15000 - (frame % 29989);
    return static_cast<float>(value) / 32768.0f;
}

// A 16-bit sample of a file read back with our reader, as the integer stored.
int32_t StoredSample(IAudioFile& file, int32_t frame, int32_t channel) {
    int16_t value;
    std::memcpy(&value, file.GetSampleAddress(frame, channel), sizeof value);
    return value;
}

struct StreamDeleter {
    void operator()(THDStreamingImpl* stream) const { delete stream; }
};
using Stream = std::unique_ptr<THDStreamingImpl, StreamDeleter>;

Stream MakeStream() {
    THDStreaming* made = MakeStreaming();
    auto* stream = dynamic_cast<THDStreamingImpl*>(made);
    EXPECT_NE(stream, nullptr);
    return Stream(stream);
}

// Waits (at most ten seconds) until the streaming thread ran every posted job.
void WaitIdle(const THDStreaming& stream) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (stream.IsBusy() && std::chrono::steady_clock::now() < until)
        QX::GP::sleep(1);
    ASSERT_FALSE(stream.IsBusy());
}

// Plays frames [from, to) at the ratio as a deck does: both channels of a frame, then the step.
// Counts the frames at which a sample differed from the ramp.
struct PlayResult {
    int32_t mismatches = 0;
    double firstBad = -1.0;
    bool stopped = false;
};

PlayResult PlayRamp(THDStreaming& stream, double& position, double ratio, int32_t outputFrames, bool paced) {
    PlayResult result;
    for (int32_t k = 0; k < outputFrames; ++k) {
        const double p = position;
        float left = -9.0f, right = -9.0f;
        if (!stream.NextPlaybackSample(left, position, 0)) {
            result.stopped = true;
            return result;
        }
        double q = position;
        EXPECT_TRUE(stream.NextPlaybackSample(right, q, 1));
        // The expected sample between the two frames around the position in the file (the
        // position itself comes back below the frame count with the block after the wrap).
        const double at = position;
        const float frac = static_cast<float>(at - std::floor(at));
        const int64_t i = static_cast<int64_t>(at) % kRampFrames;
        const int64_t next = (i + 1) % kRampFrames;
        bool bad = false;
        for (int c = 0; c < 2; ++c) {
            const float a = RampSample(i, c);
            const float want = a + frac * (RampSample(next, c) - a);
            bad = bad || std::abs((c == 0 ? left : right) - want) > 1e-6f;
        }
        if (bad) {
            if (result.mismatches == 0) result.firstBad = p;
            ++result.mismatches;
        }
        position += ratio;
        // Paced at about 20 times real time, as a device (much slower) would.
        if (paced && k % 1024 == 0) QX::GP::sleep(1);
    }
    return result;
}

} // namespace

TEST(HDStreaming, PlaysSoxFilesLongerThanItsRingAtRatiosOneAndHalf) {
    if (Fixture("x").empty())
        GTEST_SKIP() << "TESSORN_DISK_STREAM_FIXTURES is not set (the ctest fixture runs sox)";
    struct Case {
        const char* file;
        double ratio;
        int32_t frames;
    };
    // The whole file at 1.0 (its tail is no multiple of a block), and half speed over a part.
    const Case cases[] = {
        {"stream_ramp.wav", 1.0, kRampFrames},
        {"stream_ramp.aif", 1.0, kRampFrames},
        {"stream_ramp.wav", 0.5, 2 * 40000},
        {"stream_ramp.aif", 0.5, 2 * 40000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.ratio));
        Stream stream = MakeStream();
        stream->BeginPlayback(TestFileName(Fixture(c.file)), 2, false, true);
        ASSERT_EQ(stream->GetMode(), THDStreaming::kModePlayback);
        EXPECT_EQ(stream->GetNumFrames(), kRampFrames);
        EXPECT_EQ(stream->GetSampleRate(), 48000.0);
        double position = 0.0;
        const PlayResult r = PlayRamp(*stream, position, c.ratio, c.frames, true);
        EXPECT_FALSE(r.stopped);
        EXPECT_EQ(r.mismatches, 0) << "first at " << r.firstBad;
        EXPECT_EQ(stream->GetUnderruns(), 0);
        if (c.ratio == 1.0) {
            // Without loop the request at the frame count has no sample.
            float sample = 5.0f;
            EXPECT_EQ(position, double{kRampFrames});
            EXPECT_FALSE(stream->NextPlaybackSample(sample, position, 0));
            EXPECT_EQ(sample, 0.0f);
        }
    }
}

TEST(HDStreaming, HalfSpeedGivesTheMeanOfNeighboursEverySecondSample) {
    if (Fixture("x").empty())
        GTEST_SKIP() << "TESSORN_DISK_STREAM_FIXTURES is not set (the ctest fixture runs sox)";
    Stream stream = MakeStream();
    stream->BeginPlayback(TestFileName(Fixture("stream_ramp.wav")), 2, false, true);
    double position = 0.0;
    for (int k = 0; k < 1000; ++k) {
        float s = 0.0f;
        ASSERT_TRUE(stream->NextPlaybackSample(s, position, 0));
        const int64_t i = k / 2;
        const float want = k % 2 == 0 ? RampSample(i, 0) : 0.5f * (RampSample(i, 0) + RampSample(i + 1, 0));
        ASSERT_EQ(s, want) << "output frame " << k;
        position += 0.5;
    }
}

TEST(HDStreaming, LoopWrapsThePositionAndTheSamples) {
    if (Fixture("x").empty())
        GTEST_SKIP() << "TESSORN_DISK_STREAM_FIXTURES is not set (the ctest fixture runs sox)";
    Stream stream = MakeStream();
    stream->BeginPlayback(TestFileName(Fixture("stream_ramp.wav")), 2, true, true);
    double position = 0.0;
    // Twice round the file and a little more: every sample is the ramp at the position mod the
    // frame count, and the position comes back below the frame count.
    const PlayResult r = PlayRamp(*stream, position, 1.0, 2 * kRampFrames + 5000, true);
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(r.mismatches, 0) << "first at " << r.firstBad;
    EXPECT_LT(position, double{kRampFrames});
    EXPECT_GE(position, 4000.0);
}

TEST(HDStreaming, FirstSampleAfterAPlaybackJobIsFrameZeroOrTheStartFrame) {
    if (Fixture("x").empty())
        GTEST_SKIP() << "TESSORN_DISK_STREAM_FIXTURES is not set (the ctest fixture runs sox)";
    for (int32_t start : {0, 5, 77777}) {
        SCOPED_TRACE(start);
        Stream stream = MakeStream();
        stream->SetStartFrame(start);
        stream->BeginPlayback(TestFileName(Fixture("stream_ramp.wav")), 2, false, true);
        double position = start;
        float left = 0.0f, right = 0.0f;
        ASSERT_TRUE(stream->NextPlaybackSample(left, position, 0));
        ASSERT_TRUE(stream->NextPlaybackSample(right, position, 1));
        EXPECT_EQ(left, RampSample(start, 0));
        EXPECT_EQ(right, RampSample(start, 1));
        EXPECT_EQ(stream->GetPosition(), start);
    }
}

TEST(HDStreaming, ShortMonoFileGivesBothChannelsAndEndsAtItsLastFrame) {
    if (Fixture("x").empty())
        GTEST_SKIP() << "TESSORN_DISK_STREAM_FIXTURES is not set (the ctest fixture runs sox)";
    Stream stream = MakeStream();
    stream->BeginPlayback(TestFileName(Fixture("stream_short.wav")), 2, false, true);
    ASSERT_EQ(stream->GetNumFrames(), 1000);
    double position = 0.0;
    for (int32_t k = 0; k < 1000; ++k) {
        float left = 0.0f, right = 0.0f;
        double q = position;
        ASSERT_TRUE(stream->NextPlaybackSample(left, position, 0));
        ASSERT_TRUE(stream->NextPlaybackSample(right, q, 1));
        const float want = static_cast<float>((k * 37) % 20000 - 10000) / 32768.0f;
        ASSERT_EQ(left, want) << k;
        ASSERT_EQ(right, want) << k;
        position += 1.0;
    }
    float sample = 1.0f;
    EXPECT_FALSE(stream->NextPlaybackSample(sample, position, 0));
    EXPECT_EQ(sample, 0.0f);
}

TEST(HDStreaming, TransferWhileBusyGivesSilenceAndThenARewind) {
    if (Fixture("x").empty())
        GTEST_SKIP() << "TESSORN_DISK_STREAM_FIXTURES is not set (the ctest fixture runs sox)";
    Stream stream = MakeStream();
    stream->SetStartFrame(100);
    stream->BeginPlayback(TestFileName(Fixture("stream_ramp.wav")), 2, false, true);
    double position = 100.0;
    PlayResult r = PlayRamp(*stream, position, 1.0, 1000, false);
    ASSERT_EQ(r.mismatches, 0);
    // A queued job the thread does not take yet: the stream is busy.
    stream->HoldJobs(true);
    stream->Close(false);
    EXPECT_TRUE(stream->IsBusy());
    // Within the current block samples still come; the next block cannot be had.
    float sample = 3.0f;
    position = 100.0 + 1000.0 + 500.0;
    EXPECT_FALSE(stream->NextPlaybackSample(sample, position, 0));
    EXPECT_EQ(sample, 0.0f);
    stream->HoldJobs(false);
    WaitIdle(*stream);
    // The queued close ran after the rewind: the stream is idle.
    EXPECT_EQ(stream->GetMode(), THDStreaming::kModeIdle);

    // Busy through a queued rewind only: after it the playback starts again at the start frame.
    stream->BeginPlayback(TestFileName(Fixture("stream_ramp.wav")), 2, false, true);
    position = 100.0;
    r = PlayRamp(*stream, position, 1.0, 3000, false);
    ASSERT_EQ(r.mismatches, 0);
    stream->HoldJobs(true);
    stream->Stop(false);
    position += 400.0;
    sample = 3.0f;
    EXPECT_FALSE(stream->NextPlaybackSample(sample, position, 0));
    EXPECT_EQ(sample, 0.0f);
    stream->HoldJobs(false);
    WaitIdle(*stream);
    position = 100.0;
    r = PlayRamp(*stream, position, 1.0, 500, false);
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(r.mismatches, 0) << "first at " << r.firstBad;
}

// A deck asks for a sample every frame, so while a job waits it finds the stream busy many times
// over, and every time it has the playback rewound: once the job ran, the stream is idle and plays
// again from the start frame.
TEST(HDStreaming, ManyRequestsWhileBusyEndInOneRewind) {
    if (Fixture("x").empty())
        GTEST_SKIP() << "TESSORN_DISK_STREAM_FIXTURES is not set (the ctest fixture runs sox)";
    Stream stream = MakeStream();
    stream->BeginPlayback(TestFileName(Fixture("stream_ramp.wav")), 2, false, true);
    double position = 0.0;
    PlayResult r = PlayRamp(*stream, position, 1.0, 1000, false);
    ASSERT_EQ(r.mismatches, 0);
    stream->HoldJobs(true);
    stream->Stop(false);
    for (int k = 0; k < 500; ++k) {
        float sample = 3.0f;
        double at = position + 400.0 + k;
        EXPECT_FALSE(stream->NextPlaybackSample(sample, at, k % 2));
        EXPECT_EQ(sample, 0.0f);
    }
    stream->HoldJobs(false);
    WaitIdle(*stream);
    position = 0.0;
    r = PlayRamp(*stream, position, 1.0, 500, false);
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(r.mismatches, 0) << "first at " << r.firstBad;
}

// A deck that keeps its position across a rewind is ahead of the stream's block by far: the
// samples stay among the block's frames (no extrapolation far beyond the file's values).
TEST(HDStreaming, PositionFarBeyondTheBlockGivesSamplesOfTheBlock) {
    if (Fixture("x").empty())
        GTEST_SKIP() << "TESSORN_DISK_STREAM_FIXTURES is not set (the ctest fixture runs sox)";
    Stream stream = MakeStream();
    stream->BeginPlayback(TestFileName(Fixture("stream_ramp.wav")), 2, true, true);
    double position = 0.0;
    ASSERT_EQ(PlayRamp(*stream, position, 1.0, 5000, false).mismatches, 0);
    stream->Stop(true);
    for (const double kept : {5000.0, 5000.25, 90000.5, std::nan("")}) {
        SCOPED_TRACE(kept);
        float sample = 9.0f;
        for (int32_t k = 0; k < 3; ++k) {
            position = kept + k;
            ASSERT_TRUE(stream->NextPlaybackSample(sample, position, 0));
            const int32_t start = stream->GetPosition();
            float low = 1.0f, high = -1.0f;
            for (int32_t i = 0; i <= THDStreaming::kBlockFrames; ++i) {
                low = std::min(low, RampSample(start + i, 0));
                high = std::max(high, RampSample(start + i, 0));
            }
            EXPECT_GE(sample, low) << k;
            EXPECT_LE(sample, high) << k;
        }
        stream->Stop(true);
    }
}

TEST(HDStreaming, UnderrunGivesSilenceAndKeepsTheStreamInStepWithThePosition) {
    if (Fixture("x").empty())
        GTEST_SKIP() << "TESSORN_DISK_STREAM_FIXTURES is not set (the ctest fixture runs sox)";
    Stream stream = MakeStream();
    stream->HoldReadAhead(true);
    stream->BeginPlayback(TestFileName(Fixture("stream_ramp.wav")), 2, false, true);
    double position = 0.0;
    // Nothing was read ahead: two blocks of silence, and the stream goes on.
    for (int32_t k = 0; k < 2 * THDStreaming::kBlockFrames; ++k) {
        float sample = 1.0f;
        ASSERT_TRUE(stream->NextPlaybackSample(sample, position, 0));
        ASSERT_EQ(sample, 0.0f) << k;
        position += 1.0;
    }
    EXPECT_EQ(stream->GetUnderruns(), 2);
    stream->HoldReadAhead(false);
    QX::GP::sleep(100);
    // Once the data comes, every frame after the silent block's last frame (the history frame of
    // the next block) is the file's frame at the position: the silent frames were skipped, not
    // delayed.
    const PlayResult r = PlayRamp(*stream, position, 1.0, 20000, true);
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(r.mismatches, 1);
    EXPECT_EQ(r.firstBad, 2.0 * THDStreaming::kBlockFrames);
}

TEST(HDStreaming, RecordingsKeepEveryFrameAndClipTheCallersSamples) {
    const char* renders = std::getenv("TESSORN_DISK_STREAM_RENDERS");
    const std::filesystem::path folder =
        renders != nullptr ? std::filesystem::path(renders) : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(folder);
    // Shorter than one write slot, the case of three blocks and a short one, and several slots.
    const int32_t lengths[] = {100, 3172, 3 * THDStreamingImpl::kRecordSlotFrames + 5};
    for (int32_t frames : lengths) {
        SCOPED_TRACE(frames);
        const std::filesystem::path file = folder / ("stream-record-" + std::to_string(frames) + ".wav");
        Stream stream = MakeStream();
        stream->BeginRecording(TestFileName(file.string()), 16, 2, 44100, true);
        ASSERT_EQ(stream->GetMode(), THDStreaming::kModeRecording);
        std::vector<float> left(static_cast<std::size_t>(frames)), right(left.size());
        for (int32_t i = 0; i < frames; ++i) {
            left[static_cast<std::size_t>(i)] = static_cast<float>(i % 1000) / 1000.0f - 0.5f;
            right[static_cast<std::size_t>(i)] = -left[static_cast<std::size_t>(i)];
        }
        left[0] = 1.5f;
        right[0] = -1.5f;
        // Written in pieces of 1024 frames and a rest, as blocks come.
        for (int32_t at = 0; at < frames; at += 1024)
            stream->WriteFrames(std::min(1024, frames - at), left.data(), right.data(), at);
        EXPECT_EQ(left[0], 0.999969482421875f);
        EXPECT_EQ(right[0], -0.999969482421875f);
        stream->EndRecording(true);
        EXPECT_EQ(stream->GetMode(), THDStreaming::kModeIdle);
        // The file is closed: no write state is left.
        EXPECT_EQ(stream->GetWriteState(), nullptr);

        EPtr<IAudioFile> read(OpenAudioFileForReading(TestFileName(file.string()), frames, 0));
        ASSERT_EQ(read->GetNumFileFrames(), frames);
        ASSERT_EQ(read->GetNumChannels(), 2);
        ASSERT_EQ(read->ReadFrames(0), frames);
        // 1.5 was limited to 32767/32768 and is stored as 32767.
        EXPECT_EQ(StoredSample(*read, 0, 0), 32767);
        EXPECT_EQ(StoredSample(*read, 0, 1), -32767);
        for (int32_t i = 1; i < frames; ++i) {
            const auto want = static_cast<int32_t>(left[static_cast<std::size_t>(i)] * 32768.0f);
            ASSERT_EQ(StoredSample(*read, i, 0), want) << i;
            ASSERT_EQ(StoredSample(*read, i, 1), -want) << i;
        }
    }
}

TEST(HDStreaming, RecordingLongerThanItsRingWhileTheThreadWritesBehind) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "tessorn-stream-long.wav";
    Stream stream = MakeStream();
    stream->BeginRecording(TestFileName(file.string()), 16, 1, 48000, true);
    constexpr int32_t kFrames = 300007;
    constexpr int32_t kPiece = 500;
    std::vector<float> piece(kPiece);
    int32_t written = 0;
    while (written < kFrames) {
        const int32_t n = std::min(kPiece, kFrames - written);
        for (int32_t i = 0; i < n; ++i)
            piece[static_cast<std::size_t>(i)] = static_cast<float>((written + i) % 4000 - 2000) / 32768.0f;
        stream->WriteFrames(n, piece.data(), nullptr, 0);
        written += n;
        // Faster than real time, but never more than half the ring ahead of the file.
        const TStreamCounters* state = stream->GetWriteState();
        ASSERT_NE(state, nullptr);
        // The file's frames grow in whole record blocks.
        const int32_t onFile = state->framesRecorded.load();
        ASSERT_EQ(onFile % THDStreamingImpl::kRecordSlotFrames, 0);
        while (written - state->framesRecorded.load() >
               THDStreamingImpl::kRecordSlots * THDStreamingImpl::kRecordSlotFrames / 2)
            QX::GP::sleep(1);
    }
    stream->EndRecording(true);
    EXPECT_EQ(stream->GetOverruns(), 0);
    EPtr<IAudioFile> read(OpenAudioFileForReading(TestFileName(file.string()), kFrames, 0));
    ASSERT_EQ(read->GetNumFileFrames(), kFrames);
    ASSERT_EQ(read->GetNumChannels(), 1);
    ASSERT_EQ(read->ReadFrames(0), kFrames);
    int32_t bad = 0;
    for (int32_t i = 0; i < kFrames; ++i)
        if (StoredSample(*read, i, 0) != i % 4000 - 2000) ++bad;
    EXPECT_EQ(bad, 0);
    read.Reset();
    std::filesystem::remove(file);
}

TEST(HDStreaming, OpeningFailuresAreShownAndLeaveTheStreamIdle) {
    Stream stream = MakeStream();
    const std::filesystem::path missing =
        std::filesystem::temp_directory_path() / "tessorn-no-such-stream.wav";
    stream->BeginPlayback(TestFileName(missing.string()), 2, false, true);
    // Shown on the posting thread, once the job ran.
    ASSERT_EQ(tessorn::testing::recordedMessages().size(), 1u);
    EXPECT_EQ(tessorn::testing::recordedMessages()[0].text.rfind(
                  "The file " + TestFileName(missing.string()).path() + " cannot be opened.\n", 0),
              0u);
    EXPECT_EQ(stream->GetMode(), THDStreaming::kModeIdle);
    EXPECT_FALSE(stream->HasFile());
    // A write while idle does nothing but the limiting.
    float left[2] = {2.0f, 0.25f};
    stream->WriteFrames(2, left, nullptr, 0);
    EXPECT_EQ(left[0], THDStreaming::kRecordLimit);
    EXPECT_EQ(left[1], 0.25f);
    EXPECT_EQ(stream->GetWriteState(), nullptr);
    float sample = 0.5f;
    double position = 0.0;
    EXPECT_FALSE(stream->NextPlaybackSample(sample, position, 0));
    EXPECT_EQ(sample, 0.5f);
}

// Recordings in other word formats than 16-bit WAV go through the file's own sample conversion:
// 8-bit WAV samples are stored unsigned, AIFF samples big-endian. Our reader (checked against sox
// files) reads them back as the integers the recorder stored.
TEST(HDStreaming, RecordingsIn8BitWavAnd16BitAiffReadBackAsWritten) {
    struct Case {
        const char* file;
        int32_t bits;
        int32_t channels;
    };
    const Case cases[] = {
        {"tessorn-stream-8bit.wav", 8, 1},
        {"tessorn-stream-16bit.aif", 16, 2},
    };
    constexpr int32_t kFrames = THDStreamingImpl::kRecordSlotFrames + 777;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::filesystem::path file = std::filesystem::temp_directory_path() / c.file;
        Stream stream = MakeStream();
        stream->BeginRecording(TestFileName(file.string()), c.bits, c.channels, 22050, true);
        ASSERT_EQ(stream->GetMode(), THDStreaming::kModeRecording);
        std::vector<float> left(kFrames), right(kFrames);
        for (int32_t i = 0; i < kFrames; ++i) {
            left[static_cast<std::size_t>(i)] = static_cast<float>(i % 200 - 100) / 128.0f;
            right[static_cast<std::size_t>(i)] = static_cast<float>(-(i % 50)) / 128.0f;
        }
        stream->WriteFrames(kFrames, left.data(), right.data(), 0);
        stream->EndRecording(true);
        ASSERT_EQ(stream->GetMode(), THDStreaming::kModeIdle);

        EPtr<IAudioFile> read(OpenAudioFileForReading(TestFileName(file.string()), kFrames, 0));
        ASSERT_EQ(read->GetNumFileFrames(), kFrames);
        ASSERT_EQ(read->GetNumChannels(), c.channels);
        ASSERT_EQ(read->GetBitsPerSample(), c.bits);
        ASSERT_EQ(read->GetSampleRate(), 22050);
        ASSERT_EQ(read->ReadFrames(0), kFrames);
        const int32_t scale = c.bits == 8 ? 1 : 256;
        for (int32_t i = 0; i < kFrames; ++i) {
            for (int32_t ch = 0; ch < c.channels; ++ch) {
                const int32_t want = (ch == 0 ? i % 200 - 100 : -(i % 50)) * scale;
                int32_t got = 0;
                if (c.bits == 8)
                    got = *static_cast<const signed char*>(read->GetSampleAddress(i, ch));
                else
                    got = StoredSample(*read, i, ch);
                ASSERT_EQ(got, want) << "frame " << i << " channel " << ch;
            }
        }
        read.Reset();
        std::filesystem::remove(file);
    }
}

// A tape deck's block: frames from a first frame of a float buffer; one channel is recorded on both
// channels of the file, and a count past the buffer's end stops at its end.
TEST(HDStreaming, WriteBufferRecordsTheBuffersFramesFromTheFirstOn) {
    struct Case {
        int32_t channels;
        int32_t first;
        int32_t count;
        int32_t recorded;
    };
    const Case cases[] = {
        {2, 0, 300, 300},
        {2, 100, 250, 250},
        {1, 50, 200, 200},
        {2, 400, 1000, 112},
    };
    constexpr int32_t kBufferFrames = 512;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.channels << " channels from " << c.first << " count " << c.count);
        TFloatBuf buffer(c.channels, c.channels, 44100, kBufferFrames);
        for (int32_t ch = 0; ch < c.channels; ++ch)
            for (int32_t i = 0; i < kBufferFrames; ++i)
                buffer.Channel(ch)[i] = static_cast<float>((ch == 0 ? i : -i) - 3) / 32768.0f;
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / "tessorn-stream-buffer.wav";
        Stream stream = MakeStream();
        stream->BeginRecording(TestFileName(file.string()), 16, 2, 44100, true);
        stream->WriteBuffer(c.count, buffer, c.first);
        stream->EndRecording(true);
        EPtr<IAudioFile> read(OpenAudioFileForReading(TestFileName(file.string()), kBufferFrames, 0));
        ASSERT_EQ(read->GetNumFileFrames(), c.recorded);
        ASSERT_EQ(read->ReadFrames(0), c.recorded);
        for (int32_t i = 0; i < c.recorded; ++i) {
            const int32_t frame = c.first + i;
            ASSERT_EQ(StoredSample(*read, i, 0), frame - 3) << i;
            ASSERT_EQ(StoredSample(*read, i, 1), c.channels == 2 ? -frame - 3 : frame - 3) << i;
        }
        read.Reset();
        std::filesystem::remove(file);
    }
}

// A looping playback begun at a start frame: the stream reads from there to the end, then from the
// file's first frame on, and a rewind returns to the start frame.
TEST(HDStreaming, LoopFromAStartFrameWrapsToFrameZeroAndRewindsToTheStartFrame) {
    if (Fixture("x").empty())
        GTEST_SKIP() << "TESSORN_DISK_STREAM_FIXTURES is not set (the ctest fixture runs sox)";
    constexpr int32_t kStart = kRampFrames - 7000;
    Stream stream = MakeStream();
    stream->SetStartFrame(kStart);
    stream->BeginPlayback(TestFileName(Fixture("stream_ramp.wav")), 2, true, true);
    double position = kStart;
    PlayResult r = PlayRamp(*stream, position, 1.0, 20000, false);
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(r.mismatches, 0) << "first at " << r.firstBad;
    EXPECT_EQ(position, 20000.0 - 7000.0);
    stream->Stop(true);
    position = kStart;
    r = PlayRamp(*stream, position, 1.0, 3000, false);
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(r.mismatches, 0) << "first at " << r.firstBad;
}
