/*
 * Adapts the audio bridge's instrument calls to the main controller. Channel queries are answered
 * here from the index alone, while program names come from the target instrument's current bank
 * and parameter properties from the attached ensemble. The other program and parameter calls are
 * handed to TessornAutomation with the same controller, so no program or parameter state is kept
 * in this class. The target instrument and the ensemble are looked up afresh on each call, and
 * either may be null.
 */
#include "TessornInstrument.h"

#include "HostParameterInfo.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TSnapBank.h"
#include "TStr.h"
#include "TTessorn.h"
#include "TessornAutomation.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The name of a channel: both channels of a stereo pair are named after the pair, with as much of
// the product name as the host has room for (none below 4 characters: the name stays as it was).
std::int32_t nameChannel(std::int32_t index, QX::AB::ChannelProperties& record) {
    record.flags = 3;
    const char* prefix = nullptr;
    // Each limit is the prefix plus the three characters of "1+2": "Tessorn 1+2" takes 11,
    // "Tesso1+2" takes 8 and "T1+2" takes 4.
    if (record.maxLength >= 11)
        prefix = "Tessorn ";
    else if (record.maxLength >= 8)
        prefix = "Tesso";
    else if (record.maxLength >= 4)
        prefix = "T";
    else
        return 1;
    // Indices count from 0 but names from 1: indices 0 and 1 both give "1+2", 2 and 3 both give
    // "3+4". The 64-bit type keeps first + 1 from overflowing at the largest index.
    const std::int64_t first = index % 2 == 0 ? std::int64_t{index} + 1 : index;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s%lld+%lld", prefix, static_cast<long long>(first),
                  static_cast<long long>(first + 1));
    record.name = buffer;
    return 1;
}

// Copies at most length - 1 characters and the terminator.
void copyCut(const char* text, std::int32_t length, char* buffer) {
    // A length of 1 passes and writes just the terminator; smaller lengths leave the buffer
    // untouched.
    if (buffer == nullptr || length <= 0) return;
    const std::size_t n = std::min(std::strlen(text), static_cast<std::size_t>(length - 1));
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

} // namespace

std::int32_t TessornInstrument::getInputProperties(std::int32_t index, QX::AB::ChannelProperties& record) {
    return nameChannel(index, record);
}

std::int32_t TessornInstrument::getOutputProperties(std::int32_t index, QX::AB::ChannelProperties& record) {
    return nameChannel(index, record);
}

void TessornInstrument::getProgramName(std::int32_t, std::int32_t index, std::int32_t length, char* buffer) {
    if (index == -1) index = getProgram();
    const TInstr* instrument = mTessorn.GetTargetInstrument();
    // The placeholder goes in first and stays unless every check below passes, so a missing
    // instrument, an index out of range and an unused slot all read "<empty>".
    copyCut("<empty>", length, buffer);
    const TSnapBank* bank = instrument != nullptr ? instrument->GetCurrentBank() : nullptr;
    if (bank != nullptr && index >= 0 && index < TSnapBank::kSnapshots &&
        bank->mUsed[static_cast<std::size_t>(index)] != 0)
        copyCut(instrument->GetSnapshotName(index).GetText(), length, buffer);
}

void TessornInstrument::setProgramName(std::int32_t, std::int32_t index, const char* text) {
    // As in getProgramName, -1 stands for the current program.
    if (index == -1) index = getProgram();
    TInstr* instrument = mTessorn.GetTargetInstrument();
    if (instrument == nullptr || text == nullptr) return;
    instrument->RenameSnapshot(index, TStr(text));
}

std::int32_t TessornInstrument::getNumParameters(std::int32_t flag) const {
    TEnsemble* ensemble = mTessorn.GetAttachedEnsemble();
    if (flag != 0 || ensemble == nullptr) return 0;
    return ensemble->GetAutomationCount();
}

std::int32_t TessornInstrument::getParameterProperties(std::int32_t index, QX::AB::ParameterInfo& info) {
    const TEnsemble* ensemble = mTessorn.GetAttachedEnsemble();
    if (ensemble == nullptr) return IInstrument::getParameterProperties(index, info);
    // Seeded with the host's own values, so whatever the ensemble doesn't set goes back to the
    // host unchanged.
    TParameterInfo properties;
    properties.nameCapacity = info.nameLimit;
    properties.minimum = info.minimum;
    properties.maximum = info.maximum;
    properties.defaultValue = info.defaultValue;
    ensemble->GetAutomationProperties(index, properties);
    if (info.nameLimit > 0) info.name = properties.name;
    info.flags[0] = properties.automatable ? 1 : 0;
    info.minimum = properties.minimum;
    info.maximum = properties.maximum;
    info.defaultValue = properties.defaultValue;
    info.parameterNumber = index;
    info.parameterIndex = index;
    return 1;
}

std::int32_t TessornInstrument::getProgram() {
    return TessornAutomation::GetProgram(mTessorn);
}

void TessornInstrument::setProgram(std::int32_t index) {
    TessornAutomation::SetProgram(mTessorn, index);
}

float TessornInstrument::getParameter(std::int32_t, std::int32_t index) {
    return TessornAutomation::GetParameter(mTessorn, index);
}

void TessornInstrument::setParameter(std::int32_t index, float value, std::int32_t, std::int32_t) {
    TessornAutomation::SetParameter(mTessorn, index, value);
}

void TessornInstrument::getParameterName(std::int32_t index, std::int32_t length, std::string& text) {
    // The clamp stops a negative length from turning into a huge vector size. The extra zero byte
    // ends the text even if all count characters are filled.
    const std::int32_t count = std::clamp(length, 0, 1024);
    std::vector<char> buffer(static_cast<std::size_t>(count) + 1, '\0');
    TessornAutomation::GetParameterName(mTessorn, index, buffer.data(), count);
    text = buffer.data();
}

void TessornInstrument::getParameterDisplay(std::int32_t index, std::string& text) {
    TessornAutomation::GetParameterDisplay(mTessorn, index, text);
}

void TessornInstrument::getParameterValueText(std::int32_t index, float x, std::string& text) {
    TessornAutomation::GetParameterDisplayFor(mTessorn, index, x, text);
}

bool TessornInstrument::setParameterFromText(std::int32_t index, const char* text, float& value) {
    // Null text is refused before parsing, which leaves value as it was.
    return text != nullptr && TessornAutomation::ParseParameterDisplay(mTessorn, index, text, value);
}

void TessornInstrument::mapIndex(std::int32_t index, std::int32_t& group, std::int32_t& parameter) {
    TessornAutomation::MapParameterIndex(mTessorn, index, group, parameter);
}
