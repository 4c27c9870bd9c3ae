/*
 * Shows a module's two control values as a field with a cross-hair and a value line, and turns
 * mouse and key input back into control steps. The layout methods place both areas, then
 * OnValueChanged sizes the offscreen field to match and derives the value-to-pixel mapping that
 * the drawing methods share. Each timer tick clears or repaints the field, reads inputs and
 * cursor, adds the queued plot points and asks for a repaint only if something changed. Draw then
 * copies the finished field to the panel. Tick-number marks tell the tick and Draw whether a pass
 * has already run, and a busy count keeps plotted points out during a rebuild.
 */
#include "XYView.h"

#include "ColourCells.h"
#include "DocumentAccess.h"
#include "FloatToInt.h"
#include "Form_KGL.h"
#include "IDrawContext.h"
#include "TEnsemble.h"
#include "TSModul.h"
#include "UndoManager.h"
#include "ViewParamsCommands.h"
#include "ViewParams.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// Key codes of the form library.
constexpr int32_t kKeyUp = 129;
constexpr int32_t kKeyDown = 130;
constexpr int32_t kKeyLeft = 131;
constexpr int32_t kKeyRight = 132;
constexpr int32_t kKeyPageUp = 24;
constexpr int32_t kKeyPageDown = 25;
constexpr int32_t kShift = 0x10000000;

// Pixel coordinates are kept far inside 32 bits, so that sums and differences of two of them never
// overflow; a value that is no number lands far outside every picture.
constexpr int32_t kFarOut = 1 << 24;

// The test is negated on purpose: comparisons with NaN are false, so NaN takes the early return
// too. Only values inside the limits reach the integer conversion.
int32_t PixelOf(double v) {
    if (!(v > -kFarOut && v < kFarOut)) return -kFarOut;
    return TruncToInt(v);
}

// The lower bound wins if the bounds cross: Limit(5, 0, -1) gives 0. Callers that pass an extent
// minus one therefore still get 0 for an empty extent.
int32_t Limit(int32_t v, int32_t lo, int32_t hi) {
    return std::max(lo, std::min(v, hi));
}

} // namespace

XYView::XYView(int32_t panel, TessornKGLControlContainer* parent, XYViewData& data)
    : TessornKGLControl<CtrlView>(data.mpModule), mpData(&data) {
    (void)panel;
    (void)parent;
    mStyle = kStyleNoCentre;
    mSmallGraphicDrop = 0;
    // One pixel used as a memory between ticks, not as a picture: OnTimer compares it with the
    // background colour to decide whether another redraw is due.
    mScratch.create(1, 1);
    mScratch.fill(0xff000000u);
    // The slot names this view's share of the queued points. It is passed to TakePlotPoints on
    // every tick and given back in the destructor, so the data object must outlive the view.
    mPlotSlot = mpData->AttachPlotView();
    setAnchor(4);
}

XYView::~XYView() {
    mpData->DetachPlotView(mPlotSlot);
}

CtrlViewData* XYView::GetCtrlViewData() const {
    return mpData;
}

TXYViewParams* XYView::Params() const {
    return mpData->mpModule != nullptr ? mpData->Params() : nullptr;
}

// Without a record the type counts as 0, which is not a plot type, so callers need no null check
// of their own.
bool XYView::IsPlotType() const {
    const TXYViewParams* params = Params();
    const int32_t type = params != nullptr ? params->GetObjectType() : 0;
    return type >= 8 && type <= 10;
}

float XYView::Normalised(bool second) const {
    const TSModul* module = GetModule();
    return module != nullptr ? NormalisedControlValue(*module, second) : 0.0f;
}

// --- Layout ---

void XYView::LayoutGraphic() {
    // Both areas start 2 pixels in from the left and top; ComputeBounds adds the matching 4 pixels
    // to width and height.
    const TPoint size = mpData->GetCtrlSize();
    const int32_t w = Limit(size.x, 0, kFarOut);
    const int32_t h = Limit(size.y, 0, kFarOut);
    mGraphicArea = TArea(2, 2, w + 2, h + 2);
}

// Must follow LayoutGraphic in the same layout pass: it shifts the graphic area relative to where
// that left it, so a second call alone would push the field down again. At normal size the line
// covers rows 2 to 12 and the field starts at 2 + 12 = 14, one row below it. At small size with a
// field, the line covers rows 4 to 11 and the field starts at 13.
void XYView::LayoutValue() {
    const bool small = GetSizeClass() == kSizeSmall;
    const int32_t t = small ? 8 : 11;
    const int32_t a = small && !mGraphicArea.IsEmpty() ? 2 : 0;
    const TPoint size = mpData->GetCtrlSize();
    mValueArea = TArea(2, a + 2, Limit(size.x, 0, kFarOut) + 2, a + t + 2);
    if (!mGraphicArea.IsEmpty()) mGraphicArea.OffsetY(a + t + 1);
}

// Wraps both areas with a 2 pixel margin: a 100 pixel wide control spans 2 to 102 and gets bounds
// from 0 to 104. Two empty areas give empty bounds.
void XYView::ComputeBounds() {
    const TArea all = mGraphicArea | mValueArea;
    const int32_t s = GetSizeClass() == kSizeSmall ? 2 : 0;
    mBounds = all.IsEmpty() ? TArea() : TArea(0, s, all.Width() + 4, s + all.Height() + 4);
}

void XYView::OnValueChanged() {
    // While the count is above zero PlotArgbPoint drops its points, so none is written into a
    // field that is being resized or with a mapping that no longer fits. A count rather than a
    // flag lets calls nest.
    ++mBusy;
    CtrlView::OnValueChanged();
    TXYViewParams* params = Params();
    if (params != nullptr) params->UpdateColours();
    const int32_t w = std::max(mGraphicArea.Width(), 0);
    const int32_t h = std::max(mGraphicArea.Height(), 0);
    // Highest pixel index per axis, -1 for an empty field; the cursor and mouse code guard against
    // that value.
    mWidth1 = w - 1;
    mHeight1 = h - 1;
    // No cursor inside the field has this position, so the next comparison sees a moved cursor and
    // the cross-hair is drawn into the freshly filled field.
    mDrawnCursor = TPoint(-1, -1);
    mMarkColour = params != nullptr ? params->GetOpaqueMarkColour() : 0xff000000u;
    // The picture is created anew only on a change of size. If that fails it is cleared, so
    // HasField turns false and the drawing methods do nothing.
    if (mField.getWidth() != w || mField.getHeight() != h) {
        if (!mField.create(w, h)) mField.clear();
    }
    if (HasField()) mField.fill((params != nullptr ? params->GetBackgroundColour() : 0u) | 0xff000000u);
    // Must come after the field has its new size, since the scales are computed from the picture's
    // width and height.
    UpdateMapping();
    --mBusy;
}

void XYView::UpdateMapping() {
    const TSModul* module = GetModule();
    if (module == nullptr) return;
    mXRange = static_cast<double>(module->GetRangeMax()) - module->GetRangeMin();
    mYRange = static_cast<double>(module->GetRangeMax2()) - module->GetRangeMin2();
    const double w = mField.getWidth();
    const double h = mField.getHeight();
    // A zero or non-finite range gives scale 0 instead of a division by zero; finite values then
    // all map to the field's left or top edge.
    mXScale = mXRange != 0.0 && std::isfinite(mXRange) ? static_cast<float>(w / mXRange) : 0.0f;
    mYScale = mYRange != 0.0 && std::isfinite(mYRange) ? static_cast<float>(h / mYRange) : 0.0f;
    mXOffset = module->GetRangeMin();
    mYOffset = module->GetRangeMax2();
}

// --- The timer ---

void XYView::attach(QX::KGL::Form* form) {
    TessornKGLControl<CtrlView>::attach(form);
    // The flag pairs each subscription with one unsubscription: attaching again without a detach
    // does not subscribe a second time, and a detach without a subscription removes nothing.
    if (form != nullptr && !mTimerJoined) {
        subscribeTimer(0, 0);
        mTimerJoined = true;
    }
}

void XYView::detach() {
    if (mTimerJoined) unsubscribeTimer(0);
    mTimerJoined = false;
    TessornKGLControl<CtrlView>::detach();
}

int XYView::handleEvent(int code, void* record) {
    if (code == QX::UIA::kEventTimer) OnTimer();
    return TessornKGLControl<CtrlView>::handleEvent(code, record);
}

// Maps the normalised values onto pixel indices 0 to extent - 1, with Y flipped so that larger
// values sit higher. On 100 rows a Y of 0.25 gives 0.75 * 99 = 74.25, so row 74. An empty field
// keeps the cursor at 0.
void XYView::ReadCursor() {
    const TSModul* module = GetModule();
    if (module == nullptr) return;
    mXPosition = module->GetDisplayValue();
    mYPosition = module->GetDisplayValue2();
    mCursor.x = TruncToInt(static_cast<double>(std::max(mWidth1, 0)) * Normalised(false));
    mCursor.y = TruncToInt((1.0 - Normalised(true)) * std::max(mHeight1, 0));
}

// Only ever sets the flag to true, so the caller must start it at false. The values are kept per
// input and voice for RedrawPicture, which draws from these copies and not from the module.
void XYView::ReadInputs(bool& changed) {
    const TSModul* module = GetModule();
    if (module == nullptr) return;
    const int32_t voices = VoiceCountOf(*module);
    // A new voice count resizes all four lists together, which keeps their indices in step, and
    // counts as a change even if every value is 0.
    if (voices != mVoices) {
        mVoices = voices;
        for (std::vector<float>& values : mInputs)
            values.assign(static_cast<size_t>(voices), 0.0f);
        changed = true;
    }
    for (int32_t k = 0; k < 4; ++k) {
        std::vector<float>& values = mInputs[k];
        for (int32_t v = 0; v < voices; ++v) {
            const float value = module->GetInputValue(v, k);
            float& kept = values[static_cast<size_t>(v)];
            // A NaN input counts as unchanged once kept, so that it does not redraw every tick.
            if (value != kept && !(std::isnan(value) && std::isnan(kept))) {
                kept = value;
                changed = true;
            }
        }
    }
}

bool XYView::OnTimer() {
    TXYViewParams* params = Params();
    if (params == nullptr || GetModule() == nullptr) return false;
    // A pass is due unless its mark already holds the current tick number. Clearing goes first, as
    // the fill would otherwise cover the cross-hair that RedrawPicture draws. The number advances
    // afterwards, so a redraw further down counts for the new tick and neither Draw nor the start
    // of the next tick repeats it.
    if (mTick != mClearGeneration) ClearTrace();
    if (mTick != mRedrawGeneration) RedrawPicture();
    ++mTick;

    bool changed = false;
    bool objects = false;
    // Plot types repaint on every tick, even with no new points, because the trace was just
    // cleared or faded.
    if (IsPlotType()) {
        changed = true;
        objects = true;
    } else if (params->IsAnyInputConnected()) {
        bool read = false;
        ReadInputs(read);
        objects = objects || read;
        changed = read;
    }
    ReadCursor();
    bool cursorMoved = false;
    // Has to be tested before RedrawPicture below, which copies mCursor into mDrawnCursor and so
    // would hide the movement.
    if (params->GetCursorType() != 0 && mCursor != mDrawnCursor) {
        cursorMoved = true;
        changed = true;
    }
    const uint32_t background = params->GetBackgroundColour();
    // Alpha is left out of the comparison. A difference means either that the background colour
    // changed or that the previous tick left its mark here; storing the background settles both,
    // so without further changes the tick after this one finds nothing to do.
    if (((mScratch.getPixel(0, 0) ^ background) & 0x00ffffffu) != 0) {
        mScratch.setPixel(0, 0, background | 0xff000000u);
        changed = true;
    }
    if (changed) RedrawPicture();
    // The points queued since the last tick, drawn over the cleared trace and the redrawn picture.
    if (mpData->TakePlotPoints(mPlotSlot, *this) > 0) {
        objects = true;
        changed = true;
    }
    if (!changed) return false;
    if ((objects || cursorMoved) && params->GetFade() > 0) {
        // A colour unlike the background, so that the next tick redraws once more (the fade goes on).
        uint32_t mark = 0xff000000u;
        // Each channel takes the larger distance from the background of the mark colour and the
        // cross-hair. On a black background the white cross-hair alone gives 0xff per channel, so
        // the mark is 0xffffff.
        for (int shift = 0; shift <= 16; shift += 8) {
            const int32_t b = static_cast<int32_t>((background >> shift) & 0xffu);
            const int32_t m = std::abs(static_cast<int32_t>((mMarkColour >> shift) & 0xffu) - b);
            const int32_t c = std::abs(static_cast<int32_t>((kCrossHairColour >> shift) & 0xffu) - b);
            mark |= static_cast<uint32_t>(std::max(m, c)) << shift;
        }
        mScratch.setPixel(0, 0, mark);
    }
    // A repaint only: a relayout would fill the field anew.
    GetControl().invalidate(0);
    return true;
}

// --- The field picture ---

void XYView::PaintBackground() {
    const TXYViewParams* params = Params();
    if (params == nullptr || !HasField()) return;
    const int32_t w = mField.getWidth();
    const int32_t h = mField.getHeight();
    if (IBmp* picture = params->GetSecondPicture(); picture != nullptr && picture->getWidth() > 0)
        mField.drawPicture(QX::UIA::Picture::Rect{0, 0, w, h}, *picture, 0, nullptr);
    else
        mField.fillArea(0, 0, w, h, params->GetBackgroundColour());
}

void XYView::DrawCrossHair() {
    const TXYViewParams* params = Params();
    if (params == nullptr || params->GetCursorType() == 0) return;
    const int32_t armX = Limit(params->GetCursorArmX(), 0, kFarOut);
    const int32_t armY = Limit(params->GetCursorArmY(), 0, kFarOut);
    // Each arm reaches the same distance to both sides of the cursor pixel: a length of 3 draws 7
    // pixels, a length of 0 just the cursor itself. The limit above keeps 2 * arm + 1 within 32
    // bits.
    mField.fillArea(mCursor.x - armX, mCursor.y, 2 * armX + 1, 1, kCrossHairColour);
    mField.fillArea(mCursor.x, mCursor.y - armY, 1, 2 * armY + 1, kCrossHairColour);
}

void XYView::RedrawPicture() {
    // Marked before the early return, so a view without a field does not count as due again in the
    // same tick.
    mRedrawGeneration = mTick;
    TXYViewParams* params = Params();
    TSModul* module = GetModule();
    if (params == nullptr || module == nullptr || !HasField()) return;
    const bool connected = params->IsAnyInputConnected();
    // With inputs wired, background, objects and cross-hair are painted in that order, so the
    // cross-hair stays on top. Before the first ReadInputs the voice count is 0 and no object is
    // drawn.
    if (connected && !IsPlotType()) {
        PaintBackground();
        const int32_t voices = std::min<int32_t>(mVoices, static_cast<int32_t>(mInputs[3].size()));
        for (int32_t v = 0; v < voices; ++v) {
            const auto i = static_cast<size_t>(v);
            DrawObject(mInputs[0][i], mInputs[1][i], mInputs[2][i], mInputs[3][i]);
        }
    }
    if (params->GetFade() > 0 || mCursor != mDrawnCursor || connected) {
        // Wired inputs need no fill here: either the branch above has painted the background, or
        // the type is a plot type whose trace ClearTrace handles. A second fill would fade that
        // trace twice in one tick.
        if (!connected) PaintBackground();
        DrawCrossHair();
    }
    mDrawnCursor = mCursor;
}

void XYView::ClearTrace() {
    mClearGeneration = mTick;
    TXYViewParams* params = Params();
    if (params == nullptr || !IsPlotType()) return;
    // Taken anew on each clear, so PlotPoint follows a changed mark colour from the next tick on.
    mMarkColour = params->GetOpaqueMarkColour();
    // A negative fade skips the fill, so plotted points pile up until something else paints the
    // background.
    if (params->GetFade() >= 0 && HasField())
        mField.fillArea(0, 0, mField.getWidth(), mField.getHeight(), params->GetBackgroundColour());
}

void XYView::WritePixel(int32_t x, int32_t y, uint32_t colour) {
    const int32_t w = mField.getWidth();
    // The direct store below does no clipping of its own, so this test is what keeps it inside the
    // pixel buffer. Values that PixelOf sent far out end here too.
    if (x < 0 || y < 0 || x >= w || y >= mField.getHeight()) return;
    // Opaque colours are stored as they are, the others by the picture's fill rule.
    if ((colour >> 24) == 0xffu)
        mField.getPixels()[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = colour;
    else
        mField.fillArea(x, y, 1, 1, colour);
}

void XYView::DrawObject(float i1, float i2, float i3, float i4) {
    const TXYViewParams* params = Params();
    if (params == nullptr || !HasField()) return;
    const uint32_t c = params->GetMarkColour();
    // The added 0.5 rounds to the nearest pixel where PlotPixel truncates: at scale 20 and offset
    // 0 the value 2.49 gives 49.8, which is column 50 here and 49 for a plotted point.
    const int32_t x1 = PixelOf((static_cast<double>(i1) - mXOffset) * mXScale + 0.5);
    const int32_t y1 = PixelOf((static_cast<double>(mYOffset) - i2) * mYScale + 0.5);
    const int32_t x2 = PixelOf((static_cast<double>(i3) - mXOffset) * mXScale + 0.5);
    const int32_t y2 = PixelOf((static_cast<double>(mYOffset) - i4) * mYScale + 0.5);
    const int32_t left = std::min(x1, x2);
    const int32_t top = std::min(y1, y2);
    // The far end is not included: ends at columns 10 and 14 give a width of 4, columns 10 to 13.
    // Equal ends give 0, which the box types skip.
    const int32_t width = std::abs(x2 - x1);
    const int32_t height = std::abs(y2 - y1);
    const int32_t w = mField.getWidth();
    const int32_t h = mField.getHeight();
    switch (params->GetObjectType()) {
    case 0:
        WritePixel(x1, y1, c);
        break;
    case 1:
        WritePixel(x1, y1, c);
        WritePixel(x2, y2, c);
        break;
    case 2:
        mField.fillArea(left, top, width, height, c);
        break;
    case 3: {
        // A raised box: filled, light top row and left column, dark bottom row and right column.
        if (width <= 0 || height <= 0) break;
        mField.fillArea(left, top, width, height, c);
        // Light edges go first and dark ones last, so the dark colour wins in the top right and
        // bottom left corners.
        mField.fillArea(left, top, width, 1, params->GetLightMarkColour());
        mField.fillArea(left, top, 1, height, params->GetLightMarkColour());
        mField.fillArea(left, top + height - 1, width, 1, params->GetDarkMarkColour());
        mField.fillArea(left + width - 1, top, 1, height, params->GetDarkMarkColour());
        break;
    }
    case 4:
        if (width <= 0 || height <= 0) break;
        mField.fillArea(left, top, width, 1, c);
        // The four edges never overlap, so a translucent colour is applied once per pixel. A box 3
        // rows high gets its top and bottom rows and one side pixel left and right in the row
        // between.
        if (height > 1) mField.fillArea(left, top + height - 1, width, 1, c);
        if (height > 2) {
            mField.fillArea(left, top + 1, 1, height - 2, c);
            if (width > 1) mField.fillArea(left + width - 1, top + 1, 1, height - 2, c);
        }
        break;
    // Draws the cross of the second point, then falls through so that the first point's cross lies
    // over it.
    case 6:
        mField.fillArea(x2, 0, 1, h, c);
        mField.fillArea(0, y2, w, 1, c);
        [[fallthrough]];
    case 5:
        mField.fillArea(x1, 0, 1, h, c);
        mField.fillArea(0, y1, w, 1, c);
        break;
    case 7: {
        // Both ends within the rectangle they span, clipped to the picture.
        const int32_t loX = Limit(left, 0, w - 1);
        const int32_t hiX = Limit(left + width, 0, w - 1);
        const int32_t loY = Limit(top, 0, h - 1);
        const int32_t hiY = Limit(top + height, 0, h - 1);
        const int32_t ax = Limit(x1, loX, hiX);
        const int32_t ay = Limit(y1, loY, hiY);
        const int32_t dx = Limit(x2, loX, hiX) - ax;
        const int32_t dy = Limit(y2, loY, hiY) - ay;
        // One step per pixel along the longer axis leaves no gaps. The clamping above also bounds
        // the loop, as a far-out end would otherwise cost millions of steps.
        const int32_t steps = std::max(std::abs(dx), std::abs(dy));
        // Both ends share a pixel; the loop would divide by zero.
        if (steps == 0) {
            WritePixel(ax, ay, c);
            break;
        }
        // From (0, 0) to (4, 2) there are 4 steps through (0, 0), (1, 0), (2, 1), (3, 1) and (4,
        // 2). The products are formed in 64 bits because an offset times a step count can exceed
        // 32.
        for (int32_t i = 0; i <= steps; ++i) {
            const auto x = static_cast<int32_t>(ax + static_cast<int64_t>(dx) * i / steps);
            const auto y = static_cast<int32_t>(ay + static_cast<int64_t>(dy) * i / steps);
            WritePixel(x, y, c);
        }
        break;
    }
    case 11:
        if (const IBmp* picture = params->GetPicture(); picture != nullptr && picture->getWidth() > 0)
            mField.copyArea(x1, y1, picture->getWidth(), picture->getHeight(), *picture, 0, 0);
        break;
    default:
        // 8 to 10 are plotted from the ring.
        break;
    }
}

TPoint XYView::PlotPixel(float x, float y) const {
    return TPoint(PixelOf((static_cast<double>(x) - mXOffset) * mXScale),
                  PixelOf((static_cast<double>(mYOffset) - y) * mYScale));
}

void XYView::PlotPoint(float x, float y) {
    PlotArgbPoint(x, y, mMarkColour | 0xff000000u);
}

void XYView::PlotRgbPoint(float x, float y, uint32_t colour) {
    PlotArgbPoint(x, y, colour | 0xff000000u);
}

void XYView::PlotArgbPoint(float x, float y, uint32_t colour) {
    // The one gate for all three plot methods, since the other two pass through here after forcing
    // full alpha. Points given with their own alpha are blended by WritePixel.
    if (mBusy > 0 || !HasField()) return;
    const TPoint p = PlotPixel(x, y);
    WritePixel(p.x, p.y, colour);
}

// --- Mouse and keys ---

void XYView::ForgetMouse() {
    mLastA = -1;
    mLastB = -1;
}

// Absolute mode sets the values from the pixel itself; incremental mode adds the distance dragged
// to the values held at the press. An incremental press therefore only stores its origin and
// leaves the controls alone.
void XYView::SetFromMouse(int32_t a, int32_t b, MousePhase phase) {
    TSModul* module = GetModule();
    const TXYViewParams* params = Params();
    if (module == nullptr || params == nullptr) return;
    const bool incremental = params->GetIncremental() != 0;
    if (incremental && phase == kMouseDown) {
        mStartA = a;
        mStartB = b;
        mStartX = Normalised(false);
        mStartY = Normalised(true);
    } else {
        // One axis: the pixel along it, the field's extent - 1, the origin of an incremental drag.
        auto position = [&](int32_t pixel, int32_t extent1, int32_t start, float startValue,
                            int32_t resolution) {
            double p = 0.0;
            if (!incremental) {
                p = extent1 > 0 ? static_cast<double>(pixel) / extent1 : 0.0;
            } else {
                // One pixel of drag moves the control by one step, whatever the field's size. With
                // a resolution of 100, a start value of 0.4 and a drag of 10 pixels, p is 0.5 and
                // the step 50.
                const int32_t n = resolution != 0 ? resolution : extent1;
                p = n != 0 ? static_cast<double>(pixel - start) / n + startValue : startValue;
            }
            // A grabbed mouse can leave the field, so the position may fall outside 0 to 1 before
            // this.
            p = std::clamp(p, 0.0, 1.0);
            return TruncToInt(0.5 + p * resolution);
        };
        // Each axis is sent only when its own pixel changed, so a purely horizontal drag does not
        // touch Y.
        if (a != mLastA) {
            mLastA = a;
            const int32_t resolution = module->GetMouseResolution();
            module->SetControlStep(position(a, mWidth1, mStartA, mStartX, resolution), true, false);
        }
        if (b != mLastB) {
            mLastB = b;
            const int32_t resolution = module->GetMouseResolution2();
            module->SetControlStep2(position(b, mHeight1, mStartB, mStartY, resolution));
        }
    }
    // Sent after the steps above, so the control values are already set when the mouse output
    // changes.
    if (phase == kMouseDown) module->SetOutputAndSend(kMouseOutput, kMouseOutput, 1.0f);
    if (phase == kMouseUp) module->SetOutputAndSend(kMouseOutput, kMouseOutput, 0.0f);
}

int32_t XYView::OnLeftDown(QX::UIA::MouseButtonEvent& event) {
    const int32_t common = CtrlView::OnLeftDown(event);
    // The base class sees the event first; the field reacts only on a locked panel and inside its
    // own area.
    if (!IsLocked() || !mGraphicArea.Contains(TPoint(event.x, event.y))) return common;
    grabMouse();
    mCaptured = true;
    // The area's bottom is exclusive, hence the - 1: with the field on rows 14 to 113, y = 113
    // gives b = 0 and y = 14 gives 99, which equals mHeight1.
    SetFromMouse(event.x - mGraphicArea.left, mGraphicArea.bottom - event.y - 1, kMouseDown);
    return 1;
}

int32_t XYView::OnMouseMove(QX::UIA::MouseMoveEvent& event) {
    const int32_t common = CtrlView::OnMouseMove(event);
    if (common != 0) return common;
    if (!mCaptured || !IsLocked()) return 0;
    SetFromMouse(event.x - mGraphicArea.left, mGraphicArea.bottom - event.y - 1, kMouseDrag);
    return 1;
}

int32_t XYView::OnLeftUp(QX::UIA::MouseButtonEvent& event) {
    const int32_t common = CtrlView::OnLeftUp(event);
    const bool held = mCaptured;
    if (held) {
        // Cleared before the grab is released, so a focus loss that follows finds no press left to
        // end. The copy in held still decides the rest of this method.
        mCaptured = false;
        releaseMouseGrab();
        if (IsLocked())
            SetFromMouse(event.x - mGraphicArea.left, mGraphicArea.bottom - event.y - 1, kMouseUp);
    }
    ForgetMouse();
    return held && IsLocked() ? 1 : common;
}

int32_t XYView::OnFocusLost() {
    CtrlView::OnFocusLost();
    // Only a press that did not see its release leaves the mouse output at 1.
    if (mCaptured) {
        mCaptured = false;
        releaseMouseGrab();
        if (TSModul* module = GetModule()) module->SetOutputAndSend(kMouseOutput, kMouseOutput, 0.0f);
    }
    ForgetMouse();
    return 1;
}

int32_t XYView::OnKeyDown(QX::UIA::KeyEvent& event) {
    TSModul* module = GetModule();
    if (module == nullptr || !IsModuleSelected(*module) || !IsLocked()) return CtrlView::OnKeyDown(event);
    // The low 16 bits hold the key code and shift is a separate flag bit, so both are taken apart
    // before the switch.
    const int32_t key = event.keyValue & 0xffff;
    const bool shift = (event.keyValue & kShift) != 0;
    int32_t dx = 0;
    int32_t dy = 0;
    switch (key) {
    case kKeyUp:
        dy = 1;
        break;
    case kKeyDown:
        dy = -1;
        break;
    case kKeyLeft:
        dx = -1;
        break;
    case kKeyRight:
        dx = 1;
        break;
    // Page keys move ten steps along Y, or along X with shift held.
    case kKeyPageUp:
        (shift ? dx : dy) = 10;
        break;
    case kKeyPageDown:
        (shift ? dx : dy) = -10;
        break;
    default:
        return 0;
    }
    if (dx != 0) module->SetControlStep(SteppedControlPosition(*module, dx), true, false);
    if (dy != 0) module->SetControlStep2(SteppedControlPosition2(*module, dy));
    return 0;
}

// --- Menu ---

void XYView::AddOwnMenuLines(std::vector<MenuLine>& lines) {
    static constexpr const char* kTypes[kMenuObjectTypes] = {
        "Pixel", "2 Pixels", "Bar", "Shadowed Bar", "Rectangle", "Cross", "2 Crosses", "Line", "Scope"};
    lines.push_back({nullptr, -1});
    for (int32_t type = 0; type < kMenuObjectTypes; ++type)
        lines.push_back({kTypes[type], kCmdObjectType + type});
    lines.push_back({nullptr, -1});
    lines.push_back({"Incremental", kCmdIncremental});
}

bool XYView::HandleCommand(int32_t id, int32_t phase, int32_t* value) {
    const bool ours =
        (id >= kCmdObjectType && id < kCmdObjectType + kMenuObjectTypes) || id == kCmdIncremental;
    TSModul* module = GetModule();
    const TXYViewParams* params = Params();
    if (!ours || module == nullptr || params == nullptr) return CtrlView::HandleCommand(id, phase, value);
    int32_t scratch = 0;
    // Callers may pass no result pointer; the local stands in so that the phases below can write
    // without a check.
    if (value == nullptr) value = &scratch;
    *value = 0;
    const bool incremental = id == kCmdIncremental;
    switch (phase) {
    // Phase 1 answers 1 for each of these commands, phase 2 tells whether the entry matches the
    // current setting, and phase 0 carries it out.
    case 1:
        *value = 1;
        break;
    case 2:
        *value = incremental ? (params->GetIncremental() != 0 ? 1 : 0)
                             : (params->GetObjectType() == id - kCmdObjectType ? 1 : 0);
        break;
    case 0: {
        // Changes go through the ensemble's undo manager, so without an ensemble nothing happens.
        // Incremental toggles; picking the type already set is skipped and leaves no empty undo
        // step.
        TEnsemble* ensemble = EnsembleOf(*module);
        if (ensemble == nullptr) break;
        if (incremental)
            ensemble->GetUndoManager().Execute(
                std::make_unique<XYIncrementalCmd>(module, params->GetIncremental() == 0));
        else if (params->GetObjectType() != id - kCmdObjectType)
            ensemble->GetUndoManager().Execute(
                std::make_unique<SetXYObjectTypeCmd>(module, id - kCmdObjectType));
        break;
    }
    default:
        break;
    }
    return true;
}

// --- Drawing ---

void XYView::UpdateValueTexts() {
    const TXYViewParams* params = Params();
    const TSModul* module = GetModule();
    if (params == nullptr || module == nullptr) return;
    auto text = [](const TStr& label, float value) {
        TStr number;
        number.SetNumber(value, 5, false);
        TStr out = label;
        // An empty label leaves the bare number, without a leading colon.
        if (!label.IsEmpty()) out += ": ";
        out += number;
        return out;
    };
    mXText = text(params->GetXLabel(), module->GetControlValue());
    mYText = text(params->GetYLabel(), module->GetModuleValue2());
}

// Draws a closed line d pixels outside the area. Right and bottom are exclusive, hence the extra -
// 1: for columns 2 to 101 (right = 102) and d = 1 the line runs from column 1 to 102.
void XYView::DrawOutline(IDrawContext& context, const TArea& rect, int32_t d) {
    const uint32_t& black = SharedColourCell(kColourBlack);
    context.MoveTo(rect.left - d, rect.top - d);
    context.LineTo(rect.right + d - 1, rect.top - d, black);
    context.LineTo(rect.right + d - 1, rect.bottom + d - 1, black);
    context.LineTo(rect.left - d, rect.bottom + d - 1, black);
    context.LineTo(rect.left - d, rect.top - d, black);
}

void XYView::DrawValueLine(IDrawContext& context) {
    const TXYViewParams* params = Params();
    if (params == nullptr || mValueArea.IsEmpty()) return;
    static const uint32_t kFill = kValueLineColour;
    const TArea& line = mValueArea;
    context.FillRect(line, kFill);
    const int32_t style = params->GetFrameStyle();
    if (style == 1 || style == 3) DrawOutline(context, line, 1);
    if (style == 2) {
        context.MoveTo(line.left, line.bottom);
        context.LineTo(line.right, line.bottom, Colour(PanelShadow));
    }
    const int32_t font = GetSizeClass() == kSizeSmall ? kFontLabelSmall : kFontLabel;
    const uint32_t* noFill = &SharedColourCell(kColourNoFill);
    // Each text is bounded by its own half, so a long X text does not run into Y: a line from 2 to
    // 102 splits at 52.
    const int32_t middle = (line.left + line.right) / 2;
    context.DrawText(TPoint(line.left + 2, line.top), TArea(line.left, line.top, middle, line.bottom),
                     PanelFont(font), noFill, mXText);
    context.DrawText(TPoint(middle + 2, line.top), TArea(middle, line.top, line.right, line.bottom),
                     PanelFont(font), noFill, mYText);
}

void XYView::Draw(IDrawContext& context, const TArea& update) {
    // Must precede DrawValueLine, which prints the stored texts.
    UpdateValueTexts();
    DrawLabel(context, update);
    const int32_t flags = GetDataFlags();
    if ((flags & CtrlViewData::kNoValue) == 0) DrawValueLine(context);
    // Catches up if no redraw has happened under the current tick number, so the bitmap copied
    // below is not stale; the mark then spares the next tick the same work.
    if (mTick != mRedrawGeneration) RedrawPicture();
    if ((flags & CtrlViewData::kNoGraphic) == 0 && HasField() && mGraphicArea.Intersects(update))
        context.DrawBitmap(&mField, mGraphicArea.TopLeft(), 0, nullptr);
    // The trace is cleared by the next timer tick, just before the points queued since this one
    // are drawn: a drawing between two ticks shows the points of the last one.
    const TXYViewParams* params = Params();
    const TArea all = mGraphicArea | mValueArea;
    if (params == nullptr || all.IsEmpty()) return;
    const int32_t style = params->GetFrameStyle();
    // Style 1 is the outline, 2 the sunken frame, and 3 both, with a distance of 1 passed to the
    // frame to allow for the outline.
    if (style == 1 || style == 3) DrawOutline(context, all, 1);
    if (style == 2 || style == 3) DrawSunkenFrame(context, all, style == 3 ? 1 : 0);
}
