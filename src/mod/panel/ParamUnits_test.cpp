// Axis units, grids and zooms: their setters' bounds, texts, snapping and mapping, and their streams
// (round trips and damaged copies).
#include "GridParams.h"
#include "ParamUnits.h"
#include "RecordMutation_test.h"
#include "ZoomParams.h"
#include "testing/MessageRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace axistest {

// Writes with write, reads the bytes with read into a fresh value, writes that again: same bytes.
template <class T> std::vector<uint8_t> RoundTrip(const T& value, size_t expectedBytes) {
    MemoryFile out;
    EXPECT_TRUE(out.create(QX::GP::kModeReadWrite, 256, 256));
    value.Write(out);
    const auto* block = static_cast<const uint8_t*>(out.getBlock());
    // The write position, not the size of the block, tells how much was written; the block may
    // have grown further.
    std::vector<uint8_t> bytes(block, block + out.getPosition());
    EXPECT_EQ(bytes.size(), expectedBytes);
    MemoryFile in;
    recordmutation::Load(in, bytes);
    T back;
    back.Read(in);
    // The reader must stop exactly at the end, or a record following it in a longer stream would
    // be read from the wrong place.
    EXPECT_EQ(in.getPosition(), static_cast<int>(bytes.size()));
    MemoryFile again;
    EXPECT_TRUE(again.create(QX::GP::kModeReadWrite, 256, 256));
    back.Write(again);
    // Comparing the second writing with the first catches a field that is written but not read
    // back, as long as its value differs from the default.
    EXPECT_EQ(std::vector<uint8_t>(static_cast<const uint8_t*>(again.getBlock()),
                                   static_cast<const uint8_t*>(again.getBlock()) + again.getPosition()),
              bytes);
    return bytes;
}

// Runs the setters in sequence on one object, so each expected tick length depends on the calls
// before it.
TEST(ParamUnits, SettersKeepRateTempoAndTicksConsistentWithinTheirBounds) {
    TParamUnitsParams u;
    EXPECT_FLOAT_EQ(u.GetTickLength(), 1.0f); // 60 / 120 x 48 / 24
    u.SetRate(44100.0f);
    // The tempo is already 120, but the call is needed: in the index unit SetRate leaves the tick
    // length at 1, and SetTempo then computes 60 / 120 x 44100 / 24 = 918.75.
    u.SetTempo(120.0f);
    EXPECT_FLOAT_EQ(u.GetTickLength(), 918.75f);
    // Zero ticks become 1, so a tick is now a whole beat: 0.5 seconds x 44100 = 22050 samples.
    u.SetTicksPerBeat(0);
    EXPECT_EQ(u.GetTicksPerBeat(), 1);
    EXPECT_FLOAT_EQ(u.GetTickLength(), 22050.0f);
    // From here each setter gets a value below its bound and must take the bound: 0.001 for the
    // tempo, 1 for the rate, 0.001 for the tick length.
    u.SetTempo(0.0f);
    EXPECT_FLOAT_EQ(u.GetTempo(), 0.001f);
    u.SetRate(0.5f);
    EXPECT_FLOAT_EQ(u.GetRate(), 1.0f);
    u.SetTickLength(0.0f);
    EXPECT_FLOAT_EQ(u.GetTickLength(), 0.001f);

    TParamUnitsParams ticks;
    ticks.SetLength(96.0f);
    ticks.SetTempoFromBeats(2.0f); // 96 samples at 48 per second last two beats at 60 BPM
    EXPECT_FLOAT_EQ(ticks.GetTempo(), 60.0f);
    // The way back from tempo to beats: 96 / 48 is 2 seconds, and at 60 beats a minute that is 2
    // beats.
    EXPECT_FLOAT_EQ(ticks.GetLengthInBeats(), 2.0f);
}

TEST(ParamUnits, FormatsPositionsInEachUnit) {
    struct Case {
        const char* what;
        // Set-up is a function because the rows need different setters.
        std::function<void(TParamUnitsParams&)> setUp;
        float value;
        bool lastIndexIsOne;
        const char* text;
    };
    // The tick rows use the defaults of 24 ticks per beat, 4 beats per bar and tick length 1. Tick
    // 100 is 4 whole beats and 4 ticks, hence bar 2, beat 1, tick 4, or beat 5 when there are no
    // bars. The last row shows truncation toward zero: -7.9 gives -7, not -8.
    const Case cases[] = {
        {"index", [](TParamUnitsParams& u) { u.SetRate(48000.0f); }, 48000.0f, false, "48000"},
        {"milliseconds", [](TParamUnitsParams& u) { u.SetRate(48000.0f), u.SetUnitType(2); }, 48000.0f, false,
         "1000.0 ms"},
        {"ticks: tick 0", [](TParamUnitsParams& u) { u.SetUnitType(3); }, 0.0f, false, "1:1:0"},
        {"ticks: tick 100", [](TParamUnitsParams& u) { u.SetUnitType(3); }, 100.0f, false, "2:1:4"},
        {"ticks without bars", [](TParamUnitsParams& u) { u.SetUnitType(3), u.SetBeatsPerBar(0); }, 100.0f,
         false, "5:4"},
        {"[0 ... 1], last index is 1", [](TParamUnitsParams& u) { u.SetUnitType(1), u.SetLength(101.0f); },
         100.0f, true, "1.0000"},
        {"[0 ... 1], length is 1", [](TParamUnitsParams& u) { u.SetUnitType(1), u.SetLength(101.0f); },
         100.0f, false, "0.9901"},
        {"whole index", [](TParamUnitsParams& u) { u.SetUnitType(4); }, -7.9f, false, "-7"},
    };
    for (const Case& c : cases) {
        // A fresh object for each row, so no unit, rate or length carries over to the next.
        TParamUnitsParams u;
        c.setUp(u);
        EXPECT_EQ(std::string(u.Format(c.value, c.lastIndexIsOne).GetText()), c.text) << c.what;
    }
    TParamUnitsParams unit;
    unit.SetUnitType(1);
    unit.SetLength(101.0f);
    EXPECT_FLOAT_EQ(unit.ToUnits(100.0f, true), 1.0f);
    // With the length as 1, index 100 of 101 is 100 / 101, just short of the end.
    EXPECT_NEAR(unit.ToUnits(100.0f, false), 0.990099f, 1e-6f);
}

// Declared ahead because the next test uses it; the definition stands further down, before the
// later grid tests.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words);

// The float words are raw IEEE bit patterns, since a NaN or an infinity has to reach Read exactly
// as a stream would carry it.
TEST(ParamUnits, ValuesReadTakeTheSettersBoundsAndAnUnknownUnitIsReportedOncePerRecord) {
    // Words: unit type, rate, tempo, tick length, ticks per beat, beats per bar, spare word, spares.
    constexpr uint32_t kNaN = 0x7FC00000u;
    constexpr uint32_t kInf = 0x7F800000u;
    constexpr uint32_t kZero = 0;
    constexpr uint32_t kOne = 0x3F800000u;
    constexpr uint32_t kMinusOne = 0xBF800000u;
    struct Case {
        const char* what;
        uint32_t rate, tempo, tick;
        int32_t ticksPerBeat;
        float readRate, readTempo, readTick;
        int32_t readTicksPerBeat;
    };
    // Two different replacements are checked: finite values that are too small take the lower
    // bound (1, 0.001, 0.001), while NaN and infinity take the initial values (48, 120, 1). Values
    // in range must come through unchanged.
    const Case cases[] = {
        {"zeros", kZero, kZero, kZero, 0, 1.0f, 0.001f, 0.001f, 1},
        {"negatives", kMinusOne, kMinusOne, kMinusOne, -24, 1.0f, 0.001f, 0.001f, 1},
        {"not numbers", kNaN, kNaN, kNaN, 24, 48.0f, 120.0f, 1.0f, 24},
        {"infinite", kInf, kInf, kInf, 24, 48.0f, 120.0f, 1.0f, 24},
        {"in range", 0x472C4400u /* 44100 */, 0x42F00000u /* 120 */, 0x4465B000u /* 918.75 */, 24, 44100.0f,
         120.0f, 918.75f, 24},
    };
    for (const Case& c : cases) {
        MemoryFile m;
        recordmutation::Load(
            m, Words({2, c.rate, c.tempo, c.tick, static_cast<uint32_t>(c.ticksPerBeat), 4, 0, kOne, kOne}));
        TParamUnitsParams u;
        EXPECT_EQ(u.Read(m), TParamUnitsParams::kStreamBytes);
        EXPECT_FLOAT_EQ(u.GetRate(), c.readRate) << c.what;
        EXPECT_FLOAT_EQ(u.GetTempo(), c.readTempo) << c.what;
        EXPECT_FLOAT_EQ(u.GetTickLength(), c.readTick) << c.what;
        EXPECT_EQ(u.GetTicksPerBeat(), c.readTicksPerBeat) << c.what;
        // Every unit shows a finite text of any position and maps it back.
        for (int32_t type = 0; type <= 4; ++type) {
            // SetUnitType refuses milliseconds and tempo ticks without a positive rate or tick
            // length, so an answer of 1 for each type shows that the bounds were applied on
            // reading.
            EXPECT_EQ(u.SetUnitType(type), 1) << c.what << ", unit " << type;
            const std::string text = u.Format(1000.0f, false).GetText();
            EXPECT_EQ(text.find("inf"), std::string::npos) << c.what << ", unit " << type << ": " << text;
            EXPECT_EQ(text.find("nan"), std::string::npos) << c.what << ", unit " << type << ": " << text;
            // There and back is compared with a tolerance because dividing and multiplying by the
            // factor in float may round.
            EXPECT_NEAR(u.FromUnits(u.ToUnits(1000.0f, false), false), 1000.0f, 0.5f)
                << c.what << ", unit " << type;
        }
    }

    // A stream may carry any unit type: the axis counts in indexes, and the message is shown once
    // per record until the type is set or read again.
    tessorn::testing::clearRecordedMessages();
    TParamUnitsParams a, b;
    for (TParamUnitsParams* u : {&a, &b}) {
        MemoryFile m;
        // Type 9 is none of the known units. Read keeps it as it stands, without the checks of
        // SetUnitType.
        recordmutation::Load(m, Words({9, 0x42400000u /* 48 */, 0x42F00000u, kOne, 24, 4, 0, kOne, kOne}));
        u->Read(m);
    }
    EXPECT_EQ(a.GetUnitType(), 9);
    // Format reaches GetUnitFactor as well, so record a is asked six times and record b three
    // times, yet each may report only once.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(a.GetUnitFactor(false), 1.0f);
        EXPECT_EQ(std::string(a.Format(7.0f, false).GetText()), "7.0000");
        EXPECT_FLOAT_EQ(b.ToUnits(5.0f, true), 5.0f);
    }
    ASSERT_EQ(tessorn::testing::recordedMessages().size(), 2u); // one for each record
    EXPECT_EQ(tessorn::testing::recordedMessages()[0].text, "Invalid X Units!");
    // Going from 9 to 7 changes the type and clears the flag; setting 7 again below does not, so
    // the count stays at 3.
    EXPECT_EQ(a.SetUnitType(7), 1);
    a.GetUnitFactor(false);
    EXPECT_EQ(tessorn::testing::recordedMessages().size(), 3u) << "a new unknown type is shown again";
    EXPECT_EQ(a.SetUnitType(7), 1);
    a.GetUnitFactor(false);
    EXPECT_EQ(tessorn::testing::recordedMessages().size(), 3u);
}

// The expected levels follow from line distances of step x level x scale. At 0.5 pixels per unit
// level 0 is 44.1 x 0.5 = 22 pixels apart; at 0.05 it has only 2.2, so level 1 with 22 is the
// finest; at 0.00001 even level 3 has just 0.44 and no level is left.
TEST(GridParams, LevelsAreVisibleFromFourPixelsAndSnapToTheirLines) {
    TGridParams grid(1.0f, {1, 10, 100, 1000});
    grid.SetEnabled(1);
    grid.SetScale(44.1f);
    TZoomParams zoom;
    struct Case {
        float pixelsPerUnit;
        int32_t finest;
    };
    for (const Case& c : {Case{0.5f, 0}, Case{0.05f, 1}, Case{0.00001f, -1}}) {
        zoom.SetSize(static_cast<int32_t>(1000.0f));
        // Equal lower and upper bounds pin the span, so 1000 pixels over it give exactly the
        // wanted pixels per unit, whatever data range Apply is given.
        zoom.SetSpanBounds(1000.0f / c.pixelsPerUnit, 1000.0f / c.pixelsPerUnit);
        zoom.Apply(0.0f, 1.0f);
        EXPECT_FLOAT_EQ(zoom.GetPixelsPerUnit(), c.pixelsPerUnit);
        EXPECT_EQ(grid.FinestVisibleLevel(zoom), c.finest) << c.pixelsPerUnit;
    }
    grid.SetEnabled(0);
    EXPECT_EQ(grid.FinestVisibleLevel(zoom), -1);

    TGridParams ten(10.0f, {1, 2, 4, 8});
    struct Snap {
        float x, down, up;
    };
    // A value on a line stays there when snapped down but moves to the next line when snapped up:
    // 20 gives 20 and 30. Below zero, down still means lower: -5 gives -10.
    for (const Snap& s : {Snap{25.0f, 20.0f, 30.0f}, Snap{20.0f, 20.0f, 30.0f}, Snap{-5.0f, -10.0f, 0.0f}}) {
        EXPECT_FLOAT_EQ(ten.SnapDown(0, s.x, 1.0f), s.down) << s.x;
        EXPECT_FLOAT_EQ(ten.SnapUp(0, s.x, 1.0f), s.up) << s.x;
    }
    EXPECT_FLOAT_EQ(ten.SnapUp(4, 25.0f, 1.0f), 0.0f); // beyond the levels: spacing 0
    ten.SetStep(-3.0f);
    EXPECT_FLOAT_EQ(ten.GetStep(), 0.0f);
}

// Lays the words out with the least significant byte first, so 1 becomes the bytes 1, 0, 0, 0.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> bytes;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return bytes;
}

TEST(GridParams, ALevelAtOrBeyondTheCountHasNoSpacing) {
    // A stream of two levels: the table keeps its four entries, levels 2 and 3 are not drawn.
    MemoryFile m;
    // After the leading word come the step, the origin, the level count and then that many levels.
    recordmutation::Load(m, Words({1, 0x3F800000u /* 1.0 */, 0, 2, 5, 50}));
    TGridParams grid;
    grid.Read(m);
    TZoomParams zoom;
    zoom.SetSize(100);
    zoom.SetSpanBounds(1.0f, 1.0f);
    zoom.Apply(0.0f, 1.0f); // 100 pixels per unit: every level with a spacing is visible
    struct Case {
        int32_t level;
        float spacing;
        bool visible;
        float down, up; // snapping 12
    };
    // Snapping 12 with a spacing of 5 gives 10 and 15, with 50 it gives 0 and 50. Levels outside
    // the count, -1 included, have spacing 0 and must snap to 0 rather than divide by it.
    const Case cases[] = {
        {0, 5.0f, true, 10.0f, 15.0f}, {1, 50.0f, true, 0.0f, 50.0f}, {2, 0.0f, false, 0.0f, 0.0f},
        {3, 0.0f, false, 0.0f, 0.0f},  {4, 0.0f, false, 0.0f, 0.0f},  {-1, 0.0f, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(grid.GetSpacing(c.level), c.spacing) << c.level;
        EXPECT_EQ(grid.IsLevelVisible(c.level, zoom), c.visible) << c.level;
        EXPECT_FLOAT_EQ(grid.SnapDown(c.level, 12.0f, 1.0f), c.down) << c.level;
        EXPECT_FLOAT_EQ(grid.SnapUp(c.level, 12.0f, 1.0f), c.up) << c.level;
    }
    EXPECT_EQ(grid.GetLevel(2), 4) << "the entry beyond the count keeps its value";
    EXPECT_EQ(grid.FinestVisibleLevel(zoom), 0);
    // A display without pixels shows no level.
    zoom.SetSize(0);
    EXPECT_EQ(grid.FinestVisibleLevel(zoom), -1);
}

TEST(GridParams, StreamsItsLevelsAndRefusesMoreThanFour) {
    for (int32_t count = 0; count <= 4; ++count) {
        MemoryFile m;
        std::vector<uint32_t> words = {1, 0x40000000u /* 2.0 */, 0x3F000000u /* 0.5 */,
                                       static_cast<uint32_t>(count)};
        // The levels are 1, 4, 7 and 10, so that each entry is distinct.
        for (int32_t i = 0; i < count; ++i)
            words.push_back(static_cast<uint32_t>(3 * i + 1));
        std::vector<uint8_t> bytes;
        for (uint32_t w : words) {
            const auto b = Words({w});
            bytes.insert(bytes.end(), b.begin(), b.end());
        }
        recordmutation::Load(m, bytes);
        TGridParams grid;
        // Cleared beforehand so that the check below sees the mark set by Read itself.
        grid.SetChanged(0);
        grid.Read(m);
        EXPECT_EQ(grid.IsChanged(), 1);
        EXPECT_EQ(grid.GetLevelCount(), count);
        // With three levels the last is 7, and 7 x the step of 2 is 14. With no levels this asks
        // for level -1, which has spacing 0.
        EXPECT_FLOAT_EQ(grid.GetSpacing(count - 1), count > 0 ? (3 * (count - 1) + 1) * 2.0f : 0.0f);
        RoundTrip(grid, bytes.size());
    }
    struct Refused {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The count is wrong in both directions, 0xFFFFFFFF being -1 as a signed word; in the last row
    // the count promises two levels but only one follows.
    const Refused refused[] = {
        {"five levels", Words({1, 0, 0, 5, 1, 2, 3, 4, 5})},
        {"negative count", Words({1, 0, 0, 0xFFFFFFFFu})},
        {"levels cut short", Words({1, 0, 0, 2, 1})},
    };
    for (const Refused& r : refused) {
        // A writable copy for the stream to sit on, declared before the stream so that it outlives
        // it.
        std::vector<uint8_t> bytes = r.bytes;
        MemoryFile m; // exactly the bytes: nothing follows them
        ASSERT_TRUE(m.attach(QX::GP::kModeRead, bytes.data(), static_cast<int>(bytes.size())));
        TGridParams grid;
        try {
            grid.Read(m);
            ADD_FAILURE() << r.what << ": read";
        } catch (const std::logic_error& error) {
            // Other logic errors could arrive here too, so the kind of error is checked as well.
            EXPECT_TRUE(recordmutation::IsRefusal(error)) << r.what << ": " << error.what();
        }
        // Four is the count of a newly made grid; a refused stream must not have replaced it.
        EXPECT_EQ(grid.GetLevelCount(), 4) << r.what; // unchanged
    }
    MemoryFile negative;
    recordmutation::Load(negative, Words({1, 0xBF800000u /* -1.0 */, 0, 0}));
    TGridParams grid;
    grid.Read(negative);
    EXPECT_FLOAT_EQ(grid.GetStep(), 0.0f);

    // Steps and origins that are not finite numbers: no lines, and snapping gives 0.
    struct Odd {
        uint32_t step, origin;
        float readStep, readOrigin;
    };
    for (const Odd& o : {Odd{0x7FC00000u, 0x7F800000u, 0.0f, 0.0f}, Odd{0x7F800000u, 0x7FC00000u, 0.0f, 0.0f},
                         Odd{0x40000000u, 0xFF800000u, 2.0f, 0.0f}}) {
        MemoryFile m;
        recordmutation::Load(m, Words({1, o.step, o.origin, 1, 3}));
        TGridParams odd;
        odd.Read(m);
        EXPECT_FLOAT_EQ(odd.GetStep(), o.readStep) << o.step;
        EXPECT_FLOAT_EQ(odd.GetOrigin(), o.readOrigin) << o.origin;
        EXPECT_FLOAT_EQ(odd.SnapDown(0, 7.0f, 1.0f), o.readStep > 0.0f ? 6.0f : 0.0f) << o.step;
    }
}

// Position is the value at the align fraction of the span, so the lower edge is position - align x
// span. The stored zoom has 2500 - 0.5 x 5000 = 0 at its left edge, and 500 pixels over 5000 give
// 0.1 pixels per unit, which puts 2500 at pixel 250.
TEST(ZoomParams, AStoredZoomShowsItsSpanAndScrollingLeavesAutoFit) {
    MemoryFile m;
    recordmutation::Load(
        m, Words({0, 0, 0x451C4000u /* 2500 */, 0x3F000000u /* 0.5 */, 0, 0x459C4000u /* 5000 */}));
    TZoomParams zoom;
    zoom.Read(m);
    zoom.SetSize(500);
    zoom.SetPositionBounds(0.0f, 8000.0f);
    zoom.SetSpanBounds(1.0f, 8000.0f);
    zoom.Apply(0.0f, 8000.0f);
    EXPECT_FLOAT_EQ(zoom.PixelToValue(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(zoom.PixelToValue(500.0f), 5000.0f);
    EXPECT_FLOAT_EQ(zoom.ValueToPixel(2500.0f), 250.0f);

    TZoomParams fit;
    fit.SetSize(100);
    fit.SetPositionBounds(0.0f, 1000.0f);
    fit.SetSpanBounds(1.0f, 1000.0f);
    fit.Apply(0.0f, 1000.0f);
    EXPECT_FLOAT_EQ(fit.PixelToValue(0.0f), 0.0f);
    // Scrolling is in fractions of the range given: 0.1 x 1000 moves the position from 500 to 600
    // and the lower edge to 100.
    fit.ScrollView(0.1f, 1000.0f);
    EXPECT_EQ(fit.IsAutoFit(), 0);
    EXPECT_FLOAT_EQ(fit.GetPosition(), 600.0f);
    // Moving the upper edge by -0.2 x 1000 shortens the span to 800. The position must move too,
    // to 100 + 0.5 x 800 = 500, or the lower edge would shift.
    fit.MoveUpperEdge(-0.2f, 1000.0f); // the lower edge stays at 100
    EXPECT_FLOAT_EQ(fit.GetSpan(), 800.0f);
    EXPECT_FLOAT_EQ(fit.GetPosition() - fit.GetAlign() * fit.GetSpan(), 100.0f);
    fit.ShowAll();
    EXPECT_FLOAT_EQ(fit.GetSpan(), 1000.0f);
    EXPECT_FLOAT_EQ(fit.GetPosition(), 500.0f);
    // The arguments are the start and the span: 200 + 0.5 x 50 puts the position at 225.
    fit.ZoomToSpan(200.0f, 50.0f);
    EXPECT_FLOAT_EQ(fit.GetPosition(), 225.0f);
    EXPECT_FLOAT_EQ(fit.GetSpan(), 50.0f);
}

TEST(ZoomParams, AnAreaWithoutPixelsMapsNothingAndAResizedOneMapsAnew) {
    struct Case {
        const char* what;
        int32_t size;
        float lo, hi, spanMin; // the data and the least span
        float pixelsPerUnit;
        float valueRightOfOrigin; // 10 pixels right of the origin (the middle: align 0.5)
    };
    // In the first row 400 pixels over 100 000 give 0.004 per pixel step, so 10 pixels are 2500
    // units right of the middle at 50 000. The other rows have no pixels or no span; there the
    // factor is 0 and each pixel tried must give the position itself, not a quotient by zero.
    const Case cases[] = {
        {"400 pixels over 100 000", 400, 0.0f, 100000.0f, 1.0f, 0.004f, 52500.0f},
        {"width 0", 0, 0.0f, 100000.0f, 1.0f, 0.0f, 50000.0f},
        {"negative height", -3, -1.0f, 1.0f, 0.001f, 0.0f, 0.0f},
        {"no span", 100, 5.0f, 5.0f, 0.0f, 0.0f, 5.0f},
    };
    for (const Case& c : cases) {
        TZoomParams zoom;
        zoom.SetSize(c.size);
        zoom.SetPositionBounds(c.lo, c.hi);
        zoom.SetSpanBounds(c.spanMin, c.hi - c.lo);
        zoom.Apply(c.lo, c.hi);
        EXPECT_FLOAT_EQ(zoom.GetPixelsPerUnit(), c.pixelsPerUnit) << c.what;
        EXPECT_EQ(zoom.MapsPixels(), c.pixelsPerUnit > 0.0f) << c.what;
        EXPECT_FLOAT_EQ(zoom.PixelToValue(zoom.GetOrigin() + 10.0f), c.valueRightOfOrigin) << c.what;
    }
    // The area shrinks to nothing and grows again: the mapping follows without a new Apply.
    TZoomParams zoom;
    zoom.SetSize(400);
    zoom.SetPositionBounds(0.0f, 1000.0f);
    zoom.SetSpanBounds(1.0f, 1000.0f);
    zoom.Apply(0.0f, 1000.0f);
    struct Resize {
        int32_t size;
        float pixelsPerUnit, origin;
    };
    // Size 0 comes first to show that the span of 1000 survives it: 200 pixels then give 0.2 with
    // the origin in the middle at 100, and 400 give 0.4 and 200.
    for (const Resize& r : {Resize{0, 0.0f, 0.0f}, Resize{200, 0.2f, 100.0f}, Resize{400, 0.4f, 200.0f}}) {
        zoom.SetSize(r.size);
        EXPECT_FLOAT_EQ(zoom.GetPixelsPerUnit(), r.pixelsPerUnit) << r.size;
        EXPECT_FLOAT_EQ(zoom.GetOrigin(), r.origin) << r.size;
    }
}

TEST(AxisRecords, WriteReadAndWriteAgainByteIdenticallyAndDamagedCopiesReadOrAreRefused) {
    // The records get values other than their defaults, because a field left at its default would
    // compare equal even if Read skipped it.
    TParamUnitsParams units;
    units.SetRate(44100.0f);
    units.SetUnitType(3);
    units.SetTicksPerBeat(96);
    units.SetBeatsPerBar(3);
    TGridParams grid(0.25f, {1, 3, 9, 27});
    grid.SetEnabled(1);
    TZoomParams zoom;
    zoom.ZoomToSpan(10.0f, 20.0f);
    zoom.SetAlign(0.25f);

    // The sizes are nine words for the units, four words and four levels for the grid, and six
    // words for the zoom.
    const std::vector<uint8_t> unitBytes = RoundTrip(units, 36);
    const std::vector<uint8_t> gridBytes = RoundTrip(grid, 32);
    const std::vector<uint8_t> zoomBytes = RoundTrip(zoom, 24);
    // Cuts are refused, changed words read.
    struct Sweep {
        const char* what;
        // Refers to the vectors above, which must stay alive while the sweeps run.
        const std::vector<uint8_t>& bytes;
        std::function<void(MemoryFile&)> read;
    };
    // Each reader makes a new object per call, so a damaged copy cannot affect the next one.
    const Sweep sweeps[] = {
        {"units", unitBytes, [](MemoryFile& m) { TParamUnitsParams().Read(m); }},
        {"grid", gridBytes, [](MemoryFile& m) { TGridParams().Read(m); }},
        {"zoom", zoomBytes, [](MemoryFile& m) { TZoomParams().Read(m); }},
    };
    for (const Sweep& s : sweeps) {
        const recordmutation::SweepCount count = recordmutation::Sweep(s.bytes, s.read);
        // Both counts must be above zero; otherwise a reader that refused everything, or one that
        // accepted everything, would pass.
        EXPECT_GT(count.refused, 0) << s.what;
        EXPECT_GT(count.read, 0) << s.what;
    }
}

} // namespace axistest
