// The classic polyphonic instrument, built in an instrument of an ensemble that the program's
// controller runs, goes through the ensemble file: the loaded ensemble saves the same bytes again
// and renders the MIDI file sample for sample as the ensemble that was saved.
#include "ClassicPolySynth_test.h"
#include "EnsembleTestSupport_test.h"
#include "EnvelopeKernels.h"
#include "FilterKernels.h"
#include "MixKernels.h"
#include "ModuleTypeId.h"
#include "OscillatorKernels.h"
#include "VoiceToolKernels.h"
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
#include <cstdlib>
#include <map>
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

// --- The classic voice from its file (tests/data/classic-voice.ens, written by the test ensembles'
// builder): eight voices of sawtooth, 2-pole filter, ADSR, amplifier and voice combiner.

// The kernel forms of the five modules of the voice, by type (eight voices: the 5-8 forms run in the
// chain, and the voice combiner's whole-group kernel).
std::map<int, const KernelForms*> ClassicVoiceKernels() {
    return {{MT_Sawtooth, SawtoothKernelForms()},
            {MT_TwoPoleFilter, FilterKernelForms(MT_TwoPoleFilter)},
            {MT_ADSREnv, ADSRKernelForms()},
            {MT_Multiply, MultiplyKernelForms(2)},
            {MT_AudioVoiceCombiner, VoiceCombinerKernelForms(8)}};
}

struct ClassicFileRender {
    std::vector<float> left;
    int kernelEntries = 0; // of the five modules, entries that run their kernel (5-8 form, calc form)
    int plainEntries = 0;  // of the five modules, entries that run no form of their kernel
};

// Six notes struck one after the other, released after 1.5 s; with `measureFrom` < `measureTo` the
// CPU measurement is switched on through the engine at frame measureFrom and off at measureTo (no
// MIDI event falls between them), in 512-frame blocks.
constexpr std::int64_t kClassicFrames = 2 * 44100 + 512 * 10;
constexpr int kClassicBlock = 512;

ClassicFileRender RenderClassicFile(const std::filesystem::path& file, bool optimization,
                                    std::int64_t measureFrom = 0, std::int64_t measureTo = 0) {
    ClassicFileRender r;
    Program p;
    p.host.SetOptimization(optimization);
    if (!p.controller.LoadEnsembleFile(enstest::PlatformNameOf(file))) {
        ADD_FAILURE() << "the file does not load: " << LastMessage();
        return r;
    }
    p.ensemble.UpdateProcessing();
    const std::map<int, const KernelForms*> kernels = ClassicVoiceKernels();
    const TProcessList& list = p.audio.GetProcessList();
    for (int i = 0; i < list.Count(); ++i) {
        const TSModul* module = list.GetModule(i);
        const auto found = module != nullptr ? kernels.find(module->mType) : kernels.end();
        if (found == kernels.end()) continue;
        const KernelForms& forms = *found->second;
        const AudioRoutine chain = list.GetRoutine(i), calc = p.audio.GetCalcKernel(i);
        if (chain == forms.upTo8 && calc == forms.calc) ++r.kernelEntries;
        const AudioRoutine all[] = {forms.calc, forms.upTo4, forms.upTo8, forms.any};
        if (std::count(std::begin(all), std::end(all), chain) == 0 &&
            std::count(std::begin(all), std::end(all), calc) == 0)
            ++r.plainEntries;
    }
    const int keys[] = {45, 52, 57, 60, 64, 69};
    for (int k = 0; k < 6; ++k) {
        const std::int64_t on = 300 + 2000 * k;
        p.host.QueueMidi(on, 0x90, static_cast<std::uint8_t>(keys[k]), 100);
        p.host.QueueMidi(on + 66150, 0x80, static_cast<std::uint8_t>(keys[k]), 0);
    }
    if (measureFrom < measureTo) {
        p.host.Render(measureFrom, kClassicBlock);
        p.audio.SetMeasureCpu(true);
        p.host.Render(measureTo - measureFrom, kClassicBlock);
        EXPECT_TRUE(p.audio.IsMeasuringCpu());
        p.audio.SetMeasureCpu(false);
    }
    p.host.Render(kClassicFrames - p.host.RenderedFrames(), kClassicBlock);
    r.left = p.host.Output(0);
    EXPECT_TRUE(tessorn::testing::recordedMessages().empty()) << LastMessage();
    return r;
}

// The largest difference of two renders outside frames from .. to, and the peak of the first.
std::pair<float, float> WorstAndPeak(const std::vector<float>& a, const std::vector<float>& b,
                                     std::int64_t from = 0, std::int64_t to = 0) {
    float worst = 0.0f, peak = 0.0f;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        peak = std::max(peak, std::fabs(a[i]));
        if (static_cast<std::int64_t>(i) >= from && static_cast<std::int64_t>(i) < to) continue;
        worst = std::max(worst, std::fabs(a[i] - b[i]));
    }
    return {worst, peak};
}

// The file's voice with the optimisation off runs every one of its five modules through its plain
// routine, with it on through its kernel (the 5-8 form in the chain, the calc form for the CPU
// measurement); the two renders agree within the kernels' tolerance (the sawtooth's edge
// correction divides by the processor's reciprocal estimate: at most 2e-3 of the peak). Switching
// the measurement on after the last note's start and off again 0.35 s later runs the calc forms on
// the voices' stored states: outside that span (whose blocks leave the output silent) the render is
// the chain's own, bit for bit, and so within the tolerance of the plain one.
TEST(EnsembleFileRender, TheClassicVoiceFileRunsItsKernelsWithinTheirToleranceOfThePlainRoutines) {
    const char* data = std::getenv("TESSORN_TEST_DATA");
    if (data == nullptr || *data == 0) GTEST_SKIP() << "TESSORN_TEST_DATA names the source tree";
        // Under Wine the source tree's Unix path lies on drive Z:.
#ifdef _WIN32
    const std::filesystem::path root = std::string("Z:") + data;
#else
    const std::filesystem::path root = data;
#endif
    const std::filesystem::path file = root / "tests" / "data" / "classic-voice.ens";
    ASSERT_TRUE(std::filesystem::exists(file)) << file;

    const ClassicFileRender plain = RenderClassicFile(file, false);
    const ClassicFileRender kernels = RenderClassicFile(file, true);
    EXPECT_EQ(plain.kernelEntries, 0);
    EXPECT_EQ(plain.plainEntries, 5);
    EXPECT_EQ(kernels.kernelEntries, 5);
    EXPECT_EQ(kernels.plainEntries, 0);
    ASSERT_EQ(plain.left.size(), static_cast<std::size_t>(kClassicFrames));
    ASSERT_EQ(kernels.left.size(), plain.left.size());
    const auto [worst, peak] = WorstAndPeak(kernels.left, plain.left);
    EXPECT_GT(peak, 0.05f) << "the voices sound";
    EXPECT_LE(worst, 2e-3f * peak);

    constexpr std::int64_t kFrom = 512 * 30, kTo = 512 * 60;
    const ClassicFileRender measured = RenderClassicFile(file, true, kFrom, kTo);
    ASSERT_EQ(measured.left.size(), kernels.left.size());
    const auto [same, unused] = WorstAndPeak(measured.left, kernels.left, kFrom, kTo);
    EXPECT_EQ(same, 0.0f) << "the calc forms continue every voice where the chain's forms left it";
    const auto [apart, measuredPeak] = WorstAndPeak(measured.left, plain.left, kFrom, kTo);
    EXPECT_LE(apart, 2e-3f * peak);
    EXPECT_GT(measuredPeak, 0.05f);
    float tail = 0.0f;
    for (std::size_t i = static_cast<std::size_t>(kTo); i < measured.left.size(); ++i)
        tail = std::max(tail, std::fabs(measured.left[i]));
    EXPECT_GT(tail, 0.05f) << "the voices sound on after the measurement";
}

} // namespace ensemblefilerendertest
