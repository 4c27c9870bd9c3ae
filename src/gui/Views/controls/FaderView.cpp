/*
 * Shows a module's position as a knob frame or a sliding thumb and turns vertical or horizontal
 * drags into new positions. LayoutGraphic chooses the pictures and sets mTravel, the number of
 * offsets the thumb or knob can take; the value refresh and the drawing both scale the module's
 * position to that travel. A drag goes the other way: OnLeftDown stores an anchor, OnMouseMove
 * derives a position from it and sends it to the module, and the drawing then reads the position
 * back. Layout therefore has to come before any offset is worked out.
 */
#include "FaderView.h"

#include "Common/Region_GP.h"
#include "CtrlViewData.h"
#include "DocumentAccess.h"
#include "FloatToInt.h"
#include "IDrawContext.h"
#include "PanelPicture.h"
#include "SharedBmp.h"
#include "TSModul.h"

#include <algorithm>
#include <cmath>

namespace {

// The groove's proportions by size (big, medium, small): side strips, slot, gap to the scale, tick
// length, thumb thickness along the travel.
struct GrooveSize {
    int32_t c, g, m, o, d;
};
constexpr GrooveSize kGroove[3] = {{2, 3, 6, 3, 13}, {1, 3, 5, 2, 11}, {1, 2, 4, 2, 9}};

// The fader's graphic rectangle across the travel and the label centre, by orientation and size.
struct FaderPlace {
    int32_t start, end, centre;
};
// These columns have to agree with kGroove, from which DrawVertical works out the widths. For the
// big size the groove ends at 2 + 2 * 2 + 3 + 5 = 14 and the ticks run from 14 + 6 = 20 to 23,
// which is the end given here.
constexpr FaderPlace kVerticalPlace[3] = {{2, 23, 8}, {3, 20, 8}, {0, 15, 4}};
// The end is one past the groove's last row: for the big size the top is 3 + 6 - 1 = 8, the bottom
// 8 + 12 = 20, and the end 21.
constexpr FaderPlace kHorizontalPlace[3] = {{0, 21, 14}, {0, 17, 11}, {0, 15, 9}};

// The scale's seven ticks.
constexpr int32_t kTicks = 7;

// Each table entry serves two neighbouring size classes, and the clamp keeps an unexpected class
// from indexing outside the three entries.
int32_t SizeIndex(int32_t sizeClass) {
    return std::clamp(sizeClass / 2, 0, 2);
}

} // namespace

FaderView::FaderView(int32_t panel, TessornKGLControlContainer* parent, FaderViewData& data)
    : TessornKGLControl<CtrlView>(data.mpModule), mpData(&data) {
    (void)panel;
    (void)parent;
    // Knobs and faders take anchor 4 in their form, as the panel's display controls do.
    GetControl().setAnchor(kAnchor);
}

FaderView::~FaderView() = default;

CtrlViewData* FaderView::GetCtrlViewData() const {
    return mpData;
}

bool FaderView::IsKnob() const {
    return (GetDataFlags() & CtrlViewData::kStyleMask) == 0;
}

// Both conditions are needed: a knob whose record has the horizontal bit set still follows
// vertical drags.
bool FaderView::DragsHorizontally() const {
    const int32_t flags = GetDataFlags();
    return (flags & CtrlViewData::kStyleMask) == kStyleFader && (flags & kHorizontal) != 0;
}

// At least 1, because RefreshState divides by it.
int32_t FaderView::Resolution() const {
    return GetModule() != nullptr ? std::max(GetModule()->GetMouseResolution(), 1) : 1;
}

int32_t FaderView::ReadPosition() const {
    return GetModule() != nullptr ? GetModule()->GetDisplayValue() : 0;
}

bool FaderView::HasCapture() const {
    return mCaptured;
}

// --- Layout ---

void FaderView::OnValueChanged() {
    // The next layout fetches the knob picture in the current panel colours.
    mpKnob = nullptr;
    // The base call comes first because RefreshState and the step length below both depend on
    // mTravel, which a layout may change.
    CtrlView::OnValueChanged();
    RefreshState();
    TSModul* module = GetModule();
    if (module == nullptr || !HasValueSource(*module)) return;
    const double range = std::fabs(static_cast<double>(module->GetRangeMax()) - module->GetRangeMin());
    const double step = module->GetStepSize();
    // The length of one value step on the travel: a range of 0 to 10 with step 1 on a travel of
    // 101 gives 100 * 1 / 10 = 10 pixels. A range of 0 makes this infinite or not a number, which
    // the finite check below catches.
    const double pixels = (mTravel - 1) * step / range;
    // Equal range ends or a step of 0 give no usable step: the drawing then does not snap.
    mPixelsPerStep = std::isfinite(pixels) && pixels > 0.0 ? static_cast<float>(pixels) : 0.0f;
}

// Gives the unsnapped offset: position 64 of 127 on a travel of 101 is 64 * 100 / 127 = 50. The
// product is formed in 64 bits because a long travel times a large resolution can exceed 32. Draw
// later replaces the offset with the snapped one.
void FaderView::RefreshState() {
    mPosition = ReadPosition();
    const int32_t n = Resolution();
    const int64_t offset = static_cast<int64_t>(std::clamp(mPosition, 0, n)) * (mTravel - 1) / n;
    mThumbOffset = static_cast<int32_t>(offset);
}

void FaderView::LayoutGraphic() {
    const int32_t flags = GetDataFlags();
    const int32_t size = SizeIndex(GetSizeClass());
    if (IsKnob()) {
        mSideLabel = false;
        mpThumb.reset();
        TSModul* module = GetModule();
        const void* client = module != nullptr && OwningInstrument(*module) != nullptr
                                 ? static_cast<const void*>(OwningInstrument(*module))
                                 : static_cast<const void*>(module);
        mpKnob =
            TBmpManager::GetTintedPicture(kKnobPictures[size], client, Colour(PanelBack), Colour(Indicator));
        // For a knob the travel is the frame count, so an offset from 0 to 127 serves directly as
        // the frame number in Draw.
        mTravel = kKnobFrames;
        int32_t w = 0;
        int32_t h = 0;
        if (mpKnob != nullptr) {
            mpKnob->setTransparent(true);
            mpKnob->setFrameCount(kKnobFrames);
            w = mpKnob->getFrameWidth();
            h = mpKnob->getFrameHeight();
        }
        // Centres the frame in a width that is a multiple of 8. If a 33 pixel frame is rounded up
        // to 36, the next line makes it 40, and the left margin becomes (40 - 33 + 1) / 2 = 4.
        // Without a picture the graphic area has no width.
        int32_t wide = RoundUp4(w);
        if (wide % 8 != 0) wide += 4;
        int32_t left = (wide - w + 1) / 2;
        if (GetSizeClass() == kSizeMedium && (flags & CtrlViewData::kNoValue) == 0) left += 4;
        mCentreLine = left + w / 2;
        mGraphicArea = TArea(left, 0, left + w, h);
        return;
    }
    const bool horizontal = (flags & kHorizontal) != 0;
    mSideLabel = horizontal;
    if (mpThumb == nullptr) mpThumb = std::make_unique<IBmp>();
    // Loaded again at every layout, since the size or the orientation may have changed, while the
    // IBmp object itself is kept and owned by the view.
    mpThumb->LoadResource(horizontal ? kHorizontalThumbs[size] : kVerticalThumbs[size]);
    mpThumb->setTransparent(true);
    // The lower bound of 1 keeps mTravel - 1 from going negative in the scaling code, whatever
    // length the record holds.
    mTravel = std::clamp(mpData->mDefaultWidth, 1, kMaxTravel);
    // The thumb's top or left edge moves over mTravel pixels, so the graphic needs the thumb's own
    // length on top of that.
    const int32_t along = mTravel + (horizontal ? mpThumb->getFrameWidth() : mpThumb->getFrameHeight());
    const FaderPlace& place = horizontal ? kHorizontalPlace[size] : kVerticalPlace[size];
    mGraphicArea = horizontal ? TArea(0, 0, along, place.end) : TArea(place.start, 0, place.end, along);
    mCentreLine = place.centre;
}

// --- Drawing ---

int32_t FaderView::SnappedOffset(int32_t p, int32_t n, int32_t travel, float pixelsPerStep) {
    const int32_t last = std::max(travel - 1, 0);
    if (n < 1) n = 1;
    // The top position skips the snapping. With 100 as the last offset and steps of 7 pixels, the
    // last whole step is at 98, so the thumb would otherwise stop 2 pixels short of the end.
    if (p >= n) return last;
    if (p <= 0) return 0;
    const double exact = static_cast<double>(last) * p / n;
    double offset = std::trunc(exact);
    // Whole steps only when a step is a usable number of pixels; the count of steps stays a double,
    // so that a tiny step does not overflow an integer.
    if (std::isfinite(pixelsPerStep) && pixelsPerStep > 0.0f) {
        const double pps = pixelsPerStep;
        // The inner trunc counts whole steps and the added 0.5 rounds to the nearest pixel.
        // Position 64 of 127 on a travel of 101 is 50.39 pixels; with steps of 7 that is 7 whole
        // steps, so the offset becomes 49.
        const double snapped = std::trunc(std::trunc(exact / pps) * pps + 0.5);
        if (std::isfinite(snapped)) offset = snapped;
    }
    return TruncToInt(std::clamp(offset, 0.0, static_cast<double>(last)));
}

void FaderView::Draw(IDrawContext& context, const TArea& update) {
    DrawLabel(context, update);
    mPosition = ReadPosition();
    if ((GetDataFlags() & CtrlViewData::kNoGraphic) == 0 && mGraphicArea.Intersects(update)) {
        // Worked out again at every draw, so the picture follows the module even when no value
        // notification came before it.
        mThumbOffset = SnappedOffset(mPosition, Resolution(), mTravel, mPixelsPerStep);
        if (IsKnob()) {
            if (mpKnob != nullptr) context.DrawBitmap(mpKnob, mGraphicArea.TopLeft(), mThumbOffset, nullptr);
        } else if ((GetDataFlags() & kHorizontal) != 0) {
            DrawHorizontal(context);
        } else {
            DrawVertical(context);
        }
    }
    if (GetModule() != nullptr) DrawValueBox(context, update, GetModule()->GetControlValue());
}

void FaderView::DrawVertical(IDrawContext& context) {
    const GrooveSize& s = kGroove[SizeIndex(GetSizeClass())];
    const int32_t x0 = mGraphicArea.left;
    const int32_t y0 = mGraphicArea.top;
    const int32_t y1 = mGraphicArea.bottom;
    const int32_t t = mThumbOffset;
    // The offset counts upwards from the bottom while y grows downwards: offset 0 puts the thumb
    // at y0 + mTravel - 1 and the highest offset puts it at y0.
    const int32_t thumbTop = y0 + mTravel - 1 - t;
    const int32_t r = x0 + 2 * s.c + s.g + 5;
    // Seven ticks have six gaps. Whole division drops the remainder, so a travel of 128 gives gaps
    // of 21 and the last tick lies 126 pixels below the first, not 127.
    const int32_t spacing = (mTravel - 1) / 6;
    for (int32_t i = 0; i < kTicks; ++i) {
        const int32_t y = y0 + s.m + i * spacing;
        context.MoveTo(r + s.m, y);
        context.LineTo(r + s.m + s.o, y, Colour(PanelDeep));
    }
    const uint32_t& shadow = Colour(PanelShadow);
    const uint32_t& light = Colour(PanelLight);
    context.MoveTo(r - 1, y0);
    context.LineTo(x0, y0, shadow);
    context.LineTo(x0, y1 - 2, shadow);
    context.MoveTo(x0 + s.c + 1, y1 - 3);
    context.LineTo(x0 + s.c + 1, y0, shadow);
    context.FillRect(TArea(x0 + 1, y0 + 1, x0 + s.c + 1, y1 - 2), Colour(PanelShade));
    context.MoveTo(x0 + 1, y1 - 2);
    context.LineTo(r, y1 - 2, light);
    context.LineTo(r, y0, light);
    context.MoveTo(r - s.c - 1, y0 + 1);
    context.LineTo(r - s.c - 1, y1 - 2, light);
    context.FillRect(TArea(r - s.c, y0 + 1, r, y1 - 2), Colour(PanelShade));
    // The empty part of the slot above the thumb. Nearer the top there is no room for it: at
    // offset mTravel - 2 the thumb starts at y0 + 1, above the fill's first row at y0 + 2.
    if (t < mTravel - 2) {
        const uint32_t& grey = Colour(DeepGrey);
        context.MoveTo(r - s.c - 2, thumbTop - 1);
        context.LineTo(r - s.c - 2, y0 + 1, grey);
        context.LineTo(x0 + s.c + 2, y0 + 1, grey);
        context.LineTo(x0 + s.c + 2, thumbTop, grey);
        context.FillRect(TArea(x0 + s.c + 3, y0 + 2, r - s.c - 2, thumbTop), Colour(FieldShade));
    }
    // The filled part below the thumb starts s.d pixels under the thumb's top, so that constant
    // has to suit the height of the thumb picture.
    if (t > 1) {
        const uint32_t& edge = Colour(IndicatorShadow);
        context.MoveTo(x0 + s.c + 2, thumbTop + s.d);
        context.LineTo(x0 + s.c + 2, y1 - 3, edge);
        context.LineTo(r - s.c - 2, y1 - 3, edge);
        context.LineTo(r - s.c - 2, thumbTop + s.d - 1, edge);
        context.FillRect(TArea(x0 + s.c + 3, thumbTop + s.d, r - s.c - 2, y1 - 3), Colour(Indicator));
    }
    // Drawn last so that it covers the ends of the slot lines, which run up to its edges.
    if (mpThumb != nullptr) context.DrawBitmap(mpThumb.get(), TPoint(x0, thumbTop), 0, nullptr);
}

void FaderView::DrawHorizontal(IDrawContext& context) {
    const int32_t size = SizeIndex(GetSizeClass());
    const GrooveSize& s = kGroove[size];
    const int32_t p = size == 0 ? 0 : 1;
    const int32_t x0 = mGraphicArea.left;
    const int32_t x1 = mGraphicArea.right;
    const int32_t y0 = mGraphicArea.top;
    const int32_t t = mThumbOffset;
    const int32_t left = x0 + p;
    const int32_t right = x1 + p - 2;
    const int32_t top = y0 + s.o + s.m - 1;
    const int32_t bottom = top + 2 * s.c + s.g + 5;
    // Counted back from the right end, which lies mTravel plus the thumb's width from x0. Here a
    // larger offset moves the thumb right, so the filled part is on its left and the empty part on
    // its right.
    const int32_t thumbLeft = x1 + p + t - mTravel - s.d;
    const int32_t spacing = (mTravel - 1) / 6;
    for (int32_t i = 0; i < kTicks; ++i) {
        const int32_t x = x0 + p + s.m + i * spacing;
        context.MoveTo(x, 0);
        context.LineTo(x, s.o, Colour(PanelDeep));
    }
    const uint32_t& shadow = Colour(PanelShadow);
    const uint32_t& light = Colour(PanelLight);
    context.MoveTo(right - 1, top);
    context.LineTo(left, top, shadow);
    context.LineTo(left, bottom, shadow);
    context.MoveTo(left + 1, top + s.c + 1);
    context.LineTo(right, top + s.c + 1, shadow);
    context.FillRect(TArea(left + 1, top + 1, right, top + s.c + 1), Colour(PanelShade));
    context.MoveTo(left + 1, bottom);
    context.LineTo(right, bottom, light);
    context.LineTo(right, top, light);
    context.MoveTo(right, bottom - s.c - 1);
    context.LineTo(left, bottom - s.c - 1, light);
    context.FillRect(TArea(left + 1, bottom - s.c, right, bottom), Colour(PanelShade));
    if (t < mTravel - 2) {
        const uint32_t& grey = Colour(DeepGrey);
        context.MoveTo(thumbLeft + s.d, top + s.c + 2);
        context.LineTo(right - 1, top + s.c + 2, grey);
        context.LineTo(right - 1, bottom - s.c - 2, grey);
        context.LineTo(thumbLeft + s.d - 1, bottom - s.c - 2, grey);
        context.FillRect(TArea(thumbLeft + s.d, top + s.c + 3, right - 1, bottom - s.c - 2),
                         Colour(FieldShade));
    }
    if (t > 1) {
        const uint32_t& edge = Colour(IndicatorShadow);
        context.MoveTo(thumbLeft, top + s.c + 2);
        context.LineTo(left + 1, top + s.c + 2, edge);
        context.LineTo(left + 1, bottom - s.c - 2, edge);
        context.LineTo(thumbLeft, bottom - s.c - 2, edge);
        context.FillRect(TArea(left + 2, top + s.c + 3, thumbLeft, bottom - s.c - 2), Colour(Indicator));
    }
    if (mpThumb != nullptr) context.DrawBitmap(mpThumb.get(), TPoint(thumbLeft, s.o), 0, nullptr);
}

// --- Mouse ---

int32_t FaderView::OnLeftDown(QX::UIA::MouseButtonEvent& event) {
    const int32_t common = CtrlView::OnLeftDown(event);
    if (!IsLocked() || !HitTest(kHitSelect, TPoint(event.x, event.y), true)) return common;
    grabMouse();
    mCaptured = true;
    const int32_t position = ReadPosition();
    // The anchor ties the position at the press to the mouse, so the value does not jump when the
    // drag begins. A vertical press at y = 200 with position 50 stores 250; moving up to y = 190
    // then gives 250 - 190 = 60. One pixel is one position, whatever the drawn travel.
    mDragAnchor = DragsHorizontally() ? position - event.x : position + event.y;
    return 1;
}

int32_t FaderView::OnMouseMove(QX::UIA::MouseMoveEvent& event) {
    const int32_t common = CtrlView::OnMouseMove(event);
    if (common != 0) return common;
    if (!HasCapture()) return 0;
    // Widened to 64 bits before adding, so an extreme coordinate cannot overflow ahead of the
    // clamp.
    const int64_t wanted = DragsHorizontally() ? static_cast<int64_t>(event.x) + mDragAnchor
                                               : static_cast<int64_t>(mDragAnchor) - event.y;
    // Only the result is clamped, not the anchor. A mouse dragged 20 pixels past the end has to
    // come back those 20 pixels before the value moves again.
    const int32_t position = static_cast<int32_t>(std::clamp<int64_t>(wanted, 0, Resolution()));
    // Skipping an unchanged position keeps sideways movement, or movement beyond the ends, from
    // sending the same step repeatedly.
    if (position != mPosition && GetModule() != nullptr) GetModule()->SetControlStep(position, true, false);
    return 1;
}

int32_t FaderView::OnLeftUp(QX::UIA::MouseButtonEvent& event) {
    const int32_t common = CtrlView::OnLeftUp(event);
    // Ends the drag whether or not the panel is still locked, so unlocking it halfway does not
    // leave the mouse grabbed. The flag is cleared first, so a focus event raised by the release
    // finds nothing left to do.
    if (mCaptured) {
        mCaptured = false;
        releaseMouseGrab();
    }
    return IsLocked() ? 1 : common;
}

int32_t FaderView::OnFocusLost() {
    CtrlView::OnFocusLost();
    if (mCaptured) {
        mCaptured = false;
        releaseMouseGrab();
    }
    return 1;
}

// --- The form-library control ---

bool FaderView::isTransparent() const {
    const int32_t flags = GetDataFlags();
    const bool opaque = (flags & CtrlViewData::kNoLabel) != 0 && (flags & CtrlViewData::kNoGraphic) != 0 &&
                        (flags & CtrlViewData::kNoValue) == 0;
    return !opaque;
}

bool FaderView::getOpaqueRegion(QX::GP::Region& out) const {
    if ((GetDataFlags() & CtrlViewData::kNoValue) != 0) return false;
    TArea area = mValueArea;
    // The value area is relative to the view, so it is moved by the control's own corner. An area
    // at 5 in a control at 40 is reported at 45.
    area.Offset(TPoint(getRect().left, getRect().top));
    out.clear();
    if (area.IsEmpty())
        out.setRect(QX::GP::Region::Rect{});
    else
        out.setRect(QX::GP::Region::Rect{area.left, area.top, area.right, area.bottom});
    return true;
}
