// The routines that set instrument settings, send OSC, move a Multi Picture's base and set a
// control's value, as the monophonic dispatcher hands them out.
#include "EditTestSupport_test.h"
#include "EventDispatcher.h"
#include "TConnect.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TOSCPortManager.h"
#include "TSrcVar.h"

#include <gtest/gtest.h>

#include <cmath>

#include <vector>

using edittest::EditStructure;

namespace {

// Each test gets its own structure with one nested instrument, and calls the routine the
// dispatcher returns for an id directly, so no wiring between modules takes part.
class ValueEvents : public ::testing::Test {
protected:
    TSModul* Make(TSModul* parent, int type) {
        TSModul* module = s.Create(parent, type);
        module->mpMem->SetVoiceLayout(s.ensemble.GetModuleHeap());
        module->mFlags0 &= static_cast<uint8_t>(~(TSModul::kF0Inactive | TSModul::kF0InactiveCandidate));
        return module;
    }
    static void Event(TSModul* module, int id, float value) {
        // The returned routine is called without a null test, so id must have a monophonic
        // routine.
        ChooseMonoEventRoutine(id)(module->mpMem, 0, value);
    }

    // Must stay the first member: the initialisers of the two below use it, and members are
    // initialised in declaration order.
    EditStructure s;
    TSModul* instrument = s.Create(MT_Instrument);
    TInstr* instr = instrument->mpInstr;
};

TEST_F(ValueEvents, InstrumentSettingsTakeTheTruncatedValue) {
    TSModul* channel = Make(instrument, MT_MidiChannel);
    TSModul* range = Make(instrument, MT_NoteRange);
    // The cases run in order on one instrument, so a field keeps what the case before left there:
    // the last one finds 3, and its 0 shows that a write took place. It also tells truncation from
    // rounding down, which would turn -0.5 into -1.
    const struct {
        TSModul* module;
        int id;
        float value;
        int32_t TInstr::*field;
        int32_t expected;
    } cases[] = {
        {channel, 246, 3.7f, &TInstr::mSendChannel, 2},   // channel 3, stored 0 .. 15
        {channel, 246, 20.0f, &TInstr::mSendChannel, 15}, // 16
        {channel, 246, NAN, &TInstr::mSendChannel, 0},    // 1
        {channel, 245, 5.9f, &TInstr::mReceiveChannel, 4},
        {range, 163, 12.9f, &TInstr::mNoteRangeLow, 12},
        {range, 162, 99.2f, &TInstr::mNoteRangeHigh, 99},
        {range, 158, 3.9f, &TInstr::mNoteRangeLow, 3}, // instrument setting 1
        {range, 158, -0.5f, &TInstr::mNoteRangeLow, 0},
    };
    for (const auto& c : cases) {
        Event(c.module, c.id, c.value);
        EXPECT_EQ(instr->*c.field, c.expected) << c.id << " " << c.value;
    }
}

TEST_F(ValueEvents, AMasterInANestedInstrumentSetsTheTopLevelInstrument) {
    TSModul* master = Make(instrument, MT_Master);
    TInstr* top = s.ensemble.mpTopModule->mpInstr;
    ASSERT_NE(top, nullptr);
    // The checks below can only tell the two instruments apart if they are distinct objects.
    ASSERT_NE(top, instr);
    Event(master, 118, 0.25f);
    EXPECT_EQ(top->GetTune(), 0.25f);
    EXPECT_EQ(instr->GetTune(), 0.0f);
}

TEST_F(ValueEvents, MultiPictureBaseAndControlValue) {
    TSModul* picture = Make(instrument, MT_MultiPicture);
    TSrcVar* x = picture->mpSrcVar;
    // With a range of 0 to 10, 5 becomes 0.5, 12 becomes 1.2 and is held at 1, and -3 becomes -0.3
    // and ends as 0.
    x->mRangeLow = 0.0f;
    x->mRangeHigh = 10.0f;
    const float cases[][2] = {{5.0f, 0.5f}, {12.0f, 1.0f}, {-3.0f, 0.0f}, {NAN, 0.0f}};
    for (const auto& c : cases) {
        Event(picture, 376, c[0]);
        EXPECT_EQ(x->mValue, c[1]) << c[0];
    }
    // The control value: on the step grid, the panel told through the timer's mark; the current
    // value again changes nothing.
    TSModul* fader = Make(instrument, MT_Fader);
    // Takes any mark left by the setup, so that the 2 expected below comes from the event alone.
    fader->TakePanelRefresh();
    Event(fader, 240, 0.3f);
    const float stored = fader->mpSrcVar->mValue;
    // The expected value goes through the same MIDI round trip as the routine, so the test holds
    // for whatever range and step the fader has.
    EXPECT_EQ(stored, fader->mpSrcVar->MidiToValue(fader->mpSrcVar->ValueToMidi(0.3f)));
    EXPECT_EQ(fader->TakePanelRefresh(), 2);
    // Sends the stored grid value, not 0.3 again: 0.3 may lie off the grid and would then count as
    // a change.
    Event(fader, 240, stored);
    EXPECT_EQ(fader->TakePanelRefresh(), 0);
}

} // namespace
