/*
 * Compares the module type table with expected data kept apart from it, for ids from -5 to 600
 * and, in part, for the extremes of int. One group of tests looks up records with GetModDat and
 * checks their fields and port tables. The other calls the type predicates and demands exact sets,
 * so a wrong true fails just as a wrong false does. ExpectedEntry and InList read the expected
 * lists, while ExpectTraitSet and the TypeFact rows hold a predicate against a set written out
 * here. The tests hand nothing to each other, so each can run alone.
 */
#include "ModuleTypeTable.h"
#include "testdata/ModuleTypeExpected.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <set>
#include <string>

namespace {

// The loop variable is a reference, so the returned pointer leads into expected::kTypes itself; a
// copy per step would leave it dangling. The first match wins, and null means that the id must
// have no record.
const expected::TypeEntry* ExpectedEntry(int id) {
    for (const auto& e : expected::kTypes)
        if (e.id == id) return &e;
    return nullptr;
}

// N is deduced from the argument, so this takes real arrays and searches them whole; a plain
// pointer would not compile. The list need not be sorted.
template <std::size_t N> bool InList(const int (&list)[N], int id) {
    return std::find(std::begin(list), std::end(list), id) != std::end(list);
}

TEST(ModuleTypeTable, EveryIdAnswersAsTheTypeList) {
    // The totals at the end of this test rest on this size, so a list of another length stops the
    // test at once.
    ASSERT_EQ(std::size(expected::kTypes), 256u);
    // Holds addresses, not contents: two ids count as one record only if GetModDat returns the
    // same pointer for both.
    std::set<const TModDat*> records;
    int found = 0;
    // The walk takes in ids without a row, such as -5, 0 and 600, so a record that turns up where
    // none belongs is found too.
    for (int id = -5; id <= 600; ++id) {
        const TModDat* dat = GetModDat(id);
        const expected::TypeEntry* want = ExpectedEntry(id);
        if (want == nullptr) {
            EXPECT_EQ(dat, nullptr) << id;
            continue;
        }
        // ASSERT rather than EXPECT, because the lines below read through the pointer.
        ASSERT_NE(dat, nullptr) << id;
        ++found;
        EXPECT_STREQ(dat->name, want->name) << id;
        EXPECT_EQ(dat->ctrlKind, want->ctrlKind) << id;
        EXPECT_EQ(dat->nameEditable, want->nameEditable) << id;
        EXPECT_EQ(dat->recordsPresent, 1) << id;
        records.insert(dat);
    }
    // Counts ids, not rows. Two expected rows with one id would be met once, and a row outside -5
    // to 600 not at all; either would leave the total below 256.
    EXPECT_EQ(found, 256);
    // One record per type, except the two faders that share one.
    EXPECT_EQ(records.size(), 255u);
    // The size above shows that one pair shares a record, and this line pins down which pair it
    // is.
    EXPECT_EQ(GetModDat(20), GetModDat(21));
}

TEST(ModuleTypeTable, IdsWithoutRecord) {
    // Many of these lie right beside an id that has a record: 3 before 4, 7 after 6, 19 before 20,
    // 101 after 100, 521 after 520. INT_MIN and INT_MAX would expose a lookup that uses the id as
    // an index before checking its range.
    for (int id : {INT_MIN, -1, 0, 1, 2, 3, 7, 8, 10, 15, 19, 101, 135, 503, 521, 524, 600, INT_MAX})
        EXPECT_EQ(GetModDat(id), nullptr) << id;
    // The counter-check: a lookup that returned null for everything would pass the loop above but
    // not this.
    ASSERT_NE(GetModDat(MT_GIOPTest), nullptr);
    EXPECT_STREQ(GetModDat(MT_GIOPTest)->name, "GIOPTest");
}

// The records given in full.
struct FullRow {
    int id;
    const char* name;
    // The rows below are filled by position and these columns are all int, so two swapped values
    // still compile. Row 25 reads: name editable 1, control kind 8, 4 event lists, 4 audio inputs,
    // 4 output values, not mono, switchable, info editable, then 4 inputs and 3 outputs.
    int nameEditable, ctrlKind, lists, audioInputs, outputValues, monoType, switchable, infoEditable;
    int numIn, numOut;
};

TEST(ModuleTypeTable, FullRecords) {
    // Rows 20 and 21 must stay equal apart from the id, since both ids lead to one record. Rows
    // 500 and 501 mirror each other: 16 outputs and no inputs against 16 inputs and no outputs.
    const FullRow rows[] = {
        {4, "Macro", 1, 9, 0, 0, 0, 0, 1, 1, 0, 0},
        {5, "In", 1, 0, 0, 0, 0, 0, 1, 1, 0, 1},
        {6, "Out", 1, 0, 0, 0, 0, 0, 1, 1, 1, 0},
        {9, "Instrument", 1, 10, 0, 0, 0, 0, 0, 1, 0, 0},
        {12, "Receive", 1, 21, 0, 0, 0, 0, 1, 1, 0, 1},
        {20, "Fader", 1, 1, 1, 0, 1, 1, 0, 1, 0, 1},
        {21, "Fader", 1, 1, 1, 0, 1, 1, 0, 1, 0, 1},
        {25, "XY", 1, 8, 4, 4, 4, 0, 1, 1, 4, 3},
        {100, "1", 1, 0, 1, 0, 1, 1, 0, 0, 0, 1},
        {345, "T", 0, 0, 0, 1, 2, 0, 1, 0, 1, 1},
        {500, "Audio In", 0, 0, 0, 0, 48, 1, 0, 0, 0, 16},
        {501, "Audio Out", 0, 0, 0, 16, 49, 1, 0, 0, 16, 0},
        {520, "{", 0, 0, 1, 0, 1, 0, 0, 0, 1, 1},
    };
    for (const auto& r : rows) {
        const TModDat* d = GetModDat(r.id);
        ASSERT_NE(d, nullptr) << r.id;
        EXPECT_STREQ(d->name, r.name) << r.id;
        EXPECT_EQ(d->nameEditable, r.nameEditable) << r.id;
        EXPECT_EQ(d->ctrlKind, r.ctrlKind) << r.id;
        EXPECT_EQ(d->numEventOutLists, r.lists) << r.id;
        EXPECT_EQ(d->numAudioInputs, r.audioInputs) << r.id;
        EXPECT_EQ(d->numOutputValues, r.outputValues) << r.id;
        EXPECT_EQ(d->monoType, r.monoType) << r.id;
        EXPECT_EQ(d->voiceModeSwitchable, r.switchable) << r.id;
        // Not a column of FullRow, because the expected value is 1 for every row.
        EXPECT_EQ(d->recordsPresent, 1) << r.id;
        EXPECT_EQ(d->infoEditable, r.infoEditable) << r.id;
        // Compares the port count, not the number of stored records. The two differ for row 4,
        // which has 0 ports but keeps a template record on each side.
        EXPECT_EQ(d->inPorts->count, r.numIn) << r.id;
        EXPECT_EQ(d->outPorts->count, r.numOut) << r.id;
    }
}

// Every record can be read without a null check on its texts and tables, and its records lie
// within the ranges the ports accept.
TEST(ModuleTypeTable, EveryRecordIsWellFormed) {
    // Goes by the expected list, so the record shared by 20 and 21 is checked twice, once under
    // each id.
    for (const auto& e : expected::kTypes) {
        const TModDat* d = GetModDat(e.id);
        ASSERT_NE(d, nullptr) << e.id;
        // These pointers are followed further down, or promised to readers as non-null, so a null
        // ends the test here.
        ASSERT_NE(d->info, nullptr) << e.id;
        ASSERT_NE(d->inPorts, nullptr) << e.id;
        ASSERT_NE(d->outPorts, nullptr) << e.id;
        EXPECT_TRUE(d->monoType == 0 || d->monoType == 1) << e.id;
        EXPECT_TRUE(d->voiceModeSwitchable == 0 || d->voiceModeSwitchable == 1) << e.id;
        EXPECT_TRUE(d->infoEditable == 0 || d->infoEditable == 1) << e.id;
        EXPECT_LE(d->inPorts->count, 19) << e.id;
        EXPECT_LE(d->outPorts->count, 16) << e.id;
        // Runs to numRecords instead of count, so that the template records of macros and
        // instruments, whose count is 0, are checked as well.
        for (int k = 0; k < d->inPorts->numRecords; ++k) {
            const TInPortData* p = d->inPorts->At(k);
            ASSERT_NE(p, nullptr) << e.id << " in " << k;
            EXPECT_NE(p->name, nullptr);
            EXPECT_NE(p->label, nullptr);
            EXPECT_NE(p->info, nullptr);
            EXPECT_TRUE(p->kind >= 0 && p->kind <= 3) << e.id << " in " << k;
            EXPECT_EQ(p->infoEditable, 0) << e.id << " in " << k;
        }
        for (int k = 0; k < d->outPorts->numRecords; ++k) {
            const TOutPortData* p = d->outPorts->At(k);
            ASSERT_NE(p, nullptr) << e.id << " out " << k;
            EXPECT_NE(p->name, nullptr);
            EXPECT_NE(p->info, nullptr);
            EXPECT_TRUE(p->kind >= 0 && p->kind <= 3) << e.id << " out " << k;
        }
        // At must answer null just outside the records on both sides. With 3 records, indexes 0 to
        // 2 are valid and -1 and 3 give null.
        EXPECT_EQ(d->inPorts->At(-1), nullptr);
        EXPECT_EQ(d->inPorts->At(d->inPorts->numRecords), nullptr);
        EXPECT_EQ(d->outPorts->At(-1), nullptr);
        EXPECT_EQ(d->outPorts->At(d->outPorts->numRecords), nullptr);
    }
}

TEST(ModuleTypeTable, UnitDelayPorts) {
    const TModDat* d = GetModDat(MT_UnitDelay);
    ASSERT_NE(d, nullptr);
    const TInPortData* in = d->inPorts->At(0);
    ASSERT_NE(in, nullptr);
    EXPECT_STREQ(in->name, "");
    EXPECT_EQ(in->nameEditable, 0);
    EXPECT_EQ(in->kind, 1);
    EXPECT_STREQ(in->label, "In");
    // Exact comparison is fine for these floats, as -1 and 1 have exact binary forms.
    EXPECT_EQ(in->rangeMin, -1.0f);
    EXPECT_EQ(in->rangeMax, 1.0f);
    EXPECT_EQ(in->controlKind, 10);
    EXPECT_STREQ(in->info, "Input for the signal to be delayed by one sample period.");
    const TOutPortData* out = d->outPorts->At(0);
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out->name, "");
    EXPECT_EQ(out->kind, 1);
    // The slot is not the position of the port: this is output 0 of the module, yet its slot is 1.
    EXPECT_EQ(out->slot, 1);
    EXPECT_STREQ(out->info, "Output for the delayed signal.");
}

TEST(ModuleTypeTable, AudioDeviceChannels) {
    const TModDat* audioIn = GetModDat(MT_AudioIn);
    const TModDat* audioOut = GetModDat(MT_AudioOut);
    ASSERT_NE(audioIn, nullptr);
    ASSERT_NE(audioOut, nullptr);
    // Each device module has ports on one side only: Audio In offers outputs and Audio Out takes
    // inputs.
    EXPECT_EQ(audioIn->inPorts->count, 0);
    EXPECT_EQ(audioOut->outPorts->count, 0);
    for (int c = 0; c < 16; ++c) {
        // Names count from 1 and slots from 0: c = 0 gives name "1" with slot 0, and c = 15 gives
        // "16" with slot 15.
        const std::string name = std::to_string(c + 1);
        const TOutPortData* o = audioIn->outPorts->At(c);
        const TInPortData* i = audioOut->inPorts->At(c);
        ASSERT_NE(o, nullptr);
        ASSERT_NE(i, nullptr);
        // One side is a std::string, so this compares the text and not the addresses.
        EXPECT_EQ(name, o->name);
        EXPECT_EQ(name, i->name);
        EXPECT_EQ(o->slot, c);
        EXPECT_EQ(i->slot, c);
        EXPECT_EQ(o->kind, 0);
        EXPECT_EQ(i->kind, 0);
    }
}

TEST(ModuleTypeTable, TerminalAndStructurePorts) {
    // In and Out terminals: one port each, polyphonic events until the structure decides.
    const TModDat* in = GetModDat(MT_In);
    const TModDat* out = GetModDat(MT_Out);
    ASSERT_EQ(in->outPorts->count, 1);
    EXPECT_EQ(in->outPorts->At(0)->kind, 3);
    // A slot of -1 lies outside the indexes from 0 that the audio device ports use.
    EXPECT_EQ(in->outPorts->At(0)->slot, -1);
    ASSERT_EQ(out->inPorts->count, 1);
    EXPECT_EQ(out->inPorts->At(0)->kind, 3);
    EXPECT_EQ(out->inPorts->At(0)->slot, -1);
    // Macro and instrument: no ports of their own, one template per side behind the empty table.
    struct Case {
        int id;
        // Expected kind of both templates; the macro and the instrument differ in it.
        int kind;
    };
    for (const Case c : {Case{MT_Macro, 3}, Case{MT_Instrument, 2}}) {
        const TModDat* d = GetModDat(c.id);
        EXPECT_EQ(d->inPorts->count, 0);
        EXPECT_EQ(d->outPorts->count, 0);
        // A count of 0 does not make At(0) null, because At goes by the stored records. Code that
        // walks the real ports must stop at count.
        ASSERT_NE(d->inPorts->At(0), nullptr);
        ASSERT_NE(d->outPorts->At(0), nullptr);
        EXPECT_STREQ(d->inPorts->At(0)->name, "In");
        EXPECT_STREQ(d->outPorts->At(0)->name, "Out");
        EXPECT_EQ(d->inPorts->At(0)->kind, c.kind);
        EXPECT_EQ(d->outPorts->At(0)->kind, c.kind);
        // Exactly one template is stored, so index 1 is already past the end.
        EXPECT_EQ(d->inPorts->At(1), nullptr);
    }
}

TEST(ModuleTypeTable, TypeIdTestsOverAllIds) {
    // Comparing the two bools checks both directions: an id missing from the list must answer
    // false.
    for (int id = -5; id <= 600; ++id) {
        EXPECT_EQ(IsDerivedValueType(id), InList(expected::kDerivedValueTypes, id)) << id;
        EXPECT_EQ(IsPanelElementType(id), InList(expected::kPanelElementTypes, id)) << id;
        EXPECT_EQ(IsStoredValueType(id), InList(expected::kStoredValueTypes, id)) << id;
    }
    // Far outside the walk above, where an unchecked table index would read wild memory.
    for (int id : {INT_MIN, INT_MAX}) {
        EXPECT_FALSE(IsDerivedValueType(id));
        EXPECT_FALSE(IsPanelElementType(id));
        EXPECT_FALSE(IsStoredValueType(id));
    }
    // Neighbours that differ.
    EXPECT_TRUE(IsStoredValueType(24));
    // Id 523 has the stored-value and panel-element traits but not the derived-value one, so the
    // three sets cannot be merged.
    EXPECT_TRUE(IsStoredValueType(523));
    EXPECT_FALSE(IsDerivedValueType(24));
    EXPECT_FALSE(IsDerivedValueType(523));
    EXPECT_TRUE(IsPanelElementType(12));
    EXPECT_TRUE(IsPanelElementType(523));
    EXPECT_FALSE(IsPanelElementType(100));
    // 21 shares the record of 20 but none of its traits.
    EXPECT_TRUE(IsDerivedValueType(20));
    // The predicates get only the id, and 20 and 21 answer differently here, so these answers
    // cannot come from the shared record.
    EXPECT_FALSE(IsDerivedValueType(21));
    EXPECT_FALSE(IsPanelElementType(21));
    EXPECT_FALSE(IsStoredValueType(21));
}

// A trait answers true for exactly the ids of `expected`, over every id with a row and around.
void ExpectTraitSet(bool (*trait)(int), const std::set<int>& expected) {
    // The failure message carries just the id; the name of the calling test tells which trait it
    // was.
    for (int id = -5; id <= 600; ++id)
        EXPECT_EQ(trait(id), expected.count(id) == 1) << id;
    EXPECT_FALSE(trait(INT_MIN));
    EXPECT_FALSE(trait(INT_MAX));
}

// Ids from `first` to `last`, both included.
std::set<int> IdRange(int first, int last) {
    // If first is greater than last, the loop does not run and the set stays empty.
    std::set<int> ids;
    for (int id = first; id <= last; ++id)
        ids.insert(id);
    return ids;
}

TEST(ModuleTypeTable, SinkTypes) {
    // Of the MIDI outputs, Clock Out and Song Position Out are not sinks; they form the
    // SendsWithoutRange set further down.
    ExpectTraitSet(IsSinkType,
                   {MT_OscSend,   MT_XY,           MT_Scope,         MT_Lamp,         MT_LampLevel,
                    MT_RGBLamp,   MT_Meter,        MT_MeterLevel,    MT_MultiPicture, MT_MultiText,
                    MT_NoteOut,   MT_PitchbendOut, MT_ControllerOut, MT_ChanATOut,    MT_SelPolyATOut,
                    MT_ProgChOut, MT_Tapedeck1Ch,  MT_Tapedeck2Ch,   MT_VoiceInfo,    MT_Tuning,
                    MT_NoteRange, MT_MidiChannel,  MT_Snapshot,      MT_SetRandom});
}

TEST(ModuleTypeTable, PanelControlTypes) {
    // Receive, Fader, Button, List, Switch and XY recur in several sets below, each time with
    // other additions. Here those are Controller, SelPolyAT, Snapshot, SnapValue and Switch2x2.
    ExpectTraitSet(IsPanelControlType,
                   {MT_Receive, MT_Fader, MT_Button, MT_List, MT_Switch, MT_XY, MT_Controller, MT_SelPolyAT,
                    MT_Snapshot, MT_SnapValue, MT_Switch2x2});
}

// The knob shares the fader's record but is a panel value of its own.
TEST(ModuleTypeTable, PanelValueTypes) {
    ExpectTraitSet(IsPanelValueType,
                   {MT_Receive, MT_Fader, MT_Knob, MT_Button, MT_List, MT_Switch, MT_XY, MT_Switch2x2});
}

// The panel elements, the MIDI inputs but Song Position, the MIDI outputs, the sample players
// and the delay lines, and a list of single types.
TEST(ModuleTypeTable, TypeParameterTypes) {
    // These 22 types are named one by one; the ranges below add the rest.
    std::set<int> ids = {MT_Instrument,    MT_Send,          MT_Receive,    MT_OscSend,     MT_OscReceive,
                         MT_Fader,         MT_MultiPicture,  MT_MultiText,  MT_Constant,    MT_AudioTable,
                         MT_SyncClock,     MT_Iteration,     MT_EventTable, MT_Tapedeck1Ch, MT_Tapedeck2Ch,
                         MT_AudioSmoother, MT_EventSmoother, MT_TempoInfo,  MT_Snapshot,    MT_Spread,
                         MT_SnapValue,     MT_Switch2x2};
    // The ranges rest on the numeric order of the enumerators, so a type given a new number inside
    // one of them would join the set unnoticed but for the size check.
    for (const auto& range : {IdRange(MT_Button, MT_MeterLevel), IdRange(MT_NotePitch, MT_Clock96),
                              IdRange(MT_NoteOut, MT_SongPositionOut), IdRange(MT_Sampler, MT_Lookup),
                              IdRange(MT_SingleDelay, MT_CloudDelay)})
        ids.insert(range.begin(), range.end());
    // 22 single ids plus 47 new ones from the ranges. A set drops duplicates, so an id named twice
    // would make the sum fall short.
    EXPECT_EQ(ids.size(), 69u);
    ExpectTraitSet(HasTypeParameters, ids);
}

TEST(ModuleTypeTable, ActivitySourceTypes) {
    ExpectTraitSet(IsActivitySourceType,
                   {MT_Fader, MT_XY, MT_List, MT_MultiPicture, MT_Button, MT_Switch, MT_Receive, MT_AudioIn});
}

TEST(ModuleTypeTable, RemoteControlTypes) {
    // Just the six common panel types, the same set that HasPanelSwitches must have.
    ExpectTraitSet(IsRemoteControlType, {MT_Receive, MT_Fader, MT_Button, MT_List, MT_Switch, MT_XY});
}

TEST(ModuleTypeTable, SnapIsolateTypes) {
    // The six remote-control types plus the two MIDI inputs Controller and SelPolyAT.
    ExpectTraitSet(IsSnapIsolateType,
                   {MT_Receive, MT_Fader, MT_Button, MT_List, MT_Switch, MT_XY, MT_Controller, MT_SelPolyAT});
}

// The knob shares the fader's record but takes no assignments of its own.
TEST(ModuleTypeTable, MidiAssignedTypes) {
    // The six remote-control types plus MultiPicture.
    ExpectTraitSet(IsMidiAssignedType,
                   {MT_Receive, MT_Fader, MT_Button, MT_List, MT_Switch, MT_XY, MT_MultiPicture});
}

TEST(ModuleTypeTable, PerVoiceMonoOutputTypes) {
    ExpectTraitSet(HasPerVoiceMonoOutputs, {MT_XY, MT_MultiPicture, MT_AudioTable, MT_EventTable,
                                            MT_AudioVoiceCombiner, MT_EventVoiceCombiner, MT_SelectMax,
                                            MT_SelectMin, MT_ToVoice, MT_FromVoice, MT_VoiceInfo});
}

} // namespace

// Each type fact against the exact set of types that have it: a trait bit lost from a row or set on
// a wrong one fails here.
struct TypeFact {
    // Printed on failure, since all facts run inside one test and the id alone would not tell them
    // apart.
    const char* name;
    // A plain function pointer, so it fits free functions that take the id and return bool.
    bool (*has)(int);
    std::set<int> types;
};

TEST(ModuleTypeTable, TypeFactSets) {
    // Some sets are equal or nested, yet each predicate is a fact of its own. HasWrapMode and
    // KeepsNoOutputValues list the same four types, IsPositionRouterType two of them, and
    // IsManyToOneType one selector and one router. OpensSampleMapFile cuts across the voice
    // groups: it has three of the four sampler types without Lookup, two of the three grain
    // players without PitchFormer, and GrainCloud.
    const TypeFact facts[] = {
        {"IsStructureType", IsStructureType, {MT_Macro, MT_Instrument}},
        {"IsTerminalType", IsTerminalType, {MT_In, MT_Out}},
        {"IsMemorylessType", IsMemorylessType, {MT_Macro, MT_In, MT_Out, MT_Instrument, MT_Send}},
        {"IsAudioDeviceType", IsAudioDeviceType, {MT_AudioIn, MT_AudioOut}},
        {"IsEnsembleLevelType", IsEnsembleLevelType, {MT_Instrument, MT_AudioIn, MT_AudioOut}},
        {"IsRouteSelectorType", IsRouteSelectorType, {MT_Receive, MT_Switch}},
        {"IsTapeDeckType", IsTapeDeckType, {MT_Tapedeck1Ch, MT_Tapedeck2Ch}},
        {"IsTableType", IsTableType, {MT_AudioTable, MT_EventTable}},
        {"IsGrainCloudType", IsGrainCloudType, {MT_GrainCloud, MT_CloudDelay}},
        {"HasSecondSource", HasSecondSource, {MT_XY, MT_MultiPicture}},
        {"HasGrainPlayerVoices", HasGrainPlayerVoices, {MT_Resynth, MT_PitchFormer, MT_BeatLoop}},
        {"HasSamplerVoices", HasSamplerVoices, {MT_Sampler, MT_SamplerFM, MT_SamplerLoop, MT_Lookup}},
        {"OpensSampleMapFile",
         OpensSampleMapFile,
         {MT_Sampler, MT_SamplerFM, MT_SamplerLoop, MT_Resynth, MT_GrainCloud, MT_BeatLoop}},
        {"IsDelayLineType", IsDelayLineType, {MT_SingleDelay, MT_DiffuserDelay}},
        {"IsLadderFilterType", IsLadderFilterType, {MT_LadderFilter, MT_LadderFilterFM}},
        {"IsVoiceTransferType", IsVoiceTransferType, {MT_ToVoice, MT_FromVoice}},
        {"HasFaderPositions", HasFaderPositions, {MT_Fader, MT_XY}},
        {"IsSwitchModuleType", IsSwitchModuleType, {MT_Switch, MT_Switch2x2}},
        {"HasValueRange", HasValueRange, {MT_Fader, MT_XY, MT_MultiPicture}},
        {"HasStepSize", HasStepSize, {MT_Fader, MT_XY, MT_Controller, MT_SelPolyAT}},
        {"HasMidiController", HasMidiController, {MT_ControllerOut, MT_SelPolyATOut}},
        {"IsContinuousType", IsContinuousType, {MT_Fader, MT_Controller, MT_SelPolyAT, MT_XY, MT_SnapValue}},
        {"HasPanelSwitches", HasPanelSwitches, {MT_Receive, MT_Fader, MT_Button, MT_List, MT_Switch, MT_XY}},
        {"ShowsSourceValue", ShowsSourceValue, {MT_Fader, MT_Button, MT_List, MT_XY, MT_MultiPicture}},
        {"IsMeterType", IsMeterType, {MT_Meter, MT_MeterLevel}},
        {"HasLevelDisplay", HasLevelDisplay, {MT_LampLevel, MT_MeterLevel}},
        {"IsLampType", IsLampType, {MT_Lamp, MT_LampLevel, MT_RGBLamp}},
        {"HasListEntries", HasListEntries, {MT_Receive, MT_List, MT_Switch}},
        {"HasMidiValueRange", HasMidiValueRange, {MT_Button, MT_Controller, MT_SelPolyAT}},
        {"IsSnapshotModuleType", IsSnapshotModuleType, {MT_Snapshot, MT_SnapValue}},
        {"HoldsSnapshots", HoldsSnapshots, {MT_Instrument, MT_Snapshot}},
        {"TakesNoteOnFirst", TakesNoteOnFirst, {MT_NotePitch, MT_Spread}},
        {"ForwardsInputs", ForwardsInputs, {MT_Out, MT_Send, MT_Switch}},
        {"IsPassThroughType", IsPassThroughType, {MT_Switch, MT_Out}},
        {"IsReadByAddress", IsReadByAddress, {MT_XY, MT_VoiceInfo}},
        {"DropsStoredOutputNames", DropsStoredOutputNames, {MT_In, MT_SelPolyAT}},
        {"HasOlderSampleMap", HasOlderSampleMap, {MT_Sampler, MT_SamplerFM}},
        {"ShowsSampleSignalKind", ShowsSampleSignalKind, {MT_Sampler, MT_SamplerLoop}},
        {"HasCrossfadeCurve", HasCrossfadeCurve, {MT_Crossfade, MT_StereoPan, MT_Selector, MT_Distributor}},
        {"HasWrapMode", HasWrapMode, {MT_Selector, MT_Distributor, MT_RouterMTo1, MT_Router1ToM}},
        {"KeepsNoOutputValues",
         KeepsNoOutputValues,
         {MT_Selector, MT_Distributor, MT_RouterMTo1, MT_Router1ToM}},
        {"IsPositionRouterType", IsPositionRouterType, {MT_RouterMTo1, MT_Router1ToM}},
        {"IsManyToOneType", IsManyToOneType, {MT_Selector, MT_RouterMTo1}},
        {"SendsWithoutRange", SendsWithoutRange, {MT_ClockOut, MT_SongPositionOut}},
        {"KeepsEventListsOnAudio", KeepsEventListsOnAudio, {MT_Switch, MT_Receive}},
    };
    for (const TypeFact& f : facts) {
        // With an empty set, a predicate that is false for every id would pass unnoticed.
        ASSERT_FALSE(f.types.empty()) << f.name;
        for (int id = -5; id <= 600; ++id)
            EXPECT_EQ(f.has(id), f.types.count(id) == 1) << f.name << " " << id;
    }
}
