// MIDI made inside a structure reaches the MIDI modules of the instrument as received MIDI does,
// and panel controls follow their remote input.
#include "EditTestSupport_test.h"
#include "InstrMidiCommands.h"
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
        m->mpSrcVar->SetRangeMin(-1.0f);
        m->mpSrcVar->SetRangeMax(1.0f);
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

// A program change made inside the structure recalls the snapshot as a received one does, when the
// instrument recalls by MIDI.
TEST_F(MidiRouting, AProgramChangeRecallsTheSnapshotWhenTheInstrumentRecallsByMidi) {
    TSModul* fader = Make(MT_Fader);
    fader->SetControlStep(30, false, false);
    ASSERT_EQ(instr->StoreSnapshot(3, TStr("three"), false, 0), 3);
    fader->SetControlStep(100, false, false);
    ASSERT_EQ(instr->StoreSnapshot(4, TStr("four"), false, 0), 4);
    const auto position = [fader] { return fader->mpSrcVar->ValueToMidi(fader->mpSrcVar->mValue); };

    instr->mRecallByMidi = 0;
    fader->RouteMidiToInstrument(4, 3, 0.0f);
    EXPECT_EQ(position(), 100) << "not recalling by MIDI";

    instr->mRecallByMidi = 1;
    fader->RouteMidiToInstrument(4, 3, 0.0f);
    EXPECT_EQ(position(), 30);
    // Another instrument's MIDI Out modules deliver through the same road; the data is a byte.
    instrument->HandleMidiMessage(4, 4 + 128, 0.0f);
    EXPECT_EQ(position(), 100);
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

namespace {

// Panel controls of an instrument with their remote input, receiving through the instrument's
// MIDI input as the ensemble's dispatcher hands it on.
class RemoteControls : public MidiRouting {
protected:
    // A control whose remote controller input is on with the number.
    TSModul* RemoteControl(int type, int number) {
        TSModul* control = Make(type);
        control->SetNoteNr(number);
        EXPECT_TRUE(instr->SetControlRemote(control, true));
        return control;
    }
    static int Position(const TSrcVar* source) { return source->ValueToMidi(source->mValue); }
};

TEST_F(RemoteControls, SoftTakeoverTakesAValueThatMeetsTheCurrentOneWithinItsMargin) {
    TSModul* fader = RemoteControl(MT_Fader, 7);
    fader->SetSoftTakeover(true);
    TSrcVar* source = fader->mpSrcVar;
    fader->SetControlStep(64, false, false); // the panel moved it
    struct Step {
        int panelPosition; // moved on the panel first; -1: not moved
        float incoming;
        int expectedPosition;
    };
    const Step steps[] = {
        {-1, 0.2f, 64}, // from 0 (the last value received) to 0.2: does not reach 0.504
        {-1, 0.4f, 64}, // 0.2 to 0.4: still below
        {-1, 0.6f, 76}, // 0.4 to 0.6 crosses it
        {-1, 0.7f, 89}, // last 0.6 is above 76/127 = 0.598 by less than the margin
        {75, 0.8f, 75}, // last 0.7 is far above 0.591 and the value goes further up
        {-1, 0.5f, 64}, // coming down from above meets it
    };
    for (const Step& step : steps) {
        if (step.panelPosition >= 0) fader->SetControlStep(step.panelPosition, false, false);
        instr->ControllerIn(7, step.incoming);
        EXPECT_EQ(Position(source), step.expectedPosition) << "incoming " << step.incoming;
        EXPECT_EQ(source->mLastMidiIn, step.incoming);
    }
}

TEST_F(RemoteControls, IncrementalAndPlainControlsFollowTheirController) {
    TSModul* plain = RemoteControl(MT_Fader, 7);
    TSModul* incremental = RemoteControl(MT_Fader, 8);
    incremental->SetIncremental(true);
    incremental->SetControlStep(64, false, false);
    struct Case {
        int number;
        int value; // 7 bits
        int plainPosition;
        int incrementalPosition;
    };
    const Case cases[] = {
        {7, 100, 100, 64}, {7, 200, 127, 64}, // clamped to 1
        {8, 65, 127, 65},  {8, 62, 127, 62},  // one up, three down
        {8, 70, 127, 74},  {9, 0, 127, 74},   // 2r - 128 up; another controller
    };
    for (const Case& c : cases) {
        instr->ControllerIn(c.number, static_cast<float>(c.value) / 127.0f);
        EXPECT_EQ(Position(plain->mpSrcVar), c.plainPosition) << c.number << " " << c.value;
        EXPECT_EQ(Position(incremental->mpSrcVar), c.incrementalPosition) << c.number << " " << c.value;
    }
    // The fader's output carries the new value.
    EXPECT_NEAR(Out(incremental), incremental->mpSrcVar->GetModuleValue(), 1e-6f);
}

TEST_F(RemoteControls, ASwitchThatMovesMarksTheEnsembleModified) {
    TSModul* selector = RemoteControl(MT_Switch, 9);
    ASSERT_EQ(s.ensemble.GetModified(), 0);
    const int entries = selector->mpSrcVar->GetNumEntries();
    ASSERT_GE(entries, 1);
    const int start = Position(selector->mpSrcVar);
    instr->ControllerIn(9, static_cast<float>(start) / static_cast<float>(entries)); // where it stands
    EXPECT_EQ(s.ensemble.GetModified(), 0);
    const int other = start == 0 ? 1 : 0;
    instr->ControllerIn(9, static_cast<float>(other) / static_cast<float>(entries));
    EXPECT_EQ(Position(selector->mpSrcVar), other);
    EXPECT_EQ(s.ensemble.GetModified(), 1);
}

TEST_F(RemoteControls, ButtonsPlayedByANoteFollowTheKeyOrToggleOnThePress) {
    TSModul* gateButton = Make(MT_Button);
    gateButton->SetButtonMode(2);
    TSModul* toggle = Make(MT_Button);
    toggle->SetButtonMode(3);
    for (TSModul* button : {gateButton, toggle}) {
        button->mpSrcVar->mMidiLearn = true;
    }
    ASSERT_TRUE(instr->LearnNote(60));
    for (TSModul* button : {gateButton, toggle}) {
        button->mpSrcVar->mMidiLearn = false;
    }
    struct Step {
        bool press;
        float velocity;
        float gateValue;
        float toggleValue;
    };
    const Step steps[] = {
        {true, 0.2f, 0.5f, 0.5f},  // any velocity presses fully
        {false, 0.0f, 0.0f, 0.5f}, // the release does not move the toggle
        {true, 1.0f, 0.5f, 0.0f},  // the next press flips it back
        {false, 0.0f, 0.0f, 0.0f}, {true, 0.6f, 0.5f, 0.5f},
    };
    for (const Step& step : steps) {
        step.press ? instr->NoteOn(60, step.velocity) : instr->NoteOff(60, -step.velocity);
        EXPECT_EQ(gateButton->mpSrcVar->mValue, step.gateValue);
        EXPECT_EQ(toggle->mpSrcVar->mValue, step.toggleValue);
    }
}

TEST_F(RemoteControls, TheYOfAnXYHasItsOwnNumber) {
    TSModul* xy = RemoteControl(MT_XY, 10);
    ASSERT_NE(xy->mpSrcVar2, nullptr);
    xy->SetNoteNr2(11);
    const float x = xy->mpSrcVar->mValue;
    instr->ControllerIn(11, 1.0f);
    EXPECT_EQ(xy->mpSrcVar2->mValue, 1.0f);
    EXPECT_EQ(xy->mpSrcVar->mValue, x);
    EXPECT_NEAR(Out(xy, 1), xy->mpSrcVar2->GetModuleValue(), 1e-6f);
    instr->ControllerIn(10, 0.0f);
    EXPECT_EQ(xy->mpSrcVar->mValue, 0.0f);
    EXPECT_EQ(xy->mpSrcVar2->mValue, 1.0f);
}

} // namespace

namespace {

using Kind = TMidiInTables::Kind;

bool Listed(const TInstr* instr, Kind kind, const TSModul* module) {
    for (const TMidiTableEntry& entry : instr->GetMidiTables().Get(kind).entries)
        if (entry.record == module->mpMem)
            return entry.fromPanel && entry.routine == &PanelControlEventRoutine;
    return false;
}

// The remote tables a control sits in: controller, poly pressure, note on, note off.
std::vector<bool> RemoteTables(const TInstr* instr, const TSModul* module) {
    return {Listed(instr, TMidiInTables::Controller, module),
            Listed(instr, TMidiInTables::PolyPressure, module), Listed(instr, TMidiInTables::NoteOn, module),
            Listed(instr, TMidiInTables::NoteOff, module)};
}

TEST_F(MidiRouting, TheRemoteTypeChoosesTheTablesWhileTheRemoteInputIsOn) {
    TSModul* fader = Make(MT_Fader);
    const std::vector<bool> none{false, false, false, false};
    struct Case {
        int type;
        std::vector<bool> tables;
    };
    const Case cases[] = {
        {0, {true, false, false, false}},
        {1, {false, true, false, false}},
        {2, {false, false, true, true}},
    };
    for (const Case& c : cases) {
        // Off: the type is stored and the control stays out of the remote tables.
        fader->SetRemoteType(30 + c.type, c.type);
        EXPECT_EQ((fader->mFlags0 & TSModul::kF0RemoteTypeMask) >> 6, c.type);
        EXPECT_EQ(RemoteTables(instr, fader), none) << c.type;
        // On through the property command, with the remote number it has.
        fader->SetNoteNr(40 + c.type);
        s.undo().Execute(std::make_unique<SetRemoteCmd>(fader, true));
        EXPECT_EQ(RemoteTables(instr, fader), c.tables) << c.type;
        EXPECT_EQ(fader->GetNoteNr(), 40 + c.type);
        // A new type while on moves the control and takes the number.
        const int next = (c.type + 1) % 3;
        fader->SetRemoteType(50, next);
        EXPECT_EQ(RemoteTables(instr, fader), cases[next].tables) << c.type;
        EXPECT_EQ(fader->GetNoteNr(), 50);
        s.undo().Undo(); // off again
        EXPECT_EQ(RemoteTables(instr, fader), none) << c.type;
        EXPECT_EQ(instr->GetMidiTables().Get(TMidiInTables::PanelElements).Count(), 1);
    }
    // A module without remote input only keeps the switch.
    TSModul* controller = Make(57);
    controller->SetRemote(5, true);
    EXPECT_NE(controller->mFlags0 & TSModul::kF0Remote, 0);
    EXPECT_EQ(RemoteTables(instr, controller), (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(instr->GetMidiTables().Get(TMidiInTables::Controller).Count(), 1); // as a MIDI module
}

} // namespace

namespace {

// A note's pitch carries the tune of its instrument and of every instrument around it.
TEST(NotePitch, NestedInstrumentsAddTheirTunes) {
    EditStructure s;
    TSModul* outer = s.Create(MT_Instrument);
    TSModul* inner = s.Create(outer, MT_Instrument);
    TSModul* pitch = s.Create(inner, 50);
    pitch->mpMem->SetVoiceLayout(s.ensemble.GetModuleHeap());
    pitch->mpSrcVar->mRangeLow = 0.0f;
    pitch->mpSrcVar->mRangeHigh = 127.0f;
    struct Case {
        float topTune;
        float outerTune;
        float innerTune;
        float expected;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 60.0f},
        {0.0f, 0.0f, 1.0f, 61.0f},
        {0.0f, 2.0f, 1.0f, 63.0f},
        {-0.5f, 2.0f, -1.0f, 60.5f},
    };
    for (const Case& c : cases) {
        s.top->mpInstr->SetTune(c.topTune, false);
        outer->mpInstr->SetTune(c.outerTune, false);
        inner->mpInstr->SetTune(c.innerTune, false);
        pitch->RouteMidiToInstrument(1, 60, 1.0f);
        pitch->RouteMidiToInstrument(0, 60, 0.0f);
        EXPECT_FLOAT_EQ(*pitch->mpMem->OutputValue(0, 0), c.expected) << c.outerTune << " " << c.innerTune;
    }
}

} // namespace
