// akai_bench: how long the Akai library takes to list a large medium (32 partitions of 128 volumes,
// every directory read) and how fast it reads sample data, on images in memory. Run by hand; the
// figures are printed, not checked.
#include "AkaiImageBuilder_test.h"
#include "AkaiLibraryInterface.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace akai_test;

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

constexpr int kPartitions = 32;
constexpr int kVolumes = 128;
constexpr uint16_t kPartitionBlocks = 3 + kVolumes + 1;

std::vector<uint8_t> LargeMedium() {
    ImageBuilder b;
    b.Signature();
    b.PartitionTable(std::vector<uint16_t>(kPartitions, kPartitionBlocks));
    for (int p = 0; p < kPartitions; ++p) {
        const uint32_t start = uint32_t(p) * kPartitionBlocks;
        for (int v = 0; v < kVolumes; ++v) {
            b.VolumeEntry(start, v, "VOLUME " + std::to_string(v), uint16_t(3 + v));
            for (int f = 0; f < 20; ++f) {
                b.DirectoryEntry(start + 3 + uint32_t(v), f, "FILE " + std::to_string(f),
                                 f % 4 == 0 ? 'p' : 's', 20000, 2);
            }
        }
    }
    return b.Finish(kPartitions * kPartitionBlocks);
}

double ListMedium(const std::vector<uint8_t>& image, int& files) {
    ALSession session(image);
    const Clock::time_point start = Clock::now();
    int partitions = 0;
    ALGetNumPartitions(&partitions);
    files = 0;
    for (int p = 0; p < partitions; ++p) {
        int volumes = 0;
        ALGetNumVolumes(p, &volumes);
        for (int v = 0; v < volumes; ++v) {
            ALVolumeInfo info = {};
            ALGetVolume(p, v, &info);
            files += info.samples + info.programs;
        }
    }
    return Milliseconds(Clock::now() - start);
}

} // namespace

int main() {
    const std::vector<uint8_t> large = LargeMedium();
    double best = 1e9;
    int files = 0;
    for (int round = 0; round < 5; ++round) {
        best = std::min(best, ListMedium(large, files));
    }
    std::printf("directories: %d partitions x %d volumes (%d files) listed in %.1f ms\n", kPartitions,
                kVolumes, files, best);

    SampleSpec spec;
    spec.name = "LONG";
    spec.words = Ramp((0xFFFFFF - 150) / 2, 1);
    const std::vector<uint8_t> medium = OneVolume({{"LONG", 's', SampleFile(spec), 10}}, 2100);
    ALSession session(medium);
    const ALVolumeInfo volume = ALSession::Volume();
    ALSampleInfo info = {};
    if (ALGetSample(&volume, "LONG", &info) != kALOk) {
        std::printf("sample not found\n");
        return 1;
    }
    const double megabytes = double(info.length) * 2 / 1e6;
    // Handed over, a fresh buffer for every load, as the import takes it; then left with the library,
    // whose buffer the next load reuses. The median of the rounds.
    for (const bool take : {true, false}) {
        std::vector<double> times;
        for (int round = 0; round < 11; ++round) {
            int16_t* data = nullptr;
            const Clock::time_point start = Clock::now();
            const int code = ALLoadSample(&info, &data, take);
            const double ms = Milliseconds(Clock::now() - start);
            if (code != kALOk) {
                std::printf("load failed: %d\n", code);
                return 1;
            }
            if (take) {
                ALFreeSampleData(data);
            }
            times.push_back(ms);
        }
        std::nth_element(times.begin(), times.begin() + 5, times.end());
        const double median = times[5];
        std::printf("sample data%s: %.1f MB in %.1f ms, %.0f MB/s\n", take ? " handed over" : " kept",
                    megabytes, median, megabytes / (median / 1000));
    }

    // Of that, the blocks read from the device (here: copied from the image) alone.
    AkaiLibrary library(std::make_unique<AkaiImageTransport>(medium), SIZE_MAX);
    library.Reader().ScanDrives();
    library.Reader().SelectDrive(0);
    double reading = 1e9;
    for (int round = 0; round < 10; ++round) {
        const Clock::time_point start = Clock::now();
        library.BlockReader().ReadBlocks(10, 2048);
        reading = std::min(reading, Milliseconds(Clock::now() - start));
    }
    std::printf("  of which reading the blocks: %.1f ms\n", reading);
    return 0;
}
