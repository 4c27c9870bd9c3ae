// TessornInstrument: the main controller as the audio bridge's instrument: programs are the target
// instrument's snapshots and parameters the ensemble's automation ranges (TessornAutomation); the
// audio channels are named in stereo pairs after the product.
#pragma once

#include "IInstrument.h"

class TTessorn;

class TessornInstrument : public QX::AB::IInstrument {
public:
    explicit TessornInstrument(TTessorn& tessorn) : mTessorn(tessorn) {}

    std::int32_t getInputProperties(std::int32_t index, QX::AB::ChannelProperties& record) override;
    std::int32_t getOutputProperties(std::int32_t index, QX::AB::ChannelProperties& record) override;
    std::int32_t getProgram() override;
    void getProgramName(std::int32_t argument, std::int32_t index, std::int32_t length,
                        char* buffer) override;
    void setProgramName(std::int32_t argument, std::int32_t index, const char* text) override;
    std::int32_t getNumParameters(std::int32_t flag) const override;
    std::int32_t getParameterProperties(std::int32_t index, QX::AB::ParameterInfo& info) override;
    void setProgram(std::int32_t index) override;
    float getParameter(std::int32_t group, std::int32_t index) override;
    void setParameter(std::int32_t index, float value, std::int32_t channel, std::int32_t a) override;
    void getParameterName(std::int32_t index, std::int32_t length, std::string& text) override;
    void getParameterDisplay(std::int32_t index, std::string& text) override;
    void getParameterValueText(std::int32_t index, float x, std::string& text) override;
    bool setParameterFromText(std::int32_t index, const char* text, float& value) override;
    void mapIndex(std::int32_t index, std::int32_t& group, std::int32_t& parameter) override;

private:
    TTessorn& mTessorn;
};
