// The classic polyphonic instrument of the render tests: note pitch and gate in, sawtooth, 2-pole
// filter, ADSR, amp, Audio Out, made through the program's own module and wire calls in the top
// structure of a test engine (made with eight voices).
#pragma once

#include "AudioTestSupport_test.h"
#include "EventRoutineChoice.h"
#include "ModuleDefinition.h"
#include "TEnsemble.h"
#include "TInPort.h"
#include "TInstr.h"
#include "TOutPort.h"
#include "TSrcVar.h"

#include <gtest/gtest.h>

namespace polysynth {

// A module made as the program makes it (value sources, voice memory), inserted into the top
// structure; growing modules get their inputs first. The processing update lays the memory out.
inline TSModul* Make(audiotest::Engine& e, int type, int inputs = 0) {
    TSModul* top = e.tree->top.get();
    TSModul* module = top->CreateModule(type);
    while (module->mNumInPorts < inputs) {
        TInPort* input = module->AddInPort();
        input->InitFromDefinition(module->GetDefinition()->GetInPortDefinition(input->GetIndex()));
    }
    top->InsertIntoParent(module);
    return module;
}

// A value-source module with the given range (MIDI modules map 0..127 onto it).
inline void SetRange(TSModul* module, float low, float high) {
    module->mpSrcVar->SetRangeMax(high);
    module->mpSrcVar->SetRangeMin(low);
    module->mpSrcVar->mMidiLow = 0;
    module->mpSrcVar->mMidiHigh = 127;
}

// An unconnected event input set for every voice, as a panel control wired to it would set it.
inline void SetInput(TSModul* module, int input, float value) {
    TModuleMem* mem = module->mpMem;
    const EventRoutine routine = GetEventFkt(*module, mem->mNumVoices, module->mppInPort[input]->mSlot);
    ASSERT_NE(routine, nullptr) << "input " << input << " of type " << module->mType << " takes no events";
    for (int voice = 0; voice < mem->mNumVoices; ++voice)
        routine(mem, voice, value);
}

inline void Connect(TSModul* from, int output, TSModul* to, int input) {
    ASSERT_EQ(to->mppInPort[input]->ConnectFrom(from->mppOutPort[output]), 0);
}

// Builds the instrument and its processing in the engine's top structure.
inline void Build(audiotest::Engine& e) {
    TSModul* top = e.tree->top.get();
    TSModul* pitch = Make(e, 50);
    TSModul* gate = Make(e, 52);
    TSModul* bend = Make(e, 51);
    TSModul* keyPlusBend = Make(e, MT_Adder, 2);
    TSModul* saw = Make(e, 170);
    TSModul* filter = Make(e, 303);
    TSModul* envelope = Make(e, 272);
    TSModul* amp = Make(e, MT_Multiply, 2);
    TSModul* mix = Make(e, 442);
    TSModul* out = Make(e, MT_AudioOut);
    SetRange(pitch, 0.0f, 127.0f);
    SetRange(gate, 0.0f, 0.25f); // the envelope peaks at the gate: four voices stay below full scale
    SetRange(bend, -2.0f, 2.0f);
    Connect(pitch, 0, keyPlusBend, 0);
    Connect(bend, 0, keyPlusBend, 1);
    Connect(keyPlusBend, 0, saw, 0);
    Connect(gate, 0, envelope, 0);
    Connect(envelope, 0, saw, 1);
    Connect(saw, 0, filter, 2);
    Connect(filter, 2, amp, 0);
    Connect(gate, 0, amp, 1);
    Connect(amp, 0, mix, 0);
    Connect(mix, 0, out, 0);
    Connect(mix, 0, out, 1);
    e.audio->SetOutputModule(out);
    e.audio->UpdateProcessing(top);
    // Filter: cutoff at key 120 (about 8.4 kHz), little resonance. Envelope: attack 10 ms
    // (20 dB of milliseconds), decay 100 ms, sustain 0.7, release 50 ms.
    SetInput(filter, 0, 120.0f);
    SetInput(filter, 1, 0.1f);
    SetInput(envelope, 1, 20.0f);
    SetInput(envelope, 2, 40.0f);
    SetInput(envelope, 3, 0.7f);
    SetInput(envelope, 4, 34.0f);

    // The eight voices reach the one-voice Audio Out through the voice combiner.
    ASSERT_EQ(out->mppInPort[0]->mFlags & TInPort::kInvalidPoly, 0u);
}

} // namespace polysynth
