/*
 * Checks what a command reports before it is ever recorded, the texts derived from its name, and
 * how the exception classes for failed commands are caught. No undo manager takes part: the
 * commands live on the stack and only their getters and SetName are called.
 */
#include "BaseCommand.h"
#include "BaseException.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

// Do and Undo are pure virtual in the base, so the tests need a class that defines them.
class Plain : public BaseCommand {
public:
    void Do() override {}
    void Undo() override {}
};

TEST(BaseCommand, NewCommand) {
    Plain cmd;
    EXPECT_EQ(cmd.GetName(), "undefined Command");
    EXPECT_EQ(cmd.GetDoErrorText(), "Could not do : undefined Command");
    EXPECT_EQ(cmd.GetUndoErrorText(), "Could not undo : undefined Command");
    EXPECT_EQ(cmd.GetState(), CommandState::Created);
    EXPECT_EQ(cmd.GetGroupMark(), GroupMark::None);
    EXPECT_EQ(cmd.GetDepth(), 0);
    // The properties reload is requested from the start, without a call of AddUpdateFlags.
    EXPECT_EQ(cmd.GetUpdateFlags(), UpdateFlag::Properties);
    EXPECT_FALSE(cmd.HasSavedMark());
}

TEST(BaseCommand, ErrorTextsFollowTheName) {
    Plain cmd;
    cmd.SetName("Delete Module");
    EXPECT_EQ(cmd.GetName(), "Delete Module");
    EXPECT_EQ(cmd.GetDoErrorText(), "Could not do : Delete Module");
    EXPECT_EQ(cmd.GetUndoErrorText(), "Could not undo : Delete Module");
    // An empty name is accepted and leaves the bare prefix, trailing space included.
    cmd.SetName("");
    EXPECT_EQ(cmd.GetDoErrorText(), "Could not do : ");
}

TEST(BaseCommand, GroupMarkersAreNamedAfterTheGroup) {
    BeginGroupCommand begin("Paste");
    EndGroupCommand end("Paste");
    EXPECT_EQ(begin.GetName(), "Paste");
    EXPECT_EQ(end.GetName(), "Paste");
    EXPECT_EQ(end.GetUndoErrorText(), "Could not undo : Paste");
    EXPECT_EQ(begin.GetUpdateFlags(), 1u);
    EXPECT_EQ(end.GetUpdateFlags(), 1u);
}

TEST(BaseException, HierarchyAndCatchByValue) {
    static_assert(std::is_base_of_v<std::exception, BaseException>);
    static_assert(std::is_base_of_v<BaseException, BadInitCmdException>);
    static_assert(std::is_base_of_v<BaseException, BadDoCmdException>);
    // The two failures are siblings, so a handler for one lets the other pass on to the
    // BaseException handler.
    static_assert(!std::is_base_of_v<BadDoCmdException, BadInitCmdException>);
    bool caught = false;
    try {
        throw BadDoCmdException();
    } catch (const BadInitCmdException&) {
        ADD_FAILURE() << "wrong class";
    } catch (const BaseException&) {
        caught = true;
    }
    EXPECT_TRUE(caught);
    try {
        throw BadInitCmdException();
    } catch (const std::exception&) {
        // The flag is still true from the first throw, so clearing it proves that this handler
        // ran.
        caught = false;
    }
    EXPECT_FALSE(caught);
}

} // namespace
