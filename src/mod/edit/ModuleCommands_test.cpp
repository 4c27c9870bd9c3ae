/*
 * Exercises creating, deleting and dequeuing modules in a small ensemble whose listener and
 * processing objects count what reaches them. Most steps go through the undo history, where
 * ownership moves: a module taken out of the tree belongs to the command that removed it, and goes
 * back to its structure when the step is reversed. The tests follow this through child lists,
 * wires and the ensemble's pending-release counts. Undo brings back the same object, so a pointer
 * taken before a deletion stays usable until the step leaves the history.
 */
#include "ModuleCommands.h"

#include "EditTestSupport_test.h"
#include "GrainSettings.h"
#include "ModuleTypeId.h"
#include "ModuleTreeIO.h"
#include "TInstr.h"

#include <gtest/gtest.h>

using edittest::Child;
using edittest::EditStructure;
using modtest::In;
using modtest::Out;

namespace {

TEST(ModuleCommands, CreateAndDeleteAreUndoneAndRedone) {
    EditStructure s;
    TSModul* top = s.top.get();
    TSModul* fader = s.Create(MT_Fader);
    ASSERT_NE(fader, nullptr);
    EXPECT_EQ(top->mNumChildren, 1);
    EXPECT_EQ(s.undo().GetUndoName(), "New Modul");

    s.undo().Undo();
    EXPECT_EQ(top->mNumChildren, 0);
    // The undone create command now owns the module and has not deleted it, so the pointer can
    // still be read.
    EXPECT_TRUE(fader->IsInactive());
    s.undo().Redo();
    ASSERT_EQ(top->mNumChildren, 1);
    EXPECT_EQ(Child(top, 0), fader); // the same module comes back

    EXPECT_EQ(ModulDeleteCommand::doDelete(&s.ensemble, fader, true), 1);
    EXPECT_EQ(top->mNumChildren, 0);
    EXPECT_EQ(s.undo().GetUndoName(), "Delete Modul");
    s.undo().Undo();
    ASSERT_EQ(top->mNumChildren, 1);
    EXPECT_EQ(Child(top, 0), fader);
    s.undo().Redo();
    EXPECT_EQ(top->mNumChildren, 0);
    // A new edit ends the redo list: the creation's history stays, the deletion's module is kept
    // by its command until the history lets it go (the sanitizer checks that it goes).
    s.Create(MT_Constant);
    EXPECT_EQ(top->mNumChildren, 1);
}

TEST(ModuleCommands, DeletingAMacroGoesInnermostFirstAndOneUndoRestoresIt) {
    EditStructure s(4);
    TSModul* top = s.top.get();
    TSModul* macro = s.Create(MT_Macro);
    TSModul* saw = s.Create(macro, 204);
    TSModul* inner = s.Create(macro, MT_Macro);
    TSModul* constant = s.Create(inner, MT_Constant);
    TSModul* noise = s.Create(inner, 204);
    TSModul* fader = s.Create(inner, MT_Fader);
    // A wire inside the macro has to become a step of its own. The deletion runs fader, the wire
    // at noise, noise, constant, inner, saw, macro; undo runs this backwards, so both ends exist
    // again before the wire returns.
    s.Wire(constant, 0, noise, 0);
    const int stepsBefore = s.undo().GetStepCount();

    {
        // doDelete opens a group of its own, which nests in this one, so the whole deletion adds a
        // single step.
        UndoGroup group(s.undo(), "Delete");
        EXPECT_EQ(ModulDeleteCommand::doDelete(&s.ensemble, macro, true), 1);
    }
    EXPECT_EQ(top->mNumChildren, 0);
    EXPECT_EQ(s.undo().GetStepCount(), stepsBefore + 1);

    s.undo().Undo();
    ASSERT_EQ(top->mNumChildren, 1);
    EXPECT_EQ(Child(top, 0), macro);
    // Had the macro gone before its children, they would be lost; had the first child gone first,
    // the order would come back reversed.
    ASSERT_EQ(macro->mNumChildren, 2);
    EXPECT_EQ(Child(macro, 0), saw);
    EXPECT_EQ(Child(macro, 1), inner);
    ASSERT_EQ(inner->mNumChildren, 3);
    EXPECT_EQ(Child(inner, 0), constant);
    EXPECT_EQ(Child(inner, 1), noise);
    EXPECT_EQ(Child(inner, 2), fader);
    EXPECT_EQ(In(noise)->mpSource, Out(constant));
    // The stored source index is the slot of the constant inside the inner macro, so it holds only
    // if the children came back in their old order.
    EXPECT_EQ(In(noise)->mSourceChild, 0);

    s.undo().Redo();
    EXPECT_EQ(top->mNumChildren, 0);
    s.undo().Undo();
    EXPECT_EQ(top->mNumChildren, 1);
    EXPECT_EQ(In(noise)->mpSource, Out(constant));
}

TEST(ModuleCommands, TheStepLimitDropsTheOldestStepsAndTheirModules) {
    EditStructure s;
    // With a limit of 3, five creations leave three steps. The two dropped create commands do not
    // own their modules, which stay in the tree.
    s.undo().SetLimit(3);
    TSModul* top = s.top.get();
    // Instruments: a released instrument module hands its instrument data to the pending list, so
    // the test can count the modules that the dropped steps release.
    for (int i = 0; i < 5; ++i)
        s.Create(MT_Instrument);
    EXPECT_EQ(s.undo().GetStepCount(), 3);
    int undone = 0;
    while (s.undo().CanUndo()) {
        s.undo().Undo();
        ++undone;
    }
    EXPECT_EQ(undone, 3);
    // Five modules less the three undone creations leave the two whose steps were dropped.
    EXPECT_EQ(top->mNumChildren, 2);

    // Deletions beyond the limit release the modules they held.
    for (int i = 0; i < 3; ++i)
        s.undo().Redo();
    // Counted after the redos, when all five instruments are in the tree again, so the difference
    // comes from the deletions alone.
    const std::size_t pendingBefore = s.ensemble.CountPendingInstruments();
    // Slot 0 is read anew in each pass, because the later children move down after a deletion.
    for (int i = 0; i < 5; ++i)
        ModulDeleteCommand::doDelete(&s.ensemble, Child(top, 0), true);
    EXPECT_EQ(top->mNumChildren, 0);
    EXPECT_EQ(s.undo().GetStepCount(), 3);
    // The first three deletions pushed the create steps out; the last two pushed out the first two
    // deletions, which release the module each held.
    EXPECT_EQ(s.ensemble.CountPendingInstruments(), pendingBefore + 2);
}

TEST(ModuleCommands, UpdateFlagsAndTheRefreshTheyCause) {
    EditStructure s(2);
    TSModul* top = s.top.get();
    // CreateModule gives the modules a parent but does not list them as its children; the create
    // commands in the table do that when executed.
    TSModul* constant = top->CreateModule(MT_Constant);
    TSModul* instrument = top->CreateModule(MT_Instrument);
    TSModul* noise = top->CreateModule(MT_Noise);
    struct Case {
        const char* what;
        std::unique_ptr<BaseCommand> command;
        uint32_t flags;
        const char* counts; // properties/processing/snapshots/browser after Execute
    };
    // The counts show what the flags mean: 9 refreshes properties and browser, 13 (9 + 4) adds the
    // snapshots and 11 (9 + 2) the processing. The order matters, as both modules must be in the
    // tree before the wire between them is made.
    Case cases[] = {
        {"module", std::make_unique<ModulCreateCommand>(constant), 9, "1/0/0/1"},
        {"instrument", std::make_unique<ModulCreateCommand>(instrument), 13, "1/0/1/1"},
        {"noise", std::make_unique<ModulCreateCommand>(noise), 9, "1/0/0/1"},
        {"wire", std::make_unique<WireCreateCommand>(In(noise), Out(constant)), 11, "1/1/0/1"},
        {"enqueue", std::make_unique<ModulAudioEnQueueCommand>(noise, false), 11, "1/1/0/1"},
    };
    for (Case& c : cases) {
        EXPECT_EQ(c.command->GetUpdateFlags(), c.flags) << c.what;
        s.listener.Reset();
        s.undo().Execute(std::move(c.command));
        EXPECT_EQ(s.listener.Counts(), c.counts) << c.what;
    }
    // This temporary command is never executed, so it does not own the module and its destructor
    // leaves it alone.
    EXPECT_EQ(ModulDeleteCommand(noise).GetUpdateFlags(), 9u);
    EXPECT_EQ(WireDeleteCommand(In(noise), Out(constant)).GetUpdateFlags(), 11u);

    // Undoing the wire runs the processing update again; the wire is gone.
    s.undo().Undo(); // the enqueue mark
    // Reset after the enqueue mark is undone, so the counts below belong to the wire alone.
    s.listener.Reset();
    s.undo().Undo();
    EXPECT_EQ(s.listener.Counts(), "1/1/0/1");
    EXPECT_EQ(In(noise)->mpSource, nullptr);

    // A group refreshes when it closes, with the flags of all its commands.
    s.listener.Reset();
    {
        UndoGroup group(s.undo(), "Two");
        ModulDeleteCommand::doDelete(&s.ensemble, constant, true);
        ModulDeleteCommand::doDelete(&s.ensemble, instrument, true);
        // Both deletions are done by now, yet no refresh may go out while the group is open.
        EXPECT_EQ(s.listener.Counts(), "0/0/0/0");
    }
    EXPECT_GE(s.listener.properties, 1);
    EXPECT_EQ(s.listener.snapshots, 1);
    EXPECT_EQ(s.listener.browser, 1);
    // The wire was undone above, so the group holds no wire deletion that would ask for the
    // processing update.
    EXPECT_EQ(s.listener.processing, 0);
}

TEST(ModuleCommands, ADiscardedCommandDeletesOnlyAModuleItOwns) {
    EditStructure s;
    TSModul* top = s.top.get();
    TSModul* kept = top->CreateModule(MT_Constant);
    {
        ModulCreateCommand command(kept);
        // Do puts the module into the tree and clears the command's ownership, which makes the
        // discard below return early.
        command.Do();
        command.OnDiscard(); // the module is in the tree: nothing happens
    }
    ASSERT_EQ(top->mNumChildren, 1);
    EXPECT_EQ(Child(top, 0), kept);

    TSModul* dropped = top->CreateModule(MT_Constant);
    const std::size_t heapBlocks = s.ensemble.CountPendingObjects(TPendingRelease::Kind::HeapBlock);
    {
        ModulCreateCommand command(dropped);
        command.Do();
        command.Undo();
        EXPECT_TRUE(command.OwnsModule());
        command.OnDiscard(); // out of the tree and owned: deleted, its memory waits for release
        // The pointer is cleared before the module is deleted, so the destructor at the end of
        // this scope does not release it a second time.
        EXPECT_EQ(command.GetModule(), nullptr);
    }
    EXPECT_EQ(top->mNumChildren, 1);
    EXPECT_EQ(s.ensemble.CountPendingObjects(TPendingRelease::Kind::HeapBlock), heapBlocks + 1);
}

TEST(ModuleCommands, AnInstrumentsDataWaitsForReleaseAfterItsModuleGoes) {
    EditStructure s;
    TSModul* instrument = s.Create(MT_Instrument);
    TInstr* data = instrument->mpInstr;
    ASSERT_NE(data, nullptr);
    // The new instrument stands at index 1, behind the top structure's own; after the deletion the
    // count falls back to 1.
    EXPECT_EQ(s.ensemble.GetMidiListener(0, 1), data);
    ModulDeleteCommand::doDelete(&s.ensemble, instrument, true);
    // Taken after the deletion, because the delete command still holds the module then and its
    // data is not handed over yet.
    const std::size_t before = s.ensemble.CountPendingInstruments();
    // Clear discards the create step as well, but that command does not own the module, so the
    // data is queued once.
    s.undo().Clear(); // the deletion leaves the history: the module is deleted
    EXPECT_EQ(s.ensemble.CountPendingInstruments(), before + 1);
    EXPECT_EQ(s.ensemble.GetMidiListenerCount(0), 1); // only the top instrument listens
}

TEST(ModuleCommands, DetachingAChildKeepsTheStoredSourceIndicesOfTheLaterOnes) {
    EditStructure s;
    TSModul* top = s.top.get();
    for (int i = 0; i < 5; ++i)
        s.Create(i == 3 ? MT_Constant : 204);
    TSModul* source = Child(top, 3);
    TSModul* target = Child(top, 4);
    // The wire keeps both a pointer to the source port and the slot of the source module; the two
    // must stay in step when children move.
    s.Wire(source, 0, target, 0);
    ASSERT_EQ(In(target)->mSourceChild, 3);
    // Taking out slot 2 moves the source from 3 to 2 and the target from 4 to 3. The port pointer
    // stays the same, while the stored index must follow to 2.
    EXPECT_EQ(top->RemoveChild(2, Child(top, 2)), 1);
    EXPECT_EQ(top->mNumChildren, 4);
    EXPECT_EQ(Child(top, 2), source);
    EXPECT_EQ(In(target)->mpSource, Out(source));
    EXPECT_EQ(In(target)->mSourceChild, 2);
    EXPECT_EQ(top->RemoveChild(0, source), 1) << "not at that index, and found anyway";
    EXPECT_EQ(top->mNumChildren, 3);
    // The source itself has left, so the target's input must not keep pointing at its port.
    EXPECT_EQ(In(target)->mpSource, nullptr);
}

// A deleted Grain Cloud or Cloud Delay brought back by undo keeps its own curves and settings.
TEST(ModuleCommands, AGrainModuleBroughtBackByUndoKeepsItsCurves) {
    for (const int type : {MT_GrainCloud, MT_CloudDelay}) {
        EditStructure s;
        TSModul* grain = s.Create(type);
        ASSERT_NE(grain->mpVoiceAux, nullptr);
        // Three different values, so a setting restored into the wrong place would show.
        grain->SetGrainCurveA(3);
        grain->SetGrainCurveB(-2);
        grain->SetGrainResolution(7);
        // One entry from each curve table is kept to compare the table contents too, not just the
        // settings they are built from.
        const float rising = grain->mpVoiceAux->attackTable[2000];
        const float falling = grain->mpVoiceAux->decayTable[2000];
        ModulDeleteCommand::doDelete(&s.ensemble, grain, true);
        s.undo().Undo();
        ASSERT_EQ(s.top->mNumChildren, 1) << type;
        // An assertion rather than an expectation, since the table reads below go through this
        // pointer.
        ASSERT_NE(grain->mpVoiceAux, nullptr) << type;
        EXPECT_EQ(grain->GetGrainCurveA(), 3) << type;
        EXPECT_EQ(grain->GetGrainCurveB(), -2) << type;
        EXPECT_EQ(grain->GetGrainResolution(), 7) << type;
        EXPECT_EQ(grain->mpVoiceAux->attackTable[2000], rising) << type;
        EXPECT_EQ(grain->mpVoiceAux->decayTable[2000], falling) << type;
    }
}

TEST(ModuleCommands, DeletingAnInTerminalDeletesTheWireOfItsPort) {
    EditStructure s;
    TSModul* top = s.top.get();
    TSModul* constant = s.Create(MT_Constant);
    TSModul* macro = s.Create(MT_Macro);
    TInPort* port = macro->AddInPort();
    port->mKind = PK_PolyEvent;
    TSModul* terminal = macro->CreateModule(MT_In);
    // The index ties the terminal to the macro's port 0; doDelete finds the port to unwire through
    // it.
    terminal->mTerminalIndex = 0;
    s.undo().Execute(std::make_unique<ModulCreateCommand>(terminal));
    s.Wire(constant, 0, macro, 0);
    ASSERT_EQ(port->mpSource, Out(constant));

    ModulDeleteCommand::doDelete(&s.ensemble, terminal, true);
    EXPECT_EQ(macro->mNumChildren, 0);
    // The wire hangs on the macro's port, not on the terminal. doDelete notes that port before the
    // terminal goes and removes its wire afterwards, so undo restores the wire first and the
    // terminal second.
    EXPECT_EQ(port->mpSource, nullptr);
    s.undo().Undo();
    EXPECT_EQ(macro->mNumChildren, 1);
    EXPECT_EQ(port->mpSource, Out(constant));
    EXPECT_EQ(top->mNumChildren, 2);
}

TEST(ModuleCommands, TheEnsembleForgetsAModuleThatLeavesTheTree) {
    EditStructure s;
    TSModul* player = s.Create(MT_AudioIn);
    EXPECT_EQ(s.ensemble.GetPlayerModule(), player);
    ModulDeleteCommand::doDelete(&s.ensemble, player, true);
    EXPECT_EQ(s.ensemble.GetPlayerModule(), nullptr);
    s.undo().Undo();
    // Going back into the tree must register the module again, not merely list it as a child.
    EXPECT_EQ(s.ensemble.GetPlayerModule(), player);
}

TEST(ModuleCommands, DequeueTakesTheTreeOutOfProcessing) {
    EditStructure s;
    TSModul* macro = s.Create(MT_Macro);
    TSModul* a = s.Create(macro, 204);
    TSModul* b = s.Create(macro, MT_Constant);
    // The two modules are put into the process list directly, so the removal can be counted
    // without a processing update.
    s.processing.AddModule(*a);
    s.processing.AddModule(*b);
    ASSERT_EQ(s.processing.list.Count(), 2);
    const int rebuilds = s.processing.rebuildRequests;
    s.undo().Execute(std::make_unique<ModulAudioDeQueueCommand>(macro, true));
    EXPECT_EQ(s.processing.list.Count(), 0);
    // The modules are removed without a request, then the last removal is repeated with it. The
    // counter therefore rises by one, however many modules leave.
    EXPECT_EQ(s.processing.rebuildRequests, rebuilds + 1);
    EXPECT_EQ(s.undo().GetUndoName(), "Audio Function DeQueue");
}

TEST(ModuleCommands, DeletingATopModuleOrANonChildIsRefused) {
    EditStructure s;
    // A module is deleted only when its parent lists it as a child. The top module fails this, and
    // so does the loose one below, which knows its parent but was never inserted.
    EXPECT_EQ(ModulDeleteCommand::doDelete(&s.ensemble, s.top.get(), true), 0);
    EXPECT_EQ(ModulDeleteCommand::doDelete(&s.ensemble, nullptr, true), 0);
    TSModul* loose = s.top->CreateModule(MT_Constant);
    EXPECT_EQ(ModulDeleteCommand::doDelete(&s.ensemble, loose, true), 0);
    // The refusal comes before the undo group is opened, so no empty step is left behind.
    EXPECT_FALSE(s.undo().CanUndo());
    // No command ever took this module over, so the test has to release it itself.
    ReleaseDetachedModule(loose);
}

} // namespace
