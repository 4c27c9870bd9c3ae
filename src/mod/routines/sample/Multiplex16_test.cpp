#include "Multiplex16.h"

#include "EditTestSupport_test.h"
#include "EventRoutineChoice.h"
#include "TModuleMem.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr int kSawType = 170;

// A Multiplex 16 in a structure of four voices, always active; a Sawtooth feeds step input "3" and, when
// asked, Len. The Sawtooth's output stands in for any audio source.
struct MultiplexRig {
    explicit MultiplexRig(bool lenWired) : s(4) {
        module = s.Create(MT_Multiplex16);
        source = s.Create(kSawType);
        s.Wire(source, 0, module, 2 + 3);
        if (lenWired) s.Wire(source, 0, module, 1);
        // Its outputs are events that nothing here consumes: it is processed as a module with the
        // always-active word.
        module->SetAlwaysActive(1);
        s.Process();
    }
    // The source's output for a voice (what both wired inputs read).
    void SetSource(int voice, float value) {
        const int k = kMultiplexFirstStepInput + 3;
        const_cast<float*>(module->mpMem->mppInputs[k])[voice] = value;
    }
    float Slot(int slot, int voice) const { return module->mpMem->mppOut[slot][voice]; }

    edittest::EditStructure s;
    TSModul* module = nullptr;
    TSModul* source = nullptr;
};

// Pos turns into step and bar of a sequence of Len steps, and the step input's value goes out.
TEST(Multiplex16, PositionGivesStepBarAndTheStepsInput) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct Case {
        bool lenWired;
        float len, pos;
        float step, bar;
    } cases[] = {
        {false, 0.0f, 35.0f, 3.0f, 2.0f}, // Len unconnected counts 16
        {true, 1.0f, 35.0f, 0.0f, 35.0f}, // one step: the bar is the position
        {true, 0.0f, 7.9f, 0.0f, 7.0f},   // below 2: one step
        {true, 20.0f, 35.0f, 3.0f, 2.0f}, // above 16: 16
        {true, 5.9f, 23.0f, 3.0f, 4.0f},  // Len truncated to 5
        {true, 16.0f, -5.0f, 0.0f, 0.0f}, // negative positions count 0
        {true, nan, nan, 0.0f, 0.0f},
        {true, 16.0f, 3e38f, 15.0f, 134217727.0f}, // the position counts at most the integer range
    };
    for (const Case& c : cases) {
        MultiplexRig rig(c.lenWired);
        ASSERT_EQ(rig.module->mpMem->mNumVoices, 4);
        const EventRoutine position = GetEventFkt(*rig.module, 4, kMultiplexPosId);
        ASSERT_EQ(position, &OnMultiplexPosition);
        for (int voice = 0; voice < 4; ++voice) {
            // Len and input "3" read the same source: a step other than 3 reads an unconnected input.
            rig.SetSource(voice, c.lenWired ? c.len : 0.25f * static_cast<float>(voice + 1));
            position(rig.module->mpMem, voice, c.pos);
            EXPECT_EQ(rig.Slot(Multiplex16State::mStep, voice), c.step) << c.len << " " << c.pos;
            EXPECT_EQ(rig.Slot(Multiplex16State::mBar, voice), c.bar) << c.len << " " << c.pos;
            const float want =
                c.step == 3.0f ? (c.lenWired ? c.len : 0.25f * static_cast<float>(voice + 1)) : 0.0f;
            EXPECT_EQ(rig.Slot(Multiplex16State::mOut, voice), want) << c.len << " " << c.pos << " " << voice;
        }
    }
}

} // namespace
