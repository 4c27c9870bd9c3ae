/*
 * Answers a host's questions about parameters and programs by looking up the controller's ensemble
 * or target instrument anew on each call, so nothing is cached and no call has to come first.
 * Parameter calls go through the ensemble by index, and the display and parse calls find the
 * control's source there to convert between normalised and output values. Program calls go to the
 * target instrument's snapshot slots. When ensemble, source or target is absent, getters give a
 * neutral answer and setters do nothing.
 */
#include "TessornAutomation.h"

#include "HostParameterInfo.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TSrcVar.h"
#include "TTessorn.h"

#include <cstdio>
#include <locale>
#include <sstream>

namespace TessornAutomation {

namespace {

// The naming mode in which parameters are named after their controls.
constexpr int32_t kNamesOfControls = 1;

// Null stands both for no ensemble and for an index without a source, so callers need a single
// test.
TSrcVar* SourceOf(const TTessorn& tessorn, int32_t index) {
    const TEnsemble* ensemble = tessorn.GetAttachedEnsemble();
    return ensemble != nullptr ? ensemble->FindAutomationSource(index) : nullptr;
}

void FormatOutput(const TSrcVar* source, float value, std::string& text) {
    if (source == nullptr) {
        text = "0.0";
        return;
    }
    char buffer[64];
    // "%G" keeps six significant digits and drops trailing zeros, so 200.0 becomes "200". Its
    // output fits the 64 bytes for any float.
    std::snprintf(buffer, sizeof buffer, "%G", static_cast<double>(source->GetOutputValue(value)));
    text = buffer;
}

} // namespace

int32_t GetProgram(const TTessorn& tessorn) {
    const TInstr* target = tessorn.GetTargetInstrument();
    return target != nullptr ? target->mCurrentSnapshotSlot : -1;
}

void SetProgram(TTessorn& tessorn, int32_t index) {
    TInstr* target = tessorn.GetTargetInstrument();
    // The index is passed on without a range check here.
    if (target != nullptr && index != target->mCurrentSnapshotSlot) target->RecallSnapshot(index);
}

float GetParameter(const TTessorn& tessorn, int32_t index) {
    const TEnsemble* ensemble = tessorn.GetAttachedEnsemble();
    return ensemble != nullptr ? ensemble->GetAutomationValue(index) : 0.0f;
}

void SetParameter(TTessorn& tessorn, int32_t index, float value) {
    if (TEnsemble* ensemble = tessorn.GetAttachedEnsemble()) ensemble->SetAutomationValue(index, value);
}

void GetParameterName(const TTessorn& tessorn, int32_t index, char* buffer, int32_t count) {
    // A count of 0 passes and gives an empty string, which still needs one byte for the
    // terminator.
    if (buffer == nullptr || count < 0) return;
    const TEnsemble* ensemble = tessorn.GetAttachedEnsemble();
    if (tessorn.GetNamingMode() == kNamesOfControls && ensemble != nullptr) {
        ensemble->GetAutomationParameterName(index, buffer, count);
        return;
    }
    char name[32];
    // Widened before adding 1, so the largest index does not overflow. Index 41 gives "P0042".
    std::snprintf(name, sizeof name, "P%04lld", static_cast<long long>(index) + 1);
    std::string text(name);
    // A short buffer takes the last characters: the digits.
    if (count <= 4 && text.size() > static_cast<size_t>(count))
        text.erase(0, text.size() - static_cast<size_t>(count));
    CopyParameterName(text, buffer, count);
}

void GetParameterDisplay(const TTessorn& tessorn, int32_t index, std::string& text) {
    const TSrcVar* source = SourceOf(tessorn, index);
    // The 0.0 is a filler: without a source FormatOutput ignores the value.
    FormatOutput(source, source != nullptr ? source->mValue : 0.0f, text);
}

void GetParameterDisplayFor(const TTessorn& tessorn, int32_t index, float value, std::string& text) {
    FormatOutput(SourceOf(tessorn, index), value, text);
}

bool ParseParameterDisplay(const TTessorn& tessorn, int32_t index, const char* text, float& value) {
    const TSrcVar* source = SourceOf(tessorn, index);
    if (source == nullptr || text == nullptr) return false;
    std::istringstream stream(text);
    // The classic locale makes the point the decimal separator, whatever global locale the program
    // has set.
    stream.imbue(std::locale::classic());
    float number = 0.0f;
    // Reading stops after the number, so "  100 Hz" gives 100 and the unit is ignored. `value` is
    // written only after this succeeds.
    if (!(stream >> number)) return false;
    value = source->OutputToValue(number);
    return true;
}

void MapParameterIndex(const TTessorn&, int32_t index, int32_t& mappedIndex, int32_t& channel) {
    mappedIndex = index;
    channel = -1;
}

} // namespace TessornAutomation
