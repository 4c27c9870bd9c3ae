// Loading speed of a 60 s stereo 16-bit WAV file that the system holds in memory (written once,
// then read from its page cache): the opener, the header and Load into float channels, the way
// the sample loaders use them.
#include "AudioFileInterface.h"
#include "TAudioBuf.h"
#include "TFileName.h"

#include "Files/FileTypeManager_GP.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

QX::GP::FileName NameOf(const std::string& path) {
    TFileName name;
    name.SetPath(TStr(path.c_str()));
    return name.GetFileName();
}

} // namespace

int RunWavLoadBench() {
    constexpr int repeats = 20;
    QX::GP::FileTypeManager::init();
    std::filesystem::path folder = std::filesystem::temp_directory_path();
#if !defined(_WIN32)
    if (std::filesystem::is_directory("/dev/shm")) folder = "/dev/shm";
#endif
    const std::string path = (folder / "toolslib_bench_60s.wav").string();
    const int32_t rate = 44100, frames = 60 * rate;

    EPtr<IAudioBuf> source(TAudioBuf::Create(1, 0, 32, 2, rate, frames, 0));
    for (int32_t f = 0; f < frames; ++f) {
        // The product is taken in 64 bits because 7919 times the last frame, 2645999, is about
        // 2.1e10, beyond an int32_t. The samples run from -1.0 to 0.9999: frame 3 gives 23757,
        // 3757 after the remainder, and so -0.6243.
        source->SetSample(f, static_cast<float>((int64_t{f} * 7919) % 20000 - 10000) / 10000.0f, 0);
        source->SetSample(f, static_cast<float>((int64_t{f} * 104729) % 20000 - 10000) / 10000.0f, 1);
    }
    {
        // The scope destroys the writer before the file's size is taken and the reads begin.
        EPtr<IAudioFile> file(OpenAudioFileForWriting(NameOf(path), 0, 1, 16, 2, rate, 1024, frames, 0, 0, 1,
                                                      0, frames, 60, nullptr, 0));
        file->Cancel();
        file->Save(*source);
        file->Close();
    }
    const double megabytes = static_cast<double>(std::filesystem::file_size(path)) / 1e6;

    EPtr<IAudioBuf> destination(TAudioBuf::Create(1, 0, 32, 2, rate, frames, 2));
    double best = 1e30;
    for (int r = 0; r < repeats; ++r) {
        // The clock starts before the opener and stops after Load, so reading the header is timed
        // as well. The file object is destroyed at the end of the pass, after the stop.
        const auto start = std::chrono::steady_clock::now();
        EPtr<IAudioFile> file(OpenAudioFileForReading(NameOf(path), 262144, 0));
        file->Cancel();
        const int32_t loaded = file->Load(*destination);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (loaded != frames) {
            std::printf("loaded %d of %d frames\n", loaded, frames);
            return 1;
        }
        // The fastest pass counts, since other work on the machine can only slow a pass down.
        if (seconds < best) best = seconds;
    }
    std::filesystem::remove(path);
    QX::GP::FileTypeManager::exit();
    // About 10.6 MB: 2646000 frames of 4 bytes and the header. A best time of 0.005 s would print
    // as 5.0 ms and about 2117 MB/s.
    std::printf("60 s stereo 16-bit WAV (%.1f MB) into float channels: %.1f ms, %.0f MB/s (best of %d)\n",
                megabytes, best * 1e3, megabytes / best, repeats);
    return 0;
}
