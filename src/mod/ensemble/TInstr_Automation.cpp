// The instrument's side of the host parameters: compressing its automation ids, and the value,
// name and information of the control behind a local parameter index.
#include "TInstr.h"

#include "AutomationCommands.h"
#include "ModuleTypeId.h"
#include "PanelValues.h"
#include "TEnsemble.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "DocumentObserver.h"
#include "UndoManager.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Update flags of a value the host sets: everything but the report back to the host.
constexpr uint32_t kHostSetFlags = 23;

using NumberWalk = void (*)(TSModul* structure, int32_t& counter, bool undoable);

// The value source that carries the entry's id.
TSrcVar* SourceOf(const TAutomationEntry& entry) {
    if (entry.module == nullptr) return nullptr;
    return entry.second ? entry.module->mpSrcVar2 : entry.module->mpSrcVar;
}

// Renumbers the instrument's controls from 1 with the walk in one undo group, sets the highest id
// and shrinks the range to the ids used plus at least one free id (a multiple of 5). A failure
// inside rolls the group back; the host hears that the whole parameter set changed.
void CompressIds(TInstr& instrument, NumberWalk walk, const char* groupName, bool undoable) {
    TEnsemble* ensemble = instrument.mpEnsemble;
    if (ensemble == nullptr) undoable = false;
    const int32_t oldLast = instrument.GetLastAutomationId();
    const int32_t oldMax = instrument.GetMaxAutomationParameters();
    instrument.ClearLastAutomationId();
    int32_t counter = 1;
    if (undoable) ensemble->GetUndoManager().BeginGroup(groupName);
    try {
        walk(instrument.mpModule, counter, undoable);
        const int32_t last = counter - 1;
        RunAutomationCommand(
            ensemble, std::make_unique<SetLastAutomationIdCmd>(instrument.mpModule, oldLast, last), undoable);
        if (last < oldMax) {
            const int32_t rounded = (last + 5) / 5 * 5;
            if (rounded < oldMax)
                RunAutomationCommand(
                    ensemble,
                    std::make_unique<SetMaxNumAutomationParametersCmd>(&instrument, oldMax, rounded),
                    undoable);
        }
    } catch (...) {
        if (undoable) ensemble->GetUndoManager().RollbackGroup();
        // The rolled-back numbering restored the ids: the last id follows.
        instrument.mLastAutomationId = oldLast;
    }
    if (undoable) ensemble->GetUndoManager().EndGroup();
    if (ensemble != nullptr && ensemble->mpObserver != nullptr)
        ensemble->mpObserver->NotifyHostAutomation(-1, -1, 0);
}

// The names of the macros around the control, outermost first, up to the instrument's module;
// empty names are skipped.
void CollectMacroNames(const TSModul* control, const TSModul* instrumentModule,
                       std::vector<std::string>& names) {
    std::vector<std::string> inner;
    for (const TSModul* m = control->mpParent; m != nullptr && m != instrumentModule; m = m->mpParent)
        if (m->mType == MT_Macro && !m->mName.IsEmpty()) inner.emplace_back(m->mName.GetText());
    names.insert(names.end(), inner.rbegin(), inner.rend());
}

// Puts as many prefix names (each followed by ":") in front of the name as the count allows,
// dropping names from the middle: front and back turns alternate, and the piece that does not fit
// is cut and ends in dots.
std::string ShortenWithPrefixes(const std::vector<std::string>& prefixes, const std::string& name,
                                int32_t count) {
    const int32_t length = static_cast<int32_t>(name.size());
    if (prefixes.empty() || length >= count - 2) return name;
    int32_t budget = count - length;
    std::string front;
    std::string back;
    size_t first = 0;
    size_t end = prefixes.size();
    bool frontTurn = true;
    while (budget > 0 && first < end) {
        std::string piece = (frontTurn ? prefixes[first++] : prefixes[--end]) + ":";
        const int32_t before = budget;
        budget -= static_cast<int32_t>(piece.size());
        if (budget < 0) {
            piece.resize(static_cast<size_t>(before));
            piece.back() = '.';
            if (piece.size() >= 2)
                piece[piece.size() - 2] = '.';
            else if (!front.empty())
                front.back() = '.';
        } else if (budget == 0 && first < end) {
            piece[piece.size() - 1] = '.';
            if (piece.size() >= 2) piece[piece.size() - 2] = '.';
        }
        if (frontTurn)
            front += piece;
        else
            back.insert(0, piece);
        frontTurn = !frontTurn;
    }
    return front + back + name;
}

// The host name of local index a for a caller that takes count characters.
std::string ParameterName(const TInstr& instrument, int32_t a, int32_t count) {
    const TSModul* module = instrument.mpModule;
    const bool withInstrument =
        count >= 8 && instrument.mHideNameInAutomation == 0 && module != nullptr && !module->mName.IsEmpty();
    std::vector<std::string> prefixes;
    if (withInstrument) prefixes.emplace_back(module->mName.GetText());
    std::string name;
    const auto& table = instrument.GetAutomationTable();
    const auto it = table.find(a + 1);
    if (it == table.end() || it->second.module == nullptr) {
        if (count < 5) {
            name = "----";
        } else if (count <= 8) {
            name = "{resrvd}";
        } else {
            name = "{reserved";
            if (count >= 11) {
                const int64_t number = withInstrument
                                           ? static_cast<int64_t>(a) + 1
                                           : static_cast<int64_t>(instrument.GetBaseAutomationId()) + a + 1;
                name += std::to_string(number);
            }
            name += "}";
        }
    } else if (it->second.module->GetAutomationDisabled()) {
        name = count < 5 ? "----" : count <= 8 ? "{disbld}" : "{disabled}";
    } else {
        const TSModul* control = it->second.module;
        name = control->mName.GetText();
        if (control->mType == MT_XY) name += it->second.second ? " Y" : " X";
        if (count > 7) CollectMacroNames(control, module, prefixes);
    }
    return ShortenWithPrefixes(prefixes, name, count);
}

} // namespace

void TInstr::CompressAutomationIds(bool undoable) {
    CompressIds(*this, &NumberAutomationIds, "Compress Automation IDs", undoable);
}

void TInstr::SortAndCompressAutomationIds(bool undoable) {
    CompressIds(*this, &NumberAutomationIdsByName, "Sort And Compress Automation IDs", undoable);
}

TSrcVar* TInstr::FindAutomationSource(int32_t a) const {
    const auto it = mAutomationIds.find(a + 1);
    return it != mAutomationIds.end() ? SourceOf(it->second) : nullptr;
}

float TInstr::GetAutomationValue(int32_t a) const {
    const TSrcVar* source = FindAutomationSource(a);
    return source != nullptr ? source->EntryFraction(source->mValue) : 0.0f;
}

void TInstr::SetAutomationValue(int32_t a, float value) {
    const auto it = mAutomationIds.find(a + 1);
    if (it == mAutomationIds.end() || !std::isfinite(value)) return;
    TSModul* module = it->second.module;
    TSrcVar* source = SourceOf(it->second);
    if (source == nullptr || module->GetAutomationDisabled() || module->mpMem == nullptr) return;
    if (it->second.second) {
        SetModuleSourceValue2(module->mpMem, value, kHostSetFlags);
        return;
    }
    const bool routeSelecting = IsRouteSelectorType(module->mType);
    const int32_t position = source->ValueToMidi(source->mValue);
    const float x = source->FitToEntries(value);
    if (source->IsSamePosition(x)) return;
    SetModuleSourceValue(module->mpMem, x, kHostSetFlags, false);
    if (routeSelecting && source->ValueToMidi(source->mValue) != position && mpEnsemble != nullptr)
        mpEnsemble->SetModified(1);
}

void TInstr::GetAutomationParameterName(int32_t a, char* buffer, int32_t count) const {
    if (buffer == nullptr || count < 0) return;
    CopyParameterName(ParameterName(*this, a, count), buffer, count);
}

void TInstr::GetAutomationParameterInfo(int32_t a, TParameterInfo& info) const {
    if (info.nameCapacity > 0) {
        info.name = ParameterName(*this, a, info.nameCapacity);
        if (info.name.size() > static_cast<size_t>(info.nameCapacity))
            info.name.resize(static_cast<size_t>(info.nameCapacity));
    }
    const auto it = mAutomationIds.find(a + 1);
    const TSrcVar* source = it != mAutomationIds.end() ? SourceOf(it->second) : nullptr;
    if (source == nullptr) return;
    info.automatable = !it->second.module->GetAutomationDisabled();
    info.minimum = source->mRangeLow;
    info.maximum = source->mRangeHigh;
    info.defaultValue = source->GetDefaultRangeValue();
}
