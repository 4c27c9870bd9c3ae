#include "XYPlot.h"

#include "CtrlData.h"
#include "ModuleRoutineTable.h"
#include "TInPort.h"
#include "TModuleMem.h"
#include "TSModul.h"
#include "ViewParams.h"

#include <cmath>

namespace {

enum class PlotKind { kOwnColour, kOpaque, kWithAlpha };

// Input k of voice v in either layout.
float InputOf(const TModuleMem& mem, int k, std::int32_t v, bool poly) {
    if (k >= mem.mNumInputs || mem.mppInputs[k] == nullptr) return 0.0f;
    return poly ? mem.mppInputs[k][v] : *mem.mppInputs[k];
}

template <PlotKind K, bool Poly> void PlotXY(TModuleMem* mem) {
    const TSModul* module = mem->mpModule;
    if (module == nullptr || module->mpCtrlData == nullptr) return;
    // The XY control's holder is always an XYData (the holder follows the type).
    auto* holder = static_cast<XYData*>(module->mpCtrlData);
    XYViewData* const views[2] = {holder->GetData(1), holder->GetData(2)};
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

bool AnyWired(const TSModul& module, int inputs) {
    for (int i = 0; i < inputs && i < module.mNumInPorts; ++i) {
        const TInPort* port = module.mppInPort[i];
        if (port != nullptr && port->mpWire != nullptr) return true;
    }
    return false;
}

template <bool Poly> AudioRoutine PickXY(const TSModul& module) {
    if (module.mpXYViewParams == nullptr || module.mpCtrlData == nullptr) return nullptr;
    switch (module.mpXYViewParams->GetObjectType()) {
    case 8:
        return AnyWired(module, 2) ? &PlotXY<PlotKind::kOwnColour, Poly> : nullptr;
    case 9:
        return AnyWired(module, 3) ? &PlotXY<PlotKind::kOpaque, Poly> : nullptr;
    case 10:
        return AnyWired(module, 4) ? &PlotXY<PlotKind::kWithAlpha, Poly> : nullptr;
    default:
        return nullptr;
    }
}

constexpr TypeRoutines XYRow() {
    TypeRoutines row;
    row.typeId = MT_XY;
    row.poly.pick = &PickXY<true>;
    row.mono.pick = &PickXY<false>;
    return row;
}

constexpr TypeRoutines kXYRows[] = {XYRow()};

} // namespace

std::uint32_t XYColourOf(float value) {
    const double d = value;
    if (!(std::fabs(d) < 9.2e18)) return 0;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(d)));
}

std::span<const TypeRoutines> XYPlotTypeRows() {
    return kXYRows;
}
