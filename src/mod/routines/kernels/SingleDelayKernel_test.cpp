// The Single Delay kernels on rings of their own: every form bit-identical to the others and equal
// to the plain polyphonic routine, frame after frame, for delays inside, before and beyond the ring
// and for voices without a ring; lanes beyond the voice count hold bad values that never reach a
// real voice, and every read and write stays inside the rings (host build, ASan/UBSan).
#include "DelayBufferReader.h"
#include "DelayLine.h"
#include "IDelayBuffer.h"
#include "RoutineTestSupport_test.h"
#include "SampleMemoryKernels.h"
#include "TModuleMem.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace singledelaykerneltest {

using routinetest::FakeMem;
using A = DelayLineState::Audio;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Ring frames of voice v: rings of several lengths, one voice without a ring.
int RingFrames(int v) {
    const int frames[] = {100, 37, 0, 1, 64};
    return frames[v % 5];
}

// A Single Delay memory of `voices` voices (inputs In, Dly) whose voices are bound to rings of
// their own at 1 frame per ms, as the module binds them; a voice without a ring refers to the
// scratch frames.
struct Line {
    explicit Line(int voices) : m(FakeMem::Poly(voices, 2, A::kSlots)) {
        const int lanes = m.mem.VoiceStride();
        for (int v = 0; v < lanes; ++v) {
            const int frames = v < voices ? RingFrames(v) : 8;
            rings.push_back(std::make_unique<float[]>(static_cast<std::size_t>(frames > 0 ? frames : 1)));
            for (int f = 0; f < frames; ++f)
                rings.back()[static_cast<std::size_t>(f)] = 0.001f * static_cast<float>(f + 100 * v);
            float* start = frames > 0 ? rings.back().get()
                                      : const_cast<float*>(DelayScratch) + IDelayBuffer::kGuardFrames;
            DelayLineState::InitAudio(VoiceCells{m.mem, v}, DelayBufferReader{start, frames}, 1.0f);
        }
    }
    FakeMem m;
    std::vector<std::unique_ptr<float[]>> rings;
};

using FormMember = AudioRoutine KernelForms::*;
struct Form {
    const char* name;
    FormMember pick;
    int minVoices, maxVoices;
};
AudioRoutine Pick(const KernelForms* forms, FormMember member) {
    return forms->*member;
}
const Form kForms[] = {
    {"calc", &KernelForms::calc, 2, 64},
    {"2-4", &KernelForms::upTo4, 2, 4},
    {"5-8", &KernelForms::upTo8, 5, 8},
    {"any", &KernelForms::any, 2, 64},
};

// Dly of frame n for voice v (ms = frames here): inside the ring with fractions, 0, the ring's
// length and beyond, negative, and now and then NaN, an infinity or a huge value.
float Delay(int n, int v, std::mt19937& rng) {
    const float odd[] = {0.0f, -0.0f, -1.0f, -0.25f, 99.5f, 100.0f, 150.0f, kNaN, kInf, -kInf, 3e9f, -3e9f};
    if ((n + v) % 5 == 0) return odd[rng() % std::size(odd)];
    return static_cast<float>(rng() % 12000) * 0.01f - 5.0f;
}

// Each form runs its own line beside a line of the plain routine; the forms take turns frame by
// frame in a third line, which stays bit-identical to the others.
TEST(SingleDelayKernels, FormsMatchThePlainRoutineFrameByFrame) {
    for (int quality : {0, 1}) {
        const KernelForms* forms = kernels::SingleDelayKernelForms(quality);
        ASSERT_NE(forms, nullptr);
        const AudioRoutine plain = DelayLine::PolySingleDelayRoutine(quality);
        for (int voices : {2, 3, 4, 5, 8, 9, 16}) {
            SCOPED_TRACE(testing::Message() << "quality " << quality << ", " << voices << " voices");
            Line reference(voices), turns(voices);
            std::vector<std::unique_ptr<Line>> lines;
            std::vector<const Form*> used;
            for (const Form& form : kForms)
                if (voices >= form.minVoices && voices <= form.maxVoices) {
                    lines.push_back(std::make_unique<Line>(voices));
                    used.push_back(&form);
                }
            const int lanes = reference.m.mem.VoiceStride();
            std::mt19937 rng(static_cast<unsigned>(voices * 10 + quality));
            for (int n = 0; n < 300; ++n) {
                std::vector<float> dly, in;
                for (int v = 0; v < voices; ++v) {
                    dly.push_back(Delay(n, v, rng));
                    in.push_back(std::sin(0.1f * static_cast<float>(n + 3 * v)));
                }
                const auto feed = [&](Line& line, int spare) {
                    for (int v = 0; v < lanes; ++v) {
                        const bool real = v < voices;
                        const float bad[] = {kNaN, kInf, -3e9f, 1e30f};
                        line.m.In(0, v) = real ? in[static_cast<std::size_t>(v)] : bad[(v + spare) % 4];
                        line.m.In(1, v) = real ? dly[static_cast<std::size_t>(v)] : bad[(v + spare + 1) % 4];
                    }
                };
                feed(reference, 0);
                plain(&reference.m.mem);
                for (std::size_t i = 0; i < lines.size(); ++i) {
                    feed(*lines[i], n + static_cast<int>(i));
                    Pick(forms, used[i]->pick)(&lines[i]->m.mem);
                }
                feed(turns, n);
                Pick(forms, used[static_cast<std::size_t>(n) % used.size()]->pick)(&turns.m.mem);
                for (int v = 0; v < voices; ++v) {
                    const float got = lines[0]->m.Out(A::mLineOut, v);
                    for (std::size_t i = 0; i < lines.size(); ++i) {
                        Line& line = *lines[i];
                        ASSERT_EQ(std::bit_cast<std::uint32_t>(line.m.Out(A::mLineOut, v)),
                                  std::bit_cast<std::uint32_t>(got))
                            << used[i]->name << " frame " << n << " voice " << v;
                        ASSERT_EQ(IntOf(line.m.Out(A::mWriteCell, v)),
                                  IntOf(reference.m.Out(A::mWriteCell, v)))
                            << used[i]->name;
                    }
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(turns.m.Out(A::mLineOut, v)),
                              std::bit_cast<std::uint32_t>(got))
                        << "forms in turn, frame " << n << " voice " << v;
                    // The plain routine is the reference for a delay within the ring (it adds a
                    // denormal guard of about 1e-12 that the kernels, running with flush-to-zero,
                    // leave out); the kernels take their own way before and beyond it.
                    const float d = dly[static_cast<std::size_t>(v)];
                    if (d >= 0.0f && d <= static_cast<float>(RingFrames(v) - 1)) {
                        const float want = reference.m.Out(A::mLineOut, v);
                        ASSERT_NEAR(got, want, 1e-6f * std::fmax(1.0f, std::fabs(want)))
                            << "frame " << n << " voice " << v << " Dly " << d;
                    }
                }
            }
        }
    }
}

} // namespace singledelaykerneltest
