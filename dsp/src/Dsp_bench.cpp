// Speed of the sample-word converter and the resampler. Run by hand: dsp_bench.
//   16-bit to float, mono and stereo interleaved to two buffers: samples per second;
//   resampler 2:1 and 3:4, two channels at 44.1 kHz: times real time.
#include "Resampler.h"
#include "WordConverter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRepeats = 7;

volatile float gSink = 0.0f; // keeps the results alive

// The best time of kRepeats runs of work, in seconds.
template <class F> double Best(F&& work) {
    double best = 1e30;
    for (int r = 0; r < kRepeats; ++r) {
        const Clock::time_point start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

void BenchConverter(const char* name, int srcChannels, bool srcInterleaved, int dstChannels) {
    constexpr int kFrames = 4096, kBlocks = 512; // a device or file block at a time
    std::vector<int16_t> in(kFrames * srcChannels);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<int16_t>(i * 7919);
    std::vector<float> left(kFrames), right(kFrames);
    QX::DSP::WordConverter c;
    c.selectConversion(srcChannels, srcInterleaved, 16, dstChannels, false, 32);
    const void* from[1] = {in.data()};
    void* to[2] = {left.data(), right.data()};
    const double s = Best([&] {
        for (int b = 0; b < kBlocks; ++b)
            c.convert(from, 0, to, 0, kFrames);
        gSink = gSink + left[kFrames - 1];
    });
    const double samples = double(kFrames) * kBlocks * srcChannels;
    std::printf("converter 16-bit to float, %-28s %8.1f M samples/s\n", name, samples / s / 1e6);
}

void BenchResampler(int inputs, int outputs) {
    constexpr int kRate = 44100, kSeconds = 10, kBlock = 384; // a block of whole groups of every ratio
    std::vector<float> in(kBlock), out(kBlock * 4);
    for (int i = 0; i < kBlock; ++i)
        in[i] = std::sin(0.05f * i);
    QX::DSP::Resampler bank(2);
    bank.setRatio(inputs, outputs, true);
    bank.reset();
    const int blocks = kRate * kSeconds / kBlock;
    const double s = Best([&] {
        for (int b = 0; b < blocks; ++b)
            for (int ch = 0; ch < 2; ++ch)
                bank.kernel()(in.data(), out.data(), kBlock, bank.state(ch));
        gSink = gSink + out[0];
    });
    const double audio = double(blocks) * kBlock / kRate;
    std::printf("resampler %d:%d stereo at 44.1 kHz %29.0f x real time\n", inputs, outputs, audio / s);
}

} // namespace

int main() {
    BenchConverter("mono to mono", 1, false, 1);
    BenchConverter("stereo interleaved to 2 bufs", 2, true, 2);
    BenchResampler(2, 1);
    BenchResampler(3, 4);
    return 0;
}
