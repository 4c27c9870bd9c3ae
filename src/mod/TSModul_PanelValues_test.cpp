#include "PanelValues.h"

#include "EditTestSupport_test.h"
#include "ModuleDefinition.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TSrcVar.h"

#include <gtest/gtest.h>

#include <vector>

using modtest::In;

namespace {

using edittest::RecordEvent;
using Call = edittest::RecordedEvent;
std::vector<Call>& gCalls = edittest::RecordedEvents();

// The consumer structure, with the values it received by voice.
struct ValueStructure : edittest::ConsumerStructure {
    // The module's list `list` feeds the consumer.
    void Feed(TSModul* module, int list = 0)
    {
        Ready(module);
        ASSERT_TRUE(module->mpMem->AddTarget(list, &RecordEvent, consumer->mpMem));
    }
    std::vector<float> ValuesByVoice() const
    {
        std::vector<float> values(4, -1.0f);
        for (const Call& call : gCalls)
            if (call.target == consumer->mpMem && call.voice >= 0 && call.voice < 4)
                values[static_cast<std::size_t>(call.voice)] = call.value;
        return values;
    }
};

// A Switch with `inputs` inputs made from its definition.
TSModul* CreateSwitch(edittest::EditStructure& s, int inputs)
{
    TSModul* sw = s.Create(MT_Switch);
    while (sw->mNumInPorts < inputs) {
        TInPort* input = sw->AddInPort();
        input->InitFromDefinition(sw->GetDefinition()->GetInPortDefinition(input->GetIndex()));
    }
    return sw;
}

// Undoes the last `steps` creations and redoes them: the Sends and Receives among them enter the
// instrument's send map and receive list on the redo.
void RedoCreations(edittest::EditStructure& s, int steps)
{
    for (int i = 0; i < steps; ++i)
        s.ensemble.Undo();
    for (int i = 0; i < steps; ++i)
        s.ensemble.Redo();
}

TEST(PanelValues, AFadersValueReachesEveryVoiceOfItsTargets)
{
    ValueStructure s;
    TSModul* fader = s.Create(MT_Fader);
    s.Feed(fader);
    EXPECT_EQ(fader->SetControlStep(64, false, false), 1);
    const float expected = fader->mpSrcVar->GetModuleValue();
    EXPECT_EQ(fader->mpSrcVar->ValueToMidi(fader->mpSrcVar->mValue), 64);
    EXPECT_FLOAT_EQ(expected, 64.0f / 127.0f);
    EXPECT_EQ(gCalls.size(), 4u);
    EXPECT_EQ(s.ValuesByVoice(), std::vector<float>(4, expected));
    EXPECT_EQ(*fader->mpMem->OutputValue(0), expected);
    EXPECT_EQ(fader->GetDisplayValue(), 64);
    EXPECT_EQ(fader->mpInstr->mChanged, 1);

    // The same position again changes nothing; force sends it anyway.
    gCalls.clear();
    EXPECT_EQ(fader->SetControlStep(64, false, false), 0);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(fader->SetControlStep(64, false, true), 1);
    EXPECT_EQ(gCalls.size(), 4u);
}

TEST(PanelValues, ATogglingButtonReactsOnlyToThePress)
{
    ValueStructure s;
    TSModul* button = s.Create(MT_Button);
    ASSERT_EQ(button->GetButtonMode(), 3);
    struct Step {
        int32_t position;
        int result;
        float value;
    } steps[] = {{32, 0, 0.0f}, {64, 1, 0.5f}, {32, 0, 0.5f}, {64, 1, 0.0f}, {100, 0, 0.0f}};
    for (const Step& step : steps) {
        EXPECT_EQ(button->SetControlStep(step.position, false, false), step.result) << step.position;
        EXPECT_EQ(button->mpSrcVar->mValue, step.value) << step.position;
    }
}

TEST(PanelValues, ASwitchPassesTheInputOfItsPosition)
{
    ValueStructure s;
    TSModul* sw = CreateSwitch(s, 4);
    EXPECT_EQ(sw->SetControlStep(1, false, false), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(In(sw, i)->IsSelected(), i == 3) << i;
    sw->SetControlStep(4, false, false);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(In(sw, i)->IsSelected(), i == 0) << i;
}

TEST(PanelValues, AReceiveListensToTheSendOfItsPosition)
{
    ValueStructure s;
    TSModul* first = s.Add(MT_Send);
    TSModul* second = s.Add(MT_Send);
    TSModul* receive = s.Create(MT_Receive);
    ASSERT_EQ(receive->mpSrcVar->GetNumEntries(), 2);
    // Positions count from the end of the list of Sends.
    receive->SetControlStep(2, false, false);
    EXPECT_EQ(receive->mSendName, first->mName);
    receive->SetControlStep(1, false, false);
    EXPECT_EQ(receive->mSendName, second->mName);
    receive->SetControlStep(0, false, false);
    EXPECT_EQ(receive->mSendName, TStr(kNoSendName));
}

// The position of the value source is read the same way by the value setter, by the companions
// of the type data and by the re-application of the type data to a module read from a file.
TEST(PanelValues, ASwitchSelectsTheInputOfItsPositionOnEveryPath)
{
    ValueStructure s;
    TSModul* sw = CreateSwitch(s, 3);
    enum Path { kControlStep, kReapply, kCompanions };
    const struct Case {
        Path path;
        int32_t position;
        int selected; // -1: none
    } cases[] = {
        {kControlStep, 1, 2},  {kReapply, 1, 2},    {kCompanions, 1, 2},  {kControlStep, 3, 0},
        {kReapply, 3, 0},      {kCompanions, 3, 0}, {kCompanions, 2, 1},  {kReapply, 2, 1},
        {kControlStep, 0, -1}, {kReapply, 0, -1},   {kCompanions, 0, -1},
    };
    for (const Case& c : cases) {
        // From another position, so that every path has a selection to change.
        const int32_t before = c.position == 2 ? 3 : 2;
        sw->SetControlStep(before, false, false);
        ASSERT_TRUE(In(sw, 3 - before)->IsSelected());
        if (c.path == kControlStep) {
            EXPECT_EQ(sw->SetControlStep(c.position, false, false), 1);
        } else {
            // The value as a module file stores it.
            sw->mpSrcVar->mValue = sw->mpSrcVar->MidiToValue(c.position);
            if (c.path == kReapply)
                sw->ReapplyTypeData(sw->GetModDat());
            else
                sw->CreateCompanions(sw->GetModDat());
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(In(sw, i)->IsSelected(), i == c.selected)
                << "path " << c.path << ", position " << c.position << ", input " << i;
    }
}

TEST(PanelValues, AReceiveListensToTheSendOfItsPositionOnEveryPath)
{
    ValueStructure s;
    TSModul* sends[] = {s.Create(MT_Send), s.Create(MT_Send), s.Create(MT_Send)};
    TSModul* receive = s.Create(MT_Receive);
    RedoCreations(s, 4);
    ASSERT_EQ(receive->mpSrcVar->GetNumEntries(), 3);
    ASSERT_NE(sends[0]->mName, sends[1]->mName);
    ASSERT_NE(sends[0]->mName, sends[2]->mName);
    ASSERT_NE(sends[1]->mName, sends[2]->mName);
    enum Path { kControlStep, kReapply };
    const struct Case {
        Path path;
        int32_t position; // p of c = 3 entries, counted from the end of the list
        int send;         // the Send listened to; -1: none ("Off")
    } cases[] = {
        {kControlStep, 0, -1}, {kControlStep, 3, 0},
        {kControlStep, 1, 2},  {kControlStep, 4, 0}, // the setter keeps the value on the list: position c
        {kReapply, 0, -1},     {kReapply, 3, 0},
        {kReapply, 1, 2},      {kReapply, 4, -1}, // a stored position beyond the list names no Send
    };
    for (const Case& c : cases) {
        // From the Send of position 2, so that every path has a name to change.
        receive->SetControlStep(2, false, false);
        ASSERT_EQ(receive->mSendName, sends[1]->mName);
        if (c.path == kControlStep) {
            receive->SetControlStep(c.position, false, false);
        } else {
            // The value as a module file stores it.
            receive->mpSrcVar->mValue = static_cast<float>(c.position) / 3.0f;
            receive->ReapplyTypeData(receive->GetModDat());
        }
        EXPECT_EQ(receive->mSendName, c.send < 0 ? TStr(kNoSendName) : sends[c.send]->mName)
            << "path " << c.path << ", position " << c.position;
    }
}

TEST(PanelValues, MidiLimitsStayInOrder)
{
    ValueStructure s;
    TSModul* fader = s.Create(MT_Fader);
    struct Case {
        int32_t lower;
        int32_t upper;
        bool setLower; // else the upper limit is set
        int32_t value;
        int32_t wantLower;
        int32_t wantUpper;
    } cases[] = {
        {0, 100, true, 126, 126, 127},
        {0, 127, false, 0, 0, 1},
        {0, 127, false, 200, 0, 127},
        {10, 127, false, 5, 10, 11},
        {0, 127, true, -4, 0, 127},
        {0, 50, true, 300, 126, 127},
    };
    for (const Case& c : cases) {
        fader->mMidiLower = c.lower;
        fader->mMidiUpper = c.upper;
        if (c.setLower)
            fader->SetMidiLowerLimit(c.value);
        else
            fader->SetMidiUpperLimit(c.value);
        EXPECT_EQ(fader->GetMidiLowerLimit(), c.wantLower) << c.value;
        EXPECT_EQ(fader->GetMidiUpperLimit(), c.wantUpper) << c.value;
    }
    TSModul* noise = s.Create(204);
    EXPECT_EQ(noise->GetMidiUpperLimit(), 127) << "without a value source";
}

TEST(PanelValues, PropertiesOfTheValueSource)
{
    ValueStructure s;
    TSModul* constant = s.Create(MT_Constant);
    s.Feed(constant);
    constant->SetRangeMin(0.5f);
    EXPECT_EQ(std::string(constant->mName.GetText()), "0.5");
    // The derived value follows the setting at once.
    EXPECT_EQ(s.ValuesByVoice(), std::vector<float>(4, 0.5f));

    TSModul* fader = s.Create(MT_Fader);
    fader->SetRangeMax(2.0f);
    EXPECT_EQ(fader->GetNumSteps(), 127) << "the steps are kept, the step size follows";
    EXPECT_DOUBLE_EQ(fader->GetStepSize(), 2.0 / 127.0);
    fader->SetNumSteps(4);
    EXPECT_DOUBLE_EQ(fader->GetStepSize(), 0.5);
    fader->SetMouseResolution(0);
    EXPECT_EQ(fader->GetMouseResolution(), 1);
    fader->SetDefaultValue(0.25f);
    EXPECT_EQ(fader->GetDefaultValue(), 0.25f);
}

// The default entry d of a Switch (1 the first input, 0 none) is stored as the position of that
// entry, counted from the end: count - d + 1.
TEST(PanelValues, TheDefaultEntryIsStoredAsItsPosition)
{
    ValueStructure s;
    TSModul* sw = CreateSwitch(s, 3);
    const struct Case {
        int32_t entry;
        int32_t stored;
        int32_t shown;
    } cases[] = {{1, 3, 1}, {2, 2, 2}, {3, 1, 3}, {0, 4, 0}, {9, 1, 3}, {-2, 4, 0}};
    for (const Case& c : cases) {
        sw->SetDefaultEntry(c.entry);
        EXPECT_EQ(sw->mpSrcVar->ValueToMidi(sw->mpSrcVar->mDefault), c.stored) << c.entry;
        EXPECT_EQ(sw->GetDefaultEntry(), c.shown) << c.entry;
        // Set to its default, the Switch passes the input of the default entry.
        if (c.shown > 0) {
            SetModuleSourceValue(sw->mpMem, sw->mpSrcVar->mDefault, 0, true);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(In(sw, i)->IsSelected(), i == c.shown - 1) << c.entry << ", input " << i;
        }
    }
    TSModul* noise = s.Create(204);
    noise->SetDefaultEntry(1);
    EXPECT_EQ(noise->GetDefaultEntry(), 0) << "without a value source";
}

TEST(PanelValues, APendingValueIsSentOnce)
{
    ValueStructure s;
    TSModul* fader = s.Create(MT_Fader);
    s.Feed(fader);
    fader->mpSrcVar->mPendingValue = 0.5f;
    fader->ResendSourceValues();
    EXPECT_EQ(fader->GetDisplayValue(), 64);
    EXPECT_EQ(gCalls.size(), 4u);
    EXPECT_FALSE(fader->mpSrcVar->HasPendingValue());
    gCalls.clear();
    fader->ResendSourceValues();
    EXPECT_TRUE(gCalls.empty());
}

} // namespace
