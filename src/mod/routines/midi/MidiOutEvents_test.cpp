// The MIDI Out modules as the dispatcher hands out their routines: the bytes that reach the
// application's MIDI output, the OSC reports and the messages an internally connected instrument
// receives. When TESSORN_MOD_RENDERS names a folder, the bytes of each case are written there
// (midi_out.txt) for testdata/check_midi_out.py, which decodes them with mido.
#include "EditTestSupport_test.h"
#include "EventDispatcher.h"
#include "EventForwarding.h"
#include "ModTestSupport_test.h"
#include "MidiOutEvents.h"
#include "PortBlockCommands.h"
#include "TConnect.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TOSCPortManager.h"
#include "TSrcVar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using edittest::EditStructure;

namespace {

class MidiRecorder : public modtest::RecordingObserver {
public:
    void SendMidiToBridge(const MidiOutMessage& m) override { sent.push_back(m); }
    std::vector<MidiOutMessage> sent;
};

struct OscMessage {
    std::string address;
    std::vector<float> values;
};

void RecordOsc(void* context, const OscPort&, const TStr& address, const float* values, int32_t count) {
    static_cast<std::vector<OscMessage>*>(context)->push_back(
        {address.GetText(), std::vector<float>(values, values + count)});
}

// The bytes of the sent messages: 3 for a channel message, 1 for a realtime byte (the song
// position: 3).
std::vector<int> Bytes(const std::vector<DocumentObserver::MidiOutMessage>& sent) {
    std::vector<int> bytes;
    for (const auto& m : sent) {
        bytes.push_back(m.status);
        if (m.status < 0xF8) {
            bytes.push_back(m.data1);
            if ((m.status & 0xF0) != 0xC0 && (m.status & 0xF0) != 0xD0) bytes.push_back(m.data2);
        }
    }
    return bytes;
}

// The bytes sent since the last call.
std::vector<int> TakeSent(MidiRecorder& recorder) {
    std::vector<int> bytes = Bytes(recorder.sent);
    recorder.sent.clear();
    return bytes;
}

// The bytes of one case for the mido check.
void DumpForMido(const std::string& name, const std::vector<int>& bytes) {
    const char* folder = std::getenv("TESSORN_MOD_RENDERS");
    if (folder == nullptr) return;
    std::filesystem::create_directories(folder);
    std::ofstream out(std::filesystem::path(folder) / "midi_out.txt", std::ios::app);
    out << name;
    for (int b : bytes)
        out << ' ' << b;
    out << '\n';
}

class MidiOutEvents : public ::testing::Test {
protected:
    void SetUp() override {
        s.ensemble.mpObserver = &recorder;
        s.ensemble.SetOutputPorts({0});
        instr->mMidiOutActive = 1;
        instr->SetSendChannel(3);
    }
    TSModul* Make(TSModul* parent, int type) {
        TSModul* module = s.Create(parent, type);
        module->mpMem->SetVoiceLayout(s.ensemble.GetModuleHeap());
        module->mFlags0 &= static_cast<uint8_t>(~(TSModul::kF0Inactive | TSModul::kF0InactiveCandidate));
        return module;
    }
    TSModul* MidiOut(int type, float min, float max) {
        TSModul* module = Make(instrument, type);
        module->SetRangeMin(min);
        module->SetRangeMax(max);
        return module;
    }
    // The event through the routine the monophonic dispatcher hands out for the id.
    static void Event(TSModul* module, int id, float value) {
        ChooseMonoEventRoutine(id)(module->mpMem, 0, value);
    }
    std::vector<int> TakeBytes() { return TakeSent(recorder); }

    MidiRecorder recorder;
    EditStructure s;
    TSModul* instrument = s.Create(MT_Instrument);
    TInstr* instr = instrument->mpInstr;
};

// Every module's conversion, on send channel 3 (status low nibble 2).
TEST_F(MidiOutEvents, EachModuleSendsItsMessage) {
    float pitch = 60.0f;
    const struct Case {
        const char* name;
        int type;
        int id;
        float min, max;
        std::vector<float> events;
        std::vector<int> bytes;
    } cases[] = {
        {"controller",
         MT_ControllerOut,
         123,
         0,
         1,
         {0.5f, 1.0f, 2.0f, -1.0f},
         {0xB2, 7, 64, 0xB2, 7, 127, 0xB2, 7, 127, 0xB2, 7, 0}},
        {"pitchbend",
         MT_PitchbendOut,
         126,
         -1,
         1,
         {0.0f, -1.0f, 1.0f},
         {0xE2, 0, 64, 0xE2, 0, 0, 0xE2, 127, 127}},
        {"program", MT_ProgChOut, 127, 0, 127, {126.6f, 200.0f, -5.0f}, {0xC2, 127, 0xC2, 127, 0xC2, 0}},
        {"chanpressure", MT_ChanATOut, 128, 0, 127, {63.4f}, {0xD2, 63}},
        {"selpolyat", MT_SelPolyATOut, 124, 0, 1, {0.5f}, {0xA2, 7, 64}},
        {"clock", MT_ClockOut, 349, 0, 1, {1.0f, 0.0f, -1.0f}, {0xF8}},
    };
    for (const Case& c : cases) {
        TSModul* module = MidiOut(c.type, c.min, c.max);
        module->SetNoteNr(7);
        if (c.type == MT_SongPositionOut) pitch = 96.0f;
        if (module->mpMem->mNumInputs > 0) module->mpMem->mppInputs[0] = &pitch;
        for (float v : c.events)
            Event(module, c.id, v);
        const std::vector<int> bytes = TakeBytes();
        EXPECT_EQ(bytes, c.bytes) << c.name;
        DumpForMido(c.name, bytes);
        // A range without width silences every module that maps a range (all but the clock).
        module->SetRangeMax(c.min);
        Event(module, c.id, 1.0f);
        if (!SendsWithoutRange(c.type)) {
            EXPECT_TRUE(TakeBytes().empty()) << c.name;
        }
        TakeBytes();
    }
}

// Taken out by undo, set meanwhile, put back by redo: the remade record sends the controller and
// range of now, and the MIDI Out switch set after it.
TEST_F(MidiOutEvents, ARemadeRecordSendsTheSettingsOfNow) {
    TSModul* controller = MidiOut(MT_ControllerOut, 0, 1);
    s.undo().Undo();
    ASSERT_EQ(controller->mpMem, nullptr);
    controller->SetNoteNr(9);
    controller->SetRangeMax(2.0f);
    s.undo().Redo();
    ASSERT_NE(controller->mpMem, nullptr);
    controller->mpMem->SetVoiceLayout(s.ensemble.GetModuleHeap());
    controller->mFlags0 &= static_cast<uint8_t>(~(TSModul::kF0Inactive | TSModul::kF0InactiveCandidate));
    Event(controller, 123, 1.0f);
    EXPECT_EQ(TakeBytes(), (std::vector<int>{0xB2, 9, 64}));
    controller->SetMidiCtrlOption(1);
    Event(controller, 123, 1.0f);
    EXPECT_TRUE(TakeBytes().empty());
}

TEST_F(MidiOutEvents, WhileTheEnsembleRestoresOnlyTheControllerSends) {
    TSModul* controller = MidiOut(MT_ControllerOut, 0, 1);
    controller->SetNoteNr(7);
    TSModul* program = MidiOut(MT_ProgChOut, 0, 127);
    s.ensemble.RaiseMorphSuspend();
    Event(controller, 123, 0.5f);
    Event(program, 127, 10.0f);
    s.ensemble.LowerMorphSuspend();
    EXPECT_EQ(TakeBytes(), (std::vector<int>{0xB2, 7, 64}));
    // "Disable Midi Out" keeps the Controller off the port.
    controller->SetMidiCtrlOption(1);
    Event(controller, 123, 0.5f);
    EXPECT_TRUE(TakeBytes().empty());
}

TEST_F(MidiOutEvents, OscTargetsAndASecondInstrumentReceiveTheMessages) {
    // OSC: the instrument module's targets get (kind, data, value) under the module's label.
    std::vector<OscMessage> osc;
    TOSCPortManager* ports = s.ensemble.GetOSCPortManager();
    ports->SetMessageSink(&RecordOsc, &osc);
    ports->SetAudioRunning(true);
    ports->GetPortList().update(TStr("peer"), OscPeerAddress{0x7F000001, 9000});
    instrument->mpSrcVar->mpOscTable = std::make_unique<TConnect>(instrument->mpSrcVar);
    instrument->mpSrcVar->mpOscTable->Add(ports->GetPortList().find(TStr("peer")));

    // The receiver: an instrument whose MIDI controller module hears controller 7.
    TSModul* other = s.Create(MT_Instrument);
    TSModul* heard = Make(other, 57);
    heard->SetNoteNr(7);
    TSrcVar::AddConnection(instrument->mpSrcVar, other->mpSrcVar, false);

    instr->mMidiOutActive = 0; // OSC and the internal delivery still happen
    TSModul* controller = MidiOut(MT_ControllerOut, 0, 1);
    controller->SetNoteNr(7);
    const float values[] = {0.5f, 2.0f, -1.0f};
    const float expected[] = {0.5f, 1.0f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        Event(controller, 123, values[i]);
        EXPECT_NEAR(*heard->mpMem->OutputValue(0, 0), expected[i], 1e-2f) << values[i];
    }
    EXPECT_TRUE(TakeBytes().empty());
    ASSERT_EQ(osc.size(), 3u);
    EXPECT_EQ(osc[1].address, "/" + std::string(instrument->mName.GetText()));
    EXPECT_EQ(osc[1].values, (std::vector<float>{3.0f, 7.0f, 1.0f}));
    // Realtime messages are not reported over OSC.
    Event(MidiOut(MT_ClockOut, 0, 1), 349, 1.0f);
    EXPECT_EQ(osc.size(), 3u);
    ports->SetMessageSink(nullptr, nullptr);
}

// Two instruments that feed each other's MIDI input: the circle ends at the depth limit and is
// reported once.
int gRounds = 0;
// The record of the table entry is the answering instrument's own MIDI Out Controller.
void AnswerWithController(TModuleMem* mem, int32_t, float value, int32_t, int32_t) {
    ++gRounds;
    ChooseMonoEventRoutine(123)(mem, 0, value);
}

TEST_F(MidiOutEvents, AnInternalCircleIsCutAndReportedOnce) {
    TSModul* other = s.Create(MT_Instrument);
    TSrcVar::AddConnection(instrument->mpSrcVar, other->mpSrcVar, false);
    TSrcVar::AddConnection(other->mpSrcVar, instrument->mpSrcVar, false);
    instr->mMidiOutActive = 0;
    TSModul* mine = MidiOut(MT_ControllerOut, 0, 1);
    TSModul* theirs = Make(other, MT_ControllerOut);
    theirs->SetRangeMax(1.0f);
    // What an instrument hears on a controller, its own Controller module sends on.
    instr->GetMidiTables().Add(TMidiInTables::Controller, {mine->mpMem, &AnswerWithController, false}, false);
    other->mpInstr->GetMidiTables().Add(TMidiInTables::Controller,
                                        {theirs->mpMem, &AnswerWithController, false}, false);
    gRounds = 0;
    Event(mine, 123, 0.5f);
    EXPECT_GT(gRounds, 10);
    EXPECT_LE(gRounds, 2 * kMaxEventDepth);
    TSModul* reported = s.ensemble.GetEventLoopModule();
    EXPECT_TRUE(reported == mine || reported == theirs);
    // Reported once: a second circle records nothing new.
    const int first = gRounds;
    Event(mine, 123, 0.5f);
    EXPECT_EQ(gRounds, 2 * first);
    EXPECT_EQ(s.ensemble.GetEventLoopModule(), reported);
}

// ---------------------------------------------------------------------------------------------
// The modules as the program builds them: made by the creation command, fed by MIDI In modules
// through the wire commands and bound to their routines by the processing update. The sources send
// as they do when MIDI arrives.

constexpr int kVoice = 2; // the voice the sources send on in a polyphonic structure

// A structure of `voices` voices whose instrument sends on channel 3 to port 0, its MIDI recorded.
struct Wired {
    explicit Wired(int voices) : s(voices) {
        s.ensemble.mpObserver = &recorder;
        s.ensemble.SetOutputPorts({0});
        instr = s.top->mpInstr;
        instr->mMidiOutActive = 1;
        instr->SetSendChannel(3);
    }
    // A module of the type with the input range and a source on each input: a Note Pitch (one
    // value per voice) in a polyphonic structure, a Controller in a one-voice one. What the
    // structure sent while it was set up is dropped.
    TSModul* Add(int type, float min, float max, TSModul* parent = nullptr) {
        TSModul* module = s.Create(parent != nullptr ? parent : s.top.get(), type);
        module->SetRangeMin(min);
        module->SetRangeMax(max);
        Feed(module);
        return module;
    }
    // The module runs whether or not it is reached from an output, as the routing tests' consumers.
    void Feed(TSModul* module) {
        module->SetAlwaysActive(1);
        sources.clear();
        for (int i = 0; i < module->mNumInPorts; ++i) {
            sources.push_back(s.Create(module->mpParent, Poly() ? MT_NotePitch : MT_Controller));
            s.Wire(sources.back(), 0, module, i);
        }
        s.Process();
        recorder.sent.clear();
    }
    bool Poly() const { return instr->mVoices > 1; }
    // Source `input` sends the value.
    void Send(int input, float value) {
        TModuleMem* source = sources.at(static_cast<std::size_t>(input))->mpMem;
        if (Poly())
            source->SendFromVoice(0, 0, kVoice, value);
        else
            source->SetOutputAndSend(0, value, 0);
    }
    std::vector<int> TakeBytes() { return TakeSent(recorder); }

    MidiRecorder recorder;
    EditStructure s;
    TInstr* instr = nullptr;
    std::vector<TSModul*> sources;
};

struct Step {
    int input;
    float value;
};

// Each module's messages on send channel 3 (status low nibble 2), in a polyphonic structure and a
// one-voice one where the module serves both.
TEST(MidiOutWired, ModulesSendWhatTheirWiredSourcesSend) {
    const struct Case {
        const char* name;
        int type;
        float min, max;
        std::vector<int> voices;
        std::vector<Step> script;
        std::vector<int> bytes;
    } cases[] = {
        // "P" 60, then "G" 1.0, 0.5 (velocity 64) and 0.0 (note off).
        {"note",
         MT_NoteOut,
         0,
         127,
         {4, 1},
         {{0, 60.0f}, {1, 1.0f}, {1, 0.5f}, {1, 0.0f}},
         {0x92, 60, 127, 0x92, 60, 64, 0x92, 60, 0}},
        // "P" 0.5 of 0 .. 1 is note 64; "AT" 0.5 and 2.0.
        {"polyat",
         MT_PolyATOut,
         0,
         1,
         {4, 1},
         {{0, 0.5f}, {1, 0.5f}, {1, 2.0f}},
         {0xA2, 64, 64, 0xA2, 64, 127}},
        // "G" 1.0: continue; "Rst", then "G": start; "G" again: continue; "G" 0.0: stop.
        {"startstop",
         MT_StartStopOut,
         0,
         1,
         {1},
         {{0, 1.0f}, {1, 1.0f}, {0, 1.0f}, {0, 1.0f}, {0, 0.0f}},
         {0xFB, 0xFA, 0xFB, 0xFC}},
        // "Pos" 960 clocks of 1/96 notes (160 sixteenths), a positive "Trig" sends it, 0.0 not.
        {"songpos", MT_SongPositionOut, 0, 1, {1}, {{0, 960.0f}, {1, 1.0f}, {1, 0.0f}}, {0xF2, 32, 1}},
        {"clockwired", MT_ClockOut, 0, 1, {1}, {{0, 1.0f}, {0, 0.0f}}, {0xF8}},
        {"controllerwired", MT_ControllerOut, 0, 1, {1}, {{0, 0.5f}}, {0xB2, 0, 64}},
    };
    for (const Case& c : cases)
        for (int voices : c.voices) {
            const std::string what = std::string(c.name) + ", " + std::to_string(voices) + " voices";
            Wired w(voices);
            TSModul* module = w.Add(c.type, c.min, c.max);
            ASSERT_EQ(module->mpMem->mNumVoices, voices) << what;
            for (const Step& step : c.script)
                w.Send(step.input, step.value);
            const std::vector<int> bytes = w.TakeBytes();
            EXPECT_EQ(bytes, c.bytes) << what;
            if (voices == c.voices.front()) DumpForMido(c.name, bytes);
        }
}

// The settings modules set their instrument through wired inputs; an input left unconnected is not
// called with 0.0 when the structure is built, so the instrument keeps that setting.
TEST(MidiOutWired, SettingsModulesSetTheirInstrument) {
    Wired w(1);
    w.instr->SetReceiveChannel(5);
    w.instr->SetUnisonSpread(0.25f);
    TSModul* channel = w.s.Create(MT_MidiChannel);
    TSModul* source = w.s.Create(MT_Controller);
    w.s.Wire(source, 0, channel, 1); // "OCh"
    TSModul* tuning = w.s.Create(MT_Tuning);
    TSModul* tune = w.s.Create(MT_Controller);
    w.s.Wire(tune, 0, tuning, 0); // "Tun"
    TSModul* range = w.s.Create(MT_NoteRange);
    TSModul* low = w.s.Create(MT_Controller);
    w.s.Wire(low, 0, range, 1); // "Lwr"
    for (TSModul* module : {channel, tuning, range})
        module->SetAlwaysActive(1);
    w.s.Process();
    EXPECT_EQ(w.instr->GetReceiveChannel(), 4);
    EXPECT_EQ(w.instr->mUnisonSpread, 0.25f);
    const struct {
        TSModul* source;
        float value;
        int32_t TInstr::*field;
        int32_t expected;
    } cases[] = {
        {source, 3.7f, &TInstr::mSendChannel, 2}, // channel 3, stored 0 .. 15
        {source, 20.0f, &TInstr::mSendChannel, 15},
        {low, 12.9f, &TInstr::mNoteRangeLow, 12},
    };
    for (const auto& c : cases) {
        c.source->mpMem->SetOutputAndSend(0, c.value, 0);
        EXPECT_EQ(w.instr->*c.field, c.expected) << c.value;
    }
    tune->mpMem->SetOutputAndSend(0, 0.5f, 0);
    EXPECT_EQ(w.instr->GetTune(), 0.5f);
}

// An OSC Send of three inputs sends the values of all three once, when its first input gets an
// event; events at the others only store theirs.
TEST(MidiOutWired, AnOscSendOfThreeInputsSendsThreeValuesOnce) {
    Wired w(1);
    TSModul* osc = w.s.Create(MT_OscSend);
    while (osc->mNumInPorts < 3) {
        const int before = osc->mNumInPorts;
        w.s.undo().Execute(std::make_unique<PortBlockCreateCommand>(osc, before, 1, 0, 0));
        ASSERT_GT(osc->mNumInPorts, before);
    }
    w.Feed(osc);
    ASSERT_EQ(osc->mpMem->mNumOut, 3);

    std::vector<OscMessage> sent;
    TOSCPortManager* ports = w.s.ensemble.GetOSCPortManager();
    ports->SetMessageSink(&RecordOsc, &sent);
    ports->SetAudioRunning(true);
    ports->GetPortList().update(TStr("peer"), OscPeerAddress{0x7F000001, 9000});
    osc->mpSrcVar->mpOscTable = std::make_unique<TConnect>(osc->mpSrcVar);
    osc->mpSrcVar->mpOscTable->Add(ports->GetPortList().find(TStr("peer")));

    w.Send(1, 2.0f);
    w.Send(2, 3.0f);
    EXPECT_TRUE(sent.empty());
    w.Send(0, 1.0f);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].address, "/" + std::string(osc->mName.GetText()));
    EXPECT_EQ(sent[0].values, (std::vector<float>{1.0f, 2.0f, 3.0f}));
    ports->SetMessageSink(nullptr, nullptr);
}

// A polyphonic Note Pitch/Gate reaches an instrument that listens to its instrument's MIDI output
// as a listening module's event: the note on and off open and close that instrument's Gate.
TEST(MidiOutWired, AListeningInstrumentTakesThePolyphonicNotes) {
    Wired w(4);
    // The sender: an instrument of four voices whose own value source has followers.
    TSModul* sender = w.s.Create(MT_Instrument);
    sender->mpInstr->mVoices = 4;
    TSModul* other = w.s.Create(MT_Instrument);
    other->mpInstr->mVoices = 1;
    TSModul* gate = w.s.Create(other, MT_Gate);
    gate->SetAlwaysActive(1);
    TSrcVar::AddConnection(sender->mpSrcVar, other->mpSrcVar, false);
    TSModul* note = w.Add(MT_NoteOut, 0, 127, sender);
    ASSERT_EQ(note->mpMem->mNumVoices, 4);
    ASSERT_EQ(gate->mpMem->mNumVoices, 1);
    ASSERT_NE(gate->mpMem->OutputValue(0), nullptr);
    w.Send(0, 60.0f);
    w.Send(1, 0.5f);
    EXPECT_EQ(*gate->mpMem->OutputValue(0), 0.5f);
    w.Send(1, 0.0f);
    EXPECT_EQ(*gate->mpMem->OutputValue(0), 0.0f);

    // The event's value is limited to 0 .. 1 (NaN: 0) and its number to a data byte.
    const struct {
        float value;
        float gate;
    } cases[] = {{2.0f, 1.0f}, {0.25f, 0.25f}, {-1.0f, 0.0f}, {0.75f, 0.75f}, {NAN, 0.0f}};
    for (const auto& c : cases) {
        other->ApplySnapshotEvent(1, 60 + 128, c.value);
        EXPECT_EQ(*gate->mpMem->OutputValue(0), c.gate) << c.value;
    }
}

} // namespace
