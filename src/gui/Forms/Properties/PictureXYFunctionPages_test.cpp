// The XY page: a typed axis label is one step of its own, the mouse mode switch another; the Y
// range goes to the second value source.
#include "PictureXYFunctionPages.h"

#include "DocumentAccess.h"
#include "FunctionPagesTestSupport_test.h"
#include "ModuleTypeId.h"
#include "TSModul.h"
#include "ViewParams.h"

#include <gtest/gtest.h>

#include <string>

namespace picture_xy_pages_test {

using functionpagetest::PageTest;
using XYPage = PageTest;

TEST_F(XYPage, EachLabelAndTheMouseModeIsOneStep) {
    TSModul* xy = s->Create(MT_XY);
    auto page = Load<PrpFuncXYForm>(xy);
    const struct Case {
        int32_t field;
        const char* text;
        const char* x;
        const char* y;
    } cases[] = {{PrpFuncXYForm::kLabelY, "Cutoff", "X", "Cutoff"},
                 {PrpFuncXYForm::kLabelX, "Pan", "Pan", "Cutoff"}};
    for (const Case& c : cases) {
        const int steps = Steps();
        Confirm(*page, c.field, c.text);
        EXPECT_EQ(Steps(), steps + 1) << c.text;
        EXPECT_EQ(std::string(XYViewParamsOf(*xy)->GetXLabel().GetText()), c.x);
        EXPECT_EQ(std::string(XYViewParamsOf(*xy)->GetYLabel().GetText()), c.y);
    }
    Undo().Undo();
    EXPECT_EQ(std::string(XYViewParamsOf(*xy)->GetXLabel().GetText()), "X");
    const int steps = Steps();
    Click(*page, PrpFuncXYForm::kIncremental);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(LastStep(), "Set Incremental Mode");
    EXPECT_NE(XYViewParamsOf(*xy)->GetIncremental(), 0);
}

TEST_F(XYPage, TheYRangeIsTheSecondSources) {
    TSModul* xy = s->Create(MT_XY);
    auto page = Load<PrpFuncXYForm>(xy);
    const float maxX = xy->GetRangeMax();
    Enter(*page, 24, 5.0f);
    EXPECT_FLOAT_EQ(xy->GetRangeMax2(), 5.0f);
    EXPECT_FLOAT_EQ(xy->GetRangeMax(), maxX);
    EXPECT_EQ(LastStep(), "Max. Y Value");
}

} // namespace picture_xy_pages_test
