// The document values that routines read from the module record follow every change the program
// makes to them: instrument tune and unison spread, the ensemble's bulk-update counter, the type,
// the MIDI settings of a module and its value source.
#include "EditTestSupport_test.h"
#include "EnvelopeEvents.h"
#include "EnvelopeState.h"
#include "InstrMidiCommands.h"
#include "MidiRoutines.h"
#include "ModuleTypeId.h"
#include "RoutineTestSupport_test.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TSrcVar.h"
#include "TableLookup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using edittest::ConsumerStructure;

namespace {

class RecordCopies : public routinetest::SharedTablesFixture {};

// The routines are called directly here, on modules made active with laid-out records.
float PitchOf(TSModul* pitch, std::int32_t note, std::int32_t unison) {
    NotePitchRoutine(pitch->mpMem, note, 1.0f, 0, unison);
    return *pitch->mpMem->OutputValue(0);
}

// Voice 0 of every output slot.
std::vector<float> OutputsOf(TModuleMem& mem) {
    std::vector<float> values;
    for (int slot = 0; slot < mem.mNumOut; ++slot)
        values.push_back(*mem.OutputValue(slot, 0));
    return values;
}

std::int32_t IntAt(TModuleMem& mem, int slot) {
    std::int32_t n = 0;
    std::memcpy(&n, mem.OutputValue(slot), sizeof n);
    return n;
}

TEST_F(RecordCopies, NotePitchFollowsTheTuneOfEveryInstrumentAroundAndTheUnisonSpread) {
    ConsumerStructure s;
    TSModul* nested = s.Create(MT_Instrument);
    ASSERT_NE(nested, nullptr);
    TSModul* pitch = s.Create(nested, MT_NotePitch);
    ASSERT_NE(pitch, nullptr);
    ASSERT_EQ(pitch->mpMem->mpInstr, nested->mpInstr);
    s.Ready(pitch);
    const float base = MapMidiRange(pitch->mpMem, 60);

    nested->mpInstr->SetTune(0.25f, false);
    EXPECT_FLOAT_EQ(PitchOf(pitch, 60, 0), base + 0.25f);
    // The outer instrument's tune reaches the nested one's modules.
    s.top->mpInstr->SetTune(-2.0f, false);
    EXPECT_FLOAT_EQ(PitchOf(pitch, 60, 0), base - 1.75f);
    nested->mpInstr->SetUnisonSpread(0.5f);
    EXPECT_FLOAT_EQ(PitchOf(pitch, 60, 1), base - 1.75f + 0.5f);
    EXPECT_FLOAT_EQ(PitchOf(pitch, 60, 2), base - 1.75f - 0.5f);

    // Taken out by undo, tuned meanwhile, put back by redo: the record has the tune of now.
    ASSERT_TRUE(s.undo().CanUndo());
    s.undo().Undo();
    nested->mpInstr->SetTune(1.0f, false);
    s.undo().Redo();
    ASSERT_EQ(nested->mNumChildren, 1);
    s.Ready(pitch);
    EXPECT_FLOAT_EQ(PitchOf(pitch, 60, 0), base - 1.0f);
}

// A new active module of the type, made by a creation command; its record.
TModuleMem& ReadyRecord(ConsumerStructure& s, int type) {
    TSModul* module = s.Create(type);
    s.Ready(module);
    return *module->mpMem;
}

TEST_F(RecordCopies, GatesWaitForTheBulkUpdateOfTheModulesEnsemble) {
    ConsumerStructure s;
    TModuleMem& mem = ReadyRecord(s, MT_ADSREnv);
    const std::vector<float> before = OutputsOf(mem);
    s.ensemble.RaiseMorphSuspend();
    EventEnvNewGate(&mem, 0, 1.0f);
    s.ensemble.LowerMorphSuspend();
    EXPECT_EQ(OutputsOf(mem), before);
    EventEnvNewGate(&mem, 0, 1.0f);
    EXPECT_NE(OutputsOf(mem), before);
}

TEST_F(RecordCopies, HoldTimeUsesTheLayoutOfTheModulesType) {
    ConsumerStructure s;
    TModuleMem& mem = ReadyRecord(s, MT_AHDSREnv);
    const std::int32_t n = HoldSamples(0.0f, mem.mRateFactor);
    ASSERT_GT(n, 0);
    HoldTimeEvent(&mem, 0, 0.0f);
    EXPECT_EQ(IntAt(mem, HoldSustainEnvSlot::kHoldLength), n);
    EXPECT_EQ(IntAt(mem, HoldSustainEnvSlot::kHoldCount), n);
}

// Output slot 0, voice 0.
float Out(const TSModul& module) {
    return *module.mpMem->OutputValue(0);
}

// A change the program makes to a MIDI setting of a module after its record was made, and what a
// MIDI routine answers on a module of the type without (`before`) and with (`after`) the change.
struct MidiSettingChange {
    const char* name;
    int type;
    void (*setup)(TSModul&); // on both modules first; may be null
    void (*change)(ConsumerStructure&, TSModul&);
    float (*probe)(TSModul&);
    float before;
    float after;
    bool undoable; // the change is a command: its undo brings `before` back
};

TEST_F(RecordCopies, MidiRoutinesFollowEveryChangeOfTheMidiSettings) {
    const auto notePitch = [](TSModul& m) {
        NotePitchRoutine(m.mpMem, 127, 1.0f, 0, 0);
        return Out(m);
    };
    const auto lowestNotePitch = [](TSModul& m) {
        NotePitchRoutine(m.mpMem, 0, 1.0f, 0, 0);
        return Out(m);
    };
    const auto bendUp = [](TSModul& m) {
        PitchBendRoutine(m.mpMem, 127, 1.0f);
        return Out(m);
    };
    const auto bendDown = [](TSModul& m) {
        PitchBendRoutine(m.mpMem, 0, 0.0f);
        return Out(m);
    };
    const auto gate = [](TSModul& m) {
        GateRoutine(m.mpMem, 60, 0.5f, 0, 0);
        return Out(m);
    };
    // Controller 9 to 0.3, then controller 0 to 0.9.
    const auto controllers = [](TSModul& m) {
        ControllerRoutine(m.mpMem, 9, 0.3f);
        ControllerRoutine(m.mpMem, 0, 0.9f);
        return Out(m);
    };
    // A jump to 0.3 (controller 0): soft takeover refuses it while the control stands above.
    const auto jump = [](TSModul& m) {
        ControllerRoutine(m.mpMem, 0, 0.3f);
        return Out(m);
    };
    const auto jumpFrom64 = [](TSModul& m) {
        m.SetControlStep(64, false, false);
        ControllerRoutine(m.mpMem, 0, 0.3f);
        return Out(m);
    };
    const auto clockReset = [](TSModul& m) {
        ResetClockModule(m.mpMem, 2);
        return Out(m);
    };
    const auto topOfRange = [](TSModul& m) { return MapMidiRange(m.mpMem, 127); };
    const auto softTakeover = [](TSModul& m) { m.SetSoftTakeover(true); };

    const MidiSettingChange cases[] = {
        {"range maximum", MT_NotePitch, nullptr, [](ConsumerStructure&, TSModul& m) { m.SetRangeMax(60.0f); },
         notePitch, 127.0f, 60.0f, false},
        {"range minimum", MT_NotePitch, nullptr, [](ConsumerStructure&, TSModul& m) { m.SetRangeMin(12.0f); },
         lowestNotePitch, 0.0f, 12.0f, false},
        {"bend maximum", MT_PitchBend, nullptr, [](ConsumerStructure&, TSModul& m) { m.SetRangeMax(5.0f); },
         bendUp, 2.0f, 5.0f, false},
        {"bend minimum", MT_PitchBend, nullptr, [](ConsumerStructure&, TSModul& m) { m.SetRangeMin(-7.0f); },
         bendDown, -2.0f, -7.0f, false},
        {"clock gate", MT_StartStop, nullptr, [](ConsumerStructure&, TSModul& m) { m.SetRangeMin(0.5f); },
         clockReset, 1.0f, 0.5f, false},
        {"fader range, steps kept", MT_Fader, nullptr,
         [](ConsumerStructure&, TSModul& m) { m.SetRangeMax(4.0f); }, topOfRange, 1.0f, 4.0f, false},
        {"upper MIDI limit", MT_Gate, nullptr,
         [](ConsumerStructure&, TSModul& m) { m.SetMidiUpperLimit(63); }, gate, 0.5f, 1.0f, false},
        {"lower MIDI limit", MT_Gate, nullptr,
         [](ConsumerStructure&, TSModul& m) { m.SetMidiLowerLimit(64); }, gate, 0.5f, 0.0f, false},
        {"controller number", MT_Controller, nullptr, [](ConsumerStructure&, TSModul& m) { m.SetNoteNr(9); },
         controllers, 0.9f, 0.3f, false},
        {"panel value", MT_Controller, softTakeover,
         [](ConsumerStructure&, TSModul& m) { m.SetControlStep(100, false, false); }, jump, 0.3f,
         100.0f / 127.0f, false},
        {"soft takeover", MT_Controller, nullptr,
         [](ConsumerStructure& s, TSModul& m) {
             s.undo().Execute(std::make_unique<SetSoftTakeoverCmd>(&m, true));
         },
         jumpFrom64, 0.3f, 64.0f / 127.0f, true},
    };
    for (const MidiSettingChange& c : cases) {
        SCOPED_TRACE(c.name);
        ConsumerStructure s;
        TSModul* plain = s.Create(c.type);
        TSModul* changed = s.Create(c.type);
        ASSERT_NE(changed, nullptr);
        for (TSModul* m : {plain, changed}) {
            s.Ready(m);
            if (c.setup != nullptr) c.setup(*m);
        }
        c.change(s, *changed);
        // Stepped controller outputs are within one MIDI step.
        EXPECT_NEAR(c.probe(*plain), c.before, 1e-2f);
        EXPECT_NEAR(c.probe(*changed), c.after, 1e-2f);
        if (c.undoable) {
            s.undo().Undo();
            EXPECT_NEAR(c.probe(*changed), c.before, 1e-2f);
        }
    }
}

// Taken out by undo, changed meanwhile, put back by redo: the new record has the settings of now.
TEST_F(RecordCopies, ARemadeRecordTakesTheMidiSettingsOfNow) {
    ConsumerStructure s;
    TSModul* controller = s.Create(MT_Controller);
    s.undo().Undo();
    ASSERT_EQ(controller->mpMem, nullptr);
    controller->SetNoteNr(5);
    controller->SetMidiUpperLimit(63);
    s.undo().Redo();
    ASSERT_NE(controller->mpMem, nullptr);
    s.Ready(controller);
    ControllerRoutine(controller->mpMem, 0, 0.3f);
    EXPECT_EQ(Out(*controller), 0.0f); // the old number
    ControllerRoutine(controller->mpMem, 5, 0.6f);
    EXPECT_EQ(Out(*controller), 1.0f); // above the upper limit
}

// What the controller and program-change routines take on reaches the document, so a refresh of
// the record from the document keeps it.
TEST_F(RecordCopies, ValuesTheMidiRoutinesTakeOnReachTheDocument) {
    ConsumerStructure s;
    TSModul* controller = s.Create(MT_Controller);
    s.Ready(controller);
    controller->SetSoftTakeover(true);
    ControllerRoutine(controller->mpMem, 0, 0.6f);
    EXPECT_EQ(controller->mpSrcVar->mValue, 76.0f / 127.0f);
    EXPECT_EQ(controller->mMidiLastValue, 0.6f);
    EXPECT_EQ(controller->SetControlStep(76, false, false), 0); // the panel sees it there
    const float taken = Out(*controller);
    controller->SetMidiLowerLimit(0);              // refreshes the record from the document
    ControllerRoutine(controller->mpMem, 0, 0.7f); // from 0.6 to 0.7 does not cross 76/127
    EXPECT_EQ(Out(*controller), taken);

    TSModul* program = s.Create(MT_ProgCh);
    ProgramChangeRoutine(program->mpMem, 5);
    EXPECT_EQ(program->mpSrcVar->mValue, 5.0f);
    program->SetRangeMax(2.0f); // refreshes the record from the document
    EXPECT_EQ(program->mpMem->mMidi.value, 5.0f);
    ProgramChangeRoutine(program->mpMem, 6);
    EXPECT_EQ(program->mpSrcVar->mValue, 6.0f);
}

} // namespace
