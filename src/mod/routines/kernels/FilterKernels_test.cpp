// The filter, equaliser, differentiator and integrator kernels: every form bit-identical to the
// others at every voice count, agreement with the plain polyphonic routines fed the same events,
// the values at the edges of the coefficient ranges, lane independence under NaN and infinite
// inputs, and impulse and step responses rendered for the independent check after the test
// program (testdata/check_filter_kernel_renders.py, scipy.signal.lfilter on the transfer
// functions of the recurrences).
#include "FilterEvents.h"
#include "FilterKernels.h"
#include "FilterState.h"
#include "KernelSelection.h"
#include "OscillatorEvents.h"
#include "RateCoefficient.h"
#include "RenderOutput_test.h"
#include "RoutineTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace filterkerneltest {

using routinetest::Bits;
using routinetest::FakeMem;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// An event input of a type and the range its values are drawn from.
struct EventInput {
    EventRoutine routine;
    float low, high;
};

struct FilterType {
    const char* name;
    int type;
    int inputs; // In, and F for the FM types
    int arrays;
    std::vector<EventInput> events;
};

constexpr float kLowPitch = 20.0f, kHighPitch = 125.0f;

std::vector<FilterType> FilterTypes() {
    const EventInput table{&PitchToSvfCoefEvent, kLowPitch, kHighPitch};
    const EventInput res{&ResonanceToSvfCoefEvent, 0.0f, 0.9f};
    const EventInput hz{&PitchToFrequencyEvent, kLowPitch, kHighPitch};
    const EventInput fmRes{&ResonanceToDampingEvent, 0.0f, 0.9f};
    return {
        {"HP/LP 1-Pole", 300, 1, 3, {{&PitchToOnePoleCoefEvent, kLowPitch, kHighPitch}}},
        {"HP/LP 1-Pole FM", 301, 2, 3, {hz}},
        {"Allpass 1-Pole", 302, 1, 3, {{&PitchToAllpassCoefEvent, kLowPitch, kHighPitch}}},
        {"Multi 2-Pole", 303, 1, 9, {table, res}},
        {"Multi 2-Pole FM", 304, 2, 6, {hz, fmRes}},
        {"Multi/Notch 2-Pole", 305, 1, 10, {table, res}},
        {"Multi/Notch 2-Pole FM", 306, 2, 7, {hz, fmRes}},
        {"Multi/LP 4-Pole", 307, 1, 12, {table, res}},
        {"Multi/LP 4-Pole FM", 308, 2, 9, {hz, fmRes}},
        {"Multi/HP 4-Pole", 309, 1, 12, {table, res}},
        {"Multi/HP 4-Pole FM", 310, 2, 9, {hz, fmRes}},
        {"Peak EQ", 314, 1, 10, {table, res, {&PeakBoostEvent, -20.0f, 20.0f}}},
        {"Peak EQ FM", 315, 2, 7, {hz, fmRes, {&PeakBoostEvent, -20.0f, 20.0f}}},
        {"High Shelf EQ",
         316,
         1,
         7,
         {{&ShelfCutoffEvent, kLowPitch, kHighPitch}, {&HighShelfBoostEvent, -20.0f, 20.0f}}},
        {"High Shelf EQ FM", 317, 2, 7, {hz, {&HighShelfBoostEvent, -20.0f, 20.0f}}},
        {"Low Shelf EQ",
         318,
         1,
         7,
         {{&ShelfCutoffEvent, kLowPitch, kHighPitch}, {&LowShelfBoostEvent, -20.0f, 20.0f}}},
        {"Low Shelf EQ FM", 319, 2, 7, {hz, {&LowShelfBoostEvent, -20.0f, 20.0f}}},
        {"Differentiator", 320, 1, 2, {}},
        {"Integrator", 321, 1, 1, {{&IntegratorSetEvent, -1.0f, 1.0f}}},
    };
}

// A voice memory of the type with the rate factor the module model gives it at 44100 Hz, in the
// record and in every lane of the rate vector.
struct TypeMem {
    TypeMem(const FilterType& t, int voices) : m(FakeMem::Poly(voices, t.inputs, t.arrays)) {
        m.mem.mRateFactor = ComputeRateCoefficient(t.type, RateContext{}, 1.0f, 0.0f);
        for (float& r : rate)
            r = m.mem.mRateFactor;
        m.mem.mpScratch = rate;
    }
    FakeMem m;
    alignas(16) float rate[4];
};

// What the tests feed an input. Signal: -1 .. 1, now and then NaN, an infinity or a signed zero
// (with `special`). F: -300 .. 3000 Hz, now and then far above the sample rate or far negative.
float DrawInput(int input, bool special, std::mt19937& rng) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f), hz(-300.0f, 3000.0f);
    const std::uint32_t r = rng();
    const bool odd = special && r % 97 == 0;
    if (input == 0) {
        const float values[] = {kNaN, kInf, -kInf, -0.0f, 0.0f};
        return odd ? values[(r / 97) % 5] : unit(rng);
    }
    const float values[] = {40000.0f, -20000.0f, 0.0f};
    return r % 13 == 0 ? values[(r / 13) % 3] : hz(rng);
}

class FilterKernels : public routinetest::SharedTablesFixture {};

// Sends every voice one event of each of the type's inputs, drawn from its range.
void SendEvents(const FilterType& t, TModuleMem& mem, int voices, std::mt19937& rng) {
    for (const EventInput& e : t.events)
        for (int v = 0; v < voices; ++v)
            e.routine(&mem, v, std::uniform_real_distribution<float>(e.low, e.high)(rng));
}

// Runs the type for 300 frames with events now and then; the trace holds every array of every
// voice after every frame. Spare lanes read `spare` on every input; every third frame runs the calc
// form instead when `alternate` is set.
std::vector<float> RunFrames(const FilterType& t, int voices, AudioRoutine form, bool alternate,
                             float spare) {
    TypeMem tm(t, voices);
    FakeMem& m = tm.m;
    const int lanes = m.mem.mNumGroups * 4;
    std::mt19937 rng(static_cast<std::uint32_t>(t.type * 100 + voices));
    std::vector<float> trace;
    for (int frame = 0; frame < 300; ++frame) {
        if (frame % 100 == 10) SendEvents(t, m.mem, voices, rng);
        for (int v = 0; v < lanes; ++v)
            for (int k = 0; k < t.inputs; ++k) {
                const float x = DrawInput(k, true, rng);
                m.In(k, v) = v < voices ? x : spare;
            }
        (alternate && frame % 3 == 0 ? FilterKernelForms(t.type)->calc : form)(&m.mem);
        for (int v = 0; v < voices; ++v)
            for (int j = 0; j < t.arrays; ++j)
                trace.push_back(m.Out(j, v));
    }
    return trace;
}

bool SameTrace(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Bits(a[i]) != Bits(b[i]) && !(std::isnan(a[i]) && std::isnan(b[i]))) return false;
    return true;
}

TEST_F(FilterKernels, EveryFormGivesTheCalcFormsValuesBitForBit) {
    for (const FilterType& t : FilterTypes()) {
        const KernelForms* forms = FilterKernelForms(t.type);
        ASSERT_NE(forms, nullptr) << t.name;
        for (const int voices : {2, 3, 4, 5, 8, 9, 64}) {
            SCOPED_TRACE(::testing::Message() << t.name << ", " << voices << " voices");
            const std::vector<float> reference = RunFrames(t, voices, forms->calc, false, 0.0f);
            std::vector<AudioRoutine> others{forms->calc, forms->any};
            if (voices <= 4) others.push_back(forms->upTo4);
            if (voices >= 5 && voices <= 8) others.push_back(forms->upTo8);
            for (const AudioRoutine form : others)
                for (const bool alternate : {false, true})
                    ASSERT_TRUE(SameTrace(RunFrames(t, voices, form, alternate, kNaN), reference))
                        << "alternate " << alternate;
        }
    }
}

// --- The plain polyphonic routines, fed the same events and inputs. They add 1e-12 to each state
// in every sample and round a few sums in another order; NaN and the infinities are left out.
TEST_F(FilterKernels, AgreeWithThePlainRoutines) {
    for (const FilterType& t : FilterTypes()) {
        const AudioRoutine plain = routinetest::PolyRoutineOf(t.type);
        ASSERT_NE(plain, nullptr) << t.name;
        for (const int voices : {3, 5, 16}) {
            TypeMem k(t, voices), p(t, voices);
            std::mt19937 rng(static_cast<std::uint32_t>(t.type + voices));
            double largest = 0.0;
            for (int frame = 0; frame < 2000; ++frame) {
                if (frame % 500 == 0) {
                    std::mt19937 copy = rng;
                    SendEvents(t, k.m.mem, voices, rng);
                    SendEvents(t, p.m.mem, voices, copy);
                }
                for (int v = 0; v < voices; ++v)
                    for (int i = 0; i < t.inputs; ++i)
                        k.m.In(i, v) = p.m.In(i, v) = DrawInput(i, false, rng);
                FilterKernelForms(t.type)->any(&k.m.mem);
                plain(&p.m.mem);
                for (int v = 0; v < voices; ++v)
                    for (int j = 0; j < t.arrays; ++j) {
                        const float a = k.m.Out(j, v), b = p.m.Out(j, v);
                        largest = std::max(largest, static_cast<double>(std::fabs(b)));
                        ASSERT_NEAR(a, b, 1e-4f * (1.0f + std::fabs(b)))
                            << t.name << ", " << voices << " voices, frame " << frame << ", voice " << v
                            << ", array " << j;
                    }
            }
            EXPECT_GT(largest, 0.1) << t.name << ": the outputs moved";
        }
    }
}

TEST_F(FilterKernels, EachTypeHasItsOwnKernelAndTheLyndrelAndLaddersNone) {
    std::vector<const KernelForms*> seen;
    for (int type = 299; type <= 322; ++type) {
        routinetest::Subject s(type, 4, 2);
        const bool has = (type >= 300 && type <= 310) || (type >= 314 && type <= 321);
        const KernelForms* forms = FilterKernelForms(type);
        ASSERT_EQ(forms != nullptr, has) << type;
        EXPECT_EQ(kernels::SelectPolyphonCalcKernel(*s.module), has ? forms->calc : nullptr) << type;
        EXPECT_EQ(kernels::SelectPolyphon2thru4Kernel(*s.module), has ? forms->upTo4 : nullptr) << type;
        EXPECT_EQ(kernels::SelectPolyphon5thru8Kernel(*s.module), has ? forms->upTo8 : nullptr) << type;
        EXPECT_EQ(kernels::SelectPolyphonKernel(*s.module), has ? forms->any : nullptr) << type;
        if (has) {
            EXPECT_EQ(std::count(seen.begin(), seen.end(), forms), 0) << type << " shares a kernel";
            seen.push_back(forms);
        }
    }
}

// --- Values at the edges. Each case sets up four voices (by events, or, where the values cannot
// be reached exactly through an event, the coefficient arrays the event routines write), runs the
// 2-4 form for `frames` frames with the given inputs and checks one array of each lane.
struct EdgeCase {
    const char* name;
    int type;
    std::vector<std::pair<int, float>> arrays;          // array, value for every voice
    std::vector<std::pair<EventRoutine, float>> events; // for every voice
    float in[4];
    float f[4];
    int frames;
    int array;
    float want[4];
};

TEST_F(FilterKernels, EdgeValues) {
    const float rate300 = ComputeRateCoefficient(301, RateContext{}, 1.0f, 0.0f);
    const float hzAtOne = 1.0f / rate300; // (Hz + F) x rate about 1.0
    const EdgeCase cases[] = {
        // Before any P event: HP = x, LP = 0.0; the allpass gives -x; the FM form with F = 0 too.
        {"1-pole HP before P",
         300,
         {},
         {},
         {0.5f, -0.25f, 1.0f, -1.0f},
         {},
         1,
         1,
         {0.5f, -0.25f, 1.0f, -1.0f}},
        {"1-pole LP before P", 300, {}, {}, {0.5f, -0.25f, 1.0f, -1.0f}, {}, 1, 2, {0, 0, 0, 0}},
        {"allpass before P", 302, {}, {}, {0.5f, -0.25f, 1.0f, -1.0f}, {}, 1, 2, {-0.5f, 0.25f, -1.0f, 1.0f}},
        {"1-pole FM LP before P", 301, {}, {}, {0.5f, -0.25f, 1.0f, -1.0f}, {0, 0, 0, 0}, 1, 2, {0, 0, 0, 0}},
        // g = 1.0001 in lane 1 sets its LP to x; g = -0.5 clears lane 2's; lanes 0 and 3 filter.
        {"1-pole FM guard",
         301,
         {{2, 0.25f}},
         {},
         {0.5f, -0.25f, 1.0f, -1.0f},
         {0.5f * hzAtOne, 1.0001f * hzAtOne, -0.5f * hzAtOne, 0.0f},
         1,
         2,
         {0.25f + 0.25f * (0.5f * hzAtOne * rate300), -0.25f, 0.0f, 0.25f}},
        // Multi 2-Pole FM at Res 0 (limit 0.7352): a unit input from rest leaves BP = f;
        // lane 1 exceeds the limit and is held there, the others keep their own f.
        {"2-pole FM limit",
         304,
         {},
         {{&ResonanceToDampingEvent, 0.0f}},
         {1, 1, 1, 1},
         {0.25f * hzAtOne, 0.9f * hzAtOne, 0.7f * hzAtOne, -5.0f},
         1,
         2,
         {0.25f * hzAtOne * rate300, 0.7352f, 0.7f * hzAtOne * rate300, 0.0f}},
        // The four-pole low-pass with f = 1.0, d = 0.0 and a unit step: LP2, BL4, LP4 = 1.0 at once.
        {"4-pole LP2", 307, {{0, 1.0f}, {4, 0.0f}}, {}, {1, 1, 1, 1}, {}, 1, 3, {1, 1, 1, 1}},
        {"4-pole BL4", 307, {{0, 1.0f}, {4, 0.0f}}, {}, {1, 1, 1, 1}, {}, 1, 10, {1, 1, 1, 1}},
        {"4-pole LP4", 307, {{0, 1.0f}, {4, 0.0f}}, {}, {1, 1, 1, 1}, {}, 1, 11, {1, 1, 1, 1}},
        // The notch before any event: N = x and HP = d x = 0.0.
        {"notch N before P", 305, {}, {}, {0.5f, -0.25f, 1.0f, -1.0f}, {}, 1, 9, {0.5f, -0.25f, 1.0f, -1.0f}},
        {"notch HP before P", 305, {}, {}, {0.5f, -0.25f, 1.0f, -1.0f}, {}, 1, 1, {0, 0, 0, 0}},
        // Integrator: Set 0.5, then In = 1.0 for one frame at 44100 Hz.
        {"integrator",
         321,
         {},
         {{&IntegratorSetEvent, 0.5f}},
         {1, 1, 1, 1},
         {},
         1,
         0,
         {0.5f + 1000.0f / 44100.0f, 0.5f + 1000.0f / 44100.0f, 0.5f + 1000.0f / 44100.0f,
          0.5f + 1000.0f / 44100.0f}},
        // Differentiator: the first frame gives x fs 0.001; a constant input then 0.0.
        {"differentiator first", 320, {}, {}, {1, -1, 0.5f, 0}, {}, 1, 1, {44.1f, -44.1f, 22.05f, 0}},
        {"differentiator constant", 320, {}, {}, {1, -1, 0.5f, 0}, {}, 2, 1, {0, 0, 0, 0}},
        // Low Shelf EQ FM far above the corner: c is held at 1.0 for a cut, 1.5 for a boost, so
        // LP = c after one frame of a unit input.
        {"low shelf FM cut",
         319,
         {},
         {{&PitchToFrequencyEvent, 69.0f}, {&LowShelfBoostEvent, -6.0f}},
         {1, 1, 1, 1},
         {30000, 30000, 30000, 30000},
         1,
         1,
         {1.0f, 1.0f, 1.0f, 1.0f}},
        {"low shelf FM boost",
         319,
         {},
         {{&PitchToFrequencyEvent, 69.0f}, {&LowShelfBoostEvent, 6.0f}},
         {1, 1, 1, 1},
         {30000, 30000, 30000, 30000},
         1,
         1,
         {1.5f, 1.5f, 1.5f, 1.5f}},
        // A negative frequency freezes the shelves' low-pass (here at 0.25); Out still follows In.
        {"high shelf FM frozen",
         317,
         {{2, 0.25f}},
         {{&PitchToFrequencyEvent, 69.0f}, {&HighShelfBoostEvent, 6.0f}},
         {1, 1, 1, 1},
         {-1000, -kInf, -1000, -1000},
         3,
         2,
         {0.25f, 0.25f, 0.25f, 0.25f}},
        {"low shelf FM frozen",
         319,
         {{1, 0.25f}},
         {{&PitchToFrequencyEvent, 69.0f}, {&LowShelfBoostEvent, 6.0f}},
         {1, 1, 1, 1},
         {-1000, -kInf, -1000, -1000},
         3,
         1,
         {0.25f, 0.25f, 0.25f, 0.25f}},
        // Peak EQ FM at Res 0 (d = 2.0): F = +inf takes the limit (BP = d x 0.7352 from rest with a
        // unit input), F = -inf or below the frequency 0.0 (BP holds 0.0).
        {"peak FM infinite F",
         315,
         {},
         {{&PitchToFrequencyEvent, 69.0f}, {&ResonanceToDampingEvent, 0.0f}},
         {1, 1, 1, 1},
         {kInf, -kInf, -1000, 1e9f},
         1,
         1,
         {2.0f * 0.7352f, 0, 0, 2.0f * 0.7352f}},
    };
    for (const EdgeCase& c : cases) {
        const std::vector<FilterType> types = FilterTypes();
        const auto t =
            std::find_if(types.begin(), types.end(), [&](const FilterType& f) { return f.type == c.type; });
        ASSERT_NE(t, types.end()) << c.name;
        TypeMem tm(*t, 4);
        FakeMem& m = tm.m;
        for (const auto& [array, value] : c.arrays)
            for (int v = 0; v < 4; ++v)
                m.Out(array, v) = value;
        for (const auto& [routine, value] : c.events)
            for (int v = 0; v < 4; ++v)
                routine(&m.mem, v, value);
        for (int v = 0; v < 4; ++v) {
            m.In(0, v) = c.in[v];
            if (t->inputs > 1) m.In(1, v) = c.f[v];
        }
        for (int frame = 0; frame < c.frames; ++frame)
            FilterKernelForms(c.type)->upTo4(&m.mem);
        for (int v = 0; v < 4; ++v)
            EXPECT_FLOAT_EQ(m.Out(c.array, v), c.want[v]) << c.name << ", lane " << v;
    }
}

// A NaN F makes the FM coefficient NaN in its lane: the two-pole FM step takes its limit, as the
// plain routine does, so its state stays a number; the shelving FM types keep their state, as for
// a negative coefficient; the other lanes filter as usual.
TEST_F(FilterKernels, ANaNFrequencyInOneLane) {
    struct Case {
        int type;
        int state;  // the array checked
        float held; // the state the shelving types keep
    };
    const Case cases[] = {{304, MultiSlot::kLowPass, 0.0f},
                          {317, HighShelfSlot::kLowPass, 0.25f},
                          {319, LowShelfSlot::kLowPass, 0.25f}};
    for (const Case& c : cases) {
        const std::vector<FilterType> types = FilterTypes();
        const auto t =
            std::find_if(types.begin(), types.end(), [&](const FilterType& f) { return f.type == c.type; });
        ASSERT_NE(t, types.end());
        TypeMem tm(*t, 4);
        FakeMem& m = tm.m;
        for (int v = 0; v < 4; ++v) {
            PitchToFrequencyEvent(&m.mem, v, 69.0f);
            if (c.type == 304)
                ResonanceToDampingEvent(&m.mem, v, 0.5f);
            else
                (c.type == 317 ? HighShelfBoostEvent : LowShelfBoostEvent)(&m.mem, v, 6.0f);
            m.Out(c.state, v) = c.held;
            m.In(0, v) = 1.0f;
            m.In(1, v) = v == 0 ? kNaN : 100.0f;
        }
        FilterKernelForms(c.type)->upTo4(&m.mem);
        if (c.type == 304)
            EXPECT_FALSE(std::isnan(m.Out(c.state, 0))) << c.type;
        else
            EXPECT_EQ(Bits(m.Out(c.state, 0)), Bits(c.held)) << c.type;
        for (int v = 1; v < 4; ++v) {
            EXPECT_FALSE(std::isnan(m.Out(c.state, v))) << c.type << ", lane " << v;
            EXPECT_NE(m.Out(c.state, v), c.held) << c.type << ", lane " << v << " filters";
        }
    }
}

// --- F inputs where the kernels and the plain routines once went apart (NaN, the infinities, a
// frequency far above the limit or below 0): every FM type, fed the same events and inputs on four
// voices for a few frames, keeps every array as the plain routine does: a number where the plain
// one has a number, within the plain routines' offset against denormals and their rounding.
TEST_F(FilterKernels, EdgeFrequenciesGiveThePlainRoutinesResults) {
    const float fs[][4] = {
        {kNaN, 100.0f, kNaN, 2000.0f},
        {kInf, -kInf, kNaN, -1.0e9f},
        {1.0e9f, -20000.0f, 0.0f, kNaN},
    };
    for (const FilterType& t : FilterTypes()) {
        if (t.inputs < 2) continue;
        const AudioRoutine plain = routinetest::PolyRoutineOf(t.type);
        ASSERT_NE(plain, nullptr) << t.name;
        for (const auto& f : fs) {
            TypeMem k(t, 4), p(t, 4);
            std::mt19937 rng(static_cast<std::uint32_t>(t.type));
            std::mt19937 copy = rng;
            SendEvents(t, k.m.mem, 4, rng);
            SendEvents(t, p.m.mem, 4, copy);
            for (int frame = 0; frame < 8; ++frame) {
                for (int v = 0; v < 4; ++v) {
                    k.m.In(0, v) = p.m.In(0, v) = frame % 2 == 0 ? 1.0f : -0.5f;
                    k.m.In(1, v) = p.m.In(1, v) = f[v];
                }
                FilterKernelForms(t.type)->upTo4(&k.m.mem);
                plain(&p.m.mem);
                for (int v = 0; v < 4; ++v)
                    for (int j = 0; j < t.arrays; ++j) {
                        const float a = k.m.Out(j, v), b = p.m.Out(j, v);
                        ASSERT_EQ(std::isnan(a), std::isnan(b))
                            << t.name << ", F " << f[v] << ", frame " << frame << ", lane " << v << ", array "
                            << j << ": kernel " << a << ", plain " << b;
                        if (!std::isnan(b)) {
                            ASSERT_NEAR(a, b, 1e-5f * (1.0f + std::fabs(b)))
                                << t.name << ", F " << f[v] << ", frame " << frame << ", lane " << v
                                << ", array " << j;
                        }
                    }
            }
        }
    }
}

// Every equaliser at B = 0 dB passes its input exactly, whatever P, Res and F hold.
TEST_F(FilterKernels, EqualisersAtZeroDecibelsPassTheirInputExactly) {
    for (const FilterType& t : FilterTypes()) {
        if (t.type < 314 || t.type > 319) continue;
        TypeMem tm(t, 9);
        std::mt19937 rng(static_cast<std::uint32_t>(t.type));
        SendEvents(t, tm.m.mem, 9, rng);
        for (int v = 0; v < 9; ++v)
            t.events.back().routine(&tm.m.mem, v, 0.0f); // B
        const int out = t.type == 314 ? 9 : t.type == 315 ? 6 : t.type <= 317 ? 3 : 2;
        for (int frame = 0; frame < 200; ++frame) {
            for (int v = 0; v < 9; ++v)
                for (int k = 0; k < t.inputs; ++k)
                    tm.m.In(k, v) = DrawInput(k, false, rng);
            FilterKernelForms(t.type)->any(&tm.m.mem);
            for (int v = 0; v < 9; ++v)
                ASSERT_EQ(Bits(tm.m.Out(out, v)), Bits(tm.m.In(0, v))) << t.name << ", frame " << frame;
        }
    }
}

// Full resonance: the two-pole step with d = 0.0 (Res 1 takes row 10 of the tables), once
// excited, rings on without decay: its peak over the last cycles matches the first.
TEST_F(FilterKernels, TwoPoleAtFullResonanceRingsWithoutDecay) {
    for (const int type : {303, 304}) {
        const FilterType t{"2-pole", type, type == 303 ? 1 : 2, type == 303 ? 9 : 6, {}};
        TypeMem tm(t, 4);
        for (int v = 0; v < 4; ++v) {
            (type == 303 ? &PitchToSvfCoefEvent : &PitchToFrequencyEvent)(&tm.m.mem, v, 69.0f + 12.0f * v);
            (type == 303 ? &ResonanceToSvfCoefEvent : &ResonanceToDampingEvent)(&tm.m.mem, v, 1.0f);
        }
        EXPECT_EQ(tm.m.Out(MultiSlot::kDamping, 0), 0.0f) << type;
        float first[4] = {}, last[4] = {};
        for (int frame = 0; frame < 20000; ++frame) {
            for (int v = 0; v < 4; ++v)
                tm.m.In(0, v) = frame == 0 ? 1.0f : 0.0f;
            FilterKernelForms(type)->upTo4(&tm.m.mem);
            for (int v = 0; v < 4; ++v) {
                const float bp = std::fabs(tm.m.Out(MultiSlot::kBandPass, v));
                if (frame < 1000) first[v] = std::max(first[v], bp);
                if (frame >= 19000) last[v] = std::max(last[v], bp);
            }
        }
        for (int v = 0; v < 4; ++v) {
            EXPECT_GT(first[v], 0.01f) << type << ", lane " << v;
            EXPECT_NEAR(last[v], first[v], 0.01f * first[v]) << type << ", lane " << v;
        }
    }
}

// NaN and infinite F, Res, B and In in one voice: every kernel stays inside its arrays (the
// sanitizer build checks the accesses) and the other voices get exactly the values they get
// without the bad voice.
TEST_F(FilterKernels, BadValuesInOneVoiceLeaveTheOthersAlone) {
    const float bad[] = {kNaN, kInf, -kInf};
    for (const FilterType& t : FilterTypes())
        for (const float b : bad) {
            TypeMem clean(t, 64), dirty(t, 64);
            std::mt19937 rng(static_cast<std::uint32_t>(t.type)), copy = rng;
            SendEvents(t, clean.m.mem, 64, rng);
            SendEvents(t, dirty.m.mem, 64, copy);
            for (const EventInput& e : t.events)
                e.routine(&dirty.m.mem, 7, b);
            for (int frame = 0; frame < 50; ++frame) {
                for (int v = 0; v < 64; ++v)
                    for (int k = 0; k < t.inputs; ++k)
                        clean.m.In(k, v) = dirty.m.In(k, v) = DrawInput(k, false, rng);
                for (int k = 0; k < t.inputs; ++k)
                    dirty.m.In(k, 7) = b;
                FilterKernelForms(t.type)->any(&clean.m.mem);
                FilterKernelForms(t.type)->any(&dirty.m.mem);
            }
            for (int v = 0; v < 64; ++v)
                for (int j = 0; j < t.arrays; ++j)
                    if (v != 7) {
                        ASSERT_EQ(Bits(dirty.m.Out(j, v)), Bits(clean.m.Out(j, v)))
                            << t.name << ", voice " << v;
                    }
        }
}

// --- Impulse and step responses for the independent check. Voice 0 gets a unit impulse, voice 1 a
// unit step; the description names the type, the array and the coefficients the kernel used.
struct Render {
    const char* name;
    int type;
    int array;
    float events[3]; // the values of the type's event inputs, in their order
    float f;
};

TEST_F(FilterKernels, RenderImpulseAndStepResponses) {
    const Render renders[] = {
        {"onepole_lp", 300, 2, {72, 0, 0}, 0},
        {"onepole_hp", 300, 1, {72, 0, 0}, 0},
        {"onepole_fm_lp", 301, 2, {60, 0, 0}, 150},
        {"allpass", 302, 2, {50, 0, 0}, 0},
        {"svf_lp", 303, 3, {84, 0.5f, 0}, 0},
        {"svf_bp", 303, 2, {96, 0.7f, 0}, 0},
        {"svf_hp", 303, 1, {84, 0.3f, 0}, 0},
        {"svf_fm_lp", 304, 3, {69, 0.6f, 0}, 200},
        {"notch_n", 305, 9, {84, 0.5f, 0}, 0},
        {"notch_lp", 305, 3, {84, 0.5f, 0}, 0},
        {"notch_fm_n", 306, 6, {72, 0.4f, 0}, 100},
        {"fourpole_lp4", 307, 11, {96, 0.4f, 0}, 0},
        {"fourpole_bl4", 307, 10, {96, 0.4f, 0}, 0},
        {"fourpole_bp4", 307, 9, {96, 0.4f, 0}, 0},
        {"fourpole_fm_lp4", 308, 8, {84, 0.5f, 0}, 300},
        {"fourpole_hp4", 309, 9, {84, 0.4f, 0}, 0},
        {"fourpole_bh4", 309, 10, {84, 0.4f, 0}, 0},
        {"fourpole_fm_hp4", 310, 6, {84, 0.5f, 0}, -100},
        {"peak", 314, 9, {84, 0.5f, 9}, 0},
        {"peak_fm", 315, 6, {84, 0.5f, -9}, 250},
        {"highshelf", 316, 3, {90, 6, 0}, 0},
        {"highshelf_fm", 317, 3, {90, -6, 0}, 400},
        {"lowshelf", 318, 2, {80, 6, 0}, 0},
        {"lowshelf_fm", 319, 2, {80, -6, 0}, 400},
        {"differentiator", 320, 1, {0, 0, 0}, 0},
        {"integrator", 321, 0, {0, 0, 0}, 0},
    };
    constexpr int kFrames = 2048;
    for (const Render& r : renders) {
        const std::vector<FilterType> types = FilterTypes();
        const auto t =
            std::find_if(types.begin(), types.end(), [&](const FilterType& f) { return f.type == r.type; });
        ASSERT_NE(t, types.end()) << r.name;
        TypeMem tm(*t, 4);
        FakeMem& m = tm.m;
        for (std::size_t e = 0; e < t->events.size() && r.type != 321; ++e)
            for (int v = 0; v < 4; ++v)
                t->events[e].routine(&m.mem, v, r.events[e]);
        std::vector<float> impulse, step;
        for (int frame = 0; frame < kFrames; ++frame) {
            m.In(0, 0) = frame == 0 ? 1.0f : 0.0f;
            m.In(0, 1) = 1.0f;
            if (t->inputs > 1) m.In(1, 0) = m.In(1, 1) = r.f;
            FilterKernelForms(r.type)->upTo4(&m.mem);
            impulse.push_back(m.Out(r.array, 0));
            step.push_back(m.Out(r.array, 1));
        }
        std::vector<std::pair<std::string, double>> description{
            {"type", r.type}, {"array", r.array}, {"f", r.f}, {"rate", m.mem.mRateFactor}};
        for (int j = 0; j < t->arrays; ++j)
            description.emplace_back("slot" + std::to_string(j), static_cast<double>(m.Out(j, 2)));
        // Voices 2 and 3 ran with no input: their coefficient arrays are as the events left them.
        EXPECT_TRUE(
            rendertest::WriteRender(std::string("kernel_") + r.name + "_impulse", impulse, description));
        EXPECT_TRUE(rendertest::WriteRender(std::string("kernel_") + r.name + "_step", step, description));
        EXPECT_NE(Bits(impulse[1]), Bits(0.0f)) << r.name << ": the filter responded";
    }
}

} // namespace filterkerneltest
