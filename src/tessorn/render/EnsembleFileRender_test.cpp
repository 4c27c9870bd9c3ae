// The classic polyphonic instrument, built in an instrument of an ensemble that the program's
// controller runs, goes through the ensemble file: the loaded ensemble saves the same bytes again
// and renders the MIDI file sample for sample as the ensemble that was saved.
#include "ClassicPolySynth_test.h"
#include "EnsembleTestSupport_test.h"
#include "MessageRecorder.h"
#include "OfflineEngineHost.h"
#include "PortBlockCommands.h"
#include "TAudioIO.h"
#include "TEnsemble.h"
#include "TInPort.h"
#include "TInstr.h"
#include "TSModul.h"
#include "TTessorn.h"
#include "UndoManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace ensemblefilerendertest {

using audiotest::TimedMidiEvent;

// A main controller without user interface: its ensemble starts no timer.
class BatchController : public TTessorn {
public:
    bool IsBatchMode() const override { return true; }
};

// An ensemble as the program runs one: the controller it is given to, its own engine, and the
// offline host in place of the device.
struct Program {
    BatchController controller;
    TEnsemble ensemble{&controller};
    TAudioIO& audio = TAudioIO::AttachNew(ensemble);
    OfflineEngineHost host{audio, 2, 2};

    TSModul* top() const { return ensemble.mpTopModule; }

    // Plays the song and answers the two rendered channels.
    std::vector<std::vector<float>> Render(const std::vector<TimedMidiEvent>& song) {
        polysynth::Play(host, song);
        return {host.Output(0), host.Output(1)};
    }
};

// The instrument "Poly" of eight voices with the classic voice inside, whose one output feeds both
// channels of an Audio Out in the top structure.
void BuildEnsemble(Program& p) {
    TSModul* synth = polysynth::Make(p.top(), MT_Instrument);
    synth->Rename(TStr("Poly"));
    synth->mpInstr->SetVoiceNumbers(8, -1, -1);
    p.ensemble.GetUndoManager().Execute(std::make_unique<PortBlockCreateCommand>(synth, 0, 0, 0, 1));
    TSModul* terminal = synth->CreateModule(MT_Out);
    terminal->mTerminalIndex = 0;
    ASSERT_EQ(synth->InsertIntoParent(terminal), terminal);
    const polysynth::Voice voice = polysynth::BuildVoice(synth);
    polysynth::Connect(voice.mix, 0, terminal, 0);
    TSModul* out = polysynth::Make(p.top(), MT_AudioOut);
    polysynth::Connect(synth, 0, out, 0);
    polysynth::Connect(synth, 0, out, 1);
}

std::vector<char> Bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

float Peak(const std::vector<float>& samples) {
    float peak = 0.0f;
    for (const float x : samples)
        peak = std::max(peak, std::fabs(x));
    return peak;
}

std::string LastMessage() {
    const auto& messages = tessorn::testing::recordedMessages();
    return messages.empty() ? std::string() : messages.back().text;
}

TEST(EnsembleFileRender, TheLoadedEnsembleSavesTheSameBytesAndRendersTheSameSamples) {
    const std::string fixtures = polysynth::FromEnvironment("TESSORN_AUDIO_FIXTURES");
    if (fixtures.empty())
        GTEST_SKIP() << "TESSORN_AUDIO_FIXTURES is not set (the ctest fixture writes the MIDI file)";
    const std::vector<TimedMidiEvent> song = polysynth::ReadSong(fixtures);
    ASSERT_FALSE(song.empty());
    const auto folder = std::filesystem::temp_directory_path() / "tessorn_ensemble_file_render_test";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto first = folder / "Poly.ens";
    const auto second = folder / "Poly again.ens";

    std::vector<std::vector<float>> built;
    {
        Program p;
        BuildEnsemble(p);
        if (HasFatalFailure()) return;
        p.ensemble.UpdateProcessing();
        ASSERT_TRUE(p.controller.SaveEnsembleFile(enstest::PlatformNameOf(first))) << LastMessage();
        built = p.Render(song);
    }

    Program p;
    ASSERT_TRUE(p.controller.LoadEnsembleFile(enstest::PlatformNameOf(first))) << LastMessage();
    ASSERT_TRUE(p.controller.SaveEnsembleFile(enstest::PlatformNameOf(second))) << LastMessage();
    const std::vector<char> written = Bytes(first);
    ASSERT_FALSE(written.empty());
    EXPECT_TRUE(Bytes(second) == written) << "the second save differs from the first";

    // The file's structure, not a converted one: the instrument and the Audio Out side by side.
    ASSERT_EQ(p.top()->mNumChildren, 2);
    TSModul* synth = p.top()->mppChild[0];
    ASSERT_EQ(synth->mType, MT_Instrument);
    EXPECT_STREQ(synth->mName.GetText(), "Poly");
    EXPECT_EQ(synth->mpInstr->mVoices, 8);
    EXPECT_EQ(p.top()->mppChild[1]->mType, MT_AudioOut);

    p.ensemble.UpdateProcessing();
    const std::vector<std::vector<float>> loaded = p.Render(song);
    for (int channel = 0; channel < 2; ++channel) {
        SCOPED_TRACE(channel);
        // The song sounds: the faders' settings and the voices came through.
        EXPECT_GT(Peak(built[channel]), 0.05f);
        ASSERT_EQ(loaded[channel].size(), built[channel].size());
        const auto [b, l] =
            std::mismatch(built[channel].begin(), built[channel].end(), loaded[channel].begin());
        EXPECT_TRUE(b == built[channel].end())
            << "first different sample at frame " << (b - built[channel].begin()) << ": " << *b << " built, "
            << *l << " loaded";
    }
    for (int voice = 0; voice < 8; ++voice)
        EXPECT_LT(synth->mpInstr->GetVoiceKey(voice), 0) << "voice " << voice << " still holds a key";
    EXPECT_TRUE(tessorn::testing::recordedMessages().empty()) << LastMessage();
    if (!HasFailure()) std::filesystem::remove_all(folder);
}

} // namespace ensemblefilerendertest
