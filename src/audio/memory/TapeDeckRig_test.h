// Tests of the tape decks: a deck in an ensemble as the program makes it.
#pragma once

#include "AudioRoutineChooser.h"
#include "AudioTestSupport_test.h"
#include "EventRoutineChoice.h"
#include "ModuleCommands.h"
#include "TAudioIO.h"
#include "TEnsemble.h"
#include "TRecordBuffer.h"
#include "VoiceAccess.h"
#include "WireCommands.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace audiotest {

// A tape deck of the type in an ensemble as the program makes it, its first output heard, each
// audio input fed by an oscillator of its own whose output cell the test sets.
struct DeckRig {
    explicit DeckRig(int type) {
        output = Create(MT_AudioOut);
        module = Create(type);
        ensemble.GetUndoManager().Execute(
            std::make_unique<WireCreateCommand>(output->mppInPort[0], module->mppOutPort[0]));
        const int inputs = type == MT_Tapedeck2Ch ? 2 : 1;
        for (int i = 0; i < inputs; ++i) {
            sources.push_back(Create(kSawType));
            ensemble.GetUndoManager().Execute(
                std::make_unique<WireCreateCommand>(module->mppInPort[i], sources.back()->mppOutPort[0]));
        }
    }

    TSModul* Create(int t) {
        TSModul* made = top->CreateModule(t);
        ensemble.GetUndoManager().Execute(std::make_unique<ModulCreateCommand>(made));
        return made;
    }
    TModuleMem& Mem() const { return *module->mpMem; }
    TRecordBuffer& Tape() const { return *module->mpRecordBuffer; }
    float& Cell(int slot) const { return Mem().mpOut[slot]; }
    std::int32_t Int(int slot) const { return IntOf(Cell(slot)); }
    // One frame with the inputs at left and right.
    void Run(float left, float right = 0.0f) {
        *const_cast<float*>(Mem().mppInputs[0]) = left;
        if (sources.size() > 1) *const_cast<float*>(Mem().mppInputs[1]) = right;
        ChooseAudioRoutine (*module)(&Mem());
    }
    void Event(std::int32_t id, float value) { GetEventFkt(*module, 1, id)(&Mem(), 0, value); }

    static constexpr int kSawType = 170;
    modtest::RecordingObserver controller;
    TEnsemble ensemble{&controller};
    TAudioIO& engine = TAudioIO::AttachNew(ensemble);
    TSModul* top = ensemble.mpTopModule;
    TSModul* module = nullptr;
    TSModul* output = nullptr;
    std::vector<TSModul*> sources;
};

} // namespace audiotest
