// The classic polyphonic instrument of the render tests, built in a structure through the
// program's own calls: note pitch plus pitch bend drives a sawtooth, the saw goes through a 2-pole
// filter and an amp opened by the gate, an ADSR on the gate sets the saw's amplitude, and a voice
// combiner sums the voices. The filter and envelope settings come from panel faders, which the
// ensemble file keeps. Also the song's playing through the offline host.
#pragma once

#include "AudioTestSupport_test.h"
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

constexpr double kRate = 44100.0;

inline std::string FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// A module made as the program makes it (value sources, voice memory), inserted into the
// structure; growing modules get their inputs first. The processing update lays the memory out.
inline TSModul* Make(TSModul* structure, int type, int inputs = 0) {
    TSModul* module = structure->CreateModule(type);
    while (module->mNumInPorts < inputs) {
        TInPort* input = module->AddInPort();
        input->InitFromDefinition(module->GetDefinition()->GetInPortDefinition(input->GetIndex()));
    }
    EXPECT_EQ(structure->InsertIntoParent(module), module);
    return module;
}

inline void Connect(TSModul* from, int output, TSModul* to, int input) {
    ASSERT_EQ(to->mppInPort[input]->ConnectFrom(from->mppOutPort[output]), 0);
}

// A panel fader over 0..high, moved to the 7-bit position (as the panel or a MIDI controller moves
// it), feeding the input; its range and value are kept in the file.
inline void Knob(TSModul* structure, float high, int position, TSModul* to, int input) {
    TSModul* fader = Make(structure, MT_Fader);
    fader->SetRangeMin(0.0f);
    fader->SetRangeMax(high);
    fader->SetNumSteps(127);
    fader->SetControlStep(position, false, false);
    Connect(fader, 0, to, input);
}

struct Voice {
    TSModul* pitch = nullptr;
    TSModul* gate = nullptr;
    TSModul* bend = nullptr;
    TSModul* filter = nullptr;
    TSModul* envelope = nullptr;
    TSModul* mix = nullptr; // the voice combiner: the instrument's one-voice output
};

// The instrument's modules in the structure, wired up to the voice combiner.
inline Voice BuildVoice(TSModul* structure) {
    Voice v;
    v.pitch = Make(structure, MT_NotePitch); // 0..127 by default
    v.gate = Make(structure, MT_Gate);
    v.bend = Make(structure, MT_PitchBend); // -2..2 by default
    TSModul* keyPlusBend = Make(structure, MT_Adder, 2);
    TSModul* saw = Make(structure, 170);
    v.filter = Make(structure, 303);
    v.envelope = Make(structure, 272);
    TSModul* amp = Make(structure, MT_Multiply, 2);
    v.mix = Make(structure, 442);
    v.gate->SetRangeMax(0.25f); // the envelope peaks at the gate: four voices stay below full scale
    Connect(v.pitch, 0, keyPlusBend, 0);
    Connect(v.bend, 0, keyPlusBend, 1);
    Connect(keyPlusBend, 0, saw, 0);
    Connect(v.gate, 0, v.envelope, 0);
    Connect(v.envelope, 0, saw, 1);
    Connect(saw, 0, v.filter, 2);
    Connect(v.filter, 2, amp, 0);
    Connect(v.gate, 0, amp, 1);
    Connect(amp, 0, v.mix, 0);
    // Filter: cutoff at key 120 (about 8.4 kHz), little resonance. Envelope: attack 10 ms
    // (20 dB of milliseconds), decay 100 ms, sustain 0.7, release 50 ms.
    Knob(structure, 127.0f, 120, v.filter, 0);
    Knob(structure, 1.0f, 13, v.filter, 1);
    Knob(structure, 127.0f, 20, v.envelope, 1);
    Knob(structure, 127.0f, 40, v.envelope, 2);
    Knob(structure, 1.0f, 89, v.envelope, 3);
    Knob(structure, 127.0f, 34, v.envelope, 4);
    return v;
}

// The instrument in the engine's top structure (made with eight voices), feeding both inputs of an
// Audio Out that is the engine's output; the eight voices reach the one-voice Audio Out through the
// voice combiner.
inline TSModul* Build(audiotest::Engine& e) {
    TSModul* top = e.tree->top.get();
    const Voice voice = BuildVoice(top);
    TSModul* out = Make(top, MT_AudioOut);
    Connect(voice.mix, 0, out, 0);
    Connect(voice.mix, 0, out, 1);
    e.audio->SetOutputModule(out);
    e.audio->UpdateProcessing(top);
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
