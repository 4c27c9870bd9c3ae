// Disk streams under jobs that come while the audio thread copies: one stream plays a looping file
// that the main thread rewinds, repositions, closes and opens again; another records while the
// main thread starts and ends recordings. The sanitizers of the build (ThreadSanitizer in its own
// configuration) watch the rings, the job queue and the job handover.
#include "THDStreamingImpl.h"

#include "DiskStreamFileTypes_test.h"

#include "TFileName.h"
#include "TStr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kJobRounds = 300;
constexpr int32_t kRaceFileFrames = 30000;

QX::GP::FileName RaceNameOf(const std::filesystem::path& path) {
    TFileName name;
    name.SetPath(TStr(path.string().c_str()));
    return name.GetFileName();
}

struct StreamDestroyer {
    void operator()(THDStreaming* stream) const { stream->Destroy(); }
};

// A sample that a stream of the ramp file may hand out at whole positions: a ramp value or the
// silence of a busy or underrun block.
bool IsRaceRampValue(float sample) {
    const float k = sample * 32768.0f;
    return k == std::floor(k) && k >= -2000.0f && k < 2000.0f;
}

} // namespace

TEST(StreamRace, JobsWhileTheAudioThreadPlaysAndRecords) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::filesystem::path ramp = folder / "tessorn-stream-race-ramp.wav";
    const std::filesystem::path take = folder / "tessorn-stream-race-take.wav";
    std::unique_ptr<THDStreaming, StreamDestroyer> player(MakeStreaming());
    std::unique_ptr<THDStreaming, StreamDestroyer> recorder(MakeStreaming());
    ASSERT_TRUE(player && recorder);
    {
        // The file the player plays, written by the recorder.
        recorder->BeginRecording(RaceNameOf(ramp), 16, 1, 44100, true);
        std::vector<float> samples(kRaceFileFrames);
        for (int32_t i = 0; i < kRaceFileFrames; ++i)
            samples[static_cast<std::size_t>(i)] = static_cast<float>(i % 4000 - 2000) / 32768.0f;
        recorder->WriteFrames(kRaceFileFrames, samples.data(), nullptr, 0);
        recorder->EndRecording(true);
    }
    player->BeginPlayback(RaceNameOf(ramp), 2, true, true);
    ASSERT_EQ(player->GetNumFrames(), kRaceFileFrames);

    std::atomic<bool> stop{false};
    std::atomic<int64_t> odd{0};
    std::thread audio([&] {
        double position = 0.0;
        float in[64];
        for (int k = 0; k < 64; ++k)
            in[k] = 0.001f * static_cast<float>(k);
        while (!stop.load(std::memory_order_acquire)) {
            for (int k = 0; k < 64; ++k) {
                float left = 0.0f, right = 0.0f;
                if (player->NextPlaybackSample(left, position, 0)) {
                    double q = position;
                    player->NextPlaybackSample(right, q, 1);
                    if (!IsRaceRampValue(left) || !IsRaceRampValue(right)) odd.fetch_add(1);
                    position += 1.0;
                } else {
                    position = 0.0;
                }
            }
            recorder->WriteFrames(64, in, in, 0);
            std::this_thread::yield();
        }
    });
    for (int round = 0; round < kJobRounds; ++round) {
        switch (round % 6) {
        case 0:
            player->Stop(round % 12 == 0);
            break;
        case 1:
            player->SetStartFrame((round * 7919) % kRaceFileFrames);
            player->SetLoop(round % 4 != 1);
            break;
        case 2:
            player->Close(false);
            player->BeginPlayback(RaceNameOf(ramp), 2, true, round % 4 == 2);
            break;
        case 3:
            recorder->BeginRecording(RaceNameOf(take), 16, 2, 44100, round % 4 == 3);
            break;
        case 4:
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            break;
        default:
            recorder->EndRecording(round % 4 == 1);
            break;
        }
    }
    player->Close(true);
    recorder->Close(true);
    stop.store(true, std::memory_order_release);
    audio.join();
    EXPECT_EQ(odd.load(), 0);
    EXPECT_EQ(player->GetMode(), THDStreaming::kModeIdle);
    EXPECT_EQ(recorder->GetMode(), THDStreaming::kModeIdle);
    player.reset();
    recorder.reset();
    std::filesystem::remove(ramp);
    std::filesystem::remove(take);
}
