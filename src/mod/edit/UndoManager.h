// The undo history of an ensemble: runs edits as commands, groups them into named steps, keeps at
// most a set number of steps, rolls back a group whose edit failed half-way, and starts the
// follow-ups that the commands ask for. UI thread only.
#pragma once

#include "BaseCommand.h"
#include "BaseException.h"

#include <cstdint>
#include <exception>
#include <list>
#include <memory>
#include <string>

// What the manager asks of the document that owns it (the ensemble implements it). The follow-ups
// of one refresh arrive in the order of their flags: properties, processing, snapshots, browser.
// They must not throw: a failure there is the document's to report.
class IUndoListener {
public:
    // UpdateFlag::Properties: reload the properties window, whatever module it shows.
    virtual void ReloadProperties() noexcept = 0;
    // UpdateFlag::Processing: update processing of the top structure (routines, order, lists, chain).
    virtual void UpdateProcessing() noexcept = 0;
    // UpdateFlag::Snapshots: rebuild the snapshot window.
    virtual void RebuildSnapshots() noexcept = 0;
    // UpdateFlag::Browser: tell the file browser that the structure changed.
    virtual void NotifyBrowser() noexcept = 0;
    // The history changed (a step was recorded, undone or redone): set the main window's title anew.
    virtual void HistoryChanged() noexcept = 0;

protected:
    ~IUndoListener() = default;
};

class UndoManager {
public:
    static constexpr int kDefaultLimit = 10;

    // listener may be null (no follow-ups run); limit below 1 counts as 1.
    explicit UndoManager(IUndoListener* listener = nullptr, int limit = kDefaultLimit);
    // Discards every command (OnDiscard, then delete).
    ~UndoManager();

    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    void SetListener(IUndoListener* listener) { mListener = listener; }

    // Runs one edit: records the command, does it, and refreshes when no group is open. The
    // command belongs to the manager from here on. When its Do fails (any std::exception), the
    // do error text is shown, the command is undone and discarded; outside a group the history is
    // then as before and nothing reaches the caller, inside a group BadDoCmdException is thrown.
    // BadDoCmdException also when the command could not be recorded. While an undo or redo step
    // runs, the command is only done and discarded: it is never recorded.
    void Execute(std::unique_ptr<BaseCommand> command);
    // Puts a command whose edit the caller has already carried out into the history, without Do
    // and without refresh. Throws BadInitCmdException when it could not be recorded; the command
    // is then already discarded.
    void Record(std::unique_ptr<BaseCommand> command);

    // Open and close a named group: the commands between count as one step. Groups nest; only
    // the outermost pair leaves marks in the history, named after the outermost name. An EndGroup
    // without an open group does nothing. BeginGroup throws BadDoCmdException when the group could
    // not be opened; no group is open then.
    void BeginGroup(const std::string& name);
    void EndGroup();
    // Reverts and discards the commands of the open group (the group stays open until EndGroup,
    // which then leaves no step behind unless further commands ran in the group). Does nothing
    // when no group is open. A command whose Undo fails here is reported and discarded anyway.
    void RollbackGroup();

    // Undo the newest step / redo the step undone last; nothing when there is none or while a
    // group is open or a command runs. When a command fails on the way, its error text is shown
    // and the whole history is cleared, since the document matches none of its steps any longer.
    void Undo();
    void Redo();
    bool CanUndo() const { return !mDone.empty(); }
    bool CanRedo() const { return !mUndone.empty(); }
    // Name of the step that Undo / Redo would take (the group's name for a group), or "".
    std::string GetUndoName() const;
    std::string GetRedoName() const;

    // Discards the whole history. Keeps whether the document is at its saved state.
    void Clear();
    // Sets the step limit (below 1 counts as 1) and clears the history.
    void SetLimit(int limit);
    int GetLimit() const { return mLimit; }

    // Remember that the document is saved at the current step. Call it also after loading or
    // emptying the document.
    void MarkSaved();
    // True when the document is at the state last marked as saved.
    bool IsAtSavedState() const;

    // True while Redo runs: commands read it to tell a redo from the first execution.
    bool IsRedoing() const { return mRedoing; }

    // Runs the follow-ups of the gathered update flags, then clears them.
    void Refresh();

    int GetStepCount() const { return mStepCount; }
    int GetGroupDepth() const { return mGroupDepth; }
    // The update flags gathered since the last refresh.
    std::uint32_t GetUpdateFlags() const { return mUpdateFlags; }

private:
    using CommandList = std::list<std::unique_ptr<BaseCommand>>;

    // Records without trimming; answers the command's place in the done list.
    CommandList::iterator RecordCommand(std::unique_ptr<BaseCommand> command);
    // Records a fresh begin command for an open group whose begin command was rolled back.
    void ReopenGroup();
    // A recorded command whose Do failed: report, undo, discard.
    void FailDo(CommandList::iterator at);
    // Executes a command during an undo or redo step: Do, then discard.
    void RunUnrecorded(std::unique_ptr<BaseCommand> command);
    void UndoNewest();
    void RedoBack(bool runDo);
    // Drops the oldest steps while there are more than the limit, when no edit is under way.
    void TrimToLimit();
    // False when there is nothing to drop (the oldest step is also the newest).
    bool DropOldestStep();
    void ClearHistory();
    // After a step failed half-way: the history no longer fits the document.
    void AbandonHistory();
    void Discard(BaseCommand& command);
    void NotifyHistoryChanged();
    bool Busy() const;

    IUndoListener* mListener;
    std::int32_t mRecordNesting = 0;
    std::int32_t mDoNesting = 0;
    std::int32_t mGroupDepth = 0;
    std::string mGroupName;
    bool mRedoing = false;
    bool mUndoing = false;
    std::int32_t mLimit;
    std::int32_t mStepCount = 0;
    std::uint32_t mUpdateFlags = 0;
    CommandList mDone;   // oldest first
    CommandList mUndone; // Redo takes the back
    GroupMark mPendingMark = GroupMark::None;
    // The open group's begin command was rolled back (or cleared): its step is not counted.
    bool mBeginLost = false;
    // The empty done list is the saved state.
    bool mSavedAtEmpty = true;
};

// Keeps a group open for a scope: BeginGroup on construction, EndGroup on destruction. When the
// scope is left by an exception the group is rolled back first, so that a failed edit leaves
// neither a half-done step nor an open group behind.
class UndoGroup {
public:
    UndoGroup(UndoManager& manager, const std::string& name);
    ~UndoGroup();

    UndoGroup(const UndoGroup&) = delete;
    UndoGroup& operator=(const UndoGroup&) = delete;

private:
    UndoManager& mManager;
    int mExceptions;
};
