// The Ramp oscillator in its three modes: the increment limit, the sync and its sync phase, the
// crossing fraction of the anti-aliased sync, the Hi-Res accumulator, bad inputs, and the
// polyphonic forms against the monophonic ones.
#include "AudioRoutineChooser.h"
#include "RampRoutines.h"
#include "RoutineTestSupport_test.h"
#include "VoiceFormEquivalence_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace ramptest {

using routinetest::FakeMem;
using routinetest::MakeModule;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kTiny = std::numeric_limits<float>::min(); // smallest normal float
constexpr std::int64_t kQuarter = std::int64_t{1} << 46;   // a quarter cycle of the accumulator
constexpr std::int64_t kHalf = std::int64_t{1} << 47;

enum Input { kF = 0, kA = 1, kSnc = 2, kPh = 3 };
enum Entry { kOut = 0, kStored = 1, kPhase = 2 };

// The ramp block and increment scale that the module's set-up gives a Ramp: 1024 zeroed
// accumulators, detached again when the test ends. The record is refreshed as the set-up does.
struct RampBlock {
    RampBlock(TSModul& module, float scale) : module_(module), words(kRampAccumulators, 0) {
        module.mpRampTable = reinterpret_cast<std::uint8_t*>(words.data());
        module.mRampRate = scale;
        if (module.mpMem != nullptr) module.mpMem->CopyOwnerValues();
    }
    ~RampBlock() {
        module_.mpRampTable = nullptr;
        if (module_.mpMem != nullptr) module_.mpMem->CopyOwnerValues();
    }
    RampBlock(const RampBlock&) = delete;
    RampBlock& operator=(const RampBlock&) = delete;
    std::int64_t Accumulator(int voice) const {
        return static_cast<std::int64_t>(words[static_cast<std::size_t>(voice)]);
    }

    TSModul& module_;
    std::vector<std::uint64_t> words;
};

// A Ramp module of `voices` voices in mode `mode`, run through the routine its chooser picks.
class Ramp {
public:
    Ramp(int mode, int voices = 1, float rate = 0.0078125f)
        : m(voices <= 1 ? FakeMem::Mono(4, 3) : FakeMem::Poly(voices, 4, 3)), module(MakeModule(m.mem, 207)) {
        module->mFlags1 = static_cast<std::uint8_t>(mode);
        m.mem.mRateFactor = rate;
        routine = voices <= 1 ? ChooseMonoAudioRoutine(*module) : ChoosePolyAudioRoutine(*module);
    }
    // One frame with the same inputs in every voice.
    void Frame(float f, float snc, float ph = 0.0f, float a = 2.0f) {
        const int voices = m.mem.mNumVoices;
        for (int v = 0; v < voices; ++v) {
            m.In(kF, v) = f;
            m.In(kA, v) = a;
            m.In(kSnc, v) = snc;
            m.In(kPh, v) = ph;
        }
        routine(&m.mem);
    }

    FakeMem m;
    std::unique_ptr<TSModul> module;
    AudioRoutine routine = nullptr;
};

TEST(RampRoutines, ChooserPicksOneRoutinePerModeAndNoneWithoutTheInputs) {
    for (int voices : {1, 4}) {
        std::vector<AudioRoutine> picked;
        for (int mode = 0; mode < 4; ++mode) {
            Ramp ramp(mode, voices);
            ASSERT_NE(ramp.routine, nullptr) << "mode " << mode << " voices " << voices;
            picked.push_back(ramp.routine);
        }
        EXPECT_NE(picked[0], picked[1]);
        EXPECT_NE(picked[1], picked[2]);
        EXPECT_NE(picked[0], picked[2]);
        EXPECT_EQ(picked[3], picked[2]) << "mode 3 runs the Hi-Res routine";
    }
    // A memory without the four inputs and three entries gets no routine, for either library.
    FakeMem bare = FakeMem::Mono(0, 0);
    auto module = MakeModule(bare.mem, 207);
    EXPECT_EQ(ChooseMonoAudioRoutine(*module), nullptr);
    FakeMem narrow = FakeMem::Poly(4, 3, 3);
    auto polyModule = MakeModule(narrow.mem, 207);
    EXPECT_EQ(ChoosePolyAudioRoutine(*polyModule), nullptr);
}

// Modes 0 and 1: a first frame with F = 0 and the sync input `sncBefore` (it fires only from a
// stored value of 0), then a frame with F, Snc and Ph. The rate factor is 2^-7, so F = 1 gives the
// exact increment 0.0078125.
struct PhaseCase {
    const char* name;
    int mode;
    float start; // the phase before the first frame
    float sncBefore;
    float f;
    float snc;
    float ph;
    float phase; // expected after the second frame; the output is 2 x phase
};

TEST(RampRoutines, PhaseStepsOfTheStandardAndAntiAliasedModes) {
    const float inc = 0.0078125f;
    const PhaseCase cases[] = {
        {"F x rate above 0.5 moves half a cycle", 0, 0.125f, -1.0f, 1.0e6f, -1.0f, 0.0f, 0.625f},
        {"F x rate below -0.5 moves half a cycle back", 1, 0.625f, -1.0f, -1.0e6f, -1.0f, 0.0f, 0.125f},
        {"NaN F moves half a cycle back", 0, 0.625f, -1.0f, kNaN, -1.0f, 0.0f, 0.125f},
        {"infinite F moves half a cycle", 1, 0.125f, -1.0f, kInf, -1.0f, 0.0f, 0.625f},
        {"no sync: the phase runs on", 0, 0.5f, -1.0f, 1.0f, -1.0f, 0.9f, 0.5f + inc},
        {"wrap above 1", 0, 0.9921875f, -1.0f, 2.0f, -1.0f, 0.0f, 0.0078125f},
        {"wrap below 0", 0, 0.0f, -1.0f, -1.0f, -1.0f, 0.0f, 1.0f - inc},
        {"sync phase -0.25 gives 0.75 + inc", 0, 0.5f, -1.0f, 1.0f, 1.0f, -0.25f, 0.75f + inc},
        {"sync phase 2.25 wraps to 0.25 + inc", 0, 0.5f, -1.0f, 1.0f, 1.0f, 2.25f, 0.25f + inc},
        {"sync input held at 0.0 never fires", 0, 0.5f, 0.0f, 1.0f, 0.0f, 0.9f, 0.5f + inc},
        {"a rise from 0.0 fires", 0, 0.5f, 0.0f, 1.0f, 0.5f, 0.25f, 0.25f + inc},
        // The first frame fires from the stored 0.0 and sets the phase to 0.0; the second does not.
        {"a sync input staying positive does not fire again", 0, 0.5f, 1.0f, 1.0f, 1.0f, 0.25f, inc},
        {"the smallest normal input fires the standard sync", 0, 0.5f, -1.0f, 1.0f, kTiny, 0.25f,
         0.25f + inc},
        {"-1 to 1: crossing halfway gives Ph + 1.5 inc", 1, 0.5f, -1.0f, 1.0f, 1.0f, 0.25f,
         0.25f + 1.5f * inc},
        {"0 to 1: the crossing at the frame's end gives Ph + 2 inc", 1, 0.5f, 0.0f, 1.0f, 1.0f, 0.25f,
         0.25f + 2.0f * inc},
        {"-3 to 1: a quarter after the crossing", 1, 0.5f, -3.0f, 1.0f, 1.0f, 0.25f, 0.25f + 1.25f * inc},
        {"anti-aliased sync phase -0.25", 1, 0.5f, -1.0f, 1.0f, 1.0f, -0.25f, 0.75f + 1.5f * inc},
        {"a sync value of exactly +0.0 keeps the phase running", 1, 0.5f, -1.0f, 1.0f, kTiny, 0.25f,
         0.5f + inc},
        {"an infinite sync input counts the whole frame", 1, 0.5f, -1.0f, 1.0f, kInf, 0.25f,
         0.25f + 2.0f * inc},
        {"NaN sync phase restarts at 0", 0, 0.5f, -1.0f, 1.0f, 1.0f, kNaN, 0.0f},
        {"infinite sync phase restarts at 0", 1, 0.5f, -1.0f, 1.0f, 1.0f, kInf, 0.0f},
        {"-infinite sync phase restarts at 0", 0, 0.5f, -1.0f, 1.0f, 1.0f, -kInf, 0.0f},
        {"a huge sync phase (a whole number) wraps to 0", 0, 0.5f, -1.0f, 1.0f, 1.0f, 1.0e30f, 0.0f},
    };
    for (const PhaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        Ramp ramp(c.mode);
        ramp.m.Out(kPhase) = c.start;
        ramp.Frame(0.0f, c.sncBefore, 0.0f);
        ramp.Frame(c.f, c.snc, c.ph);
        EXPECT_FLOAT_EQ(ramp.m.Out(kPhase), c.phase);
        EXPECT_FLOAT_EQ(ramp.m.Out(kOut), 2.0f * c.phase);
    }
}

TEST(RampRoutines, StoredSyncValueIsTheNegatedSyncValueExceptForAnExactZero) {
    struct Case {
        int mode;
        float snc;
        float stored;
    };
    const Case cases[] = {
        {0, 1.0f, -1.0f}, {0, kTiny, -0.0f}, // the standard sync stores -(+0.0)
        {1, 0.5f, -0.5f}, {1, kTiny, 1.0f},  // fired with +0.0: the stored value of the frame before stays
        {1, -2.0f, 2.0f}, {2, 1.0f, -1.0f},
    };
    for (const Case& c : cases) {
        Ramp ramp(c.mode);
        ramp.Frame(0.0f, -1.0f);
        ramp.Frame(0.0f, c.snc);
        EXPECT_EQ(routinetest::Bits(ramp.m.Out(kStored)), routinetest::Bits(c.stored))
            << "mode " << c.mode << " Snc " << c.snc;
    }
}

// Hi-Res with the scale 2^32 (a sample rate of 65536): F = 1024 gives the increment 2^42, 1/64
// cycle.
class HiResRamp : public ::testing::Test {
protected:
    HiResRamp() : ramp(2), block(*ramp.module, 4294967296.0f) {}
    Ramp ramp;
    RampBlock block;
};

TEST_F(HiResRamp, SyncPhaseAndIncrementSetTheAccumulator) {
    constexpr std::int64_t inc = std::int64_t{1} << 42;
    struct Case {
        const char* name;
        float f;
        float ph;
        std::int64_t accumulator; // after a sync from a stored negative value
    };
    const Case cases[] = {
        {"Ph 0.25", 1024.0f, 0.25f, inc + kQuarter},
        {"Ph -0.25", 1024.0f, -0.25f, inc - kQuarter},
        {"F above half a cycle", 1.0e9f, 0.25f, kHalf + kQuarter},
        {"F below half a cycle back", -1.0e9f, 0.25f, kQuarter - kHalf},
        {"NaN F adds nothing", kNaN, 0.25f, kQuarter},
        {"infinite F", kInf, 0.0f, kHalf},
        {"-infinite F", -kInf, 0.0f, -kHalf},
        {"NaN Ph counts as 0", 1024.0f, kNaN, inc},
        {"infinite Ph saturates", 0.0f, kInf, std::numeric_limits<std::int64_t>::max()},
        {"-infinite Ph saturates", 0.0f, -kInf, std::numeric_limits<std::int64_t>::min()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ramp.Frame(0.0f, -1.0f);
        ramp.Frame(c.f, 1.0f, c.ph);
        EXPECT_EQ(block.Accumulator(0), c.accumulator);
    }
    // The output of the Ph 0.25 sync: A x (0.25 + 1/64).
    ramp.Frame(0.0f, -1.0f);
    ramp.Frame(1024.0f, 1.0f, 0.25f, 3.0f);
    EXPECT_EQ(ramp.m.Out(kOut), 3.0f * (0.25f + 0.015625f));
}

TEST_F(HiResRamp, AccumulatorRunsOnAndWrapsThroughTheTopBits) {
    // Half a cycle per frame, 2^17 frames: the accumulator passes the 64-bit range; the output is
    // 0 and A / 2 in turn.
    ramp.Frame(0.0f, -1.0f);
    for (int frame = 1; frame <= (1 << 17); ++frame) {
        ramp.Frame(1.0e9f, -1.0f, 0.0f, 1.0f);
        ASSERT_EQ(ramp.m.Out(kOut), frame % 2 == 1 ? 0.5f : 0.0f) << frame;
    }
    EXPECT_EQ(block.Accumulator(0), 0) << "2^17 half cycles: 2^64 wraps to 0";
    // A sync input that stays at 0.0 never restarts it.
    ramp.Frame(1024.0f, 0.0f, 0.5f, 1.0f);
    ramp.Frame(1024.0f, 0.0f, 0.5f, 1.0f);
    EXPECT_EQ(block.Accumulator(0), std::int64_t{2} << 42);
    EXPECT_EQ(ramp.m.Out(kOut), 0.03125f);
}

TEST(RampRoutines, HiResWithoutItsBlockOutputsZero) {
    for (int voices : {1, 3}) {
        Ramp ramp(2, voices);
        ramp.m.Out(kOut, voices - 1) = 0.7f;
        ramp.Frame(1000.0f, 1.0f, 0.25f);
        EXPECT_EQ(ramp.m.Out(kOut, voices - 1), 0.0f) << voices;
        EXPECT_EQ(ramp.m.Out(kStored, voices - 1), -1.0f) << voices;
    }
}

// Every mode on bad numbers in every input, one voice and several: the phase stays in [0, 1] and
// the output a number (host build: no undefined behaviour under UBSan).
TEST(RampRoutines, BadInputsKeepThePhaseInRangeAndTheOutputANumber) {
    const float bad[] = {kNaN,
                         -kNaN,
                         kInf,
                         -kInf,
                         1.0e30f,
                         -1.0e30f,
                         std::numeric_limits<float>::max(),
                         std::numeric_limits<float>::denorm_min(),
                         -0.0f,
                         0.3f};
    for (int mode = 0; mode < 4; ++mode)
        for (int voices : {1, 5}) {
            Ramp ramp(mode, voices, 1.0f / 44100.0f);
            RampBlock block(*ramp.module, 6.3828e9f);
            for (float f : bad)
                for (float snc : bad)
                    for (float ph : bad) {
                        ramp.Frame(f, snc, ph, 1.0f);
                        for (int v = 0; v < voices; ++v) {
                            ASSERT_FALSE(std::isnan(ramp.m.Out(kOut, v)))
                                << "mode " << mode << " F " << f << " Snc " << snc << " Ph " << ph;
                            if (mode < 2) {
                                ASSERT_GE(ramp.m.Out(kPhase, v), 0.0f);
                                ASSERT_LE(ramp.m.Out(kPhase, v), 1.0f);
                            }
                        }
                        ramp.Frame(0.3f, -1.0f, 0.3f, 1.0f); // re-arm the sync
                    }
        }
}

// A phase in [0, 1) and a stored sync value of either sign.
void RampState(float* slots, int count, std::mt19937& random) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int j = 0; j < count; ++j)
        slots[j] = j == kStored ? unit(random) - 0.5f : unit(random);
}

TEST(RampRoutines, PolyphonicStandardAndAntiAliasedFormsEqualTheMonophonicVoiceForVoice) {
    for (int mode : {0, 1}) {
        const voiceforms::FormCase c{207,       MonoRampRoutine(mode), PolyRampRoutine(mode), 4, 3, 0.37f,
                                     &RampState};
        voiceforms::ExpectSameVoiceForVoice(c, 7, 400, 31u + static_cast<std::uint32_t>(mode));
    }
}

// Hi-Res keeps its phase in the module's block: each one-voice module has a block of its own, the
// several-voice module one accumulator per voice in one block.
TEST(RampRoutines, PolyphonicHiResFormEqualsTheMonophonicVoiceForVoice) {
    constexpr int kVoices = 6;
    constexpr float kScale = 6.3828e9f; // 2^48 / 44100
    Ramp poly(2, kVoices);
    RampBlock polyBlock(*poly.module, kScale);
    std::vector<std::unique_ptr<Ramp>> mono;
    std::vector<std::unique_ptr<RampBlock>> monoBlocks;
    for (int v = 0; v < kVoices; ++v) {
        mono.push_back(std::make_unique<Ramp>(2));
        monoBlocks.push_back(std::make_unique<RampBlock>(*mono.back()->module, kScale));
    }
    std::mt19937 random(7);
    std::uniform_real_distribution<float> input(-1.0f, 1.0f);
    std::uniform_real_distribution<float> freq(-30000.0f, 30000.0f);
    for (int frame = 0; frame < 400; ++frame) {
        for (int v = 0; v < kVoices; ++v) {
            const float in[4] = {freq(random), input(random), input(random), input(random)};
            for (int k = 0; k < 4; ++k) {
                poly.m.In(k, v) = in[k];
                mono[static_cast<std::size_t>(v)]->m.In(k) = in[k];
            }
        }
        poly.routine(&poly.m.mem);
        for (int v = 0; v < kVoices; ++v) {
            Ramp& one = *mono[static_cast<std::size_t>(v)];
            one.routine(&one.m.mem);
            ASSERT_EQ(monoBlocks[static_cast<std::size_t>(v)]->Accumulator(0), polyBlock.Accumulator(v))
                << "frame " << frame << " voice " << v;
            for (int j = 0; j < 2; ++j)
                ASSERT_EQ(routinetest::Bits(one.m.Out(j)), routinetest::Bits(poly.m.Out(j, v)))
                    << "frame " << frame << " voice " << v << " entry " << j;
        }
    }
}

TEST(RampRoutines, SaturatingConversionToInt64) {
    struct Case {
        double x;
        std::int64_t expected;
    };
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    const Case cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {-0.0, 0},
        {std::nan(""), 0},
        {9223372036854775808.0, kMax},
        {1.0e300, kMax},
        {-9223372036854775808.0, kMin},
        {-1.0e300, kMin},
        {9223372036854774784.0, 9223372036854774784}, // the largest double below 2^63
        {std::numeric_limits<double>::infinity(), kMax},
        {-std::numeric_limits<double>::infinity(), kMin},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SaturatingInt64(c.x), c.expected) << c.x;
}

} // namespace ramptest
