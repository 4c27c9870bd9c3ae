// Cost of disk streaming: the audio thread's share per frame (both channels of a looping stereo
// file handed out at ratio 1.0, and two outputs recorded), and how fast the streaming thread
// reads (a rewind refills the whole read-ahead ring before it returns), as a multiple of real
// time at 44100 Hz. Run from the benchmark program's main.
#include "THDStreamingImpl.h"

#include "Files/FileName_GP.h"
#include "Files/FileTypeManager_GP.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The stream's name of a path of the machine the bench runs on, as that machine spells it (no
// rejoining of folder and name), typed as a WAV file.
QX::GP::FileName BenchNameOf(const std::filesystem::path& path) {
    QX::GP::FileName name(path.string());
    name.setFileType(QX::GP::FileTypeManager::findTypeByExtension("wav"));
    return name;
}

// A stream that has no file after its opening job: the bench says so and measures nothing.
bool Opened(const THDStreaming& stream, const char* what, const std::filesystem::path& path) {
    if (stream.HasFile()) return true;
    std::fprintf(stderr, "\nDisk streaming: the %s file %s cannot be opened; nothing measured.\n", what,
                 path.string().c_str());
    return false;
}

} // namespace

bool RunStreamingBench(std::chrono::milliseconds budget) {
    constexpr int32_t kFrames = 441000;
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::filesystem::path file = folder / "tessorn-stream-bench.wav";
    const std::filesystem::path take = folder / "tessorn-stream-bench-take.wav";
    // The files are made and opened as the type their names give, as in the program.
    const bool startedTypes = !QX::GP::FileTypeManager::isStarted() && QX::GP::FileTypeManager::init();
    THDStreaming* player = MakeStreaming();
    THDStreaming* recorder = MakeStreaming();
    const auto finish = [&](bool measured) {
        if (player != nullptr) player->Destroy();
        if (recorder != nullptr) recorder->Destroy();
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        std::filesystem::remove(take, ignored);
        if (startedTypes) QX::GP::FileTypeManager::exit();
        return measured;
    };
    if (player == nullptr || recorder == nullptr) {
        std::fprintf(stderr, "\nDisk streaming: no stream could be made; nothing measured.\n");
        return finish(false);
    }
    {
        std::vector<float> samples(kFrames);
        for (int32_t i = 0; i < kFrames; ++i)
            samples[static_cast<std::size_t>(i)] = static_cast<float>(i % 1000) / 2000.0f;
        recorder->BeginRecording(BenchNameOf(file), 16, 2, 44100, true);
        if (!Opened(*recorder, "played", file)) return finish(false);
        recorder->WriteFrames(kFrames, samples.data(), samples.data(), 0);
        recorder->EndRecording(true);
    }
    player->BeginPlayback(BenchNameOf(file), 2, true, true);
    if (!Opened(*player, "played", file)) return finish(false);
    recorder->BeginRecording(BenchNameOf(take), 16, 2, 44100, true);
    if (!Opened(*recorder, "recorded", take)) return finish(false);

    // The audio thread: 64-frame blocks, paced to about 20 times real time so that the read-ahead
    // keeps up as it would with a device; only the copying is timed.
    double position = 0.0;
    float left[64], right[64];
    double seconds = 0.0;
    std::int64_t frames = 0;
    const Clock::time_point end = Clock::now() + budget * 5;
    while (Clock::now() < end) {
        const Clock::time_point start = Clock::now();
        for (int k = 0; k < 64; ++k) {
            player->NextPlaybackSample(left[k], position, 0);
            double q = position;
            player->NextPlaybackSample(right[k], q, 1);
            position += 1.0;
        }
        recorder->WriteFrames(64, left, right, 0);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        frames += 64;
        if (frames % 1024 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::printf(
        "\nDisk streaming\n  audio thread, stereo playback and two recorded outputs: %.3f us per frame "
        "(%d underruns, %d overruns)\n",
        seconds * 1e6 / static_cast<double>(frames), player->GetUnderruns(), recorder->GetOverruns());
    recorder->EndRecording(true);

    // The streaming thread: each rewind reads the whole ring before it returns.
    const int32_t ring = THDStreamingImpl::kPlaySlots * THDStreamingImpl::kPlaySlotFrames;
    double best = 1e30;
    for (int repeat = 0; repeat < 20; ++repeat) {
        player->SetStartFrame((repeat * 97003) % (kFrames - ring));
        const Clock::time_point start = Clock::now();
        player->Stop(true);
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::printf("  streaming thread reads %d frames in %.3f ms: %.1f x real time at 44100 Hz\n", ring,
                best * 1e3, ring / 44100.0 / best);
    return finish(true);
}
