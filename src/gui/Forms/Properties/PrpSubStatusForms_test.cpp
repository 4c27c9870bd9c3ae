// The status and behaviour sub-forms over a structure whose edits run through the undo manager:
// each switch and each final value is one named step (or none where the value is already set),
// and the sub-forms show what the step left.
#include "PrpSubStatusForms.h"

#include "ModuleTypeId.h"
#include "PrpSubFormsTestSupport_test.h"
#include "TSModul.h"

#include <algorithm>
#include <functional>

namespace {

using subformtest::SubFormTest;
using SubForms = SubFormTest;

// A click on a status switch: one step of its name, the processing rebuilt where the command asks
// for it, the switch showing the module's state afterwards.
TEST_F(SubForms, StatusSwitchesRecordOneStepEach) {
    TSModul* noise = s.Create(MT_Noise);
    TSModul* fader = s.Create(MT_Fader);
    const struct Case {
        const char* what;
        std::function<std::unique_ptr<PrpSubStatusForm>(SubForms&, TSModul*)> load;
        TSModul* module;
        int32_t id;
        std::function<bool(const TSModul&)> state;
        const char* step;
        bool rebuilds;
    } cases[] = {
        {"poly: mute", [](SubForms& t, TSModul* m) { return t.Load<PrpSubStatusPolyForm>(m); }, noise, 7,
         [](const TSModul& m) { return m.IsMuted(); }, "Mute on", true},
        {"poly: mono", [](SubForms& t, TSModul* m) { return t.Load<PrpSubStatusPolyForm>(m); }, noise, 2,
         [](const TSModul& m) { return m.IsForcedMono(); }, "Mono on", true},
        {"mono: mute", [](SubForms& t, TSModul* m) { return t.Load<PrpSubStatusMonoForm>(m); }, fader, 7,
         [](const TSModul& m) { return m.IsMuted(); }, "Mute on", true},
        {"active: mute", [](SubForms& t, TSModul* m) { return t.Load<PrpSubStatusAlwaysActForm>(m); }, fader,
         2, [](const TSModul& m) { return m.IsMuted(); }, "Mute off", true},
        {"active: always active",
         [](SubForms& t, TSModul* m) { return t.Load<PrpSubStatusAlwaysActForm>(m); }, fader, 7,
         [](const TSModul& m) { return m.IsAlwaysActive(); }, "Always Active", false},
        {"active mono: mute",
         [](SubForms& t, TSModul* m) { return t.Load<PrpSubStatusMuteAlwaysActForm>(m); }, noise, 8,
         [](const TSModul& m) { return m.IsMuted(); }, "Mute off", true},
    };
    for (const Case& c : cases) {
        auto form = c.load(*this, c.module);
        const bool before = c.state(*c.module);
        EXPECT_EQ(State(*form, c.id), before ? 1 : 0) << c.what;
        const int steps = Steps();
        const int rebuilt = s.listener.processing;
        Click(*form, c.id);
        EXPECT_EQ(Steps(), steps + 1) << c.what;
        EXPECT_EQ(LastStep(), c.step) << c.what;
        EXPECT_EQ(c.state(*c.module), !before) << c.what;
        EXPECT_EQ(State(*form, c.id), before ? 0 : 1) << c.what;
        EXPECT_EQ(s.listener.processing > rebuilt, c.rebuilds) << c.what;
    }
}

// "Always Active" switched to the state the module has already (set elsewhere while the form
// showed the old state) records nothing.
TEST_F(SubForms, AlwaysActiveToItsOwnStateRecordsNothing) {
    TSModul* fader = s.Create(MT_Fader);
    auto form = Load<PrpSubStatusAlwaysActForm>(fader);
    ASSERT_FALSE(fader->IsAlwaysActive());
    ASSERT_EQ(State(*form, 7), 0);
    fader->SetAlwaysActive(1);
    const int steps = Steps();
    Click(*form, 7);
    EXPECT_EQ(Steps(), steps);
    EXPECT_TRUE(fader->IsAlwaysActive());
    EXPECT_EQ(State(*form, 7), 1);
}

// "Min Num Port Groups" 4 on a mixer of one block adds three blocks in the step that sets the
// minimum; undo removes them and restores the minimum.
TEST_F(SubForms, TheGrowingMinimumAddsBlocksInItsStep) {
    TSModul* mixer = s.Create(MT_Mixer);
    auto form = Load<PrpSubGrowMinForm>(mixer);
    const int32_t inputs = mixer->mNumInPorts;
    // A new mixer keeps no minimum; the field shows its least value.
    const int32_t minimum = std::max(mixer->GetGrowMinimum(), 1);
    EXPECT_EQ(Value(*form, 1), static_cast<float>(minimum));
    const int steps = Steps();
    Type(*form, 1, 4.0f);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(LastStep(), "Growing Block Minimum");
    EXPECT_EQ(mixer->GetGrowMinimum(), 4);
    EXPECT_EQ(mixer->mNumInPorts, 8);
    s.undo().Undo();
    EXPECT_EQ(mixer->mNumInPorts, inputs);
    EXPECT_EQ(mixer->GetGrowMinimum(), minimum);
}

// The rate of an Iteration: a new rate is one step, the current one none; the speed limit is one
// step that rebuilds the processing.
TEST_F(SubForms, TheIterationRateAndItsLimit) {
    TSModul* iteration = s.Create(MT_Iteration);
    auto form = Load<PrpSubIterationForm>(iteration);
    const int32_t rate = iteration->GetPerSecond();
    EXPECT_EQ(Value(*form, 1), static_cast<float>(rate));
    const int steps = Steps();
    Type(*form, 1, static_cast<float>(rate));
    EXPECT_EQ(Steps(), steps) << "the current rate";
    Type(*form, 1, 250.4f);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(LastStep(), "Iterations Per Second");
    EXPECT_EQ(iteration->GetPerSecond(), 250);
    const int rebuilt = s.listener.processing;
    const bool limited = iteration->GetLimSpeed();
    Click(*form, 3);
    EXPECT_EQ(Steps(), steps + 2);
    EXPECT_EQ(iteration->GetLimSpeed(), !limited);
    EXPECT_GT(s.listener.processing, rebuilt);
    EXPECT_EQ(State(*form, 3), limited ? 0 : 1);
}

// The grain switches record a step only for a change; the fields are bound to the grain shape.
TEST_F(SubForms, TheGrainShapeAndSwitches) {
    TSModul* cloud = s.Create(MT_GrainCloud);
    auto form = Load<PrpSubGrainCloudForm>(cloud);
    const int steps = Steps();
    Type(*form, 7, 200.0f); // the field's 129, kept at 128 by the module
    EXPECT_EQ(cloud->GetGrainOverlap(), 128);
    Type(*form, 7, 12.0f);
    EXPECT_EQ(cloud->GetGrainOverlap(), 12);
    EXPECT_EQ(LastStep(), "Set Grain Overlap");
    const int32_t pj = cloud->GetPJStatic();
    Click(*form, 10);
    EXPECT_EQ(cloud->GetPJStatic(), pj != 0 ? 0 : 1);
    EXPECT_EQ(LastStep(), "Set PJ Static");
    EXPECT_EQ(Steps(), steps + 3);
}

// "SubMidiReceive": "MIDI Note" while the type is a controller records one "Remote Type" step and
// leaves only "MIDI Note" on; pressing it again (off) shows it on again without a step.
TEST_F(SubForms, TheRemoteTypeIsARadioGroup) {
    TSModul* fader = s.Create(MT_Fader);
    auto form = Load<PrpSubReceiveMidiForm>(fader);
    ASSERT_EQ(fader->GetRemoteType(), 0);
    EXPECT_EQ(State(*form, 16), 1);
    const int steps = Steps();
    Click(*form, 23);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(LastStep(), "Remote Type");
    EXPECT_EQ(fader->GetRemoteType(), 2);
    EXPECT_EQ(State(*form, 16), 0);
    EXPECT_EQ(State(*form, 17), 0);
    EXPECT_EQ(State(*form, 23), 1);
    Click(*form, 23);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(State(*form, 23), 1);
    s.undo().Undo();
    EXPECT_EQ(fader->GetRemoteType(), 0);
}

// The global automation id: "---" above the instrument's ids, else the id plus its base.
TEST_F(SubForms, TheGlobalAutomationId) {
    const struct Case {
        int32_t id, inUse, base;
        const char* text;
    } cases[] = {{3, 2, 100, "---"}, {2, 2, 100, "102"}, {1, 8, 0, "1"}, {9999, 0, 0, "---"}};
    for (const Case& c : cases)
        EXPECT_EQ(PrpSubAutomationForm::GlobalIdText(c.id, c.inUse, c.base), c.text) << c.id;
}

// Forms without a target, and targets without a value source, leave every control alone.
TEST_F(SubForms, WithoutATargetNothingHappens) {
    auto status = Load<PrpSubStatusPolyForm>(nullptr);
    auto midi = Load<PrpSubReceiveMidiForm>(s.Create(MT_Noise));
    const int steps = Steps();
    Click(*status, 7);
    Click(*midi, 23);
    Click(*midi, 9);
    EXPECT_EQ(Steps(), steps);
}

} // namespace
