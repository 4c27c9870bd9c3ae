/*
 * Checks the event id lookups from the bare listing up to GetEventFkt, which puts the
 * sample-memory lookups in front of the dispatchers. The dispatchers need only an id, so their
 * tests sweep id ranges and compare routine addresses without running a routine. GetEventFkt also
 * depends on the tables installed through SetEventRoutineTables; the tests that use it install a
 * set first and put the earlier one back at their end.
 */
#include "EventDispatcher.h"

#include "CloudDelay.h"
#include "EventRoutineChoice.h"
#include "GrainCloud.h"
#include "GrainPlayers.h"
#include "GrowingInputEvents.h"
#include "ModuleRoutineTable.h"
#include "Multiplex16.h"
#include "SamplerVoices.h"
#include "ScopeCapture.h"
#include "TSModul.h"
#include "TapeDeck.h"
#include "testdata/EventDispatchExpected.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <vector>

namespace {

// The ids that the routine table lists for a dispatcher, from -10 to 10400.
std::vector<int> ListedIds(bool (*listed)(std::int32_t)) {
    // Ids are gathered in ascending order, so an expected array must be sorted the same way to
    // compare equal. The sweep begins below zero so that a negative id listed by mistake shows up
    // as a difference.
    std::vector<int> ids;
    for (int id = -10; id <= 10400; ++id)
        if (listed(id)) ids.push_back(id);
    return ids;
}

// The expected listings come from an independent parse of the dispatchers' listings
// (testdata/EventDispatchExpected.h, written by tools/extract_event_ids.py).
TEST(EventDispatcher, ListedIdsAreThoseOfTheListings) {
    EXPECT_EQ(ListedIds(&IsListedByPolyDispatcher),
              std::vector<int>(std::begin(expected::kPolyListedIds), std::end(expected::kPolyListedIds)));
    EXPECT_EQ(ListedIds(&IsListedByMonoDispatcher),
              std::vector<int>(std::begin(expected::kMonoListedIds), std::end(expected::kMonoListedIds)));
    // Fixed counts catch a loss that the comparisons above miss: the same id gone from both the
    // routine table and the expected data.
    EXPECT_EQ(std::size(expected::kPolyListedIds), 482u);
    EXPECT_EQ(std::size(expected::kMonoListedIds), 525u);
    for (int id : expected::kMonoOnlyIds) {
        EXPECT_TRUE(IsListedByMonoDispatcher(id)) << id;
        EXPECT_FALSE(IsListedByPolyDispatcher(id)) << id;
        EXPECT_EQ(ChoosePolyEventRoutine(id), &DoNothing) << id;
    }
    // The families of the table match those of the listing.
    const auto families = AllEventFamilies();
    // The sizes must agree before the loop, which indexes the expected array by the table's count.
    ASSERT_EQ(families.size(), std::size(expected::kEventFamilies));
    for (std::size_t i = 0; i < families.size(); ++i) {
        EXPECT_EQ(families[i].firstId, expected::kEventFamilies[i].firstId);
        EXPECT_EQ(families[i].count, expected::kEventFamilies[i].count);
    }
}

TEST(EventDispatcher, NeverAnswersNone) {
    // These ids end in DoNothing for both forms; 20000 lies beyond the range that the sweep below
    // covers.
    for (int id : {0, -1, -5, 43, 9000, 9066, 9999, 10330, 20000, 341, 60, 137}) {
        EXPECT_EQ(ChoosePolyEventRoutine(id), &DoNothing) << id;
        EXPECT_EQ(ChooseMonoEventRoutine(id), &DoNothing) << id;
    }
    // The sweep asks only for a non-null answer, whether or not the id is listed. ASSERT stops at
    // the first bad id.
    for (int id = -2; id <= 10400; ++id) {
        ASSERT_NE(ChoosePolyEventRoutine(id), nullptr) << id;
        ASSERT_NE(ChooseMonoEventRoutine(id), nullptr) << id;
    }
}

TEST(EventDispatcher, FamiliesHandOutTheMemberOfTheIndex) {
    struct Case {
        int firstId;
        int count;
        EventRoutine (*poly)(int);
        EventRoutine (*mono)(int);
    };
    const Case cases[] = {
        {kAddInEventId, 64, &PolyAddInEvent, &MonoAddInEvent},
        {kMultInEventId, 64, &PolyMultInEvent, &MonoMultInEvent},
        {kMixerLevelEventId, 32, &PolyMixerLevelEvent, &MonoMixerLevelEvent},
        {kStereoMixerLevelEventId, 21, &PolyStereoMixerLevelEvent, &MonoStereoMixerLevelEvent},
        {kStereoMixerPanEventId, 21, &PolyStereoMixerPanEvent, &MonoStereoMixerPanEvent},
    };
    for (const Case& c : cases) {
        for (int k = 0; k < c.count; ++k) {
            EXPECT_EQ(ChoosePolyEventRoutine(c.firstId + k), c.poly(k)) << c.firstId + k;
            EXPECT_EQ(ChooseMonoEventRoutine(c.firstId + k), c.mono(k)) << c.firstId + k;
            // The two forms must differ, or the two checks above would also pass with the forms
            // swapped.
            EXPECT_NE(c.poly(k), c.mono(k));
        }
    }
    // Input 1 and input 64 of Add.
    EXPECT_EQ(ChoosePolyEventRoutine(10000), PolyAddInEvent(0));
    // The literal ids pin the first and the last member; the loop builds its ids from the
    // constants and would still pass if those moved.
    EXPECT_EQ(ChoosePolyEventRoutine(10063), PolyAddInEvent(63));
}

TEST(EventDispatcher, GetEventFktServesOneVoiceFromTheMonophonicDispatcherOnly) {
    const EventRoutineTables previous = SetEventRoutineTables(DefaultEventRoutineTables());
    TSModul module(nullptr, nullptr);
    module.mType = MT_Adder;
    EXPECT_EQ(GetEventFkt(module, 1, 10005), MonoAddInEvent(5));
    EXPECT_EQ(GetEventFkt(module, 4, 10005), PolyAddInEvent(5));
    // An id that only the polyphonic side would know never reaches a one-voice module.
    const EventRoutineTables polyOnly{nullptr, nullptr, [](std::int32_t) -> EventRoutine { return nullptr; },
                                      [](std::int32_t id) { return ChoosePolyEventRoutine(id); }};
    // With these tables one lambda answers null for every id and the other asks the polyphonic
    // dispatcher. Null for one voice therefore shows that GetEventFkt does not fall back to the
    // polyphonic side, while two voices still get member 5.
    SetEventRoutineTables(polyOnly);
    EXPECT_EQ(GetEventFkt(module, 1, 10005), nullptr);
    EXPECT_EQ(GetEventFkt(module, 2, 10005), PolyAddInEvent(5));
    SetEventRoutineTables(previous);
}

// The sample-memory inputs are served ahead of the dispatchers, with one routine for any voice
// count; the dispatchers do not list them, and no other id reaches the sampling lookups.
TEST(EventDispatcher, SampleMemoryInputsAreServedAheadOfTheDispatchers) {
    using S = TapeDeckState;
    struct Case {
        std::int32_t id;
        EventRoutine routine; // null: one of the deck's own routines
    };
    const Case cases[] = {
        {S::kRecId, nullptr},
        {S::kPlayId, nullptr},
        {S::kLoopId, nullptr},
        {S::kPauseId, nullptr},
        {S::kPosId, nullptr},
        {S::kSpdId, nullptr},
        {kPitchId, &OnPitch},
        {kSamplerTrigId, &OnSamplerTrigger},
        {kSamplerFmTrigId, &OnSamplerFmTrigger},
        {kSamplerLoopGateId, &OnSamplerLoopGate},
        {kGrainResynthGateId, &OnGrainResynthGate},
        {kPitchformerGateId, &OnPitchformerGate},
        {kBeatClockId, &OnBeatClock},
        {kBeatResetId, &OnBeatReset},
        {kBeatClockAtId, &OnBeatClockAt},
        {kBeatRunId, &OnBeatRun},
        {kScopeTrigId, &OnScopeTrigger},
        {kScopeTimePosId, &OnScopeTimePos},
        {kScopeTimeScaleId, &OnScopeTimeScale},
        {kScopeYPosId, &OnScopeYPos},
        {kScopeYScaleId, &OnScopeYScale},
        {kMultiplexPosId, &OnMultiplexPosition},
        {kGrainCloudGateId, &OnGrainCloudGate},
        {kCloudDelayGateId, &OnCloudDelayGate},
        {kCloudDelayFreezeId, &OnCloudDelayFreeze},
    };
    const EventRoutineTables previous = SetEventRoutineTables(DefaultEventRoutineTables());
    TSModul module(nullptr, nullptr);
    module.mType = MT_Sampler;
    // Collects the answers for the rows with a null routine; a set drops duplicates, so its final
    // size counts distinct routines.
    std::set<EventRoutine> deckRoutines;
    std::set<std::int32_t> ids;
    for (const Case& c : cases) {
        ids.insert(c.id);
        const EventRoutine one = GetEventFkt(module, 1, c.id);
        ASSERT_NE(one, nullptr) << c.id;
        // DoNothing would mean that the id fell through to a dispatcher, which gives it for ids it
        // does not list.
        EXPECT_NE(one, &DoNothing) << c.id;
        EXPECT_EQ(GetEventFkt(module, 4, c.id), one) << c.id;
        if (c.routine != nullptr) {
            EXPECT_EQ(one, c.routine) << c.id;
        } else {
            deckRoutines.insert(one);
        }
        EXPECT_FALSE(IsListedByPolyDispatcher(c.id)) << c.id;
        EXPECT_FALSE(IsListedByMonoDispatcher(c.id)) << c.id;
    }
    // The deck's six inputs have six routines of their own.
    EXPECT_EQ(deckRoutines.size(), 6u);
    // This takes a second pass because the deck's set is complete only after the first.
    for (const Case& c : cases)
        if (c.routine != nullptr) {
            EXPECT_EQ(deckRoutines.count(c.routine), 0u) << c.id;
        }
    // Tests both directions: ids from the cases must have a sampling routine in each form, and the
    // remaining ids in the range must have none, or a lookup would hide a dispatcher's routine.
    for (std::int32_t id = -2; id <= 10400; ++id) {
        const bool sampling = ids.count(id) != 0;
        EXPECT_EQ(ChooseMonoSamplingEventRoutine(id) != nullptr, sampling) << id;
        EXPECT_EQ(ChoosePolySamplingEventRoutine(id) != nullptr, sampling) << id;
    }
    SetEventRoutineTables(previous);
}

} // namespace
