// What the curve routines read of the document and ask of it goes through the module record: the
// redraw request of the envelopes', filters' and oscillators' event routines and the ensemble's
// sample rate in the filter curves, also in a record remade by undo and redo.
#include "EditTestSupport_test.h"
#include "EnvelopeEvents.h"
#include "FilterEvents.h"
#include "FilterState.h"
#include "GraphCurves.h"
#include "ModuleTypeId.h"
#include "OscillatorEvents.h"
#include "RoutineTestSupport_test.h"
#include "TModuleMem.h"
#include "TickRoutineGetters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using edittest::ConsumerStructure;

namespace {

class CurveCopies : public routinetest::SharedTablesFixture {};

constexpr std::int32_t kCurveChanged = 2; // the view update code of a changed curve

// Takes the module out by undo and puts it back by redo: its record is made afresh.
void RemakeRecord(ConsumerStructure& s, TSModul* module) {
    ASSERT_TRUE(s.undo().CanUndo());
    s.undo().Undo();
    ASSERT_EQ(module->mpMem, nullptr);
    s.undo().Redo();
    ASSERT_NE(module->mpMem, nullptr);
    s.Ready(module);
}

TEST_F(CurveCopies, EventRoutinesThatChangeACurveMarkTheOwnersPanels) {
    struct Case {
        const char* name;
        int type;
        EventRoutine event;
        float value;
    };
    const Case cases[] = {
        {"envelope attack", MT_ADSREnv, &AttackTimeEvent, 0.5f},
        {"filter cutoff", MT_OnePoleFilter, &PitchToOnePoleCoefEvent, 60.0f},
        {"oscillator pitch", MT_Sawtooth, &PitchToFrequencyEvent, 60.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConsumerStructure s;
        TSModul* module = s.Create(c.type);
        ASSERT_NE(module, nullptr);
        s.Ready(module);
        module->TakePanelRefresh();
        c.event(module->mpMem, 0, c.value);
        EXPECT_EQ(module->TakePanelRefresh() & kCurveChanged, kCurveChanged);

        RemakeRecord(s, module);
        module->TakePanelRefresh();
        c.event(module->mpMem, 0, c.value);
        EXPECT_EQ(module->TakePanelRefresh() & kCurveChanged, kCurveChanged);
    }
}

// The ladder's curve at cutoff coefficient `cutoff` and resonance 2.
std::vector<float> LadderCurve(TSModul& ladder, float cutoff) {
    TModuleMem& mem = *ladder.mpMem;
    *mem.OutputValue(LadderSlot::kCutoff, 0) = cutoff;
    *mem.OutputValue(LadderSlot::kResonance, 0) = 2.0f;
    std::vector<float> values(200, -7.0f);
    const GraphRoutine routine = ChooseGraphRoutine(ladder);
    EXPECT_NE(routine, nullptr);
    if (routine != nullptr) routine(&mem, values.data(), 200, 101);
    return values;
}

// The ladder's frequency axis runs from 10 Hz at the ensemble's sample rate: at half the rate a
// cutoff coefficient draws what half that coefficient draws at the full rate.
TEST_F(CurveCopies, FilterCurvesFollowTheSampleRateOfTheEnsemble) {
    ConsumerStructure s;
    TSModul* ladder = s.Create(MT_LadderFilter);
    ASSERT_NE(ladder, nullptr);
    s.Ready(ladder);
    ASSERT_EQ(s.ensemble.GetSampleRate(), 44100);
    const std::vector<float> full = LadderCurve(*ladder, 0.3f);
    ASSERT_NE(full, LadderCurve(*ladder, 0.6f));

    s.ensemble.SetSampleRate(22050, false);
    EXPECT_EQ(LadderCurve(*ladder, 0.6f), full);

    // Taken out by undo, the rate changed meanwhile, put back by redo.
    s.undo().Undo();
    s.ensemble.SetSampleRate(44100, false);
    s.undo().Redo();
    s.Ready(ladder);
    EXPECT_EQ(LadderCurve(*ladder, 0.3f), full);
    s.ensemble.SetSampleRate(22050, false);
    EXPECT_EQ(LadderCurve(*ladder, 0.6f), full);
}

} // namespace
