// The value source's position forms, snapshot arrays, morph and random values.
#include "TSrcVar.h"

#include "CtrlData.h"
#include "EditTestSupport_test.h"
#include "TSnapBank.h"
#include "TInstr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

class SourceForms : public ::testing::Test {
protected:
    // A Switch with `inputs` inputs made from its definition.
    TSrcVar* Switch(int inputs) {
        TSModul* sw = s.Create(MT_Switch);
        while (sw->mNumInPorts < inputs) {
            TInPort* input = sw->AddInPort();
            input->InitFromDefinition(sw->GetDefinition()->GetInPortDefinition(input->GetIndex()));
        }
        return sw->mpSrcVar;
    }

    edittest::EditStructure s;
    TInstr* instr = s.top->mpInstr;
};

TEST_F(SourceForms, EveryFaderPositionSurvivesItsValue) {
    const TSrcVar& fader = *s.Create(MT_Fader)->mpSrcVar;
    for (int32_t p = 0; p <= 127; ++p) {
        const float value = fader.MidiToValue(p);
        EXPECT_EQ(fader.ValueToMidi(value), p);
        EXPECT_EQ(fader.ValueTo7Bit(value), p);
    }
    EXPECT_EQ(fader.MidiToValue(200), 1.0f); // clamped to the positions
}

TEST_F(SourceForms, PositionsOfButtonsAndSwitches) {
    const TSrcVar& button = *s.Create(MT_Button)->mpSrcVar;
    EXPECT_EQ(button.ValueToMidi(0.5f), 64);
    EXPECT_EQ(button.ValueToMidi(0.49f), 0);
    EXPECT_EQ(button.MidiToValue(64), 0.5f);
    EXPECT_EQ(button.MidiToValue(63), 0.0f);
    EXPECT_EQ(button.ValueTo7Bit(0.5f), 64);

    TSrcVar& sw = *Switch(4);
    const struct Case {
        int32_t position;
        int32_t clamped;
        bool valid;
    } clamps[] = {{-1, 0, false}, {0, 0, true}, {4, 4, true}, {5, 4, false}};
    for (const Case& c : clamps) {
        int32_t p = c.position;
        EXPECT_EQ(sw.ClampPosition(p), c.valid) << c.position;
        EXPECT_EQ(p, c.clamped) << c.position;
    }
    // Entries 1..4 fit to the middle of their entry and come back as 0..1; 7 bits spread n + 1.
    for (int32_t p = 1; p <= 4; ++p) {
        const float fraction = static_cast<float>(p - 1) / 3.0f;
        EXPECT_FLOAT_EQ(sw.EntryFraction(sw.FitToEntries(fraction)), fraction) << p;
        EXPECT_EQ(sw.ValueToMidi(sw.FitToEntries(fraction)), p) << p;
        EXPECT_EQ(sw.ValueTo7Bit(sw.MidiToValue(p)), p * 128 / 5) << p;
    }
}

TEST_F(SourceForms, StepsOfAListLikeControlStopAtItsFirstEntryUnlessItMaySwitchOff) {
    TSrcVar& sw = *Switch(4);
    sw.mValue = sw.MidiToValue(2);
    const struct Case {
        int32_t switchOff;
        int32_t delta;
        int32_t position;
    } cases[] = {{0, -10, 1}, {1, -10, 0}, {0, 1, 3}, {0, 10, 4}, {1, -2, 0}, {0, -1, 1}};
    for (const Case& c : cases) {
        sw.mSwitchOffEnabled = c.switchOff;
        EXPECT_EQ(sw.StepPosition(c.delta), c.position) << c.switchOff << " " << c.delta;
    }
    // A Button steps between its two positions.
    TSrcVar& button = *s.Create(MT_Button)->mpSrcVar;
    EXPECT_EQ(button.StepPosition(1), 64);
    button.mValue = 0.5f;
    EXPECT_EQ(button.StepPosition(-1), 0);
    EXPECT_EQ(button.StepPosition(1), 64);
}

TEST_F(SourceForms, OldIntegersBecomeValues) {
    const TSrcVar& fader = *s.Create(MT_Fader)->mpSrcVar;
    const TSrcVar& sw = *Switch(4);
    const struct Case {
        const TSrcVar* source;
        int32_t stored;
        int32_t position;
    } cases[] = {
        {&fader, 127000, 127}, {&fader, 63500, 64}, {&fader, 0, 0},
        {&sw, 1000, 2},        {&sw, 2000, 3},      {&sw, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.source->ValueToMidi(c.source->ConvertLegacyValue(c.stored)), c.position) << c.stored;
}

TEST_F(SourceForms, APositionOfAnOldRecordBecomesTheValue) {
    TSrcVar& fader = *s.Create(MT_Fader)->mpSrcVar;
    TSrcVar& four = *Switch(4);
    TSrcVar& one = *Switch(1);
    const struct Case {
        TSrcVar* source;
        int32_t stored;
        int32_t position;
    } cases[] = {{&fader, 100, 100}, {&four, 0, 1}, {&four, 2, 3},
                 {&one, 0, 1},       {&one, 1, 0},  {&fader, -1, 32}};
    for (const Case& c : cases) {
        c.source->mValue = c.source->MidiToValue(32); // kept when there is no old position
        c.source->mLegacyPos = c.stored;
        c.source->ApplyLegacyPosition();
        EXPECT_EQ(c.source->ValueToMidi(c.source->mValue), c.position) << c.stored;
    }
}

TEST_F(SourceForms, ANewControlHoldsOneUnsetArray) {
    const float infinity = std::numeric_limits<float>::infinity();
    const struct Case {
        int type;
        int32_t arrays;
        float marker;
    } cases[] = {
        {MT_Fader, 1, -1.0f}, {MT_Button, 1, -1.0f}, {MT_SnapValue, 1, infinity}, {MT_Meter, 0, -1.0f}};
    for (const Case& c : cases) {
        const TSrcVar& source = *s.Create(c.type)->mpSrcVar;
        ASSERT_EQ(source.CountSnapshotArrays(), c.arrays) << c.type;
        if (c.arrays == 0) {
            EXPECT_EQ(source.GetCurrentSnapValues(), nullptr);
            continue;
        }
        for (int32_t slot = 0; slot < TSrcVar::kSlots; ++slot)
            ASSERT_EQ(source.GetCurrentSnapValues()[slot], c.marker) << c.type << " slot " << slot;
        EXPECT_EQ(source.GetStoredValue(0, 129), source.mDefault);
        EXPECT_EQ(source.GetStoredValue(3, 5), c.marker); // a row without an array
    }
}

TEST_F(SourceForms, ArraysAreSelectedByRowAndCopied) {
    TSrcVar& a = *s.Create(MT_Fader)->mpSrcVar;
    TSrcVar& b = *s.Create(MT_Fader)->mpSrcVar;
    a.GetCurrentSnapValues()[4] = 0.5f;
    a.SelectSnapshotArray(2);
    EXPECT_EQ(a.CountSnapshotArrays(), 2);
    EXPECT_EQ(a.GetCurrentSnapValues()[4], -1.0f);
    EXPECT_EQ(a.GetStoredValue(0, 4), 0.5f);
    a.SelectSnapshotArray(0);
    b.CopyCurrentValuesFrom(a);
    EXPECT_EQ(b.GetStoredValue(0, 4), 0.5f);
    // A new array of a row replaces the old one, also as the current array.
    a.AddSnapshotArray(0);
    EXPECT_EQ(a.GetCurrentSnapValues()[4], -1.0f);
}

TEST_F(SourceForms, MorphAndRandomValues) {
    TSrcVar& source = *s.Create(MT_Fader)->mpSrcVar;
    EXPECT_FLOAT_EQ(source.MorphValue(0.2f, 0.6f, 0.5f), 0.4f);
    EXPECT_EQ(source.MorphValue(-1.0f, 0.6f, 0.5f), -1.0f);

    // End A is slot 3 of bank row 0 (0.2), end B is not set (the default 0.8).
    source.GetCurrentSnapValues()[3] = 0.2f;
    source.mDefault = 0.8f;
    instr->mMorphEndA = 3;
    instr->mMorphEndB = -1;
    instr->mRandomAmount = 0.0f;
    EXPECT_FLOAT_EQ(source.RandomValueInMorphRange(), 0.5f);
    // Amount 0.5: A + (B - A) * r with the instrument's next random number.
    instr->mRandomAmount = 0.5f;
    for (int i = 0; i < 8; ++i) {
        const uint32_t state = instr->mRandomState;
        const float r = instr->NextRandom();
        instr->mRandomState = state;
        EXPECT_FLOAT_EQ(source.RandomValueInMorphRange(), 0.2f + (0.8f - 0.2f) * r) << i;
    }
    // An unset end gives an unset value.
    instr->mMorphEndA = 4;
    EXPECT_EQ(source.RandomValueInMorphRange(), -1.0f);

    // Random values around the current one stay within 0..1; amount 0 keeps the value.
    source.mValue = 0.3f;
    instr->mRandomAmount = 0.0f;
    EXPECT_EQ(source.RandomValue(), 0.3f);
    instr->mRandomAmount = 1.0f;
    for (int i = 0; i < 16; ++i) {
        const float value = source.RandomValue();
        EXPECT_GE(value, 0.0f);
        EXPECT_LE(value, 1.0f);
    }
}

} // namespace

namespace {

// A List whose holder has the given entry values (labels "Entry n").
TSrcVar* ListOf(edittest::EditStructure& s, std::initializer_list<float> values) {
    TSModul* list = s.Create(MT_List);
    auto* data = dynamic_cast<ListCtrlData*>(list->mpCtrlData);
    EXPECT_NE(data, nullptr);
    if (data == nullptr) return list->mpSrcVar;
    for (const float value : values)
        data->mEntries[static_cast<size_t>(data->AppendEntry(true))].value = value;
    return list->mpSrcVar;
}

} // namespace

// A List counts the entries of its holder; positions count from the last entry, and the output is
// that entry's value (nothing at position 0).
TEST_F(SourceForms, AListTakesItsEntriesFromItsHolder) {
    TSrcVar& list = *ListOf(s, {10.0f, 20.0f, 30.0f});
    EXPECT_EQ(list.GetNumEntries(), 3);
    const struct Case {
        int32_t position;
        float output;
    } cases[] = {{0, 0.0f}, {1, 30.0f}, {2, 20.0f}, {3, 10.0f}};
    for (const Case& c : cases) {
        const float value = list.MidiToValue(c.position);
        EXPECT_EQ(list.ValueToMidi(value), c.position);
        EXPECT_EQ(list.GetOutputValue(value), c.output) << c.position;
    }
    EXPECT_EQ(ListOf(s, {})->GetNumEntries(), 0);
}

// A Snapshot control has as many entries as the current bank has used snapshots.
TEST_F(SourceForms, ASnapshotControlCountsTheUsedSnapshotsOfTheCurrentBank) {
    const TSrcVar& snapshot = *s.Create(MT_Snapshot)->mpSrcVar;
    TSnapBank* bank = instr->GetCurrentBank();
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(snapshot.GetNumEntries(), 0);
    bank->mUsed[3] = bank->mUsed[90] = 1;
    EXPECT_EQ(snapshot.GetNumEntries(), 2);
    // Its positions are 0..u over the used snapshots u.
    EXPECT_EQ(snapshot.ValueToMidi(1.0f), 2);
    EXPECT_EQ(snapshot.ValueToMidi(0.5f), 1);
    EXPECT_EQ(snapshot.ValueToMidi(0.2f), 0);
    EXPECT_FLOAT_EQ(snapshot.MidiToValue(1), 0.5f);
    EXPECT_FLOAT_EQ(snapshot.MidiToValue(5), 1.0f);
    bank->mUsed[3] = bank->mUsed[90] = 0;
    EXPECT_EQ(snapshot.MidiToValue(1), 0.0f);
}

// The output form turned back into a value lands on the same position, for every control type
// that has an output form; list types come back in the form a connection passes on.
TEST_F(SourceForms, AnOutputValueTurnsBackIntoItsPosition) {
    TSrcVar& fader = *s.Create(MT_Fader)->mpSrcVar;
    fader.SetRangeHigh(3.0f);
    fader.SetRangeLow(-2.0f);
    TSrcVar& reversed = *s.Create(MT_Fader)->mpSrcVar;
    reversed.SetRangeLow(4.0f);
    TSrcVar& button = *s.Create(MT_Button)->mpSrcVar;
    button.mRangeLow = 1.0f;
    button.mRangeHigh = 5.0f;
    TSrcVar& backwardButton = *s.Create(MT_Button)->mpSrcVar;
    backwardButton.mRangeLow = 5.0f;
    backwardButton.mRangeHigh = 1.0f;
    const struct Case {
        const char* name;
        TSrcVar* source;
        std::vector<int32_t> positions;
    } cases[] = {
        {"fader", &fader, {0, 1, 63, 64, 126, 127}},
        {"reversed fader", &reversed, {0, 1, 64, 127}},
        {"button", &button, {0, 64}},
        {"backward button", &backwardButton, {0, 64}},
        {"switch", Switch(4), {1, 2, 3, 4}},
        {"list", ListOf(s, {10.0f, 20.0f, 30.0f}), {1, 2, 3}},
    };
    for (const Case& c : cases) {
        for (const int32_t p : c.positions) {
            const float output = c.source->GetOutputValue(c.source->MidiToValue(p));
            const float back = c.source->FitToEntries(c.source->OutputToValue(output));
            EXPECT_EQ(c.source->ValueToMidi(back), p) << c.name << " at " << p << ", output " << output;
        }
    }
    // A switch given no entry stands on its first unless it may switch off; a list given a value
    // that no entry has keeps its value; a Snap Value takes the output as it is.
    TSrcVar& sw = *Switch(3);
    EXPECT_EQ(sw.ValueToMidi(sw.FitToEntries(sw.OutputToValue(0.0f))), 1);
    EXPECT_EQ(sw.ValueToMidi(sw.FitToEntries(sw.OutputToValue(9.0f))), 3);
    sw.mSwitchOffEnabled = 1;
    EXPECT_EQ(sw.ValueToMidi(sw.OutputToValue(0.0f)), 0);
    TSrcVar& list = *ListOf(s, {10.0f, 20.0f});
    list.mValue = list.MidiToValue(1);
    EXPECT_EQ(list.ValueToMidi(list.FitToEntries(list.OutputToValue(15.0f))), 1);
    EXPECT_EQ(s.Create(MT_SnapValue)->mpSrcVar->OutputToValue(-7.25f), -7.25f);
}

TEST_F(SourceForms, GridValuesAndDefaultsInRangeUnits) {
    TSrcVar& fader = *s.Create(MT_Fader)->mpSrcVar;
    const struct Case {
        float low, high;
        double step;
        float value;
        float snapped;
    } cases[] = {
        {0.0f, 1.0f, 0.25, 0.6f, 0.5f},  {0.0f, 1.0f, 0.25, 1.0f, 1.0f}, {-1.0f, 1.0f, 0.5, 0.3f, -0.5f},
        {1.0f, 0.0f, 0.25, 0.3f, 0.75f}, {0.0f, 1.0f, 0.3, 0.95f, 0.9f}, // a step that does not divide the
                                                                         // range
    };
    for (const Case& c : cases) {
        fader.mRangeLow = c.low;
        fader.mRangeHigh = c.high;
        fader.mStepSize = c.step;
        EXPECT_FLOAT_EQ(fader.SnapToGrid(c.value), c.snapped) << c.low << ".." << c.high << " at " << c.value;
    }
    fader.mRangeLow = 0.0f;
    fader.mRangeHigh = 10.0f;
    fader.SetNumSteps(10);
    fader.mDefault = 0.55f;
    EXPECT_FLOAT_EQ(fader.GetDefaultRangeValue(), 5.0f);
    TSrcVar& snapValue = *s.Create(MT_SnapValue)->mpSrcVar;
    snapValue.mDefault = 3.7f;
    EXPECT_EQ(snapValue.GetDefaultRangeValue(), 3.7f);
}

// Requantizing fits a step size that does not divide the range, keeps values that lie on the grid
// and unset values, and leaves slots beyond the bank's last used slot alone.
TEST_F(SourceForms, RequantizingFitsTheStepAndKeepsValuesOnTheGrid) {
    TSrcVar& fader = *s.Create(MT_Fader)->mpSrcVar;
    fader.mStepSize = 0.3; // three steps over 0..1 that do not meet the end
    float* values = fader.GetCurrentSnapValues();
    ASSERT_NE(values, nullptr);
    TSnapBank* bank = instr->GetCurrentBank();
    ASSERT_NE(bank, nullptr);
    bank->mUsed[0] = bank->mUsed[1] = bank->mUsed[2] = 1;
    values[0] = fader.MidiToValue(0);
    values[2] = fader.MidiToValue(127);
    values[5] = 0.123f;
    fader.mValue = fader.MidiToValue(127);
    fader.mGridMismatch = 1;
    fader.RequantizeAll();
    EXPECT_DOUBLE_EQ(fader.mStepSize, 1.0 / 3.0);
    EXPECT_EQ(values[0], fader.MidiToValue(0));
    EXPECT_EQ(values[1], -1.0f);
    EXPECT_EQ(values[2], fader.MidiToValue(127));
    EXPECT_EQ(values[5], 0.123f);
    EXPECT_EQ(fader.mValue, fader.MidiToValue(127));
    EXPECT_EQ(fader.mGridMismatch, 0);
    // Every position's value is on the grid once requantized.
    for (int32_t p = 0; p <= 127; ++p) {
        const float q = fader.QuantizeToGrid(fader.MidiToValue(p));
        EXPECT_EQ(fader.ToRangeValue(q), fader.SnapToGrid(fader.MidiToValue(fader.ValueToMidi(q)))) << p;
    }
}

// The links list of the properties dialog names each direction by the kind of source.
TEST_F(SourceForms, LinkLabelsNameTheDirectionAndTheSource) {
    TSModul* xy = s.Create(MT_XY);
    TSrcVar* fader = s.Create(MT_Fader)->mpSrcVar;
    TSrcVar::AddConnection(xy->mpSrcVar, fader, false);
    TSrcVar::AddConnection(xy->mpSrcVar2, fader, false);
    TSrcVar::AddConnection(fader, xy->mpSrcVar, false);
    const struct Case {
        TSrcVar* source;
        bool followers;
        const char* label;
        size_t lines;
    } cases[] = {
        {xy->mpSrcVar, true, "X To", 1}, {xy->mpSrcVar2, true, "Y To", 1},   {fader, true, "To", 1},
        {fader, false, "From", 2},       {xy->mpSrcVar, false, "X From", 1},
    };
    for (const Case& c : cases) {
        std::vector<TSrcVar::LinkLabel> list;
        c.source->SetXYLabels(list, c.followers);
        ASSERT_EQ(list.size(), c.lines) << c.label;
        EXPECT_STREQ(list[0].label, c.label);
        EXPECT_EQ(list[0].source, c.source);
    }
}

TEST_F(SourceForms, ADeletedArrayReadsAsUnset) {
    TSrcVar& fader = *s.Create(MT_Fader)->mpSrcVar;
    fader.SelectSnapshotArray(3);
    fader.GetCurrentSnapValues()[7] = 0.5f;
    fader.DeleteSnapshotArray(3);
    EXPECT_FALSE(fader.HasSnapshotArray(3));
    EXPECT_EQ(fader.GetCurrentSnapValues(), nullptr);
    EXPECT_EQ(fader.GetStoredValue(3, 7), -1.0f);
    EXPECT_EQ(fader.CountSnapshotArrays(), 1);
}
