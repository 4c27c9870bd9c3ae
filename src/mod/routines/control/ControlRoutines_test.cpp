// The control-rate tick routines: LFO, Slow Random, Hold, A to E, Event Smoother and the Multi-Tap
// Delay's tap offsets, run on voice memories built by hand.
#include "ControlRoutines.h"
#include "RoutineTestSupport_test.h"
#include "TSrcVar.h"
#include "VoiceFormEquivalence_test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

namespace controltest {

using routinetest::Call;
using routinetest::Calls;
using routinetest::FakeMem;
using routinetest::MakeModule;
using routinetest::RecordCall;

// NaN makes both x > limit and x < limit false, so a clamp lets it through or stops it depending
// on how its comparison is written. The expected values below pin down which end it lands on.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// LFO inputs and entries.
enum { kF, kA, kW, kSnc, kPh };
// The order is the contract: each enumerator is the entry number the routine uses, and the first
// three are also the list numbers on which sine, triangle and pulse are sent.
enum { kSine, kTri, kPulse, kPhase, kPulseHigh, kSyncHigh };

// One voice with five inputs, six entries and three lists. A rate factor of 1.0 makes F itself the
// phase increment per tick, so expected phases can be worked out by hand.
struct LfoFixture {
    LfoFixture() : m(FakeMem::Mono(5, 6, 3)) { m.mem.mRateFactor = 1.0f; }
    void Tick() { MonoLfoTick(&m.mem); }
    FakeMem m;
};

// Each row runs one tick from startPhase. With F = 0 the phase stays put and the shape is read
// exactly there; otherwise it is read after the advance.
TEST(LfoTick, PhaseAdvanceAndShape) {
    struct Case {
        const char* what;
        float f, w, startPhase;
        float phase, triangle, sine;
    };
    // Half way up the rise the triangle is 0.5, and the parabola gives 1 - (1 - 0.5)^2 = 0.75. In
    // the last row the increment 0.25 limits W from 1.0 to 0.75, so the peak k = 0.75 / 2 - 0.5 =
    // -0.125 is exactly where -0.375 + 0.25 lands.
    const Case cases[] = {
        {"a rate factor above 1 advances by 1.0", 5.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f},
        {"and wraps by -2.0 above 1.0", 5.0f, 0.0f, 0.5f, -0.5f, 1.0f, 1.0f},
        {"W = 0: the peak at -0.5", 0.0f, 0.0f, -0.5f, -0.5f, 1.0f, 1.0f},
        {"W = 0: the trough at 0.5", 0.0f, 0.0f, 0.5f, 0.5f, -1.0f, -1.0f},
        {"zero at phase 0", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {"zero at phase -1", 0.0f, 0.0f, -1.0f, -1.0f, 0.0f, 0.0f},
        {"half way up the rise", 0.0f, 0.0f, -0.75f, -0.75f, 0.5f, 0.75f},
        {"W = -1 at phase 1: the limit 0, not 0/0", 0.0f, -1.0f, 1.0f, 1.0f, 0.0f, 0.0f},
        {"W = 1 at phase -1", 0.0f, 1.0f, -1.0f, -1.0f, 0.0f, 0.0f},
        {"W limited by the increment", 0.25f, 1.0f, -0.375f, -0.125f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LfoFixture lfo;
        lfo.m.In(kF) = c.f;
        lfo.m.In(kA) = 1.0f;
        lfo.m.In(kW) = c.w;
        // The phase entry is both state and output, so writing it before the tick chooses the
        // starting point.
        lfo.m.Out(kPhase) = c.startPhase;
        lfo.Tick();
        EXPECT_EQ(lfo.m.Out(kPhase), c.phase);
        EXPECT_FLOAT_EQ(lfo.m.Out(kTri), c.triangle);
        EXPECT_FLOAT_EQ(lfo.m.Out(kSine), c.sine);
    }
}

TEST(LfoTick, SyncSetsThePhaseFromPhOnARisingSyncOnly) {
    struct Case {
        float ph, phase;
    };
    // Finite values inside the range fit Ph - 1, moved by 2.0 where needed: 0.5 gives -0.5, and
    // -0.5 gives -1.5 and then 0.5. Phases 1.0 and -1.0 are the same point of the cycle, with the
    // triangle at 0. NaN and infinity must still end on a valid phase, here -1.0.
    const Case cases[] = {{0.0f, 1.0f},   {0.5f, -0.5f}, {1.5f, 0.5f},  {-0.5f, 0.5f},
                          {-2.0f, -1.0f}, {2.0f, -1.0f}, {kNaN, -1.0f}, {kInf, -1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ph);
        LfoFixture lfo;
        lfo.m.In(kSnc) = 1.0f;
        lfo.m.In(kPh) = c.ph;
        lfo.Tick();
        EXPECT_EQ(lfo.m.Out(kPhase), c.phase);
        // Snc stays high: no second sync, the phase advances.
        lfo.m.In(kF) = 0.25f;
        lfo.Tick();
        // The second form is the advance with its wrap: + 0.25 - 2.0 = - 1.75, so phase 1.0 goes
        // to -0.75.
        EXPECT_EQ(lfo.m.Out(kPhase), c.phase + 0.25f > 1.0f ? c.phase - 1.75f : c.phase + 0.25f);
        // A tick must run while Snc is low, or the stored sync state stays high and the next 1.0
        // is not seen as a rise. F = 0 keeps that tick from moving the phase.
        lfo.m.In(kSnc) = 0.0f;
        lfo.m.In(kF) = 0.0f;
        lfo.Tick();
        lfo.m.In(kSnc) = 1.0f;
        lfo.Tick();
        EXPECT_EQ(lfo.m.Out(kPhase), c.phase) << "a new rising sync";
    }
}

TEST(LfoTick, SendsSineTriangleAndPulseEveryTickAndSwitchesThePulseAtW) {
    LfoFixture lfo;
    // Two target voices show that a monophonic sender reaches every voice of its target, which
    // doubles the number of calls.
    FakeMem target = FakeMem::Poly(2, 0, 1);
    auto module = MakeModule(lfo.m.mem, 260);
    auto targetModule = MakeModule(target.mem);
    for (int list = 0; list < 3; ++list)
        lfo.m.mem.AddTarget(list, &RecordCall, &target.mem);
    lfo.m.In(kA) = 0.5f;
    lfo.m.In(kF) = 0.5f; // W = 0 stays within -0.5 .. 0.5
    Calls().clear();
    lfo.Tick(); // phase 0.5
    lfo.Tick(); // phase 1.0
    lfo.Tick(); // phase -0.5: below W, the pulse goes high with A
    // Three ticks, three lists and two voices give 18 calls, so the last six belong to the third
    // tick alone.
    ASSERT_EQ(Calls().size(), 3u * 3u * 2u);
    // Sine to both voices, then triangle, then pulse; at -0.5 the shape peaks.
    const std::vector<Call> last(Calls().end() - 6, Calls().end());
    // With W = 0 the peak lies at k = -0.5, so sine and triangle are both 1 x A = 0.5, and the
    // pulse that has just gone high is A itself. All six values therefore agree.
    const std::vector<Call> expected = {
        {&target.mem, 0, 0.5f}, {&target.mem, 1, 0.5f}, {&target.mem, 0, 0.5f},
        {&target.mem, 1, 0.5f}, {&target.mem, 0, 0.5f}, {&target.mem, 1, 0.5f},
    };
    EXPECT_EQ(last, expected);
    // Calls 0 and 1 are the first tick's sine, 2 and 3 its triangle, so 4 is its pulse to voice 0.
    EXPECT_EQ(Calls()[4].value, 0.0f) << "the pulse is sent before its first switch too";
    EXPECT_EQ(lfo.m.Out(kPulseHigh), 1.0f);
    lfo.m.In(kA) = 0.75f; // A is sampled only at a switch
    lfo.Tick();           // phase 0.0: W <= phase, the pulse goes low with -A
    EXPECT_EQ(lfo.m.Out(kPulse), -0.75f);
    EXPECT_EQ(lfo.m.Out(kPulseHigh), 0.0f);
}

TEST(LfoTick, BadInputsKeepThePhaseInRange) {
    for (float bad : {kNaN, kInf, -kInf, 3.0e38f, -3.0e38f}) {
        SCOPED_TRACE(bad);
        LfoFixture lfo;
        for (int k = 0; k < 5; ++k)
            lfo.m.In(k) = bad;
        for (int i = 0; i < 5; ++i) {
            lfo.Tick();
            // These bounds also reject a NaN phase, since every ordered comparison with NaN is
            // false. Several ticks are run because a bad phase would be carried into the next one.
            EXPECT_GE(lfo.m.Out(kPhase), -1.0f);
            EXPECT_LE(lfo.m.Out(kPhase), 1.0f);
        }
    }
}

TEST(SlowRandomTick, DrawsFromTapsSixAndThirteenAndSmooths) {
    FakeMem m = FakeMem::Mono(2, 3, 1);
    m.mem.mRandomState = kRandomStart;
    m.In(0) = 1000.0f; // above 1: the raw draw
    m.In(1) = 2.0f;
    MonoSlowRandomTick(&m.mem);
    EXPECT_EQ(m.mem.mRandomState, 0xD7D52A82u);
    // The draw is the low 16 bits scaled by about 2 / 65536 and shifted by -1, so it spans roughly
    // -1 .. 1. Here it is about 0.0079, and A doubles it.
    EXPECT_EQ(m.Out(0), 2.0f * (33027.0f * 3.0518e-05f - 1.0f));

    // F = 0 sends 0.0 every tick (and still draws).
    FakeMem target = FakeMem::Mono(0, 1);
    auto module = MakeModule(m.mem, 261);
    auto targetModule = MakeModule(target.mem);
    m.mem.AddTarget(0, &RecordCall, &target.mem);
    m.In(0) = 0.0f;
    Calls().clear();
    for (int i = 0; i < 3; ++i)
        MonoSlowRandomTick(&m.mem);
    EXPECT_EQ(Calls(), (std::vector<Call>(3, Call{&target.mem, 0, 0.0f})));
    EXPECT_NE(m.mem.mRandomState, 0xD7D52A82u);

    // Smoothing: the filter state moves g of the way to the draw, the output is scaled.
    m.In(0) = 0.5f;
    m.Out(2) = 0.0f;
    // The register must be copied before the tick, because the tick advances it and the expected
    // draw is computed from the state it started with.
    const std::uint32_t s = m.mem.mRandomState;
    MonoSlowRandomTick(&m.mem);
    const std::uint32_t b = (s >> 6) ^ (s >> 13) ^ s;
    const float r = static_cast<float>(b & 0xFFFFu) * 3.0518e-05f - 1.0f;
    // From a cleared state, moving half of the way to r leaves 0.5 x r. Entry 2 holds this
    // unscaled value; the gain of about 1.069 and A = 2 apply only to entry 0.
    EXPECT_FLOAT_EQ(m.Out(2), 0.5f * r);
    EXPECT_FLOAT_EQ(m.Out(0), (0.07f / 0.5025f + 0.93f) * 0.5f * r * 2.0f);
}

TEST(HoldTick, CountsOnlyWhileHeldAndFallsToZeroAfterTheHoldTime) {
    FakeMem m = FakeMem::Mono(1, 2, 1);
    FakeMem target = FakeMem::Mono(0, 1);
    auto module = MakeModule(m.mem, 420);
    auto targetModule = MakeModule(target.mem);
    m.mem.AddTarget(0, &RecordCall, &target.mem);
    m.mem.mRateFactor = 1.0f / 400.0f;
    m.In(0) = 10.0f; // ms
    Calls().clear();
    for (int i = 0; i < 10; ++i)
        MonoHoldTick(&m.mem);
    EXPECT_EQ(m.Out(1), 0.0f) << "a held value of 0 never counts";
    EXPECT_TRUE(Calls().empty());
    // A nonzero held value starts the count. At 400 ticks per second each tick adds 2.5 ms: the
    // fourth reaches 10 ms, which is not yet past the hold time, and the fifth reaches 12.5 ms.
    m.Out(0) = 1.0f;
    int ticks = 0;
    // The limit of 100 ticks turns a value that never falls into a failed expectation instead of
    // an endless loop.
    while (Calls().empty() && ticks < 100) {
        MonoHoldTick(&m.mem);
        ++ticks;
    }
    EXPECT_EQ(ticks, 5); // 12.5 ms > 10 ms
    EXPECT_EQ(Calls(), (std::vector<Call>{{&target.mem, 0, 0.0f}}));
    EXPECT_EQ(m.Out(0), 0.0f);
    // The elapsed time returns to 0 with the value, so the next hold counts its full time.
    EXPECT_EQ(m.Out(1), 0.0f);
}

TEST(AToETick, SendsTheInputBitForBitEveryTick) {
    FakeMem m = FakeMem::Poly(2, 1, 1, 1);
    FakeMem target = FakeMem::Poly(2, 0, 1);
    auto module = MakeModule(m.mem, 446);
    auto targetModule = MakeModule(target.mem);
    m.mem.AddTarget(0, &RecordCall, &target.mem);
    m.In(0, 0) = -0.0f;
    m.In(0, 1) = 0.25f;
    Calls().clear();
    PolyAToETick(&m.mem);
    PolyAToETick(&m.mem);
    ASSERT_EQ(Calls().size(), 4u);
    // -0.0f == 0.0f is true, so only comparing the bits shows that the sign survives. Two ticks of
    // two voices give the four calls, each voice sending only under its own number.
    EXPECT_EQ(routinetest::Bits(Calls()[0].value), routinetest::Bits(-0.0f));
    EXPECT_EQ(Calls()[1], (Call{&target.mem, 1, 0.25f}));
}

// Wires a smoother at 400 ticks per second to a recording target, with its glide time taken from a
// value source and its jump switch from a bulk-update counter. Tests change source->mValue and
// bulk directly.
class EventSmootherTick : public ::testing::Test {
protected:
    EventSmootherTick() : m(FakeMem::Mono(1, 3, 1)), target(FakeMem::Mono(0, 1)) {
        module = MakeModule(m.mem, 453);
        targetModule = MakeModule(target.mem);
        m.mem.AddTarget(0, &RecordCall, &target.mem);
        m.mem.mRateFactor = 1.0f / 400.0f;
        source = std::make_unique<TSrcVar>(module.get());
        module->mpSrcVar = source.get();
        module->CopyMidiValuesToRecord(); // as a module's new source is copied
        m.mem.mpBulkUpdate = &bulk;
        Calls().clear();
    }
    // Members are destroyed in reverse order, so the source goes before the module that points to
    // it. Clearing the pointer and copying again first leaves neither the module nor its record
    // referring to a destroyed source.
    ~EventSmootherTick() override {
        module->mpSrcVar = nullptr;
        module->CopyMidiValuesToRecord();
    }
    FakeMem m;
    FakeMem target;
    std::unique_ptr<TSModul> module;
    std::unique_ptr<TSModul> targetModule;
    std::unique_ptr<TSrcVar> source;
    std::atomic<std::int32_t> bulk{0};
};

TEST_F(EventSmootherTick, GlidesAFortiethPerTickAt100MsAndStopsAtTheTarget) {
    source->mValue = 100.0f;
    m.In(0) = 1.0f;
    for (int i = 0; i < 60; ++i)
        MonoEventSmootherTick(&m.mem);
    // 100 ms at 400 ticks per second is 40 steps of 1/40. Rounding in the running sum may leave
    // the value just short after 40, hence the allowance for one more. The other ticks of the 60
    // must send nothing.
    ASSERT_GE(Calls().size(), 40u);
    EXPECT_LE(Calls().size(), 41u);
    EXPECT_FLOAT_EQ(Calls()[0].value, 1.0f / 40.0f);
    EXPECT_NEAR(Calls()[19].value, 0.5f, 1e-5f);
    EXPECT_EQ(Calls().back().value, 1.0f);
    EXPECT_EQ(m.Out(0), 1.0f);
    EXPECT_EQ(m.Out(1), 0.0f);
}

TEST_F(EventSmootherTick, ATimeOfZeroOrLessOrARaisedCounterJumpsAndSendsOnce) {
    struct Case {
        float time;
        int counter;
    };
    // NaN counts as not above 0 and so jumps. The last row has a valid glide time, so only its
    // raised counter can cause the jump.
    for (const Case c : {Case{0.0f, 0}, Case{-5.0f, 0}, Case{kNaN, 0}, Case{100.0f, 1}}) {
        SCOPED_TRACE(c.time);
        source->mValue = c.time;
        bulk = c.counter;
        Calls().clear();
        // The input must differ from the last target in entry 2, or the smoother sees no new
        // target. The rows share one memory, so the targets run 1, 2, 3, 4.
        m.In(0) = m.Out(2) + 1.0f;
        for (int i = 0; i < 3; ++i)
            MonoEventSmootherTick(&m.mem);
        const int sends = c.counter != 0 ? 3 : 1; // a raised counter jumps on every tick
        EXPECT_EQ(Calls(),
                  (std::vector<Call>(static_cast<std::size_t>(sends), Call{&target.mem, 0, m.In(0)})));
        EXPECT_EQ(m.Out(0), m.In(0));
    }
}

TEST(MultiTapTick, WritesTapOffsetsOnlyInModeZeroWithinTheMaximumDelay) {
    FakeMem m = FakeMem::Mono(9, 21);
    auto module = MakeModule(m.mem, 341);
    m.mem.mRateFactor = 44.1f;
    m.Out(12) = 1000.0f;
    const float taps[8] = {1.0f, 10.0f, 100.0f, -1.0f, kNaN, kInf, -kInf, 0.5f};
    // At 44.1 samples per ms, 10 ms is 441 and 0.5 ms is 22.05, stored as 22. 100 ms would be 4410
    // and is limited to the 1000 in entry 12, as is +infinity; negative times and NaN give 0.
    const std::int32_t offsets[8] = {44, 441, 1000, 0, 0, 1000, 0, 22};
    for (int j = 0; j < 8; ++j)
        m.In(j + 1) = taps[j];
    // Mode 0 comes last because the entries keep what is written: had it run first, its offsets
    // would still be there when modes 1 and 2 expect zeros.
    for (int mode : {1, 2, 0}) {
        SCOPED_TRACE(mode);
        module->SetMode(mode, false);
        MonoMultiTapTick(&m.mem);
        for (int j = 0; j < 8; ++j)
            EXPECT_EQ(IntOf(m.Out(13 + j)), mode == 0 ? offsets[j] : 0) << "tap " << j + 1;
    }
}

// The two counts after the routines are the type's inputs and entries, for example 5 and 6 for the
// LFO, and must match what its routine reads and writes.
TEST(ControlTicks, EachPolyphonicFormEqualsItsMonophonicFormVoiceForVoice) {
    const voiceforms::FormCase cases[] = {
        {260, &MonoLfoTick, &PolyLfoTick, 5, 6, 0.01f},
        {261, &MonoSlowRandomTick, &PolySlowRandomTick, 2, 3, 0.02f},
        {420, &MonoHoldTick, &PolyHoldTick, 1, 2, 0.25f},
        {446, &MonoAToETick, &PolyAToETick, 1, 1, 1.0f},
        {453, &MonoEventSmootherTick, &PolyEventSmootherTick, 1, 3, 0.0025f},
    };
    for (const auto& c : cases)
        for (int voices : {2, 5})
            voiceforms::ExpectSameVoiceForVoice(c, voices, 50, 7u);
}

// A null column is checked too: a row must not carry a routine of a kind its type lacks, such as a
// polyphonic tick for 458.
TEST(ControlTicks, TheTypeRowsHoldTheTickClockAndTempoRoutines) {
    struct Case {
        int type;
        TickRoutine polyTick, monoTick;
        ClockRoutine clock;
        EventRoutine tempo;
    };
    const Case cases[] = {
        {63, nullptr, nullptr, &Clock96Tick, nullptr},
        {64, nullptr, nullptr, &SongPositionTick, nullptr},
        {240, nullptr, nullptr, &SyncClockTick, nullptr},
        {260, &PolyLfoTick, &MonoLfoTick, nullptr, nullptr},
        {261, &PolySlowRandomTick, &MonoSlowRandomTick, nullptr, nullptr},
        {446, &PolyAToETick, &MonoAToETick, nullptr, nullptr},
        {453, &PolyEventSmootherTick, &MonoEventSmootherTick, nullptr, nullptr},
        {455, nullptr, nullptr, nullptr, &TempoInfoEvent},
        {458, nullptr, &MonoSystemInfoTick, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const TypeRoutines* row = FindTypeRoutines(c.type);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->polyTick, c.polyTick);
        EXPECT_EQ(row->monoTick, c.monoTick);
        // Clock and tempo routines have a single body, so the polyphonic and monophonic columns
        // must hold the same pointer.
        EXPECT_EQ(row->polyClock, c.clock);
        EXPECT_EQ(row->monoClock, c.clock);
        EXPECT_EQ(row->polyTempo, c.tempo);
        EXPECT_EQ(row->monoTempo, c.tempo);
    }
}

} // namespace controltest
