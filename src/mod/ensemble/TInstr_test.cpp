/*
 * Checks the state a TInstr keeps besides its sounding voices: default settings, count limits,
 * channels, tuning, activity marks, and its registries of sends, receive terminals and automation
 * controls. The tests build small module trees with AddChild, call the instrument's setters or
 * Register methods, and read the result back from the instrument, from the modules' source
 * variables or from the shared list gNotified. The registry tests run in steps on one instrument,
 * so each expected id or name depends on the registrations before it and their order matters.
 */
#include "TInstr.h"

#include "EnsembleTestSupport_test.h"
#include "InstrTestSupport_test.h"
#include "TModuleMem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using enstest::AddChild;
using enstest::gNotified;
using enstest::InstrTest;
using enstest::RecordingController;

TEST_F(InstrTest, ANewInstrumentHasTheDefaultSettings) {
    const TInstr& i = *AddChild(ensemble, Top(), MT_Instrument)->mpInstr;
    EXPECT_EQ(i.mVoices, 1);
    EXPECT_EQ(i.mMaxUnison, 1);
    EXPECT_EQ(i.mMinUnison, 1);
    EXPECT_EQ(i.mNoteRangeLow, 0);
    EXPECT_EQ(i.mNoteRangeHigh, 127);
    EXPECT_EQ(i.mHoldController, 64);
    EXPECT_EQ(i.mSostenutoController, 66);
    EXPECT_EQ(i.mMorphController, -1);
    EXPECT_EQ(i.GetReceiveChannel(), 0);
    EXPECT_EQ(i.GetSendChannel(), 0);
    // -1 comes from the flag for all outputs, not from a chosen port; MidiOutPortAndActivity
    // clears that flag and gets -2.
    EXPECT_EQ(i.GetMidiOutPort(), -1);
    EXPECT_FLOAT_EQ(i.mUnisonSpread, 0.05f);
    EXPECT_EQ(i.mStoreMode, 3);
    EXPECT_TRUE(i.IsPanelLocked());
    EXPECT_EQ(i.mMorphEndA, -1);
    EXPECT_FLOAT_EQ(i.mRandomAmount, 0.5f);
    EXPECT_FLOAT_EQ(i.GetMorphTime(), 1.0f);
    EXPECT_EQ(i.mNextControlId, 10000);
    EXPECT_EQ(i.GetMaxAutomationParameters(), 100);
    EXPECT_EQ(i.GetBaseAutomationId(), -1);
    EXPECT_EQ(i.GetRecordVersion(), 15);
    EXPECT_EQ(i.CountParentRecallTables(), 0);
    EXPECT_TRUE(i.HasNoParentRecalls(0));
}

// Instrument b is read only after a has advanced three steps and still starts with the same
// values, so the generator's state belongs to the instrument and is not shared.
TEST_F(InstrTest, TheRandomGeneratorStartsTheSameInEveryInstrument) {
    TInstr* a = AddChild(ensemble, Top(), MT_Instrument)->mpInstr;
    TInstr* b = AddChild(ensemble, Top(), MT_Instrument)->mpInstr;
    const float expected[] = {0.16605f, 0.58303f, 0.29151f};
    for (float e : expected) {
        // The tolerance is half a unit of the fifth decimal, the last digit written in the
        // expected values.
        EXPECT_NEAR(a->NextRandom(), e, 5e-6f);
    }
    for (float e : expected) {
        EXPECT_NEAR(b->NextRandom(), e, 5e-6f);
    }
    for (int n = 0; n < 10000; ++n) {
        const float v = a->NextRandom();
        // ASSERT ends the test at the first value out of range instead of reporting up to 10000 of
        // them.
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

// -1 keeps a count, while 0 is a real request that is raised to 1. Voices stay within 1 to 1024,
// the maximum unison within the voices, and the minimum unison within the maximum. From 8, 4, 3 a
// request for 2 voices therefore pulls all three down to 2, and a request for 6 and 7 unison
// voices gives 6 and 6.
TEST_F(InstrTest, SetVoiceNumbersKeepsTheCountsInTheirLimits) {
    struct Case {
        int voices, maxUnison, minUnison; // before
        int setVoices, setMax, setMin;
        int expVoices, expMax, expMin;
    };
    // In the last row all counts rise from 8, 4, 3 to 16, which works only if the unison limits
    // are checked against the new voice count and not the old one.
    const Case cases[] = {
        {4, 1, 1, 0, -1, -1, 1, 1, 1},     {4, 1, 1, 5000, -1, -1, 1024, 1, 1}, {4, 1, 1, -1, 8, -1, 4, 4, 1},
        {8, 4, 3, 2, -1, -1, 2, 2, 2},     {8, 4, 3, -1, 0, 0, 8, 1, 1},        {8, 4, 3, -1, 6, 7, 8, 6, 6},
        {8, 4, 3, 16, 16, 16, 16, 16, 16},
    };
    TSModul* module = AddChild(ensemble, Top(), MT_Instrument);
    TInstr* instr = module->mpInstr;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.setVoices << "," << c.setMax << "," << c.setMin);
        // Sets the starting counts with the method under test; the ASSERT after it stops the test
        // if they were not accepted as given.
        instr->SetVoiceNumbers(c.voices, c.maxUnison, c.minUnison);
        ASSERT_EQ(instr->mVoices, c.voices);
        instr->SetVoiceNumbers(c.setVoices, c.setMax, c.setMin);
        EXPECT_EQ(instr->mVoices, c.expVoices);
        EXPECT_EQ(instr->GetMaxUnison(), c.expMax);
        EXPECT_EQ(instr->GetMinUnison(), c.expMin);
    }
}

// The new count passes through the macro to the module inside it and stops at the sub-instrument,
// whose modules follow their own instrument's count.
TEST_F(InstrTest, AChangedVoiceCountGivesTheInstrumentsModulesVoiceMemoryForIt) {
    TSModul* synth = AddChild(ensemble, Top(), MT_Instrument);
    TSModul* macro = AddChild(ensemble, synth, MT_Macro);
    TSModul* inside = AddChild(ensemble, macro, MT_Adder);
    TSModul* sub = AddChild(ensemble, synth, MT_Instrument);
    TSModul* other = AddChild(ensemble, sub, MT_Adder);
    // Both modules need voice memory before the change, since the test compares its size before
    // and after.
    inside->AllocVoiceMemory();
    other->AllocVoiceMemory();
    ASSERT_NE(inside->mpMem, nullptr);
    ASSERT_NE(other->mpMem, nullptr);
    const int32_t otherVoices = other->mpMem->mNumVoices;
    synth->mpInstr->SetVoiceNumbers(6, -1, -1);
    EXPECT_EQ(inside->mpMem->mNumVoices, 6);
    EXPECT_EQ(other->mpMem->mNumVoices, otherVoices); // the sub-instrument keeps its own count
}

TEST_F(InstrTest, StoredVoiceCountsComeFromTheNewerFieldsOrThePackedWord) {
    TInstr* instr = AddChild(ensemble, Top(), MT_Instrument)->mpInstr;
    instr->mStoredVoiceCounts = {0, 0, 0, 0};
    // The packed word holds the voices in the low byte, the maximum unison in the next and the
    // minimum above that. Here the other three fields are 0, so the word is used: 12 voices,
    // maximum 0 raised to 1, and minimum 3 cut to that maximum.
    instr->mStoredVoiceCounts[0] = (3 << 16) | (0 << 8) | 12; // max unison 0 becomes 1, min then 1
    instr->ApplyStoredVoiceNumbers(true);
    EXPECT_EQ(instr->mVoices, 12);
    EXPECT_EQ(instr->GetMaxUnison(), 1);
    EXPECT_EQ(instr->GetMinUnison(), 1);
    // The packed word alone would give 8 voices with a maximum of 4 and a minimum of 2. The newer
    // fields are filled in, so they win and give 20, 6 and 2.
    instr->mStoredVoiceCounts = {0x00020408, 20, 6, 2};
    instr->ApplyStoredVoiceNumbers(true);
    EXPECT_EQ(instr->mVoices, 20);
    EXPECT_EQ(instr->GetMaxUnison(), 6);
    EXPECT_EQ(instr->GetMinUnison(), 2);
    instr->mStoredVoiceCounts = {0, 7, 3, 2};
    // With false the stored maximum of 3 is left unread and the earlier 6 stays, which still fits
    // into 7 voices.
    instr->ApplyStoredVoiceNumbers(false); // only the count field
    EXPECT_EQ(instr->mVoices, 7);
    EXPECT_EQ(instr->GetMaxUnison(), 6);
}

// The setters take channels counted from 1 and the getters return an index counted from 0, so 16
// becomes 15. Values outside 1 to 16 go to the nearer end: 99 gives 15, and both 0 and -4 give 0.
TEST_F(InstrTest, ChannelsAreLimitedAndTheReceiveChannelMovesTheListener) {
    struct Case {
        int channel;
        int index;
    };
    const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {16, 15}, {17, 15}, {99, 15}, {-4, 0}};
    TSModul* module = AddChild(ensemble, Top(), MT_Instrument);
    TInstr* instr = module->mpInstr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        instr->SetReceiveChannel(c.channel);
        instr->SetSendChannel(c.channel);
        EXPECT_EQ(instr->GetReceiveChannel(), c.index);
        EXPECT_EQ(instr->GetSendChannel(), c.index);
        // Searches all 16 channels, so an entry left behind on the previous channel raises the
        // count to 2, and one on a wrong channel fails the inner check.
        int listed = 0;
        for (int ch = 0; ch < 16; ++ch) {
            for (int i = 0; i < ensemble.GetMidiListenerCount(ch); ++i) {
                if (ensemble.GetMidiListener(ch, i) == instr) {
                    ++listed;
                    EXPECT_EQ(ch, c.index);
                }
            }
        }
        EXPECT_EQ(listed, 1);
    }
}

// The effective tune is the instrument's own tune plus that of every instrument above it; the
// macro between them adds nothing. With Outer at 2 and Inner at -1, Deepest has 1 without a tune
// of its own.
TEST_F(InstrTest, TuneTravelsDownTheInstrumentTreeAndOnlyChangesNotify) {
    TSModul* outer = AddChild(ensemble, Top(), MT_Instrument, "Outer");
    TSModul* macro = AddChild(ensemble, outer, MT_Macro, "Macro");
    TSModul* inner = AddChild(ensemble, macro, MT_Instrument, "Inner");
    TSModul* deepest = AddChild(ensemble, inner, MT_Instrument, "Deepest");
    TSModul* tuning = AddChild(ensemble, deepest, MT_Adder, "Tuning");
    TSModul* rootMaster = AddChild(ensemble, Top(), MT_Master);
    deepest->mpInstr->AddListener(TInstr::Listeners::Tuning, tuning);
    Root()->AddListener(TInstr::Listeners::Master, rootMaster);

    inner->mpInstr->SetTune(-1.0f, false);
    outer->mpInstr->SetTune(2.0f, false);
    // Exact comparison works here because 2, -1, 0.5 and their sums have exact float values.
    EXPECT_EQ(outer->mpInstr->GetEffectiveTune(), 2.0f);
    EXPECT_EQ(inner->mpInstr->GetEffectiveTune(), 1.0f);
    EXPECT_EQ(deepest->mpInstr->GetEffectiveTune(), 1.0f);
    // One entry for Inner's change and one for Outer's: each moved the effective tune of Deepest,
    // where the listener is registered. The root's master listener is absent because the root's
    // tune has not changed yet.
    EXPECT_EQ(gNotified, (std::vector<TSModul*>{tuning, tuning}));

    // The root's change reaches everything and its master listeners.
    gNotified.clear();
    Root()->SetTune(0.5f, false);
    EXPECT_EQ(deepest->mpInstr->GetEffectiveTune(), 1.5f);
    EXPECT_EQ(gNotified, (std::vector<TSModul*>{tuning, rootMaster}));

    // A change that leaves the effective tune alone notifies nobody below.
    gNotified.clear();
    deepest->mpInstr->SetTune(0.0f, false);
    EXPECT_TRUE(gNotified.empty());
    inner->mpInstr->SetTune(-1.0f, false);
    EXPECT_TRUE(gNotified.empty());

    // The other setters notify on change only.
    deepest->mpInstr->SetNoteShift(0);
    deepest->mpInstr->SetUnisonSpread(0.05f);
    EXPECT_TRUE(gNotified.empty());
    deepest->mpInstr->SetNoteShift(12);
    deepest->mpInstr->SetUnisonSpread(0.1f);
    EXPECT_EQ(gNotified.size(), 2u);
}

TEST_F(InstrTest, TheEnsembleWidePanelLockWins) {
    TInstr* instr = AddChild(ensemble, Top(), MT_Instrument)->mpInstr;
    instr->SetPanelLocked(false);
    EXPECT_FALSE(instr->IsPanelLocked());
    // Each change of the ensemble's lock is followed by another SetPanelLocked(false), so the test
    // covers the two calls in this order: the instrument's request to unlock has no effect while
    // the ensemble's lock is on.
    ensemble.SetPanelLock(1);
    instr->SetPanelLocked(false);
    EXPECT_TRUE(instr->IsPanelLocked());
    ensemble.SetPanelLock(0);
    instr->SetPanelLocked(false);
    EXPECT_FALSE(instr->IsPanelLocked());
}

// Every reader of the activity count (one header per box of the instrument) sees each input once,
// whatever the others took; the plain mark stays for its own reader.
TEST_F(InstrTest, ActivityCountServesEveryReader) {
    TInstr* instr = AddChild(ensemble, Top(), MT_Instrument)->mpInstr;
    // Each reader keeps the count it saw last. TakeActivityFlag compares it with the instrument's
    // count and brings it up to date, so the instrument needs no list of its readers. 0 matches a
    // new instrument, hence the first false.
    uint32_t first = 0;
    uint32_t second = 0;
    EXPECT_FALSE(instr->TakeActivityFlag(first));
    instr->MarkMidiActivity();
    EXPECT_TRUE(instr->TakeActivityFlag(first));
    EXPECT_FALSE(instr->TakeActivityFlag(first));
    EXPECT_TRUE(instr->TakeActivityFlag(second)) << "the first reader took nothing from the second";
    EXPECT_FALSE(instr->TakeActivityFlag(second));
    // This mark is a flag of its own: the reads through the counters have not cleared it.
    EXPECT_TRUE(instr->TakeMidiActivity());
}

// The port reads -1 while all outputs are on, -2 when that is off and no port is chosen, and
// otherwise the chosen port.
TEST_F(InstrTest, MidiOutPortAndActivity) {
    TInstr* instr = AddChild(ensemble, Top(), MT_Instrument)->mpInstr;
    EXPECT_EQ(instr->GetMidiOutPort(), -1);
    instr->mAllMidiOutputs = 0;
    EXPECT_EQ(instr->GetMidiOutPort(), -2);
    instr->mMidiOutPort = 3;
    EXPECT_EQ(instr->GetMidiOutPort(), 3);
    EXPECT_FALSE(instr->TakeMidiActivity());
    instr->MarkMidiActivity();
    EXPECT_TRUE(instr->TakeMidiActivity());
    EXPECT_FALSE(instr->TakeMidiActivity());
    // True creates the table if it does not exist yet. An empty table still counts as having no
    // recalls, although CountParentRecallTables already includes it.
    auto* table = instr->GetParentRecallTable(2, true);
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(instr->HasNoParentRecalls(2));
    (*table)[5] = 7;
    EXPECT_FALSE(instr->HasNoParentRecalls(2));
    EXPECT_EQ(instr->CountParentRecallTables(), 1);
    // An index of 16 is out of range and gives null even when creation is asked for.
    EXPECT_EQ(instr->GetParentRecallTable(16, true), nullptr);
}

TEST_F(InstrTest, TheCurrentInstrumentFallsBackToTheRootWhenItIsDeleted) {
    TSModul* synth = AddChild(ensemble, Top(), MT_Instrument);
    controller.current = synth->mpInstr;
    // Queueing only marks the module for release; ReleasePendingObjects deletes it. By then the
    // controller's pointer to the instrument has to be moved to the root, or it would dangle.
    synth->QueueForDeferredRelease();
    ensemble.ReleasePendingObjects();
    EXPECT_EQ(controller.current, Root());
}

// --- Sends and receive terminals ---

TEST_F(InstrTest, SendNamesAreMadeUnique) {
    TInstr* instr = Root();
    // Returns the name the Send has after registration, since RegisterSend may rename the module
    // itself.
    auto send = [&](const char* name) {
        TSModul* m = AddChild(ensemble, Top(), MT_Send, name);
        instr->RegisterSend(m);
        return Name(m);
    };
    EXPECT_EQ(send("Mix"), "Mix");
    EXPECT_EQ(send("Mix"), "Mix 1");
    EXPECT_EQ(send("Mix"), "Mix 2");
    EXPECT_EQ(send(""), "New Send");
    EXPECT_EQ(send(""), "New Send 1");
    // "Off" and "None" are treated like an empty name and get the next free "New Send" name, so
    // they continue the numbers of the two empty ones before them.
    EXPECT_EQ(send("Off"), "New Send 2"); // a name that stands for no send
    EXPECT_EQ(send("None"), "New Send 3");
    EXPECT_EQ(send("Bass"), "Bass");
    EXPECT_EQ(send("Bass"), "Bass 1");
    EXPECT_EQ(instr->CountSends(false), 9);
    EXPECT_TRUE(instr->SendNameExists(TStr("Mix 2")));
    EXPECT_FALSE(instr->SendNameExists(TStr("Mix 3")));
    // Names are compared with their case, so "mix" does not match "Mix".
    EXPECT_FALSE(instr->SendNameExists(TStr("mix")));
    // NewSendName only proposes a name: it skips "Mix", "Mix 1" and "Mix 2", which are taken, and
    // registers nothing.
    EXPECT_EQ(std::string(instr->NewSendName(TStr("Mix")).GetText()), "Mix 3");

    // Registering a registered Send again changes nothing.
    TSModul* first = instr->GetSendByIndex(0);
    instr->RegisterSend(first);
    EXPECT_EQ(Name(first), "Mix");
    EXPECT_EQ(instr->CountSends(false), 9);
}

// A Send keeps its id in mAutomationAux. One that arrives without an id gets the last id plus 1,
// while a free id it brings is kept and raises the last id: A gets 1, B keeps 7 and C gets 8.
TEST_F(InstrTest, SendIdsAreKeptOrGivenAndSendsAreVisitedById) {
    TInstr* instr = Root();
    TSModul* a = AddChild(ensemble, Top(), MT_Send, "A");
    TSModul* b = AddChild(ensemble, Top(), MT_Send, "B");
    TSModul* c = AddChild(ensemble, Top(), MT_Send, "C");
    b->mpSrcVar->mAutomationAux = 7; // read from a file
    instr->RegisterSend(a);
    instr->RegisterSend(b);
    instr->RegisterSend(c);
    EXPECT_EQ(a->mpSrcVar->mAutomationAux, 1);
    EXPECT_EQ(b->mpSrcVar->mAutomationAux, 7);
    EXPECT_EQ(c->mpSrcVar->mAutomationAux, 8);
    EXPECT_EQ(instr->GetLastSendId(), 8);
    // The index counts the Sends in the order of their ids, here 1, 7 and 8. It is not the id, and
    // it moves when a Send with a lower id leaves.
    EXPECT_EQ(instr->GetSendByIndex(0), a);
    EXPECT_EQ(instr->GetSendByIndex(1), b);
    EXPECT_EQ(instr->GetSendByIndex(2), c);
    EXPECT_EQ(instr->GetSendByIndex(3), nullptr);
    EXPECT_EQ(instr->GetSendByIndex(-1), nullptr);

    // A pasted Send whose id another Send holds still gets into the map, with a new id.
    TSModul* pasted = AddChild(ensemble, Top(), MT_Send, "Pasted");
    pasted->mpSrcVar->mAutomationAux = 7;
    instr->RegisterSend(pasted);
    EXPECT_TRUE(instr->IsRegisteredSend(pasted));
    // 7 belongs to B and 8 is the last id given, so the pasted Send gets 9 and B's entry stays as
    // it was.
    EXPECT_EQ(pasted->mpSrcVar->mAutomationAux, 9);
    EXPECT_EQ(instr->FindSendByName(TStr("Pasted")), pasted);
    EXPECT_TRUE(instr->IsRegisteredSend(b));

    instr->UnregisterSend(b);
    EXPECT_FALSE(instr->IsRegisteredSend(b));
    EXPECT_EQ(instr->GetSendByIndex(1), c);
    EXPECT_EQ(instr->FindSendByName(TStr("B")), nullptr);
    EXPECT_EQ(instr->FindSendByName(TStr("C")), c);

    // Event sends only: those whose signal is not audio.
    c->mSignalKind = TSModul::kSignalAudio;
    // A, C and Pasted are left after B was removed; C is now audio, so two event sends remain.
    EXPECT_EQ(instr->CountSends(false), 3);
    EXPECT_EQ(instr->CountSends(true), 2);
}

TEST_F(InstrTest, SendsAreNeverFoundByTheNamesThatStandForNone) {
    TInstr* instr = Root();
    TSModul* send = AddChild(ensemble, Top(), MT_Send, "X");
    instr->RegisterSend(send);
    for (const char* name : {"Off", "None", ""}) {
        // Registration would replace these names, so the name is written directly afterwards to
        // test the lookup itself.
        send->mName = name; // renamed after registration
        EXPECT_EQ(instr->FindSendByName(TStr(name)), nullptr) << name;
    }
}

// A label can be shared by several terminals, so the second argument picks the nth match, counted
// from 0 in the order they were added. Adding a terminal twice keeps one entry, and removing one
// moves the later ones up.
TEST_F(InstrTest, ReceiveTerminalsAreListedOnceAndFoundByLabel) {
    TInstr* instr = Root();
    TSModul* r1 = AddChild(ensemble, Top(), MT_Receive);
    TSModul* r2 = AddChild(ensemble, Top(), MT_Receive);
    TSModul* r3 = AddChild(ensemble, Top(), MT_Receive);
    r1->mSendName = "";
    r2->mSendName = "Mix";
    r3->mSendName = "Mix";
    instr->AddReceiveTerminal(r1);
    instr->AddReceiveTerminal(r1);
    instr->AddReceiveTerminal(r2);
    instr->AddReceiveTerminal(r3);
    EXPECT_EQ(instr->CountReceiveTerminals(), 3);
    // An empty label becomes "Off" when the terminal is added.
    EXPECT_EQ(std::string(r1->mSendName.GetText()), "Off");
    EXPECT_TRUE(instr->IsReceiveTerminal(r2));
    EXPECT_EQ(instr->FindReceiveTerminal(TStr("Mix"), 0), r2);
    EXPECT_EQ(instr->FindReceiveTerminal(TStr("Mix"), 1), r3);
    EXPECT_EQ(instr->FindReceiveTerminal(TStr("Mix"), 2), nullptr);
    EXPECT_EQ(instr->FindReceiveTerminal(TStr("Off"), 0), r1);
    // FindReceiveTerminal matches "Off" like any other label, whereas FindTerminalByLabel treats
    // it as connected to nothing and returns null.
    EXPECT_EQ(instr->FindTerminalByLabel(TStr("Off"), 0), nullptr);
    instr->RemoveReceiveTerminal(r2);
    EXPECT_EQ(instr->GetReceiveTerminal(0), r1);
    EXPECT_EQ(instr->GetReceiveTerminal(1), r3);
    EXPECT_EQ(instr->GetReceiveTerminal(2), nullptr);
    EXPECT_FALSE(instr->IsReceiveTerminal(r2));
}

// --- Automation ids ---

TEST_F(InstrTest, AutomationIdsStayUniqueWithinTheInstrument) {
    TInstr* instr = Root();
    TSModul* a = AddChild(ensemble, Top(), MT_Fader, "A");
    TSModul* b = AddChild(ensemble, Top(), MT_Fader, "B");
    TSModul* xy = AddChild(ensemble, Top(), MT_XY, "XY");
    TSModul* adder = AddChild(ensemble, Top(), MT_Adder); // no panel value
    instr->RegisterAutomationControl(a);
    instr->RegisterAutomationControl(b);
    instr->RegisterAutomationControl(xy);
    instr->RegisterAutomationControl(adder);
    EXPECT_EQ(a->mpSrcVar->mAutomationId, 1);
    EXPECT_EQ(b->mpSrcVar->mAutomationId, 2);
    EXPECT_EQ(xy->mpSrcVar->mAutomationId, 3);
    EXPECT_EQ(xy->mpSrcVar2->mAutomationId, 4);
    EXPECT_EQ(instr->GetAutomationTable().size(), 4u);
    EXPECT_EQ(instr->GetHighestAutomationId(), 4);
    // Registering again changes nothing.
    instr->RegisterAutomationControl(a);
    EXPECT_EQ(a->mpSrcVar->mAutomationId, 1);
    EXPECT_EQ(instr->GetAutomationTable().size(), 4u);

    // A pasted control with the id of an existing one gets the last id + 1.
    TSModul* pasted = AddChild(ensemble, Top(), MT_Fader, "Pasted");
    pasted->mpSrcVar->mAutomationId = 2;
    instr->RegisterAutomationControl(pasted);
    EXPECT_EQ(pasted->mpSrcVar->mAutomationId, 5);
    EXPECT_EQ(instr->GetAutomationTable().at(2).module, b);
    // A stored id above the others raises the last id; after the last id was cleared, ids in
    // use are still skipped.
    TSModul* loaded = AddChild(ensemble, Top(), MT_Fader, "Loaded");
    loaded->mpSrcVar->mAutomationId = 40;
    instr->RegisterAutomationControl(loaded);
    EXPECT_EQ(instr->GetLastAutomationId(), 40);
    instr->ClearLastAutomationId();
    TSModul* fresh = AddChild(ensemble, Top(), MT_Fader, "Fresh");
    instr->RegisterAutomationControl(fresh);
    // The search starts over at 1 and passes 1 to 5, which are taken, so it ends at 6. The 40
    // further up does not matter.
    EXPECT_EQ(fresh->mpSrcVar->mAutomationId, 6);

    // Setting A to B's id gives B A's old id.
    instr->SetAutomationId(a, 2, false);
    EXPECT_EQ(a->mpSrcVar->mAutomationId, 2);
    EXPECT_EQ(b->mpSrcVar->mAutomationId, 1);
    EXPECT_EQ(instr->GetAutomationTable().at(1).module, b);
    EXPECT_EQ(instr->GetAutomationTable().at(2).module, a);
    // A free id is simply taken.
    instr->SetAutomationId(xy, 50, true);
    EXPECT_EQ(xy->mpSrcVar2->mAutomationId, 50);
    EXPECT_EQ(instr->GetAutomationTable().count(4), 0u);
    EXPECT_TRUE(instr->GetAutomationTable().at(50).second);
    // The highest id in use is 50 at this point, and the result changes exactly there: true for a
    // maximum of 50, false for 51.
    EXPECT_TRUE(instr->SetMaxAutomationParameters(50));
    EXPECT_FALSE(instr->SetMaxAutomationParameters(51));

    // Unregistering an XY control removes both of its entries.
    instr->UnregisterAutomationControl(xy);
    EXPECT_EQ(instr->GetAutomationTable().count(3), 0u);
    EXPECT_EQ(instr->GetAutomationTable().count(50), 0u);
    // The highest id is taken from the entries still present, so it falls from 50 back to 40.
    EXPECT_EQ(instr->GetHighestAutomationId(), 40);
}

// Registration gives ids in the order of the calls, whereas NumberAutomationIds follows the order
// of the modules in the tree and enters macros on the way. The counter is passed by reference and
// ends at the next unused id: five values from 1 leave it at 6.
TEST_F(InstrTest, NumberingWalksTheControlsWhereTheyStand) {
    TInstr* instr = Root();
    TSModul* fader = AddChild(ensemble, Top(), MT_Fader, "Zeta");
    TSModul* xy = AddChild(ensemble, Top(), MT_XY, "Alpha");
    TSModul* macro = AddChild(ensemble, Top(), MT_Macro, "Mid");
    TSModul* inMacro = AddChild(ensemble, macro, MT_Switch, "Beta");
    TSModul* button = AddChild(ensemble, Top(), MT_Button, "Gamma");
    TSModul* sub = AddChild(ensemble, Top(), MT_Instrument, "Sub");
    TSModul* inSub = AddChild(ensemble, sub, MT_Fader, "Inner");
    for (TSModul* m : {button, inMacro, xy, fader}) {
        instr->RegisterAutomationControl(m); // ids 1 to 5 in another order
    }
    sub->mpInstr->RegisterAutomationControl(inSub);
    // Written straight into the source variable, as a marker that would change if the walk entered
    // the sub-instrument.
    inSub->mpSrcVar->mAutomationId = 9;

    int32_t counter = 1;
    NumberAutomationIds(Top(), counter, false);
    EXPECT_EQ(counter, 6);
    EXPECT_EQ(fader->mpSrcVar->mAutomationId, 1);
    EXPECT_EQ(xy->mpSrcVar->mAutomationId, 2);
    EXPECT_EQ(xy->mpSrcVar2->mAutomationId, 3);
    EXPECT_EQ(inMacro->mpSrcVar->mAutomationId, 4);
    EXPECT_EQ(button->mpSrcVar->mAutomationId, 5);
    EXPECT_EQ(inSub->mpSrcVar->mAutomationId, 9); // a sub-instrument is not entered
    // Renumbering has to change both places that hold an id, the key in the table and the value in
    // the source variable; this finds any entry where they disagree.
    for (const auto& [id, entry] : instr->GetAutomationTable()) {
        TSrcVar* source = entry.second ? entry.module->mpSrcVar2 : entry.module->mpSrcVar;
        EXPECT_EQ(source->mAutomationId, id);
    }

    // By name: Alpha (XY), Gamma, Mid (Beta inside), Zeta.
    counter = 1;
    // Sorting is done level by level. The macro takes its place by its own name, so Beta gets 4 as
    // the content of Mid and does not come right after Alpha.
    NumberAutomationIdsByName(Top(), counter, false);
    EXPECT_EQ(counter, 6);
    EXPECT_EQ(xy->mpSrcVar->mAutomationId, 1);
    EXPECT_EQ(xy->mpSrcVar2->mAutomationId, 2);
    EXPECT_EQ(button->mpSrcVar->mAutomationId, 3);
    EXPECT_EQ(inMacro->mpSrcVar->mAutomationId, 4);
    EXPECT_EQ(fader->mpSrcVar->mAutomationId, 5);
}

TEST_F(InstrTest, FaderXYButtonAreNumberedOneToFour) {
    TInstr* instr = Root();
    TSModul* fader = AddChild(ensemble, Top(), MT_Fader);
    TSModul* xy = AddChild(ensemble, Top(), MT_XY);
    TSModul* button = AddChild(ensemble, Top(), MT_Button);
    // Registered in reverse, giving the button 1, the XY control 2 and 3 and the fader 4, so that
    // the numbering has something to change and the undo has different ids to return to.
    for (TSModul* m : {button, xy, fader}) {
        instr->RegisterAutomationControl(m);
    }
    int32_t counter = 1;
    // True makes the id changes undoable; the walk in the test above passes false.
    NumberAutomationIds(Top(), counter, true);
    EXPECT_EQ(fader->mpSrcVar->mAutomationId, 1);
    EXPECT_EQ(xy->mpSrcVar->mAutomationId, 2);
    EXPECT_EQ(xy->mpSrcVar2->mAutomationId, 3);
    EXPECT_EQ(button->mpSrcVar->mAutomationId, 4);
    EXPECT_EQ(counter, 5);
    EXPECT_TRUE(controller.hostNotifications.empty()); // the walk does not notify the host

    // Undoable: each change is a command; undoing them all restores the old ids.
    EXPECT_TRUE(ensemble.CanUndo());
    // Undoes until the stack is empty, because one numbering may leave several commands.
    while (ensemble.CanUndo()) {
        ensemble.Undo();
    }
    EXPECT_EQ(button->mpSrcVar->mAutomationId, 1);
    EXPECT_EQ(xy->mpSrcVar->mAutomationId, 2);
    EXPECT_EQ(xy->mpSrcVar2->mAutomationId, 3);
    EXPECT_EQ(fader->mpSrcVar->mAutomationId, 4);
}

} // namespace
