// The MIDI file player's share of a sample frame: StepWhenDue in frames where no event is due (the
// common case: one compare), and Step at a position where nothing is due (a step that only
// schedules the next position). Run by hand: midi_bench.
#include "TMFPlayer.h"

#include "MidiFileTarget.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class SilentTarget : public IMidiFileTarget {
public:
    void SendMidiEvent(int32_t, int32_t, int32_t, int32_t) override { ++sent; }
    void SetTempo(float) override {}
    bool IsPlaybackOn() const override { return true; }
    int64_t sent = 0;
};

// Sixteen tracks of a note every 96 ticks, and a tempo track whose changes fall between the notes.
std::vector<uint8_t> MakeSong() {
    std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 17, 0, 96};
    auto chunk = [&out](const std::vector<uint8_t>& body) {
        const uint32_t n = static_cast<uint32_t>(body.size());
        out.insert(out.end(),
                   {'M', 'T', 'r', 'k', static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                    static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
        out.insert(out.end(), body.begin(), body.end());
    };
    std::vector<uint8_t> tempo;
    for (int i = 0; i < 100; ++i)
        tempo.insert(tempo.end(), {i == 0 ? uint8_t{48} : uint8_t{0x60}, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20});
    tempo.insert(tempo.end(), {0, 0xFF, 0x2F, 0});
    chunk(tempo);
    for (uint8_t t = 0; t < 16; ++t) {
        std::vector<uint8_t> body;
        for (int i = 0; i < 100; ++i)
            body.insert(body.end(),
                        {i == 0 ? uint8_t{0} : uint8_t{0x60}, static_cast<uint8_t>(0x90 | t), 60, 100});
        body.insert(body.end(), {0, 0xFF, 0x2F, 0});
        chunk(body);
    }
    return out;
}

} // namespace

int main() {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "tmfplayer_bench.mid";
    const std::vector<uint8_t> song = MakeSong();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(song.data()), static_cast<std::streamsize>(song.size()));
    SilentTarget target;
    TMFPlayer player(target);
    if (player.Load(QX::GP::FileName(path.string())) != 1) {
        std::printf("the song did not load\n");
        return 1;
    }
    std::filesystem::remove(path);

    constexpr int64_t kSteps = 20000000;
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        player.Reset();
        player.Locate(0);
        player.Step(); // tick 0: the notes; the next position is the tempo change at 48
        float position = player.GetDueTime() - 1.0f;
        const Clock::time_point start = Clock::now();
        for (int64_t i = 0; i < kSteps; ++i)
            player.StepWhenDue(position);
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count() / kSteps * 1e9);
    }
    std::printf("StepWhenDue, nothing due         %7.2f ns\n", best);

    // Step at a position where nothing is due (tick 24: the tempo map and the 16 tracks wait): the
    // compares and the scheduling of the next position. Each step needs a Locate to the position
    // first; the time of the Locates alone is measured apart and taken off.
    constexpr int64_t kLocates = 2000000;
    auto timeLoop = [&player](bool step) {
        const Clock::time_point start = Clock::now();
        for (int64_t i = 0; i < kLocates; ++i) {
            player.Locate(6);
            if (step) player.Step();
        }
        return std::chrono::duration<double>(Clock::now() - start).count() / kLocates * 1e9;
    };
    double bestBoth = 1e9, bestLocate = 1e9;
    for (int run = 0; run < 5; ++run) {
        bestBoth = std::min(bestBoth, timeLoop(true));
        bestLocate = std::min(bestLocate, timeLoop(false));
    }
    std::printf("Step, nothing due at the position %7.2f ns (Locate and Step %.2f ns, Locate %.2f ns)\n",
                bestBoth - bestLocate, bestBoth, bestLocate);
    return target.sent > 0 ? 0 : 1;
}
