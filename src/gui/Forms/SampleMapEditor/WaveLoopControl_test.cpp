// The wave view of the map editor over entries of a real map (WAV files loaded by the map): the
// fitted view and its zoom steps, the view state each entry keeps, the columns, bands, gain and
// ruler it draws, and the loop and sample-range editing with the mouse.
#include "WaveLoopControl.h"

#include "Events_UIA.h"
#include "IAudioBuf.h"
#include "TAudioFileBuf.h"
#include "TAudioFileMap_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace wave_loop_control_test {

using QX::KGL::Rect;
using namespace QX::UIA;

constexpr int32_t kCtrl = 1 << 29;
// The test colours are opaque and differ from each other, so a pixel can be compared with the
// exact value that was set. The control's own loop colour is half transparent and would mix with
// what lies below it.
constexpr uint32_t kBackground = 0xff000000u;
constexpr uint32_t kWave = 0xffffffffu;
constexpr uint32_t kAmplitude = 0xff00ff00u;
constexpr uint32_t kRulerLine = 0xffff00ffu;
constexpr uint32_t kLoop = 0xff0000ffu;

// Records the notifications of the control.
struct Listener : QX::KGL::ControlListener {
    // The record is checked on every notification, so each test that edits with the mouse also
    // tests the layout of the record without asking for it.
    bool controlChanged(int32_t, int32_t code, void* data) override {
        codes.push_back(code);
        const auto* record = static_cast<const WaveLoopControl::NotificationRecord*>(data);
        EXPECT_EQ(record->reserved, -1);
        EXPECT_EQ(record->size, 8);
        eventCodes.push_back(record->eventCode);
        return true;
    }
    std::vector<int32_t> codes;
    std::vector<int32_t> eventCodes;
};

// Drives the control without a form or a window: events go straight into handleEvent, the paint
// goes into a picture in memory, and the results are read from the entry, the listener and the
// pixels. Most expected values follow from one relation: a pixel stands for framesPerPixel frames,
// counted from the left edge of the view.
class WaveView : public ::testing::Test {
protected:
    // A control whose content rectangle is `width` pixels wide: a 3-pixel border on each side and
    // the vertical bar's 15.
    void MakeControl(int32_t width, int32_t height = 214) {
        control = std::make_unique<WaveLoopControl>();
        // The default height of 214 leaves the content rows 3 to 195: 3 pixels of border at the
        // top, and 3 more with the horizontal bar's 15 at the bottom. The ruler takes the first 14
        // of these 193 rows and the wave area the other 179, on which the fixed row numbers of the
        // drawing tests are built.
        control->layout(Rect{0, 0, width + 6 + 15, height});
        control->addListener(&listener);
        control->setPaneBackgroundColour(kBackground);
        control->waveformColour = kWave;
        control->amplitudeLineColour = kAmplitude;
        control->rulerLineColour = kRulerLine;
        control->rulerBackgroundColour = kBackground;
        control->loopColour = kLoop;
    }
    TAudioFileMapEntry* Add(int32_t frames, int32_t rate = 44100, int16_t channels = 1, int16_t step = 7) {
        // The number of entries makes the name, so a second sample does not overwrite the file of
        // the first.
        const std::string name = "s" + std::to_string(map.GetNumEntries()) + ".wav";
        TAudioFileMapEntry* entry =
            map.AddSamples(folder.Wav(name, frames, rate, step, channels), 0, 127, 0, 127, 60);
        // EXPECT, because ASSERT returns without a value and does not compile in a function that
        // returns one. A failed load therefore still hands null to the caller.
        EXPECT_NE(entry, nullptr);
        return entry;
    }
    // Without force, a different entry gets its stored view restored; tests that change something
    // about the entry already shown call SetEntry with force instead.
    void Show(TAudioFileMapEntry* entry) { control->SetEntry(entry, false); }
    // The zoom is read from the entry, where the control keeps it, so an entry must be shown
    // first.
    float Fpp() const { return control->GetEntry()->GetWaveView().framesPerPixel; }
    Picture& Paint() {
        const Rect& r = control->getRect();
        picture.create(r.right, r.bottom);
        // The fill is a colour that no test looks for, so an area the control leaves unpainted
        // cannot pass for background.
        picture.fill(0xff123456u);
        control->Paint(picture);
        return picture;
    }
    const Rect& View() const { return control->getViewport(); }
    // In these tests action 1 is the press, 2 the release and 3 the double click; button 2 is the
    // right one, which draws a new loop. The result is 1 when the control used the event and 0
    // when it did not.
    int Button(int32_t x, int32_t y, int32_t button, int32_t action, int32_t modifiers = 0) {
        MouseButtonEvent e{x, y, modifiers, button, action};
        return control->handleEvent(kEventMouseButton, &e);
    }
    int Move(int32_t x, int32_t y, int32_t modifiers = 0) {
        MouseMoveEvent e{x, y, modifiers};
        return control->handleEvent(kEventMouseMove, &e);
    }
    // A press at (x, y), moves to each x in turn at the same y, and the release.
    void Drag(int32_t x, int32_t y, const std::vector<int32_t>& to, int32_t button = 1) {
        Button(x, y, button, 1);
        for (int32_t t : to)
            Move(t, y);
        Button(to.empty() ? x : to.back(), y, button, 2);
    }
    void SetLoop(TAudioFileMapEntry* entry, int32_t start, int32_t end) {
        // The whole parameter set is read, changed in two fields and written back, so the entry's
        // other parameters keep their values.
        MapEntryParams p = entry->GetParams();
        p.loopStart = start;
        p.loopEnd = end;
        entry->SetParams(p);
    }
    void SetRange(TAudioFileMapEntry* entry, int32_t start, int32_t end) {
        MapEntryParams p = entry->GetParams();
        p.sampleStart = start;
        p.sampleEnd = end;
        entry->SetParams(p);
    }

    // The order of these members matters. The map holds the owner's address, so the owner is built
    // first and destroyed after it. The control keeps a plain pointer to an entry of the map, so
    // it comes after the map and is destroyed while the entries still exist.
    maptest::Folder folder;
    maptest::Owner owner;
    TAudioFileMap map{&owner, 0};
    std::unique_ptr<WaveLoopControl> control;
    Listener listener;
    Picture picture;
};

// ---- view, zoom ----

TEST_F(WaveView, ANewEntryIsFittedAndZoomStepsHalveAndDoubleWithinTheWholeSample) {
    // 44,100 frames in 441 pixels make the fitted zoom 100, which is also the largest: ZoomOut
    // must leave it there.
    MakeControl(441);
    Show(Add(44100));
    EXPECT_EQ(View().right - View().left, 441);
    EXPECT_FLOAT_EQ(Fpp(), 100.0f);
    EXPECT_DOUBLE_EQ(control->GetLargestFramesPerPixel(), 100.0);
    control->ZoomOut();
    EXPECT_FLOAT_EQ(Fpp(), 100.0f);
    std::vector<float> steps;
    for (int i = 0; i < 7; ++i) {
        control->ZoomIn();
        steps.push_back(Fpp());
    }
    // Halving drops the fraction: 25 gives 12, not 12.5, and 3 gives 1. At 1 a further step
    // changes nothing. Because of the dropped fractions, zooming out again need not pass through
    // the same values: from 1 it goes to 2, not back to 3.
    EXPECT_EQ(steps, (std::vector<float>{50, 25, 12, 6, 3, 1, 1}));
    control->ZoomOut();
    EXPECT_FLOAT_EQ(Fpp(), 2.0f);
    EXPECT_FLOAT_EQ(control->GetZoomBase(), 2.0f);

    // A sample narrower than the view: one frame per pixel, the content as wide as the view.
    MakeControl(441);
    // 200 frames over 441 pixels would be 0.45 frames per pixel, which is raised to 1. The sample
    // then needs 200 pixels, but the content is reported as wide as the view.
    Show(Add(200));
    EXPECT_FLOAT_EQ(Fpp(), 1.0f);
    int32_t w = 0, h = 0;
    control->GetContentSize(w, h);
    EXPECT_EQ(w, 441);
}

TEST_F(WaveView, ThePlusAndMinusButtonsAndACtrlDragOfTheThumbZoom) {
    MakeControl(441);
    TAudioFileMapEntry* entry = Add(441000);
    // Written before Show, so that the control restores this zoom instead of fitting the sample to
    // the view.
    entry->GetWaveView().framesPerPixel = 100.0f;
    Show(entry);
    EXPECT_DOUBLE_EQ(control->GetLargestFramesPerPixel(), 1000.0);
    EXPECT_FLOAT_EQ(control->GetZoomBase(), 100.0f);
    // The zoom drag of the examples: a whole view width left asks 100 - 1000 and ends at 1,
    // a whole width right asks 1100 and ends at the largest.
    EXPECT_TRUE(control->ZoomBy(1.0f));
    EXPECT_FLOAT_EQ(Fpp(), 1.0f);
    EXPECT_TRUE(control->IsZooming());
    control->ZoomBy(-1.0f);
    EXPECT_FLOAT_EQ(Fpp(), 1000.0f);
    // Each step counts from the zoom base of 100 and not from the zoom reached so far: 100 - 0.05
    // x 1000 = 50, although the step before had ended at 1000. The base moves when StoreZoomBase
    // ends the drag.
    control->ZoomBy(0.05f);
    EXPECT_FLOAT_EQ(Fpp(), 50.0f);
    control->StoreZoomBase();
    EXPECT_FALSE(control->IsZooming());
    EXPECT_FLOAT_EQ(control->GetZoomBase(), 50.0f);

    // Through the pane: "+" and "-" below the view, then a Ctrl drag of the thumb.
    Paint();
    // The "+" button is a square of 12 pixels at the right end of the bar, below the 3-pixel
    // border. The "-" button lies directly to its left, so plus.left - 7 falls inside it.
    const Rect plus{View().right - 12, View().bottom + 3, View().right, View().bottom + 15};
    Button(plus.left + 5, plus.top + 5, 1, 1);
    Button(plus.left + 5, plus.top + 5, 1, 2);
    EXPECT_FLOAT_EQ(Fpp(), 25.0f);
    Button(plus.left - 7, plus.top + 5, 1, 1);
    Button(plus.left - 7, plus.top + 5, 1, 2);
    EXPECT_FLOAT_EQ(Fpp(), 50.0f);
    Paint();
    const Rect thumb = control->getHorizontalThumb();
    ASSERT_GT(thumb.right, thumb.left);
    const int32_t grab = (thumb.left + thumb.right) / 2;
    Button(grab, thumb.top + 2, 1, 1, kCtrl);
    // The thumb moves left by 441 pixels, one whole view width, which makes the amount 1: 50 -
    // 1000 is below the smallest zoom and ends at 1.
    Move(grab - 441, thumb.top + 2, kCtrl);
    EXPECT_FLOAT_EQ(Fpp(), 1.0f);
    // The release ends the zoom drag and makes the zoom reached the new base.
    Button(grab - 441, thumb.top + 2, 1, 2, kCtrl);
    EXPECT_FALSE(control->IsZooming());
    EXPECT_FLOAT_EQ(control->GetZoomBase(), 1.0f);
}

TEST_F(WaveView, ZoomingKeepsTheFrameAtTheCentreOfTheView) {
    MakeControl(441);
    Show(Add(441000));
    ASSERT_FLOAT_EQ(Fpp(), 1000.0f);
    Paint();
    // The centre is a whole pixel, 441 / 2 = 220, so the anchor is frame 220 x 1000 = 220,000 and
    // not the sample's middle at 220,500.
    EXPECT_EQ(control->GetAnchorFrame(), 220000);
    const auto centre = [&] {
        Paint();
        // The scroll position is zero or negative, so subtracting it gives the content column at
        // the view's centre. At 500 frames per pixel the scroll is -220 and (220 + 220) x 500 is
        // again 220,000.
        return (441 / 2 - control->getScrollX()) * static_cast<int64_t>(Fpp());
    };
    for (int i = 0; i < 3; ++i) {
        control->ZoomIn();
        EXPECT_EQ(centre(), 220000) << Fpp();
    }
    control->ZoomOut();
    EXPECT_EQ(centre(), 220000) << Fpp();
    // At the whole sample the scroll range ends the view at frame 0.
    control->ZoomOut();
    control->ZoomOut();
    // Back at 1000 frames per pixel the content is exactly as wide as the view, so there is
    // nothing left to scroll and the limit wins over the anchor.
    EXPECT_EQ(control->getScrollX(), 0);
}

TEST_F(WaveView, EveryEntryComesBackWithItsOwnPositionZoomAndAmplitude) {
    MakeControl(441);
    TAudioFileMapEntry* first = Add(441000);
    TAudioFileMapEntry* second = Add(44100, 44100, 2);
    Show(first);
    control->ZoomIn();
    control->ZoomIn();
    // Two steps from 1000 give 250 frames per pixel, so a scroll of -300 pixels puts frame 75,000
    // at the left edge. Half the vertical range stores 0.5 as the amplitude zoom.
    control->scrollTo(-300, control->GetVerticalRange() / 2);
    Paint();
    const WaveViewState left = first->GetWaveView();
    EXPECT_FLOAT_EQ(left.framesPerPixel, 250.0f);
    EXPECT_EQ(left.firstVisibleFrame, 75000);
    EXPECT_NEAR(left.amplitudeZoom, 0.5f, 0.01f);
    Show(second);
    Paint();
    // The second entry has no view of its own yet: it is fitted, 44,100 / 441 = 100, and starts at
    // frame 0 with gain 1, taking over nothing from the first.
    EXPECT_FLOAT_EQ(Fpp(), 100.0f);
    EXPECT_EQ(control->getScrollX(), 0);
    EXPECT_FLOAT_EQ(control->GetGain(), 1.0f);
    Show(first);
    Paint();
    EXPECT_FLOAT_EQ(Fpp(), 250.0f);
    EXPECT_EQ(control->getScrollX(), -300);
    EXPECT_EQ(first->GetWaveView().firstVisibleFrame, 75000);
    // The gain runs linearly from 1 to 64 over the scroll position, so 0.5 gives 1 + 0.5 x 63 =
    // 32.5. The tolerance is there because the position is held in whole pixels.
    EXPECT_NEAR(control->GetGain(), 32.5f, 0.5f);
}

// ---- drawing ----

TEST_F(WaveView, ColumnsHoldTheExtremesOfTheirFramesAndZeroPastTheEnd) {
    MakeControl(100);
    TAudioFileMapEntry* entry = Add(1000);
    entry->GetWaveView().framesPerPixel = 10.0f;
    Show(entry);
    IAudioBuf* audio = entry->GetAudioData()->GetAudioBuf();
    struct Case {
        int32_t first;
        int32_t column;
        // Frames a .. b - 1 of the column, or none (past the end: 0, 0).
        int32_t a, b;
    };
    // Column c covers the 10 frames from first + 10c. From frame 500, column 49 ends exactly with
    // the sample and column 50 is the first one past it; from frame 995, column 0 has 5 frames
    // left and must not read beyond them.
    for (const Case& c : {Case{0, 0, 0, 10}, Case{0, 99, 990, 1000}, Case{500, 0, 500, 510},
                          Case{500, 49, 990, 1000}, Case{500, 50, -1, -1}, Case{995, 0, 995, 1000}}) {
        entry->GetWaveView().firstVisibleFrame = c.first;
        // 9 lies outside the sample's range, so a pair that still holds it was not written. The
        // buffer has room for two channels of 100 columns, as a stereo sample would need.
        std::vector<WaveLoopControl::ColumnPair> pairs(200, WaveLoopControl::ColumnPair{9.0f, 9.0f});
        control->ComputeWaveform(pairs.data(), *entry);
        const WaveLoopControl::ColumnPair& pair = pairs[static_cast<size_t>(c.column)];
        if (c.a < 0) {
            EXPECT_EQ(pair.minimum, 0.0f) << c.first << " " << c.column;
            EXPECT_EQ(pair.maximum, 0.0f) << c.first << " " << c.column;
        } else {
            // The test sample rises from frame to frame, so the minimum must be the column's first
            // frame and the maximum its last. A column that took in one frame too many or too few
            // on either side would fail here.
            EXPECT_FLOAT_EQ(pair.minimum, audio->GetSample(c.a, 0)) << c.first << " " << c.column;
            EXPECT_FLOAT_EQ(pair.maximum, audio->GetSample(c.b - 1, 0)) << c.first << " " << c.column;
        }
        // A mono sample fills the first W pairs only.
        EXPECT_EQ(pairs[100].minimum, 9.0f);
    }
    // A view that starts beyond the last frame computes nothing.
    entry->GetWaveView().firstVisibleFrame = 1000;
    std::vector<WaveLoopControl::ColumnPair> pairs(200, WaveLoopControl::ColumnPair{9.0f, 9.0f});
    control->ComputeWaveform(pairs.data(), *entry);
    EXPECT_EQ(pairs[0].minimum, 9.0f);
}

// The rows of the three amplitude lines of a band in the first column of the view.
std::vector<int32_t> LineRows(const Picture& picture, int32_t x, int32_t top, int32_t bottom,
                              uint32_t colour) {
    std::vector<int32_t> rows;
    for (int32_t y = top; y < bottom; ++y)
        if (picture.getPixel(x, y) == colour) rows.push_back(y);
    return rows;
}

TEST_F(WaveView, OneBandForMonoAndTwoForStereoEachWithItsZeroAndHalfLines) {
    // Content rectangle 3..444 x 3..196: the wave area from row 17, 179 rows.
    struct Case {
        int16_t channels;
        std::vector<int32_t> rows;
    };
    // Mono: mid = trunc(17 + 89.5) = 106, half lines at 106 -+ 44.75.
    // Stereo: h = 179 / 2 - 2 = 87; bands at 17 and 108, mids 60 and 151, half lines -+ 21.75.
    for (const Case& c :
         {Case{1, {61, 106, 150}}, Case{2, {38, 60, 81, 129, 151, 172}}, Case{4, {61, 106, 150}}}) {
        MakeControl(441);
        // The files the map reads have one or two channels: four are set on the loaded buffer.
        TAudioFileMapEntry* entry = Add(44100, 44100, c.channels == 4 ? 1 : c.channels, 0);
        // Just two channels split the view: with four, the expected rows are those of the single
        // mono band.
        if (c.channels == 4) entry->GetAudioData()->GetAudioBuf()->SetFormat(1, 1, 32, 4, 44100, 44100, 0);
        Show(entry);
        Paint();
        // The silent sample draws its zero lines over the amplitude's: look beside them.
        std::vector<int32_t> rows;
        for (int32_t y = View().top; y < View().bottom; ++y) {
            const uint32_t pixel = picture.getPixel(View().left + 200, y);
            // Both colours count, since the zero line of the waveform covers the amplitude line in
            // the middle of each band.
            if (pixel == kAmplitude || pixel == kWave) rows.push_back(y);
        }
        // Rows are truncated, not rounded: 106 - 44.75 gives 61 and 106 + 44.75 = 150.75 gives
        // 150. The lower stereo band does the same with 151 + 21.75 = 172.75, which gives 172.
        EXPECT_EQ(rows, c.rows) << c.channels;
    }
}

TEST_F(WaveView, TheColumnsFollowTheViewsWidthFromPaintToPaint) {
    MakeControl(200);
    TAudioFileMapEntry* entry = Add(441000, 44100, 2, 0);
    Show(entry);
    // Both bands' zero lines run to the view's right edge at every width the view takes.
    for (int32_t width : {200, 600, 300}) {
        control->layout(Rect{0, 0, width + 6 + 15, 214});
        Paint();
        // Two pairs per pixel of width, since a stereo sample keeps one run of columns for each
        // channel.
        EXPECT_EQ(control->GetColumnCapacity(), static_cast<size_t>(2 * width));
        // These are the zero lines of the two stereo bands at the fixture's default height; the
        // layouts above change only the width, so the rows stay.
        for (int32_t mid : {60, 151})
            EXPECT_EQ(picture.getPixel(View().right - 1, mid), kWave) << width << " " << mid;
        // One pixel further right the border begins, where the waveform must not be drawn.
        EXPECT_NE(picture.getPixel(View().right, 60), kWave) << width;
    }
}

TEST_F(WaveView, TheVerticalScrollSetsTheGainFromOneAtTheBottomToSixtyFourAtTheTop) {
    MakeControl(441);
    TAudioFileMapEntry* entry = Add(44100, 44100, 1, 0);
    Show(entry);
    // Full scale at the first frames: the stroke reaches the band's edges at gain 1.
    IAudioBuf* audio = entry->GetAudioData()->GetAudioBuf();
    // At 100 frames per pixel these frames fill exactly column 0, whose extremes become -1 and 1.
    // The other columns stay silent.
    for (int32_t f = 0; f < 100; ++f)
        audio->SetSample(f, f % 2 == 0 ? 1.0f : -1.0f, 0);
    // Takes the loop out of the picture, so that it cannot change the wave pixels compared below.
    control->loopColour = 0;
    Paint();
    EXPECT_FLOAT_EQ(control->GetGain(), 1.0f);
    // The wave area's 179 rows give a half height of 89.5, truncated to 89: the stroke runs from
    // row 17 to row 195, the area's first and last.
    const int32_t mid = 106, half = 89;
    std::vector<int32_t> rows = LineRows(picture, View().left, View().top + 14, View().bottom, kWave);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), mid - half);
    EXPECT_EQ(rows.back(), mid + half);
    // Half amplitude lines at -+ 0.5: at gain 64 they leave the band.
    control->scrollTo(control->getScrollX(), 0);
    Paint();
    EXPECT_FLOAT_EQ(control->GetGain(), 64.0f);
    EXPECT_FLOAT_EQ(entry->GetWaveView().amplitudeZoom, 1.0f);
    // At gain 64 the half lines would lie 44.75 x 64 = 2,864 pixels from the middle. The zero line
    // is missing from the list as well, because the silent waveform is drawn over it in its own
    // colour.
    EXPECT_EQ(LineRows(picture, View().left + 300, View().top + 14, View().bottom, kAmplitude),
              std::vector<int32_t>{});
}

TEST_F(WaveView, WithoutEntryOnlyTheBackgroundAndWithoutAudioARedDiagonal) {
    MakeControl(441);
    Paint();
    const Rect& r = control->getRect();
    for (int32_t x : {0, 200, r.right - 1})
        for (int32_t y : {0, 100, r.bottom - 1})
            EXPECT_EQ(picture.getPixel(x, y), kBackground) << x << " " << y;

    // An entry without audio data. It lives on the stack and is not added to the map.
    TAudioFileMapEntry lost(&map);
    control->SetEntry(&lost, false);
    Paint();
    // The diagonal spans the whole control from corner to corner, borders and bars included, not
    // just the content rectangle.
    EXPECT_EQ(picture.getPixel(0, 0), 0xffff0000u);
    EXPECT_EQ(picture.getPixel(r.right - 1, r.bottom - 1), 0xffff0000u);
    // No bars: the bar's track stays background.
    EXPECT_EQ(picture.getPixel(View().left + 100, View().bottom + 3), kBackground);
    // And the mouse does nothing.
    EXPECT_EQ(Button(View().left + 50, View().top + 50, 2, 1), 0);
    EXPECT_EQ(lost.GetLoopEnd(), 0);
    // The control outlives this local entry and keeps a plain pointer to it, so it has to let go
    // before the entry is destroyed.
    control->SetEntry(nullptr, false);
}

TEST_F(WaveView, TheLoopIsFilledOverItsColumnsAndAPointLoopIsOneColumnWithNoRectangle) {
    MakeControl(441);
    TAudioFileMapEntry* entry = Add(44100);
    Show(entry);
    SetLoop(entry, 10000, 20000);
    Paint();
    // Row 176, below the lower half line at row 150, so no amplitude line crosses the pixels
    // tested.
    const int32_t y = View().bottom - 20;
    EXPECT_NE(picture.getPixel(View().left + 99, y), kLoop);
    EXPECT_EQ(picture.getPixel(View().left + 100, y), kLoop);
    // The loop's end is exclusive: frame 20,000 belongs to column 200, which stays free, and
    // column 199 is the last one filled. The rectangle follows the same rule, with 200 as its
    // right side.
    EXPECT_EQ(picture.getPixel(View().left + 199, y), kLoop);
    EXPECT_NE(picture.getPixel(View().left + 200, y), kLoop);
    EXPECT_EQ(control->GetLoopRect().left, View().left + 100);
    EXPECT_EQ(control->GetLoopRect().right, View().left + 200);

    SetLoop(entry, 15000, 15000);
    Paint();
    // Start and end both fall on column 150. The drawing still shows that column so that the loop
    // can be seen, while GetLoopRect gives a width of 0.
    EXPECT_EQ(picture.getPixel(View().left + 150, y), kLoop);
    EXPECT_NE(picture.getPixel(View().left + 151, y), kLoop);
    const Rect r = control->GetLoopRect();
    EXPECT_EQ(r.right - r.left, 0);

    // A Grain Cloud map's loop is not drawn.
    owner.type = WaveLoopControl::kGrainCloudType;
    // The entry is already the one shown, so force is needed for the control to look at the map's
    // new type.
    control->SetEntry(entry, true);
    Paint();
    EXPECT_NE(picture.getPixel(View().left + 150, y), kLoop);
}

TEST_F(WaveView, MarkersLeftAtTheirInitialColoursDrawNoLine) {
    MakeControl(441);
    TAudioFileMapEntry* entry = Add(44100, 44100, 1, 0);
    Show(entry);
    SetRange(entry, 10000, 30000);
    // The waveform is made transparent so that the pixel below can show just the background or the
    // marker.
    control->waveformColour = 0x00000000u;
    Paint();
    // The initial marker colours have an alpha of 0, so the sample start at column 10,000 / 100 =
    // 100 leaves no trace until an opaque colour is set.
    EXPECT_EQ(picture.getPixel(View().left + 100, View().top + 50), kBackground);
    control->sampleStartColour = 0xff00c400u;
    Paint();
    EXPECT_EQ(picture.getPixel(View().left + 100, View().top + 50), 0xff00c400u);
    // The flag beside the line, below the ruler.
    EXPECT_EQ(picture.getPixel(View().left + 104, View().top + 14 + 5), 0xff00c400u);
}

// ---- the ruler ----

TEST_F(WaveView, RulerStepsAndLabelsOfTheExamples) {
    struct Case {
        double framesPerPixel;
        double step;
        int32_t pixels;
        std::vector<std::string> labels;
    };
    for (const Case& c : {Case{100, 0.19245, 85, {"0.0ms", "192.5ms", "384.9ms", "0.6s", "0.8s", "1.0s"}},
                          Case{10000, 15.588, 69, {"0.0ms", "15.6s", "31.2s", "46.8s", "1m2s", "1m17s"}}}) {
        double step = 0;
        int32_t pixels = 0;
        // The pixels are the step converted at the sample's rate and rounded: 0.19245 s x 44,100 /
        // 100 = 84.87 gives 85, and 15.588 s x 44,100 / 10,000 = 68.74 gives 69.
        WaveLoopControl::RulerStep(427, c.framesPerPixel, 44100.0, step, pixels);
        EXPECT_NEAR(step, c.step, 0.0005) << c.framesPerPixel;
        EXPECT_EQ(pixels, c.pixels) << c.framesPerPixel;
        std::vector<std::string> labels;
        for (int k = 0; k < 6; ++k)
            labels.push_back(WaveLoopControl::RulerLabel(k * step, step));
        // The unit changes with the time, not with the step: 384.9 ms is followed by 0.6 s (0.577)
        // in the same ruler. From a minute on with a coarse step, the seconds lose their fraction
        // instead of being rounded: 5 x 15.588 = 77.94 s reads 1m17s.
        EXPECT_EQ(labels, c.labels) << c.framesPerPixel;
    }
    struct Label {
        double t, step;
        const char* text;
    };
    // A finer step brings more decimals, so neighbouring ticks keep different labels: three at
    // 0.001 s, two at 0.01 s and one at 0.1 s, where 75.26 s is rounded to 1m15.3s.
    for (const Label& l : {Label{1.5, 0.001, "1.500s"}, Label{1.5, 0.01, "1.50s"},
                           Label{75.25, 0.01, "1m15.25s"}, Label{75.26, 0.1, "1m15.3s"}})
        EXPECT_EQ(WaveLoopControl::RulerLabel(l.t, l.step), l.text);
}

// The columns of the major ticks: the ruler line colour at the tick's ninth row, which the
// minor ticks (3 and 6 rows) do not reach.
std::vector<int32_t> MajorTicks(const Picture& picture, const Rect& view) {
    std::vector<int32_t> columns;
    for (int32_t x = view.left; x < view.right; ++x)
        if (picture.getPixel(x, view.top + 8) == kRulerLine) columns.push_back(x - view.left);
    return columns;
}

TEST_F(WaveView, TheRulerCountsSecondsAtTheSamplesOwnRate) {
    struct Case {
        int32_t rate;
        std::vector<int32_t> ticks;
    };
    // 42,700 frames in 427 pixels: 0.968 s at 44.1 kHz (a tick every 85 pixels), 1.94 s at
    // 22.05 kHz (every 127).
    for (const Case& c : {Case{44100, {0, 85, 170, 255, 340, 425}}, Case{22050, {0, 127, 254, 381}}}) {
        MakeControl(427);
        Show(Add(42700, c.rate));
        ASSERT_FLOAT_EQ(Fpp(), 100.0f);
        Paint();
        // Ticks stand at multiples of the rounded pixel step: the fifth is at 5 x 85 = 425, where
        // the unrounded step would put it at 424. At half the rate the next tick after 381 would
        // be 508, outside the view.
        EXPECT_EQ(MajorTicks(picture, View()), c.ticks) << c.rate;
    }
}

// ---- editing ----

class WaveEdit : public WaveView {
protected:
    // 44,100 frames at 100 frames per pixel in 441 pixels: frame f at x = L + f / 100; the loop
    // 10,000 .. 20,000 over columns 100 .. 199, the sample range the whole sample.
    void SetUp() override {
        MakeControl(441);
        entry = Add(44100);
        Show(entry);
        // Set after Show, directly in the entry: the fitted zoom of 100 does not depend on the
        // loop.
        SetLoop(entry, 10000, 20000);
        SetRange(entry, 0, 44100);
        L = View().left;
        // The middle row, 106, is clear of both flags: the start flag hangs at the top of the wave
        // area and the end flag stands at its bottom.
        mid = (View().top + 14 + View().bottom) / 2;
    }
    int32_t LoopStart() const { return entry->GetLoopStart(); }
    int32_t LoopEnd() const { return entry->GetLoopEnd(); }
    TAudioFileMapEntry* entry = nullptr;
    int32_t L = 0;
    int32_t mid = 0;
};

TEST_F(WaveEdit, DragsOfTheLoopAndTheFlagsStopAtTheirLimits) {
    struct Case {
        const char* what;
        int32_t x, y;
        int32_t button;
        std::vector<int32_t> to;
        int32_t loopStart, loopEnd, sampleStart, sampleEnd;
        std::vector<int32_t> codes;
    };
    // The limits in numbers: the whole loop dragged right by 280 pixels would end at 48,000, so it
    // stops at 44,100 and keeps its length, which puts the start at 34,100. An edge dragged past
    // its partner stops 4 frames short of it, as in 10,004 or 19,996. A new loop drawn to the left
    // keeps its start at the press and also gets 4 frames.
    const int32_t top = View().top + 14, bottom = View().bottom;
    const std::vector<Case> cases = {
        {"loop end to the start", L + 198, mid, 1, {L + 150, L + 0}, 10000, 10004, 0, 44100, {3, 3, 0}},
        {"loop end past the end", L + 198, mid, 1, {L + 440}, 10000, 44100, 0, 44100, {3, 0}},
        {"loop start below 0", L + 100, mid, 1, {L + 0, L - 20}, 0, 20000, 0, 44100, {2, 2, 0}},
        {"loop start to the end", L + 100, mid, 1, {L + 300}, 19996, 20000, 0, 44100, {2, 0}},
        {"whole loop right", L + 150, mid, 1, {L + 200, L + 430}, 34100, 44100, 0, 44100, {1, 1, 0}},
        {"whole loop left", L + 150, mid, 1, {L + 10}, 0, 10000, 0, 44100, {1, 0}},
        {"new loop to the right", L + 300, mid, 2, {L + 350}, 30000, 35000, 0, 44100, {3, 0}},
        {"new loop to the left", L + 300, mid, 2, {L + 250}, 30000, 30004, 0, 44100, {3, 0}},
        {"ruler above the end", L + 199, View().top + 3, 1, {L + 250}, 10000, 25100, 0, 44100, {3, 0}},
        {"ruler above the middle", L + 150, View().top + 3, 1, {L + 250}, 10000, 20000, 0, 44100, {}},
        {"sample start past the end", L + 3, top + 3, 1, {L + 461}, 10000, 20000, 44096, 44100, {6, 0}},
        {"sample start back to 0", L + 3, top + 3, 1, {L + 3, L + 1}, 10000, 20000, 0, 44100, {0}},
        {"sample end before the start",
         L + 436,
         bottom - 3,
         1,
         {L + 100, L - 50},
         10000,
         20000,
         0,
         4,
         {7, 7, 0}},
    };
    for (const Case& c : cases) {
        SetLoop(entry, 10000, 20000);
        SetRange(entry, 0, 44100);
        // The loop is switched off before each case, so that the check of the playback option can
        // show that drawing a new loop turns it on while the other drags leave it alone.
        MapEntryParams p = entry->GetParams();
        p.loopOn = 0;
        entry->SetParams(p);
        // Cleared after the resets, so the list holds just what this drag sent.
        listener.codes.clear();
        Drag(c.x, c.y, c.to, c.button);
        EXPECT_EQ(LoopStart(), c.loopStart) << c.what;
        EXPECT_EQ(LoopEnd(), c.loopEnd) << c.what;
        EXPECT_EQ(entry->GetSampleStart(), c.sampleStart) << c.what;
        EXPECT_EQ(entry->GetSampleEnd(), c.sampleEnd) << c.what;
        // The closing 0 comes with the release of any drag that began; the press in the ruler
        // above the loop's middle begins none and sends nothing. A loop start held at 0 is still
        // reported on the second move, while a sample start that stays at 0 is not.
        EXPECT_EQ(listener.codes, c.codes) << c.what;
        EXPECT_EQ(entry->GetPlaybackOption(), c.button == 2 ? 1 : 0) << c.what;
        EXPECT_EQ(control->GetDragMode(), WaveLoopControl::kNoDrag) << c.what;
    }
}

TEST_F(WaveEdit, HitZonesAndTheCursorOverThem) {
    struct Case {
        const char* what;
        int32_t x, y;
        int32_t zone;
        WaveLoopControl::Cursor cursor;
    };
    const int32_t top = View().top + 14;
    for (const Case& c : std::vector<Case>{
             {"inside the loop", L + 150, mid, 3, WaveLoopControl::kHandCursor},
             {"the loop's end edge", L + 200, mid, 1, WaveLoopControl::kResizeCursor},
             {"the loop's start edge", L + 99, mid, 2, WaveLoopControl::kResizeCursor},
             {"the sample start flag", L + 9, top + 9, 4, WaveLoopControl::kResizeCursor},
             {"the sample end flag", L + 431, View().bottom - 1, 5, WaveLoopControl::kResizeCursor},
             {"empty wave area", L + 300, mid, 0, WaveLoopControl::kArrowCursor},
             {"outside the content", L + 150, View().bottom + 5, 0, WaveLoopControl::kArrowCursor},
         }) {
        // The loop's edges can be taken from both sides: column 200 is already past the last
        // filled one and column 99 is before the first. The end flag reaches 10 pixels back from
        // the view's right edge, where frame 44,100 lies. A point below the content hits nothing
        // even with the loop straight above it.
        EXPECT_EQ(control->HitTest(c.x, c.y), c.zone) << c.what;
        // No button is down, so this move just sets the pointer's shape and starts no drag.
        Move(c.x, c.y);
        EXPECT_EQ(control->GetCursorShown(), c.cursor) << c.what;
    }
    // A loop of four pixels has no inside: a press near it takes the end, which is tested first.
    SetLoop(entry, 10000, 10400);
    EXPECT_EQ(control->HitTest(L + 102, mid), WaveLoopControl::kDragLoopEnd);
    // Column 101 is one pixel from the start edge and still belongs to the end, so the order of
    // the tests decides, not the distance.
    EXPECT_EQ(control->HitTest(L + 101, mid), WaveLoopControl::kDragLoopEnd);
}

TEST_F(WaveEdit, LosingTheMouseEndsADragAsAReleaseDoes) {
    Button(L + 198, mid, 1, 1);
    Move(L + 210, mid);
    // The edge moves by the pointer's way since the press, 12 pixels or 1,200 frames, and does not
    // jump to the pointer, which would give 21,000.
    EXPECT_EQ(LoopEnd(), 21200);
    // This event comes without a record, so the control has to end the drag without a mouse
    // position.
    control->handleEvent(QX::KGL::kEventGrabCancelled, nullptr);
    EXPECT_EQ(listener.codes, (std::vector<int32_t>{3, 0}));
    Move(L + 250, mid);
    EXPECT_EQ(LoopEnd(), 21200);
}

TEST_F(WaveEdit, GrainCloudAndBeatLoopMapsKeepTheirLoopButNotTheirSampleFlags) {
    for (int32_t type : {WaveLoopControl::kGrainCloudType, WaveLoopControl::kBeatLoopType}) {
        owner.type = type;
        // Forced, because the entry stays the same while the map's type changes.
        control->SetEntry(entry, true);
        EXPECT_FALSE(control->IsLoopEditable());
        SetLoop(entry, 10000, 20000);
        // Needed on the second pass, since the flag drag of the first leaves the sample start at
        // 5,000.
        SetRange(entry, 0, 44100);
        EXPECT_EQ(control->HitTest(L + 150, mid), 0);
        // Neither the left drag inside the loop nor the right-button drag may change it.
        Drag(L + 150, mid, {L + 250});
        Drag(L + 300, mid, {L + 350}, 2);
        EXPECT_EQ(LoopStart(), 10000);
        EXPECT_EQ(LoopEnd(), 20000);
        Drag(L + 3, View().top + 17, {L + 53});
        EXPECT_EQ(entry->GetSampleStart(), 5000) << type;
    }
}

TEST_F(WaveEdit, AnEdgeDraggedOutOfTheViewScrollsAndKeepsMoving) {
    for (int i = 0; i < 3; ++i)
        control->ZoomIn();
    // 100, 50, 25 and then 12, as the half frame is dropped. The expected values below count 12
    // frames per pixel.
    ASSERT_FLOAT_EQ(Fpp(), 12.0f);
    control->scrollTo(0, control->getScrollY());
    Paint();
    // The loop end at frame 20,000 lies at column 1666, outside; take the start at column 833.
    SetLoop(entry, 1200, 2400);
    // A press and release without a move tells which edge was taken and leaves the loop where it
    // was.
    Button(L + 100, mid, 1, 1);
    ASSERT_EQ(control->GetDragMode(), WaveLoopControl::kDragLoopStart);
    Button(L + 100, mid, 1, 2);
    Button(L + 200, mid, 1, 1);
    ASSERT_EQ(control->GetDragMode(), WaveLoopControl::kDragLoopEnd);
    // 10 pixels beyond the right edge: the view scrolls by 10 on every move held there.
    const int32_t beyond = View().right + 10;
    Move(beyond, mid);
    EXPECT_EQ(control->getScrollX(), -10);
    const int32_t once = LoopEnd();
    // The scrolled pixels count as part of the way: the pointer is 251 pixels from the press and
    // the view has moved by 10, so the end goes 261 x 12 = 3,132 frames further, to 5,532.
    EXPECT_EQ(once, 2400 + (beyond - (L + 200) + 10) * 12);
    Move(beyond, mid);
    EXPECT_EQ(control->getScrollX(), -20);
    // The pointer has not moved, so this step is the scrolling alone: 10 pixels x 12 frames.
    EXPECT_EQ(LoopEnd(), once + 120);
    Button(beyond, mid, 1, 2);
}

TEST_F(WaveEdit, ADoubleClickBelowTheRulerIsReported) {
    EXPECT_EQ(Button(L + 300, mid, 1, 3), 1);
    // In the ruler the double click is not used: the result is 0 and the listener hears nothing,
    // so a single code is left in the list.
    EXPECT_EQ(Button(L + 300, View().top + 5, 1, 3), 0);
    EXPECT_EQ(listener.codes, std::vector<int32_t>{5});
    // The record carries the code of the mouse event that caused the notification, apart from the
    // notification's own code.
    EXPECT_EQ(listener.eventCodes, std::vector<int32_t>{kEventMouseButton});
}

} // namespace wave_loop_control_test
