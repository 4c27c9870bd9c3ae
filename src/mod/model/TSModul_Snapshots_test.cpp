/*
 * Checks the snapshot operations that recurse through a module tree: numbering controls, storing,
 * copying and deleting values, adding and selecting value arrays, noting what child instruments
 * recall, and sending morph ends. Tests build a small tree, start a walk at the top module or at a
 * macro, and then read the value sources, instruments or recorded events it should have changed.
 * The recurring contrast is that a macro's controls belong to the surrounding instrument, while a
 * child instrument keeps its own numbers and values. Where undo matters, the walk runs between
 * BeginGroup and EndGroup, so that a single Undo takes back the whole walk.
 */
#include "EditTestSupport_test.h"
#include "ModuleTypeId.h"
#include "SnapshotCommands.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TSModul.h"
#include "TSrcVar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using edittest::RecordedEvents;
using edittest::RecordEvent;

// The top instrument holds a Fader, a macro with a Fader and a child instrument with a Fader.
struct SnapTree : edittest::ConsumerStructure {
    SnapTree() {
        fader = Create(MT_Fader);
        macro = Create(MT_Macro);
        macroFader = Create(macro, MT_Fader);
        child = Create(MT_Instrument);
        childFader = Create(child, MT_Fader);
        // The live value 0.5 differs from the presets used below (-1, 0.25 and 0.75), so a stored
        // 0.5 can only come from the walk. These fractions are exact in binary, which makes
        // EXPECT_EQ on floats sound.
        for (TSModul* m : {fader, macroFader, childFader})
            m->mpSrcVar->mValue = 0.5f;
    }
    TInstr* Root() { return top->mpInstr; }
    TInstr* Child() { return child->mpInstr; }

    TSModul* fader;
    TSModul* macro;
    TSModul* macroFader;
    TSModul* child;
    TSModul* childFader;
};

float Stored(const TSModul* m, int32_t bank, int32_t slot) {
    return m->mpSrcVar->GetStoredValue(bank, slot);
}

TEST(SnapshotWalks, AssignSnapshotIdGivesFreeNumbersAndAnswersTheHolderOfAUsedOne) {
    SnapTree s;
    TSModul* other = s.Create(MT_Fader);
    struct Case {
        TSModul* module;
        int32_t number;
        TSModul* result;
        int32_t id; // afterwards
    };
    // Read before the table runs, since both cases for `other` expect its id to stay as it was.
    const int32_t otherId = other->mSnapId;
    // The cases share one tree and depend on their order: the second collides with the number the
    // first one took. An id is the number plus 10000, so 5 gives 10005 and 2147473647 gives
    // 2147483647, the int32 maximum. A null result alone does not prove success: the out-of-range
    // number also returns null, and only the unchanged id shows the refusal.
    const Case cases[] = {
        {s.fader, 5, nullptr, 10005},
        {other, 5, s.fader, otherId},                    // used in the same instrument
        {s.childFader, 5, nullptr, 10005},               // another instrument's numbers are its own
        {other, 2147473648, nullptr, otherId},           // beyond the id range
        {s.macroFader, 2147473647, nullptr, 2147483647}, // the last number that fits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(c.module->AssignSnapshotId(c.number), c.result);
        EXPECT_EQ(c.module->mSnapId, c.id);
    }
    EXPECT_EQ(s.Root()->TakeNextControlId(false), std::numeric_limits<int32_t>::max())
        << "the counter stops at the last id";
}

TEST(SnapshotWalks, AssignSnapshotIdAdvancesTheCounterPastAnExplicitId) {
    SnapTree s;
    // With false the counter is read without being advanced, which is why the two later reads can
    // both expect next + 4.
    const int32_t next = s.Root()->TakeNextControlId(false);
    // The argument is a number, not an id, so 10000 is taken off first. If next is 10004, the
    // number is 7, the id becomes 10007 and the counter moves to 10008.
    ASSERT_EQ(s.fader->AssignSnapshotId(next - 10000 + 3), nullptr);
    EXPECT_EQ(s.Root()->TakeNextControlId(false), next + 4);
    // This asks for id next + 2, one below the id the fader already holds.
    ASSERT_EQ(s.fader->AssignSnapshotId(next - 10000 - 1 + 3), nullptr);
    EXPECT_EQ(s.Root()->TakeNextControlId(false), next + 4) << "a lower id leaves the counter";
}

TEST(SnapshotWalks, RenumberingAPastedCopyGivesItANewIdAndRecordsThePair) {
    SnapTree s;
    TSModul* copy = s.Create(s.macro, MT_Fader);
    const int32_t old = s.fader->mSnapId;
    // Writing the field directly creates the duplicate; AssignSnapshotId would have answered with
    // the holder instead.
    copy->mSnapId = old; // the pasted copy carries the original's id
    const int32_t next = s.Root()->TakeNextControlId(false);

    // Starting at the macro leaves the original fader outside the renumbered subtree, so the copy
    // is the one that must change.
    s.macro->RenumberSnapshotIds();
    EXPECT_EQ(copy->mSnapId, next);
    EXPECT_EQ(s.fader->mSnapId, old);
    const int32_t macroFaderId = s.macroFader->mSnapId;
    EXPECT_NE(macroFaderId, next) << "a control whose id nobody else holds keeps it";
    ASSERT_FALSE(s.Root()->GetSnapshotIds().empty());
    // The pair is ordered old id first, new id second.
    EXPECT_EQ(s.Root()->GetSnapshotIds().front(), std::make_pair(old, next));

    // No duplicates remain, so a second pass, now over the whole tree, must change nothing.
    s.top->RenumberSnapshotIds();
    EXPECT_EQ(copy->mSnapId, next);
    EXPECT_EQ(s.macroFader->mSnapId, macroFaderId);
}

// The walks over module values reach the controls of the structure and its macros, never those
// of a child instrument.
TEST(SnapshotWalks, ValueWalksStopAtChildInstruments) {
    struct Case {
        const char* name;
        std::function<void(SnapTree&)> walk;
        int32_t bank;
        int32_t slot;
        float expected; // in the touched controls
        float preset;   // in every control before the walk
    };
    // Each preset differs from the expected result, so a walk that does nothing fails. Deleting
    // leaves -1, hence its preset of 0.25; copying takes the 0.75 from slot 1 of bank 0 into slot
    // 3.
    const Case cases[] = {
        {"store", [](SnapTree& s) { s.top->StoreSnapRecursive(3); }, 0, 3, 0.5f, -1.0f},
        {"delete", [](SnapTree& s) { s.top->DeleteSnapRecursive(0, 3); }, 0, 3, -1.0f, 0.25f},
        {"copy", [](SnapTree& s) { s.top->CopySnapRecursive(0, 1, 0, 3); }, 0, 3, 0.75f, -1.0f},
        {"value to slot", [](SnapTree& s) { s.top->CopyValueToSnapRecursive(3); }, 0, 3, 0.5f, -1.0f},
        {"capture", [](SnapTree& s) { s.top->CaptureValues(128); }, 0, 128, 0.5f, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh tree per case keeps one walk's writes out of the next.
        SnapTree s;
        for (TSModul* m : {s.fader, s.macroFader, s.childFader}) {
            m->mpSrcVar->GetSnapshotArray(0)[c.slot] = c.preset;
            // Source value for the copy case; no other case uses slot 1.
            m->mpSrcVar->GetSnapshotArray(0)[1] = 0.75f;
        }
        c.walk(s);
        EXPECT_EQ(Stored(s.fader, c.bank, c.slot), c.expected);
        EXPECT_EQ(Stored(s.macroFader, c.bank, c.slot), c.expected);
        EXPECT_EQ(Stored(s.childFader, c.bank, c.slot), c.preset) << "the child instrument is left alone";
    }
}

TEST(SnapshotWalks, StoreWalkIsUndoneAndCreatesMissingArrays) {
    SnapTree s;
    // StoreSnapRecursive takes only a slot; the bank comes from this field. Bank 2 has no arrays
    // yet, so the walk has to create them.
    s.Root()->mCurrentBankRow = 2; // as a bank selection leaves it
    s.undo().BeginGroup("Store");
    s.top->StoreSnapRecursive(4);
    s.undo().EndGroup();
    EXPECT_EQ(Stored(s.fader, 2, 4), 0.5f);
    EXPECT_EQ(Stored(s.macroFader, 2, 4), 0.5f);
    EXPECT_FALSE(s.childFader->mpSrcVar->HasSnapshotArray(2));
    s.undo().Undo();
    // Undo removes the created array itself instead of just emptying slot 4.
    EXPECT_FALSE(s.fader->mpSrcVar->HasSnapshotArray(2));
    EXPECT_FALSE(s.macroFader->mpSrcVar->HasSnapshotArray(2));
}

TEST(SnapshotWalks, ArrayWalksReachPanelControlsThroughMacrosOnly) {
    for (bool undoable : {true, false}) {
        SCOPED_TRACE(undoable);
        SnapTree s;
        // An XY control has two value sources, so the checks on mpSrcVar2 catch a walk that
        // handles only the first.
        TSModul* xy = s.Create(s.macro, MT_XY);
        // Each walk runs in a group of the instrument's operation.
        const auto inGroup = [&](const std::function<void()>& walk) {
            s.undo().BeginGroup("Walk");
            walk();
            s.undo().EndGroup();
        };
        inGroup([&] { s.top->AddSnapshotArrayRecursive(5, undoable); });
        for (TSrcVar* src : {s.fader->mpSrcVar, s.macroFader->mpSrcVar, xy->mpSrcVar, xy->mpSrcVar2})
            EXPECT_TRUE(src->HasSnapshotArray(5));
        EXPECT_FALSE(s.childFader->mpSrcVar->HasSnapshotArray(5));

        inGroup([&] { s.top->SelectSnapshotArrayRecursive(5, undoable); });
        EXPECT_EQ(xy->mpSrcVar2->GetCurrentSnapshotRow(), 5);
        EXPECT_EQ(s.childFader->mpSrcVar->GetCurrentSnapshotRow(), 0);

        inGroup([&] { s.top->DeleteSnapshotArrayRecursive(5, undoable); });
        EXPECT_FALSE(s.macroFader->mpSrcVar->HasSnapshotArray(5));
        EXPECT_FALSE(xy->mpSrcVar2->HasSnapshotArray(5));
        if (!undoable) continue;
        // Groups come back newest first: this Undo restores the deleted array together with its
        // selection, and the next one returns the selection from row 5 to row 0.
        s.undo().Undo();
        EXPECT_TRUE(xy->mpSrcVar2->HasSnapshotArray(5));
        EXPECT_EQ(xy->mpSrcVar2->GetCurrentSnapshotRow(), 5);
        s.undo().Undo();
        EXPECT_EQ(xy->mpSrcVar2->GetCurrentSnapshotRow(), 0);
    }
}

// Returns -2 when the instrument has no table for the bank, which keeps that case apart from -1,
// an empty entry in an existing table.
int32_t Entry(TInstr* instrument, int32_t bank, int32_t slot) {
    const auto* row = instrument->GetParentRecallTable(bank, false);
    return row != nullptr ? (*row)[static_cast<size_t>(slot)] : -2;
}

TEST(SnapshotWalks, StoreWithChildRecallsNotesWhatEachChildInstrumentRecalls) {
    SnapTree s;
    TSModul* follower = s.Create(s.macro, MT_Instrument); // follows recalls only, inside the macro
    TSModul* loner = s.Create(MT_Instrument);             // neither switch
    // Either switch is enough for an entry to be noted: the child has only this one set, the
    // follower only the recall switch.
    s.Child()->mStoreByParent = 1;
    s.Child()->SetCurrentSnapshotSlot(4);
    follower->mpInstr->SetSnapRecallByParent(true);
    follower->mpInstr->SetCurrentSnapshotSlot(9);

    s.undo().BeginGroup("Store");
    // Bank 1, slot 6 is where the parent stores, and so where the children's entries are looked
    // up.
    s.top->StoreWithChildRecalls(1, 6, TStr("Snap"), true, 0);
    s.undo().EndGroup();
    EXPECT_EQ(Entry(s.Child(), 1, 6), 4) << "bank 0, the child's slot";
    EXPECT_EQ(Entry(follower->mpInstr, 1, 6), 9);
    EXPECT_EQ(loner->mpInstr->CountParentRecallTables(), 0);
    s.undo().Undo();
    EXPECT_EQ(s.Child()->CountParentRecallTables(), 0);
}

TEST(SnapshotWalks, ParentRecallsFollowACopiedSnapshotUnlessTheEntryIsEmpty) {
    struct Case {
        const char* name;
        std::function<void(TSModul*)> walk;
    };
    const Case cases[] = {
        {"parent recall", [](TSModul* top) { top->ParentRecallRecursive(0, 2, 1, 7); }},
        {"copy", [](TSModul* top) { top->CopyParentRecalls(0, 2, 1, 7); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SnapTree s;
        TSModul* empty = s.Create(s.macro, MT_Instrument);
        for (TInstr* i : {s.Child(), empty->mpInstr})
            i->SetSnapRecallByParent(true);
        // Parent bank 0, slot 2 is made to recall the child's bank 1, slot 3. Entries pack bank *
        // 256 + slot, here 259, and the walk must carry that number unchanged to bank 1, slot 7.
        s.undo().Execute(std::make_unique<ParentRecallsCommand>(s.Child(), 0, 1, 2, 3));
        // A row for bank 0 whose entry for slot 2 is empty.
        s.undo().Execute(std::make_unique<ParentRecallsCommand>(empty->mpInstr, 0, 1, 5, 3));

        c.walk(s.top.get());
        EXPECT_EQ(Entry(s.Child(), 1, 7), 1 * 256 + 3);
        EXPECT_EQ(Entry(empty->mpInstr, 0, 2), -1);
        EXPECT_EQ(Entry(empty->mpInstr, 1, 7), -2) << "an empty entry leaves the child alone";
    }
}

// A Snapshot module inside a macro sends the morph ends and the random amount to its active
// targets, every voice.
TEST(SnapshotWalks, SnapshotModuleInAMacroSendsMorphEndsAndRandomAmount) {
    SnapTree s;
    TSModul* snapshot = s.Create(s.macro, MT_Snapshot);
    TSModul* idle = s.Create(204); // an inactive target
    // The voice memory of the Snapshot module's 14 outputs, one event list each.
    TModuleMem* mem = snapshot->mpMem;
    // The old lists are freed while mNumLists still holds their count; the new count has to be in
    // place before BuildLists.
    mem->FreeArrays(s.ensemble.GetModuleHeap());
    mem->FreeLists();
    mem->mNumLists = 14;
    mem->BuildLists();
    mem->mNumOut = 14;
    s.Ready(snapshot);
    s.Ready(idle);
    idle->mFlags0 |= TSModul::kF0Inactive;
    // Both modules are attached to the three lists the cases use, so an event delivered to the
    // inactive one would raise the count above four.
    for (int list : {4, 5, 10}) {
        ASSERT_TRUE(snapshot->mpMem->AddTarget(list, &RecordEvent, s.consumer->mpMem));
        ASSERT_TRUE(snapshot->mpMem->AddTarget(list, &RecordEvent, idle->mpMem));
    }
    struct Case {
        const char* name;
        std::function<void(TSModul*)> walk;
        int output;
        float value;
    };
    // Morph ends are sent as slot plus one: slot 6 arrives as 7 and slot 2 as 3. The random amount
    // is sent unchanged.
    const Case cases[] = {
        {"A", [](TSModul* top) { top->SetMorphSourceARecursive(0, 6, true); }, 4, 7.0f},
        {"B", [](TSModul* top) { top->SetMorphSourceBRecursive(0, 2, true); }, 5, 3.0f},
        {"amount", [](TSModul* top) { top->SetRandomAmountRecursive(37); }, 10, 37.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The event list outlives a case, so it is emptied to count this walk's events alone.
        RecordedEvents().clear();
        c.walk(s.top.get());
        EXPECT_EQ(*snapshot->mpMem->OutputValue(c.output), c.value);
        ASSERT_EQ(RecordedEvents().size(), 4u) << "the consumer's four voices, not the inactive target";
        // Events must arrive in voice order, 0 to 3. The ASSERT on the size above keeps the
        // indexing within the list.
        for (int v = 0; v < 4; ++v) {
            EXPECT_EQ(RecordedEvents()[static_cast<size_t>(v)].target, s.consumer->mpMem);
            EXPECT_EQ(RecordedEvents()[static_cast<size_t>(v)].voice, v);
            EXPECT_EQ(RecordedEvents()[static_cast<size_t>(v)].value, c.value);
        }
    }
}

} // namespace
