/*
 * Checks the default behaviour of IInstrument through a minimal subclass that supplies just the
 * pure virtual methods. The cases cover capability answers, padded names, number texts and index
 * lookups with mapping off and on.
 */
#include "IInstrument.h"

#include <gtest/gtest.h>

namespace {

class Fixed : public QX::AB::IInstrument {
public:
    std::int32_t getProgram() override { return 0; }
    void setProgram(std::int32_t) override {}
    // Eighths are exact in a float, so index 3 prints as "0.375" without rounding.
    float getParameter(std::int32_t, std::int32_t index) override { return static_cast<float>(index) / 8.0f; }
    void setParameter(std::int32_t, float, std::int32_t, std::int32_t) override {}
    void getParameterName(std::int32_t index, std::int32_t, std::string& text) override {
        text = "P" + std::to_string(index);
    }
};

TEST(Instrument, CapabilitiesAndNames) {
    Fixed instrument;
    EXPECT_EQ(instrument.canDo("receiveVstMidiEvent"), 1);
    EXPECT_EQ(instrument.canDo("conformsToWindowRules"), 1);
    EXPECT_EQ(instrument.canDo("offline"), -1);
    EXPECT_EQ(instrument.canDo(""), 0);
    EXPECT_EQ(instrument.canDo(nullptr), 0);
    std::string text;
    instrument.getChannelName(3, text);
    EXPECT_EQ(text, "MIDI-Chan.  3");
    instrument.getChannelName(12, text);
    EXPECT_EQ(text, "MIDI-Chan. 12");
    QX::AB::NameRecord record;
    record.length = 10;
    instrument.getProductName(record);
    EXPECT_EQ(record.kind, 3);
    // The explicit length 10 keeps the three trailing NULs, which a plain literal would lose.
    EXPECT_EQ(record.text, std::string("Tessorn\0\0\0", 10));
    EXPECT_EQ(instrument.getNumPrograms(), 128);
    EXPECT_EQ(instrument.getNumParameters(0), 1000);
    EXPECT_EQ(instrument.getNumParameters(1), 0);
}

TEST(Instrument, DisplaysParsingAndTheIdentityMapping) {
    Fixed instrument;
    std::string text;
    instrument.getParameterValueText(4, 0.25f, text);
    EXPECT_EQ(text, "0.250");
    instrument.getParameterDisplay(3, text);
    EXPECT_EQ(text, "0.375");
    float value = -1.0f;
    EXPECT_TRUE(instrument.setParameterFromText(0, " 0.75x", value));
    EXPECT_FLOAT_EQ(value, 0.75f);
    // Reset to a marker, to show that failed parsing leaves the value alone.
    value = -1.0f;
    EXPECT_FALSE(instrument.setParameterFromText(0, "abc", value));
    EXPECT_EQ(value, -1.0f);
    QX::AB::ParameterInfo info;
    info.nameLimit = 2;
    instrument.getParameterProperties(17, info);
    // The full name "P17" is cut to the two characters of nameLimit.
    EXPECT_EQ(info.name, "P1");
    EXPECT_EQ(info.parameterIndex, 17);
    EXPECT_EQ(info.reserved2, -1);
    std::int32_t group = -1, parameter = -1;
    instrument.mapIndex(7, group, parameter);
    EXPECT_EQ(group, 7);
    EXPECT_EQ(parameter, 0);
    // With mapping off the first argument comes back and the second is ignored.
    EXPECT_EQ(instrument.findParameter(7, 2), 7);
    // With the mapping on, the map gives each parameter its own host index.
    instrument.setMappingEnabled(true);
    EXPECT_EQ(instrument.open(), 1);
    // With one group the key is 7 * 1 + 0, and parameter 7 is the eighth entered, so it has host
    // index 7.
    EXPECT_EQ(instrument.findParameter(7, 2), 7);
    instrument.mapIndex(7, group, parameter);
    EXPECT_EQ(group, 7);
    EXPECT_EQ(parameter, 0);
}

} // namespace
