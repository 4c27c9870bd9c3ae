/*
 * Calls the MIDI event routines directly and checks the value slots they write and the events they
 * send on. MidiModule builds one source module wired to one two-voice target, and Receive logs
 * what reaches that target in a list shared by all tests. Settings written straight into fields
 * are copied with CopyMidiValuesToRecord before the next routine call, because the routines are
 * handed only the module's memory.
 */
#include "MidiRoutines.h"

#include "ProcessingTestSupport_test.h"
#include "TInstr.h"
#include "TSrcVar.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

using proctest::Structure;

namespace {

// One list serves the whole program. A test sees only its own events because constructing a
// MidiModule empties the list, so a second MidiModule in a test also discards the events of the
// first.
std::vector<std::pair<int, float>>& Received() {
    static std::vector<std::pair<int, float>> received;
    return received;
}
// Ignores the target's memory, so an entry tells the voice and the value but not which target was
// reached.
void Receive(TModuleMem*, std::int32_t voice, float value) {
    Received().emplace_back(voice, value);
}

// A MIDI module of the type with a value source, its memory laid out and one target of 2 voices.
struct MidiModule {
    // The order matters: the source variable exists before the values are copied, and the voice
    // count is set before the memory is laid out for it. With voices at 0 the count given by the
    // structure stays.
    MidiModule(Structure& s, int type, int voices = 0) {
        module = s.Add(type);
        module->mpSrcVar = new TSrcVar(module);
        module->CopyMidiValuesToRecord();
        if (voices > 0) module->mpMem->mNumVoices = voices;
        module->mpMem->SetVoiceLayout(s.ensemble.GetModuleHeap());
        target = s.Add(170);
        target->mpMem->mNumVoices = 2;
        target->mFlags0 &= static_cast<uint8_t>(~TSModul::kF0Inactive);
        module->mpMem->AddTarget(0, &Receive, target->mpMem);
        Received().clear();
    }
    // The constructor allocated the source variable, so it is freed here. The pointer is cleared
    // because the module belongs to the Structure, which each test declares first and which is
    // therefore destroyed later.
    ~MidiModule() {
        delete module->mpSrcVar;
        module->mpSrcVar = nullptr;
    }
    float Out(int slot = 0, int voice = 0) const { return *module->mpMem->OutputValue(slot, voice); }

    TSModul* module;
    TSModul* target;
};

TEST(MidiRoutines, PitchBendCentreGivesZeroAndTheEndsTheRange) {
    Structure s;
    MidiModule bend(s, 51);
    bend.module->mpSrcVar->SetRangeMin(-2.0f);
    bend.module->mpSrcVar->SetRangeMax(2.0f);
    // 64 is not the arithmetic middle of 0 to 127: a straight line over -2 to 2 would give 4 x
    // 64/127 - 2 = 0.0157. The exact zero shows that the centre is mapped on its own.
    PitchBendRoutine(bend.module->mpMem, 0, 64.0f / 127.0f);
    // The bits are compared because -0.0f would also equal 0.0f as a float.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(bend.Out()), 0u); // exactly +0.0
    EXPECT_EQ(Received().size(), 2u); // a one-voice module reaches both voices of its target
    PitchBendRoutine(bend.module->mpMem, 127, 1.0f);
    EXPECT_NEAR(bend.Out(), 2.0f, 1e-3f);
    PitchBendRoutine(bend.module->mpMem, 0, 0.0f);
    EXPECT_NEAR(bend.Out(), -2.0f, 1e-2f);
}

TEST(MidiRoutines, SoftTakeoverTakesOnlyValuesThatCrossTheCurrentOne) {
    Structure s;
    MidiModule cc(s, 57);
    TSrcVar* source = cc.module->mpSrcVar;
    cc.module->SetNoteNr(7);
    cc.module->SetSoftTakeover(true);
    source->mValue = 0.5f;
    cc.module->mMidiLastValue = 0.2f;
    cc.module->CopyMidiValuesToRecord();
    ControllerRoutine(cc.module->mpMem, 7, 0.4f); // does not reach 0.5 from 0.2
    EXPECT_TRUE(Received().empty());
    // The refused value is still stored as the last controller position, which is why the test
    // puts 0.2 back before its second attempt.
    EXPECT_EQ(cc.module->mMidiLastValue, 0.4f);
    cc.module->mMidiLastValue = 0.2f;
    cc.module->CopyMidiValuesToRecord();
    ControllerRoutine(cc.module->mpMem, 7, 0.6f); // crosses it
    EXPECT_EQ(Received().size(), 2u);
    EXPECT_NEAR(cc.Out(), 0.6f, 1.0f / 127.0f);
    // Another controller number is not this module's.
    Received().clear();
    ControllerRoutine(cc.module->mpMem, 8, 0.9f);
    EXPECT_TRUE(Received().empty());

    // The arguments are the last position, the current value and the incoming one. A crossing
    // counts in both directions: 0.2 to 0.6 passes 0.5 upward, 0.8 to 0.4 passes it downward.
    EXPECT_TRUE(SoftTakeoverCrosses(0.2f, 0.5f, 0.6f));
    EXPECT_FALSE(SoftTakeoverCrosses(0.2f, 0.5f, 0.4f));
    EXPECT_TRUE(SoftTakeoverCrosses(0.8f, 0.5f, 0.4f));
}

TEST(MidiRoutines, MonoGateIgnoresTheNoteOffOfAnotherNote) {
    Structure s;
    MidiModule gate(s, 52, 1);
    GateRoutine(gate.module->mpMem, 60, 1.0f, 3, 0);
    EXPECT_EQ(gate.Out(), 1.0f);
    // Voice 3 opened the gate with note 60, so the release of note 62 at voice 5 must leave it
    // open.
    GateRoutine(gate.module->mpMem, 62, 0.0f, 5, 0); // another voice's note-off
    EXPECT_EQ(gate.Out(), 1.0f);
    GateRoutine(gate.module->mpMem, 60, 0.0f, 3, 0);
    EXPECT_EQ(gate.Out(), 0.0f);

    // Polyphonic: the value at the voice, sent at the voice.
    Structure p(4);
    MidiModule poly(p, 52);
    GateRoutine(poly.module->mpMem, 60, 0.5f, 1, 0);
    EXPECT_EQ(poly.Out(0, 1), 0.5f);
    // One event although the target has two voices: a polyphonic module reaches only the voice of
    // the call, where the one-voice modules above reach both.
    ASSERT_EQ(Received().size(), 1u);
    EXPECT_EQ(Received()[0].first, 1);
}

TEST(MidiRoutines, SingleTriggerGateOpensOnceAndClosesWithTheLastNote) {
    Structure s;
    MidiModule gate(s, 53);
    gate.module->InitRuntimeState();
    EXPECT_EQ(gate.Out(1), -1.0f);
    SingleTriggerGateRoutine(gate.module->mpMem, 60, 1.0f, 0, 0);
    SingleTriggerGateRoutine(gate.module->mpMem, 62, 0.5f, 1, 0); // legato: no new trigger
    // Two entries are one trigger at two target voices; the second note added none, and its value
    // 0.5 does not replace the 1.0 in slot 0.
    EXPECT_EQ(Received().size(), 2u);
    EXPECT_EQ(gate.Out(), 1.0f);
    SingleTriggerGateRoutine(gate.module->mpMem, 60, 0.0f, 0, 0); // not the last note
    EXPECT_EQ(gate.Out(), 1.0f);
    SingleTriggerGateRoutine(gate.module->mpMem, 62, 0.0f, 1, 0);
    EXPECT_EQ(gate.Out(), 0.0f);
    // The opener slot is back at -1, the mark for no open gate, so the next note can trigger
    // again.
    EXPECT_EQ(gate.Out(1), -1.0f);
}

TEST(MidiRoutines, NotePitchAddsTuneAndTheUnisonSpread) {
    Structure s;
    MidiModule pitch(s, 50);
    pitch.module->mpSrcVar->SetRangeMin(0.0f);
    pitch.module->mpSrcVar->SetRangeMax(127.0f);
    TInstr* instrument = pitch.module->mpMem->mpInstr;
    instrument->SetTune(0.5f, false);
    instrument->SetUnisonSpread(0.25f);
    // The base is 60 + 0.5 tune. Odd unison indices go up and even ones down, one spread further
    // every second index: 0, +0.25, -0.25, +0.5, -0.5.
    const std::pair<int, float> cases[] = {{0, 60.5f}, {1, 60.75f}, {2, 60.25f}, {3, 61.0f}, {4, 60.0f}};
    for (const auto& [unison, expected] : cases) {
        NotePitchRoutine(pitch.module->mpMem, 60, 1.0f, 0, unison);
        EXPECT_FLOAT_EQ(pitch.Out(), expected) << unison;
    }
}

TEST(MidiRoutines, RangeMappingsAndRelativeControllers) {
    Structure s;
    MidiModule cc(s, 57);
    cc.module->mpSrcVar->SetRangeMin(-1.0f);
    cc.module->mpSrcVar->SetRangeMax(1.0f);
    cc.module->SetMidiLowerLimit(10);
    cc.module->SetMidiUpperLimit(110);
    // Inputs outside the limits 10 to 110 are held at the ends of the range, and 60, halfway
    // between them, gives 0.
    EXPECT_EQ(MapMidiRange(cc.module->mpMem, 5), -1.0f);
    EXPECT_EQ(MapMidiRange(cc.module->mpMem, 120), 1.0f);
    EXPECT_FLOAT_EQ(MapMidiRange(cc.module->mpMem, 60), 0.0f);
    EXPECT_EQ(MapMidiRangeNormalized(cc.module->mpMem, 0.0f), -1.0f);
    EXPECT_NEAR(MapMidiRangeNormalized(cc.module->mpMem, 60.0f / 127.0f), 0.0f, 1e-6f);
    cc.module->mMidiStep = 0.5;
    cc.module->CopyMidiValuesToRecord();
    EXPECT_FLOAT_EQ(MapMidiRangeStepped(cc.module->mpMem, 60.0f / 127.0f), 0.0f);
    // Unstepped, 84 maps to (84 - 10) / 100 x 2 - 1 = 0.48 and 86 to 0.52. The results 0 and 0.5
    // show that the step of 0.5 cuts down and does not round to the nearest.
    EXPECT_FLOAT_EQ(MapMidiRangeStepped(cc.module->mpMem, 84.0f / 127.0f), 0.0f);
    EXPECT_FLOAT_EQ(MapMidiRangeStepped(cc.module->mpMem, 86.0f / 127.0f), 0.5f);
    EXPECT_EQ(MapMidiRange(nullptr, 60), 0.0f);
    // Limits far outside 0..127, as a damaged file may hold them, map without overflow.
    cc.module->mpSrcVar->mMidiLow = INT32_MIN;
    cc.module->mpSrcVar->mMidiHigh = INT32_MAX;
    cc.module->mMidiStep = 0.0;
    cc.module->CopyMidiValuesToRecord();
    EXPECT_NEAR(MapMidiRange(cc.module->mpMem, 60), 0.0f, 1e-6f);
    EXPECT_NEAR(MapMidiRangeStepped(cc.module->mpMem, 60.0f / 127.0f), 0.0f, 1e-6f);

    struct Case {
        int incoming, current, result;
    };
    // The distance of the incoming value from 64 gives direction and size, growing faster than the
    // distance: 1, 2, 3 and 6 away move by 1, 3, 5 and 12. The last two cases stop at the ends, as
    // 125 + 12 would pass 127.
    const Case cases[] = {{65, 60, 61}, {63, 60, 59},   {66, 60, 63}, {62, 60, 57},
                          {67, 60, 65}, {61, 60, 55},   {64, 60, 60}, {70, 60, 72},
                          {50, 60, 32}, {70, 125, 127}, {0, 10, 0}};
    for (const Case& c : cases) {
        const float result = ApplyRelativeController(c.incoming / 127.0f, c.current / 127.0f);
        EXPECT_EQ(SevenBitOf(result), c.result) << c.incoming << " " << c.current;
    }
}

} // namespace
