// The Sample Lookup kernels on samples of a real map: every form bit-identical to the others and
// close to the plain polyphonic routine, the channels chosen by the map, lanes beyond the voice
// count kept apart, and bad positions reading inside the sample.
#include "SampleMemoryKernels.h"

#include "SampleModuleSuite_test.h"

#include "IAudioBuf.h"
#include "ModeCommands.h"
#include "ModuleTypeId.h"
#include "SampleVoice.h"
#include "SamplerVoices.h"
#include "TAudioFileBuf.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"
#include "TModuleMem.h"
#include "TSModul.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace samplememorykerneltest {

using S = SamplerState;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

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
const int kVoiceCounts[] = {2, 3, 4, 5, 8, 9, 16, 64};

// Positions (ms) that cover frame 0, fractions, before the start, past the end and bad values.
const float kPositions[] = {0.0f, 0.5f,  1.25f, -0.01f, 10.0f, 999.9f,  1e4f, kNaN,
                            kInf, -kInf, 3e9f,  -3e9f,  1e30f, 0.0223f, 7.7f, 123.456f};

// Per-voice inputs of a Sample Lookup: A and Pos, one float per lane of every group.
struct LookupInputs {
    explicit LookupInputs(TModuleMem& mem) : mem(mem) {
        const std::size_t lanes = static_cast<std::size_t>(mem.VoiceStride());
        a.assign(lanes + 4, 0.0f);
        pos.assign(lanes + 4, 0.0f);
        mem.mppInputs[kInA] = Aligned(a);
        mem.mppInputs[kInPos] = Aligned(pos);
    }
    ~LookupInputs() {
        mem.mppInputs[kInA] = &ZeroBuffer[0];
        mem.mppInputs[kInPos] = &ZeroBuffer[0];
    }
    static float* Aligned(std::vector<float>& v) {
        float* p = v.data();
        while (reinterpret_cast<std::uintptr_t>(p) % 16 != 0)
            ++p;
        return p;
    }
    float& A(int voice) { return const_cast<float*>(mem.mppInputs[kInA])[voice]; }
    float& Pos(int voice) { return const_cast<float*>(mem.mppInputs[kInPos])[voice]; }
    TModuleMem& mem;
    std::vector<float> a, pos;
};

class SampleLookupKernels : public samplemodules::SampleModuleSuite {
protected:
    // A Sample Lookup of `voices` voices on one sample of `channels` channels (frames 0.. of a
    // curved ramp, channel 1 negated and offset), in quality `quality`.
    TSModul* Lookup(int voices, int channels, int quality) {
        TSModul* lookup = Sampler(MT_Lookup, voices);
        auto signal = [](int32_t f, int32_t c) {
            const float x = static_cast<float>(f % 997) / 997.0f;
            return c == 1 ? 0.25f - x * x : x * x * x - 0.5f * x;
        };
        EXPECT_NE(
            AddSample(lookup, channels == 1 ? "m.wav" : "s.wav", 2000, channels, 48000, 0, 127, 60, signal),
            nullptr);
        lookup->SetModeQuick(quality);
        return lookup;
    }
    float Out(TSModul* m, int slot, int voice) { return Cell(m, slot, voice); }
};

bool SameOrBothNaN(float a, float b, float tolerance) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::fabs(a - b) <= tolerance * std::fmax(1.0f, std::fabs(b));
}

// Every form agrees bit for bit with the others; against the plain routine within 1e-6 (relative
// above 1.0). The lanes beyond the voice count hold NaN and huge inputs, which never reach a real
// voice, and every index the kernels keep lies inside the sample.
TEST_F(SampleLookupKernels, FormsAgreeWithEachOtherAndWithThePlainRoutine) {
    for (int channels : {1, 2}) {
        for (int quality = 0; quality <= 2; ++quality) {
            for (int voices : kVoiceCounts) {
                SCOPED_TRACE(testing::Message()
                             << channels << " channels, quality " << quality << ", " << voices << " voices");
                TSModul* lookup = Lookup(voices, channels, quality);
                TModuleMem& mem = *lookup->mpMem;
                LookupInputs in(mem);
                const int lanes = mem.mNumGroups * 4;
                for (int v = 0; v < voices; ++v) {
                    in.Pos(v) = kPositions[v % std::size(kPositions)] + 0.37f * static_cast<float>(v / 16);
                    in.A(v) = v % 5 == 3 ? -0.5f : 1.0f + 0.125f * static_cast<float>(v % 3);
                }
                const AudioRoutine plain = Routine(lookup);
                ASSERT_NE(plain, nullptr);
                plain(&mem);
                std::vector<float> wantL, wantR;
                for (int v = 0; v < voices; ++v) {
                    wantL.push_back(Out(lookup, S::mOutL, v));
                    wantR.push_back(Out(lookup, S::mOutR, v));
                }
                std::vector<float> firstL, firstR;
                int padding = 0;
                for (const Form& form : kForms) {
                    if (voices < form.minVoices || voices > form.maxVoices) continue;
                    const AudioRoutine kernel = form.select(*lookup);
                    ASSERT_NE(kernel, nullptr) << form.name;
                    for (int v = voices; v < lanes; ++v) {
                        const float bad[] = {kNaN, kInf, -3e38f, 1e9f};
                        in.Pos(v) = bad[(v + padding) % 4];
                        in.A(v) = bad[(v + padding + 1) % 4];
                    }
                    ++padding;
                    for (int v = 0; v < voices; ++v) {
                        mem.mppOut[S::mOutL][v] = 12345.0f;
                        mem.mppOut[S::mOutR][v] = 12345.0f;
                    }
                    kernel(&mem);
                    for (int v = 0; v < lanes; ++v) {
                        const int32_t frames = IntCell(lookup, S::mNumFrames, v);
                        const int32_t index = IntCell(lookup, S::mPos, v);
                        ASSERT_TRUE(index >= 0 && index < frames) << form.name << " lane " << v;
                    }
                    for (int v = 0; v < voices; ++v) {
                        const float l = Out(lookup, S::mOutL, v), r = Out(lookup, S::mOutR, v);
                        EXPECT_TRUE(SameOrBothNaN(l, wantL[v], 1e-6f))
                            << form.name << " voice " << v << ": " << l << " vs " << wantL[v];
                        EXPECT_TRUE(SameOrBothNaN(r, wantR[v], 1e-6f))
                            << form.name << " voice " << v << ": " << r << " vs " << wantR[v];
                        if (firstL.size() < static_cast<std::size_t>(voices)) {
                            firstL.push_back(l);
                            firstR.push_back(r);
                        } else {
                            EXPECT_EQ(std::bit_cast<uint32_t>(l), std::bit_cast<uint32_t>(firstL[v]))
                                << form.name << " " << v;
                            EXPECT_EQ(std::bit_cast<uint32_t>(r), std::bit_cast<uint32_t>(firstR[v]))
                                << form.name << " " << v;
                        }
                    }
                }
            }
        }
    }
}

// The map chooses the channels: a one-channel map gives the same frame on L and R; a two-channel
// one reads channel 1 for R, until the map reads its samples as mono. Quality 3 has no kernel.
TEST_F(SampleLookupKernels, TheMapChoosesOneOrTwoChannels) {
    TSModul* lookup = Lookup(4, 2, 0);
    TModuleMem& mem = *lookup->mpMem;
    LookupInputs in(mem);
    IAudioBuf* file = lookup->mpSampleEntry.load()->GetAudioData()->GetAudioBuf();
    const float framesPerMs = 48.0f;
    for (int v = 0; v < 4; ++v) {
        in.Pos(v) = (static_cast<float>(100 + 7 * v) + 0.5f) / framesPerMs;
        in.A(v) = 2.0f;
    }
    const auto run = [&] {
        const AudioRoutine kernel = kernels::SelectSampling2thru4Kernel(*lookup);
        EXPECT_NE(kernel, nullptr);
        if (kernel != nullptr) kernel(&mem);
    };
    run();
    for (int v = 0; v < 4; ++v) {
        const int32_t frame = 100 + 7 * v;
        EXPECT_EQ(Out(lookup, S::mOutL, v), 2.0f * file->GetSample(frame, 0)) << v;
        EXPECT_EQ(Out(lookup, S::mOutR, v), 2.0f * file->GetSample(frame, 1)) << v;
    }
    // "No Stereo" through its command: both outputs carry channel 0; undone, R is channel 1 again.
    SetStereoAsMonoCmd noStereo(lookup, true);
    noStereo.Do();
    run();
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(Out(lookup, S::mOutR, v), Out(lookup, S::mOutL, v)) << v;
    noStereo.Undo();
    run();
    EXPECT_EQ(Out(lookup, S::mOutR, 1), 2.0f * file->GetSample(107, 1));
    lookup->SetModeQuick(3);
    for (const Form& form : kForms)
        EXPECT_EQ(form.select(*lookup), nullptr) << form.name;
}

} // namespace samplememorykerneltest
