// The XY page: a typed axis label is one step of its own, the mouse mode switch another; the Y
// range goes to the second value source. The Multi Picture page shows its picture's frame count.
#include "PictureXYFunctionPages.h"

#include "DocumentAccess.h"
#include "FunctionPagesTestSupport_test.h"
#include "ModuleTypeId.h"
#include "PanelPicture.h"
#include "PanelPictureTestSupport_test.h"
#include "SharedBmp.h"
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

// "Num Pictures" follows the chosen picture: 0 without one, its frame count (0 counting as one
// frame) with one; the field takes no input.
TEST_F(XYPage, MultiPictureShowsTheFrameCountOfItsPicture) {
    TSModul* multi = s->Create(MT_MultiPicture);
    TBitmapCtrlViewParams* params = PictureParamsOf(*multi);
    ASSERT_NE(params, nullptr);
    auto page = Load<PrpFuncMultiPictureForm>(multi);
    EXPECT_FLOAT_EQ(Value(*page, PrpFuncMultiPictureForm::kNumPictures), 0.0f);
    EXPECT_FALSE(page->getControl(PrpFuncMultiPictureForm::kNumPictures)->isEnabled());
    const struct Case {
        int frames;
        float shown;
    } cases[] = {{4, 4.0f}, {0, 1.0f}};
    for (const Case& c : cases) {
        auto picture = paneltest::PatternPicture(1, c.frames > 0 ? c.frames : 1);
        picture->setFrameCount(c.frames);
        IBmp* bmp = TBmpManager::MakeRecord(std::move(picture), TStr("strip.tga"))->mpPicture.get();
        ASSERT_TRUE(params->SetPicture(bmp));
        page->RefreshAll();
        EXPECT_FLOAT_EQ(Value(*page, PrpFuncMultiPictureForm::kNumPictures), c.shown) << c.frames;
        params->SetPicture(nullptr);
    }
    TBmpManager::Clear();
}

} // namespace picture_xy_pages_test
