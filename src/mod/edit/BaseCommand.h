// The base of every undoable edit, and the two marker commands that bound a named group in the
// undo history. Commands are run, recorded, undone, redone and discarded by the UndoManager of
// the ensemble they change; everything here runs on the UI thread.
#pragma once

#include <cstdint>
#include <string>

class UndoManager;

// Follow-ups that doing or undoing a command needs; the manager gathers them over a step and runs
// them in this order when it refreshes. The values are fixed.
namespace UpdateFlag {
constexpr std::uint32_t Properties = 1; // reload the properties window, whatever module it shows
constexpr std::uint32_t Processing = 2; // update processing of the ensemble's top structure
constexpr std::uint32_t Snapshots = 4;  // rebuild the snapshot window
constexpr std::uint32_t Browser = 8;    // tell the file browser that the structure changed
} // namespace UpdateFlag

// Where a command stands in its life.
enum class CommandState : std::int32_t {
    Created = 0,
    Recorded = 1, // in the history, before its first Do (or put there by Record alone)
    Done = 2,
    Undone = 3,
    Discarded = 4, // left the history for good; deleted right after
};

// Where a recorded command stands with respect to a group.
enum class GroupMark : std::int32_t {
    None = 0,   // a plain command: a step of its own
    Inside = 1, // a member of a group
    Begin = 2,  // the begin command of a group
    End = 3,    // the end command of a group
};

class BaseCommand {
public:
    BaseCommand();
    virtual ~BaseCommand();

    BaseCommand(const BaseCommand&) = delete;
    BaseCommand& operator=(const BaseCommand&) = delete;

    // Performs the edit; called when the command is executed and again at each redo.
    virtual void Do() = 0;
    // Reverts the edit.
    virtual void Undo() = 0;
    // Called once, when the command is put into the history and before its first Do: a command
    // captures here what its Undo will need.
    virtual void OnRecord() {}
    // Called once, when the command leaves the history for good, before it is deleted. A command
    // that owns an object outside the document (a module not in any structure) deletes it here.
    virtual void OnDiscard() {}

    // "Could not do : " and "Could not undo : " followed by the name.
    const std::string& GetDoErrorText() const { return mDoErrorText; }
    const std::string& GetUndoErrorText() const { return mUndoErrorText; }
    const std::string& GetName() const { return mName; }
    // Replaces the name; the two error texts follow it.
    void SetName(const std::string& name);

    CommandState GetState() const { return mState; }
    GroupMark GetGroupMark() const { return mGroupMark; }
    // 1 for a command recorded directly, 2 or more for one recorded while the OnRecord of another
    // command ran; 0 until recorded.
    std::int32_t GetDepth() const { return mDepth; }
    std::uint32_t GetUpdateFlags() const { return mUpdateFlags; }
    bool HasSavedMark() const { return mSavedMark; }

protected:
    // Derived constructors add the follow-ups their edit needs (UpdateFlag bits).
    void AddUpdateFlags(std::uint32_t flags) { mUpdateFlags |= flags; }

private:
    friend class UndoManager;

    std::int32_t mDepth = 0;
    GroupMark mGroupMark = GroupMark::None;
    CommandState mState = CommandState::Created;
    std::uint32_t mUpdateFlags = UpdateFlag::Properties;
    bool mSavedMark = false;
    std::string mName;
    std::string mDoErrorText;
    std::string mUndoErrorText;
};

// Marks where a group begins in the history; named after the group.
class BeginGroupCommand : public BaseCommand {
public:
    explicit BeginGroupCommand(const std::string& groupName);
    void Do() override {}
    void Undo() override {}
};

// Marks where a group ends in the history; named after the group.
class EndGroupCommand : public BaseCommand {
public:
    explicit EndGroupCommand(const std::string& groupName);
    void Do() override {}
    void Undo() override {}
};
