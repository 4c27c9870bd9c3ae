/*
 * Drives UndoManager through scripted commands and checks what it did from a journal that the
 * commands and the listener write to. A test builds a command with Make, sets its hooks to fail or
 * to run further work, and hands it to the fixture's manager. It then compares the logged events,
 * the counters and the manager's own getters. After each test the fixture destroys the manager and
 * balances creations against discards and deletions. The journal therefore has to outlive the
 * manager and its commands.
 */
#include "UndoManager.h"

#include "Common/Message_GP.h"
#include "MessageRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using tessorn::testing::recordedMessages;

// What happened, in order, to the commands and the listener of one test.
struct Journal {
    std::vector<std::string> events;
    // One entry per constructed command, so a name that was used for several commands appears
    // several times.
    std::vector<std::string> created;
    std::vector<std::string> ends; // OnDiscard and deletion only; never cleared by a test
    // The counters stand apart from events, so a test may clear events between phases and still
    // check totals for its whole run. Reading a name that was never counted yields 0.
    std::map<std::string, int> discards;
    std::map<std::string, int> deletes;
    std::map<std::string, int> dos;
    std::map<std::string, int> undos;

    void Log(const std::string& event) { events.push_back(event); }
    // Events whose text ends with one of the suffixes, in order.
    std::vector<std::string> Only(const std::vector<std::string>& suffixes) const {
        // Compares ends only, so ".Do" picks up "a.Do" but not "a.Undo". An event that matched two
        // of the suffixes would be listed twice, so callers pass suffixes that exclude each other.
        std::vector<std::string> out;
        for (const auto& e : events)
            for (const auto& s : suffixes)
                if (e.size() >= s.size() && e.compare(e.size() - s.size(), s.size(), s) == 0)
                    out.push_back(e);
        return out;
    }
    // Position of the first occurrence, or -1 when the event was not logged. Since -1 compares as
    // earlier than any real position, clear events first when an older occurrence could hide the
    // one meant.
    int Index(const std::string& event) const {
        auto it = std::find(events.begin(), events.end(), event);
        return it == events.end() ? -1 : static_cast<int>(it - events.begin());
    }
};

// A command that logs its life and can be told to fail or to run further work in each hook.
class TestCmd : public BaseCommand {
public:
    // The flags are added to what the base class already holds, which is why a command made with
    // Processing alone is expected to reload the properties as well.
    TestCmd(Journal& journal, const std::string& name, std::uint32_t flags) : mJournal(journal) {
        SetName(name);
        AddUpdateFlags(flags);
        mJournal.created.push_back(name);
    }
    // Runs while the manager deletes the command, possibly as late as the manager's own
    // destructor, so the journal must still exist then.
    ~TestCmd() override {
        mJournal.Log(GetName() + ".~");
        mJournal.ends.push_back(GetName() + ".~");
        ++mJournal.deletes[GetName()];
    }
    // Logs and counts before calling the hook, so a Do that throws still shows up as an attempt.
    // Undo and OnRecord keep the same order.
    void Do() override {
        mJournal.Log(GetName() + ".Do");
        ++mJournal.dos[GetName()];
        if (onDo) onDo();
    }
    void Undo() override {
        mJournal.Log(GetName() + ".Undo");
        ++mJournal.undos[GetName()];
        if (onUndo) onUndo();
    }
    void OnRecord() override {
        mJournal.Log(GetName() + ".OnRecord");
        if (onRecord) onRecord();
    }
    void OnDiscard() override {
        mJournal.Log(GetName() + ".OnDiscard");
        mJournal.ends.push_back(GetName() + ".OnDiscard");
        ++mJournal.discards[GetName()];
    }

    // Empty unless a test sets them, which it does before moving the command into the manager. A
    // hook may throw or call the manager again.
    std::function<void()> onDo, onUndo, onRecord;

private:
    Journal& mJournal;
};

// Logs each follow-up under a number that rises in the order the manager has to call them, so a
// plain comparison of the event list also checks the order. HistoryChanged gets a name of its own,
// because it is not tied to an update flag.
class TestListener : public IUndoListener {
public:
    explicit TestListener(Journal& journal) : mJournal(journal) {}
    void ReloadProperties() noexcept override { mJournal.Log("refresh.1"); }
    void UpdateProcessing() noexcept override { mJournal.Log("refresh.2"); }
    void RebuildSnapshots() noexcept override { mJournal.Log("refresh.4"); }
    void NotifyBrowser() noexcept override { mJournal.Log("refresh.8"); }
    void HistoryChanged() noexcept override { mJournal.Log("history"); }

private:
    Journal& mJournal;
};

// One way for an edit to fail: the label goes into traces and command names, and raise throws when
// called.
struct Failure {
    const char* what;
    std::function<void()> raise;
};

// Covers standard exceptions, the manager's own two exception types and a type derived directly
// from std::exception. The manager has to treat a command that throws BadDoCmdException itself
// like one that throws anything else.
const std::vector<Failure>& Failures() {
    struct Custom : std::exception {};
    static const std::vector<Failure> failures = {
        {"bad_alloc", [] { throw std::bad_alloc(); }},
        {"runtime_error", [] { throw std::runtime_error("x"); }},
        {"logic_error", [] { throw std::logic_error("x"); }},
        {"out_of_range", [] { throw std::out_of_range("x"); }},
        {"BadDoCmdException", [] { throw BadDoCmdException(); }},
        {"BadInitCmdException", [] { throw BadInitCmdException(); }},
        {"custom", [] { throw Custom(); }},
    };
    return failures;
}

// Also checks that each message offered just an OK button. It does not empty the recorder, so a
// test that looks at messages round by round must clear them itself.
std::vector<std::string> MessageTexts() {
    std::vector<std::string> texts;
    for (const auto& m : recordedMessages()) {
        EXPECT_EQ(m.buttons, QX::GP::kButtonsOk);
        texts.push_back(m.text);
    }
    return texts;
}

class UndoManagerTest : public ::testing::Test {
protected:
    // The limit of 20 is high enough that tests which don't set their own limit lose no step to
    // trimming.
    UndoManagerTest() : listener(journal), undo(std::make_unique<UndoManager>(&listener, 20)) {}

    // Every command handed to the manager gets OnDiscard exactly once and is then deleted once,
    // whatever path it took (a name made n times is discarded and deleted n times).
    void TearDown() override {
        // Must come first: the destructor discards whatever is still in the history, and without
        // it those commands would count as made but not discarded.
        undo.reset();
        std::map<std::string, int> made;
        for (const auto& name : journal.created)
            ++made[name];
        for (const auto& [name, count] : made) {
            SCOPED_TRACE(name);
            EXPECT_EQ(journal.discards[name], count);
            EXPECT_EQ(journal.deletes[name], count);
            // Each deletion follows an OnDiscard of its own.
            int pending = 0;
            // Walks discards and deletions in their order. "a.OnDiscard", "a.~" takes pending from
            // 0 to 1 and back to 0, while a deletion that came first would take it to -1 and fail.
            for (const auto& e : journal.ends) {
                if (e == name + ".OnDiscard")
                    ++pending;
                else if (e == name + ".~") {
                    EXPECT_GE(--pending, 0);
                }
            }
        }
    }

    // Every command made here must end up with a manager. One that a test simply let go out of
    // scope would be deleted without OnDiscard and fail the check in TearDown.
    std::unique_ptr<TestCmd> Make(const std::string& name, std::uint32_t flags = 0) {
        return std::make_unique<TestCmd>(journal, name, flags);
    }
    void Run(const std::string& name, std::uint32_t flags = 0) { undo->Execute(Make(name, flags)); }
    // Makes a hook that creates and executes a command only when it is called, so the command
    // enters the manager in the middle of another one's OnRecord or Undo. The name is captured by
    // value because the hook outlives this call.
    std::function<void()> Runs(const std::string& name) {
        return [this, name] { Run(name); };
    }
    std::vector<std::string> DoUndo() const { return journal.Only({".Do", ".Undo"}); }

    // Declaration order matters: the listener refers to the journal and the manager points to the
    // listener, so they are built in this order and destroyed in reverse.
    Journal journal;
    TestListener listener;
    std::unique_ptr<UndoManager> undo;
};

TEST_F(UndoManagerTest, PlainCommandIsRecordedDoneUndoneAndRedone) {
    auto cmd = Make("a", UpdateFlag::Processing);
    // The raw pointer stays usable after the move because the manager keeps the command alive
    // while it waits in the done or the undone list.
    TestCmd* a = cmd.get();
    undo->Execute(std::move(cmd));
    // The history notification belongs to recording and so comes before Do, while the refresh
    // waits until the edit has been made.
    EXPECT_EQ(journal.events,
              (std::vector<std::string>{"a.OnRecord", "history", "a.Do", "refresh.1", "refresh.2"}));
    EXPECT_EQ(a->GetState(), CommandState::Done);
    EXPECT_EQ(a->GetDepth(), 1);
    EXPECT_EQ(a->GetGroupMark(), GroupMark::None);
    EXPECT_EQ(undo->GetStepCount(), 1);
    EXPECT_EQ(undo->GetUndoName(), "a");
    EXPECT_EQ(undo->GetRedoName(), "");
    EXPECT_EQ(undo->GetUpdateFlags(), 0u);

    journal.events.clear();
    undo->Undo();
    // Here the notification comes last, after the refresh, unlike in the first execution.
    EXPECT_EQ(journal.events, (std::vector<std::string>{"a.Undo", "refresh.1", "refresh.2", "history"}));
    EXPECT_EQ(a->GetState(), CommandState::Undone);
    EXPECT_FALSE(undo->CanUndo());
    EXPECT_TRUE(undo->CanRedo());
    EXPECT_EQ(undo->GetRedoName(), "a");
    EXPECT_EQ(undo->GetUndoName(), "");
    EXPECT_EQ(undo->GetStepCount(), 0);

    undo->Redo();
    EXPECT_EQ(a->GetState(), CommandState::Done);
    EXPECT_EQ(undo->GetStepCount(), 1);
    EXPECT_FALSE(undo->CanRedo());
    EXPECT_EQ(journal.dos["a"], 2);
    EXPECT_TRUE(recordedMessages().empty());
}

TEST_F(UndoManagerTest, RecordingAnyCommandEndsRedo) {
    Run("a");
    Run("b");
    undo->Undo();
    undo->Undo();
    ASSERT_EQ(undo->GetRedoName(), "a");
    // Opening the group already records its begin command, so both undone commands are discarded
    // before any edit runs inside the group.
    undo->BeginGroup("g");
    EXPECT_FALSE(undo->CanRedo());
    EXPECT_EQ(journal.discards["a"], 1);
    EXPECT_EQ(journal.discards["b"], 1);
    undo->EndGroup();
}

TEST_F(UndoManagerTest, UpdateFlagsAreOredAndRefreshedInFixedOrder) {
    // A plain command: its own bits in the order 1, 2, 4, 8.
    Run("p", UpdateFlag::Browser | UpdateFlag::Snapshots | UpdateFlag::Processing);
    EXPECT_EQ(journal.Only({"refresh.1", "refresh.2", "refresh.4", "refresh.8"}),
              (std::vector<std::string>{"refresh.1", "refresh.2", "refresh.4", "refresh.8"}));

    // A group: nothing until EndGroup, which refreshes the OR of all members once, then the end
    // command's own properties reload.
    journal.events.clear();
    undo->BeginGroup("g");
    Run("a", UpdateFlag::Browser);
    Run("b", UpdateFlag::Snapshots);
    // The members' flags only gather while the group is open: Browser from a, Snapshots from b,
    // and Properties, which neither asked for explicitly.
    EXPECT_EQ(undo->GetUpdateFlags(), UpdateFlag::Properties | UpdateFlag::Browser | UpdateFlag::Snapshots);
    EXPECT_TRUE(journal.Only({"refresh.1", "refresh.2", "refresh.4", "refresh.8"}).empty());
    undo->EndGroup();
    EXPECT_EQ(journal.Only({"refresh.1", "refresh.2", "refresh.4", "refresh.8"}),
              (std::vector<std::string>{"refresh.1", "refresh.4", "refresh.8", "refresh.1"}));
    EXPECT_EQ(undo->GetUpdateFlags(), 0u);

    // Undo gathers the flags of every member of the step.
    journal.events.clear();
    undo->Undo();
    // The whole step, marks included, is refreshed in one go, so refresh.1 appears once and not
    // twice as after EndGroup.
    EXPECT_EQ(journal.Only({"refresh.1", "refresh.2", "refresh.4", "refresh.8"}),
              (std::vector<std::string>{"refresh.1", "refresh.4", "refresh.8"}));
}

TEST_F(UndoManagerTest, GroupsNestAndCountOneStep) {
    Run("x");
    undo->BeginGroup("outer");
    Run("a");
    undo->BeginGroup("inner");
    auto b = Make("b");
    const TestCmd* pb = b.get();
    undo->Execute(std::move(b));
    EXPECT_EQ(pb->GetGroupMark(), GroupMark::Inside); // the inner group left no marks
    undo->EndGroup();
    EXPECT_EQ(undo->GetGroupDepth(), 1);
    // Closing the inner group only lowered the depth from 2 to 1, so c still joins the outer step.
    Run("c");
    undo->EndGroup();
    EXPECT_EQ(undo->GetGroupDepth(), 0);
    // One step for x and one for the outer group with a, b and c; the inner group adds none.
    EXPECT_EQ(undo->GetStepCount(), 2);
    EXPECT_EQ(undo->GetUndoName(), "outer");

    undo->EndGroup(); // none open: nothing changes
    EXPECT_EQ(undo->GetStepCount(), 2);
    EXPECT_EQ(undo->GetGroupDepth(), 0);

    journal.events.clear();
    undo->Undo();
    EXPECT_EQ(DoUndo(), (std::vector<std::string>{"c.Undo", "b.Undo", "a.Undo"}));
    EXPECT_EQ(undo->GetRedoName(), "outer");
    EXPECT_EQ(undo->GetUndoName(), "x");
    EXPECT_EQ(undo->GetStepCount(), 1);

    journal.events.clear();
    undo->Redo();
    EXPECT_EQ(DoUndo(), (std::vector<std::string>{"a.Do", "b.Do", "c.Do"}));
    EXPECT_EQ(undo->GetUndoName(), "outer");
    EXPECT_EQ(undo->GetStepCount(), 2);
}

TEST_F(UndoManagerTest, RedoSkipsCommandsRecordedByAnotherCommandsRecordHook) {
    undo->BeginGroup("g");
    auto a = Make("a");
    TestCmd* pa = a.get();
    // The hook executes n while a is still being recorded. That nesting gives n depth 2 and leaves
    // a at depth 1.
    a->onRecord = Runs("n"); // recorded at depth 2
    undo->Execute(std::move(a));
    undo->EndGroup();
    EXPECT_EQ(pa->GetDepth(), 1);

    undo->Undo();
    EXPECT_EQ(journal.undos["a"], 1);
    EXPECT_EQ(journal.undos["n"], 1); // undo reverts every member, newest first
    // Undo goes from newest to oldest, so a being reverted first shows that n took its place in
    // the history before a did.
    EXPECT_LT(journal.Index("a.Undo"), journal.Index("n.Undo"));

    undo->Redo();
    EXPECT_EQ(journal.dos["a"], 2);
    EXPECT_EQ(journal.dos["n"], 1); // not run again: a's Do stands for it
    EXPECT_EQ(undo->GetStepCount(), 1);
    EXPECT_EQ(undo->GetUndoName(), "g");
}

TEST_F(UndoManagerTest, CommandsRunDuringUndoOrRedoAreDiscardedAndNeverRecorded) {
    auto a = Make("a");
    a->onUndo = Runs("u");
    // IsRedoing is false in the first Do, so r is run by the redo alone.
    a->onDo = [this] {
        if (undo->IsRedoing()) Run("r");
    };
    undo->Execute(std::move(a));
    undo->Undo();
    EXPECT_EQ(journal.dos["u"], 1);
    EXPECT_EQ(journal.discards["u"], 1);
    EXPECT_EQ(journal.deletes["u"], 1);
    // Had u been recorded, it would have ended redo and a would be gone from here.
    EXPECT_EQ(undo->GetRedoName(), "a");
    undo->Redo();
    EXPECT_EQ(journal.dos["r"], 1);
    EXPECT_EQ(journal.discards["r"], 1);
    EXPECT_EQ(journal.deletes["r"], 1);
    EXPECT_EQ(undo->GetUndoName(), "a");
    EXPECT_EQ(undo->GetStepCount(), 1);
}

TEST_F(UndoManagerTest, FailedCommandRollsBackItsGroup) {
    Run("x");
    undo->BeginGroup("g");
    bool thrown = false;
    try {
        Run("a");
        auto rec = Make("rec"); // put in by Record alone: rolled back without Undo
        undo->Record(std::move(rec));
        auto b = Make("b");
        b->onDo = [] { throw std::bad_alloc(); };
        // Outside a group the failure would stay inside Execute; here it arrives as
        // BadDoCmdException, so that the caller can roll back the members that already succeeded.
        undo->Execute(std::move(b));
    } catch (const BadDoCmdException&) {
        thrown = true;
        undo->RollbackGroup();
    }
    undo->EndGroup();
    EXPECT_TRUE(thrown);
    // b.Undo comes from Execute, which reverts the failed command itself, and a.Undo from
    // RollbackGroup. b is therefore not undone a second time by the rollback.
    EXPECT_EQ(DoUndo(), (std::vector<std::string>{"x.Do", "a.Do", "b.Do", "b.Undo", "a.Undo"}));
    EXPECT_EQ(journal.undos["rec"], 0);
    EXPECT_EQ(journal.discards["rec"], 1);
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Could not do : b"}));

    // The history is as before the group: no lone end command, one step.
    EXPECT_EQ(undo->GetGroupDepth(), 0);
    EXPECT_EQ(undo->GetStepCount(), 1);
    EXPECT_EQ(undo->GetUndoName(), "x");
    journal.events.clear();
    undo->Undo();
    EXPECT_EQ(DoUndo(), (std::vector<std::string>{"x.Undo"}));
    EXPECT_FALSE(undo->CanUndo());
    EXPECT_EQ(undo->GetStepCount(), 0);
}

TEST_F(UndoManagerTest, GroupGoesOnAfterRollback) {
    undo->BeginGroup("g");
    Run("a");
    undo->RollbackGroup();
    // The group is still open, but its begin command went with the rollback, so no step is counted
    // for it.
    EXPECT_EQ(undo->GetStepCount(), 0);
    undo->RollbackGroup(); // nothing left to roll back
    // Recording b has to put a new begin command in front of it. Without that mark the step would
    // have neither its boundary nor the name "g" that is checked below.
    Run("b");
    undo->EndGroup();
    EXPECT_EQ(undo->GetStepCount(), 1);
    EXPECT_EQ(undo->GetUndoName(), "g");
    undo->Undo();
    EXPECT_EQ(undo->GetRedoName(), "g");
    EXPECT_FALSE(undo->CanUndo());
    EXPECT_EQ(journal.undos["b"], 1);
    EXPECT_EQ(journal.undos["a"], 1); // once, by the rollback
}

TEST_F(UndoManagerTest, RollbackWithoutOpenGroupChangesNothing) {
    undo->BeginGroup("g");
    Run("a");
    undo->EndGroup();
    undo->RollbackGroup();
    EXPECT_EQ(undo->GetUndoName(), "g");
    EXPECT_EQ(journal.undos["a"], 0);
}

TEST_F(UndoManagerTest, AnyStdExceptionInDoLeavesNoGroupOpen) {
    for (const auto& failure : Failures()) {
        SCOPED_TRACE(failure.what);
        // Each round leaves exactly one step behind, the closing "ok-" command. With seven
        // failures the count ends at 7, well under the limit of 20, so trimming cannot disturb the
        // comparison.
        const int steps = undo->GetStepCount();
        // The edit pattern: catch the command failure, roll back, close.
        undo->BeginGroup("g");
        try {
            Run("a");
            auto b = Make(std::string("b-") + failure.what);
            b->onDo = failure.raise;
            undo->Execute(std::move(b));
            ADD_FAILURE() << "no exception";
        } catch (const BaseException&) {
            undo->RollbackGroup();
        }
        undo->EndGroup();
        EXPECT_EQ(undo->GetGroupDepth(), 0);
        EXPECT_EQ(undo->GetStepCount(), steps);

        // The scope guard: any exception that leaves the scope rolls the group back and closes it.
        try {
            // The exception is thrown in the scope itself and not by a command, so the manager
            // learns of it only through the guard's destructor, which has to revert c and close
            // the group.
            UndoGroup group(*undo, "h");
            Run("c");
            failure.raise();
        } catch (...) {
        }
        EXPECT_EQ(undo->GetGroupDepth(), 0);
        EXPECT_EQ(undo->GetStepCount(), steps);

        // Outside a group the failure stays inside Execute.
        auto p = Make(std::string("p-") + failure.what);
        p->onDo = failure.raise;
        EXPECT_NO_THROW(undo->Execute(std::move(p)));
        EXPECT_EQ(undo->GetStepCount(), steps);

        Run(std::string("ok-") + failure.what);
        EXPECT_EQ(undo->GetStepCount(), steps + 1);
    }
    // Once per round, through the explicit rollback for a and through the guard for c.
    EXPECT_EQ(journal.undos["a"], static_cast<int>(Failures().size()));
    EXPECT_EQ(journal.undos["c"], static_cast<int>(Failures().size()));
}

TEST_F(UndoManagerTest, FailedPlainCommandLeavesHistoryAsBefore) {
    Run("a");
    Run("b");
    undo->Undo(); // b waits for redo
    auto c = Make("c");
    c->onDo = [] { throw std::runtime_error("disk"); };
    undo->Execute(std::move(c));
    // A failed Do may have changed part of the document, so the command is undone although it did
    // not finish.
    EXPECT_EQ(journal.undos["c"], 1);
    EXPECT_EQ(undo->GetStepCount(), 1);
    EXPECT_EQ(undo->GetUndoName(), "a");
    EXPECT_FALSE(undo->CanRedo()); // recording c ended redo
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Could not do : c"}));
}

TEST_F(UndoManagerTest, FailedRecordHookDiscardsTheCommand) {
    Run("a");
    auto b = Make("b");
    b->onRecord = [] { throw std::bad_alloc(); };
    // The same hook failure surfaces as BadDoCmdException from Execute and as BadInitCmdException
    // from Record. In both cases the command is discarded without reaching the history.
    EXPECT_THROW(undo->Execute(std::move(b)), BadDoCmdException);
    EXPECT_EQ(journal.dos["b"], 0);
    EXPECT_EQ(undo->GetStepCount(), 1);
    EXPECT_EQ(undo->GetUndoName(), "a");

    auto c = Make("c");
    c->onRecord = [] { throw std::runtime_error("x"); };
    EXPECT_THROW(undo->Record(std::move(c)), BadInitCmdException);
    EXPECT_EQ(undo->GetStepCount(), 1);

    // Inside a group the step of the group survives a failed member.
    undo->BeginGroup("g");
    auto d = Make("d");
    d->onRecord = [] { throw std::runtime_error("x"); };
    EXPECT_THROW(undo->Execute(std::move(d)), BadDoCmdException);
    Run("e");
    undo->EndGroup();
    // The steps are a and the group g holding e; the failed d leaves no trace in either.
    EXPECT_EQ(undo->GetStepCount(), 2);
    EXPECT_EQ(undo->GetUndoName(), "g");
}

TEST_F(UndoManagerTest, FailureTexts) {
    // Do fails and so does the Undo that reverts it.
    auto a = Make("Move Module");
    a->onDo = [] { throw std::bad_alloc(); };
    a->onUndo = [] { throw std::bad_alloc(); };
    // Both failures are reported, one message each, and the call still returns normally because no
    // group is open.
    undo->Execute(std::move(a));
    EXPECT_EQ(MessageTexts(),
              (std::vector<std::string>{
                  "Could not do : Move Module",
                  "Fatal error !!!\n Couldn't rollback command : Move Module\n Please restart Tessorn !",
              }));
    EXPECT_FALSE(undo->CanUndo());
}

TEST_F(UndoManagerTest, FailedUndoOrRedoStepClearsTheHistory) {
    struct Case {
        bool failInRedo;
        const char* text;
    };
    for (const Case& c : {Case{false, "Could not undo : b"}, Case{true, "Could not do : b"}}) {
        SCOPED_TRACE(c.text);
        tessorn::testing::clearRecordedMessages();
        // Starts each round from an empty history in the saved state, since the round before left
        // two steps and an unsaved document.
        undo->Clear();
        undo->MarkSaved();
        Run("a");
        undo->BeginGroup("g");
        Run("x");
        auto b = Make("b");
        if (c.failInRedo)
            b->onDo = [this] {
                // The first execution must succeed so that there is a step to undo and redo; only
                // the redo fails.
                if (undo->IsRedoing()) throw std::runtime_error("x");
            };
        else
            b->onUndo = [] { throw std::runtime_error("x"); };
        undo->Execute(std::move(b));
        undo->EndGroup();
        // The redo case needs the step on the undone list first. This undo works, because onUndo
        // is left empty in that case.
        if (c.failInRedo) undo->Undo();
        journal.events.clear();
        // Undo fails at b, the first member it reverts; redo fails after x has already been done
        // again. Either way the document matches no step, so the intact step a goes as well.
        c.failInRedo ? undo->Redo() : undo->Undo();
        EXPECT_EQ(MessageTexts(), (std::vector<std::string>{c.text}));
        EXPECT_FALSE(undo->CanUndo());
        EXPECT_FALSE(undo->CanRedo());
        EXPECT_EQ(undo->GetStepCount(), 0);
        EXPECT_FALSE(undo->IsAtSavedState());
        EXPECT_NE(std::find(journal.events.begin(), journal.events.end(), "history"), journal.events.end());
        // The manager is usable again: the step is recorded, not run as part of an undo.
        Run("after");
        EXPECT_EQ(undo->GetUndoName(), "after");
        Run("after2");
        // Two separate steps show that no group or undo state from the failed step is left over.
        EXPECT_EQ(undo->GetStepCount(), 2);
    }
}

TEST_F(UndoManagerTest, StepLimitDropsOldestOnlyAfterDoSucceeded) {
    undo->SetLimit(2);
    Run("a");
    undo->BeginGroup("g");
    Run("g1");
    Run("g2");
    undo->EndGroup();
    EXPECT_EQ(undo->GetStepCount(), 2);

    // A failing command at the limit drops nothing.
    auto bad = Make("bad");
    bad->onDo = [] { throw std::bad_alloc(); };
    // Recording takes the count to 3 for a moment. Trimming at that point would lose a for an edit
    // that is then taken back, so it waits until Do has succeeded.
    undo->Execute(std::move(bad));
    EXPECT_EQ(journal.discards["a"], 0);
    EXPECT_EQ(undo->GetStepCount(), 2);

    // A group that is rolled back at the limit drops nothing either.
    undo->BeginGroup("h");
    Run("h1");
    undo->RollbackGroup();
    undo->EndGroup();
    EXPECT_EQ(journal.discards["a"], 0);
    EXPECT_EQ(undo->GetStepCount(), 2);

    // A command that succeeds drops the oldest step after its Do.
    Run("b");
    // a, g, b exceeds the limit of 2, so a goes and g, b remain. Running c then gives g, b, c, and
    // the group goes as one step, leaving b, c.
    EXPECT_EQ(journal.discards["a"], 1);
    EXPECT_LT(journal.Index("b.Do"), journal.Index("a.OnDiscard"));
    EXPECT_EQ(undo->GetStepCount(), 2);

    // The next one drops the whole group, oldest first.
    Run("c");
    EXPECT_LT(journal.Index("c.Do"), journal.Index("g1.OnDiscard"));
    EXPECT_LT(journal.Index("g1.OnDiscard"), journal.Index("g2.OnDiscard"));
    EXPECT_EQ(undo->GetStepCount(), 2);
    undo->Undo();
    undo->Undo();
    EXPECT_FALSE(undo->CanUndo());
    EXPECT_EQ(DoUndo().back(), "b.Undo");
}

TEST_F(UndoManagerTest, LimitOfOneKeepsOneStep) {
    undo->SetLimit(0); // counts as 1
    EXPECT_EQ(undo->GetLimit(), 1);
    Run("a");
    Run("b");
    EXPECT_EQ(undo->GetStepCount(), 1);
    EXPECT_EQ(journal.discards["a"], 1);
    undo->BeginGroup("g");
    Run("c");
    undo->EndGroup();
    // The group is one step however many commands it holds, so closing it pushes out b and keeps
    // the group whole.
    EXPECT_EQ(undo->GetStepCount(), 1);
    EXPECT_EQ(journal.discards["b"], 1);
    undo->Undo();
    EXPECT_FALSE(undo->CanUndo());
    EXPECT_EQ(undo->GetRedoName(), "g");
}

TEST_F(UndoManagerTest, SetLimitAndClearDiscardEverything) {
    Run("a");
    Run("b");
    undo->Undo();
    undo->SetLimit(5);
    EXPECT_EQ(undo->GetLimit(), 5);
    EXPECT_FALSE(undo->CanUndo());
    EXPECT_FALSE(undo->CanRedo());
    EXPECT_EQ(undo->GetStepCount(), 0);
    // a waits in the done list and b in the undone list. All commands get OnDiscard before the
    // first one is deleted, so a command may still refer to another one in its OnDiscard.
    EXPECT_LT(journal.Index("a.OnDiscard"), journal.Index("b.OnDiscard"));
    EXPECT_LT(journal.Index("b.OnDiscard"), journal.Index("a.~"));

    // Clearing inside a group: the group still makes one step of what follows.
    undo->BeginGroup("g");
    Run("c");
    // Discards c without undoing it, along with the begin command. The group stays open, so d is
    // recorded behind a new begin command and the step is still named "g".
    undo->Clear();
    Run("d");
    undo->EndGroup();
    EXPECT_EQ(undo->GetStepCount(), 1);
    EXPECT_EQ(undo->GetUndoName(), "g");
    undo->Undo();
    EXPECT_EQ(journal.undos["d"], 1);
    EXPECT_EQ(journal.undos["c"], 0);
}

TEST_F(UndoManagerTest, SavedState) {
    EXPECT_TRUE(undo->IsAtSavedState());
    Run("a");
    undo->MarkSaved();
    EXPECT_TRUE(undo->IsAtSavedState());
    Run("b");
    EXPECT_FALSE(undo->IsAtSavedState());
    undo->Undo();
    EXPECT_TRUE(undo->IsAtSavedState());
    // Undoing past the saved step leaves the saved state, even with an empty history.
    undo->Undo();
    // The list is as empty as at the start, but MarkSaved moved the saved state to the step of a,
    // so empty no longer means saved.
    EXPECT_FALSE(undo->CanUndo());
    EXPECT_FALSE(undo->IsAtSavedState());
    undo->Redo();
    EXPECT_TRUE(undo->IsAtSavedState());
    // Clearing the history of a changed document keeps it changed.
    Run("c");
    undo->Clear();
    EXPECT_FALSE(undo->IsAtSavedState());
    undo->MarkSaved();
    EXPECT_TRUE(undo->IsAtSavedState());
    undo->Clear();
    EXPECT_TRUE(undo->IsAtSavedState());
}

TEST_F(UndoManagerTest, SavedStepDroppedAtTheLimit) {
    undo->SetLimit(1);
    Run("a");
    undo->MarkSaved();
    Run("b"); // drops a, whose state is where the empty history now leads
    // The saved mark passes from the dropped step to the empty list: undoing b leads back to the
    // document as a left it, which is the saved one.
    EXPECT_FALSE(undo->IsAtSavedState());
    undo->Undo();
    EXPECT_TRUE(undo->IsAtSavedState());
    undo->Redo();
    Run("c"); // drops b
    undo->Undo();
    // With b dropped, the empty list stands for the document after b. That was not saved, so the
    // mark is gone for good.
    EXPECT_FALSE(undo->IsAtSavedState());
}

TEST_F(UndoManagerTest, ManagerWithoutListener) {
    UndoManager alone;
    EXPECT_EQ(alone.GetLimit(), UndoManager::kDefaultLimit);
    alone.Execute(Make("a", UpdateFlag::Browser));
    alone.Undo();
    alone.Redo();
    // A null command is ignored and adds no step, so the count below is still the 1 from a.
    alone.Execute(nullptr);
    EXPECT_EQ(alone.GetStepCount(), 1);
    EXPECT_EQ(journal.Only({"refresh.1", "refresh.8", "history"}).size(), 0u);
}

} // namespace
