// The Single Delay's vector kernels on the rings the engine makes: every form bit-identical to the
// others and agreeing with the plain routine over a run of frames, bad delay times and lanes beyond
// the voice count never reaching outside a ring or into a real voice.
#include "AudioProcessingLink.h"
#include "AudioRoutineChooser.h"
#include "AudioTestSupport_test.h"
#include "DelayLine.h"
#include "IDelayBuffer.h"
#include "ModuleCommands.h"
#include "ModuleRoutineTable.h"
#include "SampleMemoryKernels.h"
#include "TInPort.h"
#include "TDelayBuffer.h"
#include "VoiceAccess.h"
#include "WireCommands.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace delaykerneltest {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Single Delays of `voices` voices in quality `quality`, each with a source on Dly (port 0) and In
// (port 1) so that both are audio inputs of their own, and each reaching an audio output channel of
// its own through a voice combiner.
struct DelayRig : audiotest::EditedEnsemble {
    DelayRig(int voices, int quality, int count) {
        top->mpInstr->SetVoiceNumbers(voices, -1, -1);
        TSModul* output = Create(MT_AudioOut);
        for (int i = 0; i < count; ++i) {
            TSModul* module = Create(MT_SingleDelay);
            for (int port : {0, 1})
                Wire(Create(kSawType), 0, module, port);
            TSModul* combiner = Create(MT_AudioVoiceCombiner);
            Wire(module, 0, combiner, 0);
            Wire(combiner, 0, output, i);
            module->SetSampleMode(quality);
            modules.push_back(module);
        }
    }
    // Input entry k (0 In, 1 Dly) of a voice or padding lane.
    static float& In(TSModul* m, int k, int lane) { return const_cast<float*>(m->mpMem->mppInputs[k])[lane]; }
    static float Out(TSModul* m, int lane) { return m->mpMem->mppOut[DelayLineState::Audio::mLineOut][lane]; }

    static constexpr int kSawType = 170;
    std::vector<TSModul*> modules;
};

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

// Delay times (ms) of the voices: zero, negative, fractions of a frame, whole frames, the ring's end
// and beyond, and values that are not numbers or overflow the frame count.
const float kDelays[] = {0.0f,    -3.0f, 0.01f, 0.1f,  1.0f, 2.5f,  999.99f, 1000.0f,
                         5000.0f, kNaN,  kInf,  -kInf, 3e9f, -3e9f, 0.0227f, 17.0f};

// One plain module and one module per form run the same inputs for many frames (delays change
// every 97 frames, the rings wrap); the forms agree bit for bit and with the plain routine within
// 1e-6 (it adds 1e-12 against denormals). A NaN delay gives NaN in the linear kernel, the current
// input in the plain routine. Padding lanes hold bad inputs and rings of their own.
TEST(SingleDelayKernels, FormsAgreeWithEachOtherAndWithThePlainRoutine) {
    for (int quality : {0, 1}) {
        for (int voices : {2, 3, 4, 5, 8, 9, 16, 64}) {
            SCOPED_TRACE(testing::Message() << "quality " << quality << ", " << voices << " voices");
            DelayRig rig(voices, quality, 1 + static_cast<int>(std::size(kForms)));
            TSModul* plainModule = rig.modules[0];
            const AudioRoutine plain = DelayLine::PolySingleDelayRoutine(quality);
            ASSERT_NE(plain, nullptr);
            std::vector<std::pair<TSModul*, AudioRoutine>> kernelsRun;
            for (std::size_t i = 0; i < std::size(kForms); ++i) {
                const Form& form = kForms[i];
                if (voices < form.minVoices || voices > form.maxVoices) continue;
                const AudioRoutine kernel = form.select(*rig.modules[i + 1]);
                ASSERT_NE(kernel, nullptr) << form.name;
                ASSERT_NE(kernel, plain);
                kernelsRun.push_back({rig.modules[i + 1], kernel});
            }
            // Both inputs of every module read their own oscillator's voices.
            for (TSModul* m : rig.modules) {
                for (int port : {0, 1}) {
                    ASSERT_EQ(m->mppInPort[port]->mFlags & TInPort::kInvalidPoly, 0u) << port;
                    ASSERT_NE(m->mpMem->mppInputs[port], ZeroBuffer) << port;
                }
            }
            const int lanes = plainModule->mpMem->mNumGroups * 4;
            const int frames = quality == 0 ? 45000 : 700; // quality 0 wraps the 1000 ms rings
            for (int n = 0; n < frames; ++n) {
                const float input =
                    std::sin(0.01f * static_cast<float>(n)) + 0.001f * static_cast<float>(n % 7);
                for (TSModul* m : rig.modules) {
                    for (int v = 0; v < lanes; ++v) {
                        const bool real = v < voices;
                        DelayRig::In(m, 0, v) = real ? input * static_cast<float>(1 + v % 3) : kNaN;
                        DelayRig::In(m, 1, v) =
                            real ? kDelays[(v + n / 97) % std::size(kDelays)] : (v % 2 ? kInf : 3e9f);
                    }
                }
                plain(plainModule->mpMem);
                bool first = true;
                for (auto& [m, kernel] : kernelsRun) {
                    kernel(m->mpMem);
                    for (int v = 0; v < voices; ++v) {
                        const float got = DelayRig::Out(m, v), want = DelayRig::Out(plainModule, v);
                        const float delay = DelayRig::In(m, 1, v);
                        if (quality == 1 && std::isnan(delay)) {
                            ASSERT_TRUE(std::isnan(got)) << "frame " << n << " voice " << v;
                        } else {
                            ASSERT_NEAR(got, want, 1e-6f)
                                << "frame " << n << " voice " << v << " delay " << delay;
                        }
                        if (!first) {
                            ASSERT_EQ(std::bit_cast<uint32_t>(got),
                                      std::bit_cast<uint32_t>(DelayRig::Out(kernelsRun[0].first, v)));
                        }
                    }
                    for (int v = 0; v < lanes; ++v) {
                        const int32_t w = IntOf(m->mpMem->mppOut[DelayLineState::Audio::mWriteCell][v]);
                        const int32_t ring = IntOf(m->mpMem->mppOut[DelayLineState::Audio::mRingFrames][v]);
                        ASSERT_TRUE(ring > 0 && w >= 0 && w < ring) << "lane " << v;
                    }
                    first = false;
                }
            }
        }
    }
}

// Quality 2 and 3 have no kernel: the plain routine runs.
TEST(SingleDelayKernels, OnlyQualitiesZeroAndOneHaveKernels) {
    for (int quality = 0; quality <= 3; ++quality) {
        DelayRig rig(4, quality, 1);
        for (const Form& form : kForms)
            EXPECT_EQ(form.select(*rig.modules[0]) != nullptr, quality <= 1) << quality << " " << form.name;
    }
}

} // namespace delaykerneltest
