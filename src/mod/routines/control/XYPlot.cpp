/*
 * Sends the XY control's inputs as points to its two view records, one point per voice and call.
 * XYPlotRoutine settles object type and voice layout by choosing a PlotXY instance, so each call
 * tests only for missing data, visibility and wiring.
 */
#include "XYPlot.h"

#include "CtrlData.h"
#include "ModuleRoutineTable.h"
#include "TModuleMem.h"
#include "ViewParams.h"

#include <cmath>

namespace {

enum class PlotKind { kOwnColour, kOpaque, kWithAlpha };

// Input k of voice v in either layout.
float InputOf(const TModuleMem& mem, int k, std::int32_t v, bool poly) {
    // An unwired input reads as 0, so with X alone wired the points have y = 0.
    if (k >= mem.mNumInputs || mem.mppInputs[k] == nullptr) return 0.0f;
    return poly ? mem.mppInputs[k][v] : *mem.mppInputs[k];
}

template <PlotKind K, bool Poly> void PlotXY(TModuleMem* mem) {
    if (mem->mpModule == nullptr || mem->mOwner.ctrlData == nullptr) return;
    // The XY control's holder is always an XYData (the holder follows the type).
    auto* holder = static_cast<XYData*>(mem->mOwner.ctrlData);
    XYViewData* const views[2] = {holder->GetData(1), holder->GetData(2)};
    // One visible record is enough for both to receive the points; only when both are hidden is
    // the work skipped.
    if (!views[0]->IsVisible() && !views[1]->IsVisible()) return;
    const std::int32_t voices = Poly ? mem->mNumVoices : 1;
    for (std::int32_t v = 0; v < voices; ++v) {
        const float x = InputOf(*mem, 0, v, Poly);
        const float y = InputOf(*mem, 1, v, Poly);
        for (XYViewData* view : views) {
            if constexpr (K == PlotKind::kOwnColour) {
                view->PlotPoint(x, y);
            } else {
                const std::uint32_t colour = XYColourOf(InputOf(*mem, 2, v, Poly));
                if constexpr (K == PlotKind::kOpaque)
                    view->PlotPointRGB(x, y, colour);
                else
                    view->PlotPointARGB(x, y, colour);
            }
        }
    }
}

template <bool Poly> AudioRoutine PlotRoutine(int objectType) {
    switch (objectType) {
    case 8:
        return &PlotXY<PlotKind::kOwnColour, Poly>;
    case 9:
        return &PlotXY<PlotKind::kOpaque, Poly>;
    case 10:
        return &PlotXY<PlotKind::kWithAlpha, Poly>;
    default:
        return nullptr;
    }
}

constexpr TypeRoutines XYRow() {
    TypeRoutines row;
    row.typeId = MT_XY;
    row.poly.pick = &PickPolyXY;
    row.mono.pick = &PickMonoXY;
    return row;
}

constexpr TypeRoutines kXYRows[] = {XYRow()};

} // namespace

std::uint32_t XYColourOf(float value) {
    const double d = value;
    // The negated test also catches NaN, and the bound lies just below 2^63 (about 9.223e18),
    // keeping the cast defined.
    if (!(std::fabs(d) < 9.2e18)) return 0;
    // Passing through the signed type keeps negative values defined: -1 gives 0xFFFFFFFF, 255.9
    // gives 255.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(d)));
}

// The span views static storage, so it stays valid after the call.
std::span<const TypeRoutines> XYPlotTypeRows() {
    return kXYRows;
}

AudioRoutine XYPlotRoutine(int objectType, bool poly) {
    return poly ? PlotRoutine<true>(objectType) : PlotRoutine<false>(objectType);
}

int XYPlotInputs(int objectType) {
    return objectType >= 8 && objectType <= 10 ? objectType - 6 : 0;
}
