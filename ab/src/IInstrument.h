// IInstrument: the instrument as the audio bridge sees it: programs, parameters with names, values,
// display texts and properties, names of the product and its channels, and capability answers in
// the manner of a plug-in host. The program's main controller derives from it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QX::AB {

struct ParameterInfo {
    std::int32_t nameLimit = 0;
    std::string name;
    std::string label;
    std::int32_t reserved = 0;
    std::uint8_t flags[3] = {};
    std::int32_t channelMode = 0; // -1: one host parameter per channel group
    std::int32_t groupIndex = 0;  // negative: group 0, numbered by the parameter's own index
    std::int32_t parameterNumber = 0;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.5f;
    std::int32_t spare[4] = {};
    std::int32_t reserved2 = -1;
    std::int32_t parameterIndex = 0;
};

// A product-name record: kind and a text of at most length bytes.
struct NameRecord {
    std::int32_t kind = 0;
    std::int32_t length = 0;
    std::string text;
};

// A channel-name record: the host's maximum name length, the name and a flags word.
struct ChannelProperties {
    std::int32_t maxLength = 0;
    std::string name;
    std::int32_t flags = 0;
};

// What the program supplies about the instrument.
struct InstrumentDescription {
    const char* productName = "Tessorn";
    std::int32_t programs = 128;
    std::int32_t parameters = 1000;
    std::int32_t channelGroups = 1;
};

class IInstrument {
public:
    explicit IInstrument(const InstrumentDescription& description = {}) : mDescription(description) {}
    virtual ~IInstrument() = default;
    IInstrument(const IInstrument&) = delete;
    IInstrument& operator=(const IInstrument&) = delete;

    // Rebuilds the parameter map; 1.
    virtual std::int32_t open();
    // 1 for the host capabilities it has, -1 for the ones it refuses, 0 for others.
    virtual std::int32_t canDo(const char* text) const;
    virtual void getProductName(NameRecord& record) const;
    virtual void getProductString(NameRecord& record) const { getProductName(record); }
    virtual std::int32_t getNumChannelGroups() const { return mDescription.channelGroups; }
    // "MIDI-Chan. %2d" with the index.
    virtual void getChannelName(std::int32_t index, std::string& text) const;
    // The name of an audio input (output) channel; 0 when the instrument names none.
    virtual std::int32_t getInputProperties(std::int32_t index, ChannelProperties& record) {
        (void)index, (void)record;
        return 0;
    }
    virtual std::int32_t getOutputProperties(std::int32_t index, ChannelProperties& record) {
        (void)index, (void)record;
        return 0;
    }
    virtual std::int32_t getNumPrograms() const { return mDescription.programs; }
    // The name of a program (index -1: the current one) as at most length - 1 characters and a
    // terminator; nothing for a length below 1.
    virtual void getProgramName(std::int32_t argument, std::int32_t index, std::int32_t length,
                                char* buffer) {
        (void)argument, (void)index;
        if (buffer != nullptr && length > 0) buffer[0] = '\0';
    }
    virtual void setProgramName(std::int32_t argument, std::int32_t index, const char* text) {
        (void)argument, (void)index, (void)text;
    }
    virtual std::int32_t getProgram() = 0;
    virtual void setProgram(std::int32_t index) = 0;
    virtual std::int32_t getNumParameters(std::int32_t flag) const {
        return flag != 0 ? 0 : mDescription.parameters;
    }
    // Fills the record; 1.
    virtual std::int32_t getParameterProperties(std::int32_t index, ParameterInfo& info);
    // setParameter (c, d, b, a); 1.
    virtual std::int32_t setParameterRaw(std::int32_t a, std::int32_t b, std::int32_t c, float d,
                                         std::int32_t e, std::int32_t f);
    virtual void getParameterDisplay(std::int32_t index, std::string& text);
    virtual void getParameterValueText(std::int32_t index, float x, std::string& text);
    // A number read from the text as a normalised value; false when none can be read.
    virtual bool setParameterFromText(std::int32_t index, const char* text, float& value);
    virtual float getParameter(std::int32_t group, std::int32_t index) = 0;
    virtual void setParameter(std::int32_t index, float value, std::int32_t channel, std::int32_t a) = 0;
    virtual void getParameterName(std::int32_t index, std::int32_t length, std::string& text) = 0;
    virtual void mapIndex(std::int32_t index, std::int32_t& group, std::int32_t& parameter);
    virtual std::int32_t findParameter(std::int32_t a, std::int32_t b);

    void setMappingEnabled(bool on) { mMappingEnabled = on; }

protected:
    const InstrumentDescription& description() const { return mDescription; }

private:
    void buildMap();

    InstrumentDescription mDescription;
    std::vector<std::unique_ptr<std::map<std::int32_t, std::int32_t>>> mGroupMaps;
    std::vector<std::int32_t> mFlatMap;
    bool mMappingEnabled = false;
};

} // namespace QX::AB
