/*
 * Checks what an ensemble does around its module tree: setup, clearing and shutdown, the deferred
 * release of objects, MIDI listeners, stored settings, undo, the timer tick, event loops, voice
 * reduction and morph glides. A test makes an ensemble, attaches an audio controller to it before
 * using it, and builds the small tree it needs with AddChild. Ticks and overloads are then called
 * directly, so the results do not depend on real time. What the ensemble passes to the outside is
 * read from the recording controller, the recorded messages or a log shared by small probe
 * classes. Ensembles made without a controller have no top structure, which some tests use to
 * start from empty tables.
 */
#include "TEnsemble.h"

#include "EnsembleTestSupport_test.h"
#include "EventRoutineChoice.h"
#include "MessageRecorder.h"
#include "TAudioIO.h"
#include "TEnsCom.h"
#include "TModuleMem.h"
#include "TOutPort.h"

#include "Common/Message_GP.h"
#include "System/Registry_GP.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using enstest::AddChild;
using enstest::RecordingController;
using tessorn::testing::recordedMessages;

class EnsembleTest : public enstest::PlatformSuite {
protected:
    // A member of the fixture, so it is destroyed after the test body and its ensembles: the
    // pointer an ensemble holds stays valid during its shutdown.
    RecordingController controller;
};

// --- Construction, clearing and shutdown ---

TEST_F(EnsembleTest, ANewEnsembleHasAnEmptyRootAndItsEngine) {
    TEnsemble ensemble(&controller);
    TAudioIO::AttachNew(ensemble);
    ASSERT_NE(ensemble.mpTopModule, nullptr);
    EXPECT_EQ(ensemble.mpTopModule->mType, MT_Instrument);
    EXPECT_EQ(ensemble.mpTopModule->mModuleNumber, 0);
    EXPECT_EQ(ensemble.mpTopModule->mNumChildren, 0);
    ASSERT_NE(ensemble.mpTopModule->mpInstr, nullptr);
    // The links go both ways: the module knows its instrument and the instrument its module.
    EXPECT_EQ(ensemble.mpTopModule->mpInstr->mpModule, ensemble.mpTopModule);
    // The root is the ensemble's own instrument, with a value source, on MIDI channels 1.
    EXPECT_EQ(std::string(ensemble.mpTopModule->mName.GetText()), "Ensemble");
    EXPECT_EQ(std::string(ensemble.mpTopModule->mInfo.GetText()),
              "Top level instrument, containing all other modules and instruments.");
    EXPECT_NE(ensemble.mpTopModule->mpSrcVar, nullptr);
    EXPECT_EQ(ensemble.mpTopModule->mpInstr->GetReceiveChannel(), 0); // channel 1, stored from 0
    EXPECT_EQ(ensemble.mpTopModule->mpInstr->GetSendChannel(), 0);
    EXPECT_EQ(ensemble.GetSampleRate(), 44100);
    EXPECT_EQ(ensemble.GetQwertyMidiChannel(), 1);
    EXPECT_TRUE(ensemble.GetAutomaticLayout());
    EXPECT_FALSE(ensemble.IsPanelLocked());
    // Indices 0 and 127 probe both ends of the panel values; -1 is what an entry reads before
    // anything sets it.
    EXPECT_EQ(ensemble.GetPanelValue(0), -1.0f);
    EXPECT_EQ(ensemble.GetPanelValue(127), -1.0f);
    EXPECT_EQ(ensemble.GetOutputPortCount(), 0);
    // With no ports counted, a place in the port table still reads as -1 and not as port 0.
    EXPECT_EQ(ensemble.GetOutputPort(31), -1);
    EXPECT_NE(TAudioIO::Of(ensemble), nullptr);
    EXPECT_NE(ensemble.GetEnsCom(), nullptr);
    EXPECT_NE(ensemble.GetOSCPortManager(), nullptr);
    EXPECT_TRUE(ensemble.IsSaved());
    EXPECT_TRUE(SharedTablesExist());
    // The root instrument listens on channel 1.
    EXPECT_EQ(ensemble.GetMidiListenerCount(0), 1);
    EXPECT_EQ(ensemble.GetMidiListener(0, 0), ensemble.mpTopModule->mpInstr);
    // The next module takes number 1.
    EXPECT_EQ(ensemble.TakeModuleNumber(false), 1);
}

// Fills the records that can point at a module (last voice reduced, event loop, gliding list,
// output module, monitor port) before clearing. Each would dangle if Clear deleted the tree
// without resetting it.
TEST_F(EnsembleTest, ClearEmptiesTheTreeTheHistoryAndTheRecordsOfRemovedModules) {
    TEnsemble ensemble(&controller);
    TAudioIO::AttachNew(ensemble);
    TSModul* top = ensemble.mpTopModule;
    TSModul* synth = AddChild(ensemble, top, MT_Instrument, "Synth");
    TSModul* voice = AddChild(ensemble, synth, MT_Macro, "Voice");
    TSModul* osc = AddChild(ensemble, voice, MT_Adder, "Osc");
    osc->AllocVoiceMemory();
    ASSERT_NE(osc->mpMem, nullptr);
    TSModul* send = AddChild(ensemble, synth, MT_Send);
    synth->mpInstr->RegisterSend(send);
    TSModul* fader = AddChild(ensemble, top, MT_Fader);
    top->mpInstr->RegisterAutomationControl(fader);
    AddChild(ensemble, top, MT_Macro);
    // The overload search takes only instruments with this flag and more than one voice, so synth
    // needs both to become the last one reduced.
    synth->mFlags2 |= TSModul::kF2AutoVoiceReduction;
    synth->mpInstr->mVoices = 4;
    ensemble.ReduceVoicesAfterOverload();
    ASSERT_EQ(ensemble.GetLastVoiceReduced(), synth);
    ensemble.RecordEventLoop(osc);
    ASSERT_EQ(ensemble.GetEventLoopModule(), osc);
    ensemble.GetEnsCom()->AddGlidingInstrument(synth);
    // The record needs only some module of the tree to point at, so a fader does here.
    ensemble.SetOutputModule(fader);
    // The port array may be null, so it is tested before the first port is read.
    ensemble.mpMonitorLeft = fader->mppOutPort != nullptr ? fader->mppOutPort[0] : nullptr;
    // Set on purpose: without it IsSaved could be true after Clear merely because nothing had
    // changed.
    ensemble.SetUnsavedChange(true);
    TInstr* rootInstr = top->mpInstr;

    // The root module itself survives, so top stays valid below and can take new children. Its
    // instrument does not: it is queued for release and the root's pointer to it becomes null.
    ensemble.Clear();

    EXPECT_EQ(top->mNumChildren, 0);
    EXPECT_FALSE(ensemble.CanUndo());
    EXPECT_FALSE(ensemble.CanRedo());
    EXPECT_TRUE(ensemble.IsSaved());
    EXPECT_TRUE(ensemble.IsLoaded());
    EXPECT_FALSE(ensemble.IsClearing());
    EXPECT_EQ(top->mModuleNumber, 0);
    // With false the call only looks at the next number and does not use it up: it returns 1 here,
    // and module a, added further down, still gets number 1.
    EXPECT_EQ(ensemble.TakeModuleNumber(false), 1);
    // The records of removed modules are gone with them.
    EXPECT_EQ(ensemble.GetEventLoopModule(), nullptr);
    EXPECT_EQ(ensemble.GetLastVoiceReduced(), nullptr);
    EXPECT_EQ(ensemble.GetEnsCom()->GetGlidingCount(), 0);
    EXPECT_EQ(ensemble.GetOutputModule(), nullptr);
    EXPECT_EQ(TAudioIO::Of(ensemble)->GetOutputModule(), nullptr);
    EXPECT_EQ(ensemble.mpMonitorLeft, nullptr);
    // The root's instrument waits for release and no longer hears MIDI; the rest (voice memory
    // included) is released.
    EXPECT_EQ(ensemble.CountPendingObjects(TPendingRelease::Kind::HeapBlock), 0u);
    EXPECT_EQ(top->mpInstr, nullptr);
    EXPECT_EQ(ensemble.CountPendingInstruments(), 1u);
    EXPECT_EQ(ensemble.GetMidiListenerCount(0), 0);
    EXPECT_EQ(TAudioIO::Of(ensemble)->GetUpdateCount() > 0, true);
    (void)rootInstr;
    // Audio was stopped first.
    ASSERT_FALSE(controller.calls.empty());
    EXPECT_EQ(controller.calls.back(), "StopAudio");

    // The next overload starts from the first reducible instrument of the new tree.
    TSModul* a = AddChild(ensemble, top, MT_Instrument, "A");
    a->mFlags2 |= TSModul::kF2AutoVoiceReduction;
    // Two voices is the smallest count that can be reduced; one overload takes one voice, which
    // leaves 1.
    a->mpInstr->mVoices = 2;
    ensemble.ReduceVoicesAfterOverload();
    EXPECT_EQ(ensemble.GetLastVoiceReduced(), a);
    EXPECT_EQ(a->mpInstr->mVoices, 1);
    // The next new module gets number 1 after a clear (a took it here).
    EXPECT_EQ(a->mModuleNumber, 1);
}

// A value source that reports, when it is deleted with its module, whether the ensemble's
// communication object still existed.
class ProbeSource : public TSrcVar {
public:
    ProbeSource(TSModul* module, TEnsemble* ensemble, int* seen)
        : TSrcVar(module), mEnsemble(ensemble), mSeen(seen) {}
    // Runs while the ensemble is being destroyed, so it asks through the stored pointer at that
    // very moment. It writes 1 if the communication object still exists and 0 if it is already
    // gone.
    ~ProbeSource() override { *mSeen = mEnsemble->GetEnsCom() != nullptr ? 1 : 0; }

private:
    TEnsemble* mEnsemble;
    // Belongs to the test, because the result must outlive both the probe and the ensemble.
    int* mSeen;
};

TEST_F(EnsembleTest, ShutdownTakesTheTreeDownWhileTheCommunicationObjectStillExists) {
    // Neither of the probe's answers, so a probe that is never deleted fails the check too.
    int seen = -1;
    {
        auto ensemble = std::make_unique<TEnsemble>(&controller);
        TAudioIO::AttachNew(*ensemble);
        TSModul* synth = AddChild(*ensemble, ensemble->mpTopModule, MT_Instrument, "Synth");
        // The module owns its value source, so the probe is deleted together with synth when the
        // ensemble goes at the end of this block.
        synth->mpSrcVar = new ProbeSource(synth, ensemble.get(), &seen);
    }
    EXPECT_EQ(seen, 1);
}

// An entry that logs when it is applied and released.
class LoggingEntry : public TPendingRelease {
public:
    LoggingEntry(Kind kind, std::string name, std::vector<std::string>* log)
        : TPendingRelease(kind), mName(std::move(name)), mLog(log) {}
    // The log must outlive the entry, since releasing it writes there.
    ~LoggingEntry() override { mLog->push_back("release " + mName); }

protected:
    // Called when the entry is handed over, before its release; an entry that is released without
    // being applied leaves only its release line in the log.
    void Apply() override { mLog->push_back("apply " + mName); }

private:
    std::string mName;
    std::vector<std::string>* mLog;
};

TEST_F(EnsembleTest, DeferredEntriesAreAppliedAndReleasedByKindInOrder) {
    using Kind = TPendingRelease::Kind;
    // Declared before the ensemble: locals are destroyed in reverse order, and an entry still
    // queued at the ensemble's shutdown writes to this log.
    std::vector<std::string> log;
    TEnsemble ensemble(&controller);
    TAudioIO::AttachNew(ensemble);
    // Queued as voice memory, object, heap block, heap block, which is not the order of handing
    // over, so the expected log shows that the kind decides and not the time of queuing.
    ensemble.DeferRelease(std::make_unique<LoggingEntry>(Kind::VoiceMemory, "v1", &log));
    ensemble.DeferRelease(std::make_unique<LoggingEntry>(Kind::Object, "o1", &log));
    ensemble.DeferRelease(std::make_unique<LoggingEntry>(Kind::HeapBlock, "h1", &log));
    ensemble.DeferRelease(std::make_unique<LoggingEntry>(Kind::HeapBlock, "h2", &log));
    // A null entry is ignored: five calls leave four entries.
    ensemble.DeferRelease(nullptr);
    EXPECT_EQ(ensemble.CountPendingObjects(), 4u);
    EXPECT_EQ(ensemble.CountPendingObjects(Kind::HeapBlock), 2u);
    EXPECT_TRUE(log.empty());

    // The processing update hands the queue over; until then nothing has been applied, as the
    // empty log shows.
    TAudioIO::Of(ensemble)->UpdateProcessing(ensemble.mpTopModule);
    // Heap blocks come first, then objects, then voice memories, and within a kind the order of
    // queuing holds (h1 before h2). All four are applied before the first one is released.
    const std::vector<std::string> expected = {"apply h1",   "apply h2",   "apply o1",   "apply v1",
                                               "release h1", "release h2", "release o1", "release v1"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(ensemble.CountPendingObjects(), 0u);

    // Clearing releases voice memories without applying them: their modules are gone.
    log.clear();
    ensemble.DeferRelease(std::make_unique<LoggingEntry>(Kind::VoiceMemory, "v2", &log));
    ensemble.DeferRelease(std::make_unique<LoggingEntry>(Kind::HeapBlock, "h3", &log));
    ensemble.Clear();
    // The order differs from an update: v2 is released before h3 is even applied.
    const std::vector<std::string> cleared = {"release v2", "apply h3", "release h3"};
    EXPECT_EQ(log, cleared);

    // Whatever waits at shutdown is handed over by the last update and released.
    log.clear();
    {
        TEnsemble other(&controller);
        TAudioIO::AttachNew(other);
        other.DeferRelease(std::make_unique<LoggingEntry>(Kind::Object, "o2", &log));
    }
    EXPECT_EQ(log, (std::vector<std::string>{"apply o2", "release o2"}));
}

TEST_F(EnsembleTest, AQueuedInstrumentLeavesTheMidiTablesAtOnce) {
    TEnsemble ensemble(&controller);
    TAudioIO::AttachNew(ensemble);
    TSModul* synth = AddChild(ensemble, ensemble.mpTopModule, MT_Instrument, "Synth");
    // The setter counts channels from 1 and the listener tables from 0, so channel 5 is table 4.
    // The root listens in table 0, which leaves synth alone in this one.
    synth->mpInstr->SetReceiveChannel(5);
    ASSERT_EQ(ensemble.GetMidiListenerCount(4), 1);
    // Kept in a local because the instrument is put back into the table after the module has
    // queued it.
    TInstr* instrument = synth->mpInstr;
    synth->QueueForDeferredRelease();
    EXPECT_EQ(ensemble.GetMidiListenerCount(4), 0);
    // Only queued, not yet deleted, so the pointer may still be used until the next update.
    EXPECT_EQ(ensemble.CountPendingInstruments(), 1u);
    // Put back meanwhile (a channel change), it leaves again when the entry is applied.
    ensemble.AddMidiListener(instrument, 4);
    // Applying the entry takes the instrument out of the tables once more before it is released.
    // Otherwise table 4 would keep a pointer to a deleted object; the local pointer must not be
    // used after this either.
    TAudioIO::Of(ensemble)->UpdateProcessing(ensemble.mpTopModule);
    EXPECT_EQ(ensemble.GetMidiListenerCount(4), 0);
    EXPECT_EQ(ensemble.CountPendingInstruments(), 0u);
}

TEST_F(EnsembleTest, MidiListenerTablesHoldThirtyOneInstrumentsPerChannelInOrder) {
    // Without a controller there is no root instrument on channel 0, so the table starts empty and
    // the first instrument gets place 0.
    TEnsemble ensemble;
    TAudioIO::AttachNew(ensemble);
    // Declared after the ensemble and so destroyed before it: each instrument holds a pointer to
    // the ensemble.
    std::vector<std::unique_ptr<TInstr>> instruments;
    for (int i = 0; i < 33; ++i) {
        instruments.push_back(std::make_unique<TInstr>(&ensemble, nullptr)); // each joins channel 0
    }
    // Places 0 to 30 are taken by the first 31 instruments; the last two, 31 and 32, are turned
    // away without an error.
    EXPECT_EQ(ensemble.GetMidiListenerCount(0), 31);
    EXPECT_EQ(ensemble.GetMidiListener(0, 30), instruments[30].get());
    EXPECT_EQ(ensemble.GetMidiListener(0, 31), nullptr);
    // Removal closes the gap and keeps the order: instrument 2 moves from place 2 to 1 and
    // instrument 30 from place 30 to 29.
    ensemble.RemoveMidiListener(instruments[1].get(), 0);
    EXPECT_EQ(ensemble.GetMidiListenerCount(0), 30);
    EXPECT_EQ(ensemble.GetMidiListener(0, 0), instruments[0].get());
    EXPECT_EQ(ensemble.GetMidiListener(0, 1), instruments[2].get());
    EXPECT_EQ(ensemble.GetMidiListener(0, 29), instruments[30].get());
    // Absent instruments and channels out of range change nothing.
    ensemble.RemoveMidiListener(instruments[32].get(), 0);
    // The table now has a free place, so it is the channel that keeps the instrument out: 16 and
    // -1 lie just outside the range 0 to 15.
    ensemble.AddMidiListener(instruments[32].get(), 16);
    ensemble.AddMidiListener(instruments[32].get(), -1);
    EXPECT_EQ(ensemble.GetMidiListenerCount(0), 30);
    // Asking for a channel out of range gives 0 and does not read past the tables.
    EXPECT_EQ(ensemble.GetMidiListenerCount(16), 0);
}

// --- Settings ---

class EnsembleSettingsTest : public EnsembleTest {
protected:
    void SetUp() override { ASSERT_TRUE(QX::GP::Registry::create("Tessorn 4 Ensemble Test", "Tsn4")); }
    void TearDown() override {
        // TearDown also runs when SetUp has failed, in which case there may be no store to clean.
        if (QX::GP::Registry* store = QX::GP::Registry::instance()) {
            // A stored value would be read by the next ensemble that opens this store. A setting
            // that a new test leaves behind belongs in this list.
            for (const char* name : {"UndoMax", "QWERTYMidi", "OscWasRunning"}) {
                store->deleteValue(name, false);
            }
        }
        QX::GP::Registry::destroy();
    }
};

TEST_F(EnsembleSettingsTest, UndoMaxGivesTheLimitAndAtLeastOne) {
    struct Case {
        bool stored;
        int value;
        int limit;
    };
    // No stored value gives the default of 20. Stored values below 1 are raised to 1 (0 and -7
    // both read as 1), and 1 and 35 are taken as they are.
    const Case cases[] = {{false, 0, 20}, {true, 0, 1}, {true, -7, 1}, {true, 1, 1}, {true, 35, 35}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Makes the case without a stored value independent of what an earlier case or run left
        // behind.
        QX::GP::Registry::instance()->deleteValue("UndoMax", false);
        if (c.stored) {
            ASSERT_TRUE(QX::GP::Registry::instance()->writeInt("UndoMax", c.value, false));
        }
        controller.batch = true; // nothing written back
        TEnsemble ensemble(&controller);
        TAudioIO::AttachNew(ensemble);
        EXPECT_EQ(ensemble.GetUndoLimit(), c.limit);
        // The ensemble and its undo manager must agree on the limit, as it is the manager that
        // keeps the history.
        EXPECT_EQ(ensemble.GetUndoManager().GetLimit(), c.limit);
    }
}

TEST_F(EnsembleSettingsTest, TheCurrentValuesAreWrittenAtShutdownOutsideBatchMode) {
    {
        TEnsemble ensemble(&controller);
        TAudioIO::AttachNew(ensemble);
        EXPECT_EQ(ensemble.GetQwertyMidiChannel(), 1);
        EXPECT_TRUE(ensemble.IsTimerRunning());
        ensemble.SetUndoLimit(7);
        // MIDI has 16 channels, yet 17 is kept as given; the second ensemble below reads it back
        // unchanged.
        ensemble.SetQwertyMidiChannel(17);
    }
    int value = 0;
    // The block above has ended, so the first ensemble has shut down and written its settings. The
    // default of 0 differs from both expected values and cannot pass for a stored one.
    ASSERT_TRUE(QX::GP::Registry::instance()->readInt("UndoMax", 0, &value, QX::GP::kScopeUser));
    EXPECT_EQ(value, 7);
    ASSERT_TRUE(QX::GP::Registry::instance()->readInt("QWERTYMidi", 0, &value, QX::GP::kScopeUser));
    EXPECT_EQ(value, 17);
    {
        // A second ensemble closes the circle: it starts with the values the first one wrote.
        TEnsemble ensemble(&controller);
        TAudioIO::AttachNew(ensemble);
        EXPECT_EQ(ensemble.GetQwertyMidiChannel(), 17);
        EXPECT_EQ(ensemble.GetUndoLimit(), 7);
    }

    // Batch mode: no timer, nothing written.
    QX::GP::Registry::instance()->deleteValue("UndoMax", false);
    QX::GP::Registry::instance()->deleteValue("QWERTYMidi", false);
    // Set before the ensemble is made, as the timer is checked right after construction.
    controller.batch = true;
    {
        TEnsemble ensemble(&controller);
        TAudioIO::AttachNew(ensemble);
        EXPECT_FALSE(ensemble.IsTimerRunning());
        ensemble.SetUndoLimit(3);
    }
    // A false result means that no value is stored, so the limit of 3 was dropped at shutdown.
    EXPECT_FALSE(QX::GP::Registry::instance()->readInt("UndoMax", 0, &value, QX::GP::kScopeUser));
    EXPECT_FALSE(QX::GP::Registry::instance()->readInt("QWERTYMidi", 0, &value, QX::GP::kScopeUser));
}

// --- Undo ---

class FlagProbeCommand : public BaseCommand {
public:
    FlagProbeCommand(TEnsemble* ensemble, std::vector<int>* seen) : mEnsemble(ensemble), mSeen(seen) {}
    // Runs for the first execution and again for a redo, so the same method logs 0 the first time
    // and 1 the second.
    void Do() override { mSeen->push_back(mEnsemble->IsUndoRedoRunning() ? 1 : 0); }
    void Undo() override { mSeen->push_back(mEnsemble->IsUndoRedoRunning() ? 1 : 0); }

private:
    TEnsemble* mEnsemble;
    std::vector<int>* mSeen;
};

TEST_F(EnsembleTest, UndoAndRedoRunWithTheFlagSetAndDoNothingWithoutHistory) {
    TEnsemble ensemble(&controller);
    TAudioIO::AttachNew(ensemble);
    // The history is still empty: both calls must return without leaving the flag set.
    ensemble.Undo();
    ensemble.Redo();
    EXPECT_FALSE(ensemble.IsUndoRedoRunning());

    std::vector<int> seen;
    ensemble.GetUndoManager().Execute(std::make_unique<FlagProbeCommand>(&ensemble, &seen));
    EXPECT_TRUE(ensemble.CanUndo());
    // Executing a command is enough to make the ensemble unsaved; SetUnsavedChange is not needed
    // for it.
    EXPECT_FALSE(ensemble.IsSaved());
    ensemble.Undo();
    EXPECT_TRUE(ensemble.CanRedo());
    ensemble.Redo();
    // One entry per step: Execute runs Do outside undo and redo (0), then Undo (1), then Do again
    // for the redo (1).
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 1}));
    EXPECT_FALSE(ensemble.IsUndoRedoRunning());

    // Setting the limit clears the history.
    ensemble.SetUndoLimit(0);
    // A limit of 0 is raised to 1, the same lower bound that applies to the stored setting.
    EXPECT_EQ(ensemble.GetUndoLimit(), 1);
    EXPECT_FALSE(ensemble.CanUndo());
}

TEST_F(EnsembleTest, AnUnsavedChangeKeepsTheEnsembleUnsavedUntilItIsMarkedSaved) {
    TEnsemble ensemble(&controller);
    TAudioIO::AttachNew(ensemble);
    ASSERT_TRUE(ensemble.IsSaved());
    // Counted from here, since making the ensemble may already have refreshed the title.
    const int titles = controller.titleUpdates;
    ensemble.SetUnsavedChange(true);
    EXPECT_FALSE(ensemble.IsSaved());
    EXPECT_EQ(controller.titleUpdates, titles + 1);
    ensemble.SetUnsavedChange(true); // unchanged: no refresh
    EXPECT_EQ(controller.titleUpdates, titles + 1);
    ensemble.MarkSaved();
    EXPECT_TRUE(ensemble.IsSaved());
    EXPECT_GT(controller.titleUpdates, titles + 1);
}

// --- Timer ---

class CountingDeck : public IDeckStatus {
public:
    CountingDeck(std::vector<std::string>* log, const char* name) : mLog(log), mName(name) {}
    // Both decks write to one log, so it shows their order as well as the number of refreshes.
    void RefreshStatus() override { mLog->push_back(mName); }

private:
    std::vector<std::string>* mLog;
    std::string mName;
};

TEST_F(EnsembleTest, TheTimerTickUpdatesProcessingOnRequestAndRefreshesTheDecksEveryThirdTick) {
    TEnsemble ensemble(&controller);
    TAudioIO::AttachNew(ensemble);
    EXPECT_TRUE(ensemble.IsTimerRunning());
    std::vector<std::string> log;
    ensemble.SetDecks(std::make_unique<CountingDeck>(&log, "recorder"),
                      std::make_unique<CountingDeck>(&log, "player"));
    TAudioIO* audio = TAudioIO::Of(ensemble);
    const int updates = audio->GetUpdateCount();

    // An event other than the timer's is answered with 0 and is not a tick: it neither updates
    // processing nor moves the deck counter.
    EXPECT_EQ(ensemble.handleEvent(1, nullptr), 0);
    EXPECT_EQ(audio->GetUpdateCount(), updates);
    EXPECT_EQ(ensemble.GetDeckRefreshCounter(), 0);

    // The request for an update. The next tick carries it out and sets it back to 0, so one
    // request gives one update.
    ensemble.SetModified(1);
    EXPECT_EQ(ensemble.handleEvent(TEnsemble::kTimerEvent, nullptr), 1);
    EXPECT_EQ(audio->GetUpdateCount(), updates + 1);
    EXPECT_EQ(ensemble.GetModified(), 0);
    EXPECT_TRUE(log.empty());
    ensemble.OnTimer();
    EXPECT_EQ(audio->GetUpdateCount(), updates + 1); // no new request
    EXPECT_TRUE(log.empty());
    // The third tick, counting the one that came through handleEvent: the recorder is refreshed,
    // then the player, and the counter starts again at 0.
    ensemble.OnTimer();
    EXPECT_EQ(log, (std::vector<std::string>{"recorder", "player"}));
    EXPECT_EQ(ensemble.GetDeckRefreshCounter(), 0);
    for (int i = 0; i < 3; ++i) {
        ensemble.OnTimer();
    }
    // Ticks four to six add one more refresh of each deck: 2 + 2 entries.
    EXPECT_EQ(log.size(), 4u);

    ensemble.StopTimer();
    EXPECT_FALSE(ensemble.IsTimerRunning());
}

TEST_F(EnsembleTest, TheTimerTickPassesOnThePanelUpdatesThatEventRoutinesRequest) {
    TEnsemble ensemble(&controller);
    TAudioIO::AttachNew(ensemble);
    TSModul* top = ensemble.mpTopModule;
    TSModul* envelope = AddChild(ensemble, top, 272, "Env");
    TSModul* other = AddChild(ensemble, top, 272, "Other");
    // The event routine works on the module's voice memory, so the memory must exist and have its
    // layout before the routine is called.
    envelope->AllocVoiceMemory();
    envelope->mpMem->SetVoiceLayout(ensemble.GetModuleHeap());
    // The routine of the envelope's attack input, as its source calls it on the audio thread.
    const EventRoutine attack = GetEventFkt(*envelope, 1, 227);
    ASSERT_NE(attack, nullptr);

    attack(envelope->mpMem, 0, 20.0f);
    EXPECT_EQ(envelope->TakePanelRefresh(), 2); // the curve changed
    // The request is kept per module: a neighbour of the same type has none.
    EXPECT_EQ(other->TakePanelRefresh(), 0);

    // A value other than the 20 before, so the curve changes again and there is a new request for
    // the tick to take.
    attack(envelope->mpMem, 0, 30.0f);
    ensemble.OnTimer();
    EXPECT_EQ(envelope->TakePanelRefresh(), 0); // the tick passed it on
}

TEST_F(EnsembleTest, ATickWithoutTopStructureDoesNothing) {
    TEnsemble ensemble;
    TAudioIO::AttachNew(ensemble); // no top structure of its own
    std::vector<std::string> log;
    ensemble.SetDecks(std::make_unique<CountingDeck>(&log, "recorder"), nullptr);
    ensemble.SetModified(1);
    for (int i = 0; i < 3; ++i) {
        // The tick reports true even though it has nothing to work on.
        EXPECT_TRUE(ensemble.OnTimer());
    }
    // The request is kept, not lost: the tick returns before it looks at the request or counts
    // towards the decks.
    EXPECT_EQ(ensemble.GetModified(), 1);
    EXPECT_EQ(ensemble.GetDeckRefreshCounter(), 0);
    EXPECT_EQ(TAudioIO::Of(ensemble)->GetUpdateCount(), 0);
    EXPECT_TRUE(log.empty());
    // This ensemble runs no timer; the three ticks above are direct calls.
    EXPECT_FALSE(ensemble.IsTimerRunning());
}

// --- Event loops ---

TEST_F(EnsembleTest, AnEventLoopIsReportedOnceWithThePathOfItsModule) {
    TEnsemble ensemble(&controller);
    TAudioIO::AttachNew(ensemble);
    TSModul* top = ensemble.mpTopModule;
    TSModul* synth = AddChild(ensemble, top, MT_Instrument, "Synth");
    TSModul* voice = AddChild(ensemble, synth, MT_Macro, "Voice");
    TSModul* osc = AddChild(ensemble, voice, MT_Adder, "Osc");
    TSModul* other = AddChild(ensemble, top, MT_Adder, "Other");

    // The path runs from the root down to the module, one indented name per line, and the type
    // name comes from the module table. The text must match letter for letter, spelling included.
    const std::string expected =
        std::string("Warning:\nEvent-Loop occured in Module:\n") +
        "    Ensemble\n    Synth\n    Voice\n    Osc\nType of Module: " + GetModDat(MT_Adder)->name +
        "\n\nShow this Module in Structure?";
    EXPECT_EQ(std::string(ensemble.EventLoopWarningText(osc).GetText()), expected);

    // Two loops before the tick: the one recorded last is reported.
    ensemble.RecordEventLoop(other);
    ensemble.RecordEventLoop(osc);
    // Queued before the tick, because the message is shown and answered inside OnTimer.
    tessorn::testing::answerNextMessage(QX::GP::kResultNo);
    ensemble.OnTimer();
    ASSERT_EQ(recordedMessages().size(), 1u);
    EXPECT_EQ(recordedMessages()[0].text, expected);
    EXPECT_EQ(recordedMessages()[0].buttons, QX::GP::kButtonsYesNo);
    EXPECT_TRUE(controller.shown.empty()); // No leaves the windows alone

    // A module already reported is not recorded again.
    ensemble.RecordEventLoop(osc);
    ensemble.OnTimer();
    EXPECT_EQ(recordedMessages().size(), 1u);

    // Yes shows the module.
    TSModul* third = AddChild(ensemble, voice, MT_Adder, "Third");
    ensemble.RecordEventLoop(third);
    tessorn::testing::answerNextMessage(QX::GP::kResultYes);
    ensemble.OnTimer();
    ASSERT_EQ(recordedMessages().size(), 2u);
    // Holds only third: the No given for osc added nothing.
    EXPECT_EQ(controller.shown, std::vector<TSModul*>{third});
}

TEST_F(EnsembleTest, AnEventLoopOfAModuleThatLeftTheEnsembleIsNotReported) {
    TEnsemble ensemble(&controller);
    TAudioIO::AttachNew(ensemble);
    TSModul* top = ensemble.mpTopModule;
    TSModul* loose = AddChild(ensemble, top, MT_Adder, "Loose");
    ensemble.RecordEventLoop(loose);
    // Taken out of the tree by someone who did not tell the ensemble: found missing at the tick.
    top->mppChild[--top->mNumChildren] = nullptr;
    ensemble.OnTimer();
    EXPECT_TRUE(recordedMessages().empty());
    EXPECT_EQ(ensemble.GetEventLoopModule(), nullptr);
    // ForgetModule drops the record at once.
    TSModul* kept = AddChild(ensemble, top, MT_Adder, "Kept");
    ensemble.RecordEventLoop(kept);
    // Called while the module is still in the tree, so the record goes because of this call and
    // not because a tick misses the module.
    ensemble.ForgetModule(kept);
    EXPECT_EQ(ensemble.GetEventLoopModule(), nullptr);
    // No longer in the tree, so the ensemble will not delete it; the test has to, and does so once
    // the record of it is gone.
    delete loose;
}

// --- Overload ---

TEST_F(EnsembleTest, OverloadsTakeVoicesFromTheReducibleInstrumentsInTurn) {
    TEnsemble ensemble(&controller);
    TAudioIO::AttachNew(ensemble);
    TSModul* top = ensemble.mpTopModule;
    auto instrument = [&](TSModul* parent, const char* name, int voices, bool reducible) {
        TSModul* m = AddChild(ensemble, parent, MT_Instrument, name);
        m->mpInstr->SetVoiceNumbers(voices, -1, -1);
        if (reducible) {
            m->mFlags2 |= TSModul::kF2AutoVoiceReduction;
        }
        return m;
    };
    TSModul* a = instrument(top, "A", 2, true);
    // Puts B one level down: the search for reducible instruments also goes into macros and meets
    // A, B, C in tree order.
    TSModul* macro = AddChild(ensemble, top, MT_Macro, "M");
    TSModul* b = instrument(macro, "B", 3, true);
    // Has the most voices but lacks the flag, so it is passed over in every turn.
    instrument(top, "Fixed", 8, false);
    TSModul* c = instrument(top, "C", 2, true);

    // Lets the test tell the two outcomes apart: audio still runs after each successful reduction
    // and is stopped when no voice can be taken.
    controller.audioRunning = true;
    std::vector<TSModul*> order;
    for (int i = 0; i < 4; ++i) {
        // One voice per call: A goes from 2 to 1, B from 3 to 2, C from 2 to 1, and the fourth
        // call takes B from 2 to 1.
        ensemble.ReduceVoicesAfterOverload();
        order.push_back(ensemble.GetLastVoiceReduced());
    }
    // A, B, C, then A is left with one voice and skipped: B again.
    EXPECT_EQ(order, (std::vector<TSModul*>{a, b, c, b}));
    EXPECT_EQ(a->mpInstr->mVoices, 1);
    EXPECT_EQ(b->mpInstr->mVoices, 1);
    EXPECT_EQ(c->mpInstr->mVoices, 1);
    EXPECT_TRUE(controller.audioRunning);
    EXPECT_TRUE(recordedMessages().empty());

    // The three reducible instruments are down to one voice each, so nothing is left to take: the
    // record is cleared, audio stops and a message appears.
    ensemble.ReduceVoicesAfterOverload();
    EXPECT_EQ(ensemble.GetLastVoiceReduced(), nullptr);
    EXPECT_FALSE(controller.audioRunning);
    ASSERT_EQ(recordedMessages().size(), 1u);
    // Finding the text at position 0 makes this a test of the beginning only; the rest of the
    // message may vary.
    EXPECT_EQ(recordedMessages()[0].text.rfind("Processor Overload!", 0), 0u);
}

// --- Morph glides ---

TEST_F(EnsembleTest, GlidesAdvanceOncePerTickAndEndExactlyOnTheirTargets) {
    TEnsemble ensemble(&controller);
    TAudioIO::AttachNew(ensemble);
    TSModul* top = ensemble.mpTopModule;
    TSModul* slow = AddChild(ensemble, top, MT_Instrument, "Slow");
    TSModul* fast = AddChild(ensemble, top, MT_Instrument, "Fast");
    TEnsCom* com = ensemble.GetEnsCom();
    slow->mpInstr->mMorphTarget = 1.0f;
    slow->mpInstr->mGlideStep = 1.0f / 400.0f; // one second at 400 ticks per second
    fast->mpInstr->mMorphTarget = 0.0f;
    fast->mpInstr->mMorphPosition = 1.0f;
    // Does not divide the way evenly: 1.0, 0.7, 0.4, 0.1, and the fourth tick would reach -0.2,
    // past the target.
    fast->mpInstr->mGlideStep = -0.3f;
    ASSERT_TRUE(com->AddGlidingInstrument(slow));
    ASSERT_TRUE(com->AddGlidingInstrument(fast));
    EXPECT_TRUE(com->AddGlidingInstrument(fast)); // listed once
    EXPECT_EQ(com->GetGlidingCount(), 2);

    for (int tick = 0; tick < 4; ++tick) {
        ensemble.UpdateMorphingInstruments();
    }
    // An exact comparison works because a glide that reaches or passes its target is set to the
    // target itself; it then leaves the list.
    EXPECT_EQ(fast->mpInstr->mMorphPosition, 0.0f);
    EXPECT_EQ(com->GetGlidingCount(), 1);
    EXPECT_EQ(com->GetGliding(0), slow);
    int ticks = 4;
    // The bound makes a glide that never ends fail the test and not hang it.
    while (com->GetGlidingCount() > 0 && ticks < 1000) {
        ensemble.UpdateMorphingInstruments();
        ++ticks;
    }
    EXPECT_EQ(slow->mpInstr->mMorphPosition, 1.0f);
    // The step 1/400 has no exact float value, so the rounded sum may arrive one tick before or
    // after the 400th.
    EXPECT_GE(ticks, 399);
    EXPECT_LE(ticks, 401);
}

TEST_F(EnsembleTest, TheGlidingListHoldsThirtyTwoModulesAndKeepsItsOrder) {
    TEnsemble ensemble;
    TAudioIO::AttachNew(ensemble);
    // A communication object of its own, apart from the one the ensemble provides, so its list
    // starts empty.
    TEnsCom com(&ensemble);
    std::vector<std::unique_ptr<TSModul>> modules;
    for (int i = 0; i < 33; ++i) {
        modules.push_back(std::make_unique<TSModul>(&ensemble, nullptr));
        // The first 32 are accepted (i from 0 to 31); the 33rd finds the list full and gets false.
        EXPECT_EQ(com.AddGlidingInstrument(modules.back().get()), i < 32);
    }
    EXPECT_EQ(com.GetGlidingCount(), 32);
    com.RemoveGlidingInstrument(modules[0].get());
    com.RemoveGlidingInstrument(modules[32].get()); // not listed
    EXPECT_EQ(com.GetGlidingCount(), 31);
    // The gap is closed in order: module 1 moves to place 0 and module 31 to place 30, and the
    // place after the last reads as null.
    EXPECT_EQ(com.GetGliding(0), modules[1].get());
    EXPECT_EQ(com.GetGliding(30), modules[31].get());
    EXPECT_EQ(com.GetGliding(31), nullptr);
    EXPECT_FALSE(com.IsGlidingBusy());
    com.ClearGliding();
    EXPECT_EQ(com.GetGlidingCount(), 0);
}

// --- Small services ---

TEST_F(EnsembleTest, SampleRateAndClipboard) {
    TEnsemble ensemble(&controller);
    TAudioIO::AttachNew(ensemble);
    TAudioIO* audio = TAudioIO::Of(ensemble);
    audio->SetControlRate(0);
    // A rate of 0 is not kept as it is: the controller uses 400 ticks per second.
    EXPECT_EQ(audio->GetControlRate(), 400);
    // Whole samples only: 44100 / 400 is 110.25 and counts as 110.
    EXPECT_EQ(audio->GetSamplesPerTick(), 44100 / 400);
    ensemble.SetSampleRate(96000, true);
    EXPECT_EQ(ensemble.GetSampleRate(), 96000);
    // A new sample rate changes the tick length at once: 96000 / 400 is 240 samples.
    EXPECT_EQ(audio->GetSamplesPerTick(), 96000 / 400);

    ensemble.ClearClipboard();
    EXPECT_FALSE(ensemble.IsClipboardFilled());
    EXPECT_EQ(ensemble.GetClipboard().getBlockSize(), TEnsemble::kClipboardBlock);
    EXPECT_EQ(ensemble.GetClipboard().getGrowStep(), TEnsemble::kClipboardBlock);
    ensemble.SetClipboardFilled(true);
    EXPECT_TRUE(ensemble.IsClipboardFilled());
    // Clearing leaves a clipboard ready for use with its block settings; destroying it gives up
    // the block, so the pointer is null.
    ensemble.DestroyClipboard();
    EXPECT_EQ(ensemble.GetClipboard().getBlock(), nullptr);

    // Start/Stop modules: at most 128, each once.
    std::vector<int> records(130);
    for (int& r : records) {
        // The addresses of plain ints serve as records, which works only as long as the list
        // compares pointers and never reads through them.
        audio->AddStartStopModule(reinterpret_cast<TModuleMem*>(&r));
    }
    audio->AddStartStopModule(reinterpret_cast<TModuleMem*>(&records[0]));
    EXPECT_EQ(audio->GetStartStopModules().size(), 128u);
    for (int& r : records) {
        // The two records that found no place are removed as well; removing one that is not listed
        // changes nothing.
        audio->RemoveStartStopModule(reinterpret_cast<TModuleMem*>(&r));
    }
    EXPECT_TRUE(audio->GetStartStopModules().empty());
}

} // namespace
