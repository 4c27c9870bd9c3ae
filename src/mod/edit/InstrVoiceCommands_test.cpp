// The instrument header's setting commands through the ensemble's history: each is one named step
// that sets the value the instrument keeps in its range, undo puts back the value before and redo
// the new one again; only the properties window is reloaded. A voice count below the unison count
// cuts the unison count, and out-of-range inputs (0, 2000, negative, the integer limits) never
// leave the instrument's ranges.
#include "InstrVoiceCommands.h"

#include "EditTestSupport_test.h"
#include "TInstr.h"
#include "TSModul.h"
#include "UndoManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>

namespace {

using edittest::EditStructure;

struct Case {
    const char* name;
    std::function<std::unique_ptr<BaseCommand>(TInstr&, int32_t)> build;
    std::function<int32_t(const TInstr&)> read;
    int32_t start;   // the value set before the step
    int32_t entered; // what the user entered
    int32_t kept;    // what the instrument keeps
};

std::unique_ptr<BaseCommand> Voices(TInstr& i, int32_t v) {
    return std::make_unique<SetNumVoicesUndoCmd>(&i, i.GetVoiceCount(), v);
}
std::unique_ptr<BaseCommand> Unison(TInstr& i, int32_t v) {
    return std::make_unique<SetNumUnisonUndoCmd>(&i, i.GetMaxUnison(), v);
}
std::unique_ptr<BaseCommand> Channel(TInstr& i, int32_t v) {
    return std::make_unique<SetReceiveChannelCmd>(&i, i.GetReceiveChannel() + 1, v);
}
int32_t VoiceCount(const TInstr& i) {
    return i.GetVoiceCount();
}
int32_t UnisonCount(const TInstr& i) {
    return i.GetMaxUnison();
}
int32_t ChannelShown(const TInstr& i) {
    return i.GetReceiveChannel() + 1;
}

// The value before the step (the unison cases with 8 voices).
void SetStart(TInstr& instrument, const Case& c) {
    if (std::string(c.name) == "Receive Channel")
        instrument.SetReceiveChannel(c.start);
    else if (std::string(c.name) == "Voice Number")
        instrument.SetVoiceNumbers(c.start, -1, -1);
    else
        instrument.SetVoiceNumbers(8, c.start, -1);
}

TEST(InstrVoiceCommands, EachIsOneNamedStepKeepingTheInstrumentsRange) {
    const Case cases[] = {
        {"Voice Number", Voices, VoiceCount, 4, 2, 2},
        {"Voice Number", Voices, VoiceCount, 4, 0, 1},
        {"Voice Number", Voices, VoiceCount, 4, 2000, 1024},
        {"Voice Number", Voices, VoiceCount, 4, -5, 1},
        {"Voice Number", Voices, VoiceCount, 4, INT_MAX, 1024},
        {"Voice Number", Voices, VoiceCount, 4, INT_MIN, 1},
        {"Unison Voice Number", Unison, UnisonCount, 1, 3, 3},
        {"Unison Voice Number", Unison, UnisonCount, 2, 0, 1},
        {"Unison Voice Number", Unison, UnisonCount, 2, 50, 8},
        {"Receive Channel", Channel, ChannelShown, 1, 5, 5},
        {"Receive Channel", Channel, ChannelShown, 3, 0, 1},
        {"Receive Channel", Channel, ChannelShown, 3, 17, 16},
        {"Receive Channel", Channel, ChannelShown, 3, INT_MIN, 1},
        {"Receive Channel", Channel, ChannelShown, 3, INT_MAX, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(c.start) + " entered " +
                     std::to_string(c.entered));
        EditStructure s;
        TSModul* module = s.Create(MT_Instrument);
        TInstr& instrument = *module->mpInstr;
        SetStart(instrument, c);
        ASSERT_EQ(c.read(instrument), c.start);
        s.undo().Clear();
        s.listener.Reset();
        s.undo().Execute(c.build(instrument, c.entered));
        EXPECT_EQ(c.read(instrument), c.kept);
        EXPECT_EQ(s.undo().GetUndoName(), c.name);
        EXPECT_EQ(s.listener.Counts(), "1/0/0/0") << "only the properties window follows";
        s.undo().Undo();
        EXPECT_EQ(c.read(instrument), c.start);
        s.undo().Redo();
        EXPECT_EQ(c.read(instrument), c.kept);
    }
}

// Fewer voices than unison voices cut the unison counts; undo brings the voices back, the cut
// unison count stays what the instrument made of it (the command sets only its own value).
TEST(InstrVoiceCommands, FewerVoicesCutTheUnisonCount) {
    EditStructure s;
    TInstr& instrument = *s.Create(MT_Instrument)->mpInstr;
    instrument.SetVoiceNumbers(8, 6, 4);
    s.undo().Execute(std::make_unique<SetNumVoicesUndoCmd>(&instrument, 8, 3));
    EXPECT_EQ(instrument.GetVoiceCount(), 3);
    EXPECT_EQ(instrument.GetMaxUnison(), 3);
    EXPECT_EQ(instrument.GetMinUnison(), 3);
    s.undo().Undo();
    EXPECT_EQ(instrument.GetVoiceCount(), 8);
    EXPECT_EQ(instrument.GetMaxUnison(), 3);
}

} // namespace
