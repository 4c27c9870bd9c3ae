// The bridge's own work per device block: a 16-in, 16-out device double at 44100 Hz runs 512-frame
// blocks through the device interface (channel filter, MIDI clock scan over a few ring events,
// routing, the instrument's MIDI reads, clipping, the load measure) into an instrument that does
// nothing. Run by hand: ab_bench. Prints the time per block and its share of the block's 11.6 ms,
// at equal rates and with the instrument at half the device rate.
#include "ImpKSA.h"
#include "System/Registry_GP.h"
#include "TestDevice_test.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

class SilentInstrument : public QX::AB::ImpKSA {
public:
    void process(float* const* inputs, float* const* outputs, int nIn, int nOut, int frames) override {
        float* const* out = routeOutputs(outputs, nOut);
        routeInputs(inputs, nIn);
        QX::AB::MidiEvent event;
        std::int32_t next = 0;
        while (next >= 0 && next < frames) {
            const std::int32_t frame = next;
            while (nextMidiEvent(frame, &event, &next))
                ++events;
            if (next == frame) break;
        }
        for (int c = 0; c < 16; ++c)
            if (out[c]) out[c][frames - 1] = 0.5f;
    }
    bool isSampleRateSupported(float) override { return true; }
    void inputChannelName(int, std::string& text) override { text.clear(); }
    void outputChannelName(int, std::string& text) override { text.clear(); }
    std::int32_t numInputs() override { return 16; }
    std::int32_t numOutputs() override { return 16; }
    void setSampleRate(float) override {}
    long events = 0;
};

std::vector<abtest::TestAudioDevice*> SixteenChannels() {
    return {new abtest::TestAudioDevice("Bench Device", 3, 16, 16)};
}

double Run(bool halfRate) {
    abtest::ScopedRig rig(SixteenChannels);
    auto store = QX::GP::Registry::createStore("TessornABBench");
    SilentInstrument bridge;
    QX::AB::InterfaceKSA* ksa = bridge.getInterfaceKSA();
    ksa->setSettingsStore(store.get());
    bridge.activate(0);
    store->writeString(ksa->settingName("AudioDevice").c_str(), "Bench Device", false);
    for (int i = 0; i < 16; ++i) {
        store->writeInt(ksa->settingName("OutputChannel " + std::to_string(i)).c_str(), i, false);
        store->writeInt(ksa->settingName("InputChannel " + std::to_string(i)).c_str(), i, false);
    }
    if (!bridge.loadDeviceSettings()) return -1.0;
    bridge.setClipOutput(true);
    if (halfRate) bridge.setRateRatio(true, 2, 1);
    // One device block of 16 inputs and 16 outputs, made once: only the bridge's work is timed.
    std::vector<std::vector<float>> store32(32, std::vector<float>(512, 0.1f));
    float* inputs[16];
    float* outputs[16];
    std::int32_t numbers[16];
    for (int c = 0; c < 16; ++c) {
        inputs[c] = store32[static_cast<std::size_t>(c)].data();
        outputs[c] = store32[static_cast<std::size_t>(c) + 16].data();
        numbers[c] = c;
    }
    QX::KSA::KSAAudioBlock block;
    block.frames = block.inputFrames = block.outputFrames = 512;
    block.inputChannelCount = block.outputChannelCount = 16;
    block.inputBuffers = inputs;
    block.outputBuffers = outputs;
    block.inputChannels = block.outputChannels = numbers;
    block.timing = abtest::rig().midi->timing;
    constexpr int kBlocks = 4000;
    double best = 1e30;
    std::uint64_t endUs = 0;
    for (int repeat = 0; repeat < 5; ++repeat) {
        double total = 0.0;
        for (int b = 0; b < kBlocks; ++b) {
            for (int e = 0; e < 4; ++e)
                abtest::rig().midi->receive(0x90, 60, 100, endUs + 2000u * static_cast<unsigned>(e));
            endUs += 11609;
            block.timing->bufferTime = endUs;
            const Clock::time_point start = Clock::now();
            QX::AB::InterfaceKSA::audioCallback(&block, 0, ksa, ksa);
            total += std::chrono::duration<double>(Clock::now() - start).count();
        }
        best = std::min(best, total / kBlocks);
    }
    return best;
}

} // namespace

int main() {
    const double blockSeconds = 512.0 / 44100.0;
    for (bool half : {false, true}) {
        const double t = Run(half);
        std::printf("bridge, 16 in + 16 out, 512 frames%s: %.1f us per block, %.3f %% of %.1f ms\n",
                    half ? ", instrument at half rate" : "", t * 1e6, 100.0 * t / blockSeconds,
                    blockSeconds * 1e3);
    }
    return 0;
}
