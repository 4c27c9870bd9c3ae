// The checked builders of the classic polyphonic instrument (ClassicVoice_test.h) for the render
// tests, and the song's playing through the offline host.
#pragma once

#include "AudioTestSupport_test.h"
#include "ClassicVoice_test.h"
#include "MidiFileReader_test.h"
#include "ModuleDefinition.h"
#include "ModuleTypeId.h"
#include "OfflineEngineHost.h"
#include "TInPort.h"
#include "TOutPort.h"
#include "TSModul.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace polysynth {

inline std::string FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Make, Connect, Knob and BuildVoice of ClassicVoice_test.h, each step checked.
inline TSModul* Make(TSModul* structure, int type, int inputs = 0) {
    bool built = true;
    TSModul* module = MakeModule(structure, type, inputs, built);
    EXPECT_TRUE(built) << "type " << type;
    return module;
}

inline void Connect(TSModul* from, int output, TSModul* to, int input) {
    bool built = true;
    Wire(from, output, to, input, built);
    ASSERT_TRUE(built) << "output " << output << " to input " << input;
}

inline void Knob(TSModul* structure, float high, int position, TSModul* to, int input) {
    bool built = true;
    Fader(structure, high, position, to, input, built);
    EXPECT_TRUE(built);
}

inline Voice BuildVoice(TSModul* structure) {
    const Voice v = BuildVoiceModules(structure);
    EXPECT_TRUE(v.built);
    return v;
}

// The instrument in the engine's top structure (made with eight voices), as BuildInstrument
// makes it; the eight voices reach the one-voice Audio Out through the voice combiner.
inline TSModul* Build(audiotest::Engine& e) {
    TSModul* out = BuildInstrument(e);
    EXPECT_NE(out, nullptr);
    if (out == nullptr) return nullptr;
    EXPECT_EQ(out->mppInPort[0]->mFlags & TInPort::kInvalidPoly, 0u);
    return out;
}

// The MIDI file the fixture writes, read at the render's rate.
inline std::vector<audiotest::TimedMidiEvent> ReadSong(const std::string& fixtures) {
    return audiotest::MidiFileReader::ReadFile(fixtures + "/poly_synth.mid", kRate);
}

// Plays the song through the host and one second of release after its last event.
inline void Play(OfflineEngineHost& host, const std::vector<audiotest::TimedMidiEvent>& song) {
    for (const audiotest::TimedMidiEvent& event : song)
        host.QueueMidi(event.frame, event.status, event.data1, event.data2);
    const std::int64_t tail = static_cast<std::int64_t>(kRate);
    // Blocks of 1536 frames: a MIDI event moved to a block boundary would land at least 342 frames
    // away from its note's frame, which the onset check sees.
    host.Render(song.back().frame + tail, 1536);
}

} // namespace polysynth
