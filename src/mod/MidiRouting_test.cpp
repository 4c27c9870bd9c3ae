// MIDI made inside a structure reaches the MIDI modules of the instrument as received MIDI does,
// and panel controls follow their remote input.
#include "EditTestSupport_test.h"
#include "MidiRoutines.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TSrcVar.h"

#include <gtest/gtest.h>

using edittest::EditStructure;

namespace {

// An instrument module in the top structure whose MIDI modules are made through the program's
// creation path (which enters them in the instrument's tables) and have laid-out, active memory.
class MidiRouting : public ::testing::Test {
protected:
    TSModul* Make(int type) {
        TSModul* module = s.Create(instrument, type);
        module->mpMem->SetVoiceLayout(s.ensemble.GetModuleHeap());
        module->mFlags0 &= static_cast<uint8_t>(~(TSModul::kF0Inactive | TSModul::kF0InactiveCandidate));
        return module;
    }
    static float Out(const TSModul* module, int slot = 0) { return *module->mpMem->OutputValue(slot, 0); }

    EditStructure s;
    TSModul* instrument = s.Create(MT_Instrument);
    TInstr* instr = instrument->mpInstr;
};

TEST_F(MidiRouting, EveryKindReachesItsReceiversAsReceivedMidiDoes) {
    TSModul* gate = Make(MT_Gate);
    TSModul* controller = Make(57);
    controller->SetNoteNr(7);
    TSModul* bend = Make(51);
    for (TSModul* m : {gate, controller, bend}) {
        m->mpSrcVar->mRangeMin = -1.0f;
        m->mpSrcVar->mRangeMax = 1.0f;
    }
    // The routing module is any module of the instrument.
    TSModul* router = Make(MT_Fader);

    struct Case {
        int kind;
        int index;
        float value;
        const TSModul* receiver;
        float expected;
    };
    const Case cases[] = {
        {1, 60, 1.0f, gate, 1.0f},                       // note on, mapped velocity
        {0, 60, 0.3f, gate, 0.0f},                       // note off
        {1, 61, 0.007874f, gate, -1.0f + 2 * 0.007874f}, // at the threshold: a note on
        {1, 61, 0.00787f, gate, 0.0f},                   // below it: the note off of the open note
        {1, 62, 3.0f, gate, 1.0f},                       // clamped to 1
        {3, 7, 1.0f, controller, 1.0f},
        {3, 8, 0.0f, controller, 1.0f},     // another controller number
        {3, 7, -2.0f, controller, -1.0f},   // clamped to 0
        {6, 0, 64.0f / 127.0f, bend, 0.0f}, // pitch bend with low part 0
        {6, 0, 7.0f, bend, 0.984495f},      // clamped to 1: the top without the low part
    };
    for (const Case& c : cases) {
        router->RouteMidiToInstrument(c.kind, c.index, c.value);
        EXPECT_NEAR(Out(c.receiver), c.expected, 1e-3f) << "kind " << c.kind << " index " << c.index;
    }

    // With the instrument's MIDI input off nothing arrives.
    instr->mMidiInActive = 0;
    router->RouteMidiToInstrument(3, 7, 0.5f);
    router->RouteMidiToInstrument(1, 62, 0.0f);
    EXPECT_EQ(Out(controller), -1.0f);
    EXPECT_EQ(Out(gate), 1.0f);
}

TEST_F(MidiRouting, KeyPressureTakesTheShiftedKeyAndNotesDoNot) {
    // A fader that learned key pressure of key 60 receives the key's pressure.
    TSModul* fader = Make(MT_Fader);
    fader->mpSrcVar->mMidiLearn = true;
    ASSERT_TRUE(instr->LearnPolyPressure(60));
    fader->mpSrcVar->mMidiLearn = false;
    TSModul* gate = Make(MT_Gate);
    instr->mNoteShift = 2;
    struct Case {
        int kind;
        int index;
        float value;
        float faderValue;
        float gateOut;
    };
    const Case cases[] = {
        {1, 58, 0.5f, 0.0f, 0.5f}, // a note is not shifted: the gate opens with key 58
        {2, 60, 0.7f, 0.0f, 0.5f}, // key 62: not the fader's
        {2, 58, 0.7f, 0.7f, 0.5f}, // key 60
        {0, 60, 0.0f, 0.7f, 0.5f}, // the note off of key 60 does not close key 58's gate
        {0, 58, 0.0f, 0.7f, 0.0f},
    };
    for (const Case& c : cases) {
        gate->RouteMidiToInstrument(c.kind, c.index, c.value);
        EXPECT_NEAR(fader->mpSrcVar->mValue, c.faderValue, 1e-2f) << c.kind << " " << c.index;
        EXPECT_NEAR(Out(gate), c.gateOut, 1e-6f) << c.kind << " " << c.index;
    }
}

} // namespace
