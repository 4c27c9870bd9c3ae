// The Audio Table's routines and the Event Table's read and write inputs, on modules of a tree
// with their table parameters and a table of their own.
#include "AudioRoutineChooser.h"
#include "CtrlViewData.h"
#include "EventDispatcher.h"
#include "EventRoutineChoice.h"
#include "ModTestSupport_test.h"
#include "RoutineTestSupport_test.h"
#include "TArrayModParams.h"
#include "TRealArray.h"
#include "TableIndex.h"
#include "TableRoutines.h"
#include "ViewParams.h"
#include "ZoomParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <utility>

namespace tableroutines {

using routinetest::FakeMem;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class TableModules : public ::testing::Test {
protected:
    // A module of the type with a table of x by y holding 0, 1, 2, ... and the settings given.
    TSModul* Make(int type, int x, int y, int mode, bool clip) {
        TSModul* module = tree.Add(type);
        auto* table = new TRealArray(&tree.ensemble);
        EXPECT_EQ(table->SetSize(x, y), 0);
        for (int i = 0; i < x * y; ++i)
            table->mpValues[i] = static_cast<float>(i);
        table->mMinimum = -100.0f;
        table->mMaximum = 100.0f;
        module->SetTable(table);
        module->mpArrayParams->mInterpolation = mode;
        module->mpArrayParams->mClip = clip ? 1 : 0;
        return module;
    }
    modtest::Tree tree;
};

// The view inputs (ids 149 to 152) through the routine each form is given, on both table modules:
// each step changes the view parameters the panel views read and notes a panel refresh of the axis
// (the audio thread never draws). The column axis shows positions in [0, 100], ranges in [2, 50],
// inside its bounds with the offset at the middle; the rows keep the default bounds.
TEST_F(TableModules, ViewInputsMoveAndSizeWhatThePanelShows) {
    constexpr int kXO = 149, kXR = 150, kYO = 151, kYR = 152;
    struct Step {
        int id;
        float value;
        float position, span; // of the axis the id addresses
        int32_t autoFit;
        int32_t refresh; // the panel update code noted; 0: none
    } steps[] = {
        // X units of 2 columns; auto fit is left with the span in effect (none drawn yet: the lowest)
        {kXO, 3.0f, 6.0f, 2.0f, 0, 32},
        {kXR, 10.0f, 6.0f, 20.0f, 0, 32},  // 10 units are 20 columns
        {kXO, 2.0f, 10.0f, 20.0f, 0, 32},  // kept inside: at least 0 + 0.5 x 20
        {kXO, 60.0f, 90.0f, 20.0f, 0, 32}, // at most 100 - 0.5 x 20
        {kXO, 60.0f, 90.0f, 20.0f, 0, 0},  // the same offset again: nothing to redraw
        {kXR, 0.5f, 90.0f, 2.0f, 0, 32},   // below the lowest range
        {kXR, -4.0f, 90.0f, 2.0f, 0, 0},   // a column range not above 0 is the lowest too
        {kXR, kNaN, 90.0f, 2.0f, 0, 0},    // not a number: ignored
        {kXO, kNaN, 90.0f, 2.0f, 0, 0},
        {kYR, 8.0f, -1.0f, 4.0f, 0, 64}, // Y units of half a row
        {kYO, 6.0f, 3.0f, 4.0f, 0, 64},
        {kYR, 0.0f, 3.0f, 1.0f, 1, 64}, // the rows fit the view, range at the lowest
        {kYR, -2.0f, 3.0f, 1.0f, 1, 0},
        {kYO, -3e38f, -1e8f, 1.0f, 0, 64}, // leaves auto fit; the offset at its lowest
        {kYR, kInf, -1e8f, 1e8f, 0, 64},
    };
    for (int type : {MT_AudioTable, MT_EventTable})
        for (int voices : {1, 4}) {
            SCOPED_TRACE(testing::Message() << "type " << type << ", voices " << voices);
            TSModul* module = Make(type, 8, 4, 0, false);
            module->mpTable->mXScale = 2.0f;
            module->mpTable->mYScale = 0.5f;
            TArrayViewParams* view = ViewParamsOf<TArrayViewParams>::Take(*module);
            view->GetXZoom().SetPositionBounds(0.0f, 100.0f);
            view->GetXZoom().SetSpanBounds(2.0f, 50.0f);
            view->GetXZoom().SetBounded(1);
            FakeMem m = voices == 1 ? FakeMem::Mono(0, 3) : FakeMem::Poly(voices, 0, 3);
            m.mem.mpModule = module;
            // The stand-in record is refreshed where the model refreshes the module's own.
            const auto refresh = [&m] { m.mem.CopyOwnerValues(); };
            refresh();
            module->TakePanelRefresh();
            for (const Step& s : steps) {
                const EventRoutine routine = GetEventFkt(*module, voices, s.id);
                ASSERT_NE(routine, &DoNothing) << s.id;
                routine(&m.mem, voices - 1, s.value);
                const TZoomParams& zoom = s.id <= kXR ? view->GetXZoom() : view->GetRowZoom();
                EXPECT_EQ(zoom.GetPosition(), s.position) << s.id << " " << s.value;
                EXPECT_EQ(zoom.GetSpan(), s.span) << s.id << " " << s.value;
                EXPECT_EQ(zoom.IsAutoFit(), s.autoFit) << s.id << " " << s.value;
                EXPECT_EQ(module->TakePanelRefresh(), s.refresh) << s.id << " " << s.value;
            }
            // Without view parameters, or without a table, the inputs change nothing.
            ViewParamsOf<TArrayViewParams>::Release(*module, view);
            refresh();
            for (int id : {kXO, kXR, kYO, kYR})
                GetEventFkt(*module, voices, id)(&m.mem, 0, 1.0f);
            view = ViewParamsOf<TArrayViewParams>::Take(*module);
            module->SetTable(nullptr);
            refresh();
            for (int id : {kXO, kXR, kYO, kYR})
                GetEventFkt(*module, voices, id)(&m.mem, 0, 1.0f);
            EXPECT_EQ(view->GetXZoom().IsAutoFit(), 1);
            EXPECT_EQ(view->GetRowZoom().IsAutoFit(), 1);
            EXPECT_EQ(module->TakePanelRefresh(), 0);
            ViewParamsOf<TArrayViewParams>::Release(*module, view);
        }
}

// One frame of the Audio Table's monophonic routine: read at (rx, ry), write w at (wx, wy) when
// enabled. Answers the value read.
float RunAudio(TSModul* module, float rx, float ry, float wx = 0, float wy = 0, float w = 0,
               float enable = 0) {
    FakeMem m = FakeMem::Mono(6, 3);
    m.mem.mpModule = module;
    const float in[] = {rx, ry, wx, wy, w, enable};
    for (int k = 0; k < 6; ++k)
        m.In(k) = in[k];
    module->mpMem = &m.mem;
    AudioRoutine routine = ChooseMonoTableRoutine(*module);
    EXPECT_NE(routine, nullptr);
    if (routine != nullptr) routine(&m.mem);
    module->mpMem = nullptr;
    return m.Out(2);
}

TEST_F(TableModules, AudioTableReadsAsItsSettingsSay) {
    struct Case {
        int x, y, mode;
        bool clip;
        float rx, ry, expected;
    } cases[] = {
        {8, 1, 1, false, -0.25f, 0, 7.0f + 0.75f * (0.0f - 7.0f)},
        {8, 1, 0, false, -1.0f, 0, 7.0f}, // floor: -1.0 is the last column
        {8, 1, 0, true, 1000.0f, 0, 7.0f},
        {8, 1, 0, true, kNaN, 0, 0.0f},
        {8, 1, 1, true, kNaN, 0, 0.0f},
        {8, 1, 3, false, 2.5f, 0, 2.0f}, // one row: mode 3 reads without interpolation
        {8, 1, 1, false, 2.5f, 0, 2.5f},
        {4, 2, 2, false, 1.0f, 0.5f, 3.0f},
        {4, 2, 3, true, 0.5f, 0.5f, 2.5f},
        {4, 2, 0, false, 5.0f, -1.0f, 5.0f},
    };
    for (const Case& c : cases) {
        TSModul* module = Make(MT_AudioTable, c.x, c.y, c.mode, c.clip);
        EXPECT_NEAR(RunAudio(module, c.rx, c.ry), c.expected, 1e-5f)
            << c.x << "x" << c.y << " mode " << c.mode << " clip " << c.clip << " at " << c.rx << ", "
            << c.ry;
    }
}

TEST_F(TableModules, AudioTableWritesOnlyWhenEnabledAndMeetsItsReads) {
    for (bool clip : {false, true}) {
        TSModul* module = Make(MT_AudioTable, 8, 1, 0, clip);
        RunAudio(module, 0, 0, 3.0f, 0, 99.0f, 0.0f);
        EXPECT_EQ(module->mpTable->At(3, 0), 3.0f);
        EXPECT_EQ(module->mpTable->mModified.load(), 0);
        RunAudio(module, 0, 0, -1.0f, 0, 55.0f, 1.0f);
        EXPECT_EQ(RunAudio(module, -1.0f, 0), 55.0f) << clip;
        EXPECT_EQ(module->mpTable->mModified.load(), 1);
    }
}

TEST_F(TableModules, TheChooserAnswersNoneEmptyOrARoutine) {
    TSModul* module = Make(MT_AudioTable, 4, 1, 0, false);
    FakeMem m = FakeMem::Mono(6, 3);
    module->mpMem = &m.mem;
    EXPECT_NE(ChooseMonoTableRoutine(*module), nullptr);
    EXPECT_NE(ChooseMonoTableRoutine(*module), &DoNothingAudio);
    module->mpTable->SetBusy(true);
    EXPECT_EQ(ChooseMonoTableRoutine(*module), &DoNothingAudio);
    module->mpTable->SetBusy(false);
    module->mpArrayParams->SetUpdating(true);
    EXPECT_EQ(ChooseMonoTableRoutine(*module), &DoNothingAudio);
    module->mpArrayParams->SetUpdating(false);
    module->mpTable->mX = 0;
    EXPECT_EQ(ChooseMonoTableRoutine(*module), nullptr);
    module->mpTable->mX = 4;
    module->SetTable(nullptr);
    EXPECT_EQ(ChooseMonoTableRoutine(*module), nullptr);
    module->mpMem = nullptr;
}

// The Event Table through its inputs: "R" reads at (RX, RY), "In" writes at (WX, WY).
struct EventSubject {
    EventSubject(TSModul* module) : m(FakeMem::Mono(4, 3)) {
        m.mem.mpModule = module;
        m.mem.CopyOwnerValues(); // as the record's set-up does
    }
    float Read(float rx, float ry = 0) {
        m.In(0) = rx;
        m.In(1) = ry;
        MonoTableReadEvent(&m.mem, 0, 0.0f);
        return m.Out(2);
    }
    void Write(float wx, float value, float wy = 0) {
        m.In(2) = wx;
        m.In(3) = wy;
        MonoTableWriteEvent(&m.mem, 0, value);
    }
    FakeMem m;
};

TEST_F(TableModules, EventTableReadsAndWritesWhereItsSettingsSay) {
    struct Case {
        bool clip;
        int mode;
        float rx, expected;
    } cases[] = {
        {true, 0, 2.7f, 2.0f},   {true, 0, -3.0f, 0.0f},  {true, 0, 9.0f, 3.0f},  {false, 0, 5.2f, 1.0f},
        {false, 0, -0.5f, 3.0f}, {false, 0, -1.0f, 3.0f}, {false, 1, 3.5f, 1.5f}, {true, 1, 2.5f, 2.5f},
        {true, 1, 3.0f, 3.0f},   {true, 0, kNaN, 0.0f},
    };
    for (const Case& c : cases) {
        EventSubject e(Make(MT_EventTable, 4, 1, c.mode, c.clip));
        EXPECT_NEAR(e.Read(c.rx), c.expected, 1e-6f)
            << "clip " << c.clip << " mode " << c.mode << " at " << c.rx;
    }
    TSModul* module = Make(MT_EventTable, 4, 1, 0, false);
    module->mpTable->mMinimum = 0.0f;
    module->mpTable->mMaximum = 1.0f;
    EventSubject e(module);
    e.Write(-1.0f, 5.0f);
    EXPECT_EQ(module->mpTable->At(3, 0), 1.0f);
    EXPECT_EQ(e.Read(-1.0f), 1.0f);
    module->mpTable->SetBusy(true);
    e.m.Out(2) = 7.0f;
    e.Read(0.0f);
    EXPECT_EQ(e.m.Out(2), 7.0f); // a busy table is not read
}

TEST_F(TableModules, NoPositionReachesOutsideTheTable) {
    const float positions[] = {kNaN,   kInf,           -kInf,         3e38f,
                               -3e38f, -2147483648.0f, 2147483648.0f, 4294967296.5f};
    for (int mode = 0; mode <= 3; ++mode)
        for (bool clip : {false, true}) {
            TSModul* audio = Make(MT_AudioTable, 5, 3, mode, clip);
            TSModul* events = Make(MT_EventTable, 5, 3, mode, clip);
            EventSubject e(events);
            for (float x : positions)
                for (float y : positions) {
                    const float a = RunAudio(audio, x, y, x, y, 1.0f, 1.0f);
                    EXPECT_FALSE(std::isnan(a));
                    EXPECT_FALSE(std::isnan(e.Read(x, y)));
                    e.Write(x, 2.0f, y);
                }
        }
}

// One-row tables at edge positions and values, voices in fours, in pairs and alone: every voice
// reads and writes as the table's own position rules say, in voice order (a voice reads what the
// voice before it wrote), bit for bit (zeros keep their sign, NaN and denormal elements pass
// unchanged), and the table is marked changed exactly when a voice wrote.
TEST_F(TableModules, OneRowVoicesFollowThePositionRulesBitForBit) {
    float nan;
    const std::uint32_t payload = 0x7fc01234u;
    std::memcpy(&nan, &payload, sizeof nan);
    const float positions[] = {0.0f,  -0.0f,  0.5f,   7.0f,          7.9999995f,     8.0f,
                               -1.0f, -0.25f, 1e-40f, -1e-40f,       kNaN,           kInf,
                               -kInf, 3e38f,  -3e38f, 2147483648.0f, -2147483648.0f, 4294967296.5f,
                               16.5f, -8.5f,  3.75f,  -7.9999995f};
    const float values[] = {-0.0f, 1e-40f, nan, -1e-40f, 2.5f, -3.0f, 0.0f, 1e30f, -kInf};
    const float enables[] = {1.0f, 0.0f, 0.5f, kNaN, -0.0f, 1e-40f};
    constexpr int kPositions = sizeof positions / sizeof positions[0];
    constexpr int kValues = sizeof values / sizeof values[0];
    constexpr int kEnables = sizeof enables / sizeof enables[0];
    for (int mode : {tableindex::kInterpNone, tableindex::kInterpX})
        for (bool clip : {false, true})
            for (int voices : {1, 2, 7, 16}) {
                TSModul* module = Make(MT_AudioTable, 8, 1, mode, clip);
                TRealArray& table = *module->mpTable;
                for (int i = 0; i < 8; ++i)
                    table.mpValues[i] = values[i % kValues];
                FakeMem m = voices == 1 ? FakeMem::Mono(6, 3) : FakeMem::Poly(voices, 6, 3);
                m.mem.mpModule = module;
                m.mem.CopyTableValues();
                const AudioRoutine routine =
                    voices == 1 ? PickMonoTableRoutine(*module) : PickPolyTableRoutine(*module);
                ASSERT_NE(routine, nullptr);
                std::vector<float> expected(table.mpValues, table.mpValues + 8);
                for (int frame = 0; frame < 3 * kPositions; ++frame) {
                    for (int v = 0; v < voices; ++v) {
                        const float read = positions[(frame + 3 * v) % kPositions];
                        // Every other frame a voice writes where the next one reads.
                        const float write = frame % 2 == 0 ? positions[(frame + 3 * v + 3) % kPositions]
                                                           : positions[(5 * frame + v) % kPositions];
                        const float in[] = {
                            read, positions[(frame + v) % kPositions], write,
                            1.0f, values[(frame + v) % kValues],       enables[(frame + v) % kEnables]};
                        for (int k = 0; k < 6; ++k)
                            m.In(k, v) = in[k];
                    }
                    table.mModified.store(0);
                    routine(&m.mem);
                    bool wrote = false;
                    for (int v = 0; v < voices; ++v) {
                        const auto in = [&](int k) { return m.In(k, v); };
                        wrote = wrote || in(5) > 0.0f;
                        const float read = tableindex::Read(expected.data(), 8, 1,
                                                            table.XUnitsToEntries(in(0)), 0.0, mode, clip);
                        ASSERT_EQ(routinetest::Bits(m.Out(2, v)), routinetest::Bits(read))
                            << "mode " << mode << " clip " << clip << " voices " << voices << " frame "
                            << frame << " voice " << v << " at " << in(0);
                        if (in(5) > 0.0f)
                            expected[static_cast<std::size_t>(
                                tableindex::Index(table.XUnitsToEntries(in(2)), 8, clip))] = in(4);
                    }
                    // The table is marked changed when a voice wrote, and only then.
                    ASSERT_EQ(table.mModified.load(), wrote ? 1 : 0)
                        << "mode " << mode << " clip " << clip << " voices " << voices << " frame " << frame;
                    for (int i = 0; i < 8; ++i)
                        ASSERT_EQ(routinetest::Bits(table.mpValues[i]), routinetest::Bits(expected[i]))
                            << "mode " << mode << " clip " << clip << " voices " << voices << " frame "
                            << frame << " element " << i;
                }
            }
}

TEST_F(TableModules, PolyFormsEqualMonoForms) {
    // 37 voices: more than one run of voices that the polyphonic form computes together, the last
    // group partly filled. A negative scale turns the inputs' signs around.
    for (int mode = 0; mode <= 3; ++mode)
        for (bool clip : {false, true})
            for (const auto& [voices, scale] :
                 {std::pair{16, 1.0f}, std::pair{37, 1.0f}, std::pair{16, -1.5f}}) {
                TSModul* module = Make(MT_AudioTable, 6, 3, mode, clip);
                module->mpTable->mXScale = scale;
                module->mpTable->mYScale = scale;
                // The forms share the table, which the routines write: the monophonic form runs each
                // voice in voice order from the same table as the polyphonic frame.
                const AudioRoutine monoForm = PickMonoTableRoutine(*module);
                const AudioRoutine polyForm = PickPolyTableRoutine(*module);
                FakeMem poly = FakeMem::Poly(voices, 6, 3);
                poly.mem.mpModule = module;
                FakeMem mono = FakeMem::Mono(6, 3);
                mono.mem.mpModule = module;
                // As a memory's set-up does: the routines read the module's table through the copy.
                poly.mem.CopyTableValues();
                mono.mem.CopyTableValues();
                std::mt19937 random(static_cast<unsigned>(mode * 2 + (clip ? 1 : 0)));
                // Every other frame the positions lie inside the table (its three rows included), so
                // that whole groups of voices take the common path.
                std::uniform_real_distribution<float> wide(-20.0f, 20.0f);
                std::uniform_real_distribution<float> inside(0.0f, 2.99f);
                for (int frame = 0; frame < 50; ++frame) {
                    for (int k = 0; k < 6; ++k)
                        for (int v = 0; v < voices; ++v)
                            poly.In(k, v) = frame % 2 == 0 ? wide(random) : inside(random);
                    const std::vector<float> start(module->mpTable->mpValues, module->mpTable->mpValues + 18);
                    polyForm(&poly.mem);
                    const std::vector<float> afterPoly(module->mpTable->mpValues,
                                                       module->mpTable->mpValues + 18);
                    std::copy(start.begin(), start.end(), module->mpTable->mpValues);
                    for (int v = 0; v < voices; ++v) {
                        for (int k = 0; k < 6; ++k)
                            mono.In(k) = poly.In(k, v);
                        monoForm(&mono.mem);
                        ASSERT_EQ(routinetest::Bits(mono.Out(2)), routinetest::Bits(poly.Out(2, v)))
                            << "mode " << mode << " clip " << clip << " scale " << scale << " frame " << frame
                            << " voice " << v;
                    }
                    ASSERT_EQ(std::vector<float>(module->mpTable->mpValues, module->mpTable->mpValues + 18),
                              afterPoly);
                }
            }
}

} // namespace tableroutines
