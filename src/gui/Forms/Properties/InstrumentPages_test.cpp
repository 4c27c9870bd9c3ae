// The instrument, ensemble and info pages over a structure with its undo manager: voice assign
// modes, the voice counts' limits, the own tune, event loops, the panel lock of the top module, the
// control rate and the info text.
#include "InstrumentPages.h"

#include "DocumentAccess.h"
#include "FunctionPagesTestSupport_test.h"
#include "ModuleTypeId.h"
#include "ProcessingTestSupport_test.h"
#include "TInstr.h"
#include "TSModul.h"

#include <gtest/gtest.h>

namespace instrument_pages_test {

using functionpagetest::PageTest;

class InstrumentPage : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        module = s->Create(MT_Instrument);
        instrument = OwningInstrument(*module);
        ASSERT_NE(instrument, nullptr);
        Undo().Clear();
    }
    TSModul* module = nullptr;
    TInstr* instrument = nullptr;
};

TEST_F(InstrumentPage, VoiceAssignSwitchesStoreTheirModes) {
    auto page = Load<PrpFuncInstrForm>(module);
    struct Case {
        int32_t control;
        int32_t mode;
    };
    // "Nearest" is mode 4; afterwards only the switch of the mode is on.
    for (const Case c : {Case{31, 4}, Case{38, 1}, Case{33, 2}, Case{35, 0}}) {
        const int steps = Steps();
        Click(*page, c.control);
        EXPECT_EQ(Steps(), steps + 1) << c.control;
        EXPECT_EQ(LastStep(), "Voice Assign Mode");
        EXPECT_EQ(instrument->mVoiceAssignMode, c.mode) << c.control;
        for (int32_t id : {31, 33, 35, 38})
            EXPECT_EQ(State(*page, id), id == c.control ? 1 : 0) << c.control;
    }
    Undo().Undo();
    EXPECT_EQ(instrument->mVoiceAssignMode, 2);
}

TEST_F(InstrumentPage, VoiceCountRefreshesEveryCount) {
    instrument->SetVoiceNumbers(8, 4, 2);
    auto page = Load<PrpFuncInstrForm>(module);
    EXPECT_FLOAT_EQ(Value(*page, 46), 8.0f);
    EXPECT_FLOAT_EQ(Value(*page, 28), 4.0f);
    EXPECT_FLOAT_EQ(Value(*page, 29), 2.0f);
    // Fewer voices than unison voices cut the unison counts; the page shows them cut.
    Enter(*page, 46, 1.0f);
    EXPECT_EQ(LastStep(), "Voice Number");
    EXPECT_FLOAT_EQ(Value(*page, 46), 1.0f);
    EXPECT_FLOAT_EQ(Value(*page, 28), 1.0f);
    EXPECT_FLOAT_EQ(Value(*page, 29), 1.0f);
    // A unison count above the voice count keeps the voice count; the page shows what was kept.
    Enter(*page, 46, 6.0f);
    Enter(*page, 28, 9.0f);
    EXPECT_EQ(LastStep(), "Unison Voice Number");
    EXPECT_FLOAT_EQ(Value(*page, 46), 6.0f);
    EXPECT_FLOAT_EQ(Value(*page, 28), static_cast<float>(instrument->GetMaxUnison()));
    EXPECT_LE(instrument->GetMaxUnison(), 6);
    Undo().Undo();
    Undo().Undo();
    EXPECT_EQ(instrument->mVoices, 1);
}

// The field shows and sets the own tune, so undo puts the own tune back, not the effective one.
TEST_F(InstrumentPage, TuneFieldWorksOnTheOwnTune) {
    OwningInstrument(*s->top)->SetTune(3.0f, false);
    instrument->SetTune(1.0f, false);
    ASSERT_FLOAT_EQ(instrument->GetEffectiveTune(), 4.0f);
    auto page = Load<PrpFuncInstrForm>(module);
    EXPECT_FLOAT_EQ(Value(*page, 20), 1.0f);
    Enter(*page, 20, 2.0f);
    EXPECT_EQ(LastStep(), "Tune");
    EXPECT_FLOAT_EQ(instrument->GetTune(), 2.0f);
    EXPECT_FLOAT_EQ(instrument->GetEffectiveTune(), 5.0f);
    EXPECT_FLOAT_EQ(Value(*page, 20), 2.0f);
    Undo().Undo();
    EXPECT_FLOAT_EQ(instrument->GetTune(), 1.0f);
    EXPECT_FLOAT_EQ(instrument->GetEffectiveTune(), 4.0f);
}

TEST_F(InstrumentPage, EventLoopsSwitchIsOneGroupOnTheOffFlag) {
    auto page = Load<PrpFuncInstrForm>(module);
    const bool off = AreEventLoopsOff(*module);
    EXPECT_EQ(State(*page, 12), off ? 0 : 1);
    Click(*page, 12);
    EXPECT_EQ(LastStep(), "Enable Event Loops");
    EXPECT_EQ(AreEventLoopsOff(*module), !off);
    Undo().Undo();
    EXPECT_EQ(AreEventLoopsOff(*module), off);
}

TEST_F(InstrumentPage, LockSwitchOfTheTopModuleRecordsNothing) {
    // An ensemble's lock keeps every instrument locked; here it is off.
    s->ensemble.SetPanelLocked(false);
    auto page = Load<PrpFuncInstrForm>(s->top.get());
    const int steps = Steps();
    Click(*page, PrpFuncInstrForm::kPanelLock);
    EXPECT_EQ(Steps(), steps);
    auto own = Load<PrpFuncInstrForm>(module);
    const bool locked = instrument->IsPanelLocked();
    EXPECT_EQ(State(*own, PrpFuncInstrForm::kPanelLock), locked ? 1 : 0);
    Click(*own, PrpFuncInstrForm::kPanelLock);
    EXPECT_EQ(State(*own, PrpFuncInstrForm::kPanelLock), locked ? 0 : 1);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_NE(instrument->IsPanelLocked(), locked);
}

TEST_F(InstrumentPage, EnsembleControlRateIsSetWithoutAStep) {
    proctest::TestController engine(s->ensemble);
    auto page = Load<PrpFuncEnsForm>(s->top.get());
    EXPECT_EQ(Caption(*page, PrpFuncEnsForm::kControlRate), "400");
    const int steps = Steps();
    Choose(*page, PrpFuncEnsForm::kControlRate, "3200");
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(engine.controlRate, 3200);
    EXPECT_EQ(Caption(*page, PrpFuncEnsForm::kControlRate), "3200");
}

using InfoPage = PageTest;

TEST_F(InfoPage, SameTextRecordsNothingAnotherOneStep) {
    TSModul* instrument = s->Create(MT_Instrument);
    auto page = Load<PropertiesInfoForm>(instrument);
    QX::KGL::TextEditControl* field = page->GetTextField();
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->isReadOnly());
    const std::string before = ModuleInfo(*instrument);
    EXPECT_EQ(field->getText(), before);
    const int steps = Steps();
    Confirm(*page, PropertiesInfoForm::kText, before);
    EXPECT_EQ(Steps(), steps);
    Confirm(*page, PropertiesInfoForm::kText, "A bass voice");
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(LastStep(), "Set Info");
    EXPECT_EQ(ModuleInfo(*instrument), "A bass voice");
    Undo().Undo();
    EXPECT_EQ(ModuleInfo(*instrument), before);
}

TEST_F(InfoPage, FixedInfoIsReadOnlyAndNoTargetEmpty) {
    TSModul* constant = s->Create(MT_Constant);
    auto page = Load<PropertiesInfoForm>(constant);
    QX::KGL::TextEditControl* field = page->GetTextField();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isReadOnly());
    EXPECT_EQ(field->getItem().getFontId(), 4);
    page->SetTarget(s->Create(MT_Instrument), 0);
    EXPECT_FALSE(field->isReadOnly());
    page->SetTarget(nullptr, 0);
    EXPECT_TRUE(field->isReadOnly());
    EXPECT_EQ(field->getText(), "");
}

} // namespace instrument_pages_test
