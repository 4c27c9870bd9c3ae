// The audio routines of To Voice, From Voice and Router 1, 2, through the routine table and the
// Router's definition, and the voice numbers that name no voice.
#include "AudioRoutineChooser.h"
#include "EditTestSupport_test.h"
#include "ModuleRoutineTable.h"
#include "RoutineTestSupport_test.h"
#include "TSrcVar.h"
#include "VoiceTransferRoutines.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using routinetest::Bits;
using routinetest::FakeMem;
using routinetest::MakeModule;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// To Voice or From Voice with `voices` voices, run by the routine the chooser gives it.
struct Transfer {
    Transfer(int type, int voices)
        : m(voices <= 1 ? FakeMem::Mono(2, 1) : FakeMem::Poly(voices, 2, 1)),
          module(MakeModule(m.mem, type)) {
        module->mSignalKind = TSModul::kSignalAudio;
        routine = voices <= 1 ? ChooseMonoAudioRoutine(*module) : ChoosePolyAudioRoutine(*module);
    }
    void Run(float v) {
        m.In(0) = v;
        routine(&m.mem);
    }
    FakeMem m;
    std::unique_ptr<TSModul> module;
    AudioRoutine routine = nullptr;
};

TEST(VoiceTransferRoutines, ToVoiceFeedsTheNamedVoiceOnly) {
    struct Case {
        float v;
        int voices;
        int fed; // the voice that gets the signal; -1 none
    };
    const Case cases[] = {
        {2.9f, 4, 1},   {1.0f, 4, 0},   {4.99f, 4, 3}, {0.0f, 4, -1}, {5.0f, 4, -1},
        {-1.0f, 4, -1}, {0.99f, 4, -1}, {1.5f, 1, 0},  {2.0f, 1, -1}, {0.5f, 1, -1},
    };
    for (const Case& c : cases) {
        Transfer t(MT_ToVoice, c.voices);
        ASSERT_EQ(t.routine, c.voices == 1 ? &MonoVoiceTransfer : &PolyToVoice);
        t.m.In(1) = -0.0f; // the signal of voice 0, copied as it stands
        for (int i = 0; i < c.voices; ++i)
            t.m.Out(0, i) = 7.0f;
        t.Run(c.v);
        for (int i = 0; i < c.voices; ++i)
            EXPECT_EQ(Bits(t.m.Out(0, i)), Bits(i == c.fed ? -0.0f : 0.0f))
                << "V " << c.v << ", " << c.voices << " voices, voice " << i;
    }
}

TEST(VoiceTransferRoutines, FromVoicePutsTheNamedVoiceIntoVoiceZero) {
    struct Case {
        float v;
        int voices;
        float out; // of voice 0; the signal of voice i is 10 + i
    };
    const Case cases[] = {
        {4.0f, 4, 13.0f}, {1.7f, 4, 10.0f},  {0.0f, 4, 0.0f}, {5.0f, 4, 0.0f},
        {1.0f, 1, 10.0f}, {1.99f, 1, 10.0f}, {2.0f, 1, 0.0f},
    };
    for (const Case& c : cases) {
        Transfer t(MT_FromVoice, c.voices);
        ASSERT_EQ(t.routine, c.voices == 1 ? &MonoVoiceTransfer : &PolyFromVoice);
        for (int i = 0; i < c.voices; ++i) {
            t.m.In(1, i) = 10.0f + static_cast<float>(i);
            t.m.Out(0, i) = 7.0f;
        }
        t.Run(c.v);
        EXPECT_EQ(t.m.Out(0, 0), c.out) << "V " << c.v << ", " << c.voices << " voices";
        for (int i = 1; i < c.voices; ++i)
            EXPECT_EQ(t.m.Out(0, i), 7.0f) << "only voice 0 is written; voice " << i;
    }
}

// NaN, infinities and values beyond any voice count name no voice: every output is 0.0 and no
// routine reads or writes outside the voices (the host build checks the accesses).
TEST(VoiceTransferRoutines, BadVoiceNumbersNameNoVoice) {
    const float bad[] = {kNaN,
                         -kNaN,
                         kInf,
                         -kInf,
                         1.0e30f,
                         -1.0e30f,
                         2147483648.0f,
                         -2147483904.0f,
                         std::numeric_limits<float>::max(),
                         std::numeric_limits<float>::lowest(),
                         std::numeric_limits<float>::denorm_min()};
    for (const int type : {MT_ToVoice, MT_FromVoice})
        for (const int voices : {1, 3, 8}) {
            Transfer t(type, voices);
            for (const float v : bad) {
                for (int i = 0; i < voices; ++i) {
                    t.m.In(1, i) = 5.0f;
                    t.m.Out(0, i) = 7.0f;
                }
                t.Run(v);
                EXPECT_EQ(t.m.Out(0, 0), 0.0f) << type << ", " << voices << " voices, V " << v;
                if (type != MT_ToVoice) continue;
                for (int i = 1; i < voices; ++i)
                    EXPECT_EQ(t.m.Out(0, i), 0.0f) << voices << " voices, V " << v << ", voice " << i;
            }
        }
}

// Router 1, 2 at audio rate samples Ctl into entry 1 of each voice, bit for bit: the module its
// wire to a Constant makes audio gets the routine from its definition, and its Ctl entry points at
// the Constant.
TEST(VoiceTransferRoutines, AudioRouterSamplesItsControlIntoEntryOne) {
    edittest::EditStructure s;
    TSModul* router = s.Create(MT_Router);
    TSModul* control = s.Create(MT_Constant);
    s.Wire(control, 0, router, 0);
    router->SetAlwaysActive(1);
    s.Process();
    ASSERT_TRUE(router->IsAudio());
    const AudioRoutine routine = PickTypeAudio(*router, 1);
    ASSERT_EQ(routine, &MonoRouterControl);
    TModuleMem& mem = *router->mpMem;
    ASSERT_EQ(mem.mNumInputs, 1);
    for (const float ctl : {0.75f, -0.0f, kNaN, -kInf}) {
        control->mpSrcVar->mRangeLow = ctl;
        control->UpdateDerivedValues();
        routine(&mem);
        EXPECT_EQ(Bits(*mem.OutputValue(1)), Bits(ctl));
    }

    // Several voices: each voice its own Ctl.
    FakeMem poly = FakeMem::Poly(5, 1, 2);
    auto module = MakeModule(poly.mem, MT_Router);
    const float values[] = {1.0f, -2.0f, kNaN, 0.0f, 3.5f};
    for (int v = 0; v < 5; ++v)
        poly.In(0, v) = values[v];
    PolyRouterControl(&poly.mem);
    for (int v = 0; v < 5; ++v) {
        EXPECT_EQ(Bits(poly.Out(1, v)), Bits(values[v])) << v;
        EXPECT_EQ(poly.Out(0, v), 0.0f) << "entry 0 is the event routines'";
    }

    // As an event module it has none.
    router->mSignalKind = TSModul::kSignalEvent;
    router->GetDefinition()->UpdatePortStates(*router, false);
    EXPECT_EQ(PickTypeAudio(*router, 1), nullptr);
}

} // namespace
