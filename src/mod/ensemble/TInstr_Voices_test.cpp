/*
 * Plays short scripts of keys and pedals on a TInstr and checks which voice takes each note and
 * which voice-on and voice-off calls come out. SetUp hooks two recording handlers into the
 * instrument's MIDI tables, Run turns the steps into calls on the instrument, and the handlers
 * append one text per call to a shared list. A case then compares that list, the key left in each
 * voice and the links of the voice ring with its expected values.
 */
#include "TInstr.h"

#include "EnsembleTestSupport_test.h"
#include "TModuleMem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using enstest::AddChild;
using enstest::RecordingController;

// The handlers are plain functions without captures, so they leave their results in this global;
// SetUp empties it before each test.
std::vector<std::string> gEvents;

// Key 60 on voice 1 with unison rank 2 is written as "on 60@1u2"; rank 0 gets no suffix, so it
// reads "on 60@1".
void RecordOn(TModuleMem*, int32_t key, float, int32_t voice, int32_t unison) {
    gEvents.push_back("on " + std::to_string(key) + "@" + std::to_string(voice) +
                      (unison != 0 ? "u" + std::to_string(unison) : ""));
}
void RecordOff(TModuleMem*, int32_t key, float, int32_t voice, int32_t) {
    gEvents.push_back("off " + std::to_string(key) + "@" + std::to_string(voice));
}

enum class Op { On, Off, HoldDown, HoldUp, SostDown, SostUp, AllOff, MaxUnison };
struct Step {
    Op op;
    // The key for On and Off, the new limit for MaxUnison; Run ignores it for the other
    // operations.
    int32_t arg = 0;
};

struct VoiceCase {
    const char* name;
    int32_t mode;
    int32_t voices;
    std::vector<Step> setup;  // events before the recording starts
    std::vector<Step> script; // recorded
    std::vector<std::string> events;
    // A sounding voice holds its key, a voice unused since the reset holds -300, and a released
    // one holds -300 minus its key, so key 60 leaves -360.
    std::vector<int32_t> keys; // key of every voice afterwards
};

class VoiceAssignTest : public enstest::PlatformSuite {
protected:
    void SetUp() override {
        gEvents.clear();
        instr = AddChild(ensemble, ensemble.mpTopModule, MT_Instrument)->mpInstr;
        mem.mpModule = instr->mpModule;
        instr->GetMidiTables().Add(TMidiInTables::NoteOn, {&mem, &RecordOn, false}, false);
        instr->GetMidiTables().Add(TMidiInTables::NoteOff, {&mem, &RecordOff, false}, false);
    }
    void Run(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            switch (s.op) {
            case Op::On:
                instr->NoteOn(s.arg, 0.5f);
                break;
            case Op::Off:
                instr->NoteOff(s.arg, 0.0f);
                break;
            case Op::HoldDown:
                instr->SustainOn();
                break;
            case Op::HoldUp:
                instr->SustainOff();
                break;
            case Op::SostDown:
                instr->SostenutoOn();
                break;
            case Op::SostUp:
                instr->SostenutoOff();
                break;
            case Op::AllOff:
                instr->AllNotesOff(true);
                break;
            case Op::MaxUnison:
                // -1 keeps the voice count, so the unison limit can change while notes are
                // sounding.
                instr->SetVoiceNumbers(-1, s.arg, 1);
                break;
            }
        }
    }

    RecordingController controller;
    TEnsemble ensemble{&controller};
    TInstr* instr = nullptr;
    TModuleMem mem{};
};

// In the hold case 62 has to take voice 1, because voice 0 still sounds 60 although its key is up,
// and both voice-offs come at HoldUp. In the sostenuto case only 60 was down when the pedal went
// down, so 62 ends at once and 60 ends at SostUp.
TEST_F(VoiceAssignTest, EventScriptsGiveTheExpectedVoices) {
    // Idle voices get a voice-off from AllNotesOff(true) too, with their idle key, which is why
    // that case expects "off -300@2".
    const std::vector<VoiceCase> cases = {
        {"oldest: the fifth note steals the first note's voice",
         0,
         4,
         {},
         {{Op::On, 60}, {Op::On, 62}, {Op::On, 64}, {Op::On, 66}, {Op::On, 68}},
         {"on 60@0", "on 62@1", "on 64@2", "on 66@3", "on 68@0"},
         {68, 62, 64, 66}},
        {"full instrument of rank-0 voices: only the first unison voice",
         0,
         4,
         {{Op::On, 60}, {Op::On, 62}, {Op::On, 64}, {Op::On, 66}, {Op::MaxUnison, 3}},
         {{Op::On, 68}},
         {"on 68@0"},
         {68, 62, 64, 66}},
        {"unison takes max unison voices with their ranks",
         0,
         4,
         {{Op::MaxUnison, 3}},
         {{Op::On, 60}, {Op::Off, 60}},
         {"on 60@0", "on 60@1u2", "on 60@2u1", "off 60@0", "off 60@1", "off 60@2"},
         {-360, -360, -360, -300}},
        {"reassign: a key played again takes its voice",
         TInstr::kAssignReassign,
         4,
         {{Op::On, 60}, {Op::Off, 60}},
         {{Op::On, 62}, {Op::On, 60}},
         {"on 62@1", "on 60@0"},
         {60, 62, -300, -300}},
        {"without reassign the oldest free voice is taken",
         0,
         4,
         {{Op::On, 60}, {Op::Off, 60}},
         {{Op::On, 62}, {Op::On, 60}},
         {"on 62@1", "on 60@2"},
         {-360, 62, 60, -300}},
        {"nearest: 70 takes the voice that played 72",
         TInstr::kAssignNearest,
         4,
         {{Op::On, 60}, {Op::On, 72}, {Op::Off, 60}, {Op::Off, 72}},
         {{Op::On, 70}},
         {"on 70@1"},
         {-360, 70, -300, -300}},
        {"newest: the voice freed last is taken",
         TInstr::kAssignNewest,
         4,
         {{Op::On, 60}, {Op::On, 64}, {Op::Off, 60}, {Op::Off, 64}},
         {{Op::On, 67}},
         // Newest also plays from the end of the free voices: 60 got voice 3, 64 voice 2.
         {"on 67@2"},
         {-300, -300, 67, -360}},
        {"hold pedal keeps released keys until it goes up",
         0,
         4,
         {{Op::On, 60}},
         {{Op::HoldDown}, {Op::Off, 60}, {Op::On, 62}, {Op::Off, 62}, {Op::HoldUp}},
         {"on 62@1", "off 60@0", "off 62@1"},
         {-360, -362, -300, -300}},
        {"sostenuto keeps the notes held when it went down",
         0,
         4,
         {{Op::On, 60}},
         {{Op::SostDown}, {Op::Off, 60}, {Op::On, 62}, {Op::Off, 62}, {Op::SostUp}},
         {"on 62@1", "off 62@1", "off 60@0"},
         {-360, -362, -300, -300}},
        {"sostenuto up keeps a key that is still down",
         0,
         4,
         {{Op::On, 60}},
         {{Op::SostDown}, {Op::SostUp}, {Op::Off, 60}},
         {"off 60@0"},
         {-360, -300, -300, -300}},
        {"all notes off sends voice-off to every voice and frees them",
         0,
         4,
         {{Op::On, 60}, {Op::On, 62}, {Op::HoldDown}},
         {{Op::AllOff}, {Op::On, 64}},
         {"off 60@0", "off 62@1", "off -300@2", "off -300@3", "on 64@0"},
         {64, -300, -300, -300}},
    };
    for (const VoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one instrument, so counts, sounding notes and mode are all reset here;
        // otherwise keys and release order of the previous case would decide which voice is taken.
        instr->SetVoiceNumbers(c.voices, 1, 1);
        instr->AllNotesOff(false);
        instr->mVoiceAssignMode = c.mode;
        Run(c.setup);
        // Drops the events of the reset and of the setup steps, so only the script is compared.
        gEvents.clear();
        Run(c.script);
        EXPECT_EQ(gEvents, c.events);
        std::vector<int32_t> keys;
        for (int32_t v = 0; v < c.voices; ++v) {
            keys.push_back(instr->GetVoiceKey(v));
        }
        EXPECT_EQ(keys, c.keys);
        // The ring still links every voice once in both directions.
        int32_t v = instr->GetRingHead();
        // Follows one link per voice from the head: a link changed on one side only fails the
        // inner check, and the walk has to end where it began.
        for (int32_t n = 0; n < c.voices; ++n) {
            EXPECT_EQ(instr->GetPrevVoice(instr->GetNextVoice(v)), v);
            v = instr->GetNextVoice(v);
        }
        EXPECT_EQ(v, instr->GetRingHead());
    }
}

// The three notes sit on voices 0, 1 and 2. Releasing 62 and then 60 frees voice 1 and then voice
// 0, so the ring reads 1, 0, 2, with the sounding voice behind the free ones.
TEST_F(VoiceAssignTest, ReleasedVoicesComeBackInReleaseOrder) {
    instr->SetVoiceNumbers(3, 1, 1);
    instr->NoteOn(60, 1.0f);
    instr->NoteOn(62, 1.0f);
    instr->NoteOn(64, 1.0f);
    // No voice is free while all three sound, which reads as -1.
    EXPECT_EQ(instr->GetLastFreeVoice(), -1);
    EXPECT_EQ(instr->GetLastPlayedVoice(), 2);
    instr->NoteOff(62, 0.0f);
    instr->NoteOff(60, 0.0f);
    // Free voices first, from the one freed longest ago.
    EXPECT_EQ(instr->GetRingHead(), 1);
    EXPECT_EQ(instr->GetNextVoice(1), 0);
    EXPECT_EQ(instr->GetLastFreeVoice(), 0);
    EXPECT_EQ(instr->GetNextVoice(0), 2);
}

} // namespace
