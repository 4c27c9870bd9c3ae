#include "TessornAudioBridge.h"

#include "BridgeTestSupport_test.h"
#include "ClassicPolySynth_test.h"
#include "Settings.h"
#include "System/Registry_GP.h"
#include "TModuleMem.h"
#include "TTessorn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

struct TimedNote {
    int ms; // a multiple of 10: the start of a 441-frame block
    std::uint8_t status, data1, data2;
};

// A chord, a fourth note, releases, a bent note.
const TimedNote kSong[] = {
    {100, 0x90, 60, 100}, {100, 0x90, 64, 100}, {100, 0x90, 67, 100}, {350, 0x90, 69, 90},
    {600, 0x80, 60, 0},   {600, 0x80, 64, 0},   {600, 0x80, 67, 0},   {700, 0x90, 69, 0},
    {800, 0x90, 62, 110}, {900, 0xE0, 0, 96},   {1100, 0x80, 62, 64}, {1150, 0xE0, 0, 64},
};
constexpr int kBlock = 441; // 10 ms at 44100 Hz
constexpr int kBlocks = 150;

// The device double plays the song through the MIDI ring while the adapter hands every block to
// the audio controller: the output equals the offline host's render of the same song.
TEST(TessornAudioBridge, TheClassicInstrumentPlaysThroughTheDeviceAsOffline) {

    audiotest::Engine reference(8);
    polysynth::Build(reference);
    if (HasFatalFailure()) return;
    for (const TimedNote& n : kSong)
        reference.host->QueueMidi(static_cast<std::int64_t>(n.ms) * 441 / 10, n.status, n.data1, n.data2);
    reference.host->Render(static_cast<std::int64_t>(kBlocks) * kBlock, kBlock);

    audiotest::Engine played(8);
    polysynth::Build(played);
    if (HasFatalFailure()) return;
    played.host.reset();
    abtest::ScopedRig rig;
    auto store = abtest::TestStore();
    TessornAudioBridge bridge(std::make_unique<TTessorn>(), *played.audio);
    QX::AB::InterfaceKSA* ksa = bridge.getInterfaceKSA();
    ksa->setSettingsStore(store.get());
    store->writeString(ksa->settingName("AudioDevice").c_str(), "Test Device", false);
    store->writeInt(ksa->settingName("OutputChannel 0").c_str(), 0, false);
    store->writeInt(ksa->settingName("OutputChannel 1").c_str(), 1, false);
    ASSERT_TRUE(bridge.open(0));
    ASSERT_TRUE(bridge.IsAudioRunning());
    abtest::TestAudioDevice& device = *abtest::rig().audio[0];
    for (int b = 0; b < kBlocks; ++b) {
        for (const TimedNote& n : kSong)
            if (n.ms / 10 == b) abtest::rig().midi->receive(n.status, n.data1, n.data2, n.ms * 1000ull);
        device.run(kBlock, static_cast<std::uint64_t>(b + 1) * 10);
    }

    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        const std::vector<float>& expected = reference.host->Output(c);
        ASSERT_EQ(device.output[static_cast<std::size_t>(c)].size(), expected.size());
        EXPECT_TRUE(device.output[static_cast<std::size_t>(c)] == expected);
        const float peak = std::abs(*std::max_element(
            expected.begin(), expected.end(), [](float a, float b) { return std::abs(a) < std::abs(b); }));
        EXPECT_GT(peak, 0.05f);
    }
}

TEST(TessornAudioBridge, DescribesTheInstrument) {
    abtest::ScopedRig rig;
    audiotest::Engine engine;
    engine.host.reset();
    TessornAudioBridge bridge(std::make_unique<TTessorn>(), *engine.audio);
    std::string text;
    bridge.inputChannelName(0, text);
    EXPECT_EQ(text, "In Channel 1");
    bridge.outputChannelName(15, text);
    EXPECT_EQ(text, "Out Channel 16");
    EXPECT_EQ(bridge.numInputs(), 16);
    EXPECT_EQ(bridge.numOutputs(), 16);
    for (float rate : {8000.0f, 44100.0f, 96000.0f, 12345.0f})
        EXPECT_TRUE(bridge.isSampleRateSupported(rate));
    EXPECT_EQ(engine.audio->GetEngineHost(), &bridge);
    QX::AB::IInstrument* instrument = bridge.getInstrument();
    ASSERT_NE(instrument, nullptr);
    // The parameter slots answer through the controller's automation layer: no instrument owns
    // parameter 0 here, so its value is 0 and its name in naming mode 0 is "P0001".
    bridge.controller()->SetNamingMode(0);
    instrument->getParameterName(0, 8, text);
    EXPECT_EQ(text, "P0001");
    EXPECT_EQ(instrument->getParameter(0, 0), 0.0f);
    EXPECT_EQ(instrument->getProgram(), -1);
    bridge.releaseController();
    EXPECT_EQ(bridge.getInstrument(), nullptr);
}

// The controller's start-up check reaches the engine through the bridge: with "OptimizationOverride"
// 0 the engine lays the instrument's voice memories out in groups of one voice, with 2 (SSE) in
// groups of four.
TEST(TessornAudioBridge, TheOptimizationSettingGivesTheEngineItsVoiceGroupWidth) {
    using QX::GP::Registry;
    const bool ownStore = Registry::instance() == nullptr;
    if (ownStore) {
        ASSERT_TRUE(Registry::create("Tessorn 4 Bridge Test", "Tsn4"));
    }
    for (const int setting : {0, 2}) {
        SCOPED_TRACE(setting);
        SetSettingInt("OptimizationOverride", setting);
        audiotest::Engine e(6);
        e.host.reset();
        auto controller = std::make_unique<TTessorn>();
        controller->SetupOptimization();
        TessornAudioBridge bridge(std::move(controller), *e.audio);
        EXPECT_EQ(bridge.HasSseSupport(), setting != 0);
        EXPECT_EQ(e.audio->GetVoiceGroupWidth(), setting != 0 ? 4 : 1);
        polysynth::Build(e);
        if (HasFatalFailure()) return;
        const TProcessList& list = e.audio->GetProcessList();
        int memories = 0;
        for (int i = 0; i < list.Count(); ++i) {
            const TModuleMem* mem = list.GetMemory(i);
            if (mem == nullptr || mem->mNumVoices <= 1) continue;
            ++memories;
            EXPECT_EQ(mem->GroupWidth(), setting != 0 ? 4 : 1) << mem->mType;
            EXPECT_EQ(mem->VoiceStride(), setting != 0 ? 8 : 6) << mem->mType;
        }
        EXPECT_GE(memories, 5);
    }
    Registry::instance()->deleteValue("OptimizationOverride", false);
    if (ownStore) Registry::destroy();
}

} // namespace
