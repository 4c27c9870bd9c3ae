/*
 * Turns a module's current signal into a lamp colour and paints it as a bevelled or flat square. A
 * timer tick enters through Poll, which calls the subclass's UpdateColour; that fetches values,
 * maps them to channels and hands the result to SetColour, and a change is announced through
 * Notify. Draw fetches nothing: it paints the stored colour, its two darker forms and the shown
 * value. For the two-colour lamp, OnValueChanged has to run before the first poll, since it loads
 * the colours and range that UpdateColour works with.
 */
#include "LampView.h"

#include "Common/Region_GP.h"
#include "CtrlViewData.h"
#include "DocumentAccess.h"
#include "FloatToInt.h"
#include "Form_KGL.h"
#include "IDrawContext.h"
#include "ModuleTypeId.h"
#include "TSModul.h"
#include "TableLookup.h"
#include "ViewGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// dB to the exponential table's position: 6 log2(10) per dB (the single-precision constant), and
// the table's middle.
constexpr float kDbScale = 19.931568145751953f;
constexpr double kDbOffset = 1200.0;

// Multiplies each colour channel and drops the fraction, so 255 at 0.75 gives 191. Alpha is not
// scaled; the result is opaque.
uint32_t Scaled(uint32_t colour, double factor) {
    uint32_t out = 0xff000000u;
    for (int shift : {0, 8, 16}) {
        const double channel = static_cast<double>((colour >> shift) & 0xffu) * factor;
        out |= static_cast<uint32_t>(std::clamp(TruncToInt(channel), 0, 255)) << shift;
    }
    return out;
}

int32_t LampLook(int32_t flags) {
    return flags & CtrlViewData::kFrameMask;
}

} // namespace

// --- LampView ---------------------------------------------------------------------------------------

LampView::LampView(TSModul* module, LampViewBaseData& data)
    : TimerPolledView<TessornKGLControl<CtrlView>>(module), mpBaseData(&data) {
    mStyle = kStyleNoCentre;
}

LampView::~LampView() = default;

// Alpha is forced on before the comparison, so colours that differ only in alpha count as equal.
// The shade and dark forms are derived here alone, which keeps them in step with mColour.
bool LampView::SetColour(uint32_t colour) {
    colour |= 0xff000000u;
    if (colour == mColour) return false;
    mColour = colour;
    mShade = Scaled(colour, 0.75);
    mDark = Scaled(colour, 0.5);
    return true;
}

// A negative stored size becomes 0, and the resulting empty area makes Draw and ComputeBounds skip
// the graphic.
void LampView::LayoutGraphic() {
    const TPoint size = mpBaseData->GetCtrlSize();
    mGraphicArea = TArea(0, 0, std::max(size.x, 0), std::max(size.y, 0));
    mSideLabel = false;
    mCentreLine = 0;
}

void LampView::ComputeBounds() {
    if ((GetDataFlags() & CtrlViewData::kNoValue) == 0) {
        CtrlView::ComputeBounds();
        return;
    }
    mBounds = mGraphicArea;
    // An empty graphic stays empty instead of growing to a one-pixel area.
    if (!mBounds.IsEmpty()) {
        mBounds.right += 1;
        mBounds.bottom += 1;
    }
}

// A refresh that arrives while Poll is notifying is ignored: the colour was taken a moment before,
// and a second UpdateColour would fetch from the module twice in one tick.
void LampView::RefreshState() {
    if (!mPolling) UpdateColour();
}

bool LampView::Poll() {
    mPolling = true;
    const bool changed = UpdateColour();
    // mPolling must stay set until Notify returns, or RefreshState would no longer recognise a
    // refresh caused by this call.
    if (changed) Notify(kNotifyState);
    mPolling = false;
    return changed;
}

void LampView::Draw(IDrawContext& context, const TArea& update) {
    DrawLabel(context, update);
    const int32_t flags = GetDataFlags();
    const int32_t look = LampLook(flags);
    const TArea& g = mGraphicArea;
    // The bevel's far lines lie on x1 and y1, outside the half-open graphic area, so the overlap
    // test needs one more pixel each way.
    TArea drawn = g;
    drawn.right += 1;
    drawn.bottom += 1;
    if ((flags & CtrlViewData::kNoGraphic) == 0 && !g.IsEmpty() && drawn.Intersects(update)) {
        const int32_t x0 = g.left;
        const int32_t y0 = g.top;
        const int32_t x1 = g.right;
        const int32_t y1 = g.bottom;
        // For a 9 by 9 graphic at 0 the bevel takes pixels 0 and 9, the inner ring 1 and 8, and
        // the lamp colour fills 2 to 7.
        if (look == kFramed) {
            context.MoveTo(x1 - 1, y0);
            context.LineTo(x0, y0, Colour(PanelShadow));
            context.LineTo(x0, y1, Colour(PanelShadow));
            context.MoveTo(x0 + 1, y1);
            context.LineTo(x1, y1, Colour(PanelLight));
            context.LineTo(x1, y0, Colour(PanelLight));
            // The inner ring: its edges in the shade colour, its four corners dark.
            const int32_t l = x0 + 1;
            const int32_t t = y0 + 1;
            const int32_t r = x1 - 1;
            const int32_t b = y1 - 1;
            if (r > l && b > t) {
                context.FillRect(TArea(l + 1, t, r, t + 1), mShade);
                context.FillRect(TArea(l + 1, b, r, b + 1), mShade);
                context.FillRect(TArea(l, t + 1, l + 1, b), mShade);
                context.FillRect(TArea(r, t + 1, r + 1, b), mShade);
            }
            for (const TPoint& corner : {TPoint(l, t), TPoint(r, t), TPoint(l, b), TPoint(r, b)})
                context.FillRect(TArea(corner.x, corner.y, corner.x + 1, corner.y + 1), mDark);
            const TArea inside(x0 + 2, y0 + 2, x1 - 1, y1 - 1);
            if (!inside.IsEmpty()) context.FillRect(inside, mColour);
        } else if (look == kFlat) {
            context.FillRect(g, mColour);
        }
    }
    DrawValueBox(context, update, mShownValue);
}

bool LampView::isTransparent() const {
    const int32_t flags = GetDataFlags();
    if ((flags & CtrlViewData::kNoLabel) == 0) return false;
    const bool picture = (flags & CtrlViewData::kNoGraphic) == 0;
    const bool value = (flags & CtrlViewData::kNoValue) == 0;
    return picture != value;
}

// Areas are moved by the control's origin into form coordinates. A hidden part is passed as an
// empty area and adds nothing, yet the result is true even when both are hidden.
bool LampView::getOpaqueRegion(QX::GP::Region& out) const {
    const int32_t flags = GetDataFlags();
    const TArea none;
    ViewGeometry::UniteAreas(out, TPoint(getRect().left, getRect().top),
                             {(flags & CtrlViewData::kNoValue) == 0 ? mValueArea : none,
                              (flags & CtrlViewData::kNoGraphic) == 0 ? mGraphicArea : none});
    return true;
}

// --- LampBiView -------------------------------------------------------------------------------------

LampBiView::LampBiView(int32_t panel, TessornKGLControlContainer* parent, LampBiViewData& data)
    : LampView(data.mpModule, data), mpData(&data) {
    (void)panel;
    (void)parent;
}

CtrlViewData* LampBiView::GetCtrlViewData() const {
    return mpData;
}

// The table doubles every 60 positions: 0 dB falls on 1200, ratio 1, and 20 dB on about 1598.6,
// ratio 100.
float LampBiView::DecibelsToPower(float db) {
    return ExpTableAt(static_cast<double>(db) * static_cast<double>(kDbScale) + kDbOffset);
}

uint32_t LampBiView::Blend(uint32_t on, uint32_t off, float fraction) {
    // Written as a negated comparison so that NaN also becomes 0, the off colour.
    if (!(fraction >= 0.0f)) fraction = 0.0f;
    if (fraction > 1.0f) fraction = 1.0f;
    uint32_t out = 0xff000000u;
    for (int shift : {0, 8, 16}) {
        const float a = static_cast<float>((on >> shift) & 0xffu);
        const float b = static_cast<float>((off >> shift) & 0xffu);
        // With channels 255 on and 69 off, a fraction of 0.25 gives 63.75 + 51.75 = 115.5, stored
        // as 115.
        const int32_t channel = std::clamp(TruncToInt(a * fraction + b * (1.0f - fraction)), 0, 255);
        out |= static_cast<uint32_t>(channel) << shift;
    }
    return out;
}

void LampBiView::Place(float v, float min, float max, bool continuous, float& fraction, float& shown) {
    if (!continuous) {
        // The low end is excluded, so a signal resting at min leaves the lamp dark. NaN fails both
        // comparisons and is off too.
        const bool on = min < v && v <= max;
        fraction = on ? 1.0f : 0.0f;
        shown = fraction;
        return;
    }
    // NaN is caught here because it would pass the later comparisons and reach the division. A
    // range with min above max never gets that far either: a v not below min is then above max.
    if (v < min || !(v == v)) {
        fraction = 0.0f;
        shown = min;
    } else if (v > max) {
        fraction = 1.0f;
        shown = max;
    } else if (max == min) {
        // Equal ends: a value at them lights the lamp (no division by the empty range).
        fraction = 1.0f;
        shown = v;
    } else {
        fraction = std::clamp((v - min) / (max - min), 0.0f, 1.0f);
        shown = v;
    }
}

void LampBiView::OnValueChanged() {
    // The scheme must be resolved first, as it settles the on and off colours copied next.
    mpData->UpdateSchemeColours();
    mOn = mpData->mOnColour;
    mOff = mpData->mOffColour;
    if (TSModul* module = GetModule()) {
        // A level lamp's range is converted once here, so UpdateColour can compare the fetched
        // power with it directly.
        if (ModuleTypeOf(*module) == MT_LampLevel) {
            mMin = DecibelsToPower(module->GetRangeMin());
            mMax = DecibelsToPower(module->GetRangeMax());
        } else {
            mMin = module->GetRangeMin();
            mMax = module->GetRangeMax();
        }
    }
    CtrlView::OnValueChanged();
}

bool LampBiView::UpdateColour() {
    TSModul* module = GetModule();
    // Starting at the low end leaves the lamp off when there is no module.
    float v = mMin;
    bool continuous = false;
    if (module != nullptr) {
        const int32_t type = ModuleTypeOf(*module);
        if (type == MT_Lamp)
            module->FetchMeterValue(v);
        else if (type == MT_LampLevel)
            module->FetchLevel(v);
        continuous = module->GetContinuousMode() != 0;
    }
    float fraction = 0.0f;
    float shown = 0.0f;
    Place(v, mMin, mMax, continuous, fraction, shown);
    const bool colourChanged = SetColour(Blend(mOn, mOff, fraction));
    // Both comparisons are made before returning, so mShownValue is stored even when the colour
    // has already changed. In on/off mode the shown value is just 0 or 1, so an input moving from
    // 0.75 to 0.5 within 0 to 1 causes no redraw.
    const bool valueChanged = shown != mShownValue;
    mShownValue = shown;
    return colourChanged || valueChanged;
}

// --- LampRGBView ------------------------------------------------------------------------------------

LampRGBView::LampRGBView(int32_t panel, TessornKGLControlContainer* parent, LampRGBViewData& data)
    : LampView(data.mpModule, data), mpData(&data) {
    (void)panel;
    (void)parent;
}

CtrlViewData* LampRGBView::GetCtrlViewData() const {
    return mpData;
}

int32_t LampRGBView::Channel(float value, float min, float max) {
    if (value < min) return 0;
    if (value > max) return 255;
    // Equal ends would divide by zero; a value at them gives 0 here, whereas a continuous
    // two-colour lamp lights.
    if (!(max > min)) return 0;
    return std::clamp(TruncToInt(255.0f / (max - min) * (value - min)), 0, 255);
}

// The range keeps its defaults of 0 to 1, so inputs 2.0, 0.5 and -1.0 give 255, 127 and 0. Without
// a module the lamp is black.
bool LampRGBView::UpdateColour() {
    TSModul* module = GetModule();
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    if (module != nullptr) module->FetchRGBValues(r, g, b);
    const uint32_t colour = 0xff000000u | static_cast<uint32_t>(Channel(r, mMin, mMax)) << 16 |
                            static_cast<uint32_t>(Channel(g, mMin, mMax)) << 8 |
                            static_cast<uint32_t>(Channel(b, mMin, mMax));
    return SetColour(colour);
}
