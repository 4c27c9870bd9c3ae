// The pages of bound fields: each entry records one command named after the field, which undo
// takes back; integer fields round half away from zero.
#include "ComposedFunctionPages.h"

#include "DocumentAccess.h"
#include "FunctionPagesTestSupport_test.h"
#include "ModuleTypeId.h"
#include "TSModul.h"

#include <gtest/gtest.h>

namespace composed_function_pages_test {

using functionpagetest::PageTest;
using ComposedPages = PageTest;

TEST_F(ComposedPages, ConstantValueNamesTheModuleAndUndoes) {
    TSModul* constant = s->Create(MT_Constant);
    constant->SetRangeMin(1.0f);
    const std::string before = ModuleName(*constant);
    auto page = Load<PrpFuncConstantForm>(constant);
    const int steps = Steps();
    Enter(*page, 1, 2.5f);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(LastStep(), "Set Constant Value");
    EXPECT_FLOAT_EQ(constant->GetRangeMin(), 2.5f);
    EXPECT_EQ(ModuleName(*constant), "2.5");
    Undo().Undo();
    EXPECT_FLOAT_EQ(constant->GetRangeMin(), 1.0f);
    EXPECT_EQ(ModuleName(*constant), before);
}

TEST_F(ComposedPages, LampRangeAndContinuous) {
    TSModul* lamp = s->Create(MT_Lamp);
    auto page = Load<PrpFuncLampForm>(lamp);
    const int steps = Steps();
    Enter(*page, 9, 0.5f);
    EXPECT_EQ(LastStep(), "Max Value");
    EXPECT_FLOAT_EQ(lamp->GetRangeMax(), 0.5f);
    // A drag's steps change nothing.
    Enter(*page, 7, -3.0f, false);
    EXPECT_EQ(Steps(), steps + 1);
    const int32_t continuous = lamp->GetLampOption();
    Click(*page, 3);
    EXPECT_EQ(Steps(), steps + 2);
    EXPECT_EQ(LastStep(), "Continuous");
    EXPECT_NE(lamp->GetLampOption(), continuous);
    Undo().Undo();
    EXPECT_EQ(lamp->GetLampOption(), continuous);
}

TEST_F(ComposedPages, RouterWrapSwitchSetsAndUndoUnsets) {
    TSModul* router = s->Create(MT_RouterMTo1);
    auto page = Load<PrpFuncRouterMForm>(router);
    ASSERT_EQ(router->GetWrapMode(), 0);
    Click(*page, 4);
    EXPECT_EQ(LastStep(), "Router Wrap Mode");
    EXPECT_EQ(router->GetWrapMode(), 1);
    Undo().Undo();
    EXPECT_EQ(router->GetWrapMode(), 0);
}

TEST_F(ComposedPages, ControllerNumberRoundsHalfAwayFromZero) {
    TSModul* out = s->Create(MT_ControllerOut);
    auto page = Load<PrpFuncETMCtrlForm>(out);
    struct Case {
        float entered;
        int32_t stored;
    };
    for (const Case c : {Case{126.5f, 127}, Case{3.49f, 3}, Case{-0.4f, 0}}) {
        Enter(*page, 3, c.entered);
        EXPECT_EQ(out->GetNoteNr(), c.stored) << c.entered;
        EXPECT_EQ(LastStep(), "Controller Number");
    }
    Click(*page, 9);
    EXPECT_EQ(LastStep(), "Disable Midi Out");
    EXPECT_NE(out->GetMidiCtrlOption(), 0);
}

// The buffer length fields of the Scope (milliseconds) and of a Single Delay on events (events):
// one step each, named after the field; undo brings the stored length
// back. Without an engine the module has no buffer: the length is stored as entered.
TEST_F(ComposedPages, BufferLengthFieldsStoreTheLengthAndUndo) {
    TSModul* scope = s->Create(MT_Scope);
    TSModul* eventDelay = s->Create(MT_SingleDelay);
    eventDelay->mSignalKind = TSModul::kSignalEvent;
    auto scopePage = Load<PrpFuncScopeForm>(scope);
    auto delayPage = Load<PrpFuncEventDelayForm>(eventDelay);
    struct Case {
        PropertiesForm* page;
        TSModul* module;
        int32_t field;
        float entered;
        int32_t stored;
        const char* step;
    };
    const auto length = [scope](const Case& c) {
        return c.module == scope ? DelayBufferLength(*c.module) : EventDelayBufferLength(*c.module);
    };
    const Case cases[] = {
        {scopePage.get(), scope, 6, 250.0f, 250, "Change Buffer Size"},
        {delayPage.get(), eventDelay, 4, 100.4f, 100, "Change Event Delay Buffer Size"},
        // Beyond the field's range: its largest length.
        {scopePage.get(), scope, 6, 5e9f, 1000000, "Change Buffer Size"},
    };
    for (const Case& c : cases) {
        const int32_t before = length(c);
        const int steps = Steps();
        Enter(*c.page, c.field, c.entered);
        EXPECT_EQ(Steps(), steps + 1) << c.step;
        EXPECT_EQ(LastStep(), c.step);
        EXPECT_EQ(length(c), c.stored) << c.entered;
        Undo().Undo();
        EXPECT_EQ(length(c), before) << c.step;
    }
}

} // namespace composed_function_pages_test
