// The oscillators, filters and envelopes as the type table and the routine choosers see them: every
// port of their type records stays inside the voice memory that the record asks for, every event
// input is served by the routine of its family in both libraries, and the choosers hand out the
// family's routines for one voice and for several.
#include "AudioRoutineChooser.h"
#include "EnvelopeEvents.h"
#include "Envelopes.h"
#include "EventDispatcher.h"
#include "FilterEvents.h"
#include "Filters.h"
#include "ModuleTypeTable.h"
#include "OscillatorEvents.h"
#include "Oscillators.h"
#include "RoutineTestSupport_test.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using routinetest::EventRoutineOf;
using routinetest::FakeMem;
using routinetest::MonoRoutineOf;
using routinetest::PolyRoutineOf;

std::vector<int> SoundTypes() {
    std::vector<int> types;
    for (int t = 170; t <= 206; ++t)
        types.push_back(t);
    for (int t = 262; t <= 279; ++t)
        types.push_back(t);
    for (int t = 300; t <= 321; ++t)
        types.push_back(t);
    return types;
}

TEST(SoundRoutineTables, PortRecordsFitTheVoiceMemoryAndEveryEventInputIsServed) {
    for (int type : SoundTypes()) {
        SCOPED_TRACE(type);
        const TModDat* dat = GetModDat(type);
        ASSERT_NE(dat, nullptr);
        ASSERT_GT(dat->outPorts->count, 0);
        int audioInputs = 0;
        for (int k = 0; k < dat->inPorts->count; ++k) {
            const TInPortData& in = dat->inPorts->records[k];
            if (in.kind == 1) {
                ++audioInputs;
                EXPECT_LT(in.slot, dat->numAudioInputs) << in.name;
            } else {
                ASSERT_EQ(in.kind, 3) << in.name;
                EXPECT_NE(EventRoutineOf(in.slot), nullptr) << in.name << " " << in.slot;
                EXPECT_EQ(ChooseMonoEventRoutine(in.slot), EventRoutineOf(in.slot)) << in.slot;
                EXPECT_EQ(ChoosePolyEventRoutine(in.slot), EventRoutineOf(in.slot)) << in.slot;
            }
        }
        EXPECT_EQ(audioInputs, dat->numAudioInputs);
        for (int k = 0; k < dat->outPorts->count; ++k) {
            const TOutPortData& out = dat->outPorts->records[k];
            if (out.kind == 1)
                EXPECT_LT(out.slot, dat->numOutputValues) << out.name;
            else
                EXPECT_LT(out.slot, dat->numEventOutLists) << out.name;
        }
    }
}

TEST(SoundRoutineTables, ChoosersHandOutTheFamilyRoutines) {
    for (int type : SoundTypes()) {
        SCOPED_TRACE(type);
        const TModDat* dat = GetModDat(type);
        FakeMem mono = FakeMem::Mono(dat->numAudioInputs, dat->numOutputValues);
        FakeMem poly = FakeMem::Poly(6, dat->numAudioInputs, dat->numOutputValues);
        auto monoModule = routinetest::MakeModule(mono.mem, type);
        auto polyModule = routinetest::MakeModule(poly.mem, type);
        for (std::uint8_t mode : {0, 1, 2, 3, 4, 5, 6, 7}) {
            monoModule->mFlags1 = mode;
            polyModule->mFlags1 = mode;
            AudioRoutine m;
            AudioRoutine p;
            if (type == 312 || type == 313) {
                m = ChooseMonoLadderRoutine(*monoModule);
                p = ChoosePolyLadderRoutine(*polyModule);
                EXPECT_EQ(m, MonoLadderRoutine(type, mode));
                EXPECT_EQ(p, PolyLadderRoutine(type, mode));
                EXPECT_EQ(ChooseMonoAudioRoutine(*monoModule), nullptr);
            } else {
                m = ChooseMonoAudioRoutine(*monoModule);
                p = ChoosePolyAudioRoutine(*polyModule);
                EXPECT_EQ(m, MonoRoutineOf(type));
                EXPECT_EQ(p, PolyRoutineOf(type));
            }
            ASSERT_NE(m, nullptr);
            ASSERT_NE(p, nullptr);
            EXPECT_NE(m, p);
        }
        // A polyphonic routine is never handed to a one-voice memory.
        EXPECT_EQ(ChoosePolyAudioRoutine(*monoModule), nullptr);
    }
}

} // namespace
