// The table page: the step from a count or a size of steps, the page of a module without a table,
// the unit menus refused without one, and the module's clip setting as undoable steps.
#include "TableFunctionPage.h"

#include "DocumentAccess.h"
#include "FunctionPagesTestSupport_test.h"
#include "LabelControl_KGL.h"
#include "MessageRecorder.h"
#include "ModuleTypeId.h"
#include "TArrayModParams.h"
#include "TRealArray.h"
#include "TSModul.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace table_function_page_test {

using functionpagetest::PageTest;
using TablePage = PageTest;

// A control that is absent and one that is no label both give "(none)", so a wrong id shows up as
// a readable mismatch instead of a null access.
std::string LabelText(QX::KGL::Form& page, int32_t id) {
    auto* label = dynamic_cast<QX::KGL::LabelControl*>(page.getControl(id));
    return label != nullptr ? label->getText() : "(none)";
}

// Each case gets a module and table of its own, with the range 0 to 1 and a step of 0.5, so the
// count field starts at 1 / 0.5 = 2 and no case sees the step left by the one before.
TEST_F(TablePage, TheStepComesFromACountOrASizeOfSteps) {
    // A typed size is fitted to whole steps: 1 / 0.3 is about 3.33, which rounds to 3 steps, so
    // the step becomes 1/3 and not 0.3. Zero in either field gives a step of 0 and a count of 0.
    const struct Case {
        int32_t field;
        float value;
        float step;
        float shownSteps;
    } cases[] = {
        {PrpFuncArrayForm::kNumSteps, 4.0f, 0.25f, 4.0f},
        {PrpFuncArrayForm::kStepSize, 0.3f, 1.0f / 3.0f, 3.0f},
        {PrpFuncArrayForm::kStepSize, 0.0f, 0.0f, 0.0f},
        {PrpFuncArrayForm::kNumSteps, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " " + std::to_string(c.value));
        TSModul* module = s->Create(MT_EventTable);
        if (TableOf(*module) == nullptr) module->SetTable(new TRealArray(EnsembleOf(*module)));
        TRealArray* table = TableOf(*module);
        ASSERT_NE(table, nullptr);
        table->SetMinimum(0.0f);
        table->SetMaximum(1.0f);
        table->mStep = 0.5f;
        auto page = Load<PrpFuncArrayForm>(module);
        EXPECT_FLOAT_EQ(Value(*page, PrpFuncArrayForm::kNumSteps), 2.0f);
        // Taken after the page has loaded, so that the comparison below measures the entry alone.
        const int steps = Steps();
        Enter(*page, c.field, c.value);
        EXPECT_FLOAT_EQ(table->mStep, c.step);
        EXPECT_FLOAT_EQ(Value(*page, PrpFuncArrayForm::kNumSteps), c.shownSteps);
        EXPECT_EQ(Steps(), steps) << "the table's settings are no step";
    }
    // The guards that the fields above do not reach: a count that is no number and a negative step
    // both give 0.
    EXPECT_FLOAT_EQ(table_page::StepOfCount(1.0f, std::nanf("")), 0.0f);
    EXPECT_EQ(table_page::CountOfStep(1.0f, -1.0f), 0);
}

TEST_F(TablePage, AModuleWithoutATableShowsEmptyAndRefusesUnits) {
    TSModul* module = s->Create(MT_AudioTable);
    // Takes away any table the new module may have come with.
    module->SetTable(nullptr);
    auto page = Load<PrpFuncArrayForm>(module);
    EXPECT_EQ(LabelText(*page, PrpFuncArrayForm::kXSize), "empty");
    EXPECT_EQ(LabelText(*page, PrpFuncArrayForm::kYSize), "empty");
    EXPECT_EQ(LabelText(*page, PrpFuncArrayForm::kClients), " - ");
    auto* path = dynamic_cast<QX::KGL::TextEditControl*>(page->getControl(PrpFuncArrayForm::kFile));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->getText(), "<empty>");
    for (int32_t id : {PrpFuncArrayForm::kXUnits, PrpFuncArrayForm::kSamplesPerSec, PrpFuncArrayForm::kBpm})
        EXPECT_FALSE(page->getControl(id)->isEnabled()) << id;
    // Drops what loading the page may have reported, so that the one message counted below comes
    // from the refused choice.
    tessorn::testing::clearRecordedMessages();
    Choose(*page, PrpFuncArrayForm::kXUnits, "Milliseconds");
    ASSERT_EQ(tessorn::testing::recordedMessages().size(), 1u);
    EXPECT_EQ(tessorn::testing::recordedMessages()[0].text,
              "Cannot set Units since there is no Table! Unit formats are part of the Table.");
}

TEST_F(TablePage, ClipAndBackRecordsTwoStepsAndUndoRestoresWrapping) {
    TSModul* module = s->Create(MT_EventTable);
    auto page = Load<PrpFuncArrayForm>(module);
    ASSERT_EQ(TableSettingsOf(*module)->mClip, 0);
    const int steps = Steps();
    // Wrapping is already set, so choosing it again must not add an undo step.
    Choose(*page, PrpFuncArrayForm::kClipWrap, "Wrap");
    EXPECT_EQ(Steps(), steps);
    Choose(*page, PrpFuncArrayForm::kClipWrap, "Clip");
    Choose(*page, PrpFuncArrayForm::kClipWrap, "Wrap");
    EXPECT_EQ(Steps(), steps + 2);
    EXPECT_EQ(LastStep(), "Table ClipWrap");
    // The setting ran 0, 1, 0. Taking back the last step gives 1 (clip), and taking back the one
    // before it gives 0 (wrap).
    Undo().Undo();
    EXPECT_EQ(TableSettingsOf(*module)->mClip, 1);
    Undo().Undo();
    EXPECT_EQ(TableSettingsOf(*module)->mClip, 0);
}

} // namespace table_function_page_test
