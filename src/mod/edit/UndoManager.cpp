/*
 * Keeps the history of commands in two lists, done and undone, and moves commands between them as
 * steps are undone and redone. Execute records a command, runs it and rolls it back if it fails,
 * while Record only records it. Commands between BeginGroup and EndGroup carry group marks that
 * make them one step. Update flags pile up while commands run and Refresh turns them into listener
 * calls, for a group not before it ends. A failure while undoing or redoing throws away the entire
 * history.
 */
#include "UndoManager.h"

#include "TMessageText.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// Sets a flag for a scope and puts back what it was.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : mFlag(flag), mOld(flag) { mFlag = true; }
    ~FlagScope() { mFlag = mOld; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& mFlag;
    bool mOld;
};

// Raises a counter for a scope.
class CountScope {
public:
    explicit CountScope(std::int32_t& count) : mCount(count) { ++mCount; }
    ~CountScope() { --mCount; }
    CountScope(const CountScope&) = delete;
    CountScope& operator=(const CountScope&) = delete;

private:
    std::int32_t& mCount;
};

// Marks that open a step: a lone command or a group's begin. Begin, Inside, Inside, End thus adds
// one to mStepCount.
bool StartsStep(GroupMark mark) {
    return mark == GroupMark::None || mark == GroupMark::Begin;
}

void ShowFatalRollback(const BaseCommand& command) {
    MessageOk("Fatal error !!!\n Couldn't rollback command : " + command.GetName() +
              "\n Please restart Tessorn !");
}

} // namespace

UndoManager::UndoManager(IUndoListener* listener, int limit)
    : mListener(listener), mLimit(std::max(limit, 1)) {}

UndoManager::~UndoManager() {
    ClearHistory();
}

bool UndoManager::Busy() const {
    return mUndoing || mRedoing || mRecordNesting > 0 || mDoNesting > 0;
}

void UndoManager::Discard(BaseCommand& command) {
    // A hook that fails must not leave the history half-emptied: the command goes anyway.
    try {
        command.OnDiscard();
    } catch (const std::exception&) {
    }
    command.mState = CommandState::Discarded;
}

void UndoManager::NotifyHistoryChanged() {
    if (mListener != nullptr) mListener->HistoryChanged();
}

void UndoManager::Refresh() {
    // Cleared before the follow-ups run, so that one of them may execute commands of its own.
    const std::uint32_t flags = mUpdateFlags;
    mUpdateFlags = 0;
    if (mListener == nullptr) return;
    if (flags & UpdateFlag::Properties) mListener->ReloadProperties();
    if (flags & UpdateFlag::Processing) mListener->UpdateProcessing();
    if (flags & UpdateFlag::Snapshots) mListener->RebuildSnapshots();
    if (flags & UpdateFlag::Browser) mListener->NotifyBrowser();
}

// Gives an open group a new begin command after Clear or RollbackGroup removed the first one. It
// is marked Done without running Do, so that RollbackGroup undoes it like the rest. On failure the
// marks return to the lost state, and the next command recorded in the group tries again.
void UndoManager::ReopenGroup() {
    mBeginLost = false;
    mPendingMark = GroupMark::Begin;
    try {
        auto begin = RecordCommand(std::make_unique<BeginGroupCommand>(mGroupName));
        (*begin)->mState = CommandState::Done;
    } catch (const std::exception&) {
        mBeginLost = true;
        mPendingMark = GroupMark::Inside;
        throw BadInitCmdException();
    }
}

// Appends the command to the done list with its group mark, without running it. If its OnRecord
// throws, the step count and pending mark go back to what they were and the command is dropped
// with BadInitCmdException; the redo list has been emptied by then all the same.
UndoManager::CommandList::iterator UndoManager::RecordCommand(std::unique_ptr<BaseCommand> command) {
    BaseCommand& cmd = *command;
    const auto fail = [&]() {
        Discard(cmd);
        command.reset();
        throw BadInitCmdException();
    };

    // Recording any command ends all redo.
    for (auto& undone : mUndone)
        Discard(*undone);
    mUndone.clear();

    if (mPendingMark == GroupMark::Inside && mBeginLost) {
        try {
            ReopenGroup();
        } catch (const BadInitCmdException&) {
            fail();
        }
    }

    CountScope nesting(mRecordNesting);
    // The pending mark advances before OnRecord runs, so commands recorded from a begin command's
    // OnRecord get Inside, not a second Begin.
    const GroupMark pendingBefore = mPendingMark;
    switch (mPendingMark) {
    case GroupMark::Begin:
        cmd.mGroupMark = GroupMark::Begin;
        mPendingMark = GroupMark::Inside;
        break;
    case GroupMark::End:
        cmd.mGroupMark = GroupMark::End;
        mPendingMark = GroupMark::None;
        break;
    case GroupMark::Inside:
        cmd.mGroupMark = GroupMark::Inside;
        break;
    case GroupMark::None:
        cmd.mGroupMark = GroupMark::None;
        break;
    }
    // The step counts from here; the limit is enforced once the edit has succeeded.
    const bool counts = StartsStep(cmd.mGroupMark);
    if (counts) ++mStepCount;

    try {
        cmd.OnRecord();
        cmd.mState = CommandState::Recorded;
        // 1 for a command recorded directly, 2 or more for one recorded from another's OnRecord;
        // Redo reads it to decide whether to run Do.
        cmd.mDepth = mRecordNesting;
        mDone.push_back(std::move(command));
    } catch (const std::exception&) {
        if (counts) --mStepCount;
        mPendingMark = pendingBefore;
        fail();
    }
    if (cmd.mGroupMark == GroupMark::None) NotifyHistoryChanged();
    return std::prev(mDone.end());
}

// Puts a command in the history without running its Do. It stays in the Recorded state, so
// RollbackGroup drops it without calling its Undo.
void UndoManager::Record(std::unique_ptr<BaseCommand> command) {
    if (!command) return;
    if (mUndoing || mRedoing) {
        // Nothing is recorded during an undo or redo step.
        Discard(*command);
        return;
    }
    RecordCommand(std::move(command));
    TrimToLimit();
}

// Runs a command issued while an undo or redo is in progress, then drops it. Its update flags are
// kept for the next Refresh.
void UndoManager::RunUnrecorded(std::unique_ptr<BaseCommand> command) {
    try {
        command->Do();
    } catch (const std::exception&) {
        Discard(*command);
        throw BadDoCmdException();
    }
    command->mState = CommandState::Done;
    mUpdateFlags |= command->mUpdateFlags;
    Discard(*command);
}

// Undoes the partial effect of a failed Do and removes the command from the history. Outside a
// group the failure ends here and Execute returns normally; inside one it throws, and UndoGroup's
// destructor can roll back the rest as the exception passes.
void UndoManager::FailDo(CommandList::iterator at) {
    BaseCommand& cmd = **at;
    MessageOk(cmd.GetDoErrorText());
    try {
        // Commands that this Undo executes are done and dropped, as in an undo step.
        FlagScope undoing(mUndoing);
        cmd.Undo();
        cmd.mState = CommandState::Undone;
        mUpdateFlags |= cmd.mUpdateFlags;
    } catch (const std::exception&) {
        ShowFatalRollback(cmd);
    }
    const GroupMark mark = cmd.mGroupMark;
    std::unique_ptr<BaseCommand> owned = std::move(*at);
    mDone.erase(at);
    Discard(*owned);
    owned.reset();
    if (StartsStep(mark)) --mStepCount;
    if (mark != GroupMark::None) throw BadDoCmdException();
    NotifyHistoryChanged();
}

void UndoManager::Execute(std::unique_ptr<BaseCommand> command) {
    if (!command) return;
    if (mUndoing || mRedoing) {
        RunUnrecorded(std::move(command));
        return;
    }

    CommandList::iterator at;
    try {
        at = RecordCommand(std::move(command));
    } catch (const BadInitCmdException&) {
        throw BadDoCmdException();
    }

    BaseCommand& cmd = **at;
    bool failed = false;
    try {
        CountScope doing(mDoNesting);
        cmd.Do();
        cmd.mState = CommandState::Done;
        mUpdateFlags |= cmd.mUpdateFlags;
    } catch (const std::exception&) {
        failed = true;
    }
    if (failed)
        FailDo(at); // throws inside a group
    else
        TrimToLimit();

    if (mUpdateFlags != 0 && mPendingMark == GroupMark::None) Refresh();
}

void UndoManager::BeginGroup(const std::string& name) {
    ++mGroupDepth;
    if (mGroupDepth != 1 || mUndoing || mRedoing)
        return; // inner groups only count; groups opened while undoing or redoing leave no marks
    mPendingMark = GroupMark::Begin;
    mGroupName = name;
    mBeginLost = false;
    try {
        Execute(std::make_unique<BeginGroupCommand>(name));
    } catch (const std::exception&) {
        // When the begin command fails, the group counts as never opened. UndoGroup's constructor
        // throws then, so its destructor makes no matching EndGroup call.
        mGroupDepth = 0;
        mPendingMark = GroupMark::None;
        throw BadDoCmdException();
    }
}

void UndoManager::EndGroup() {
    if (mGroupDepth == 0) return;
    --mGroupDepth;
    // Only the outermost EndGroup goes on. A group opened during undo or redo has a depth but no
    // mark, so it stops here too.
    if (mGroupDepth > 0 || mPendingMark == GroupMark::None) return;

    // The pending mark is still Inside here, so commands that a follow-up executes join the
    // group's step.
    Refresh(); // the follow-ups of the whole group
    if (mBeginLost) {
        // Rolled back with nothing recorded since: the group leaves no step.
        mBeginLost = false;
        mPendingMark = GroupMark::None;
    } else {
        mPendingMark = GroupMark::End;
        try {
            Execute(std::make_unique<EndGroupCommand>(mGroupName));
        } catch (const std::exception&) {
            // Could not record the end mark: the group is closed all the same.
            mPendingMark = GroupMark::None;
        }
        TrimToLimit();
    }
    NotifyHistoryChanged();
}

// Undoes the open group newest first, back to and including its begin command, for example B, A,
// Begin. An exception leaving an inner UndoGroup therefore rolls back the whole outer group; the
// outer call then finds mBeginLost set and does nothing, unless another command was recorded in
// between.
void UndoManager::RollbackGroup() {
    if (mGroupDepth == 0 || mPendingMark != GroupMark::Inside || mBeginLost || mRecordNesting > 0 ||
        mDoNesting > 0)
        return;
    while (!mDone.empty()) {
        BaseCommand& cmd = *mDone.back();
        const GroupMark mark = cmd.mGroupMark;
        if (mark == GroupMark::None || mark == GroupMark::End) break; // a step from before the group
        if (cmd.mState == CommandState::Done) {
            try {
                FlagScope undoing(mUndoing);
                cmd.Undo();
                cmd.mState = CommandState::Undone;
                mUpdateFlags |= cmd.mUpdateFlags;
            } catch (const std::exception&) {
                ShowFatalRollback(cmd);
            }
        }
        std::unique_ptr<BaseCommand> owned = std::move(mDone.back());
        mDone.pop_back();
        Discard(*owned);
        owned.reset();
        if (mark == GroupMark::Begin) {
            // The group's step is gone; a further command in the group begins it anew.
            --mStepCount;
            mBeginLost = true;
            break;
        }
    }
}

// The command moves to the undone list only after its Undo succeeded, so on an exception it is
// still in the done list and Undo can read its error text.
void UndoManager::UndoNewest() {
    BaseCommand& cmd = *mDone.back();
    cmd.Undo();
    cmd.mState = CommandState::Undone;
    mUpdateFlags |= cmd.mUpdateFlags;
    mUndone.splice(mUndone.end(), mDone, std::prev(mDone.end()));
}

void UndoManager::RedoBack(bool runDo) {
    BaseCommand& cmd = *mUndone.back();
    if (runDo) {
        cmd.Do();
        mUpdateFlags |= cmd.mUpdateFlags;
    }
    cmd.mState = CommandState::Done;
    mDone.splice(mDone.end(), mUndone, std::prev(mUndone.end()));
}

void UndoManager::Undo() {
    if (mDone.empty() || Busy() || mGroupDepth > 0) return;
    {
        FlagScope undoing(mUndoing);
        const BaseCommand* current = nullptr;
        try {
            current = mDone.back().get();
            if (current->mGroupMark == GroupMark::None) {
                UndoNewest();
                --mStepCount;
            } else {
                // A group: its members newest first, down to its begin command.
                bool begun = false;
                // A group Begin, A, End lands in the undone list as End, A, Begin, so the back of
                // that list is the Begin that Redo needs first.
                while (!mDone.empty() && !begun) {
                    current = mDone.back().get();
                    begun = current->mGroupMark == GroupMark::Begin;
                    UndoNewest();
                }
                if (begun) --mStepCount;
            }
            if (mDone.empty()) mStepCount = 0;
        } catch (const std::exception&) {
            // The message comes first because AbandonHistory destroys the command that current
            // points to.
            MessageOk(current->GetUndoErrorText());
            AbandonHistory();
        }
    }
    Refresh();
    NotifyHistoryChanged();
}

void UndoManager::Redo() {
    if (mUndone.empty() || Busy() || mGroupDepth > 0) return;
    {
        FlagScope redoing(mRedoing);
        const BaseCommand* current = nullptr;
        try {
            current = mUndone.back().get();
            if (current->mGroupMark == GroupMark::None) {
                RedoBack(true);
            } else {
                // A group: its members oldest first. Commands recorded while another command's
                // OnRecord ran are redone by that command's Do.
                do {
                    // The loop tests after the first pass because the group's own Begin would
                    // otherwise end it at once.
                    current = mUndone.back().get();
                    RedoBack(current->mDepth <= 1);
                } while (!mUndone.empty() && !StartsStep(mUndone.back()->mGroupMark));
            }
            ++mStepCount;
        } catch (const std::exception&) {
            MessageOk(current->GetDoErrorText());
            AbandonHistory();
        }
    }
    Refresh();
    NotifyHistoryChanged();
}

std::string UndoManager::GetUndoName() const {
    return mDone.empty() ? std::string() : mDone.back()->GetName();
}

std::string UndoManager::GetRedoName() const {
    return mUndone.empty() ? std::string() : mUndone.back()->GetName();
}

// Drops the oldest step as a whole: its first command and, for a group, everything up to the next
// command that starts a step. If the last command dropped carried the saved mark, an empty done
// list now means saved, so undoing all remaining steps still arrives at the saved state.
bool UndoManager::DropOldestStep() {
    if (mDone.empty()) return false;
    auto stepEnd = std::next(mDone.begin());
    if (mDone.front()->mGroupMark != GroupMark::None) {
        while (stepEnd != mDone.end() && !StartsStep((*stepEnd)->mGroupMark))
            ++stepEnd;
    }
    if (stepEnd == mDone.end()) return false; // the oldest step is the newest: never dropped
    bool lastSaved = false;
    while (mDone.begin() != stepEnd) {
        std::unique_ptr<BaseCommand> owned = std::move(mDone.front());
        mDone.pop_front();
        Discard(*owned);
        lastSaved = owned->mSavedMark;
    }
    // The empty history now stands for the state after the dropped step.
    mSavedAtEmpty = lastSaved;
    --mStepCount;
    return true;
}

// Does nothing in an open group or while a command runs, so the history can exceed the limit for a
// time; the outer call trims it later.
void UndoManager::TrimToLimit() {
    if (mPendingMark != GroupMark::None || Busy()) return;
    while (mStepCount > mLimit && DropOldestStep()) {
    }
}

void UndoManager::ClearHistory() {
    for (auto& done : mDone)
        Discard(*done);
    for (auto& undone : mUndone)
        Discard(*undone);
    while (!mDone.empty())
        mDone.pop_back();
    mStepCount = 0;
    mUndone.clear();
}

void UndoManager::Clear() {
    if (mRecordNesting > 0 || mDoNesting > 0) return; // a command of the history is running
    // Clearing leaves the document as it is, so whether it is saved is read first and carried over
    // to the empty history.
    const bool saved = IsAtSavedState();
    ClearHistory();
    mSavedAtEmpty = saved;
    if (mGroupDepth > 0 && mPendingMark == GroupMark::Inside)
        mBeginLost = true; // the open group's begin command is gone with the rest
}

void UndoManager::AbandonHistory() {
    ClearHistory();
    mSavedAtEmpty = false; // the document matches no state of the history, saved or not
}

void UndoManager::SetLimit(int limit) {
    mLimit = std::max(limit, 1);
    Clear();
}

// Leaves one place holding the saved state: the newest done command, or mSavedAtEmpty when there
// is none. The mark travels with its command: save after A and execute B, and the state is
// unsaved; undo B, and A is newest again, so it is saved.
void UndoManager::MarkSaved() {
    for (auto& done : mDone)
        done->mSavedMark = false;
    for (auto& undone : mUndone)
        undone->mSavedMark = false;
    if (!mDone.empty()) mDone.back()->mSavedMark = true;
    mSavedAtEmpty = mDone.empty();
}

bool UndoManager::IsAtSavedState() const {
    return mDone.empty() ? mSavedAtEmpty : mDone.back()->mSavedMark;
}

UndoGroup::UndoGroup(UndoManager& manager, const std::string& name)
    : mManager(manager), mExceptions(std::uncaught_exceptions()) {
    mManager.BeginGroup(name);
}

UndoGroup::~UndoGroup() {
    // Comparing with the count taken at construction tells an exception thrown inside the group
    // from one already unwinding when it was opened: opened at 1 and closed at 1 rolls nothing
    // back.
    if (std::uncaught_exceptions() > mExceptions) mManager.RollbackGroup();
    mManager.EndGroup();
}
