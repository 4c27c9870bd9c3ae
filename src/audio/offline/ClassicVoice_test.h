// The classic polyphonic instrument, built in a structure through the program's own calls: note
// pitch plus pitch bend drives a sawtooth, the saw goes through a 2-pole filter and an amp opened by
// the gate, an ADSR on the gate sets the saw's amplitude, and a voice combiner sums the voices. The
// filter and envelope settings come from panel faders, which the ensemble file keeps. The builders
// report a refused module or wire in `built` and check nothing else, so that the benchmark builds
// the same instrument as the render tests (ClassicPolySynth_test.h checks each step).
#pragma once

#include "AudioTestSupport_test.h"
#include "ModuleDefinition.h"
#include "ModuleTypeId.h"
#include "TInPort.h"
#include "TOutPort.h"
#include "TSModul.h"

namespace polysynth {

constexpr double kRate = 44100.0;

// A module made as the program makes it (value sources, voice memory), inserted into the
// structure; growing modules get their inputs first. The processing update lays the memory out.
// A structure that refuses it clears built.
inline TSModul* MakeModule(TSModul* structure, int type, int inputs, bool& built) {
    TSModul* module = structure->CreateModule(type);
    while (module->mNumInPorts < inputs) {
        TInPort* input = module->AddInPort();
        input->InitFromDefinition(module->GetDefinition()->GetInPortDefinition(input->GetIndex()));
    }
    if (structure->InsertIntoParent(module) != module) built = false;
    return module;
}

// A wire from an output to an input; a refused wire clears built.
inline void Wire(TSModul* from, int output, TSModul* to, int input, bool& built) {
    if (to->mppInPort[input]->ConnectFrom(from->mppOutPort[output]) != 0) built = false;
}

// A panel fader over 0..high, moved to the 7-bit position (as the panel or a MIDI controller moves
// it), feeding the input; its range and value are kept in the file.
inline void Fader(TSModul* structure, float high, int position, TSModul* to, int input, bool& built) {
    TSModul* fader = MakeModule(structure, MT_Fader, 0, built);
    fader->SetRangeMin(0.0f);
    fader->SetRangeMax(high);
    fader->SetNumSteps(127);
    fader->SetControlStep(position, false, false);
    Wire(fader, 0, to, input, built);
}

struct Voice {
    TSModul* pitch = nullptr;
    TSModul* gate = nullptr;
    TSModul* bend = nullptr;
    TSModul* filter = nullptr;
    TSModul* envelope = nullptr;
    TSModul* mix = nullptr; // the voice combiner: the instrument's one-voice output
    bool built = true;      // every module inserted and every wire made
};

// The instrument's modules in the structure, wired up to the voice combiner.
inline Voice BuildVoiceModules(TSModul* structure) {
    Voice v;
    bool& built = v.built;
    v.pitch = MakeModule(structure, MT_NotePitch, 0, built); // 0..127 by default
    v.gate = MakeModule(structure, MT_Gate, 0, built);
    v.bend = MakeModule(structure, MT_PitchBend, 0, built); // -2..2 by default
    TSModul* keyPlusBend = MakeModule(structure, MT_Adder, 2, built);
    TSModul* saw = MakeModule(structure, 170, 0, built);
    v.filter = MakeModule(structure, 303, 0, built);
    v.envelope = MakeModule(structure, 272, 0, built);
    TSModul* amp = MakeModule(structure, MT_Multiply, 2, built);
    v.mix = MakeModule(structure, 442, 0, built);
    v.gate->SetRangeMax(0.25f); // the envelope peaks at the gate: four voices stay below full scale
    Wire(v.pitch, 0, keyPlusBend, 0, built);
    Wire(v.bend, 0, keyPlusBend, 1, built);
    Wire(keyPlusBend, 0, saw, 0, built);
    Wire(v.gate, 0, v.envelope, 0, built);
    Wire(v.envelope, 0, saw, 1, built);
    Wire(saw, 0, v.filter, 2, built);
    Wire(v.filter, 2, amp, 0, built);
    Wire(v.gate, 0, amp, 1, built);
    Wire(amp, 0, v.mix, 0, built);
    // Filter: cutoff at key 120 (about 8.4 kHz), little resonance. Envelope: attack 10 ms
    // (20 dB of milliseconds), decay 100 ms, sustain 0.7, release 50 ms.
    Fader(structure, 127.0f, 120, v.filter, 0, built);
    Fader(structure, 1.0f, 13, v.filter, 1, built);
    Fader(structure, 127.0f, 20, v.envelope, 1, built);
    Fader(structure, 127.0f, 40, v.envelope, 2, built);
    Fader(structure, 1.0f, 89, v.envelope, 3, built);
    Fader(structure, 127.0f, 34, v.envelope, 4, built);
    return v;
}

// The instrument in the engine's top structure, feeding both inputs of an Audio Out that is the
// engine's output; the voices reach the one-voice Audio Out through the voice combiner. The
// processing is updated; the Audio Out, or null when a module or wire was refused.
inline TSModul* BuildInstrument(audiotest::Engine& e) {
    TSModul* top = e.tree->top.get();
    Voice voice = BuildVoiceModules(top);
    TSModul* out = MakeModule(top, MT_AudioOut, 0, voice.built);
    Wire(voice.mix, 0, out, 0, voice.built);
    Wire(voice.mix, 0, out, 1, voice.built);
    e.audio->SetOutputModule(out);
    e.audio->UpdateProcessing(top);
    return voice.built ? out : nullptr;
}

} // namespace polysynth
