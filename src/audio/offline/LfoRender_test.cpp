// A control-rate LFO on the classic instrument (ClassicPolySynth_test.h): its sine, raised by a
// constant, becomes the amp's level in place of the gate, and one held note is rendered through the
// offline host. testdata/check_lfo_render.py measures the amplitude period of the WAV afterwards
// (numpy): a 2 Hz LFO gives 0.5 s.
#include "AudioTestSupport_test.h"
#include "ClassicPolySynth_test.h"
#include "ModuleTypeTable.h"
#include "TInPort.h"
#include "TOutPort.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using polysynth::Connect;
using polysynth::FromEnvironment;
using polysynth::Knob;
using polysynth::kRate;
using polysynth::Make;

TEST(LfoRender, ATwoHertzLfoOnTheAmpLevelGivesAHalfSecondAmplitudePeriod) {
    const std::string renders = FromEnvironment("TESSORN_AUDIO_RENDERS");
    if (renders.empty()) GTEST_SKIP() << "TESSORN_AUDIO_RENDERS is not set (run through ctest)";
    // The LFO's "F" and "A" inputs and its "Sin" output, as the wiring below uses them.
    const TModDat* lfoType = GetModDat(MT_LFO);
    ASSERT_NE(lfoType, nullptr);
    ASSERT_GE(lfoType->inPorts->count, 2);
    ASSERT_GE(lfoType->outPorts->count, 1);
    EXPECT_STREQ(lfoType->outPorts->records[0].name, "Sin");

    audiotest::Engine e(8);
    TSModul* top = e.tree->top.get();
    const polysynth::Voice voice = polysynth::BuildVoice(top);
    TSModul* out = Make(top, MT_AudioOut);
    Connect(voice.mix, 0, out, 0);
    Connect(voice.mix, 0, out, 1);
    e.audio->SetOutputModule(out);

    // The amp level: 1.0 + the LFO's sine (F 2 Hz, A about 0.5), in place of the gate.
    TOutPort* ampOutput = voice.mix->mppInPort[0]->FindSource(false);
    ASSERT_NE(ampOutput, nullptr);
    TSModul* amp = ampOutput->mpMod;
    TSModul* lfo = Make(top, MT_LFO);
    Knob(top, 127.0f, 2, lfo, 0);
    Knob(top, 1.0f, 64, lfo, 1);
    TSModul* level = Make(top, MT_Adder, 2);
    Connect(lfo, 0, level, 0);
    Knob(top, 1.0f, 127, level, 1);
    ASSERT_EQ(amp->mppInPort[1]->Reconnect(voice.gate->mppOutPort[0], level->mppOutPort[0]), 0);
    e.audio->UpdateProcessing(top);
    ASSERT_EQ(out->mppInPort[0]->mFlags & TInPort::kInvalidPoly, 0u);

    // One note held for three seconds.
    e.host->QueueMidi(0, 0x90, 60, 100);
    e.host->QueueMidi(static_cast<std::int64_t>(3 * kRate), 0x80, 60, 0);
    e.host->Render(static_cast<std::int64_t>(3 * kRate), 512);

    std::filesystem::create_directories(renders);
    std::string error;
    ASSERT_TRUE(e.host->WriteWav(renders + "/lfo_amp.wav", static_cast<std::int32_t>(kRate), &error))
        << error;
}

} // namespace
