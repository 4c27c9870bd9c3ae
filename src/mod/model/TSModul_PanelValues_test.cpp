#include "CtrlData.h"
#include "PanelValues.h"

#include "EditTestSupport_test.h"
#include "GrainSettings.h"
#include "ModuleDefinition.h"
#include "MonoModifierRoutines.h"
#include "RoutineTestSupport_test.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TSrcVar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// A Switch with `inputs` inputs made from its definition.
TSModul* CreateSwitch(edittest::EditStructure& s, int inputs) {
    TSModul* sw = s.Create(MT_Switch);
    while (sw->mNumInPorts < inputs) {
        TInPort* input = sw->AddInPort();
        input->InitFromDefinition(sw->GetDefinition()->GetInPortDefinition(input->GetIndex()));
    }
    return sw;
}

// Undoes the last `steps` creations and redoes them: the Sends and Receives among them enter the
// instrument's send map and receive list on the redo.
void RedoCreations(edittest::EditStructure& s, int steps) {
    for (int i = 0; i < steps; ++i)
        s.ensemble.Undo();
    for (int i = 0; i < steps; ++i)
        s.ensemble.Redo();
}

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
    TSModul* sw = CreateSwitch(s, 4);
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
    // The Receive's panel lists the Sends it may listen to.
    ReceiveTerminalCtrlData* list = receive->GetReceiveList();
    ASSERT_NE(list, nullptr);
    list->AppendEntry(1, first->mName);
    list->AppendEntry(1, second->mName);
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
TEST(PanelValues, ASwitchSelectsTheInputOfItsPositionOnEveryPath) {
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

TEST(PanelValues, AReceiveListensToTheSendOfItsPositionOnEveryPath) {
    ValueStructure s;
    TSModul* sends[] = {s.Create(MT_Send), s.Create(MT_Send), s.Create(MT_Send)};
    TSModul* receive = s.Create(MT_Receive);
    RedoCreations(s, 4);
    receive->mpInstr->OfferSendsToReceiveTerminal(receive, true);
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

// A Snapshot control recalls the used snapshot of its position, the positions counting the used
// slots from the last one: with slots 1, 5 and 9 stored, position 3 is slot 1 and position 1 slot 9;
// position 0 recalls nothing.
TEST(PanelValues, ASnapshotControlRecallsTheSnapshotOfItsPosition) {
    ValueStructure s;
    TSModul* fader = s.Create(MT_Fader);
    TSModul* snapshot = s.Create(MT_Snapshot);
    s.Ready(fader);
    s.Ready(snapshot);
    TInstr* instrument = s.top->mpInstr;
    ASSERT_NE(instrument, nullptr);
    const struct Stored {
        int32_t slot;
        int32_t faderPosition;
    } stored[] = {{0, 10}, {4, 50}, {8, 90}};
    for (const Stored& st : stored) {
        fader->SetControlStep(st.faderPosition, false, false);
        instrument->StoreSnapshotDirect(st.slot);
    }
    fader->SetControlStep(127, false, false);
    const struct Step {
        int32_t position;
        int32_t faderPosition; // afterwards
    } steps[] = {{3, 10}, {1, 90}, {2, 50}, {0, 50}};
    for (const Step& step : steps) {
        snapshot->SetControlStep(step.position, false, true);
        EXPECT_EQ(fader->mpSrcVar->ValueToMidi(fader->mpSrcVar->mValue), step.faderPosition)
            << "position " << step.position;
    }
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
        fader->mpSrcVar->mMidiLow = c.lower;
        fader->mpSrcVar->mMidiHigh = c.upper;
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
}

// The default entry d of a Switch (1 the first input, 0 none) is stored as the position of that
// entry, counted from the end: count - d + 1.
TEST(PanelValues, TheDefaultEntryIsStoredAsItsPosition) {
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

// ---------------------------------------------------------------------------------------------
// Accessors of the properties pages and the views

constexpr int kNoise = 204; // no value source
constexpr int kLamp = 27;
constexpr int kControllerOut = 82;
constexpr int kSawtooth = 170;
constexpr int kFilter = 300;

// Every output value of every voice of the module's memory.
std::vector<float> OutputValues(TSModul* module) {
    std::vector<float> values;
    TModuleMem* mem = module->mpMem;
    for (int j = 0; j < mem->mNumOut; ++j)
        for (int v = 0; v < std::max(mem->VoiceStride(), 1); ++v)
            if (const float* value = mem->OutputValue(j, v)) values.push_back(*value);
    return values;
}

TEST(ModuleAccessors, IterationsPerSecond) {
    ValueStructure s;
    TSModul* iteration = s.Create(MT_Iteration);
    EXPECT_EQ(iteration->GetPerSecond(), 1000) << "the rate of a new Iteration";
    TSModul* noise = s.Create(kNoise);
    s.Ready(iteration);
    s.Ready(noise);
    ASSERT_FALSE(OutputValues(noise).empty());
    const struct Case {
        TSModul* module;
        bool limit;
        int32_t rate;
        int32_t shown;
    } cases[] = {{iteration, false, 250, 250}, {iteration, true, 40000, 40000}, {noise, true, 250, 0}};
    for (const Case& c : cases) {
        const std::vector<float> before = OutputValues(c.module);
        c.module->SetLimSpeed(c.limit);
        c.module->SetPerSecond(c.rate);
        EXPECT_EQ(c.module->GetPerSecond(), c.shown) << c.module->mType;
        // Without the state of a limited Iteration no output value is written.
        EXPECT_EQ(OutputValues(c.module), before) << c.module->mType;
    }
}

// The state of a limited Iteration: six entries per voice, one of them the rate at which it counts.
TEST(ModuleAccessors, ALimitedIterationCountsAtItsNewRateInEveryVoice) {
    const struct Case {
        int voices;
        bool limit;
        int32_t rate;
    } cases[] = {{1, true, 250}, {5, true, 40000}, {1, false, 250}, {5, false, 250}};
    for (const Case& c : cases) {
        auto state = routinetest::FakeMem::Poly(c.voices, 4, 6);
        auto iteration = routinetest::MakeModule(state.mem, MT_Iteration);
        iteration->mpSrcVar = new TSrcVar(iteration.get());
        const int stride = c.voices > 1 ? state.mem.VoiceStride() : 1;
        for (int v = 0; v < stride; ++v)
            for (int j = 0; j < 6; ++j)
                state.Out(j, v) = -1.0f;
        iteration->SetLimSpeed(c.limit);
        iteration->SetPerSecond(c.rate);
        for (int v = 0; v < stride; ++v)
            for (int j = 0; j < 6; ++j) {
                const bool written = c.limit && j == kIterationRate && v < c.voices;
                EXPECT_EQ(state.Out(j, v), written ? static_cast<float>(c.rate) : -1.0f)
                    << c.voices << " voices, limit " << c.limit << ", voice " << v << ", entry " << j;
            }
    }
}

TEST(ModuleAccessors, TheSpeedLimitOfAnIteration) {
    ValueStructure s;
    TSModul* iteration = s.Create(MT_Iteration);
    EXPECT_FALSE(iteration->GetLimSpeed()) << "a new Iteration";
    TSModul* noise = s.Create(kNoise);
    const struct Case {
        TSModul* module;
        bool on;
        bool shown;
    } cases[] = {
        {iteration, true, true},
        {iteration, false, false},
        {iteration, true, true},
        {noise, true, false},
    };
    for (const Case& c : cases) {
        c.module->SetLimSpeed(c.on);
        EXPECT_EQ(c.module->GetLimSpeed(), c.shown) << c.module->mType << " " << c.on;
        if (c.module->mpSrcVar != nullptr) {
            EXPECT_EQ(c.module->mpSrcVar->mLimitSpeed, c.on ? 1 : 0);
        }
    }
}

// "Enable Switch Off", "Disable Midi Out" and "Continuous": each setter writes its own word of the
// value source and leaves the others.
TEST(ModuleAccessors, TheOptionWordsOfThePropertiesPagesAreKeptApart) {
    ValueStructure s;
    TSModul* sw = s.Create(MT_Switch);
    TSModul* controller = s.Create(kControllerOut);
    TSModul* lamp = s.Create(kLamp);
    TSModul* noise = s.Create(kNoise);
    const struct Word {
        void (TSModul::*set)(int32_t);
        int32_t (TSModul::*get)() const;
        int32_t TSrcVar::*field;
    } words[] = {
        {&TSModul::SetSwitchOption, &TSModul::GetSwitchOption, &TSrcVar::mSwitchOffEnabled},
        {&TSModul::SetMidiCtrlOption, &TSModul::GetMidiCtrlOption, &TSrcVar::mMidiOutDisabled},
        {&TSModul::SetLampOption, &TSModul::GetLampOption, &TSrcVar::mContinuous},
    };
    const struct Case {
        TSModul* module;
        int word;
        int32_t value;
    } cases[] = {{sw, 0, 1},    {controller, 1, 1}, {lamp, 2, 1}, {lamp, 0, 3},
                 {noise, 0, 1}, {noise, 1, 1},      {noise, 2, 1}};
    for (const Case& c : cases) {
        for (const Word& w : words)
            (c.module->*w.set)(0);
        (c.module->*words[c.word].set)(c.value);
        int k = 0;
        for (const Word& w : words) {
            const int32_t want = c.module->mpSrcVar != nullptr && k == c.word ? c.value : 0;
            EXPECT_EQ((c.module->*w.get)(), want) << c.module->mType << ", word " << c.word << " of " << k;
            if (c.module->mpSrcVar != nullptr) {
                EXPECT_EQ(c.module->mpSrcVar->*w.field, want) << c.module->mType << ", word " << k;
            }
            ++k;
        }
    }
}

// The button range page: the default of a Button is its on value (1.0) or its off value (0.0).
TEST(ModuleAccessors, AButtonsDefaultIsItsOnOrOffValue) {
    ValueStructure s;
    TSModul* button = s.Create(MT_Button);
    TSModul* noise = s.Create(kNoise);
    EXPECT_FALSE(button->GetButtonOffFlag()) << "a new Button";
    const struct Case {
        TSModul* module;
        float before; // the default set on the range page
        int set;      // -1: the flag is only read
        float stored;
        bool shown;
    } cases[] = {
        {button, 0.0f, 1, 1.0f, true},   {button, 1.0f, 0, 0.0f, false}, {button, 0.25f, -1, 0.25f, true},
        {button, 0.0f, -1, 0.0f, false}, {noise, 0.0f, 1, 0.0f, false},
    };
    for (const Case& c : cases) {
        c.module->SetDefaultValue(c.before);
        if (c.set >= 0) c.module->SetButtonOffFlag(c.set != 0);
        EXPECT_EQ(c.module->GetDefaultValue(), c.stored) << c.before << " " << c.set;
        EXPECT_EQ(c.module->GetButtonOffFlag(), c.shown) << c.before << " " << c.set;
    }
}

// A filter reads the oscillator's "Out": per voice in a polyphonic instrument, one value in a
// one-voice one.
TEST(ModuleAccessors, TheInputValueOfAVoice) {
    const struct Case {
        int voices;
        int32_t voice;
        int32_t input;
        float value;
    } cases[] = {
        {5, 0, 0, 10.0f}, {5, 2, 0, 12.0f}, {5, 4, 0, 14.0f}, {5, 5, 0, 0.0f},  {5, -1, 0, 0.0f},
        {5, 0, 1, 0.0f},  {5, 0, -1, 0.0f}, {1, 0, 0, 10.0f}, {1, 3, 0, 10.0f}, {1, 0, 1, 0.0f},
    };
    for (int voices : {1, 5}) {
        edittest::EditStructure s(voices);
        TSModul* osc = s.Create(kSawtooth);
        TSModul* filter = s.Create(kFilter);
        filter->SetAlwaysActive(1);
        s.Wire(osc, 0, filter, 1);
        ASSERT_EQ(filter->mpMem->mppInputs[0], osc->mpMem->OutputValue(2, 0)) << voices;
        // What the oscillator put out in the last frame.
        for (int v = 0; v < voices; ++v)
            *osc->mpMem->OutputValue(2, v) = 10.0f + static_cast<float>(v);
        for (const Case& c : cases) {
            if (c.voices == voices) {
                EXPECT_EQ(filter->GetInputValue(c.voice, c.input), c.value)
                    << voices << " voices, voice " << c.voice << ", input " << c.input;
            }
        }

        // The voice the instrument played last, after all notes off has set its voices in order.
        s.top->mpInstr->AllNotesOff(false);
        for (int key = 60; key < 64 && s.top->mpInstr->GetLastPlayedVoice() <= 0; ++key)
            s.top->mpInstr->NoteOn(key, 1.0f);
        const int32_t current = s.top->mpInstr->GetLastPlayedVoice();
        ASSERT_GE(current, 0);
        ASSERT_LT(current, voices);
        if (voices > 1) {
            ASSERT_NE(current, 0) << "the test needs a voice other than the first";
        }
        EXPECT_EQ(filter->GetInputValueOfCurrentVoice(0), 10.0f + static_cast<float>(current)) << voices;

        TSModul* macro = s.Create(MT_Macro);
        EXPECT_EQ(macro->GetInputValue(0, 0), 0.0f) << "without a voice memory";
    }
}

// Entry j of a grain-curve table bent by the parameter, from its defining formula.
float BentCurve(int32_t parameter, int j) {
    const double x = j / 4095.0;
    if (parameter == 0) return static_cast<float>(x);
    const double c = std::pow(1.3, -static_cast<double>(parameter));
    return static_cast<float>((std::pow(c, x) - 1.0) / (c - 1.0));
}

TEST(ModuleAccessors, TheGrainCurveParametersOfTheGrainModules) {
    for (int type : {225, 344}) {
        edittest::EditStructure s;
        TSModul* grain = s.Create(type);
        ASSERT_NE(grain->mpVoiceAux, nullptr) << type;
        const float* rising = grain->mpVoiceAux->attackTable;
        const float* falling = grain->mpVoiceAux->decayTable;
        EXPECT_EQ(grain->GetGrainCurveA(), 0) << type;
        EXPECT_EQ(grain->GetGrainCurveB(), 0) << type;
        EXPECT_EQ(grain->GetGrainResolution(), 32) << type;

        // A curve parameter refills its own table only.
        grain->SetGrainCurveA(3);
        EXPECT_EQ(grain->GetGrainCurveA(), 3) << type;
        EXPECT_NEAR(rising[2048], BentCurve(3, 2048), 1e-6f) << type;
        EXPECT_GT(rising[2048], 2048.0f / 4095.0f) << type;
        EXPECT_EQ(falling[4095 - 2048], BentCurve(0, 2048)) << type;
        grain->SetGrainCurveB(-2);
        EXPECT_EQ(grain->GetGrainCurveB(), -2) << type;
        EXPECT_NEAR(falling[4095 - 1000], BentCurve(-2, 1000), 1e-6f) << type;
        EXPECT_NEAR(rising[2048], BentCurve(3, 2048), 1e-6f) << type;

        const std::pair<int32_t, int32_t> resolutions[] = {{64, 64}, {1, 1},     {128, 128},
                                                           {0, 1},   {129, 128}, {-7, 1}};
        for (const auto& [value, kept] : resolutions) {
            grain->SetGrainResolution(value);
            EXPECT_EQ(grain->GetGrainResolution(), kept) << type << " set " << value;
        }

        // The reset of a new insertion brings the defaults back.
        grain->ResetGrainCurves();
        EXPECT_EQ(grain->GetGrainCurveA(), 0) << type;
        EXPECT_EQ(grain->GetGrainResolution(), 32) << type;
        EXPECT_EQ(rising[2048], BentCurve(0, 2048)) << type;
    }

    edittest::EditStructure s;
    TSModul* saw = s.Create(kSawtooth);
    saw->SetGrainCurveA(5);
    saw->SetGrainCurveB(5);
    saw->SetGrainResolution(5);
    EXPECT_EQ(saw->mpVoiceAux, nullptr);
    EXPECT_EQ(saw->GetGrainCurveA(), 0);
    EXPECT_EQ(saw->GetGrainCurveB(), 0);
    EXPECT_EQ(saw->GetGrainResolution(), 32);
}

TEST(ModuleAccessors, TheLevelThatAPanelDisplayShows) {
    edittest::EditStructure s;
    struct Case {
        int type;
        bool fromSource; // the value source's current value, else 0.0
    } cases[] = {{MT_Fader, true}, {MT_Button, true},    {MT_List, true}, {MT_XY, true},
                 {33, true},       {MT_Constant, false}, {30, false},     {31, false}};
    for (const Case& c : cases) {
        TSModul* module = s.Create(c.type);
        ASSERT_NE(module->mpMem, nullptr) << c.type;
        ASSERT_NE(module->mpSrcVar, nullptr) << c.type;
        module->mpSrcVar->mValue = 0.375f; // the control stands there
        EXPECT_EQ(module->GetDisplayLevel(), c.fromSource ? 0.375f : 0.0f) << c.type;
    }
    // Mtr and Lvl keep their level in output 1; their type data gives them no output storage.
    TSModul* meter = s.Create(30);
    EXPECT_EQ(meter->mpMem->OutputValue(1), nullptr);
    EXPECT_EQ(meter->GetDisplayLevel(), 0.0f);
    // No value source: nothing to show, though the module puts out values.
    TSModul* saw = s.Create(kSawtooth);
    saw->mpMem->SetVoiceLayout(s.ensemble.GetModuleHeap()); // as the processing update lays it out
    ASSERT_NE(saw->mpMem->OutputValue(1), nullptr);
    *saw->mpMem->OutputValue(1) = 0.5f;
    EXPECT_EQ(saw->GetDisplayLevel(), 0.0f);
}

TEST(ModuleAccessors, ALampReadsTheFirstTwoOutputValues) {
    edittest::EditStructure s;
    TSModul* saw = s.Create(kSawtooth);
    saw->mpMem->SetVoiceLayout(s.ensemble.GetModuleHeap()); // as the processing update lays it out
    ASSERT_NE(saw->mpMem->OutputValue(1), nullptr);
    *saw->mpMem->OutputValue(0) = 0.25f;
    *saw->mpMem->OutputValue(1) = -0.75f;
    float first = 9.0f;
    float second = 9.0f;
    EXPECT_TRUE(saw->ReadLampState(first, second));
    EXPECT_EQ(first, 0.25f);
    EXPECT_EQ(second, -0.75f);

    // Without an output pair nothing is read.
    TSModul* lamp = s.Create(27);
    first = second = 9.0f;
    EXPECT_FALSE(lamp->ReadLampState(first, second));
    EXPECT_EQ(first, 9.0f);
    TSModul* macro = s.Create(MT_Macro);
    EXPECT_FALSE(macro->ReadLampState(first, second));
}

TEST(ModuleAccessors, AConstantIsRenamedAfterItsValue) {
    edittest::EditStructure s;
    TSModul* constant = s.Create(MT_Constant);
    std::vector<TSModul*>& renames = s.controller.moduleRenames;
    renames.clear();
    const std::pair<float, const char*> cases[] = {{0.25f, "0.25"}, {-3.0f, "-3"}, {1.0e7f, "1E+07"}};
    for (const auto& [value, name] : cases) {
        constant->SetRangeMin(value);
        EXPECT_EQ(std::string(constant->mName.GetText()), name) << value;
    }
    EXPECT_EQ(renames, std::vector<TSModul*>(3, constant)) << "the controller hears of every new name";

    // Another type keeps its name.
    TSModul* fader = s.Create(MT_Fader);
    const std::string before = fader->mName.GetText();
    renames.clear();
    fader->SetRangeMin(0.25f);
    EXPECT_EQ(std::string(fader->mName.GetText()), before);
    EXPECT_TRUE(renames.empty());

    fader->Rename(TStr("Volume"));
    EXPECT_EQ(std::string(fader->mName.GetText()), "Volume");
    EXPECT_EQ(renames, std::vector<TSModul*>{fader});
}

} // namespace

// Lamps, meters and the Multi Text show what is wired to their inputs: each display type has the
// inputs its view reads, and the readers take the values from there.
TEST(ModuleAccessors, DisplaysReadTheSignalsWiredToThem) {
    const struct Case {
        int type;
        int inputs;
    } cases[] = {{MT_Lamp, 1},  {MT_LampLevel, 1},  {MT_RGBLamp, 3},
                 {MT_Meter, 1}, {MT_MeterLevel, 1}, {MT_MultiText, 1}};
    for (const Case& c : cases) {
        edittest::EditStructure s;
        TSModul* display = s.Create(c.type);
        ASSERT_EQ(display->mNumInPorts, c.inputs) << c.type;
        ASSERT_NE(display->mpMem, nullptr) << c.type;
        // Shown on a panel, as the processing update keeps a display that is looked at.
        display->SetAlwaysActive(1);
        std::vector<TSModul*> sources;
        for (int k = 0; k < c.inputs; ++k) {
            sources.push_back(s.Create(kSawtooth));
            s.Wire(sources.back(), 0, display, k);
            ASSERT_EQ(display->mpMem->mppInputs[k], sources.back()->mpMem->OutputValue(2, 0)) << c.type;
            *sources.back()->mpMem->OutputValue(2, 0) = 0.25f * static_cast<float>(k + 1);
        }
        float value = -7.0f;
        if (c.type == MT_RGBLamp) {
            float g = -7.0f;
            float b = -7.0f;
            display->FetchRGBValues(value, g, b);
            EXPECT_EQ(g, 0.5f);
            EXPECT_EQ(b, 0.75f);
        } else if (HasLevelDisplay(c.type)) {
            // The level routine gathers the input's power; a fetch takes it and starts again.
            display->mpMem->SetVoiceLayout(s.ensemble.GetModuleHeap());
            ASSERT_NE(display->mpMem->OutputValue(1), nullptr) << c.type;
            MonoLevelFollower(display->mpMem);
            display->FetchLevel(value);
            EXPECT_EQ(value, 0.0625f) << c.type;
            display->FetchLevel(value);
            value = value == 0.0f ? 0.25f : -1.0f;
        } else {
            display->FetchMeterValue(value);
        }
        EXPECT_EQ(value, 0.25f) << c.type;
    }
    // Without voice memory the value stays as it was.
    edittest::EditStructure s;
    TSModul* lamp = s.Create(MT_Lamp);
    lamp->QueueVoiceMemoryRelease();
    s.ensemble.ReleasePendingObjects();
    ASSERT_EQ(lamp->mpMem, nullptr);
    float value = 3.0f;
    lamp->FetchMeterValue(value);
    lamp->FetchLevel(value);
    EXPECT_EQ(value, 3.0f);
}

// The range page sets the step size through the range: 0 asks for the 127 steps of the default,
// a size beyond the range leaves one step; the fader's range is 0 to 1.
TEST(ModuleAccessors, TheStepSizeThatTheRangePageEnters) {
    ValueStructure s;
    TSModul* fader = s.Create(MT_Fader);
    fader->SetRangeMin(0.0f);
    fader->SetRangeMax(1.0f);
    const struct Case {
        float size;
        int32_t steps;
    } cases[] = {{0.0f, 127}, {-3.0f, 127}, {5.0f, 1}, {1.0f, 1}, {0.25f, 4}, {0.3f, 3}};
    for (const Case& c : cases) {
        fader->SetNumSteps(10);
        fader->SetRangeStep(c.size);
        EXPECT_EQ(fader->GetNumSteps(), c.steps) << c.size;
    }
}

// The snapshot page shows the id less 10000; a number another control of the instrument holds, or
// one past the last id, keeps the id.
TEST(ModuleAccessors, TheSnapshotIdThatThePageEnters) {
    ValueStructure s;
    TSModul* a = s.Create(MT_Fader);
    TSModul* b = s.Create(MT_Fader);
    a->SetSnapId(40);
    b->SetSnapId(41);
    const struct Case {
        int32_t entered;
        int32_t shown;
    } cases[] = {{40, 41}, {77, 77}, {2147473648, 77}, {2147473647, 2147473647}};
    for (const Case& c : cases) {
        b->SetSnapId(c.entered);
        EXPECT_EQ(b->GetSnapId(), c.shown) << c.entered;
    }
    EXPECT_EQ(a->GetSnapId(), 40);
}

// A Button's default position and a Switch's default entry as the pages show them.
TEST(ModuleAccessors, TheDefaultsThatTheSwitchPagesEnter) {
    ValueStructure s;
    TSModul* button = s.Create(MT_Button);
    button->SetDefaultOn(5);
    EXPECT_EQ(button->GetDefaultOn(), 1);
    EXPECT_EQ(button->GetDefaultValue(), 1.0f);
    button->SetDefaultOn(0);
    EXPECT_EQ(button->GetDefaultOn(), 0);

    TSModul* sw = CreateSwitch(s, 4);
    const struct Case {
        int32_t entered;
        int32_t shown;
    } cases[] = {{9, 4}, {2, 2}, {0, 0}, {-1, 0}};
    for (const Case& c : cases) {
        sw->SetSwitchDefault(c.entered);
        EXPECT_EQ(sw->GetSwitchDefault(), c.shown) << c.entered;
    }
}
