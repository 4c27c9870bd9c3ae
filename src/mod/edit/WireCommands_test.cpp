/*
 * Runs wire commands through the ensemble's history and checks the ports after each do, undo and
 * redo. The tests build small structures of their own and read both ends of a wire: the input's
 * mpSource and, where a wire must be gone, the output's connection count. Besides plain creation
 * and deletion they cover a replaced source, a refused wire that must leave no step, and a
 * spreader that the commands must see through.
 */
#include "WireCommands.h"

#include "EditTestSupport_test.h"

#include <gtest/gtest.h>

using edittest::EditStructure;
using edittest::Messages;
using modtest::In;
using modtest::Out;

namespace {

TEST(WireCommands, ANewWireIsUndoneAndRedone) {
    EditStructure s;
    TSModul* constant = s.Create(MT_Constant);
    TSModul* noise = s.Create(204);
    s.Wire(constant, 0, noise, 0);
    EXPECT_EQ(In(noise)->mpSource, Out(constant));
    EXPECT_EQ(s.undo().GetUndoName(), "New Wire");
    s.undo().Undo();
    EXPECT_EQ(In(noise)->mpSource, nullptr);
    EXPECT_EQ(Out(constant)->GetNumConnections(), 0);
    s.undo().Redo();
    EXPECT_EQ(In(noise)->mpSource, Out(constant));
}

TEST(WireCommands, UndoingAWireThatReplacedAnotherReconnectsTheFormerSource) {
    EditStructure s;
    TSModul* first = s.Create(MT_Constant);
    TSModul* second = s.Create(MT_Constant);
    TSModul* noise = s.Create(204);
    s.Wire(first, 0, noise, 0);
    // The command is built by hand, while first still feeds the input, so that the recorded former
    // source can be read before Execute takes the command over.
    auto command = std::make_unique<WireCreateCommand>(In(noise), Out(second));
    EXPECT_EQ(command->GetPreviousSource(), Out(first));
    s.undo().Execute(std::move(command));
    EXPECT_EQ(In(noise)->mpSource, Out(second));
    // An input has one source, so taking second must also remove the input from the connections of
    // first.
    EXPECT_EQ(Out(first)->GetNumConnections(), 0);
    s.undo().Undo();
    EXPECT_EQ(In(noise)->mpSource, Out(first));
    EXPECT_EQ(Out(second)->GetNumConnections(), 0);
    s.undo().Redo();
    EXPECT_EQ(In(noise)->mpSource, Out(second));
}

TEST(WireCommands, DeletingAWireIsUndoneAndRedone) {
    EditStructure s;
    TSModul* constant = s.Create(MT_Constant);
    TSModul* noise = s.Create(204);
    s.Wire(constant, 0, noise, 0);
    DeleteWireCommands(&s.ensemble, In(noise), Out(constant), true);
    EXPECT_EQ(In(noise)->mpSource, nullptr);
    EXPECT_EQ(s.undo().GetUndoName(), "Delete Wire");
    s.undo().Undo();
    EXPECT_EQ(In(noise)->mpSource, Out(constant));
    s.undo().Redo();
    EXPECT_EQ(In(noise)->mpSource, nullptr);
    // Without history nothing is recorded.
    s.undo().Undo();
    // Counted after the undo that brought the wire back, so the comparison below shows only what
    // the deletion without history adds.
    const int steps = s.undo().GetStepCount();
    DeleteWireAndFreePorts(&s.ensemble, In(noise), Out(constant), false);
    EXPECT_EQ(In(noise)->mpSource, nullptr);
    EXPECT_EQ(s.undo().GetStepCount(), steps);
}

TEST(WireCommands, AWireThatCannotBeMadeIsReportedAndLeavesNoStep) {
    EditStructure s;
    TSModul* noise = s.Create(204);
    const int steps = s.undo().GetStepCount();
    // A module never feeds itself.
    s.undo().Execute(std::make_unique<WireCreateCommand>(In(noise), Out(noise)));
    // Comparing with the whole list also proves that the refusal is reported once and that nothing
    // else was reported.
    EXPECT_EQ(Messages(), std::vector<std::string>{"Could not do : New Wire"});
    EXPECT_EQ(s.undo().GetStepCount(), steps);
    EXPECT_EQ(In(noise)->mpSource, nullptr);
}

TEST(WireCommands, AWireFromAVoiceSpreaderStandsForTheSpreadersSource) {
    EditStructure s(4);
    s.listener.structure = nullptr; // no processing update: the spreader stays as it is made here
    TSModul* constant = s.Create(MT_Constant);
    TSModul* spreader = s.Add(MT_VoiceSpreader);
    TSModul* noise = s.Create(204);
    In(spreader)->ConnectFrom(Out(constant));
    In(noise)->ConnectFrom(Out(spreader));
    // This command is never executed: only what its constructor records is checked, with the input
    // still fed by the spreader.
    WireCreateCommand fromSpreader(In(noise), Out(spreader));
    EXPECT_EQ(fromSpreader.GetOutput(), Out(constant));
    EXPECT_EQ(fromSpreader.GetPreviousSource(), nullptr) << "the spreader's source is the output itself";

    // Deleting the last wire behind the spreader takes the spreader's input with it; undo feeds the
    // consumer directly (the next update puts a spreader back where one is needed).
    DeleteWireCommands(&s.ensemble, In(noise), Out(spreader), true);
    EXPECT_EQ(In(noise)->mpSource, nullptr);
    EXPECT_EQ(In(spreader)->mpSource, nullptr);
    s.undo().Undo();
    EXPECT_EQ(In(noise)->mpSource, Out(constant));
}

} // namespace
