// The ensemble's MIDI with its own engine: system messages and the clock, device MIDI rendered
// through the offline host, the player deck's note modes and the master gain.
#include "TEnsemble.h"

#include "EnsembleMidiTestSupport_test.h"
#include "OfflineEngineHost.h"
#include "TAudioIO.h"
#include "TInstr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>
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
    EXPECT_FALSE(ensemble.TakeMidiActivity());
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

// An engine that counts the system messages offered to it (by type, the status's low nibble).
class SystemMessageCountingEngine : public TAudioIO {
public:
    using TAudioIO::TAudioIO;
    bool HandleMidiSystemMessage(int32_t type, int32_t data1, int32_t data2) override {
        ++offered[static_cast<std::size_t>(type & 15)];
        return TAudioIO::HandleMidiSystemMessage(type, data1, data2);
    }
    std::array<int, 16> offered{};
};

// Clock and transport from the device are taken by the engine once, whether it follows an external
// clock or not; a transport message it follows (not the clock) reaches the toolbox refresh at the
// ensemble timer's next tick, and none that it ignores does.
TEST_F(EnsembleMidiTest, DeviceSystemMessagesAreHandledOnceAndTransportRefreshesTheToolbox) {
    auto owned = std::make_unique<SystemMessageCountingEngine>(&ensemble);
    SystemMessageCountingEngine& engine = *owned;
    ensemble.SetEngine(std::move(owned));
    OfflineEngineHost host(engine);
    const struct Case {
        const char* what;
        std::uint8_t status, d1, d2;
        bool refreshes;
    } cases[] = {
        {"start", 0xFA, 0, 0, true},
        {"stop", 0xFC, 0, 0, true},
        {"continue", 0xFB, 0, 0, true},
        {"stop again", 0xFC, 0, 0, true},
        {"song position", 0xF2, 0x10, 0x01, true},
        {"clock", 0xF8, 0, 0, false},
    };
    std::int64_t block = 0; // the first frame of the next block
    for (const bool sync : {false, true}) {
        engine.SetExternalSync(sync);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (sync ? ", following" : ", not following"));
            engine.offered = {};
            controller.calls.clear();
            host.QueueMidi(block + 3, c.status, c.d1, c.d2);
            host.Render(64, 64);
            block += 64;
            EXPECT_EQ(engine.offered[c.status & 15], 1);
            EXPECT_EQ(std::count(engine.offered.begin(), engine.offered.end(), 0), 15);
            EXPECT_TRUE(controller.calls.empty()); // never from the audio thread
            ensemble.OnTimer();
            const std::vector<std::string> refreshed{"UpdateToolbox"};
            EXPECT_EQ(controller.calls, sync && c.refreshes ? refreshed : std::vector<std::string>{});
        }
    }
    EXPECT_FALSE(ensemble.TakeMidiActivity());
    engine.SetExternalSync(false);
}

// Each engine calls its own MIDI handler: a handler given to one engine leaves another engine's
// messages with its ensemble.
std::vector<std::pair<TEnsemble*, int32_t>> gHandled;
void RecordHandledMidi(TEnsemble* ensemble, int32_t, int32_t, int32_t, int32_t data1, int32_t) {
    gHandled.emplace_back(ensemble, data1);
}

TEST_F(EnsembleMidiTest, TwoEnginesDoNotShareAMidiHandler) {
    TAudioIO& listening = TAudioIO::AttachNew(ensemble);
    Listener(1);
    enstest::MidiController otherController;
    TEnsemble other{&otherController};
    TAudioIO& recording = TAudioIO::AttachNew(other);
    EXPECT_EQ(listening.GetMidiHandler(), &TEnsemble::MidiDispatchHook);
    recording.SetMidiHandler(&RecordHandledMidi);
    EXPECT_EQ(listening.GetMidiHandler(), &TEnsemble::MidiDispatchHook);
    gHandled.clear();
    OfflineEngineHost listeningHost(listening);
    OfflineEngineHost recordingHost(recording);
    listeningHost.QueueMidi(1, 0x90, 60, 127);
    recordingHost.QueueMidi(1, 0x90, 61, 127);
    listeningHost.Render(64, 64);
    recordingHost.Render(64, 64);
    EXPECT_EQ(gHeard, (std::vector<Heard>{{"on", 60, 1.0f}}));
    EXPECT_EQ(gHandled, (std::vector<std::pair<TEnsemble*, int32_t>>{{&other, 61}}));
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
