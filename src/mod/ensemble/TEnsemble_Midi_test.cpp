/*
 * Checks MIDI leaving and entering an ensemble. The EnsembleMidiTest cases send through the
 * ensemble and read the messages that the controller recorded, or feed it qwerty keys and channel
 * messages and read what the listening instruments put into gHeard; both records accumulate, so
 * the cases clear them between steps. The MidiTablesTest cases work on one instrument and look at
 * its input tables, its listener lists and its learn state. Learning runs in two stages there:
 * DispatchMidiEvent picks the control, and the assignment appears only after OnTimer.
 */
#include "TEnsemble.h"

#include "EnsembleMidiTestSupport_test.h"
#include "EnsembleTestSupport_test.h"
#include "MessageRecorder.h"
#include "MidiRoutines.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TSrcVar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using enstest::AddChild;
using enstest::EnsembleMidiTest;
using enstest::gHeard;
using enstest::Heard;
using enstest::MidiTablesTest;

// A sixteenth is 6 MIDI clocks, and the position goes out as two 7-bit halves, the low one first.
// 768 clocks give 128 sixteenths, which is 1 * 128 + 0, so the low byte is 0 and the high byte 1.
// The largest position is 16383, 0x7F in both halves.
TEST_F(EnsembleMidiTest, SongPositionBytesAreSeventhBitHalvesOfTheSixteenths) {
    struct Case {
        float clocks;
        int low;
        int high;
    };
    const Case cases[] = {
        {768.0f, 0x00, 0x01}, // 128 sixteenths
        {0.0f, 0x00, 0x00},
        {6.0f, 0x01, 0x00},
        {6.0f * 16383.0f, 0x7F, 0x7F}, // the last position MIDI can name
        {6.0f * 16384.0f, 0x7F, 0x7F}, // past it: held at the last one, never a byte above 0x7F
        {1.0e9f, 0x7F, 0x7F},
        {std::numeric_limits<float>::infinity(), 0x7F, 0x7F},
        {-6.0f, 0x00, 0x00},
        {std::numeric_limits<float>::quiet_NaN(), 0x00, 0x00},
    };
    // Infinity is held at the last position, while negative and NaN clocks give position 0, so
    // each input still yields exactly one valid message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clocks);
        controller.sent.clear();
        ensemble.SendSongPosition(3, c.clocks);
        ASSERT_EQ(controller.sent.size(), 1u);
        EXPECT_EQ(controller.sent[0].status, 0xF2);
        EXPECT_EQ(controller.sent[0].data1, c.low);
        EXPECT_EQ(controller.sent[0].data2, c.high);
        EXPECT_EQ(controller.sent[0].port, 3);
    }
}

// Port -1 stands for every listed port. The messages go out in ascending port order, 2 before 5,
// although the list was given as 5, 2.
TEST_F(EnsembleMidiTest, OutputGoesToOnePortOrEveryListedPort) {
    ensemble.SetOutputPorts({5, 2});
    // Channel 17 is 0x11; its low nibble 1 joined to the controller status 0xB0 gives 0xB1.
    ensemble.SendController(-1, 17, 7, 100);
    ASSERT_EQ(controller.sent.size(), 2u);
    EXPECT_EQ(controller.sent[0].port, 2);
    EXPECT_EQ(controller.sent[1].port, 5);
    EXPECT_EQ(controller.sent[0].status, 0xB1); // the channel keeps its low nibble
    EXPECT_EQ(controller.sent[0].data1, 7);
    EXPECT_EQ(controller.sent[0].data2, 100);
    controller.sent.clear();
    // -2 is neither a port nor the "every port" value, so nothing is sent although two ports are
    // still listed.
    ensemble.SendNoteOn(-2, 0, 60, 1);
    EXPECT_TRUE(controller.sent.empty());
}

// The lower key row starts at note 48 with Z and the upper one at 60 with Q, and they overlap:
// comma and Q both give 60, L and 2 both give 61. Shift moves a key up by 24 (Z becomes 72), shift
// with ctrl moves it down by 24 (Z becomes 24), and ctrl alone makes it no note key.
TEST_F(EnsembleMidiTest, TheQwertyLayoutPlaysTheNotes) {
    Listener(1);
    struct Key {
        int code;
        bool shift;
        bool ctrl;
        int note; // -1: not a note key
    };
    const Key keys[] = {
        {'Z', false, false, 48}, {'S', false, false, 49}, {'M', false, false, 59}, {',', false, false, 60},
        {'Q', false, false, 60}, {'2', false, false, 61}, {'L', false, false, 61}, {'.', false, false, 62},
        {';', false, false, 63}, {'/', false, false, 64}, {'E', false, false, 64}, {'P', false, false, 76},
        {'[', false, false, 77}, {'=', false, false, 78}, {']', false, false, 79}, {'Z', true, false, 72},
        {'Z', true, true, 24},   {'Z', false, true, -1},  {'A', false, false, -1}, {'1', false, false, -1},
    };
    for (const Key& k : keys) {
        SCOPED_TRACE(std::string(1, static_cast<char>(k.code)) + (k.shift ? " shift" : "") +
                     (k.ctrl ? " ctrl" : ""));
        gHeard.clear();
        const TEnsemble::QwertyKey key{k.code, k.shift, k.ctrl, false};
        // The return value tells whether the key was taken as a note, and it must agree for press
        // and release.
        EXPECT_EQ(ensemble.HandleQwertyKey(key, true), k.note >= 0);
        EXPECT_EQ(ensemble.HandleQwertyKey(key, false), k.note >= 0);
        if (k.note >= 0) {
            // A press sounds with velocity 80 of 127. A release arrives as -0.5, the same value
            // that a note-on with velocity 0 produces in the channel message test.
            const std::vector<Heard> expected = {{"on", k.note, 80.0f / 127.0f}, {"off", k.note, -0.5f}};
            EXPECT_EQ(gHeard, expected);
        } else {
            EXPECT_TRUE(gHeard.empty());
        }
    }
    // Channel 0 switches the qwerty keyboard off: even Z, which played note 48 above, is no longer
    // taken.
    ensemble.SetQwertyMidiChannel(0);
    EXPECT_FALSE(ensemble.HandleQwertyKey({'Z', false, false, false}, true));
}

// Channel 17 lies past the 16 MIDI channels and means all of them. With one listener on each
// channel a single key gives 16 note-ons, while channel 3 reaches one listener only.
TEST_F(EnsembleMidiTest, QwertyChannelSeventeenPlaysOnEveryChannel) {
    for (int32_t channel = 1; channel <= 16; ++channel) {
        Listener(channel);
    }
    ensemble.SetQwertyMidiChannel(17);
    EXPECT_TRUE(ensemble.HandleQwertyKey({'Z', false, false, false}, true));
    EXPECT_EQ(gHeard.size(), 16u);
    ensemble.SetQwertyMidiChannel(3);
    gHeard.clear();
    ensemble.PlayQwertyNote(60, 100);
    EXPECT_EQ(gHeard.size(), 1u);
}

TEST_F(EnsembleMidiTest, ChannelMessagesReachTheListenersAsTheInstrumentSettingsSay) {
    // Listener counts channels from 1 and DispatchMidiEvent from 0, so this instrument hears the
    // events dispatched with channel 0.
    TInstr* q = Listener(1);
    // One message and the instrument settings it meets. The kind is 0 for note-off, 1 for note-on,
    // 2 for poly pressure and 3 for a controller; data values arrive divided by 127, and a
    // note-off arrives as a negative value.
    struct Step {
        const char* name;
        int32_t shift, low, high;
        int32_t kind, d1, d2;
        std::vector<Heard> heard; // of the kinds "on", "off", "pp", "cc"; voice-offs of a reset excepted
    };
    // The shift is added before the clamp: 120 + 12 = 132 is held at 127, and 5 - 12 = -7 is held
    // at 0. The range 36 to 96 blocks the note-on for key 20 but lets its poly pressure through.
    const std::vector<Step> steps = {
        {"note on", 0, 0, 127, 1, 60, 127, {{"on", 60, 1.0f}}},
        {"note on with velocity 0 is a note off", 0, 0, 127, 1, 60, 0, {{"off", 60, -0.5f}}},
        {"note off", 0, 0, 127, 0, 60, 127, {{"off", 60, -1.0f}}},
        {"note shift +12 clamps at 127", 12, 0, 127, 1, 120, 64, {{"on", 127, 64.0f / 127.0f}}},
        {"note shift -12 clamps at 0", -12, 0, 127, 1, 5, 64, {{"on", 0, 64.0f / 127.0f}}},
        {"outside the note range: not played", 0, 36, 96, 1, 20, 64, {}},
        {"poly pressure ignores the note range", 0, 36, 96, 2, 20, 127, {{"pp", 20, 1.0f}}},
        {"controllers go to the receivers", 0, 0, 127, 3, 7, 127, {{"cc", 7, 1.0f}}},
        {"bank select goes on to the receivers", 0, 0, 127, 3, 32, 3, {{"cc", 32, 3.0f / 127.0f}}},
        {"all notes off is not passed on", 0, 0, 127, 3, 123, 0, {}},
        {"another channel is not heard", 0, 0, 127, 1, 60, 64, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // The same instrument serves all the steps, so notes left by the step before are ended
        // first.
        q->AllNotesOff(false);
        // Every step plays on a held key 60 (shift and range as the step says).
        q->NoteOn(60, 1.0f);
        q->SetNoteShift(s.shift);
        q->SetNoteRangeLow(s.low);
        q->SetNoteRangeHigh(s.high);
        // Cleared only after the setup, because AllNotesOff and NoteOn above can be heard as well
        // and would be counted with the step's own message.
        gHeard.clear();
        // The step is picked by its name, so renaming it in the table would send it to channel 0,
        // where the instrument does hear it.
        const int32_t channel = std::string(s.name) == "another channel is not heard" ? 1 : 0;
        ensemble.DispatchMidiEvent(0, s.kind, channel, s.d1, s.d2);
        if (s.kind == 3 && s.d1 == 123) {
            // The reset's voice-offs reach the note-off table; the controller reaches nobody.
            std::erase_if(gHeard, [](const Heard& h) { return h.what == "off"; });
        }
        EXPECT_EQ(gHeard, s.heard);
    }
    // Taking the activity also resets it: the first call reports the messages of the loop, the
    // second finds nothing new.
    EXPECT_TRUE(ensemble.TakeMidiActivity());
    EXPECT_FALSE(ensemble.TakeMidiActivity());
}

// Follows one voice through the hold pedal. The note-off for key 60 comes while controller 64 is
// down, so voice 0 keeps key 60 until the pedal goes up, and only then shows the released value
// -360.
TEST_F(EnsembleMidiTest, AllNotesOffAndPedalsActOnTheVoices) {
    TInstr* q = Listener(1);
    ensemble.DispatchMidiEvent(0, 1, 0, 60, 100);
    ensemble.DispatchMidiEvent(0, 3, 0, 64, 127); // hold pedal down
    ensemble.DispatchMidiEvent(0, 0, 0, 60, 0);
    EXPECT_EQ(q->GetVoiceKey(0), 60);
    ensemble.DispatchMidiEvent(0, 3, 0, 64, 0); // up
    EXPECT_EQ(q->GetVoiceKey(0), -360);

    ensemble.DispatchMidiEvent(0, 1, 0, 62, 100);
    gHeard.clear();
    ensemble.DispatchMidiEvent(0, 3, 0, 123, 0);
    EXPECT_EQ(gHeard.size(), 4u); // voice-off to each of the 4 voices
    // The reset leaves -300 in all the voices, including the one that held key 62; this differs
    // from the -360 that the released key 60 left above.
    for (int32_t v = 0; v < 4; ++v) {
        EXPECT_EQ(q->GetVoiceKey(v), -300);
    }
}

// The first number is the newer value and the second the one before it. In these cases a repeated
// value counts as incremental, and so do new values from 62 to 66 whatever came before, such as 66
// after 10. Farther from 64 the earlier value decides.
TEST_F(EnsembleMidiTest, ControllerLearnTellsIncrementsFromTwoSuccessiveValues) {
    struct Case {
        int v, p;
        bool incremental;
    };
    // The pairs mark the limits on both sides of 64: 67 is accepted after 62 but not after 61, and
    // its mirror 61 after 66 but not after 67. Likewise 30 passes after 60 but not after 59, and
    // 70 after 68 but not after 69.
    const Case cases[] = {
        {65, 63, true}, {127, 0, false}, {0, 127, false}, {40, 40, true},  {30, 60, true},  {30, 59, false},
        {70, 68, true}, {70, 69, false}, {66, 10, true},  {67, 62, true},  {67, 61, false}, {64, 10, true},
        {64, 62, true}, {62, 100, true}, {61, 66, true},  {61, 67, false}, {61, 64, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.v) + " after " + std::to_string(c.p));
        EXPECT_EQ(TEnsemble::IsIncrementalController(c.v, c.p), c.incremental);
    }
}

// --- MIDI input tables and learn ---

TEST_F(MidiTablesTest, AFullTableRefusesTheEntryAndWarnsOnceUntilAnEntryLeaves) {
    // A module of type 52 takes one entry in the note-on table and one in the note-off table. With
    // 129 of them both tables pass their 128 entries by one, and the last module is the one
    // refused.
    std::vector<TSModul*> gates;
    for (int i = 0; i < 129; ++i) {
        gates.push_back(Add(52));
        instr->AddMidiInAssignment(gates.back());
    }
    EXPECT_EQ(Count(TMidiInTables::NoteOn), 128);
    EXPECT_EQ(Count(TMidiInTables::NoteOff), 128);
    EXPECT_FALSE(Listed(TMidiInTables::NoteOn, gates.back()));
    // One message per full table (note-on and note-off), not one per refused module.
    TSModul* extra = Add(52);
    instr->AddMidiInAssignment(extra);
    // A reference to the live record, so the size checked at the end includes the messages shown
    // after this point.
    const auto& shown = tessorn::testing::recordedMessages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "There are more then 128 MIDI-In modules in this instrument active.\n"
                             "Please reduce the number of MIDI-Ins and restart the audio-engine !");
    // Removing one module frees a place in both tables and arms the warning again. The next module
    // fills that place silently, and the one after it is refused by both tables, which makes 2 + 2
    // = 4 messages.
    instr->RemovePanelElement(gates[0]->mpMem);
    instr->AddMidiInAssignment(Add(52));
    instr->AddMidiInAssignment(Add(52));
    EXPECT_EQ(shown.size(), 4u);
}

TEST_F(MidiTablesTest, NotePitchGoesFirstAndAFaderWithNoteRemoteIsInBothNoteTables) {
    for (int i = 0; i < 3; ++i) {
        instr->AddMidiInAssignment(Add(52));
    }
    // A module of type 50 is added last yet must stand at the front, ahead of the three modules
    // that were already in the table.
    TSModul* pitch = Add(50);
    instr->AddMidiInAssignment(pitch);
    EXPECT_EQ(instr->GetMidiTables().Get(TMidiInTables::NoteOn).entries.front().record, pitch->mpMem);
    EXPECT_EQ(instr->GetMidiTables().Get(TMidiInTables::NoteOn).entries.front().routine, &NotePitchRoutine);

    // Remote kind 2 with number 60 makes the fader listen to a note, so it belongs in both note
    // tables and among the panel elements but not in the controller table. The learning test uses
    // kind 0 for controllers.
    TSModul* fader = Remote(MT_Fader, 2, 60, "F");
    EXPECT_TRUE(Listed(TMidiInTables::NoteOn, fader));
    EXPECT_TRUE(Listed(TMidiInTables::NoteOff, fader));
    EXPECT_TRUE(Listed(TMidiInTables::PanelElements, fader));
    EXPECT_FALSE(Listed(TMidiInTables::Controller, fader));

    TSModul* controllerModule = Add(57);
    instr->AddMidiInAssignment(controllerModule);
    EXPECT_TRUE(Listed(TMidiInTables::Controller, controllerModule));
}

// A table is not edited in place. Removing an entry publishes a new table and queues the old one
// for later release, so a reference taken earlier goes on seeing both entries while the instrument
// already counts one.
TEST_F(MidiTablesTest, AReplacedTableStaysWholeForItsReaderUntilTheDeferredRelease) {
    TSModul* a = Add(52);
    TSModul* b = Add(52);
    instr->AddMidiInAssignment(a);
    instr->AddMidiInAssignment(b);
    const std::size_t pendingBefore = ensemble.CountPendingObjects(TPendingRelease::Kind::Object);
    // What an audio thread walking the table holds.
    const TMidiTable& walked = instr->GetMidiTables().Get(TMidiInTables::NoteOn);
    instr->RemovePanelElement(a->mpMem);
    ASSERT_EQ(walked.Count(), 2);
    EXPECT_EQ(walked.entries[0].record, a->mpMem);
    EXPECT_EQ(walked.entries[0].routine, &GateRoutine);
    EXPECT_EQ(walked.entries[1].record, b->mpMem);
    EXPECT_EQ(Count(TMidiInTables::NoteOn), 1);
    // The removed module was in the note-off table too, so more than one table can be queued here;
    // the check asks only for growth.
    EXPECT_GT(ensemble.CountPendingObjects(TPendingRelease::Kind::Object), pendingBefore);
}

// Listener lists follow the same rule as the tables: each change puts a new list in place and
// leaves the old one whole for whoever is walking it.
TEST_F(MidiTablesTest, AReplacedListenerListStaysWholeForItsReaderUntilTheDeferredRelease) {
    TSModul* tuning = Add(457);
    TSModul* channel = Add(460);
    instr->AddMidiInAssignment(tuning);
    // What a notification on the audio thread walks while the interface adds and removes.
    const std::vector<TSModul*>& walked = instr->GetListeners(TInstr::Listeners::Tuning);
    const std::size_t pendingBefore = ensemble.CountPendingObjects(TPendingRelease::Kind::Object);
    instr->AddListener(TInstr::Listeners::Tuning, channel);
    instr->RemovePanelElement(tuning->mpMem);
    EXPECT_EQ(walked, std::vector<TSModul*>{tuning});
    EXPECT_EQ(instr->GetListeners(TInstr::Listeners::Tuning), std::vector<TSModul*>{channel});
    // Two changes queue two old lists: the one holding tuning alone, and the one holding tuning
    // and channel.
    EXPECT_EQ(ensemble.CountPendingObjects(TPendingRelease::Kind::Object), pendingBefore + 2);
    // Adding a listener twice or removing an absent one publishes nothing.
    instr->AddListener(TInstr::Listeners::Tuning, channel);
    instr->RemoveListener(TInstr::Listeners::Tuning, tuning);
    EXPECT_EQ(ensemble.CountPendingObjects(TPendingRelease::Kind::Object), pendingBefore + 2);
}

// One call of a table's pressure routine with its arguments, comparable so that the whole sequence
// of calls can be checked in order.
struct Pressed {
    const TModuleMem* record;
    int32_t key;
    float value;
    int32_t voice;
    int32_t unison;
    bool operator==(const Pressed&) const = default;
};
std::vector<Pressed> gPressed;
// Takes the place of a table entry's routine. Entries hold a plain function pointer, which carries
// no state of its own, so the calls are collected in a global.
void RecordPressure(TModuleMem* record, int32_t key, float value, int32_t voice, int32_t unison) {
    gPressed.push_back({record, key, value, voice, unison});
}

TEST_F(MidiTablesTest, PolyPressureReachesEveryVoiceOfTheKeyAtAPolyAftertouchAndOtherEntriesOnce) {
    instr->SetVoiceNumbers(4, 2, 1); // two voices per note
    TSModul* polyAT = Add(59);
    TSModul* other = Add(MT_Fader);
    TMidiInTables& tables = instr->GetMidiTables();
    tables.Add(TMidiInTables::PolyPressure, {polyAT->mpMem, &RecordPressure, false}, false);
    tables.Add(TMidiInTables::PolyPressure, {other->mpMem, &RecordPressure, true}, false);
    instr->NoteOn(60, 1.0f); // voices 0 and 1
    instr->NoteOn(62, 1.0f); // voices 2 and 3
    // Key 62 is released but its voices 2 and 3 still remember it, which the second pressure below
    // relies on.
    instr->NoteOff(62, 0.0f);
    gPressed.clear();

    instr->PolyPressure(60, 0.5f);
    instr->PolyPressure(62, 0.25f); // released voices still hear their key
    instr->PolyPressure(64, 0.75f); // no voice: only the other entry
    // Key 60 sounds on voices 0 and 1, so the type 59 module is called twice, with unison 0 and 1,
    // and the fader once with voice 0. Key 62 does the same with voices 2 and 3. Key 64 has no
    // voice and leaves just the fader's call.
    const std::vector<Pressed> expected = {
        {polyAT->mpMem, 60, 0.5f, 0, 0},  {polyAT->mpMem, 60, 0.5f, 1, 1},  {other->mpMem, 60, 0.5f, 0, 0},
        {polyAT->mpMem, 62, 0.25f, 2, 0}, {polyAT->mpMem, 62, 0.25f, 3, 1}, {other->mpMem, 62, 0.25f, 0, 0},
        {other->mpMem, 64, 0.75f, 0, 0},
    };
    EXPECT_EQ(gPressed, expected);
}

// A controller number belongs to one learned control: when the learner takes controller 7, both
// faders that had it lose their remote flag and their table entry, while the fader on controller 8
// keeps its own.
TEST_F(MidiTablesTest, LearningAControllerMovesItFromTheOtherControls) {
    TSModul* old1 = Remote(MT_Fader, 0, 7, "old1");
    TSModul* old2 = Remote(MT_Fader, 0, 7, "old2");
    TSModul* other = Remote(MT_Fader, 0, 8, "other");
    TSModul* learner = Add(MT_Fader, "learner");
    instr->AddMidiInAssignment(learner);
    learner->mpSrcVar->mMidiLearn = true;

    Listener(2); // another instrument on another channel learns nothing
    ensemble.SetMidiLearn(true);
    // Two values are needed because the learn also decides between absolute and incremental, which
    // takes a pair of successive values.
    ensemble.DispatchMidiEvent(0, 3, 0, 7, 63);
    EXPECT_TRUE(ensemble.IsMidiLearnOn()); // one message is not enough
    ensemble.DispatchMidiEvent(0, 3, 0, 7, 65);
    EXPECT_FALSE(ensemble.IsMidiLearnOn());
    // The dispatch only notes the learn; the assignment is made on the UI thread's next tick.
    EXPECT_EQ(learner->mFlags0 & TSModul::kF0Remote, 0);
    ensemble.OnTimer();

    EXPECT_NE(learner->mFlags0 & TSModul::kF0Remote, 0);
    EXPECT_EQ(learner->GetNoteNr(), 7);
    EXPECT_NE(learner->mFlags2 & TSModul::kF2Incremental, 0); // 63 then 65: increments
    EXPECT_TRUE(Listed(TMidiInTables::Controller, learner));
    for (TSModul* m : {old1, old2}) {
        EXPECT_EQ(m->mFlags0 & TSModul::kF0Remote, 0);
        EXPECT_FALSE(Listed(TMidiInTables::Controller, m));
    }
    EXPECT_NE(other->mFlags0 & TSModul::kF0Remote, 0);
    EXPECT_TRUE(Listed(TMidiInTables::Controller, other));
}

TEST_F(MidiTablesTest, LearnWaitsForAMarkedControlAndIsDroppedWhenItsInstrumentLeaves) {
    TSModul* button = Add(MT_Button, "button");
    instr->AddMidiInAssignment(button);
    ensemble.SetMidiLearn(true);
    ensemble.DispatchMidiEvent(0, 1, 0, 60, 100);
    EXPECT_TRUE(ensemble.IsMidiLearnOn()) << "nothing is marked: the learn goes on";

    button->mpSrcVar->mMidiLearn = true;
    // A note is learned from one message, unlike a controller. The learn mode ends at the
    // dispatch, before anything is assigned.
    ensemble.DispatchMidiEvent(0, 1, 0, 61, 100);
    EXPECT_FALSE(ensemble.IsMidiLearnOn());
    // The instrument stops listening before the tick (as when it is queued for deletion): nothing
    // is assigned.
    ensemble.RemoveMidiListener(instr, 0);
    ensemble.OnTimer();
    EXPECT_EQ(button->mFlags0 & TSModul::kF0Remote, 0);

    // A later learn is taken again: the slot was freed.
    ensemble.AddMidiListener(instr, 0);
    // The button still carries the mark set above, since the dropped learn assigned nothing, so
    // this learn finds it without marking it again.
    ensemble.SetMidiLearn(true);
    ensemble.DispatchMidiEvent(0, 1, 0, 62, 100);
    ensemble.OnTimer();
    EXPECT_NE(button->mFlags0 & TSModul::kF0Remote, 0);
    EXPECT_EQ(button->GetNoteNr(), 62);
}

// Calls the instrument's LearnNote directly, without dispatch or tick. A marked fader does not
// take a note and stays as it was; only when the button is marked does the call succeed.
TEST_F(MidiTablesTest, OnlyButtonsLearnNotes) {
    TSModul* fader = Add(MT_Fader, "fader");
    TSModul* button = Add(MT_Button, "button");
    instr->AddMidiInAssignment(fader);
    instr->AddMidiInAssignment(button);
    fader->mpSrcVar->mMidiLearn = true;
    EXPECT_FALSE(instr->LearnNote(60));
    EXPECT_EQ(fader->mFlags0 & TSModul::kF0Remote, 0);
    button->mpSrcVar->mMidiLearn = true;
    EXPECT_TRUE(instr->LearnNote(60));
    EXPECT_NE(button->mFlags0 & TSModul::kF0Remote, 0);
    // The remote type sits in the flags from bit 6 upwards; 2 is the note type, the same kind that
    // Remote takes for a fader on a note.
    EXPECT_EQ((button->mFlags0 & TSModul::kF0RemoteTypeMask) >> 6, 2);
    EXPECT_TRUE(Listed(TMidiInTables::NoteOn, button));
    EXPECT_TRUE(Listed(TMidiInTables::NoteOff, button));
}

} // namespace
