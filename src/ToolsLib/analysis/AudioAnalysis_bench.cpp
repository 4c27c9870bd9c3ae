// Time of the sound analysis of mono float sounds at 44100 Hz: a periodic sound (marks about one
// period apart), noise and silence (a mark every block, the most candidates per second of sound).
// Run by hand: toolslib_bench.
#include "TAudioAnalysis.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

enum class Kind { Periodic, Noise, Silence };

void Fill(IAudioBuf& source, Kind kind) {
    uint32_t state = 1;
    const int32_t frames = source.GetNumFrames();
    float* x = static_cast<float*>(source.GetSampleAddress(0, 0));
    for (int32_t f = 0; f < frames; ++f) {
        state = state * 1664525u + 1013904223u;
        const float noise = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
        if (kind == Kind::Periodic)
            x[f] = 0.5f * std::sin(static_cast<float>(f) * 0.0314159f) + 0.05f * noise; // 220.5 Hz
        else if (kind == Kind::Noise)
            x[f] = noise;
        else
            x[f] = 0.0f;
    }
}

void Bench(const char* label, Kind kind, int32_t seconds) {
    EPtr<IAudioBuf> source(TAudioBuf::Create(1, 0, 32, 1, 44100, 44100 * seconds, 1));
    if (!source) {
        std::printf("%-9s no memory for the sound\n", label);
        return;
    }
    Fill(*source, kind);
    double best = 1e30;
    int32_t marks = 0;
    for (int repeat = 0; repeat < 3; ++repeat) {
        const Clock::time_point start = Clock::now();
        EPtr<IAudioAnalysis> analysis(AnalyseAudio(*source, nullptr));
        const double taken = std::chrono::duration<double>(Clock::now() - start).count();
        best = taken < best ? taken : best;
        marks = 0;
        for (int32_t k = 1; k < analysis->GetNumFrames(); ++k)
            marks += analysis->GetMarkTable()[k] != analysis->GetMarkTable()[k - 1];
    }
    std::printf("%-9s %3d s mono 44100 Hz: %7.3f s (%d mark changes)\n", label, seconds, best, marks);
}

} // namespace

// The analysis of a minute of sound of three kinds.
void RunAnalysisBench() {
    constexpr int32_t kSeconds = 60;
    Bench("periodic", Kind::Periodic, kSeconds);
    Bench("noise", Kind::Noise, kSeconds);
    Bench("silence", Kind::Silence, kSeconds);
}
