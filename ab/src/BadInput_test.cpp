// Random values from the registry, the device and the MIDI ring never crash the bridge or make it
// index out of its tables.
#include "AudioSetupModel.h"
#include "BridgeTestSupport_test.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using abtest::Opened;

// Calls the block callback directly for 3000 rounds with random events, ring positions, buffers
// and channel numbers. The seed is fixed, so a failing round comes back on the next run.
TEST(BridgeBadInput, RandomRingSlotsAndBlocks) {
    Opened o;
    ASSERT_TRUE(o.openStored("Test Device", {{0, 0}, {1, 1}}));
    std::mt19937 random(1234);
    auto any = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    QX::KSA::KSATimingBlock* ring = o.midi().timing;
    std::vector<float> a(4096), b(4096);
    float* buffers[40];
    std::int32_t numbers[40];
    for (int round = 0; round < 3000; ++round) {
        for (int e = any(0, 6); e > 0; --e) {
            QX::KSA::KSAMidiEvent event;
            event.length = any(-5, 12);
            if (event.length > 4) event.message.sysex = nullptr; // never read
            for (std::uint8_t& byte : event.message.bytes)
                byte = static_cast<std::uint8_t>(any(0, 255));
            // Widened to 64 bits before the product, because 2^30 times 4 is 2^32 and does not fit
            // 32 bits. Stamps can reach four times the largest bufferTime, so some events lie far
            // ahead of their block.
            event.timeStamp =
                static_cast<std::uint64_t>(any(0, 1 << 30)) * static_cast<std::uint64_t>(any(1, 4));
            o.midi().put(event);
        }
        // In about one round of 51 the write position jumps to an arbitrary slot, but stays below
        // the capacity.
        if (any(0, 50) == 0) ring->writeIndex.store(any(0, ring->capacity - 1));
        QX::KSA::KSAAudioBlock block;
        // 4096 is also the length of a and b; more frames would overrun the test's own buffers.
        const int frames = any(0, 4096);
        block.frames = frames;
        block.outputChannelCount = any(0, 40);
        block.inputChannelCount = any(0, 40);
        // About one channel in nine has no buffer. The others share two arrays, and inputs and
        // outputs use the same table, so channels overlap.
        for (int c = 0; c < 40; ++c) {
            buffers[c] = any(0, 8) == 0 ? nullptr : (c % 2 ? a.data() : b.data());
            numbers[c] = any(-100, 100);
        }
        block.outputBuffers = buffers;
        block.inputBuffers = buffers;
        block.outputChannels = numbers;
        block.inputChannels = numbers;
        block.timing = ring;
        ring->bufferTime = static_cast<std::uint64_t>(any(0, 1 << 30));
        o.ksa()->setChannelDisabled(any(0, 1), any(-3, 40), any(0, 1) == 1);
        QX::AB::InterfaceKSA::audioCallback(&block, 0, o.ksa(), o.ksa());
    }
    EXPECT_FALSE(o.bridge->blocks.empty());
}

TEST(BridgeBadInput, RandomStoredSettings) {
    std::mt19937 random(99);
    auto any = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int round = 0; round < 40; ++round) {
        Opened o;
        const char* names[] = {"SampleRate", "Latency", "InputLatency"};
        for (const char* name : names)
            o.storeInt(name, any(-2000000000, 2000000000));
        // Covers 32 entries although the instrument has 16 channels, with channel numbers far
        // outside the range on both sides.
        for (int i = 0; i < 32; ++i) {
            o.storeInt("OutputChannel " + std::to_string(i), any(-1000, 1000));
            o.storeInt("InputChannel " + std::to_string(i), any(-40, 40));
            o.storeInt("MidiOutPort " + std::to_string(i), any(-5, 5));
        }
        o.storeText("AudioInputDevice", std::string(static_cast<std::size_t>(any(0, 300)), 'x'));
        ASSERT_TRUE(o.openStored("Test Device", {}));
        for (int i = 0; i < 32; ++i) {
            // Whatever was stored, a loaded entry is -1 for no connection or an index from 0 to
            // 31.
            ASSERT_GE(o.ksa()->routing(1)[i], -1);
            ASSERT_LT(o.ksa()->routing(1)[i], 32);
        }
        o.device().run(any(1, 2048), 1000);
        QX::AB::AudioSetupModel model(*o.bridge);
        model.begin();
        for (int k = 0; k < 200; ++k) {
            model.route(any(0, 1), any(-5, 40), any(-5, 40));
            model.toggleMidiPort(any(0, 1), any(-5, 40));
            // Values up to 1e12 do not fit the 32-bit latency, and converting such a double
            // directly would be undefined, so the limit has to apply first.
            model.setLatencySlider(any(0, 1), std::uniform_real_distribution<double>(-1e12, 1e12)(random));
        }
        model.ok();
    }
}

} // namespace
