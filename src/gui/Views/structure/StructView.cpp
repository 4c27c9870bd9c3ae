/*
 * Answers which insert entries are enabled in the two structure windows. Each HandleCommand gives
 * StructViewBase the first chance; what it leaves is decided here by id range, in the
 * kPhaseEnabled phase alone, and anything else goes back to the caller as false. The ensemble's
 * window also supplies its own background menu lines, which the base's menu code fetches through
 * the virtual BackgroundMenuLines.
 */
#include "StructView.h"

#include "DocumentAccess.h"
#include "ModuleTypeId.h"
#include "ModuleTypeTable.h"
#include "TEnsemble.h"
#include "TSModul.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int32_t kModuleFirst = WindowViewCore::kInsertModuleFirst;
constexpr int32_t kModuleLast = WindowViewCore::kInsertModuleLast;
constexpr int32_t kMacroFileFirst = 8000;
constexpr int32_t kMacroFileLast = 9999;
constexpr int32_t kInstrumentFileFirst = 10000;
constexpr int32_t kInstrumentFileLast = 11999;

bool InRange(int32_t id, int32_t first, int32_t last) {
    return id >= first && id <= last;
}

// The terminals and the Send and Receive modules belong below the top structure.
constexpr int32_t kTerminalLikeTypes[] = {MT_Send, MT_Receive};

bool NeedsParentStructure(int32_t type) {
    return IsTerminalType(type) || std::find(std::begin(kTerminalLikeTypes), std::end(kTerminalLikeTypes),
                                             type) != std::end(kTerminalLikeTypes);
}

StructViewBase::MenuLine StructMenuLine(const char* text, int32_t id) {
    StructViewBase::MenuLine line;
    line.text = text;
    line.id = id;
    return line;
}

} // namespace

StructView::StructView(TSModul& structure, TTessorn* controller) : StructViewBase(structure, controller) {}

bool StructView::HandleCommand(int32_t id, int32_t phase, int32_t* value) {
    int32_t ignored = 0;
    int32_t& answer = value != nullptr ? *value : ignored;
    answer = 0;
    if (StructViewBase::HandleCommand(id, phase, value)) return true;
    if (phase != kPhaseEnabled) return false;
    // Macro and instrument file ids adjoin, 8000 to 9999 and 10000 to 11999, so one test covers
    // both.
    if (InRange(id, kMacroFileFirst, kInstrumentFileLast)) {
        answer = 1;
        return true;
    }
    if (InRange(id, kModuleFirst, kModuleLast)) {
        // The conditional binds more loosely than &&, so the answer is 0 only when both parts
        // hold. The offset into the range is the module type: with the range starting at 5000, id
        // 5012 asks about type 12.
        answer = NeedsParentStructure(id - kModuleFirst) && IsTopStructure() ? 0 : 1;
        return true;
    }
    return false;
}

EnsembleStructView::EnsembleStructView(TSModul& structure, TTessorn* controller)
    : StructViewBase(structure, controller) {}

bool EnsembleStructView::HandleCommand(int32_t id, int32_t phase, int32_t* value) {
    if (StructViewBase::HandleCommand(id, phase, value)) return true;
    if (phase != kPhaseEnabled) return false;
    int32_t ignored = 0;
    int32_t& answer = value != nullptr ? *value : ignored;
    if (InRange(id, kInstrumentFileFirst, kInstrumentFileLast)) {
        answer = 1;
        return true;
    }
    if (InRange(id, kMacroFileFirst, kMacroFileLast) || InRange(id, kModuleFirst, kModuleLast)) {
        answer = 0;
        return true;
    }
    return false;
}

std::vector<StructViewBase::MenuLine> EnsembleStructView::BackgroundMenuLines() const {
    const TEnsemble* ensemble = EnsembleOf(GetStructure());
    std::vector<MenuLine> lines;
    // A locked ensemble gets neither insert nor paste lines, and the protection line offers the
    // opposite of the present state.
    if (ensemble != nullptr && ensemble->IsPanelLocked()) {
        lines.push_back(StructMenuLine("Sav&e Ensemble As...", kSaveAs));
        lines.push_back(StructMenuLine("Set Unprotected", kSetUnprotected));
    } else {
        MenuLine insert = StructMenuLine("Insert Instrument", 0);
        insert.submenu = InsertCatalogueLines(true);
        // With no catalogue the submenu still gets one entry. Otherwise the caption would stand
        // alone with id 0, which the base's menu code does not run as a command.
        if (insert.submenu.empty()) insert.submenu.push_back(StructMenuLine("Open...", kOpenInstrument));
        lines.push_back(insert);
        lines.push_back(StructMenuLine("Paste", kPaste));
        lines.push_back(MenuLine{});
        lines.push_back(StructMenuLine("Sav&e Ensemble As...", kSaveAs));
        lines.push_back(StructMenuLine("Set Protected", kSetProtected));
    }
    lines.push_back(MenuLine{});
    lines.push_back(StructMenuLine("Ensemble &Panel", kShowPanel));
    lines.push_back(StructMenuLine("Ensemble Pr&operties", kProperties));
    return lines;
}

bool EnsembleStructView::ShowContextMenu(const TPoint& point) {
    // The qualified call is needed: the ensemble's ShowBackgroundMenu calls this method, so a
    // virtual call would recurse without end.
    return StructViewBase::ShowBackgroundMenu(point);
}
