#include "TessornInstrument.h"

#include "TessornAutomation.h"

#include <algorithm>
#include <vector>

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
    const std::int32_t count = std::clamp(length, 0, 1024);
    std::vector<char> buffer(static_cast<std::size_t>(count) + 1, '\0');
    TessornAutomation::GetParameterName(mTessorn, index, buffer.data(), count);
    text = buffer.data();
}

void TessornInstrument::getParameterDisplay(std::int32_t index, std::string& text) {
    TessornAutomation::GetParameterDisplay(mTessorn, index, text);
}

void TessornInstrument::getParameterDisplayFor(std::int32_t index, float x, std::string& text) {
    TessornAutomation::GetParameterDisplayFor(mTessorn, index, x, text);
}

bool TessornInstrument::parseParameter(std::int32_t index, const char* text, float& value) {
    return text != nullptr && TessornAutomation::ParseParameterDisplay(mTessorn, index, text, value);
}

void TessornInstrument::mapIndex(std::int32_t index, std::int32_t& group, std::int32_t& parameter) {
    TessornAutomation::MapParameterIndex(mTessorn, index, group, parameter);
}
