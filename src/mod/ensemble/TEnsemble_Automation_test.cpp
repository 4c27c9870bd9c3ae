/*
 * Checks the ensemble's automation ranges by comparing the whole list, instrument and start index,
 * after each change. Instruments enter and leave through the same commands the undo history runs,
 * so undo and redo are checked along with the numbering. Sizes of 100, 20 and 100 recur: packed,
 * they start at 0, 100 and 120 and end at 220, and the unequal middle one shows which size a shift
 * used. Further tests cover the lookup by global index and the names of indices nobody owns.
 */
#include "AutomationTestSupport_test.h"
#include "AutomationCommands.h"
#include "TEnsemble.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using autotest::AutomationTest;
using Ranges = std::vector<std::pair<TInstr*, int32_t>>;

TEST_F(AutomationTest, InstrumentsEnteringTheEnsembleGetPackedRanges) {
    TInstr* a = AddInstrument(100);
    TInstr* b = AddInstrument(20);
    TInstr* c = AddInstrument(100);
    EXPECT_EQ(List(), (Ranges{{a, 0}, {b, 100}, {c, 120}}));
    EXPECT_EQ(ensemble.GetAutomationCount(), 220);
    // The root's instrument and a nested instrument's parent are no ranges of their own; a nested
    // instrument is.
    TSModul* nested = Create(c->mpModule, MT_Instrument);
    // The nested instrument starts where c ends, at 220, and its default size of 100 brings the
    // count to 320.
    EXPECT_EQ(List(), (Ranges{{a, 0}, {b, 100}, {c, 120}, {nested->mpInstr, 220}}));
    EXPECT_EQ(ensemble.GetAutomationCount(), 320);
    // The refusal shows as an empty record, and the list keeps its four entries.
    EXPECT_EQ(ensemble.AddAutomationInstrument(Top()->mpInstr).instrument, nullptr);
    EXPECT_EQ(ensemble.GetAutomationList().size(), 4u);
}

TEST_F(AutomationTest, RemovingAnInstrumentClosesTheGap) {
    AddInstrument(100);
    TInstr* b = AddInstrument(20);
    TInstr* c = AddInstrument(100);
    // Reading the count here fills the cache, so the 200 expected after the delete also proves
    // that removing a range discards it.
    EXPECT_EQ(ensemble.GetAutomationCount(), 220);
    ModulDeleteCommand::doDelete(&ensemble, b->mpModule, true);
    ASSERT_EQ(ensemble.GetAutomationList().size(), 2u);
    EXPECT_EQ(ensemble.GetAutomationList()[1].instrument, c);
    EXPECT_EQ(c->GetBaseAutomationId(), 100);
    EXPECT_EQ(ensemble.GetAutomationCount(), 200);
}

// Delete, undo and redo of an instrument that holds another: after the history lets go of them
// and they are freed, the list names neither (ASan reports any read through a freed instrument).
TEST_F(AutomationTest, DeletedInstrumentsNeverStayListed) {
    TInstr* a = AddInstrument(100);
    TInstr* b = AddInstrument(20);
    TInstr* c = AddInstrument(100);
    // Lies inside b's module, so deleting b has to take both out of the list.
    TInstr* inner = Create(b->mpModule, MT_Instrument)->mpInstr;
    ASSERT_EQ(ensemble.GetAutomationList().size(), 4u);

    ModulDeleteCommand::doDelete(&ensemble, b->mpModule, true);
    EXPECT_EQ(List(), (Ranges{{a, 0}, {c, 100}}));
    ensemble.Undo();
    // Back in the ensemble: b's stored base 100 overlaps c's range, so it goes to the end.
    EXPECT_EQ(List(), (Ranges{{a, 0}, {c, 100}, {b, 200}, {inner, 220}}));
    ensemble.Redo();
    EXPECT_EQ(List(), (Ranges{{a, 0}, {c, 100}}));

    undo().Clear();
    ensemble.ApplyPendingObjects();
    ensemble.ReleasePendingObjects();
    EXPECT_EQ(List(), (Ranges{{a, 0}, {c, 100}}));
    EXPECT_EQ(ensemble.GetAutomationCount(), 200);
    // Runs well past the count of 200, so that owned and unowned indices are both looked up after
    // the release.
    for (int32_t g = 0; g < 400; ++g) {
        char name[32];
        ensemble.GetAutomationParameterName(g, name, 31);
        EXPECT_EQ(ensemble.GetAutomationValue(g), 0.0f);
    }
}

// Each case reads one more instrument into a list with ranges at 100, 200 and 300, and checks the
// base, the position and whether the last id was cleared.
TEST_F(AutomationTest, AStoredBaseIsKeptUnlessItOverlapsTheFollowingRange) {
    struct Case {
        const char* what;
        int32_t storedBase;
        int32_t expectedBase;
        int32_t expectedPosition;
        bool lastIdCleared;
    };
    // The new range is 100 wide. From 50 it would reach into the range at 100; from 0 it ends just
    // before it. Base 200 meets a range with the same start, which counts as the following one, so
    // it too is sent to 400, behind the last range.
    const Case cases[] = {
        {"overlaps the range at 100", 50, 400, 3, true},
        {"fits the gap before 100", 0, 0, 0, false},
        {"behind every range", 500, 500, 3, false},
        {"starts where a range starts", 200, 400, 3, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Reset();
        ASSERT_TRUE(ensemble.GetAutomationList().empty());
        // A at 100 (read with that base), B behind it.
        TInstr* a = AddInstrument(100, nullptr, 100);
        TInstr* b = AddInstrument(100);
        // Asks for 200, which b holds, and so lands behind b at 300.
        TInstr* c = AddInstrument(100, nullptr, 200);
        ASSERT_EQ(List(), (Ranges{{a, 100}, {b, 200}, {c, 300}})) << "c read at 200 overlaps b";
        TSModul* module = Top()->CreateModule(MT_Instrument);
        TInstr* read = module->mpInstr;
        // Set before the create command runs, because entering the list is when the stored base is
        // read.
        read->SetBaseAutomationId(k.storedBase);
        // Any value but 0 would do: clearing sets 0, so a 7 found afterwards shows that the id was
        // kept.
        read->mLastAutomationId = 7; // read from a file
        undo().Execute(std::make_unique<ModulCreateCommand>(module));
        EXPECT_EQ(read->GetBaseAutomationId(), k.expectedBase);
        ASSERT_EQ(ensemble.GetAutomationList().size(), 4u);
        EXPECT_EQ(ensemble.GetAutomationList()[static_cast<size_t>(k.expectedPosition)].instrument, read);
        EXPECT_EQ(read->GetLastAutomationId(), k.lastIdCleared ? 0 : 7);
    }
}

TEST_F(AutomationTest, MovingInstrumentsUpAndDown) {
    // First instrument at 30: up moves it to 0 and packs the others; undo restores.
    TInstr* a = AddInstrument(100, nullptr, 30);
    TInstr* b = AddInstrument(20);
    TInstr* c = AddInstrument(100);
    ASSERT_EQ(List(), (Ranges{{a, 30}, {b, 130}, {c, 150}}));
    // a has no predecessor, so it moves from 30 to 0 and everything behind it follows by 30.
    ensemble.MoveAutomationInstrumentUp(a);
    EXPECT_EQ(List(), (Ranges{{a, 0}, {b, 100}, {c, 120}}));
    EXPECT_EQ(undo().GetUndoName(), "Automation Instrument Up");
    ensemble.Undo();
    EXPECT_EQ(List(), (Ranges{{a, 30}, {b, 130}, {c, 150}}));
    ensemble.Redo();
    EXPECT_EQ(ensemble.GetAutomationCount(), 220);

    // At 0 already, the last one down, an instrument that is not listed: no step.
    const int steps = undo().GetStepCount();
    // Each of these four calls returns before creating a command, which the unchanged step count
    // confirms.
    ensemble.MoveAutomationInstrumentUp(a);
    ensemble.MoveAutomationInstrumentDown(c);
    ensemble.MoveAutomationInstrumentUp(Top()->mpInstr);
    ensemble.MoveAutomationInstrumentDown(Top()->mpInstr);
    EXPECT_EQ(undo().GetStepCount(), steps);
    EXPECT_EQ(List(), (Ranges{{a, 0}, {b, 100}, {c, 120}}));

    // b (100..119) up past a (0..99): b 0..19, a 20..119; c stays packed behind.
    ensemble.MoveAutomationInstrumentUp(b);
    EXPECT_EQ(List(), (Ranges{{b, 0}, {a, 20}, {c, 120}}));
    ensemble.Undo();
    EXPECT_EQ(List(), (Ranges{{a, 0}, {b, 100}, {c, 120}}));
    // c takes over b's start at 100 and b follows c's 100 parameters at 200.
    ensemble.MoveAutomationInstrumentDown(b);
    EXPECT_EQ(List(), (Ranges{{a, 0}, {c, 100}, {b, 200}}));
    EXPECT_EQ(undo().GetUndoName(), "Automation Instrument Down");
    ensemble.MoveAutomationInstrumentUp(b, false);
    EXPECT_EQ(List(), (Ranges{{a, 0}, {b, 100}, {c, 120}}));
    EXPECT_EQ(undo().GetUndoName(), "Automation Instrument Down") << "not undoable: no step";
}

TEST_F(AutomationTest, SwappingWithAnUnlistedInstrumentLeavesTheListIntact) {
    TInstr* a = AddInstrument(100);
    TInstr* b = AddInstrument(20);
    TSModul* loose = Top()->CreateModule(MT_Instrument);
    // The unlisted instrument is tried in both argument positions, then one instrument with
    // itself, then an unlisted one with null. Each must return before any base is written.
    ensemble.SwapAutomationInstruments(a, loose->mpInstr);
    ensemble.SwapAutomationInstruments(loose->mpInstr, b);
    ensemble.SwapAutomationInstruments(a, a);
    ensemble.SwapAutomationInstruments(Top()->mpInstr, nullptr);
    EXPECT_EQ(List(), (Ranges{{a, 0}, {b, 100}}));
    // No command ever took over this module, so the test has to release it itself.
    ReleaseDetachedModule(loose);
}

TEST_F(AutomationTest, RangeSizeChangesPackTheFollowingRanges) {
    TInstr* a = AddInstrument(100);
    TInstr* b = AddInstrument(20);
    TInstr* c = AddInstrument(100);
    // Growing b from 20 to 50 pushes c from 120 to 150 and the count from 220 to 250; undo has to
    // bring back both.
    undo().Execute(std::make_unique<SetMaxNumAutomationParametersCmd>(b, 20, 50));
    EXPECT_EQ(undo().GetUndoName(), "Max Automation Parameter Id");
    EXPECT_EQ(List(), (Ranges{{a, 0}, {b, 100}, {c, 150}}));
    EXPECT_EQ(ensemble.GetAutomationCount(), 250);
    ensemble.Undo();
    EXPECT_EQ(List(), (Ranges{{a, 0}, {b, 100}, {c, 120}}));
    EXPECT_EQ(ensemble.GetAutomationCount(), 220);
}

TEST_F(AutomationTest, GlobalIndicesFindTheirInstrument) {
    TInstr* a = AddInstrument(100);
    TInstr* b = AddInstrument(20);
    struct Case {
        int32_t index;
        TInstr* instrument;
        int32_t local;
    };
    // Both sides of each border are tried: 99 and 100 between the instruments, 119 and 120 at the
    // end. On a miss the index must come back unchanged.
    const Case cases[] = {{0, a, 0},    {99, a, 99},         {100, b, 0},
                          {119, b, 19}, {120, nullptr, 120}, {-1, nullptr, -1}};
    for (const Case& k : cases) {
        // A fresh copy, because the lookup overwrites its argument with the local index.
        int32_t index = k.index;
        EXPECT_EQ(ensemble.FindAutomationInstrument(index), k.instrument) << k.index;
        EXPECT_EQ(index, k.local) << k.index;
    }
}

TEST_F(AutomationTest, NamesOfUnusedIndices) {
    AddInstrument(100);
    AddInstrument(20);
    AddInstrument(100);
    struct Case {
        int32_t count;
        const char* name;
    };
    // Index 220 is the first one behind the three ranges and is shown as 221. Count 10 cuts off
    // the closing brace, while 16 has room for all 11 characters.
    const Case cases[] = {
        {4, "----"}, {8, "{unused}"}, {9, "{unused}"}, {10, "{unused221"}, {16, "{unused221}"}};
    for (const Case& k : cases) {
        char buffer[40];
        // The filler makes a write beyond the terminator visible: the name may use buffer[0] to
        // buffer[count] at most.
        std::fill(std::begin(buffer), std::end(buffer), '#');
        ensemble.GetAutomationParameterName(220, buffer, k.count);
        EXPECT_STREQ(buffer, k.name) << k.count;
        EXPECT_EQ(buffer[k.count + 1], '#') << "nothing past count + terminator";
    }
    TParameterInfo info;
    info.nameCapacity = 10;
    ensemble.GetAutomationProperties(220, info);
    EXPECT_EQ(info.name, "{unused221");
    TParameterInfo none;
    // A default info offers no room for a name, so nothing may be written.
    ensemble.GetAutomationProperties(220, none);
    EXPECT_EQ(none.name, "");
}

} // namespace
