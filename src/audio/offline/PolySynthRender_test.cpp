// A classic polyphonic instrument (note pitch and gate in, sawtooth, 2-pole filter, ADSR, amp,
// Audio Out, eight voices; ClassicPolySynth_test.h) plays a MIDI file through the offline host; the rendered
// WAV is checked afterwards by testdata/check_poly_render.py (onsets and fundamentals). The MIDI file is
// written by testdata/make_midi_fixture.py before the test program runs.
#include "AudioTestSupport_test.h"
#include "ClassicPolySynth_test.h"
#include "MidiFileReader_test.h"
#include "TInPort.h"
#include "TInstr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

using audiotest::MidiFileReader;
using audiotest::TimedMidiEvent;

namespace {

using polysynth::FromEnvironment;
using polysynth::kRate;

// --- The reader

TEST(MidiFileReader, ReadsTheFixtureIntoFramesAtTheSampleRate) {
    const std::string folder = FromEnvironment("TESSORN_AUDIO_FIXTURES");
    if (folder.empty())
        GTEST_SKIP() << "TESSORN_AUDIO_FIXTURES is not set (the ctest fixture writes the MIDI file)";
    const std::vector<TimedMidiEvent> events = MidiFileReader::ReadFile(folder + "/poly_synth.mid", kRate);
    // Tempo 120, 480 ticks a beat: a beat is 22050 frames. Tracks merge in tick order; running
    // status and a note-on of velocity 0 come through as written.
    const std::vector<TimedMidiEvent> expected = {
        {22050, 0x90, 60, 100},  {22050, 0x90, 64, 100}, {22050, 0x90, 67, 100}, {44100, 0x90, 69, 90},
        {66150, 0x80, 60, 0},    {66150, 0x80, 64, 0},   {66150, 0x80, 67, 0},   {88200, 0x90, 69, 0},
        {110250, 0x90, 62, 110}, {132300, 0xE0, 0, 96},  {154350, 0x80, 62, 64}, {165375, 0xE0, 0, 64},
    };
    EXPECT_EQ(events, expected);
}

std::vector<std::uint8_t> File(std::uint16_t division, std::vector<std::vector<std::uint8_t>> tracks) {
    std::vector<std::uint8_t> b = {'M',
                                   'T',
                                   'h',
                                   'd',
                                   0,
                                   0,
                                   0,
                                   6,
                                   0,
                                   1,
                                   0,
                                   static_cast<std::uint8_t>(tracks.size()),
                                   static_cast<std::uint8_t>(division >> 8),
                                   static_cast<std::uint8_t>(division)};
    for (const auto& t : tracks) {
        const std::size_t n = t.size();
        b.insert(b.end(),
                 {'M', 'T', 'r', 'k', 0, 0, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
        b.insert(b.end(), t.begin(), t.end());
    }
    return b;
}

TEST(MidiFileReader, TempoChangesSysexAndOtherChunksAreFollowed) {
    // 96 ticks a beat. Before any tempo event 120 beats a minute: 96 ticks = 0.5 s. Then 60 beats
    // a minute (1000000 us): the next 96 ticks last 1 s. A sysex and a text event in between are
    // passed over, and running status survives the meta event but not the sysex.
    const std::vector<std::uint8_t> track = {
        0x60, 0x90, 60,   100,                    // tick 96: 0.5 s
        0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, // tempo 1000000 us a beat
        0x00, 0xFF, 0x01, 0x02, 'h',  'i',        // text
        0x60, 62,   90,                           // running status, tick 192: 1.5 s
        0x00, 0xF0, 0x02, 0x7E, 0xF7,             // sysex
        0x30, 0xC3, 5,                            // program change, one data byte: 2.0 s
        0x00, 0xFF, 0x2F, 0x00,
    };
    std::vector<std::uint8_t> file = File(96, {track});
    // An unknown chunk before the track is passed over.
    file.insert(file.begin() + 14, {'X', 'Y', 'Z', 'W', 0, 0, 0, 1, 0xAA});
    const std::vector<TimedMidiEvent> expected = {
        {22050, 0x90, 60, 100}, {66150, 0x90, 62, 90}, {88200, 0xC3, 5, 0}};
    EXPECT_EQ(MidiFileReader::Read(file, kRate), expected);
}

TEST(MidiFileReader, MalformedFilesAreRefusedWithAReason) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const std::vector<std::uint8_t> note = {0x00, 0x90, 60, 100};
    std::vector<std::uint8_t> cut = File(96, {note});
    cut.pop_back();
    const Case cases[] = {
        {"empty", {}},
        {"no header", {'R', 'I', 'F', 'F', 0, 0, 0, 0}},
        {"SMPTE division", File(0xE728, {note})},
        {"zero division", File(0, {note})},
        {"track cut short", cut},
        {"running status first", File(96, {{0x00, 60, 100}})},
        {"data byte with top bit", File(96, {{0x00, 0x90, 0x80, 100}})},
        {"tempo of zero", File(96, {{0x00, 0xFF, 0x51, 0x03, 0, 0, 0}})},
        {"meta past the track", File(96, {{0x00, 0xFF, 0x01, 0x20, 'x'}})},
        {"five-byte delta", File(96, {{0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 1}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(MidiFileReader::Read(c.bytes, kRate), std::runtime_error);
    }
}

// --- The instrument

TEST(PolySynthRender, EightVoicesPlayAMidiFileAndAreFreeAfterTheRelease) {
    const std::string fixtures = FromEnvironment("TESSORN_AUDIO_FIXTURES");
    const std::string renders = FromEnvironment("TESSORN_AUDIO_RENDERS");
    if (fixtures.empty() || renders.empty())
        GTEST_SKIP() << "TESSORN_AUDIO_FIXTURES / TESSORN_AUDIO_RENDERS are not set (run through ctest)";
    const std::vector<TimedMidiEvent> song = polysynth::ReadSong(fixtures);
    ASSERT_FALSE(song.empty());

    audiotest::Engine e(8);
    TSModul* top = e.tree->top.get();
    polysynth::Build(e);

    TInstr* instr = top->mpInstr;
    polysynth::Play(*e.host, song);

    for (int voice = 0; voice < 8; ++voice)
        EXPECT_LT(instr->GetVoiceKey(voice), 0) << "voice " << voice << " still holds a key";
    std::filesystem::create_directories(renders);
    std::string error;
    ASSERT_TRUE(e.host->WriteWav(renders + "/poly_synth.wav", static_cast<std::int32_t>(kRate), &error))
        << error;
}

} // namespace
