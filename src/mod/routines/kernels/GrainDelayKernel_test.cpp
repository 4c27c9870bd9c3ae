// The Grain Delay kernel on rings of a delay buffer: every form bit-identical to the others, the
// same outputs and (voice, value) events as the plain polyphonic routine while Dly holds whole
// milliseconds, Dly counted in whole milliseconds otherwise, lanes beyond the voice count that
// never send, and bad inputs that stay inside the rings (host build, ASan/UBSan).
#include "AudioRoutineChooser.h"
#include "EnsembleTestSupport_test.h"
#include "GrainDelay.h"
#include "ModuleTypeId.h"
#include "RoutineTestSupport_test.h"
#include "SampleMemoryKernels.h"
#include "SharedTables.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TSModul.h"
#include "TestRings_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace graindelaykerneltest {

using routinetest::Bits;
using routinetest::Call;
using routinetest::Calls;
using routinetest::FakeMem;
using routinetest::RecordCall;
using S = GrainDelayLineState;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int kRingFrames = 4411; // 100 ms at 44.1 kHz

using Selector = AudioRoutine (*)(const TSModul&);
struct Form {
    const char* name;
    Selector select;
    int minVoices, maxVoices;
};
const Form kForms[] = {
    {"calc", &kernels::SelectSamplingCalcKernel, 2, 64},
    {"2-4", &kernels::SelectSampling2thru4Kernel, 2, 4},
    {"5-8", &kernels::SelectSampling5thru8Kernel, 5, 8},
    {"any", &kernels::SelectSamplingKernel, 2, 64},
};

// A Grain Delay of the instrument's voices on rings of its own, its inputs fed from arrays of the
// test (every lane of every group), its Dly output wired to a recording target.
struct Delay {
    Delay(TEnsemble& ensemble, TSModul* synth, int voices, int quality) {
        synth->mpInstr->mVoices = voices;
        module = synth->InsertIntoParent(synth->CreateModule(MT_GrainDelay));
        TModuleMem& mem = *module->mpMem;
        if (mem.mpOut == nullptr && mem.mppOut == nullptr) mem.SetVoiceLayout(ensemble.GetModuleHeap());
        module->mpBuffer = new TestRings(voices, kRingFrames);
        module->SetModeQuick(quality);
        module->UpdateDelayVoiceStates(false);
        const std::size_t lanes = static_cast<std::size_t>(mem.mNumGroups) * 4;
        for (int k = 0; k < GrainDelay::kInputs; ++k) {
            inputs[k].assign(lanes + 4, 0.0f);
            float* p = inputs[k].data();
            while (reinterpret_cast<std::uintptr_t>(p) % 16 != 0)
                ++p;
            mem.mppInputs[k] = p;
        }
        targetModule = routinetest::MakeModule(target.mem);
        mem.AddTarget(0, &RecordCall, &target.mem);
    }
    ~Delay() {
        for (int k = 0; k < GrainDelay::kInputs; ++k)
            module->mpMem->mppInputs[k] = ZeroBuffer;
    }
    float& In(int k, int lane) { return const_cast<float*>(module->mpMem->mppInputs[k])[lane]; }
    float Out(int slot, int voice) const { return module->mpMem->mppOut[slot][voice]; }

    TSModul* module = nullptr;
    std::vector<float> inputs[GrainDelay::kInputs];
    FakeMem target = FakeMem::Poly(64, 0, 1);
    std::unique_ptr<TSModul> targetModule;
};

class GrainDelayKernel : public enstest::PlatformSuite {
protected:
    void SetUp() override { ASSERT_TRUE(InitAudioTables()); }
    // An instrument for the delays of one case (an instrument holds at most 128 modules).
    TSModul* Synth() {
        return ensemble.mpTopModule->InsertIntoParent(ensemble.mpTopModule->CreateModule(MT_Instrument));
    }
    enstest::RecordingController controller;
    TEnsemble ensemble{&controller};
};

struct Trace {
    std::vector<float> values; // L, R and the Dly output of every real voice, frame by frame
    std::vector<std::pair<std::int32_t, float>> events;
};

// Inputs of frame n for a real voice v: In a tone, P from -24 to 24 semitones, Dly whole ms from 0
// to 99 (inside the ring of 100 ms), Gr 1 to 6 ms, Sm 0 to 1.2, Pan -1.5 to 1.5, A 0.5 to 1.5; with `bad`,
// now and then a NaN, an infinity or a huge value on any input. Spare lanes always hold bad values.
void Feed(Delay& d, int voices, int n, bool bad, std::mt19937& rng) {
    const int lanes = d.module->mpMem->mNumGroups * 4;
    const float odd[] = {kNaN, kInf, -kInf, 3e9f, -3e9f};
    for (int v = 0; v < lanes; ++v) {
        const float in[GrainDelay::kInputs] = {
            std::sin(0.05f * static_cast<float>(n + 7 * v)),
            static_cast<float>(static_cast<int>(rng() % 49) - 24) * 0.5f,
            static_cast<float>(rng() % 100),
            1.0f + static_cast<float>(rng() % 6),
            static_cast<float>(rng() % 13) * 0.1f,
            static_cast<float>(static_cast<int>(rng() % 31) - 15) * 0.1f,
            0.5f + static_cast<float>(rng() % 11) * 0.1f,
        };
        for (int k = 0; k < GrainDelay::kInputs; ++k) {
            const std::uint32_t r = rng();
            d.In(k, v) = v >= voices || (bad && r % 29 == 0) ? odd[r % 5] : in[k];
        }
    }
}

Trace RunFrames(Delay& d, int voices, AudioRoutine routine, bool bad, int frames) {
    std::mt19937 rng(static_cast<std::uint32_t>(voices));
    Calls().clear();
    Trace t;
    for (int n = 0; n < frames; ++n) {
        Feed(d, voices, n, bad, rng);
        routine(d.module->mpMem);
        for (int v = 0; v < voices; ++v)
            for (const int slot : {S::mOutL, S::mOutR, S::mDlyOut})
                t.values.push_back(d.Out(slot, v));
    }
    for (const Call& c : Calls())
        t.events.push_back({c.voice, c.value});
    return t;
}

bool SameValues(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Bits(a[i]) != Bits(b[i]) && !(std::isnan(a[i]) && std::isnan(b[i]))) return false;
    return true;
}

TEST_F(GrainDelayKernel, FormsAgreeWithEachOtherAndWithThePlainRoutine) {
    for (int quality = 0; quality <= 2; ++quality)
        for (const int voices : {2, 3, 4, 5, 6, 8, 9, 64}) {
            SCOPED_TRACE(::testing::Message() << "quality " << quality << ", " << voices << " voices");
            TSModul* synth = Synth();
            Delay plainDelay(ensemble, synth, voices, quality);
            const AudioRoutine plain = ChoosePolySamplingRoutine(*plainDelay.module);
            ASSERT_NE(plain, nullptr);
            const Trace reference = RunFrames(plainDelay, voices, plain, false, 1500);
            ASSERT_GT(reference.events.size(), static_cast<std::size_t>(voices) * 5) << "grains started";
            for (const Form& form : kForms) {
                if (voices < form.minVoices || voices > form.maxVoices) continue;
                for (const bool bad : {false, true}) {
                    Delay d(ensemble, synth, voices, quality);
                    const AudioRoutine kernel = form.select(*d.module);
                    ASSERT_NE(kernel, nullptr) << form.name;
                    ASSERT_NE(kernel, plain);
                    const Trace t = RunFrames(d, voices, kernel, bad, 1500);
                    for (const auto& [voice, value] : t.events)
                        ASSERT_LT(voice, voices) << form.name;
                    if (bad) continue; // inside the rings and voices is all a bad run must show
                    EXPECT_TRUE(SameValues(t.values, reference.values)) << form.name;
                    EXPECT_EQ(t.events, reference.events) << form.name;
                }
            }
        }
}

// Dly counts in whole milliseconds: 2.7 ms delays by 2 ms and reports 2.0, where the plain routine
// reports 2.7; beyond the ring the longest delay is reported in whole milliseconds too.
TEST_F(GrainDelayKernel, DlyCountsInWholeMilliseconds) {
    struct Case {
        float dly, kernel, plain;
    };
    const Case cases[] = {
        {2.7f, 2.0f, 2.7f}, {0.9f, 0.0f, 0.9f}, {-3.5f, 0.0f, 0.0f}, {500.0f, 99.0f, 4409.0f / 44.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dly);
        TSModul* synth = Synth();
        for (const bool useKernel : {true, false}) {
            Delay d(ensemble, synth, 4, 1);
            const AudioRoutine routine = useKernel ? kernels::SelectSampling2thru4Kernel(*d.module)
                                                   : ChoosePolySamplingRoutine(*d.module);
            ASSERT_NE(routine, nullptr);
            for (int v = 0; v < 4; ++v)
                d.In(GrainDelay::kDly, v) = c.dly;
            Calls().clear();
            routine(d.module->mpMem);
            ASSERT_EQ(Calls().size(), 4u) << "a grain starts at once in every voice";
            const float want = useKernel ? c.kernel : c.plain;
            EXPECT_FLOAT_EQ(Calls()[0].value, want);
            EXPECT_FLOAT_EQ(d.Out(S::mDlyOut, 3), want);
        }
    }
}

} // namespace graindelaykerneltest
