// Edits of a sampler's map while another thread runs blocks whose notes play it: samples are added,
// removed, reloaded from their files and the whole map is loaded again, each through the path the
// user's commands take (the module is suspended, the map changes, the voices are bound anew). The
// sanitizers of the build (ThreadSanitizer in its own configuration) watch every entry, table cell
// and sample that both threads touch.
#include "AudioTestSupport_test.h"
#include "TestFileName_test.h"
#include "EnsembleTestSupport_test.h"
#include "SampleFileCommands.h"
#include "TAudioFileBuf.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"
#include "TFileName.h"

#include "IAudioBuf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

using audiotest::BlockThread;

constexpr int kEditRounds = 400;
// What any wait for the block thread may take on a loaded machine before the test gives up.
constexpr auto kDeadline = std::chrono::seconds(60);

// A mono WAV of a sine of the frames, written by the shared buffer's own writer.
void WriteSine(const fs::path& path, int32_t frames, float cycles) {
    TAudioFileBufList scratch;
    TAudioFileBuf maker(nullptr, TestFileName(path), &scratch);
    maker.GetAudioBuf()->SetFormat(1, 0, 32, 1, 44100, frames, 4);
    for (int32_t f = 0; f < frames; ++f)
        maker.GetAudioBuf()->SetSample(
            f, 0.5f * std::sin(6.2831853f * cycles * static_cast<float>(f) / static_cast<float>(frames)), 0);
    maker.SetSource(kSourceFile);
    maker.Save(TestFileName(path));
}

// A voice that note-ons play through a Sampler Loop, made through the commands of the ensemble's
// history: the Gate opens the sampler (G) and sets its level (A); the sampler's left output reaches
// Audio Out through the voice combiner.
struct SampledVoice : audiotest::EditedVoice {
    static constexpr int kGate = 52;
    static constexpr int kCombiner = 442;
    static constexpr int kGateInput = 0;
    static constexpr int kLevelInput = 7;

    explicit SampledVoice(int voices) : EditedVoice(voices) {
        gate = Create(kGate);
        sampler = Create(MT_SamplerLoop);
        combiner = Create(kCombiner);
        out = Create(MT_AudioOut);
        Wire(gate, 0, sampler, kGateInput);
        Wire(gate, 0, sampler, kLevelInput);
        Wire(sampler, 0, combiner, 0);
        Wire(combiner, 0, out, 0);
    }
    TSModul* gate = nullptr;
    TSModul* sampler = nullptr;
    TSModul* combiner = nullptr;
    TSModul* out = nullptr;
};

class SampleMapEdits : public enstest::PlatformSuite {
protected:
    void SetUp() override {
        folder =
            fs::temp_directory_path() /
            ("tessorn_map_edit_stress_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

// The device plays a note a block with a velocity of its own, so that every note looks its sample
// up in the map anew; a block sounded when the sample was heard in it (a peak above the rests that
// a silent sampler leaves).
using MapDevice = audiotest::NoteDevice;
constexpr float kHeardAbove = 1e-3f;

// Waits until the device has run more blocks than `before`; false when the deadline passed.
bool BlocksRanAfter(const MapDevice& device, long before) {
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    while (device.blocks.load(std::memory_order_acquire) <= before) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::yield();
    }
    return true;
}

TEST_F(SampleMapEdits, AddingRemovingAndReloadingSamplesWhileBlocksPlayThem) {
    WriteSine(folder / "low.wav", 3000, 20.0f);
    WriteSine(folder / "high.wav", 1500, 7.0f);
    SampledVoice voice(4);
    TSModul& sampler = *voice.sampler;
    ASSERT_NE(sampler.mpSampleMap, nullptr);
    ASSERT_TRUE(samplefiles::AddSampleFile(sampler, TestFileName(folder / "low.wav")));
    ASSERT_TRUE(samplefiles::AddSampleFile(sampler, TestFileName(folder / "high.wav")));
    const QX::GP::FileName mapFile = TestFileName(folder / "both.map");
    sampler.mpSampleMap->SaveToFile(mapFile, 0);
    MapDevice device(voice.audio, MapDevice::Series::kVelocities, kHeardAbove);
    ASSERT_TRUE(device.RunBlock()) << "the sampler plays before the edits";

    {
        BlockThread blocks([&device] { device.RunBlock(); });
        for (int round = 0; round < kEditRounds; ++round) {
            TAudioFileMap& map = *sampler.mpSampleMap;
            switch (round % 4) {
            case 0: // a sample added and taken out again (it is the selected entry)
                ASSERT_TRUE(samplefiles::AddSampleFile(sampler, TestFileName(folder / "high.wav")));
                map.RemoveEntries(true);
                break;
            case 1: // every sample read again from its file
                samplefiles::ReloadAudioData(sampler);
                break;
            case 2: // the map file in place of the map
                ASSERT_TRUE(samplefiles::LoadSampleMap(sampler, mapFile));
                break;
            default: // every sample removed, then the one that plays every key
                map.RemoveEntries(false);
                ASSERT_TRUE(samplefiles::AddSampleFile(sampler, TestFileName(folder / "low.wav")));
                break;
            }
            ASSERT_GE(map.GetNumEntries(), 1);
            // Each edit meets blocks that run.
            ASSERT_TRUE(BlocksRanAfter(device, device.blocks.load())) << "round " << round;
        }
    }
    EXPECT_GT(device.blocks.load(), static_cast<long>(kEditRounds));
    EXPECT_GT(device.sounding.load(), 0);

    // The map as the last round left it: the sample over every key, and the sampler plays it.
    ASSERT_EQ(sampler.mpSampleMap->GetNumEntries(), 1);
    EXPECT_EQ(sampler.mBusy, 0);
    bool sounded = false;
    for (int i = 0; i < 4; ++i)
        sounded = device.RunBlock() || sounded;
    EXPECT_TRUE(sounded);
}

} // namespace
