/*
 * Draws one map entry's sample as a zoomable waveform under a time ruler and lets the mouse move
 * its loop points and sample range. Zoom, first visible frame and amplitude position live in the
 * entry's wave view: FitView restores them and Paint writes the scroll position back. Horizontal
 * scroll is zero or negative, so frame f lies at viewport left + getScrollX() + f / frames per
 * pixel. Paint also renews the anchor frame and vertical range that zooming and gain use. A press
 * stores the values at grab, each move computes from those, and listeners hear of changes and of
 * the drag's end.
 */
#include "WaveLoopControl.h"

#include "ColumnExtremes.h"
#include "Events_UIA.h"
#include "FloatToInt.h"
#include "Font_KGL.h"
#include "Form_KGL.h"
#include "IAudioBuf.h"
#include "SampleMapOwner.h"
#include "TAudioFileBuf.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"
#include "WaveLoopCursors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>

using QX::KGL::PaneClip;
using QX::KGL::Rect;

// Named, not anonymous: the library's sources are compiled in batches.
namespace wave_loop_control {

constexpr int32_t kShiftBit = 1 << 28;
constexpr int32_t kCtrlBit = 1 << 29;
// The rate the ruler counts in when the sample's own is unknown.
constexpr double kDefaultRate = 44100.0;
// Pixel positions are kept well inside int32 so that sums of them cannot overflow.
constexpr int64_t kPixelLimit = int64_t{1} << 28;

// Shared by all instances of the control; while it is null, ShowCursor records the cursor but does
// not set it.
WaveLoopControl::CursorSource gCursorSource = nullptr;

// A value toward zero as an int32, held to the int32 range (NaN gives 0).
int32_t TruncClamped(double value) {
    if (!(value == value)) return 0;
    // The limits are tested in double first, because converting a double outside the integer's
    // range is undefined in C++.
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return TruncToInt(value);
}

int32_t ClampPixel(int64_t value) {
    return static_cast<int32_t>(std::clamp(value, -kPixelLimit, kPixelLimit));
}

int32_t ClampFrame(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The entry's loop points and sample range are plain words of its parameters.
void SetLoopPoints(TAudioFileMapEntry& entry, int32_t start, int32_t end) {
    // The whole parameter block is read, changed and written back, so the other parameters keep
    // their values.
    MapEntryParams p = entry.GetParams();
    p.loopStart = start;
    p.loopEnd = end;
    entry.SetParams(p);
}

void SetSampleRange(TAudioFileMapEntry& entry, int32_t start, int32_t end) {
    MapEntryParams p = entry.GetParams();
    p.sampleStart = start;
    p.sampleEnd = end;
    entry.SetParams(p);
}

// The negated test makes a pair with a NaN count as empty too, as well as one whose minimum
// exceeds its maximum.
bool Empty(const WaveLoopControl::ColumnPair& pair) {
    return !(pair.minimum <= pair.maximum);
}

} // namespace wave_loop_control

using namespace wave_loop_control;

QX::KGL::Control* WaveLoopControl::Create() {
    return new WaveLoopControl;
}

void RegisterWaveLoopControl() {
    InstallWaveLoopCursors();
    // Probes the registry by making a control of this type: a null result means the type is not
    // registered yet. The unique_ptr destroys the probe, and a repeated call registers nothing
    // twice.
    if (std::unique_ptr<QX::KGL::Control>(QX::KGL::CreateControlByType(WaveLoopControl::GetTypeName())) ==
        nullptr)
        QX::KGL::RegisterControlType(&WaveLoopControl::GetTypeName, &WaveLoopControl::Create);
}

void WaveLoopControl::SetCursorSource(CursorSource source) {
    gCursorSource = source;
}

WaveLoopControl::WaveLoopControl() {
    setForceBars(true, true);
    setPlusMinusButtons(true, false);
    // The plain wheel scrolls in time, with Shift in amplitude.
    setWheelOrientation(0);
    setPaneBackgroundColour(0x00d0d0e0u);
    mFont.setId(kFontId, nullptr);
}

WaveLoopControl::~WaveLoopControl() = default;

void WaveLoopControl::Attach(QX::KGL::Form* form) {
    ScrollablePaneControl::attach(form);
    // Acquires the font only when none is held and a manager exists; the drawing code copes with a
    // null font by leaving the text out.
    if (mFont.get() == nullptr && getFontManager() != nullptr) mFont.acquire(getFontManager());
}

void WaveLoopControl::Detach() {
    mFont.release(getFontManager());
    ScrollablePaneControl::detach();
}

// ---- view state ----

float WaveLoopControl::FramesPerPixel() const {
    // Gives a finite zoom of at least 1, whatever the entry holds: a stored 0, NaN or infinity
    // reads as 1. Callers can therefore divide by the result without a check of their own.
    if (mEntry == nullptr) return 1.0f;
    const float s = mEntry->GetWaveView().framesPerPixel;
    return s >= 1.0f && std::isfinite(s) ? s : 1.0f;
}

int32_t WaveLoopControl::ViewWidth() const {
    const Rect& v = getViewport();
    return std::max(v.right - v.left, 0);
}

bool WaveLoopControl::HasAudio() const {
    return mEntry != nullptr && mEntry->GetAudioData() != nullptr && mEntry->GetAudioData()->HasData() &&
           mEntry->GetAudioData()->GetAudioBuf() != nullptr;
}

int32_t WaveLoopControl::GetNumFrames() const {
    return mEntry != nullptr ? std::max(mEntry->GetNumFrames(), 0) : 0;
}

void WaveLoopControl::GetContentSize(int32_t& widthOut, int32_t& heightOut) {
    const Rect& v = getViewport();
    const int32_t w = ViewWidth();
    // At 100 frames per pixel, 100000 frames need 1000 pixels; a sample shorter than the view
    // still fills the view's width.
    const int64_t frames = TruncClamped(static_cast<double>(GetNumFrames()) / FramesPerPixel());
    widthOut = ClampPixel(std::max<int64_t>(frames, w));
    // The height is no real picture height. It gives the vertical bar a range to travel, which
    // AmplitudePosition turns into the amplitude zoom, while the waveform itself stays fitted to
    // the viewport.
    heightOut = std::max(8 * (v.bottom - v.top - kBarExtent) - 8, 0);
}

void WaveLoopControl::SetEntry(TAudioFileMapEntry* entry, bool force) {
    const bool changed = entry != mEntry;
    mEntry = entry;
    // A drag holds positions grabbed from the old entry, so it must not go on with the new one. It
    // ends here without a notification.
    if (changed) mDragMode = kNoDrag;
    if (entry == nullptr) {
        invalidate(0);
        return;
    }
    // While the control's own drag runs, the page's refresh only redraws: a refit would move the
    // view under the pointer.
    if (changed || (force && mDragMode == kNoDrag))
        FitView();
    else
        invalidate(0);
    int32_t type = 0;
    if (entry->GetMap() != nullptr && entry->GetMap()->GetOwner() != nullptr)
        type = entry->GetMap()->GetOwner()->GetSampleModuleType();
    // Zero hides the loop region, takes its handles out of HitTest and stops the right button from
    // starting a new loop; the sample range flags stay usable.
    mLoopEditable = type == kGrainCloudType || type == kBeatLoopType ? 0 : 1;
}

// Restores the view from the entry's stored state. Zoom has to be settled before the scroll
// positions, since they are computed from it, and the vertical range has to be measured before the
// amplitude position can be turned into a scroll position.
void WaveLoopControl::FitView() {
    if (mEntry == nullptr) return;
    WaveViewState& view = mEntry->GetWaveView();
    const double frames = GetNumFrames();
    // A zoom that is not yet valid is chosen so that the whole sample fits. Without a width, 533
    // stands in: 53300 frames then give 100 frames per pixel.
    if (!(view.framesPerPixel >= 1.0f) || !std::isfinite(view.framesPerPixel)) {
        const int32_t w = ViewWidth();
        const double fitted = frames / (w > 0 ? w : 533);
        view.framesPerPixel = static_cast<float>(std::max(fitted, 1.0));
    }
    scrollTo(0, 0);
    mZoomBase = view.framesPerPixel;
    updateLayout();
    // The width is read again because the layout just updated may have changed the viewport.
    const int32_t w = ViewWidth();
    mLargestFramesPerPixel = frames / (w > 0 ? w : 533);
    if (view.framesPerPixel > mLargestFramesPerPixel) {
        // A sample of 300 frames in a 600 pixel view has a largest zoom of 0.5, but the zoom in
        // use is still held at 1.
        view.framesPerPixel = static_cast<float>(std::max(mLargestFramesPerPixel, 1.0));
        mZoomBase = view.framesPerPixel;
    }
    UpdateFineFactor();
    // A first visible frame of 5000 at 100 frames per pixel gives scroll position -50, the reverse
    // of what Paint stores.
    const int32_t x = TruncClamped(-static_cast<double>(view.firstVisibleFrame) / FramesPerPixel());
    // Asks for the lowest position there is, relying on scrollTo to hold it to the limit, so that
    // getScrollY then yields the end of the vertical range.
    scrollTo(x, std::numeric_limits<int32_t>::min());
    mVerticalRange = getScrollY();
    const double p = std::clamp(static_cast<double>(view.amplitudeZoom), 0.0, 1.0);
    // The inverse of AmplitudePosition: with a range of -700, a stored 0.25 gives -700 + 175 =
    // -525, which reads back as 0.25.
    scrollTo(getScrollX(), TruncClamped(mVerticalRange - p * mVerticalRange));
    invalidate(0);
}

void WaveLoopControl::UpdateFineFactor() {
    // The factor is the share of the sample that the view spans: 100 frames per pixel against a
    // largest zoom of 400 gives 0.25. Before a largest zoom is known it is 1.
    const double factor = mLargestFramesPerPixel > 0.0 ? FramesPerPixel() / mLargestFramesPerPixel : 1.0;
    setFineFactors(static_cast<float>(factor), 0.1f);
}

// Puts the anchor frame in the middle of the view. With a width of 600, anchor 50000 and 100
// frames per pixel, the position is 300 - 500 = -200, from which Paint computes 50000 again. The
// zoom must be stored before this call.
void WaveLoopControl::ScrollToAnchor() {
    const double x = ViewWidth() / 2 - static_cast<double>(mAnchorFrame) / FramesPerPixel();
    scrollTo(TruncClamped(x), getScrollY());
}

bool WaveLoopControl::ZoomIn() {
    if (mEntry == nullptr) return false;
    WaveViewState& view = mEntry->GetWaveView();
    // Halves and drops the fraction, so 5 goes to 2 and then to 1, where it stays.
    view.framesPerPixel = static_cast<float>(std::max(std::trunc(FramesPerPixel() * 0.5), 1.0));
    mZoomBase = view.framesPerPixel;
    UpdateFineFactor();
    ScrollToAnchor();
    return true;
}

bool WaveLoopControl::ZoomOut() {
    if (mEntry == nullptr) return false;
    WaveViewState& view = mEntry->GetWaveView();
    double s = std::max(std::trunc(2.0 * FramesPerPixel()), 1.0);
    // Doubling stops at the zoom that shows the whole sample: from 300 with a largest zoom of 533
    // the result is 533, not 600.
    if (s > mLargestFramesPerPixel) s = std::max(mLargestFramesPerPixel, 1.0);
    view.framesPerPixel = static_cast<float>(s);
    mZoomBase = view.framesPerPixel;
    UpdateFineFactor();
    ScrollToAnchor();
    return true;
}

// Zooms by an amount measured from mZoomBase, not from the current zoom, so repeated calls in one
// gesture replace each other instead of adding up. With base 100 and largest zoom 400, 0.125 gives
// 50 and -1 gives 500, cut to 400. StoreZoomBase ends the gesture.
bool WaveLoopControl::ZoomBy(float amount) {
    if (mEntry == nullptr || !std::isfinite(amount)) return false;
    // While this is set, Paint leaves the anchor frame alone, so the whole gesture zooms around
    // the same frame.
    mZooming = 1;
    const double v = mZoomBase - static_cast<double>(amount) * mLargestFramesPerPixel;
    double s = std::trunc(std::max(v, 1.0) + 0.5);
    if (amount < 0.0f) s = std::min(s, std::max(mLargestFramesPerPixel, 1.0));
    mEntry->GetWaveView().framesPerPixel = static_cast<float>(s);
    ScrollToAnchor();
    return true;
}

void WaveLoopControl::StoreZoomBase() {
    // The zoom reached becomes the base of the next gesture, and clearing mZooming lets Paint
    // follow the view's centre again.
    mZoomBase = mEntry != nullptr ? FramesPerPixel() : 1.0f;
    UpdateFineFactor();
    mZooming = 0;
}

float WaveLoopControl::AmplitudePosition() const {
    const int32_t range = mVerticalRange;
    if (range == 0) return 0.0f;
    // Gives 0 at the far end of the vertical range and 1 at scroll position 0. A zero range
    // returned earlier, as it would divide by zero here.
    return static_cast<float>(std::clamp(static_cast<double>(getScrollY() - range) / -range, 0.0, 1.0));
}

float WaveLoopControl::GetGain() const {
    // Runs linearly from 1 at position 0 to mLargestGain at position 1; with a largest gain of 5,
    // position 0.25 would give 2.
    return 1.0f + (mLargestGain - 1.0f) * AmplitudePosition();
}

Rect WaveLoopControl::GetLoopRect() const {
    if (mEntry == nullptr || mEntry->GetLoopStart() == mEntry->GetLoopEnd()) return Rect{0, 0, 0, 0};
    const Rect& v = getViewport();
    const double s = FramesPerPixel();
    const int64_t a = TruncClamped(mEntry->GetLoopStart() / s);
    const int64_t b = TruncClamped(mEntry->GetLoopEnd() / s);
    const int32_t left = ClampPixel(int64_t{v.left} + getScrollX() + a);
    // A loop shorter than a pixel keeps a width of 1: frames 1000 to 1050 at 100 frames per pixel
    // both fall on pixel 10. HitTest reads zero width as no loop, which is left to equal loop
    // points.
    const int32_t width = ClampPixel(std::max<int64_t>(b - a, 1));
    return Rect{left, v.top + mRulerHeight, ClampPixel(int64_t{left} + width), v.bottom};
}

// ---- drawing ----

void WaveLoopControl::ComputePeaks(ColumnPair* out, TAudioFileMapEntry& entry, int32_t channel) const {
    const int32_t w = ViewWidth();
    IAudioBuf* buffer = entry.GetAudioData() != nullptr ? entry.GetAudioData()->GetAudioBuf() : nullptr;
    if (buffer == nullptr || w <= 0) return;
    ColumnPair* columns = out + static_cast<size_t>(channel) * static_cast<size_t>(w);
    const double s = FramesPerPixel();
    const double first = entry.GetWaveView().firstVisibleFrame;
    const double end = std::min(first + w * s, static_cast<double>(std::max(buffer->GetNumFrames(), 0)));
    // The columns up to the sample's end: each reads from trunc(pos) to trunc(pos + s + 0.5).
    int32_t used = 0;
    while (used < w && first + used * s < end)
        ++used;
    const auto begin = [&](int32_t col) { return TruncClamped(first + col * s); };
    // The extra half frame makes neighbouring columns overlap rather than leave a gap. From frame
    // 0 at 1.4 frames per pixel, column 1 reads frames 1 and 2, and column 2 starts again at frame
    // 2.
    const auto stop = [&](int32_t col) {
        return std::min(TruncClamped(first + col * s + s + 0.5), TruncClamped(end));
    };
    ReduceColumnExtremes(
        used, [&](int32_t col) { return std::max<int64_t>(int64_t{stop(col)} - begin(col), 0); },
        [&](int32_t col, int64_t r) {
            return buffer->GetSample(static_cast<int32_t>(begin(col) + r), channel);
        },
        [&](int32_t col, float lo, float hi) {
            columns[col] = ColumnPair{lo, hi};
        });
    // Columns past the sample's end get a zero pair, which is not empty, so the trace goes on
    // along the zero line.
    for (int32_t col = used; col < w; ++col)
        columns[col] = ColumnPair{0.0f, 0.0f};
}

// Fills one set of columns, or two for a two-channel buffer; with other channel counts only the
// first channel is computed. The caller must have checked that the entry has audio data, as Paint
// does through HasAudio. An out-of-range first frame leaves the output as it was.
void WaveLoopControl::ComputeWaveform(ColumnPair* out, TAudioFileMapEntry& entry) const {
    const int32_t first = entry.GetWaveView().firstVisibleFrame;
    if (first < 0 || first >= entry.GetNumFrames()) return;
    ComputePeaks(out, entry, 0);
    IAudioBuf* buffer = entry.GetAudioData()->GetAudioBuf();
    if (buffer != nullptr && buffer->GetNumChannels() == 2) ComputePeaks(out, entry, 1);
}

int32_t WaveLoopControl::BandCount() const {
    IAudioBuf* buffer = HasAudio() ? mEntry->GetAudioData()->GetAudioBuf() : nullptr;
    return buffer != nullptr && buffer->GetNumChannels() == 2 ? 2 : 1;
}

void WaveLoopControl::Band(int32_t band, int32_t& top, int32_t& height) const {
    const Rect& v = getViewport();
    const int32_t waveTop = v.top + mRulerHeight;
    if (BandCount() == 1) {
        top = waveTop;
        height = v.bottom - waveTop;
        return;
    }
    // Two bands share the height with a gap of 4 pixels: 204 pixels give bands of 100, the second
    // starting 104 below the first one's top.
    const int32_t h = (v.bottom - waveTop) / 2 - 2;
    top = band == 0 ? waveTop : waveTop + h + 4;
    height = h;
}

void WaveLoopControl::DrawAmplitudeLines(QX::UIA::Picture& picture, float gain) {
    const Rect& v = getViewport();
    for (int32_t band = 0; band < BandCount(); ++band) {
        int32_t top = 0, height = 0;
        Band(band, top, height);
        PaneClip clip(picture);
        if (!clip.narrow(Rect{v.left, top, v.right, top + height})) continue;
        const double half = height * 0.5;
        const int32_t mid = TruncClamped(top + half);
        const int32_t w = v.right - v.left;
        picture.drawHLine(v.left, mid, w, amplitudeLineColour);
        // This line and the next mark half of full scale with the same scaling as the waveform. In
        // a band 200 high at gain 1 they lie 50 above and below the middle; above gain 2 they
        // leave the band and are clipped.
        picture.drawHLine(v.left, TruncClamped(mid - 0.5 * half * gain), w, amplitudeLineColour);
        picture.drawHLine(v.left, TruncClamped(mid + 0.5 * half * gain), w, amplitudeLineColour);
    }
}

void WaveLoopControl::DrawWaveform(QX::UIA::Picture& picture, const ColumnPair* pairs, float gain,
                                   int32_t width, bool split) {
    const Rect& v = getViewport();
    for (int32_t band = 0; band < (split ? 2 : 1); ++band) {
        int32_t top = 0, height = 0;
        Band(band, top, height);
        PaneClip clip(picture);
        if (!clip.narrow(Rect{v.left, top, v.right, top + height})) continue;
        const double half = height * 0.5;
        const int32_t mid = TruncClamped(top + half);
        // Without columns (no room for them) the band shows its zero line.
        if (pairs == nullptr) {
            picture.drawHLine(v.left, mid, width, waveformColour);
            continue;
        }
        const ColumnPair* column = pairs + static_cast<size_t>(band) * static_cast<size_t>(width);
        // Rows grow downwards, so a positive sample is subtracted from the middle: 0.5 with a half
        // height of 100 and gain 2 lies 100 pixels above it.
        const auto row = [&](float value) {
            return ClampPixel(mid - int64_t{TruncClamped(static_cast<double>(value) * half * gain)});
        };
        for (int32_t i = 0; i < width; ++i) {
            if (Empty(column[i])) continue;
            const int32_t x = v.left + i;
            const int32_t top_i = row(column[i].maximum), bottom_i = row(column[i].minimum);
            // A column with no usable neighbour on its left has nothing to join to, so it is drawn
            // as a plain vertical line.
            const bool first = i == 0 || Empty(column[i - 1]);
            if (first || i == width - 1) picture.drawVLine(x, top_i, bottom_i - top_i + 1, waveformColour);
            if (first) continue;
            const int32_t topBefore = row(column[i - 1].maximum), bottomBefore = row(column[i - 1].minimum);
            // Joins each column to the one before by lines from edge to opposite edge. Rows 40 to
            // 60 followed by 50 to 70 overlap and get both lines, 40 to 70 and 60 to 50. If the
            // new column lies wholly above, at 10 to 20, only the second line is drawn, 60 to 10.
            // At least one test holds, so the trace has no breaks.
            if (bottom_i >= topBefore) picture.drawLine(x - 1, topBefore, x, bottom_i, waveformColour);
            if (top_i <= bottomBefore) picture.drawLine(x - 1, bottomBefore, x, top_i, waveformColour);
        }
    }
}

void WaveLoopControl::RulerStep(int32_t width, double framesPerPixel, double rate, double& stepOut,
                                int32_t& pixelsOut) {
    stepOut = 0.0;
    pixelsOut = 0;
    const double span = width * framesPerPixel / rate;
    if (!(span > 0.0) || !std::isfinite(span) || !(framesPerPixel > 0.0)) return;
    // Picks a step that is a power of 3 near the visible time span. For 600 pixels at 661.5 frames
    // per pixel and 44100 frames per second, the span is 9 s, n is 2 and the step is 3^0.5, about
    // 1.73 s or 115 pixels.
    const double n = std::trunc(std::log(span) / std::log(3.0) + 0.5);
    stepOut = std::pow(3.0, n - 1.5);
    pixelsOut = TruncClamped(rate * stepOut / framesPerPixel + 0.5);
}

// Picks the unit from the time and the decimals from the step. 0.25 s reads "250.0ms"; 75.5 s
// reads "1m15.5s" at a step of 0.19 and "1m15s" at 1.73, where the seconds are truncated.
std::string WaveLoopControl::RulerLabel(double t, double step) {
    char text[64];
    if (t < 0.5) {
        std::snprintf(text, sizeof text, "%.1fms", t * 1000.0);
    } else if (t < 60.0) {
        std::snprintf(text, sizeof text, step <= 0.005 ? "%.3fs" : step <= 0.05 ? "%.2fs" : "%.1fs", t);
    } else {
        const int32_t m = TruncClamped(t / 60.0);
        const double seconds = t - 60.0 * m;
        if (step <= 0.05)
            std::snprintf(text, sizeof text, "%dm%.2fs", m, seconds);
        else if (step <= 0.5)
            std::snprintf(text, sizeof text, "%dm%.1fs", m, seconds);
        else
            std::snprintf(text, sizeof text, "%dm%ds", m, TruncClamped(seconds));
    }
    return text;
}

void WaveLoopControl::DrawText(QX::UIA::Picture& picture, int32_t x, int32_t y, int32_t width, int32_t height,
                               const std::string& text) {
    if (mFont.get() != nullptr) mFont.get()->drawText(picture, x, y, 0, 0, width, height, text, false);
}

void WaveLoopControl::DrawTimeRuler(QX::UIA::Picture& picture, float framesPerPixel, int32_t firstFrame) {
    const Rect& v = getViewport();
    PaneClip clip(picture);
    if (!clip.narrow(Rect{v.left, v.top, v.right, v.top + mRulerHeight})) return;
    const int32_t w = v.right - v.left;
    picture.fillArea(v.left, v.top, w, mRulerHeight - 2, rulerBackgroundColour);
    picture.drawHLine(v.left, v.top, w, rulerLineColour);
    // The ruler counts seconds at the sample's own rate.
    const int32_t rate = mEntry != nullptr ? mEntry->GetSampleRate() : 0;
    const double framesPerSecond = rate > 0 ? rate : kDefaultRate;
    double step = 0.0;
    int32_t pixels = 0;
    RulerStep(w, framesPerPixel, framesPerSecond, step, pixels);
    // A step of no pixels would divide by zero below and keep the loop from advancing.
    if (pixels < 1) return;
    const double r = 1.0 / framesPerPixel;
    const int64_t total = TruncClamped(GetNumFrames() * r + 0.5);
    // The pixel of time zero, which lies left of the view once it is scrolled. It is kept in 64
    // bits, as are the tick positions added to it.
    const int64_t x0 = int64_t{v.left} - TruncClamped(firstFrame * r);
    // The first step whose tick span reaches into the view.
    const int64_t firstStep = std::max<int64_t>((v.left - x0) / pixels - 1, 0);
    const int32_t labelWidth =
        mFont.get() != nullptr ? std::max(mFont.get()->getTextWidth("0m00.00s"), 1) : 1;
    const int32_t labelHeight = mFont.get() != nullptr ? std::max(mFont.get()->getHeight(), 1) : 1;
    for (int64_t k = firstStep; k * pixels < total; ++k) {
        const int64_t x = x0 + k * pixels;
        if (x >= v.right) break;
        if (x + pixels < v.left) continue;
        const auto xi = static_cast<int32_t>(x);
        picture.drawVLine(xi, v.top, mRulerHeight - 4, rulerLineColour);
        const std::string label = RulerLabel(static_cast<double>(k) * step, step);
        const int32_t width = mFont.get() != nullptr ? mFont.get()->getTextWidth(label) : labelWidth;
        DrawText(picture, xi + 2, v.top + 1, width, labelHeight, label);
        // Ten small ticks divide each step, with a longer one at the half.
        for (int32_t m = 0; m < 10; ++m)
            picture.drawVLine(TruncClamped(static_cast<double>(x) + m * pixels * 0.1), v.top, m == 5 ? 6 : 3,
                              rulerLineColour);
    }
}

void WaveLoopControl::DrawSampleRangeMarkers(QX::UIA::Picture& picture) {
    const Rect& v = getViewport();
    const int32_t tw = v.top + mRulerHeight;
    PaneClip clip(picture);
    if (!clip.narrow(Rect{v.left, tw, v.right, v.bottom})) return;
    const double r = 1.0 / FramesPerPixel();
    const int32_t xs =
        ClampPixel(int64_t{v.left} + getScrollX() + TruncClamped(mEntry->GetSampleStart() * r));
    const int32_t xe = ClampPixel(int64_t{v.left} + getScrollX() + TruncClamped(mEntry->GetSampleEnd() * r));
    const int32_t height = v.bottom - tw;
    picture.drawVLine(xs, tw, height, sampleStartColour);
    picture.drawVLine(xe, tw, height, sampleEndColour);
    // The start flag hangs right of its line at the top and the end flag left of its line at the
    // bottom, so the two stay apart even on a short range. HitTest repeats their 10 by 10 pixel
    // areas, so a change of size or place has to be made in both.
    picture.fillArea(xs + 1, tw, 7, 10, sampleStartColour);
    picture.drawVLine(xs + 8, tw + 1, 8, sampleStartColour);
    picture.drawVLine(xs + 9, tw + 2, 6, sampleStartColour);
    DrawText(picture, xs + 1, tw, 9, 9, "s");
    picture.fillArea(xe - 7, v.bottom - 10, 7, 10, sampleEndColour);
    picture.drawVLine(xe - 8, v.bottom - 9, 8, sampleEndColour);
    picture.drawVLine(xe - 9, v.bottom - 8, 6, sampleEndColour);
    DrawText(picture, xe - 7, v.bottom - 10, 9, 9, "e");
}

void WaveLoopControl::DrawLoopRegion(QX::UIA::Picture& picture) {
    if (mLoopEditable == 0) return;
    const Rect& v = getViewport();
    const int32_t tw = v.top + mRulerHeight;
    PaneClip clip(picture);
    if (!clip.narrow(Rect{v.left, tw, v.right, v.bottom})) return;
    const double s = FramesPerPixel();
    const int64_t x1 = int64_t{v.left} + getScrollX() + TruncClamped(mEntry->GetLoopStart() / s);
    const int64_t x2 = int64_t{v.left} + getScrollX() + TruncClamped(mEntry->GetLoopEnd() / s);
    // Reversed loop points draw nothing, while equal ones still draw a line one pixel wide,
    // although GetLoopRect then offers nothing to grab.
    if (x2 < x1) return;
    picture.fillArea(ClampPixel(x1), tw, ClampPixel(std::max<int64_t>(x2 - x1, 1)), v.bottom - tw,
                     loopColour);
}

void WaveLoopControl::Paint(QX::UIA::Picture& picture) {
    const Rect& rect = getRect();
    PaneClip clip(picture);
    if (!clip.narrow(rect)) return;
    picture.fillArea(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                     getPaneBackgroundColour());
    if (mEntry == nullptr) return;
    if (!HasAudio()) {
        picture.drawLine(rect.left, rect.top, rect.right - 1, rect.bottom - 1, 0xffff0000u);
        return;
    }
    ScrollablePaneControl::drawContent(picture);
    WaveViewState& view = mEntry->GetWaveView();
    const double s = FramesPerPixel();
    const int32_t w = ViewWidth();
    // The frame in the middle of the view becomes the zoom anchor, except during a ZoomBy gesture,
    // when rounded or limited scroll positions would make it drift.
    if (mZooming == 0) mAnchorFrame = TruncClamped((w / 2 - static_cast<double>(getScrollX())) * s);
    // Keeps the scroll position as a frame number, so that it still holds after a zoom change and
    // FitView can restore it. ComputeWaveform and the ruler below read it, so it must be set
    // first.
    view.firstVisibleFrame = TruncClamped(-static_cast<double>(getScrollX()) * s);
    const bool split = mEntry->GetAudioData()->GetAudioBuf()->GetNumChannels() == 2;
    // One buffer for the width, kept from paint to paint; when none can be had the bands show
    // their zero lines.
    const size_t needed = static_cast<size_t>(w) * 2;
    if (mColumns.size() != needed) {
        try {
            mColumns.assign(needed, ColumnPair{0.0f, 0.0f});
        } catch (const std::bad_alloc&) {
            mColumns.clear();
            mColumns.shrink_to_fit();
        }
    }
    // Null when the allocation failed or the view has no width; DrawWaveform then draws only zero
    // lines.
    ColumnPair* pairs = mColumns.size() == needed && w > 0 ? mColumns.data() : nullptr;
    if (pairs != nullptr) {
        // Cleared on each paint because ComputeWaveform can return without writing, which would
        // leave the previous picture's columns.
        std::fill(mColumns.begin(), mColumns.end(), ColumnPair{0.0f, 0.0f});
        ComputeWaveform(pairs, *mEntry);
    }
    int32_t contentWidth = 0, contentHeight = 0;
    GetContentSize(contentWidth, contentHeight);
    const Rect& v = getViewport();
    // The range follows the present layout: a view 200 high over content 1400 high gives -1200.
    // AmplitudePosition and GetGain depend on it, so it is set before they are called.
    mVerticalRange = std::min(v.bottom - v.top - contentHeight, 0);
    view.amplitudeZoom = AmplitudePosition();
    const float gain = GetGain();
    DrawAmplitudeLines(picture, gain);
    DrawTimeRuler(picture, static_cast<float>(s), view.firstVisibleFrame);
    DrawWaveform(picture, pairs, gain, w, split);
    DrawSampleRangeMarkers(picture);
    DrawLoopRegion(picture);
}

// ---- editing ----

int32_t WaveLoopControl::HitTest(int32_t x, int32_t y) const {
    const Rect& v = getViewport();
    if (v.right <= v.left || v.bottom <= v.top) return kNoDrag;
    if (x < v.left || x >= v.right || y < v.top || y >= v.bottom) return kNoDrag;
    if (mEntry == nullptr) return kNoDrag;
    const double s = FramesPerPixel();
    const int32_t tw = v.top + mRulerHeight;
    const int64_t xs = int64_t{v.left} + getScrollX() + TruncClamped(mEntry->GetSampleStart() / s);
    const int64_t xe = int64_t{v.left} + getScrollX() + TruncClamped(mEntry->GetSampleEnd() / s);
    if (xs <= x && x < xs + 10 && tw <= y && y < tw + 10) return kDragSampleStart;
    if (xe - 10 <= x && x < xe && v.bottom - 10 <= y && y < v.bottom) return kDragSampleEnd;
    const Rect r = GetLoopRect();
    if (r.right - r.left <= 0) return kNoDrag;
    // The handles sit 2 pixels inside the loop's edges. For a loop from 100 to 200, x = 99 to 101
    // takes the start, 102 to 197 the whole loop and 198 to 201 the end.
    const int32_t a = r.left + 2;
    int32_t b = r.right - 2;
    if (b <= a) b = a;
    if (mLoopEditable == 0) return kNoDrag;
    if (a < b && a <= x && x < b && r.top <= y && y < r.bottom) return kDragWholeLoop;
    // Tested before the start, so on a loop too narrow for separate handles, where a and b
    // coincide, the end is what gets dragged.
    if (std::abs(b - x) < 4) return kDragLoopEnd;
    if (std::abs(a - x) < 4) return kDragLoopStart;
    return kNoDrag;
}

void WaveLoopControl::Notify(int32_t code, int32_t eventCode, void* event) {
    NotificationRecord record{eventCode, event, -1, 8};
    notifyListeners(code, &record, false);
}

void WaveLoopControl::ShowCursor(Cursor cursor) {
    mCursorShown = cursor;
    // Without an installed source the control's cursor is left as it is.
    if (gCursorSource != nullptr) setCursor(gCursorSource(cursor));
}

// Starts a drag if something lies under the pointer. The values stored here are the base for every
// later move, so rounding does not build up and a drag held at a limit follows the pointer again
// when it comes back.
bool WaveLoopControl::BeginDrag(int32_t x, int32_t y, bool, bool, int32_t, void*) {
    if (mEntry == nullptr) return true;
    mDragMode = static_cast<int16_t>(HitTest(x, y));
    if (mDragMode == kNoDrag) return true;
    grabMouse();
    mLoopStartAtGrab = mEntry->GetLoopStart();
    mLoopEndAtGrab = mEntry->GetLoopEnd();
    mSampleStartAtGrab = mEntry->GetSampleStart();
    mSampleEndAtGrab = mEntry->GetSampleEnd();
    mDragOriginX = x;
    return true;
}

bool WaveLoopControl::OnRightButtonDown(int32_t x, int32_t y, bool shift, bool ctrl, int32_t eventCode,
                                        void* event) {
    if (mLoopEditable == 0 || mEntry == nullptr) return true;
    if (HitTest(x, y) != kNoDrag) return BeginDrag(x, y, shift, ctrl, eventCode, event);
    // A new loop from the frame under the pointer; moving the pointer drags its end.
    const Rect& v = getViewport();
    mDragOriginX = x;
    grabMouse();
    // The reverse of the drawing formula: x = 300 in a view starting at 0, scrolled to -200, at
    // 100 frames per pixel gives frame 50000.
    const int32_t f = TruncClamped(FramesPerPixel() * (static_cast<double>(x) - v.left - getScrollX()));
    // Both grabbed points equal the new frame, so the end drag that follows measures its distance
    // and minimum span from there.
    mLoopStartAtGrab = mLoopEndAtGrab = f;
    mSampleStartAtGrab = mEntry->GetSampleStart();
    mSampleEndAtGrab = mEntry->GetSampleEnd();
    SetLoopPoints(*mEntry, f, f);
    if (mEntry->GetPlaybackOption() == 0) mEntry->SetPlaybackOption(1);
    mDragMode = kDragLoopEnd;
    invalidate(0);
    return true;
}

// Scrolls by as many pixels as the pointer is outside the view's left or right edge. A pointer
// above or below the view causes only a redraw.
void WaveLoopControl::AutoScroll(int32_t x, int32_t y) {
    const Rect& v = getViewport();
    if (x >= v.left && x < v.right && y >= v.top && y < v.bottom) return;
    const int32_t before = getScrollX();
    int64_t wanted = before;
    if (x < v.left)
        wanted += v.left - x;
    else if (x >= v.right)
        wanted += v.right - x;
    scrollTo(ClampPixel(wanted), getScrollY());
    // The origin moves with the content, by the distance really scrolled. After a scroll of 20
    // pixels to later frames it lies 20 further left, so the drag covers 20 pixels more; at the
    // end of the scroll range nothing is added.
    mDragOriginX = ClampPixel(int64_t{mDragOriginX} + getScrollX() - before);
    invalidate(0);
}

bool WaveLoopControl::OnMouseMove(int32_t x, int32_t y, bool, bool, int32_t eventCode, void* event) {
    // Without a drag the move only picks the cursor, and the result tells whether the pointer is
    // over something that can be dragged.
    if (mDragMode == kNoDrag) {
        const int32_t zone = HitTest(x, y);
        ShowCursor(zone == kNoDrag ? kArrowCursor : zone == kDragWholeLoop ? kHandCursor : kResizeCursor);
        return zone != kNoDrag;
    }
    AutoScroll(x, y);
    // Must follow AutoScroll, which may shift the origin. A pointer 12 pixels right of it at 100
    // frames per pixel means 1200 frames.
    const double moved = FramesPerPixel() * (static_cast<double>(x) - mDragOriginX);
    const int64_t frames = GetNumFrames();
    const int64_t s0 = mLoopStartAtGrab, e0 = mLoopEndAtGrab, q0 = mSampleStartAtGrab, z0 = mSampleEndAtGrab;
    switch (mDragMode) {
    case kDragLoopEnd: {
        int64_t e = TruncClamped(static_cast<double>(e0) + moved);
        if (e - s0 < kMinimumSpan) e = s0 + kMinimumSpan;
        // Applied after the minimum span, so the sample's end wins when the loop starts closer to
        // it than that span.
        if (e > frames) e = frames;
        SetLoopPoints(*mEntry, mEntry->GetLoopStart(), ClampFrame(e));
        invalidate(0);
        Notify(kNotifyLoopEndChanged, eventCode, event);
        break;
    }
    case kDragLoopStart: {
        int64_t b = TruncClamped(std::max(static_cast<double>(s0) + moved, 0.0));
        // The start cannot pass the end: it stops the minimum span before it, or at frame 0 if the
        // end lies nearer to the beginning than that.
        if (e0 - b < kMinimumSpan) b = std::max<int64_t>(e0 - kMinimumSpan, 0);
        SetLoopPoints(*mEntry, ClampFrame(b), mEntry->GetLoopEnd());
        invalidate(0);
        Notify(kNotifyLoopStartChanged, eventCode, event);
        break;
    }
    case kDragWholeLoop: {
        const int64_t length = int64_t{mEntry->GetLoopEnd()} - mEntry->GetLoopStart();
        int64_t b = TruncClamped(std::max(static_cast<double>(s0) + moved, 0.0));
        // The length is kept and the position gives way: a loop of 3000 frames pushed to 8000 in a
        // sample of 10000 is set to 7000 to 10000.
        if (b + length > frames) b = std::max<int64_t>(frames - length, 0);
        SetLoopPoints(*mEntry, ClampFrame(b), ClampFrame(b + length));
        invalidate(0);
        Notify(kNotifyLoopMoved, eventCode, event);
        break;
    }
    case kDragSampleStart: {
        int64_t b = TruncClamped(std::max(static_cast<double>(q0) + moved, 0.0));
        if (z0 - b < kMinimumSpan) b = std::max<int64_t>(z0 - kMinimumSpan, 0);
        // The sample range is written and reported only when the frame really changes, unlike the
        // loop drags above, which notify on each move.
        if (b != mEntry->GetSampleStart()) {
            SetSampleRange(*mEntry, ClampFrame(b), mEntry->GetSampleEnd());
            invalidate(0);
            Notify(kNotifySampleStartChanged, eventCode, event);
        }
        break;
    }
    case kDragSampleEnd: {
        int64_t e = TruncClamped(static_cast<double>(z0) + moved);
        if (e - q0 < kMinimumSpan) e = q0 + kMinimumSpan;
        // As with the loop's end, the frame count is the last limit and outranks the minimum span.
        if (e > frames) e = frames;
        if (e != mEntry->GetSampleEnd()) {
            SetSampleRange(*mEntry, mEntry->GetSampleStart(), ClampFrame(e));
            invalidate(0);
            Notify(kNotifySampleEndChanged, eventCode, event);
        }
        break;
    }
    default:
        break;
    }
    return true;
}

bool WaveLoopControl::EndDrag(int32_t, int32_t, bool, bool, int32_t eventCode, void* event) {
    if (mDragMode == kNoDrag) return true;
    if (hasMouseGrab()) releaseMouseGrab();
    // Cleared before the notification, so a listener that answers with a forced SetEntry gets a
    // refit instead of the plain redraw used during a drag.
    mDragMode = kNoDrag;
    Notify(kNotifyDragEnded, eventCode, event);
    return true;
}

bool WaveLoopControl::OnDoubleClick(int32_t x, int32_t y, bool, bool, int32_t eventCode, void* event) {
    const Rect& v = getViewport();
    // The ruler is left out: a double click there is not reported and returns false.
    if (x < v.left || x >= v.right || y < v.top + mRulerHeight || y >= v.bottom) return false;
    Notify(kNotifyDoubleClick, eventCode, event);
    return true;
}

bool WaveLoopControl::HandleEvent(int code, void* record) {
    using namespace QX::UIA;
    if (code == QX::KGL::kEventGrabCancelled) {
        ScrollablePaneControl::handleEvent(code, record);
        // A lost grab ends the drag as a button release does, and listeners get the same
        // notification. The values reached so far stay in the entry.
        if (mDragMode != kNoDrag) {
            mDragMode = kNoDrag;
            Notify(kNotifyDragEnded, code, record);
        }
        return true;
    }
    // While a drag of the loop or a flag runs, the pointer may pass over the bars: the drag keeps it.
    const bool ownDrag = mDragMode != kNoDrag && (code == kEventMouseMove || code == kEventMouseButton);
    // The base class sees events first, so its bars work, except for the mouse events of a running
    // drag. Whatever it consumes goes no further.
    if (!ownDrag && ScrollablePaneControl::handleEvent(code, record) != 0) return true;
    if (!HasAudio() || record == nullptr) return false;
    if (code == kEventMouseMove) {
        const auto* e = static_cast<const MouseMoveEvent*>(record);
        return OnMouseMove(e->x, e->y, (e->modifiers & wave_loop_control::kShiftBit) != 0,
                           (e->modifiers & wave_loop_control::kCtrlBit) != 0, code, record);
    }
    if (code != kEventMouseButton) return false;
    const auto* e = static_cast<const MouseButtonEvent*>(record);
    const bool shift = (e->modifiers & wave_loop_control::kShiftBit) != 0,
               ctrl = (e->modifiers & wave_loop_control::kCtrlBit) != 0;
    if (e->button == 1) {
        if (e->action == 1) return BeginDrag(e->x, e->y, shift, ctrl, code, record);
        if (e->action == 3) return OnDoubleClick(e->x, e->y, shift, ctrl, code, record);
        if (e->action == 2) return EndDrag(e->x, e->y, shift, ctrl, code, record);
    } else if (e->button == 2) {
        if (e->action == 1) return OnRightButtonDown(e->x, e->y, shift, ctrl, code, record);
        // Either button's release ends the drag, since the right button can start one too.
        if (e->action == 2) return EndDrag(e->x, e->y, shift, ctrl, code, record);
    }
    return false;
}
