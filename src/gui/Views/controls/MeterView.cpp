/*
 * Turns a module's current reading into a number of lit segments and paints them. OnValueChanged
 * prepares what the other methods rely on: the segment count, the picture's area, one threshold
 * per segment and one colour set per segment. Update then compares each new reading with the
 * thresholds and asks for a redraw, and Draw paints from the stored state. The two are linked
 * through mDrawnLit, which Draw sets to the count it painted and Update compares with the new one.
 */
#include "MeterView.h"

#include "Common/Region_GP.h"
#include "CtrlViewData.h"
#include "DocumentAccess.h"
#include "FloatToInt.h"
#include "Form_KGL.h"
#include "IDrawContext.h"
#include "LampView.h"
#include "ModuleTypeId.h"
#include "TSModul.h"
#include "ViewGeometry.h"

#include <algorithm>

namespace {

// Scales each colour channel to three quarters, rounding down, and forces full opacity: 0xff
// becomes 191 (0xbf) and 0x3c becomes 45 (0x2d).
uint32_t Dimmed(uint32_t colour) {
    uint32_t out = 0xff000000u;
    for (int shift : {0, 8, 16}) {
        const double channel = static_cast<double>((colour >> shift) & 0xffu) * 0.75;
        out |= static_cast<uint32_t>(std::clamp(TruncToInt(channel), 0, 255)) << shift;
    }
    return out;
}

} // namespace

MeterView::MeterView(int32_t panel, TessornKGLControlContainer* parent, MeterViewData& data)
    : TimerPolledView<TessornKGLControl<CtrlView>>(data.mpModule), mpData(&data) {
    (void)panel;
    (void)parent;
    mStyle = kStyleNoCentre;
}

MeterView::~MeterView() = default;

CtrlViewData* MeterView::GetCtrlViewData() const {
    return mpData;
}

bool MeterView::IsLevel() const {
    return GetModule() != nullptr && ModuleTypeOf(*GetModule()) == MT_MeterLevel;
}

bool MeterView::IsHorizontal() const {
    return (GetDataFlags() & kHorizontal) != 0;
}

int32_t MeterView::CountLit(const std::vector<float>& thresholds, float value) {
    int32_t lit = 0;
    for (float t : thresholds) {
        // Written as a negated comparison so that a NaN value also stops the count, at 0. With
        // thresholds 0, 0.25, 0.5 and 0.75, a value of 0.5 gives 2.
        if (!(value > t)) break;
        ++lit;
    }
    return lit;
}

// --- Layout ---

void MeterView::LayoutGraphic() {
    // mSegments is 0 until the first OnValueChanged, and the division below needs at least 1.
    const int32_t n = std::max(mSegments, 1);
    const TPoint size = mpData->GetCtrlSize();
    const bool horizontal = IsHorizontal();
    // Along the axis a segment's extent, across it the meter's thickness; the whole picture stays
    // within the drawable range however large the stored sizes are.
    const int64_t along = std::clamp<int64_t>(size.x, 0, (kMaxExtent - 2) / n);
    const int64_t across = std::clamp<int64_t>(size.y, 0, kMaxExtent);
    // The two extra pixels hold the frame line at the start and the closing outline at the end.
    // Four segments of 2 pixels give 10; 1024 segments are cut to 1023 pixels each, giving
    // 1047554.
    const int64_t extent = along * n + 2;
    // The stored x size runs along the axis in both orientations, so a vertical meter takes its
    // segment height from x and its width from y.
    if (horizontal) {
        mSegmentWidth = static_cast<int32_t>(along);
        mSegmentHeight = static_cast<int32_t>(across);
        mGraphicArea = TArea(0, 0, static_cast<int32_t>(extent), mSegmentHeight);
    } else {
        mSegmentWidth = static_cast<int32_t>(across);
        mSegmentHeight = static_cast<int32_t>(along);
        mGraphicArea = TArea(0, 0, mSegmentWidth, static_cast<int32_t>(extent));
    }
    mSideLabel = horizontal;
    mCentreLine = 0;
}

void MeterView::ComputeBounds() {
    CtrlView::ComputeBounds();
    if (mGraphicArea.IsEmpty()) return;
    // Draw puts the frame's light edges on the right and bottom coordinates themselves, one pixel
    // outside the half-open picture area.
    mBounds.right = std::max(mBounds.right, mGraphicArea.right + 1);
    mBounds.bottom = std::max(mBounds.bottom, mGraphicArea.bottom + 1);
}

void MeterView::OnValueChanged() {
    // The count must be current before any layout, because LayoutGraphic sizes the picture from
    // it.
    mSegments = std::clamp(mpData->mMeterSize, MeterViewData::kMinMeterSize, MeterViewData::kMaxMeterSize);
    CtrlView::OnValueChanged();
    mOrigin = TPoint(mGraphicArea.left + 1, mGraphicArea.top + 1);
    BuildThresholds();
    BuildColours();
    mLit = 0;
    // No lit count equals -1, so the next Update asks for a redraw unless the picture is hidden.
    mDrawnLit = -1;
}

void MeterView::BuildThresholds() {
    const int32_t n = mSegments;
    mThresholds.assign(static_cast<size_t>(n), 0.0f);
    TSModul* module = GetModule();
    if (module == nullptr) return;
    const double lo = module->GetRangeMin();
    const double hi = module->GetRangeMax();
    const bool level = IsLevel();
    for (int32_t i = 0; i < n; ++i) {
        // Each threshold is the lower end of its segment, so the range maximum is not among them:
        // 0 to 1 in four segments gives 0, 0.25, 0.5 and 0.75. Level thresholds are converted from
        // decibels to power here, once, so that a tick can compare the fetched level directly.
        const auto t = static_cast<float>(lo + (hi - lo) * i / n);
        mThresholds[static_cast<size_t>(i)] = level ? LampBiView::DecibelsToPower(t) : t;
    }
}

void MeterView::BuildColours() {
    mpData->UpdateSchemeColours();
    mOn = mpData->mOnColour | 0xff000000u;
    mOnDim = Dimmed(mOn);
    mOff = mpData->mOffColour | 0xff000000u;
    mOffDim = Dimmed(mOff);
    const int32_t n = mSegments;
    // The entries point at this view's own members, so they must not be used after the view is
    // gone.
    const SegmentColours plain{&mOn, &mOnDim, &mOff, &mOffDim};
    const SegmentColours red{&mRed[0], &mRed[1], &mRed[2], &mRed[2]};
    const SegmentColours yellow{&mYellow[0], &mYellow[1], &mYellow[2], &mYellow[2]};
    mColours.assign(static_cast<size_t>(n), plain);
    if (!IsLevel()) return;
    const bool schemed = (GetDataFlags() & CtrlViewData::kStyleMask) != 0;
    // With 8 segments the band covers 5 and 6, and segment 7 is set below. With one segment the
    // loop does not run and only the last-segment rule applies.
    for (int32_t i = 2 * n / 3; i < n - 1; ++i)
        mColours[static_cast<size_t>(i)] = schemed ? yellow : red;
    mColours[static_cast<size_t>(n - 1)] = red;
}

// --- The timer ---

bool MeterView::Update() {
    TSModul* module = GetModule();
    if (module == nullptr || mThresholds.empty()) return false;
    float v = 0.0f;
    if (IsLevel()) {
        module->FetchLevel(v);
        // Negative and NaN levels become 0, which lights nothing even where a threshold is 0.
        if (!(v > 0.0f)) v = 0.0f;
    } else {
        // The starting value equals the first threshold and so lights no segment by itself.
        v = module->GetRangeMin();
        module->FetchMeterValue(v);
    }
    const int32_t lit = CountLit(mThresholds, v);
    mLit = lit;
    const int32_t flags = GetDataFlags();
    bool redraw = true;
    // The comparison is with the count last painted, not last fetched, so ticks keep asking until
    // Draw has run. With the same count, or the picture hidden, only a changed value whose text is
    // visible counts: going from 0.1 to 0.2 within one segment redraws nothing if the text is
    // hidden.
    if (lit == mDrawnLit || (flags & CtrlViewData::kNoGraphic) != 0)
        redraw = v != mShownValue && (flags & CtrlViewData::kNoValue) == 0;
    if (!redraw) return false;
    mShownValue = v;
    Notify(kNotifyState);
    return true;
}

bool MeterView::getOpaqueRegion(QX::GP::Region& out) const {
    const int32_t flags = GetDataFlags();
    const TArea none;
    ViewGeometry::UniteAreas(out, TPoint(getRect().left, getRect().top),
                             {(flags & CtrlViewData::kNoValue) == 0 ? mValueArea : none,
                              (flags & CtrlViewData::kNoGraphic) == 0 ? mGraphicArea : none});
    return true;
}

// --- Drawing ---

void MeterView::Draw(IDrawContext& context, const TArea& update) {
    DrawLabel(context, update);
    const TArea& p = mGraphicArea;
    TArea framed = p;
    // Widened by the light edges, so that an update touching only those still repaints the
    // picture.
    framed.right += 1;
    framed.bottom += 1;
    if ((GetDataFlags() & CtrlViewData::kNoGraphic) == 0 && !p.IsEmpty() && framed.Intersects(update) &&
        static_cast<int32_t>(mColours.size()) == mSegments) {
        const uint32_t& outline = Colour(DarkGrey);
        const int32_t n = mSegments;
        const int32_t w = mSegmentWidth;
        const int32_t h = mSegmentHeight;
        const int32_t L = mOrigin.x;
        const int32_t T = mOrigin.y;
        for (int32_t c = 0; c < n; ++c) {
            const SegmentColours& colours = mColours[static_cast<size_t>(c)];
            const bool lit = c < mLit;
            const uint32_t& fill = lit ? *colours.litFill : *colours.unlitFill;
            const uint32_t& edge = lit ? *colours.litEdge : *colours.unlitEdge;
            if (IsHorizontal()) {
                const int32_t x0 = L + c * w;
                // The outline leaves the right side open; the next segment's left line closes it,
                // and the line after the loop closes the last one.
                context.MoveTo(x0 + w, T);
                context.LineTo(x0, T, outline);
                context.LineTo(x0, T + h - 1, outline);
                context.LineTo(x0 + w, T + h - 1, outline);
                context.MoveTo(x0 + 1, T + h - 2);
                context.LineTo(x0 + w, T + h - 2, edge);
                context.MoveTo(x0 + 1, T + 1);
                context.LineTo(x0 + w, T + 1, edge);
                const TArea inside(x0 + 1, T + 2, x0 + w, T + h - 2);
                if (!inside.IsEmpty()) context.FillRect(inside, fill);
            } else {
                // Segment 0 sits at the bottom, so rows are counted back from the top. Here the
                // open side is the lower one.
                const int32_t y0 = T + (n - 1 - c) * h;
                context.MoveTo(L + w - 1, y0 + h);
                context.LineTo(L + w - 1, y0, outline);
                context.LineTo(L, y0, outline);
                context.LineTo(L, y0 + h, outline);
                context.MoveTo(L + 1, y0 + 1);
                context.LineTo(L + 1, y0 + h, edge);
                context.MoveTo(L + w - 2, y0 + 1);
                context.LineTo(L + w - 2, y0 + h, edge);
                // Outline and edge lines take two pixels on each side, so a segment 10 wide and 2
                // high leaves a fill of 6 by 1.
                const TArea inside(L + 2, y0 + 1, L + w - 2, y0 + h);
                if (!inside.IsEmpty()) context.FillRect(inside, fill);
            }
        }
        if (IsHorizontal()) {
            context.MoveTo(p.right - 1, p.top + 1);
            context.LineTo(p.right - 1, p.bottom, outline);
        } else {
            context.MoveTo(p.left + 1, p.bottom - 1);
            context.LineTo(p.right, p.bottom - 1, outline);
        }
        // Recorded only when the picture was really painted; otherwise Update would take an
        // unpainted count as shown.
        mDrawnLit = mLit;
        context.MoveTo(p.right - 1, p.top);
        context.LineTo(p.left, p.top, Colour(PanelShadow));
        context.LineTo(p.left, p.bottom, Colour(PanelShadow));
        context.MoveTo(p.left + 1, p.bottom);
        context.LineTo(p.right, p.bottom, Colour(PanelLight));
        context.LineTo(p.right, p.top, Colour(PanelLight));
    }
    DrawValueBox(context, update, mShownValue);
}
