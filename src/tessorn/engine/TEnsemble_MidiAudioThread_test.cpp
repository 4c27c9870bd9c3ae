// The ensemble's MIDI dispatch as the audio thread runs it takes no memory: panel controls moved
// by their MIDI remote (Switch, Receive, Button, Fader with soft takeover, XY) and transport
// messages. What would allocate (a route change, the toolbox refresh) waits for the ensemble's
// timer, which then carries it out. The program links the audio thread's probe, which counts the
// allocations of the thread marked as the audio thread.
#include "AudioThreadProbe.h"
#include "EnsembleTestSupport_test.h"
#include "InstrMidiCommands.h"
#include "OfflineEngineHost.h"
#include "TAudioIO.h"
#include "TEnsemble.h"
#include "TInPort.h"
#include "TInstr.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "TTessorn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using tessorn::testing::AudioThreadCounts;
using tessorn::testing::AudioThreadScope;
using tessorn::testing::TakeAudioThreadCounts;

constexpr int32_t kNoteOff = 0;
constexpr int32_t kNoteOn = 1;
constexpr int32_t kController = 3;
constexpr int32_t kSystem = 7;
constexpr int32_t kSongPosition = 2;
constexpr int32_t kButtonGate = 2;
constexpr int32_t kButtonToggle = 3;

struct Message {
    int32_t kind;
    int32_t data1;
    int32_t data2;
};

// An ensemble with its engine and the controller of the program, an instrument made by the Insert
// menu, and the modules inserted into it the same way.
struct Rig {
    Rig() {
        controller.AttachEnsemble(&ensemble);
        TAudioIO::AttachNew(ensemble);
        instrModule = Insert(ensemble.mpTopModule, MT_Instrument);
        instr = instrModule != nullptr ? instrModule->mpInstr : nullptr;
    }
    ~Rig() {
        ensemble.GetUndoManager().Clear();
        ensemble.ReleasePendingObjects();
    }

    TSModul* Insert(TSModul* structure, int type) {
        const int before = structure->mNumChildren;
        controller.InsertModule(type, structure, 0);
        return structure->mNumChildren == before + 1 ? structure->mppChild[before] : nullptr;
    }
    TSModul* Insert(int type) { return Insert(instrModule, type); }
    void Dispatch(const Message& m) { ensemble.DispatchMidiEvent(0, m.kind, 0, m.data1, m.data2); }
    // The control takes the next controller (or note) as its remote, as MIDI learn gives it: the
    // control marked, learn switched on, the messages received, the timer's tick.
    void Learn(TSModul* control, const std::vector<Message>& messages) {
        control->mpSrcVar->mMidiLearn = true;
        ensemble.SetMidiLearn(true);
        for (const Message& m : messages)
            Dispatch(m);
        ensemble.OnTimer();
        control->mpSrcVar->mMidiLearn = false;
    }
    bool ToolboxRefreshed() const {
        return std::find(controller.calls.begin(), controller.calls.end(), "UpdateToolbox") !=
               controller.calls.end();
    }

    enstest::RecordingOf<TTessorn> controller;
    TEnsemble ensemble{&controller};
    TSModul* instrModule = nullptr;
    TInstr* instr = nullptr;
};

class MidiAudioThread : public enstest::PlatformSuite {
protected:
    // The failed assertions of the test so far.
    static int FailureCount() {
        const ::testing::TestResult* result =
            ::testing::UnitTest::GetInstance()->current_test_info()->result();
        int count = 0;
        for (int i = 0; i < result->total_part_count(); ++i)
            count += result->GetTestPartResult(i).failed() ? 1 : 0;
        return count;
    }
};

int32_t ControlPosition(const TSModul* control) {
    return control->mpSrcVar->ValueToMidi(control->mpSrcVar->mValue);
}

// The index of the one selected input of a Switch; -1 for none, -2 for more than one.
int SelectedInput(const TSModul* sw) {
    int selected = -1;
    for (int i = 0; i < sw->mNumInPorts; ++i)
        if (sw->mppInPort[i]->IsSelected()) selected = selected == -1 ? i : -2;
    return selected;
}

TEST_F(MidiAudioThread, RemoteControlsTakeNoMemoryAndRouteChangesFollowAtTheTimer) {
    // Learnt as controller 20 from two distant values (not incremental), or as note 60.
    const std::vector<Message> learnController = {{kController, 20, 10}, {kController, 20, 100}};
    const std::vector<Message> learnNote = {{kNoteOn, 60, 100}, {kNoteOff, 60, 0}};
    struct Case {
        const char* what;
        int type;
        std::vector<Message> learn;
        // Before the messages: the control's settings and starting position.
        std::function<void(Rig&, TSModul*)> prepare;
        std::vector<Message> messages;
        int32_t position; // where the control stands after the messages
        // What the timer changes: checked before its tick (false) and after it (true).
        std::function<void(Rig&, TSModul*, bool)> route;
    };
    const Case cases[] = {
        {"Switch",
         MT_Switch,
         learnController,
         [](Rig&, TSModul* sw) {
             while (sw->mNumInPorts < 4 && sw->AddPortBlock(sw->mNumInPorts, 1, sw->mNumOutPorts, 0) == 1) {
             }
             ASSERT_EQ(sw->mNumInPorts, 4);
             sw->SetControlStep(1, true, false);
             ASSERT_EQ(SelectedInput(sw), 3);
         },
         {{kController, 20, 0}, {kController, 20, 127}},
         4,
         [](Rig&, TSModul* sw, bool ticked) { EXPECT_EQ(SelectedInput(sw), ticked ? 0 : 3); }},
        {"Receive",
         MT_Receive,
         learnController,
         [](Rig& rig, TSModul* receive) {
             ASSERT_EQ(receive->mpSrcVar->GetNumEntries(), 2);
             receive->SetControlStep(1, true, false);
             ASSERT_STREQ(receive->mSendName.GetText(), rig.instr->GetSendByIndex(1)->mName.GetText());
         },
         {{kController, 20, 0}, {kController, 20, 127}},
         2,
         [](Rig& rig, TSModul* receive, bool ticked) {
             EXPECT_STREQ(receive->mSendName.GetText(),
                          rig.instr->GetSendByIndex(ticked ? 0 : 1)->mName.GetText());
         }},
        {"Button on a note",
         MT_Button,
         learnNote,
         [](Rig&, TSModul* button) { button->SetButtonMode(kButtonGate); },
         {{kNoteOn, 60, 90}, {kNoteOff, 60, 0}, {kNoteOn, 60, 90}},
         64,
         nullptr},
        {"toggling Button on a note",
         MT_Button,
         learnNote,
         [](Rig&, TSModul* button) { button->SetButtonMode(kButtonToggle); },
         {{kNoteOn, 60, 90}, {kNoteOff, 60, 0}, {kNoteOn, 60, 90}, {kNoteOff, 60, 0}, {kNoteOn, 60, 90}},
         64,
         nullptr},
        {"Fader with soft takeover",
         MT_Fader,
         learnController,
         [](Rig& rig, TSModul* fader) {
             rig.ensemble.GetUndoManager().Execute(std::make_unique<SetSoftTakeoverCmd>(fader, true));
             ASSERT_TRUE(fader->GetSoftTakeover());
             fader->SetControlStep(64, true, false);
         },
         // Below the fader nothing is taken; from where it crosses the fader's value, every value.
         {{kController, 20, 10}, {kController, 20, 30}, {kController, 20, 70}, {kController, 20, 90}},
         90,
         nullptr},
        {"Fader with soft takeover, not yet met",
         MT_Fader,
         learnController,
         [](Rig& rig, TSModul* fader) {
             rig.ensemble.GetUndoManager().Execute(std::make_unique<SetSoftTakeoverCmd>(fader, true));
             fader->SetControlStep(64, true, false);
         },
         {{kController, 20, 10}, {kController, 20, 30}},
         64,
         nullptr},
        {"XY", MT_XY, learnController, nullptr, {{kController, 20, 0}, {kController, 20, 127}}, 127, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        ASSERT_NE(rig.instr, nullptr);
        if (c.type == MT_Receive) {
            ASSERT_NE(rig.Insert(MT_Send), nullptr);
            ASSERT_NE(rig.Insert(MT_Send), nullptr);
        }
        TSModul* control = rig.Insert(c.type);
        ASSERT_NE(control, nullptr);
        rig.Learn(control, c.learn);
        if ((control->mFlags0 & TSModul::kF0Remote) == 0) {
            ADD_FAILURE() << "the learn assigned no remote";
            continue;
        }
        const int failures = FailureCount();
        if (c.prepare) c.prepare(rig, control);
        if (FailureCount() != failures) continue;
        rig.ensemble.OnTimer();
        TakeAudioThreadCounts();
        {
            AudioThreadScope audio;
            for (const Message& m : c.messages)
                rig.Dispatch(m);
        }
        EXPECT_EQ(TakeAudioThreadCounts(), AudioThreadCounts{});
        EXPECT_EQ(ControlPosition(control), c.position);
        if (c.route) c.route(rig, control, false);
        rig.ensemble.OnTimer();
        EXPECT_EQ(ControlPosition(control), c.position);
        if (c.route) c.route(rig, control, true);
    }
}

TEST_F(MidiAudioThread, ASwitchMovedByDeviceMidiInABlockChangesItsRouteAtTheTimer) {
    Rig rig;
    ASSERT_NE(rig.instr, nullptr);
    TSModul* sw = rig.Insert(MT_Switch);
    ASSERT_NE(sw, nullptr);
    while (sw->mNumInPorts < 3 && sw->AddPortBlock(sw->mNumInPorts, 1, sw->mNumOutPorts, 0) == 1) {
    }
    ASSERT_EQ(sw->mNumInPorts, 3);
    rig.Learn(sw, {{kController, 21, 10}, {kController, 21, 100}});
    sw->SetControlStep(1, true, false);
    rig.ensemble.OnTimer();
    ASSERT_EQ(SelectedInput(sw), 2);

    OfflineEngineHost host(*TAudioIO::Of(rig.ensemble));
    host.QueueMidi(10, 0xB0, 21, 127);
    host.Render(128, 64);
    EXPECT_EQ(ControlPosition(sw), 3) << "the position at once";
    EXPECT_EQ(SelectedInput(sw), 2) << "the route waits for the timer";
    rig.ensemble.OnTimer();
    EXPECT_EQ(SelectedInput(sw), 0);
}

TEST_F(MidiAudioThread, ATransportMessageLeavesTheToolboxToTheTimer) {
    Rig rig;
    TAudioIO* audio = TAudioIO::Of(rig.ensemble);
    audio->SetExternalSync(true);
    rig.controller.calls.clear();
    TakeAudioThreadCounts();
    {
        AudioThreadScope thread;
        rig.ensemble.DispatchMidiEvent(0, kSystem, kSongPosition, 0x10, 0x01); // 144 sixteenths
    }
    EXPECT_EQ(TakeAudioThreadCounts(), AudioThreadCounts{});
    EXPECT_EQ(audio->GetClockPosition(), 144.0f * 6.0f) << "the engine follows at once";
    EXPECT_FALSE(rig.ToolboxRefreshed());
    rig.ensemble.OnTimer();
    EXPECT_TRUE(rig.ToolboxRefreshed());
    // One refresh per message: the next tick has none left.
    rig.controller.calls.clear();
    rig.ensemble.OnTimer();
    EXPECT_FALSE(rig.ToolboxRefreshed());
    audio->SetExternalSync(false);
}

} // namespace
