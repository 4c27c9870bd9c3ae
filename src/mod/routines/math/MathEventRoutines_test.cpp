/*
 * Runs the one-voice math routines directly on small memories whose targets log every call, then
 * compares the log and the value words with expected numbers. The central test walks a table of
 * cases, building a new rig for each one, and also checks that the input's id selects the routine
 * under test. The other tests cover what a target sees while an event passes through, the spread
 * over the voices of a target, and input that must be ignored or kept inside the tables. The call
 * log is shared by all of them, so it has to be emptied before a routine runs.
 */
#include "MathEventRoutines.h"

#include "EventDispatcher.h"
#include "RoutineTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using routinetest::Bits;
using routinetest::Call;
using routinetest::Calls;
using routinetest::FakeMem;
using routinetest::MakeModule;
using routinetest::RecordCall;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The call log outlives a single test, so it is emptied before each one; otherwise the exact call
// counts would include calls of the test before.
class MathEventRoutines : public routinetest::SharedTablesFixture {
protected:
    void SetUp() override { Calls().clear(); }
};

// A one-voice math module with `words` value words and one monophonic target on each output, so
// that the calls tell on which output a value was sent. Inputs 0 and 1 are Quantize's Ofs and St.
struct Rig {
    // The targets are held by address and the log is compared with those addresses, so a rig has
    // to stay where it was built while events run.
    Rig(int words, int outputs)
        : source(FakeMem::Mono(2, words, outputs)), sourceModule(MakeModule(source.mem, 112)) {
        // The body runs after all members are initialised, so the targets can be connected here
        // although they are declared after the source.
        for (int k = 0; k < outputs; ++k)
            source.mem.AddTarget(k, &RecordCall, &Target(k));
    }
    // Only outputs 0 and 1 have a target of their own; a third output would share target 1 and
    // could not be told apart.
    TModuleMem& Target(int k) { return k == 0 ? target0.mem : target1.mem; }

    // Members are initialised in the order declared, so each memory has to stand before the module
    // that is made from it.
    FakeMem source;
    std::unique_ptr<TSModul> sourceModule;
    FakeMem target0 = FakeMem::Mono(0, 0);
    FakeMem target1 = FakeMem::Mono(0, 0);
    std::unique_ptr<TSModul> targetModule0 = MakeModule(target0.mem);
    std::unique_ptr<TSModul> targetModule1 = MakeModule(target1.mem);
};

// A value word and its content. In a preset a negative index means an audio input instead, input
// -1 - index: -1 is input 0 and -2 is input 1.
struct Word {
    int index;
    float value;
};

// One event and its expected effects. The rows are filled by position, so the fields must keep
// this order. The length of `sent` is also the exact number of calls expected, and words not
// listed in `stored` are not compared with an expected value.
struct Case {
    const char* what;
    int id;
    EventRoutine routine;
    int words;
    int outputs;
    std::vector<Word> preset; // value words (and Quantize: -1 Ofs, -2 St) before the event
    float value;
    std::vector<float> sent;  // the value sent on output 0, then on output 1
    float tolerance;          // 0: the bits must match
    std::vector<Word> stored; // value words afterwards
};

TEST_F(MathEventRoutines, ComputeStoreAndSendEachOutputInTurn) {
    // Taken from the table itself, so that the bit comparison for pitch 300 does not depend on a
    // rounded literal.
    const float top = Exp2Table[kPitchRatioSlopeTableSize];
    // Modulo rounds the quotient down: -1 / 3 gives Div -1 and Mod -1 + 3 = 2, while 7 / -3 gives
    // Div -3 and Mod 7 - 9 = -2. Quantize with Ofs 0.5 and St 2 takes 3.4 to (3.4 - 0.5) / 2 =
    // 1.45, rounded to 1, so Out is 1 * 2 + 0.5 = 2.5 and Err is Out minus In, -0.9. Angles are in
    // periods: the arcsine of 0.5 is 30 degrees, 1/12.
    const Case cases[] = {
        {"-1", 9, &MonoNegateEvent, 1, 1, {}, 3.0f, {-3.0f}, 0, {}},
        {"1/x of 0", 14, &MonoReciprocalEvent, 1, 1, {}, 0.0f, {0.0f}, 0, {}},
        {"1/x of 4", 14, &MonoReciprocalEvent, 1, 1, {}, 4.0f, {0.25f}, 0, {}},
        {"X by a Y of 0", 15, &MonoDivideXEvent, 3, 1, {}, 6.0f, {0.0f}, 0, {{1, 6.0f}, {2, 0.0f}}},
        {"X by Y", 15, &MonoDivideXEvent, 3, 1, {{2, 3.0f}}, 6.0f, {2.0f}, 0, {{1, 6.0f}}},
        {"Y of 0", 16, &MonoDivideYEvent, 3, 1, {{1, 6.0f}}, 0.0f, {0.0f}, 0, {{2, 0.0f}}},
        {"Y", 16, &MonoDivideYEvent, 3, 1, {{1, 6.0f}}, -4.0f, {-1.5f}, 0, {{1, 6.0f}, {2, -4.0f}}},
        {"-1 mod 3", 210, &MonoModuloAEvent, 4, 2, {{3, 3.0f}}, -1.0f, {2.0f, -1.0f}, 0, {{2, -1.0f}}},
        {"7 mod -3", 210, &MonoModuloAEvent, 4, 2, {{3, -3.0f}}, 7.0f, {-2.0f, -3.0f}, 0, {}},
        {"5 mod 0", 211, &MonoModuloBEvent, 4, 2, {{2, 5.0f}}, 0.0f, {0.0f, 0.0f}, 0, {{3, 0.0f}}},
        {"7 mod 2", 211, &MonoModuloBEvent, 4, 2, {{2, 7.0f}}, 2.0f, {1.0f, 3.0f}, 0, {{3, 2.0f}}},
        {"|-2.5|", 353, &MonoRectifyEvent, 1, 1, {}, -2.5f, {2.5f}, 0, {}},
        {"sign of 0", 354, &MonoRectifySignEvent, 2, 2, {}, 0.0f, {0.0f, 1.0f}, 0, {}},
        {"sign of -2", 354, &MonoRectifySignEvent, 2, 2, {}, -2.0f, {2.0f, -1.0f}, 0, {}},
        {"sqrt of -4", 209, &MonoSquareRootEvent, 1, 1, {}, -4.0f, {0.0f}, 0, {}},
        {"sqrt of 9", 209, &MonoSquareRootEvent, 1, 1, {}, 9.0f, {3.0f}, 0, {}},
        {"1/sqrt of 0", 357, &MonoInverseSquareRootEvent, 1, 1, {}, 0.0f, {0.0f}, 0, {}},
        {"1/sqrt of 4", 357, &MonoInverseSquareRootEvent, 1, 1, {}, 4.0f, {0.5f}, 0, {}},
        {"sine of 0.25", 358, &MonoSineEvent, 1, 1, {}, 0.25f, {1.0f}, 0, {}},
        {"sine of 1.25", 358, &MonoSineEvent, 1, 1, {}, 1.25f, {1.0f}, 0, {}},
        {"sine of -0.25", 358, &MonoSineEvent, 1, 1, {}, -0.25f, {-1.0f}, 0, {}},
        {"sine of 0.125", 358, &MonoSineEvent, 1, 1, {}, 0.125f, {0.70710677f}, 1e-6f, {}},
        {"sine of 1e30", 358, &MonoSineEvent, 1, 1, {}, 1e30f, {0.0f}, 0, {}},
        {"sin/cos of 0", 208, &MonoSineCosineEvent, 2, 2, {}, 0.0f, {0.0f, 1.0f}, 0, {}},
        {"sin/cos of 0.25", 208, &MonoSineCosineEvent, 2, 2, {}, 0.25f, {1.0f, 0.0f}, 1e-7f, {}},
        {"arcsin of 2", 359, &MonoArcSinEvent, 1, 1, {}, 2.0f, {0.25f}, 0, {}},
        {"arcsin of -2", 359, &MonoArcSinEvent, 1, 1, {}, -2.0f, {-0.25f}, 0, {}},
        {"arcsin of 0.5", 359, &MonoArcSinEvent, 1, 1, {}, 0.5f, {1.0f / 12.0f}, 1e-7f, {}},
        {"arccos of -2", 360, &MonoArcCosEvent, 1, 1, {}, -2.0f, {0.5f}, 0, {}},
        {"arccos of 2", 360, &MonoArcCosEvent, 1, 1, {}, 2.0f, {0.0f}, 0, {}},
        {"arccos of 0", 360, &MonoArcCosEvent, 1, 1, {}, 0.0f, {0.25f}, 1e-7f, {}},
        {"arctan of 1", 361, &MonoArcTanEvent, 1, 1, {}, 1.0f, {0.125f}, 1e-7f, {}},
        {"arctan of inf", 361, &MonoArcTanEvent, 1, 1, {}, kInf, {0.25f}, 1e-7f, {}},
        {"0 dB", 100, &MonoDbToGainEvent, 1, 1, {}, 0.0f, {1.0f}, 0, {}},
        {"-20 dB", 100, &MonoDbToGainEvent, 1, 1, {}, -20.0f, {0.1f}, 2e-4f, {}},
        {"-130 dB", 100, &MonoDbToGainEvent, 1, 1, {}, -130.0f, {0.0f}, 0, {}},
        {"pitch 69", 101, &MonoPitchToHertzEvent, 1, 1, {}, 69.0f, {440.0f}, 0.01f, {}},
        {"pitch 81", 101, &MonoPitchToHertzEvent, 1, 1, {}, 81.0f, {880.0f}, 0.02f, {}},
        {"pitch below the table", 101, &MonoPitchToHertzEvent, 1, 1, {}, -300.0f, {0.0f}, 0, {}},
        {"pitch above the table", 101, &MonoPitchToHertzEvent, 1, 1, {}, 300.0f, {top}, 0, {}},
        {"NaN pitch", 101, &MonoPitchToHertzEvent, 1, 1, {}, kNaN, {0.0f}, 0, {}},
        {"gain 0", 102, &MonoGainToDbEvent, 1, 1, {}, 0.0f, {-300.0f}, 0, {}},
        {"gain -1", 102, &MonoGainToDbEvent, 1, 1, {}, -1.0f, {-300.0f}, 0, {}},
        {"gain 10", 102, &MonoGainToDbEvent, 1, 1, {}, 10.0f, {20.0f}, 1e-4f, {}},
        {"0 Hz", 103, &MonoHertzToPitchEvent, 1, 1, {}, 0.0f, {-300.0f}, 0, {}},
        {"-5 Hz", 103, &MonoHertzToPitchEvent, 1, 1, {}, -5.0f, {-300.0f}, 0, {}},
        {"440 Hz", 103, &MonoHertzToPitchEvent, 1, 1, {}, 440.0f, {69.0f}, 1e-3f, {}},
        {"0 ^ -1", 355, &MonoPowerXEvent, 3, 1, {{2, -1.0f}}, 0.0f, {0.0f}, 0, {{1, 0.0f}}},
        {"2 ^ 3", 356, &MonoPowerYEvent, 3, 1, {{1, 2.0f}}, 3.0f, {8.0f}, 0, {{1, 2.0f}, {2, 3.0f}}},
        {"4 ^ 0.5", 355, &MonoPowerXEvent, 3, 1, {{2, 0.5f}}, 4.0f, {2.0f}, 0, {{1, 4.0f}}},
        {"quantize 0.375", 93, &MonoQuantizeEvent, 2, 2, {{-2, 0.25f}}, 0.375f, {0.5f, 0.125f}, 0, {}},
        {"quantize -0.375", 93, &MonoQuantizeEvent, 2, 2, {{-2, 0.25f}}, -0.375f, {-0.5f, -0.125f}, 0, {}},
        {"quantize with offset",
         93,
         &MonoQuantizeEvent,
         2,
         2,
         {{-1, 0.5f}, {-2, 2.0f}},
         3.4f,
         {2.5f, -0.9f},
         1e-6f,
         {}},
        {"step 0", 93, &MonoQuantizeEvent, 2, 2, {{-1, 0.5f}}, 0.3f, {0.3f, 0.0f}, 0, {}},
        // A quotient beyond the int32 range still lands on the grid.
        // A quotient beyond the int32 range takes its end.
        {"quantize 1e20",
         93,
         &MonoQuantizeEvent,
         2,
         2,
         {{-2, 1.0f}},
         1e20f,
         {2147483648.0f, 2147483648.0f - 1e20f},
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Calls().clear();
        EXPECT_EQ(ChooseMonoEventRoutine(c.id), c.routine);
        // A new rig for each case keeps words of the previous one out. Words without a preset are
        // expected to start at 0, which is how the first division case gets its Y of 0.
        Rig rig(c.words, c.outputs);
        for (const Word& w : c.preset) {
            // The sign picks the storage: index -2 becomes audio input -1 + 2 = 1, the St of
            // Quantize.
            if (w.index >= 0)
                rig.source.Out(w.index) = w.value;
            else
                rig.source.In(-1 - w.index) = w.value;
        }
        c.routine(&rig.source.mem, 3, c.value); // the voice argument is not read
        // This has to be an assertion that stops the test, because the loop below indexes the log
        // by k and would read past its end if calls were missing.
        ASSERT_EQ(Calls().size(), c.sent.size());
        for (std::size_t k = 0; k < c.sent.size(); ++k) {
            const Call& call = Calls()[k];
            // Modulo (Mod, Div) and Rectify/Sign (Out, Sign) keep their words in the other order
            // than their outputs ("Div", "Mod"; "Sign", "Out"): word k goes out on the other list.
            const bool swapped = c.id == 210 || c.id == 211 || c.id == 354;
            // With two outputs, 1 - k exchanges the lists. For -1 mod 3 the first call carries Mod
            // 2 to target 1 and the second carries Div -1 to target 0.
            const int list = swapped ? 1 - static_cast<int>(k) : static_cast<int>(k);
            EXPECT_EQ(call.target, &rig.Target(list)) << "output " << k;
            // The event came in with voice 3, but the target has a single voice, so the call must
            // name voice 0.
            EXPECT_EQ(call.voice, 0);
            // The value sent is the value stored in the output's word.
            EXPECT_EQ(Bits(rig.source.Out(static_cast<int>(k))), Bits(call.value)) << "output " << k;
            // Comparing bits tells 0.0 from -0.0, which an ordinary float comparison treats as
            // equal.
            if (c.tolerance == 0.0f)
                EXPECT_EQ(Bits(call.value), Bits(c.sent[k])) << "output " << k << ": " << call.value;
            else
                EXPECT_NEAR(call.value, c.sent[k], c.tolerance) << "output " << k;
        }
        for (const Word& w : c.stored)
            EXPECT_EQ(Bits(rig.source.Out(w.index)), Bits(w.value)) << "word " << w.index;
    }
}

// Values a connected target routine observes while the event passes through it.
float* gObservedWords = nullptr;
// Globals carry the observations because a routine is a plain function pointer and cannot capture
// anything.
std::vector<float> gSeenInput;
// Reads word 1 of the source, not of the target it is called for, so gObservedWords must point at
// the source's word 0 before the event is sent.
void ObserveInputWord(TModuleMem*, std::int32_t, float) {
    gSeenInput.push_back(gObservedWords[1]);
}

// The observer takes the place of the recording target and notes the stored X at the moment the
// quotient arrives.
TEST_F(MathEventRoutines, DivisionStoresItsInputOnlyAfterPassingTheResultOn) {
    Rig rig(3, 1);
    // The rig has already connected RecordCall to output 0; clearing the list leaves the observer
    // as the only target.
    rig.source.mem.ClearList(0);
    rig.source.mem.AddTarget(0, &ObserveInputWord, &rig.target0.mem);
    gObservedWords = &rig.source.Out(0);
    gSeenInput.clear();
    rig.source.Out(1) = 1.0f;
    rig.source.Out(2) = 2.0f;
    // The quotient uses the arriving 6 and the stored Y, 6 / 2 = 3, while word 1 still holds 1;
    // the 6 is in place once the event has returned.
    MonoDivideXEvent(&rig.source.mem, 0, 6.0f);
    EXPECT_EQ(gSeenInput, std::vector<float>{1.0f}); // a loop back into X would see the previous X
    EXPECT_EQ(rig.source.Out(0), 3.0f);
    EXPECT_EQ(rig.source.Out(1), 6.0f);
}

// Only output 1 is connected, so the sine is not logged and the cosine of 0, 1.0, appears once for
// each of the four voices, in ascending order.
TEST_F(MathEventRoutines, EveryVoiceOfATargetReceivesTheResult) {
    auto source = FakeMem::Mono(0, 2, 2);
    auto target = FakeMem::Poly(4, 0, 1);
    auto sourceModule = MakeModule(source.mem, 130);
    auto targetModule = MakeModule(target.mem);
    source.mem.AddTarget(1, &RecordCall, &target.mem);
    MonoSineCosineEvent(&source.mem, 0, 0.0f);
    EXPECT_EQ(
        Calls(),
        (std::vector<Call>{
            {&target.mem, 0, 1.0f}, {&target.mem, 1, 1.0f}, {&target.mem, 2, 1.0f}, {&target.mem, 3, 1.0f}}));
}

TEST_F(MathEventRoutines, MemoriesTooSmallOrOddInputsChangeNothing) {
    // Fewer words than the routine uses, or no one-voice storage: the event is ignored.
    auto small = FakeMem::Mono(0, 1, 1);
    // A mark that any write to the output word would replace; the routines below need two to four
    // words and this memory has one.
    small.Out(0) = 7.0f;
    for (EventRoutine routine :
         {&MonoDivideXEvent, &MonoModuloAEvent, &MonoPowerYEvent, &MonoSineCosineEvent})
        routine(&small.mem, 0, 2.0f);
    EXPECT_EQ(small.Out(0), 7.0f);
    // Four voices are the other form of memory, which a monophonic routine must leave alone.
    auto poly = FakeMem::Poly(4, 0, 1);
    MonoNegateEvent(&poly.mem, 0, 1.0f);
    EXPECT_EQ(poly.Out(0, 0), 0.0f);
    // Two words are enough for Out and Err, but there are no audio inputs to read St and Ofs from.
    auto noInputs = FakeMem::Mono(0, 2, 2);
    MonoQuantizeEvent(&noInputs.mem, 0, 1.0f);
    MonoNegateEvent(nullptr, 0, 1.0f);
    EXPECT_TRUE(Calls().empty());

    // NaN and infinities read the tables inside their bounds.
    for (float x : {kNaN, kInf, -kInf, 3e9f, -3e9f}) {
        // Two words, since the sine and cosine routine needs both; the other two routines use only
        // the first.
        auto m = FakeMem::Mono(0, 2, 2);
        MonoSineCosineEvent(&m.mem, 0, x);
        MonoDbToGainEvent(&m.mem, 0, x);
        MonoPitchToHertzEvent(&m.mem, 0, x);
    }
    // Beyond the int32 range the index is that of the lowest integer: entry 0, a quarter on for the
    // cosine.
    EXPECT_EQ(SinePeriods(3e9f), 0.0f);
    // A float of this size has no fraction, so the interpolation returns entry 64 exactly, the
    // peak of the sine.
    EXPECT_EQ(SinePeriods(-3e9f, true), 1.0f);
    // For NaN only the index is kept in bounds; the fraction is still NaN and carries through the
    // interpolation into the result.
    EXPECT_TRUE(std::isnan(SinePeriods(kNaN)));
}

} // namespace
