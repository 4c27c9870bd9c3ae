// Text views: the Multi Text's string index from its input (NaN, infinities, the ends), the string
// it shows on a real form as the input moves, none without strings, and the Text control's info
// text.
#include "TextView.h"

#include "CtrlData.h"
#include "ModuleTypeId.h"
#include "PanelTestSupport_test.h"
#include "TSModul.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using paneltest::PanelFixture;

TEST(MultiTextIndex, TheInputPicksAStringWithinTheList) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct Case {
        float value;
        int32_t count, index;
    } cases[] = {
        {7.9f, 3, 2}, {-3.0f, 3, 0}, {1.99f, 3, 1}, {2.0f, 3, 2},  {0.0f, 3, 0},  {-0.5f, 3, 0}, {nan, 3, 0},
        {inf, 3, 2},  {-inf, 3, 0},  {3e9f, 3, 2},  {-3e9f, 3, 0}, {5.0f, 0, -1}, {nan, 0, -1},  {0.0f, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextView::IndexOf(c.value, c.count), c.index) << c.value << " of " << c.count;
}

struct TextPanel : PanelFixture {
    void Tick() {
        int record = 0;
        panelA->form.handleEvent(QX::UIA::kEventTimer, &record);
    }
};

TEST_F(TextPanel, AMultiTextShowsTheStringItsInputSelects) {
    TSModul* multi = structure->Create(MT_MultiText);
    // Both kept active, so that the processing update lays out the oscillator's output.
    TSModul* osc = structure->Create(170);
    osc->SetAlwaysActive(1);
    multi->SetAlwaysActive(1);
    structure->Wire(osc, 0, multi, 0);
    float* input = osc->mpMem->OutputValue(2, 0);
    auto* holder = dynamic_cast<TextCtrlData*>(multi->mpCtrlData);
    ASSERT_NE(holder, nullptr);
    auto* view = dynamic_cast<TextView*>(Show(multi, 1, TArea(20, 20, 20, 20)));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetCtrlViewData()->GetCtrlSize(), TPoint(128, 12));
    // Without strings nothing is shown, whatever the value.
    *input = 1.0f;
    Tick();
    EXPECT_EQ(view->GetShownText(), "");
    for (const char* text : {"one", "two", "three"})
        holder->SetEntry(holder->AppendEntry(), TStr(text));
    const struct Step {
        float value;
        const char* shown;
    } steps[] = {
        {7.9f, "three"}, {-3.0f, "one"}, {1.2f, "two"}, {std::numeric_limits<float>::quiet_NaN(), "one"}};
    for (const Step& s : steps) {
        *input = s.value;
        Tick();
        EXPECT_EQ(view->GetShownText(), s.shown) << s.value;
    }
    // The shown string goes: the index stays until the next tick clamps it.
    *input = 2.0f;
    Tick();
    holder->RemoveEntry(2);
    EXPECT_EQ(view->GetShownIndex(), 2);
    EXPECT_EQ(view->GetShownText(), "");
    Tick();
    EXPECT_EQ(view->GetShownText(), "two");
    panelA->Paint();
}

TEST_F(TextPanel, ATextControlFollowsItsModulesInfoText) {
    TSModul* text = structure->Create(MT_Text);
    auto* view = dynamic_cast<TextView*>(Show(text, 1, TArea(20, 20, 20, 20)));
    ASSERT_NE(view, nullptr);
    text->mInfo = "Hello";
    text->mpCtrlData->GetData(1)->NotifyViews(CtrlView::kNotifyState);
    EXPECT_EQ(view->GetShownText(), "Hello");
    text->mInfo = "Changed text";
    text->mpCtrlData->GetData(1)->NotifyViews(CtrlView::kNotifyState);
    EXPECT_EQ(view->GetShownText(), "Changed text");
    // The text lies in a raised light grey field (the new record's frame), centred.
    const QX::UIA::Picture picture = panelA->Paint();
    const TArea& g = view->GetGraphicArea();
    const TPoint at(view->GetPosition().x + g.left + 1, view->GetPosition().y + g.top + 1);
    EXPECT_EQ(picture.getPixels()[at.y * paneltest::FormPanel::kWidth + at.x], 0xffc0c0c0u);
    EXPECT_EQ(g.left, 2);
}

} // namespace
