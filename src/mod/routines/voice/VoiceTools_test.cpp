// The voice tools: the Audio Voice Combiner sums the voices into one, the Voice Spreader passes a
// monophonic event on at the voice it arrives with.
#include "EventDispatcher.h"
#include "ModuleRoutineTable.h"
#include "NInputAudioRoutines.h"
#include "RoutineTestSupport_test.h"
#include "VoiceToolEvents.h"
#include "VoiceToolRoutines.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace {

using routinetest::Call;
using routinetest::Calls;
using routinetest::FakeMem;
using routinetest::MakeModule;
using routinetest::RecordCall;

TEST(AudioVoiceCombiner, SumsEveryVoiceIntoTheFirstEntryWithoutScaling) {
    for (int voices : {2, 5, 8, 9}) {
        SCOPED_TRACE(voices);
        FakeMem m = FakeMem::Poly(voices, 1, 1);
        float expected = 0.0f;
        for (int v = 0; v < voices; ++v) {
            m.In(0, v) = 0.25f * static_cast<float>(v + 1) - 1.0f;
            expected += m.In(0, v);
            m.Out(0, v) = 7.0f; // only entry 0 is written
        }
        PolyAudioVoiceCombiner(&m.mem);
        EXPECT_EQ(m.Out(0, 0), expected);
        for (int v = 1; v < voices; ++v)
            EXPECT_EQ(m.Out(0, v), 7.0f) << "voice " << v;
    }
}

TEST(AudioVoiceCombiner, TheTableServesBothFormsAndOneVoiceCopies) {
    const TypeRoutines* row = FindTypeRoutines(MT_AudioVoiceCombiner);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->poly.routine, &PolyAudioVoiceCombiner);
    EXPECT_EQ(row->mono.routine, &MonoCopy);
}

TEST(VoiceSpreader, EachTargetIsCalledOnceAtTheIncomingVoice) {
    FakeMem spreader = FakeMem::Poly(4, 0, 1, 1);
    FakeMem first = FakeMem::Poly(4, 0, 1);
    FakeMem second = FakeMem::Poly(2, 0, 1);
    auto module = MakeModule(spreader.mem, 520);
    auto firstModule = MakeModule(first.mem);
    auto secondModule = MakeModule(second.mem);
    spreader.mem.AddTarget(0, &RecordCall, &first.mem);
    spreader.mem.AddTarget(0, &RecordCall, &second.mem);
    Calls().clear();

    // A monophonic source calls the spreader once per spreader voice.
    for (int v = 0; v < 4; ++v)
        ChoosePolyEventRoutine(231)(&spreader.mem, v, 0.5f);
    const std::vector<Call> expected = {
        {&first.mem, 0, 0.5f}, {&second.mem, 0, 0.5f}, {&first.mem, 1, 0.5f}, {&second.mem, 1, 0.5f},
        {&first.mem, 2, 0.5f}, {&first.mem, 3, 0.5f}, // the two-voice target has no voices 2 and 3
    };
    EXPECT_EQ(Calls(), expected);
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(spreader.Out(0, v), 0.5f);
}

TEST(VoiceSpreader, OneVoiceStoresTheValueAndPassesTheVoiceOn) {
    FakeMem spreader = FakeMem::Mono(0, 1, 1);
    FakeMem target = FakeMem::Poly(4, 0, 1);
    auto module = MakeModule(spreader.mem, 520);
    auto targetModule = MakeModule(target.mem);
    spreader.mem.AddTarget(0, &RecordCall, &target.mem);
    Calls().clear();

    EXPECT_EQ(ChooseMonoEventRoutine(231), &MonoVoiceSpreaderEvent);
    MonoVoiceSpreaderEvent(&spreader.mem, 0, -3.0f);
    EXPECT_EQ(spreader.Out(0), -3.0f);
    EXPECT_EQ(Calls(), (std::vector<Call>{{&target.mem, 0, -3.0f}}));
}

// At audio rate every voice takes the first entry of the input (the source's first voice), bit for
// bit; with one voice the input's value. Both forms are the routines of the type's row.
TEST(VoiceSpreader, EveryVoiceTakesTheFirstEntryOfTheInput) {
    const float payloadNaN = std::bit_cast<float>(0x7FC01234u);
    for (const float first : {-0.25f, payloadNaN}) {
        SCOPED_TRACE(first);
        for (int voices : {2, 5, 16}) {
            FakeMem m = FakeMem::Poly(voices, 1, 1);
            for (int v = 0; v < voices; ++v)
                m.In(0, v) = v == 0 ? first : 9.0f + static_cast<float>(v);
            routinetest::PolyRoutineOf(520)(&m.mem);
            for (int v = 0; v < voices; ++v)
                EXPECT_EQ(std::bit_cast<std::uint32_t>(m.Out(0, v)), std::bit_cast<std::uint32_t>(first))
                    << voices << " voices, voice " << v;
        }
        FakeMem one = FakeMem::Mono(1, 1);
        one.In(0) = first;
        routinetest::MonoRoutineOf(520)(&one.mem);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(one.Out(0)), std::bit_cast<std::uint32_t>(first));
    }
}

} // namespace
