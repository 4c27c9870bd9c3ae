// The Multi-Tap Delay and the Grain Delay on the rings the engine makes for them: the taps of the
// three Multi-Tap modes, one ring length for the writer and every tap, the Grain Delay's grains,
// delays, panning and long runs, and bad values on every input.
#include "AudioProcessingLink.h"
#include "AudioRoutineChooser.h"
#include "AudioTestSupport_test.h"
#include "GrainDelay.h"
#include "IDelayBuffer.h"
#include "ModuleCommands.h"
#include "ModuleRoutineTable.h"
#include "MultiTapDelay.h"
#include "TDelayBuffer.h"
#include "VoiceAccess.h"
#include "WireCommands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace delaytapstest {

// A delay module of the type made and wired through the commands of its history, with one
// oscillator on each input the test drives (its output cell stands in for the oscillator's output)
// and output 0 on the audio output. The quality is set through the interpolation setting.
struct TapRig : audiotest::EditedEnsemble {
    TapRig(int type, std::vector<int> drivenPorts, int quality, int voices = 1) {
        top->mpInstr->mVoices = voices;
        top->mpInstr->AllNotesOff(false);
        output = Create(MT_AudioOut);
        module = Create(type);
        for (int port : drivenPorts) {
            TSModul* source = Create(kSawType);
            Wire(source, 0, module, port);
        }
        Wire(module, 0, output, 0);
        module->SetSampleMode(quality);
    }

    TModuleMem& Mem() const { return *module->mpMem; }
    IDelayBuffer& Buffer() const { return *module->mpBuffer; }
    // Sets the value that input entry `input` reads, for every voice.
    void Set(int input, float value) {
        // Only a driven input has a cell of its own; the others read the shared zero buffer.
        ASSERT_NE(Mem().mppInputs[input], ZeroBuffer) << input;
        float* cell = const_cast<float*>(Mem().mppInputs[input]);
        const int voices = Mem().mNumVoices > 1 ? Mem().mNumVoices : 1;
        for (int v = 0; v < voices; ++v)
            cell[v] = value;
    }
    // One frame of the module's routine; the control tick first when a tick is due.
    void Run(bool tick = false) {
        if (tick) {
            const TypeRoutines* row = FindTypeRoutines(module->mType);
            (Mem().mNumVoices > 1 ? row->polyTick : row->monoTick)(&Mem());
        }
        AudioRoutine routine = ChooseAudioRoutine(*module);
        ASSERT_NE(routine, nullptr);
        routine(&Mem());
    }
    float& Slot(int slot, int voice = 0) const {
        return Mem().mpOut != nullptr ? Mem().mpOut[slot] : Mem().mppOut[slot][voice];
    }
    // A time in ms that is exactly `frames` frames at the module's rate.
    float MsOfFrames(float frames) const {
        const float perMs = Mem().mRateFactor;
        float ms = frames / perMs;
        while (ms * perMs < frames)
            ms = std::nextafter(ms, 1e30f);
        while (ms * perMs > frames)
            ms = std::nextafter(ms, -1e30f);
        return ms;
    }

    static constexpr int kSawType = 170;
    TSModul* output = nullptr;
    TSModul* module = nullptr;
};

const float kBad[] = {std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity(),
                      3e38f,
                      -3e38f,
                      1e9f,
                      -1e9f};

// --- Multi-Tap Delay: input entry 0 In, 1 to 8 the tap times; port k is entry k.

std::vector<int> AllMultiTapPorts() {
    std::vector<int> ports;
    for (int k = 0; k < MultiTapDelay::kInputs; ++k)
        ports.push_back(k);
    return ports;
}

TEST(MultiTapDelay, EveryModeReadsTheFrameJustWrittenAtZeroAndWholeDelaysBehind) {
    for (int mode = 0; mode <= 2; ++mode) {
        TapRig rig(MT_MultiTapDelay, AllMultiTapPorts(), mode);
        ASSERT_NE(rig.module->mpBuffer, nullptr) << mode;
        // Tap 1 at 0 ms, tap k + 1 at k frames.
        for (int k = 0; k < MultiTapDelay::kTaps; ++k)
            rig.Set(1 + k, k == 0 ? 0.0f : rig.MsOfFrames(static_cast<float>(k)));
        for (int n = 0; n < 40; ++n) {
            rig.Set(0, static_cast<float>(n + 1));
            rig.Run(n == 0);
            for (int k = 0; k < MultiTapDelay::kTaps; ++k) {
                const float want = n >= k ? static_cast<float>(n + 1 - k) : 0.0f;
                ASSERT_EQ(rig.Slot(MultiTapDelay::kTapOut + k), want)
                    << mode << " tap " << k << " frame " << n;
            }
        }
    }
}

TEST(MultiTapDelay, LinearModeInterpolatesAndModeThreeHasNoRoutine) {
    TapRig rig(MT_MultiTapDelay, AllMultiTapPorts(), 2);
    rig.Set(1, rig.MsOfFrames(1.5f));
    for (int n = 0; n < 10; ++n) {
        rig.Set(0, static_cast<float>(n * n));
        rig.Run();
    }
    // One and two frames old: 8 x 8 and 7 x 7.
    EXPECT_NEAR(rig.Slot(MultiTapDelay::kTapOut), (64.0f + 49.0f) / 2.0f, 1e-3f);

    AudioRoutine routines[4];
    for (int mode = 0; mode <= 3; ++mode) {
        rig.module->SetSampleMode(mode);
        routines[mode] = ChooseAudioRoutine(*rig.module);
    }
    EXPECT_EQ(routines[3], nullptr);
    EXPECT_TRUE(routines[0] && routines[1] && routines[2]);
    EXPECT_TRUE(routines[0] != routines[1] && routines[1] != routines[2] && routines[0] != routines[2]);
}

// One ring length for the writer and every tap: in a ring of 45 frames (1 ms) delays at and beyond
// the longest read the frame written 44 frames earlier in every mode, negative ones the newest.
TEST(MultiTapDelay, LongAndNegativeDelaysReadTheOldestAndTheNewestFrameInEveryMode) {
    for (int mode = 0; mode <= 2; ++mode) {
        TapRig rig(MT_MultiTapDelay, AllMultiTapPorts(), mode);
        rig.Buffer().SetMaxDelayTime(1);
        ASSERT_EQ(rig.Buffer().GetMaxDelayFrames(), 45);
        rig.Set(1, rig.MsOfFrames(44.0f));
        rig.Set(2, 1.0f);
        rig.Set(3, 1e6f);
        rig.Set(4, -3.0f);
        for (int n = 0; n < 200; ++n) {
            rig.Set(0, static_cast<float>(n + 1));
            rig.Run(n % 7 == 0);
            if (n < 44) continue;
            const float oldest = static_cast<float>(n + 1 - 44);
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(rig.Slot(MultiTapDelay::kTapOut + k), oldest)
                    << mode << " tap " << k << " frame " << n;
            ASSERT_EQ(rig.Slot(MultiTapDelay::kTapOut + 3), static_cast<float>(n + 1))
                << mode << " frame " << n;
        }
    }
}

TEST(MultiTapDelay, BadValuesOnEveryInputAndNoRingStayInsideTheRing) {
    for (int mode = 0; mode <= 2; ++mode) {
        TapRig rig(MT_MultiTapDelay, AllMultiTapPorts(), mode);
        rig.Buffer().SetMaxDelayFrames(16);
        for (float bad : kBad) {
            for (int input = 0; input < MultiTapDelay::kInputs; ++input)
                rig.Set(input, bad);
            for (int n = 0; n < 40; ++n)
                rig.Run(n % 5 == 0);
        }
        // A voice without a ring: silence, and no write.
        rig.Buffer().SetMaxDelayFrames(0);
        rig.Set(0, 1.0f);
        for (int k = 1; k < MultiTapDelay::kInputs; ++k)
            rig.Set(k, 0.0f);
        rig.Run(true);
        for (int v = 0; v < 1; ++v)
            for (int k = 0; k < MultiTapDelay::kTaps; ++k)
                EXPECT_EQ(rig.Slot(MultiTapDelay::kTapOut + k, v), 0.0f) << mode;
    }
}

// --- Grain Delay: ports P, Dly, Gr, Sm, Pan, A, In (0 to 6) on input entries 1 to 6 and 0.

constexpr int kPortP = 0, kPortDly = 1, kPortGr = 2, kPortSm = 3, kPortPan = 4, kPortA = 5, kPortIn = 6;
using S = GrainDelayLineState;

TEST(GrainDelay, GrainsOfGrainLengthZeroLastTenFrames) {
    TapRig rig(MT_GrainDelay, {kPortIn, kPortDly, kPortGr}, 0);
    ASSERT_NE(rig.module->mpBuffer, nullptr);
    rig.Set(GrainDelay::kGr, 0.0f);
    // Dly changes every frame; the value sent on Dly changes only when a grain starts.
    std::vector<int> starts;
    float last = -1.0f;
    for (int n = 0; n < 45; ++n) {
        rig.Set(GrainDelay::kDly, static_cast<float>(n + 1) * 0.01f);
        rig.Run();
        if (rig.Slot(S::mDlyOut) != last) starts.push_back(n);
        last = rig.Slot(S::mDlyOut);
    }
    EXPECT_EQ(starts, (std::vector<int>{0, 10, 20, 30, 40}));
}

TEST(GrainDelay, PanPlacesTheGrainsWithGainsOfTheAmplitude) {
    struct Case {
        float pan, left, right;
    };
    const Case cases[] = {{0.0f, 0.75f, 0.75f},
                          {-1.0f, 1.0f, 0.0f},
                          {1.0f, 0.0f, 1.0f},
                          {-5.0f, 1.0f, 0.0f},
                          {std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.0f}};
    for (const Case& c : cases) {
        TapRig rig(MT_GrainDelay, {kPortIn, kPortPan, kPortA}, 1);
        rig.Set(GrainDelay::kPan, c.pan);
        rig.Set(GrainDelay::kA, 2.0f);
        rig.Set(GrainDelay::kIn, 1.0f);
        for (int n = 0; n < 3000; ++n)
            rig.Run();
        EXPECT_NEAR(rig.Slot(S::mOutL), 2.0f * c.left, 1e-5f) << c.pan;
        EXPECT_NEAR(rig.Slot(S::mOutR), 2.0f * c.right, 1e-5f) << c.pan;
    }
}

// Without shift, Dly of 0 and 1 frame plays the frame written in the same call; from two frames on
// the output lags d - 1 frames. The value sent is the delay used.
TEST(GrainDelay, DelaysInFramesAndTheDelaySent) {
    struct Case {
        float frames; // of Dly; negative: a time in ms as it stands
        int lag;
    };
    for (const Case& c : {Case{0.0f, 0}, Case{1.0f, 0}, Case{5.0f, 4}, Case{300.0f, 299}}) {
        TapRig rig(MT_GrainDelay, {kPortIn, kPortDly}, 0);
        const float dly = rig.MsOfFrames(c.frames);
        rig.Set(GrainDelay::kDly, dly);
        std::vector<float> in;
        for (int n = 0; n < 4000; ++n) {
            in.push_back(static_cast<float>(n % 1000));
            rig.Set(GrainDelay::kIn, in.back());
            rig.Run();
            if (n < 1000) continue;
            // 0.75 each side with Pan unconnected; both taps read the same frame while they cross.
            ASSERT_NEAR(rig.Slot(S::mOutL), 0.75f * in[static_cast<std::size_t>(n - c.lag)], 1e-3f)
                << c.frames << " frame " << n;
        }
        EXPECT_EQ(rig.Slot(S::mDlyOut), dly) << c.frames;
    }
    const struct {
        float dly, sent;
    } sentCases[] = {{-3.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {-1e30f, 0.0f}};
    for (const auto& c : sentCases) {
        TapRig rig(MT_GrainDelay, {kPortDly}, 0);
        rig.Set(GrainDelay::kDly, c.dly);
        rig.Run();
        EXPECT_EQ(rig.Slot(S::mDlyOut), c.sent) << c.dly;
    }
    // Beyond the ring: ring size - 1 frames, sent as that time.
    for (float dly : {1e6f, 3e38f, std::numeric_limits<float>::infinity()}) {
        TapRig rig(MT_GrainDelay, {kPortDly}, 0);
        rig.Set(GrainDelay::kDly, dly);
        rig.Run();
        const std::int32_t size = IntOf(rig.Slot(S::mRingSize));
        EXPECT_EQ(size, rig.Buffer().GetMaxDelayFrames() - 1);
        EXPECT_FLOAT_EQ(rig.Slot(S::mDlyOut), static_cast<float>(size - 1) / rig.Mem().mRateFactor) << dly;
    }
}

// Hours of frames: the write count never leaves the 32-bit range, and what a voice plays does not
// change when its positions are lowered. A voice whose counts stand just below 2^31 plays what the
// same voice plays with counts lower by a multiple of the ring size.
TEST(GrainDelay, PositionsNearTwoToTheThirtyFirstKeepPlaying) {
    for (float pitch : {0.0f, 7.0f, -5.0f}) {
        TapRig low(MT_GrainDelay, {kPortIn, kPortDly, kPortP}, 2);
        TapRig high(MT_GrainDelay, {kPortIn, kPortDly, kPortP}, 2);
        for (TapRig* rig : {&low, &high}) {
            rig->Buffer().SetMaxDelayTime(10);
            rig->Set(GrainDelay::kDly, 3.0f);
            rig->Set(GrainDelay::kP, pitch);
        }
        auto feed = [](TapRig& rig, int n) {
            rig.Set(GrainDelay::kIn, std::sin(0.01f * static_cast<float>(n)));
            rig.Run();
        };
        for (int n = 0; n < 2000; ++n) {
            feed(low, n);
            feed(high, n);
        }
        const std::int32_t size = IntOf(high.Slot(S::mRingSize));
        const std::int32_t shift = (std::numeric_limits<std::int32_t>::max() - 5000) / size * size;
        SetInt(high.Slot(S::mWritePos), IntOf(high.Slot(S::mWritePos)) + shift);
        for (int tap : {S::mTapA, S::mTapB})
            SetInt(high.Slot(tap + S::mTapIndex), IntOf(high.Slot(tap + S::mTapIndex)) + shift);
        for (int n = 2000; n < 12000; ++n) {
            feed(low, n);
            feed(high, n);
            ASSERT_EQ(high.Slot(S::mOutL), low.Slot(S::mOutL)) << pitch << " frame " << n;
            const std::int32_t writePos = IntOf(high.Slot(S::mWritePos));
            ASSERT_GT(writePos, 0);
            for (int tap : {S::mTapA, S::mTapB}) {
                const std::int32_t index = IntOf(high.Slot(tap + S::mTapIndex));
                ASSERT_TRUE(index >= 0 && index <= writePos) << index << " " << writePos;
            }
        }
        EXPECT_LT(IntOf(high.Slot(S::mWritePos)), 1 << 30);
    }
}

TEST(GrainDelay, BadValuesOnEveryInputAndNoRingStayInsideTheRing) {
    const std::vector<int> all = {kPortP, kPortDly, kPortGr, kPortSm, kPortPan, kPortA, kPortIn};
    for (int quality = 0; quality <= 2; ++quality) {
        TapRig rig(MT_GrainDelay, all, quality);
        rig.Buffer().SetMaxDelayFrames(16);
        for (float bad : kBad) {
            for (int input = 0; input < GrainDelay::kInputs; ++input) {
                for (int k = 0; k < GrainDelay::kInputs; ++k)
                    rig.Set(k, k == input ? bad : 0.5f);
                for (int n = 0; n < 60; ++n)
                    rig.Run();
                for (int v = 0; v < 1; ++v) {
                    const std::int32_t writePos = IntOf(rig.Slot(S::mWritePos, v));
                    for (int tap : {S::mTapA, S::mTapB}) {
                        const std::int32_t index = IntOf(rig.Slot(tap + S::mTapIndex, v));
                        ASSERT_TRUE(index >= 0 && index <= writePos) << quality << " " << bad << " " << input;
                    }
                }
            }
        }
        // A voice without a ring: silence, and nothing written.
        rig.Buffer().SetMaxDelayFrames(0);
        rig.Set(GrainDelay::kIn, 1.0f);
        rig.Run();
        for (int v = 0; v < 1; ++v) {
            EXPECT_EQ(IntOf(rig.Slot(S::mRingSize, v)), 0);
            EXPECT_EQ(rig.Slot(S::mOutL, v), 0.0f);
            EXPECT_EQ(rig.Slot(S::mOutR, v), 0.0f);
        }
    }
}

} // namespace delaytapstest
