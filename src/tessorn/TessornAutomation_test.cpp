/*
 * Checks the host-facing parameter and program functions against one instrument with a single
 * fader, first directly and then through the instrument interface built on them. Index 0 is the
 * fader, and index 150 lies beyond the instrument's range and stands for a parameter nobody owns.
 * Many expected values are computed from the fader's own source, so the tests check the passing on
 * of values rather than the conversion itself.
 */
#include "TessornAutomation.h"

#include "AutomationTestSupport_test.h"
#include "TEnsemble.h"
#include "TSrcVar.h"
#include "TTessorn.h"
#include "TessornInstrument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// An instrument "Synth" at 0..99 with a fader "Cutoff" (id 1) ranging 0..200, and the controller
// attached to the ensemble.
class HostLayer : public autotest::AutomationTestOf<TTessorn> {
protected:
    // The instrument claims 100 indices, 0 to 99. With the fader's maximum at 200, a normalised
    // 1.0 must display as "200".
    void SetUp() override {
        controller.AttachEnsemble(&ensemble);
        synth = AddInstrument(100, "Synth");
        cutoff = Create(synth->mpModule, MT_Fader, "Cutoff");
        cutoff->mpSrcVar->SetRangeMax(200.0f);
    }
    TInstr* synth = nullptr;
    TSModul* cutoff = nullptr;
};

TEST_F(HostLayer, ParameterNamesByNamingMode) {
    struct Case {
        int32_t mode;
        int32_t index;
        int32_t count;
        const char* name;
    };
    // The count leaves out the terminator. In mode 0 a count of 4 cuts "P0001" to "0001" and a
    // count of 2 cuts "P0042" to "42", keeping the end of the text. In mode 1 an unowned index
    // gets a placeholder numbered from one: 150 gives 151.
    const Case cases[] = {
        {0, 0, 4, "0001"}, {0, 0, 8, "P0001"},   {0, 41, 2, "42"},
        {0, 0, 0, ""},     {1, 0, 24, "Cutoff"}, {1, 150, 16, "{unused151}"},
    };
    for (const Case& k : cases) {
        controller.SetNamingMode(k.mode);
        char buffer[40];
        // The filler makes writes past the end visible. The terminator may sit at index count at
        // the latest, so the byte after it must still be '#'.
        std::fill(std::begin(buffer), std::end(buffer), '#');
        TessornAutomation::GetParameterName(controller, k.index, buffer, k.count);
        EXPECT_STREQ(buffer, k.name) << k.mode << " " << k.count;
        EXPECT_EQ(buffer[k.count + 1], '#') << "nothing past count + terminator";
    }
}

TEST_F(HostLayer, ValuesAndTheirDisplay) {
    TessornAutomation::SetParameter(controller, 0, 0.25f);
    EXPECT_NEAR(TessornAutomation::GetParameter(controller, 0), 0.25f, 0.01f);
    EXPECT_EQ(TessornAutomation::GetParameter(controller, 150), 0.0f);

    std::string text;
    TessornAutomation::GetParameterDisplay(controller, 0, text);
    char expected[32];
    // Built from the fader's actual value instead of a fixed "50", since the value set above is
    // checked only to within 0.01.
    std::snprintf(expected, sizeof expected, "%G", static_cast<double>(cutoff->mpSrcVar->GetModuleValue()));
    EXPECT_EQ(text, expected);
    TessornAutomation::GetParameterDisplayFor(controller, 0, 1.0f, text);
    EXPECT_EQ(text, "200");
    TessornAutomation::GetParameterDisplay(controller, 150, text);
    EXPECT_EQ(text, "0.0");
}

TEST_F(HostLayer, ParsingTypedValues) {
    struct Case {
        const char* text;
        int32_t index;
        bool read;
    };
    // The last case has readable text but an index without a control, so it fails for a different
    // reason than "Hz" and the empty string.
    const Case cases[] = {{"  100 Hz", 0, true}, {"Hz", 0, false}, {"", 0, false}, {"100", 150, false}};
    for (const Case& k : cases) {
        // A marker outside the normalised range, so an untouched value cannot be mistaken for a
        // parsed one.
        float value = -7.0f;
        EXPECT_EQ(TessornAutomation::ParseParameterDisplay(controller, k.index, k.text, value), k.read)
            << k.text;
        if (k.read)
            EXPECT_FLOAT_EQ(value, cutoff->mpSrcVar->OutputToValue(100.0f)) << k.text;
        else
            EXPECT_EQ(value, -7.0f) << "the value stays";
    }
}

TEST_F(HostLayer, ProgramsAndIndexMapping) {
    controller.SetTargetInstrument(synth);
    EXPECT_EQ(TessornAutomation::GetProgram(controller), synth->mCurrentSnapshotSlot);
    int32_t index = 0;
    int32_t channel = 0;
    TessornAutomation::MapParameterIndex(controller, 57, index, channel);
    EXPECT_EQ(index, 57);
    EXPECT_EQ(channel, -1);
    // Both are taken away because they serve different calls: the program is read from the target
    // instrument, the parameter value from the ensemble.
    controller.AttachEnsemble(nullptr);
    controller.SetTargetInstrument(nullptr);
    EXPECT_EQ(TessornAutomation::GetProgram(controller), -1);
    EXPECT_EQ(TessornAutomation::GetParameter(controller, 0), 0.0f);
}

// The instrument interface counts and describes the ensemble's automation parameters; a host that
// asks with the flag set hears of none.
TEST_F(HostLayer, TheInstrumentInterfaceDescribesTheAutomationParameters) {
    TessornInstrument instrument(controller);
    EXPECT_EQ(instrument.getNumParameters(1), 0);
    EXPECT_EQ(instrument.getNumParameters(0), ensemble.GetAutomationCount());
    EXPECT_EQ(instrument.getNumParameters(0), 100);

    QX::AB::ParameterInfo info;
    info.nameLimit = 24;
    EXPECT_EQ(instrument.getParameterProperties(0, info), 1);
    EXPECT_EQ(info.name, "Cutoff");
    EXPECT_EQ(info.maximum, 200.0f);
    EXPECT_EQ(info.flags[0], 1);
    QX::AB::ParameterInfo unused;
    unused.nameLimit = 16;
    // An index beyond the count of 100 is still answered with 1 and gets the placeholder name, cut
    // to the limit set in the record.
    EXPECT_EQ(instrument.getParameterProperties(150, unused), 1);
    EXPECT_EQ(unused.name, "{unused151}");

    std::string text;
    instrument.getParameterValueText(0, 1.0f, text);
    EXPECT_EQ(text, "200");
    float value = -1.0f;
    // The opposite direction of getParameterValueText: an output value typed as text comes back
    // normalised.
    EXPECT_TRUE(instrument.setParameterFromText(0, "100", value));
    EXPECT_FLOAT_EQ(value, cutoff->mpSrcVar->OutputToValue(100.0f));
    EXPECT_FALSE(instrument.setParameterFromText(150, "100", value));
}

} // namespace
