// Throughput of the typed binary stream for 16-bit sample arrays (the load and save path of WAV
// and AIFF data), little-endian and big-endian, over a block of memory and over a file in the
// folder of temporary files. Run by hand: base_bench [megabytes per pass, default 64].
#include "TInOut.h"

#include "Files/FileManager_GP.h"
#include "Files/FileTypeManager_GP.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Samples handed to the stream per call, as a loader of audio data reads them.
constexpr int32_t kChunkSamples = 64 * 1024;
// The fastest of the repeats is reported, since other work on the machine can only make a pass
// slower.
constexpr int kRepeats = 5;

volatile int64_t gSink = 0; // keeps the read results alive

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

void Report(const char* storage, const char* what, int order, int64_t bytes, double best) {
    // A megabyte is 1,000,000 bytes here: 64,000,000 bytes in 0.02 s print as 3200.0 MB/s.
    std::printf("%-7s %-5s %-13s %9.1f MB/s\n", storage, what, order == 0 ? "little-endian" : "big-endian",
                static_cast<double>(bytes) / best / 1e6);
}

// Writes total samples in calls of perCall samples; answers the seconds taken.
double WriteSamples(TInOut& s, const std::vector<int16_t>& data, int64_t total, int32_t perCall) {
    const Clock::time_point start = Clock::now();
    // The last call takes what is left: a total of 150000 with 65536 per call gives calls of
    // 65536, 65536 and 18928 samples. The same array is sent again in each call, so it must hold
    // perCall samples.
    for (int64_t done = 0; done < total; done += perCall)
        s.WriteShorts(data.data(), static_cast<int32_t>(std::min<int64_t>(perCall, total - done)));
    return Seconds(start);
}

// Reads total samples over the same array again and again and answers the seconds taken. The array
// must hold perCall samples and ends up with data from the stream.
double ReadSamples(TInOut& s, std::vector<int16_t>& data, int64_t total, int32_t perCall) {
    const Clock::time_point start = Clock::now();
    int64_t sum = 0;
    for (int64_t done = 0; done < total; done += perCall) {
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(perCall, total - done));
        sum += s.ReadShorts(data.data(), n);
        // The loop runs only while samples are left, so n is at least 1 and the index is valid.
        // Using a sample as well as the count makes the sum depend on the data read.
        sum += data[static_cast<size_t>(n) - 1];
    }
    gSink = gSink + sum;
    return Seconds(start);
}

// One memory block for all passes (its pages are touched once, before the clock runs).
void BenchMemory(int64_t samples, int32_t perCall, const char* label) {
    const int64_t bytes = samples * 2;
    std::vector<int16_t> data(static_cast<size_t>(perCall));
    // The cast keeps the low 16 bits, which spreads the values over the whole range: i = 9 gives
    // 71271, stored as 5735.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<int16_t>(i * 7919);
    MemoryFile m;
    // The block size is passed as an int, so a pass has to stay below 2^31 bytes.
    if (!m.create(QX::GP::kModeReadWrite, static_cast<int>(bytes), 0)) throw std::runtime_error("no memory");
    WriteSamples(m, data, samples, perCall);
    for (int order : {0, 1}) {
        m.SetByteOrder(order);
        double bestWrite = 1e30, bestRead = 1e30;
        for (int r = 0; r < kRepeats; ++r) {
            // A pass leaves the position at the end of the block. Without going back to the start,
            // the next write would find no room and the next read no data.
            m.setPosition(0, QX::GP::kSeekStart);
            bestWrite = std::min(bestWrite, WriteSamples(m, data, samples, perCall));
            m.setPosition(0, QX::GP::kSeekStart);
            bestRead = std::min(bestRead, ReadSamples(m, data, samples, perCall));
            if (m.IsFailed()) throw std::runtime_error("memory stream failed");
        }
        Report(label, "write", order, bytes, bestWrite);
        Report(label, "read", order, bytes, bestRead);
    }
}

// Times whole saves and loads of one temporary file. Opening is outside the clock in both
// directions, and the file is written anew for each repeat before it is read.
void BenchFile(int64_t samples) {
    const int64_t bytes = samples * 2;
    std::vector<int16_t> data(kChunkSamples);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<int16_t>(i * 7919);
    QX::GP::FileName name;
    if (!QX::GP::FileManager::getTempDirectory(name))
        throw std::runtime_error("no folder of temporary files");
    name.setFileName("tessorn_stream_bench.wav");
    name.setFileType(QX::GP::FileTypeManager::getStandardType(QX::GP::kStandardTypeWav));
    for (int order : {0, 1}) {
        double bestWrite = 1e30, bestRead = 1e30;
        for (int r = 0; r < kRepeats; ++r) {
            {
                TFile out;
                out.OpenForWriting(name);
                out.SetByteOrder(order);
                const Clock::time_point start = Clock::now();
                WriteSamples(out, data, samples, kChunkSamples);
                // Close comes before the clock is read, so that bytes the runtime still held back
                // count as part of the save; it also completes the file for the reader below.
                out.Close();
                bestWrite = std::min(bestWrite, Seconds(start));
            }
            TFile in;
            in.OpenForReading(name);
            // Each TFile starts little-endian, so the order must be set on the reader as well as
            // on the writer.
            in.SetByteOrder(order);
            bestRead = std::min(bestRead, ReadSamples(in, data, samples, kChunkSamples));
            if (in.IsFailed()) throw std::runtime_error("file stream failed");
        }
        Report("file", "write", order, bytes, bestWrite);
        Report("file", "read", order, bytes, bestRead);
    }
    QX::GP::FileManager::remove(name);
}

} // namespace

int main(int argc, char** argv) {
    // Text that is not a number gives 0 from atoi and is raised to 1, so a pass has samples to
    // move.
    const int megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 64;
    // Two bytes a sample: 64 megabytes are 32,000,000 samples. The cast comes first so that the
    // product is computed in 64 bits.
    const int64_t samples = static_cast<int64_t>(megabytes) * 1000 * 1000 / 2;
    QX::GP::FileTypeManager::init();
    std::printf(
        "16-bit arrays, %d MB per pass, best of %d. memory: %d samples per call; whole: the pass in one "
        "call; file: %d samples per call, close included in the write\n",
        megabytes, kRepeats, kChunkSamples, kChunkSamples);
    try {
        BenchMemory(samples, kChunkSamples, "memory");
        // With perCall equal to the total, the loops make a single call and the sample array is as
        // large as the block, which shows the cost of converting one large array.
        BenchMemory(samples, static_cast<int32_t>(samples), "whole");
        BenchFile(samples);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    QX::GP::FileTypeManager::exit();
    return 0;
}
