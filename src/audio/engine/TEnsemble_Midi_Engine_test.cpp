// The ensemble's MIDI with its own engine: system messages and the clock, device MIDI rendered
// through the offline host, the player deck's note modes and the master gain.
#include "TEnsemble.h"

#include "EnsembleMidiTestSupport_test.h"
#include "OfflineEngineHost.h"
#include "TAudioIO.h"
#include "TInstr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using enstest::EnsembleMidiTest;
using enstest::gHeard;
using enstest::Heard;
using enstest::MidiTablesTest;

TEST_F(EnsembleMidiTest, SystemMessagesMoveTheClockOnlyWhenFollowingAnExternalClock) {
    TAudioIO::AttachNew(ensemble);
    TAudioIO* audio = TAudioIO::Of(ensemble);
    ensemble.DispatchMidiEvent(0, 7, 2, 0x10, 0x01); // song position 144 sixteenths
    EXPECT_EQ(audio->GetClockPosition(), 0.0f);
    ensemble.OnTimer();
    EXPECT_TRUE(controller.calls.empty());
    audio->SetExternalSync(true);
    ensemble.DispatchMidiEvent(0, 7, 2, 0x10, 0x01);
    EXPECT_EQ(audio->GetClockPosition(), 144.0f * 6.0f);
    ensemble.OnTimer(); // the toolbox shows the position at the timer's tick
    EXPECT_EQ(controller.calls, std::vector<std::string>{"UpdateToolbox"});
    // System messages do not count as received channel messages.
    EXPECT_FALSE(ensemble.TakeMidiReceived());
    audio->SetExternalSync(false);
}

TEST_F(EnsembleMidiTest, DeviceMidiReachesTheInstrumentAtItsFrameThroughTheEngine) {
    TAudioIO::AttachNew(ensemble);
    TInstr* q = Listener(1);
    OfflineEngineHost host(*TAudioIO::Of(ensemble));
    host.QueueMidi(100, 0x90, 60, 127);
    host.QueueMidi(300, 0x80, 60, 0);
    host.QueueMidi(300, 0x91, 62, 127); // channel 2: nobody listens
    host.Render(100, 64);
    EXPECT_TRUE(gHeard.empty());
    host.Render(200, 64);
    const std::vector<Heard> on = {{"on", 60, 1.0f}};
    EXPECT_EQ(gHeard, on);
    EXPECT_EQ(q->GetVoiceKey(0), 60);
    host.Render(100, 64);
    const std::vector<Heard> both = {{"on", 60, 1.0f}, {"off", 60, -0.0f}};
    EXPECT_EQ(gHeard, both);
    EXPECT_EQ(q->GetVoiceKey(0), -360);
    EXPECT_TRUE(q->TakeMidiActivity());
}

TEST_F(EnsembleMidiTest, NotesStartAndStopThePlayerDeckInItsOnNoteModes) {
    TAudioIO::AttachNew(ensemble);
    struct Case {
        const char* what;
        int32_t startMode, stopMode;
        bool fileReady, playingBefore;
        int32_t status, d1, d2;
        bool playingAfter, restart;
    };
    const Case cases[] = {
        {"note on, start on note", 2, 0, true, false, 0x90, 60, 100, true, true},
        {"note on restarts a running deck", 2, 0, true, true, 0x90, 60, 100, true, true},
        {"no file ready", 2, 0, false, false, 0x90, 60, 100, false, false},
        {"start with the clock", 1, 0, true, false, 0x90, 60, 100, false, false},
        {"note off, stop on note", 0, 2, true, true, 0x80, 60, 0, false, false},
        {"note on of velocity 0 stops", 2, 2, true, true, 0x90, 60, 0, false, false},
        {"note on of velocity 0 does not start", 2, 0, true, false, 0x90, 60, 0, false, false},
        {"stop with the clock", 0, 1, true, true, 0x80, 60, 0, true, false},
        {"outside the note range still", 0, 2, true, true, 0x80, 10, 0, false, false},
    };
    TInstr* q = Listener(1);
    q->SetNoteRangeLow(36);
    TAudioIO* audio = TAudioIO::Of(ensemble);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        audio->mPlayerStartMode = c.startMode;
        audio->mPlayerStopMode = c.stopMode;
        audio->SetPlayerFileReady(c.fileReady);
        if (c.playingBefore) {
            audio->SetPlayerFileReady(true);
            audio->PlayerNoteOn();
            audio->SetPlayerFileReady(c.fileReady);
        } else {
            audio->PlayerNoteOff();
        }
        audio->TakePlayerRestart();
        ensemble.DispatchMidiEvent(0, (c.status >> 4) - 8, c.status & 0x0F, c.d1, c.d2);
        EXPECT_EQ(audio->IsPlayerPlaying(), c.playingAfter);
        EXPECT_EQ(audio->TakePlayerRestart(), c.restart);
    }
    // Nobody listens on channel 2: the deck is not touched.
    audio->mPlayerStartMode = 2;
    audio->SetPlayerFileReady(true);
    audio->PlayerNoteOff();
    ensemble.DispatchMidiEvent(0, 1, 1, 60, 100);
    EXPECT_FALSE(audio->IsPlayerPlaying());
}

TEST_F(MidiTablesTest, TheLastMasterModuleLeavingResetsTheMasterLevelAndTheRootTune) {
    TAudioIO::AttachNew(ensemble);
    TInstr* root = ensemble.mpTopModule->mpInstr;
    TSModul* first = Add(454);
    TSModul* second = Add(454);
    instr->AddMidiInAssignment(first);
    instr->AddMidiInAssignment(second);
    ASSERT_EQ(root->GetListeners(TInstr::Listeners::Master).size(), 2u);
    root->SetMasterLevel(-12.0f);
    root->SetTune(3.0f, false);

    instr->RemovePanelElement(first->mpMem);
    EXPECT_EQ(root->GetMasterLevel(), -12.0f) << "one Master module is left";
    EXPECT_EQ(root->GetTune(), 3.0f);
    instr->RemovePanelElement(second->mpMem);
    EXPECT_EQ(root->GetMasterLevel(), 0.0f);
    EXPECT_EQ(TAudioIO::Of(ensemble)->GetMasterGain(), 1.0f);
    EXPECT_EQ(root->GetTune(), 0.0f);
}

} // namespace
