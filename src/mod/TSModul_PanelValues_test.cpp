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
    void Feed(TSModul* module, int list = 0) {
        Ready(module);
        ASSERT_TRUE(module->mpMem->AddTarget(list, &RecordEvent, consumer->mpMem));
    }
    std::vector<float> ValuesByVoice() const {
        std::vector<float> values(4, -1.0f);
        for (const Call& call : gCalls)
            if (call.target == consumer->mpMem && call.voice >= 0 && call.voice < 4)
                values[static_cast<std::size_t>(call.voice)] = call.value;
        return values;
    }
};

TEST(PanelValues, AFadersValueReachesEveryVoiceOfItsTargets) {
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

TEST(PanelValues, ATogglingButtonReactsOnlyToThePress) {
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

TEST(PanelValues, ASwitchPassesTheInputOfItsPosition) {
    ValueStructure s;
    TSModul* sw = s.Create(MT_Switch);
    while (sw->mNumInPorts < 4) {
        TInPort* input = sw->AddInPort();
        input->InitFromDefinition(sw->GetDefinition()->GetInPortDefinition(input->GetIndex()));
    }
    EXPECT_EQ(sw->SetControlStep(1, false, false), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(In(sw, i)->IsSelected(), i == 3) << i;
    sw->SetControlStep(4, false, false);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(In(sw, i)->IsSelected(), i == 0) << i;
}

TEST(PanelValues, AReceiveListensToTheSendOfItsPosition) {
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

TEST(PanelValues, MidiLimitsStayInOrder) {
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
        {0, 100, true, 126, 126, 127}, {0, 127, false, 0, 0, 1},   {0, 127, false, 200, 0, 127},
        {10, 127, false, 5, 10, 11},   {0, 127, true, -4, 0, 127}, {0, 50, true, 300, 126, 127},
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

TEST(PanelValues, PropertiesOfTheValueSource) {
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

    TSModul* sw = s.Create(MT_Switch);
    while (sw->mNumInPorts < 3) {
        TInPort* input = sw->AddInPort();
        input->InitFromDefinition(sw->GetDefinition()->GetInPortDefinition(input->GetIndex()));
    }
    for (int32_t d : {0, 1, 3}) {
        sw->SetDefaultEntry(d);
        EXPECT_EQ(sw->GetDefaultEntry(), d);
    }
    sw->SetDefaultEntry(9);
    EXPECT_EQ(sw->GetDefaultEntry(), 3);
}

TEST(PanelValues, APendingValueIsSentOnce) {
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
