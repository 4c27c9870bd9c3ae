// Time of one sample-map lookup (TAudioFileMap::FindEntry), as the sampling routines make it at
// every note-on: keys and velocities inside and outside 0 .. 127. Run by hand: samplemap_bench.
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"
#include "TInOut.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A map with one loaded sample, read the way an older sampler record holds it.
void FillMap(TAudioFileMap& map) {
    const int32_t head[1] = {60};
    float frames = 64.0f;
    const int32_t rate = 44100;
    std::vector<int16_t> samples(64, 1000);
    // Root key, frame count (a float), sample rate, samples.
    MemoryFile older;
    older.create(QX::GP::kModeReadWrite, 0, 256);
    older.WriteInts(head, 1);
    older.Write(&frames, 4);
    older.WriteInts(&rate, 1);
    older.WriteShorts(samples.data(), 64);
    older.setPosition(0, QX::GP::kSeekStart);
    map.ReadOlderMapFile(older, true);
}

} // namespace

int main() {
    TAudioFileMap map(nullptr, 0);
    FillMap(map);
    constexpr int kCalls = 1 << 22;
    std::vector<int32_t> keys(4096), velocities(4096);
    uint32_t seed = 12345;
    for (size_t i = 0; i < keys.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        keys[i] = static_cast<int32_t>(seed >> 16) % 300 - 150;
        velocities[i] = static_cast<int32_t>(seed >> 8) % 300 - 150;
    }
    double best = 1e9;
    volatile uintptr_t sink = 0;
    for (int repeat = 0; repeat < 5; ++repeat) {
        const Clock::time_point start = Clock::now();
        uintptr_t found = 0;
        for (int i = 0; i < kCalls; ++i) {
            const size_t n = static_cast<size_t>(i) & 4095u;
            found += reinterpret_cast<uintptr_t>(map.FindEntry(keys[n], velocities[n]));
        }
        sink = sink + found;
        const double ns = std::chrono::duration<double>(Clock::now() - start).count() * 1e9 / kCalls;
        if (ns < best) best = ns;
    }
    std::printf("FindEntry: %.2f ns per lookup (limit 50 ns)%s\n", best,
                map.FindEntry(60, 64) ? "" : " NO ENTRY");
    return best <= 50.0 ? 0 : 1;
}
