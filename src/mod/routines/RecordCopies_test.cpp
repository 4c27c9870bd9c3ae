// The document values that routines read from the module record follow every change the program
// makes to them: instrument tune and unison spread, the ensemble's bulk-update counter, the type.
#include "EditTestSupport_test.h"
#include "EnvelopeEvents.h"
#include "EnvelopeState.h"
#include "MidiRoutines.h"
#include "ModuleTypeId.h"
#include "RoutineTestSupport_test.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TableLookup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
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
    for (int slot = 0; slot < mem.mNumOutputs; ++slot)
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
    GateEnvelopeGateEvent(&mem, 0, 1.0f);
    s.ensemble.LowerMorphSuspend();
    EXPECT_EQ(OutputsOf(mem), before);
    GateEnvelopeGateEvent(&mem, 0, 1.0f);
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

} // namespace
