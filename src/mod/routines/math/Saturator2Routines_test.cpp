// The Saturator 2: a new module's voices start with the plain curve (levels +2 and -2, no knee),
// its control inputs reshape the curve of the voice they reach, and the audio routine applies it.
#include "ModuleTypeId.h"
#include "ProcessingTestSupport_test.h"
#include "RoutineTestSupport_test.h"
#include "Saturator2Routines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace saturator2 {
namespace {

using routinetest::Bits;
using routinetest::FakeMem;

class Saturator2Routines : public routinetest::SharedTablesFixture {};

// Slot `slot` of voice `voice`; NaN when the memory has no such slot.
float Slot(TModuleMem* mem, int slot, int voice) {
    const float* at = EventSlot(mem, slot, voice);
    return at != nullptr ? *at : std::nanf("");
}

EventRoutine RoutineOf(std::int32_t id, const TModuleMem* mem) {
    const EventRoutines* row = FindEventRoutines(id);
    return row == nullptr ? nullptr : (mem->mpOut != nullptr ? row->mono : row->poly);
}

// The curve of the audio step in double precision, from the slots as the event routines leave them.
double ModelCurve(double in, const std::vector<double>& s) {
    const double x = in - s[1];
    if (x >= 0.0) {
        double w = x - s[2];
        if (!(w <= s[3])) w = s[3];
        const double g = (std::fabs(w) + w) * s[4];
        return w * (1.0 + (g - 8.0) * g * g * 0.0078125) + s[5];
    }
    double w = x - s[6];
    if (!(w >= s[7])) w = s[7];
    const double g = (w - std::fabs(w)) * s[8];
    return w * (1.0 + (g - 8.0) * g * g * 0.0078125) + s[9];
}

TEST_F(Saturator2Routines, NewVoicesStartWithThePlainCurveAndTheInputsReshapeIt) {
    for (const int voices : {1, 3}) {
        SCOPED_TRACE(voices);
        proctest::Structure s(voices);
        TSModul* sat = s.Add(MT_Saturator2);
        // Active, so that its voices are built.
        sat->SetAlwaysActive(1);
        s.Update();
        TModuleMem* mem = sat->mpMem;
        ASSERT_NE(mem, nullptr);
        ASSERT_EQ(mem->mNumVoices, voices);
        ASSERT_GE(mem->mNumOut, kSaturator2Slots);
        const int last = voices - 1;
        // Slots 1 to 11: no offset; K, W, S and no compensation on each side; the levels.
        const float fresh[] = {0.0f, 0.0f, 0.0f, 4.0f, 0.5f, 0.0f, 0.0f, -4.0f, -0.5f, 0.0f, 2.0f, -2.0f};
        for (int v = 0; v <= last; ++v)
            for (int slot = 1; slot <= 11; ++slot)
                EXPECT_EQ(Slot(mem, slot, v), fresh[slot]) << "voice " << v << " slot " << slot;

        // "Offs" 0.5: the curve at -0.5 is -0.49267578125, cancelled by the compensation.
        RoutineOf(338, mem)(mem, last, 0.5f);
        EXPECT_EQ(Slot(mem, 5, last), 0.49267578125f);
        EXPECT_EQ(Slot(mem, 9, last), 0.49267578125f);
        // "LA" 1.0 is limited to 0.99: L+ = 2 (1 - 0.99).
        RoutineOf(335, mem)(mem, last, 1.0f);
        EXPECT_EQ(Bits(Slot(mem, 10, last)), Bits(2.0f * (1.0f - 0.99f)));
        EXPECT_NEAR(Slot(mem, 10, last), 0.019999981f, 1e-9f);
        EXPECT_EQ(Slot(mem, 11, last), -2.0f);
        // KHA after KH uses the stored KH; KH after KHA the stored KHA.
        RoutineOf(336, mem)(mem, last, 0.5f);
        RoutineOf(337, mem)(mem, last, 1.0f);
        EXPECT_EQ(Slot(mem, 14, last), 0.0f);
        EXPECT_EQ(Slot(mem, 15, last), 0.5f);
        RoutineOf(336, mem)(mem, last, 2.0f); // limited to 0.99
        EXPECT_EQ(Slot(mem, 12, last), 0.99f);
        EXPECT_EQ(Slot(mem, 15, last), 0.99f);
        // The other voices keep their shape.
        if (last > 0) {
            EXPECT_EQ(Slot(mem, 10, 0), 2.0f);
        }
    }
}

// The audio routine over -4 .. 4 for one reshaped curve, in both forms, against the model.
TEST_F(Saturator2Routines, AudioFollowsTheCurveOfItsVoice) {
    for (const int voices : {1, 3}) {
        FakeMem m =
            voices == 1 ? FakeMem::Mono(1, kSaturator2Slots) : FakeMem::Poly(voices, 1, kSaturator2Slots);
        const int v = voices - 1;
        Saturator2ResetVoice(&m.mem, v);
        Saturator2LevelEvent(&m.mem, v, 0.2f);
        Saturator2KneeEvent(&m.mem, v, 0.5f);
        Saturator2KneeAsymEvent(&m.mem, v, 0.3f);
        Saturator2OffsetEvent(&m.mem, v, 0.1f);
        std::vector<double> slots;
        for (int s = 0; s < kSaturator2Slots; ++s)
            slots.push_back(m.Out(s, v));
        const TypeRoutines* row = FindTypeRoutines(MT_Saturator2);
        ASSERT_NE(row, nullptr);
        const AudioRoutine audio = voices == 1 ? row->mono.routine : row->poly.routine;
        ASSERT_NE(audio, nullptr);
        for (int i = -400; i <= 400; ++i) {
            const float in = static_cast<float>(i) * 0.01f;
            m.In(0, v) = in;
            audio(&m.mem);
            EXPECT_NEAR(m.Out(0, v), ModelCurve(in, slots), 1e-6) << in;
        }
        // An input of 0 gives 0 (the compensation); far above the level the output stays constant.
        m.In(0, v) = 0.0f;
        audio(&m.mem);
        EXPECT_NEAR(m.Out(0, v), 0.0f, 1e-6f);
        m.In(0, v) = 50.0f;
        audio(&m.mem);
        const float high = m.Out(0, v);
        m.In(0, v) = 500.0f;
        audio(&m.mem);
        EXPECT_EQ(m.Out(0, v), high);
    }
}

} // namespace
} // namespace saturator2
