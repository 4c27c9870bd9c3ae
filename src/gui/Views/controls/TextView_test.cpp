// Text views: the Multi Text's string index from its input (NaN, infinities, the ends), the string
// its hosted text field shows on a real form as the input moves, none without strings, the Text
// control's info text, the field that goes with a hidden text and comes back new, and the field's
// font, margins and alignment by the frame and height of the picture area.
#include "TextView.h"

#include "CtrlData.h"
#include "ModuleTypeId.h"
#include "SelectorTestSupport_test.h"
#include "TSModul.h"
#include "TessornPanelControls.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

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

// The text view hosts its field on a form of its own, as the selectors host their children.
struct TextPanel : selectortest::SelectorPanel {
    // What the view's text field shows; "(no field)" without one.
    static std::string FieldText(const TextView& view) {
        return view.GetTextEdit() != nullptr ? view.GetTextEdit()->getText() : std::string("(no field)");
    }
    // The pixels of the raised field's picture area that are not its light grey: the text's.
    static int32_t TextPixels(const TextView& view, const QX::UIA::Picture& picture) {
        const TArea& g = view.GetGraphicArea();
        const TPoint at = view.GetPosition();
        int32_t count = 0;
        for (int32_t y = at.y + g.top; y < at.y + g.bottom; ++y)
            for (int32_t x = at.x + g.left; x < at.x + g.right; ++x)
                count += picture.getPixels()[y * paneltest::FormPanel::kWidth + x] != 0xffc0c0c0u ? 1 : 0;
        return count;
    }
    TextView* ShowText(TSModul* module) {
        return dynamic_cast<TextView*>(Show(module, 1, TArea(20, 20, 20, 20)));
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
    TextView* view = ShowText(multi);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetCtrlViewData()->GetCtrlSize(), TPoint(128, 12));
    ASSERT_NE(view->GetTextEdit(), nullptr);
    // Without strings nothing is shown, whatever the value.
    *input = 1.0f;
    Tick();
    EXPECT_EQ(FieldText(*view), "");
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
        EXPECT_EQ(FieldText(*view), s.shown) << s.value;
    }
    // The shown string goes: the index stays until the next tick clamps it.
    *input = 2.0f;
    Tick();
    EXPECT_EQ(FieldText(*view), "three");
    holder->RemoveEntry(2);
    EXPECT_EQ(view->GetShownIndex(), 2);
    EXPECT_EQ(view->GetShownText(), "");
    Tick();
    EXPECT_EQ(FieldText(*view), "two");
    panelA->Paint();
}

TEST_F(TextPanel, ATextControlFollowsItsModulesInfoText) {
    TSModul* text = structure->Create(MT_Text);
    TextView* view = ShowText(text);
    ASSERT_NE(view, nullptr);
    text->mInfo = "Hello";
    text->mpCtrlData->GetData(1)->NotifyViews(CtrlView::kNotifyState);
    EXPECT_EQ(FieldText(*view), "Hello");
    text->mInfo = "Changed text";
    text->mpCtrlData->GetData(1)->NotifyViews(CtrlView::kNotifyState);
    EXPECT_EQ(FieldText(*view), "Changed text");
    // The text lies in a raised light grey field (the new record's frame), centred.
    const QX::UIA::Picture picture = panelA->Paint();
    const TArea& g = view->GetGraphicArea();
    const TPoint at(view->GetPosition().x + g.left + 1, view->GetPosition().y + g.top + 1);
    EXPECT_EQ(picture.getPixels()[at.y * paneltest::FormPanel::kWidth + at.x], 0xffc0c0c0u);
    EXPECT_EQ(g.left, 2);
    EXPECT_EQ(view->GetTextEdit()->getItem().getHorizontalAlignment(), QX::KGL::TextItem::kCentre);
    // The whole text shows in a field of the default height: as many of its pixels as in a tall one
    // (a text without descenders, which the font reaches below the default height).
    text->mInfo = "Hello";
    text->mpCtrlData->GetData(1)->NotifyViews(CtrlView::kNotifyState);
    const int32_t low = TextPixels(*view, panelA->Paint());
    EXPECT_GT(low, 0) << "no text drawn in the field";
    Record(text, 1)->SetCtrlSize(TPoint(128, 30));
    EXPECT_EQ(TextPixels(*view, panelA->Paint()), low);
}

TEST_F(TextPanel, AHiddenTextRemovesTheFieldAndShowingItMakesANewOne) {
    TSModul* text = structure->Create(MT_Text);
    text->mInfo = "Shown";
    TextView* view = ShowText(text);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetTextEdit(), nullptr);
    QX::KGL::Form* hosted = view->getHostedForm();
    ASSERT_NE(hosted, nullptr);
    EXPECT_EQ(hosted->getControl(TextView::kTextEditId), view->GetTextEdit());
    EXPECT_TRUE(view->GetTextEdit()->isReadOnly());
    EXPECT_TRUE(view->GetTextEdit()->isMultiLine());
    CtrlViewData* record = Record(text, 1);
    const int32_t shown = record->GetFlags();
    record->SetFlags(shown | CtrlViewData::kNoValue);
    EXPECT_EQ(view->GetTextEdit(), nullptr);
    EXPECT_EQ(hosted->getControl(TextView::kTextEditId), nullptr);
    EXPECT_TRUE(hosted->getControls().empty());
    // Hidden, a notification finds no field to fill.
    record->NotifyViews(CtrlView::kNotifyState);
    record->SetFlags(shown);
    ASSERT_NE(view->GetTextEdit(), nullptr);
    EXPECT_EQ(hosted->getControls().size(), 1u);
    EXPECT_EQ(FieldText(*view), "Shown");
    // A relayout of a shown text keeps its field.
    const TessornPanelTextEdit* field = view->GetTextEdit();
    record->RefreshViews(0);
    EXPECT_EQ(view->GetTextEdit(), field);
    EXPECT_EQ(hosted->getControls().size(), 1u);
}

TEST_F(TextPanel, TheFieldTakesTheFontMarginsAndAlignmentOfTheFrameAndHeight) {
    constexpr int32_t kOddFrame = 24;
    const struct Case {
        int32_t frame, alignment, height;
        int32_t font, margin, horizontal;
    } cases[] = {
        {0, 0, 12, TextView::kPlainFont, 0, 0},
        {0, TextViewData::kRight, 30, TextView::kPlainFont, 0, 2},
        {TextViewData::kRaisedField, TextViewData::kCentred, 12, TextView::kPlainFont, 1, 1},
        {TextViewData::kRaisedField, 0, 13, TextView::kPlainFont, 1, 0},
        {TextViewData::kRaisedField, TextViewData::kRight, 14, TextView::kPlainFont, 2, 2},
        {TextViewData::kSunkenBox, 0, 13, TextView::kSunkenFont, 1, 0},
        {TextViewData::kSunkenBox, TextViewData::kCentred, 40, TextView::kSunkenFont, 2, 1},
        // Frame bits of no frame style draw none: the field is placed as without a frame.
        {kOddFrame, TextViewData::kCentred, 20, TextView::kPlainFont, 0, 1},
    };
    TSModul* text = structure->Create(MT_Text);
    TextView* view = ShowText(text);
    ASSERT_NE(view, nullptr);
    CtrlViewData* record = Record(text, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << ", height " << c.height);
        record->SetCtrlSize(TPoint(100, c.height));
        record->SetFlags((record->GetFlags() & ~(CtrlViewData::kFrameMask | CtrlViewData::kStyleMask)) |
                         c.frame | c.alignment);
        TessornPanelTextEdit* field = view->GetTextEdit();
        ASSERT_NE(field, nullptr);
        QX::KGL::TextPanelItem& item = field->getItem();
        EXPECT_EQ(item.getFontId(), c.font);
        EXPECT_EQ(item.getTopMargin(), c.margin);
        EXPECT_EQ(item.getBottomMargin(), c.margin);
        EXPECT_EQ(item.getHorizontalAlignment(), c.horizontal);
        // The field lies on the picture area (of the control size), which the frame moves in by its
        // width.
        const TArea& g = view->GetGraphicArea();
        const int32_t inset = c.frame == TextViewData::kSunkenBox     ? 1
                              : c.frame == TextViewData::kRaisedField ? 2
                                                                      : 0;
        EXPECT_EQ(g.left, inset);
        EXPECT_EQ(TPoint(g.Width(), g.Height()), TPoint(100, c.height));
        const QX::KGL::Rect& r = field->getRect();
        EXPECT_EQ(TArea(r.left, r.top, r.right, r.bottom), g);
    }
}

TEST_F(TextPanel, TheFieldIsShownOnlyOnALockedPanel) {
    TSModul* text = structure->Create(MT_Text);
    TextView* view = ShowText(text);
    ASSERT_NE(view, nullptr);
    for (bool locked : {false, true, false}) {
        Lock(locked);
        ASSERT_NE(view->GetTextEdit(), nullptr);
        EXPECT_EQ(view->GetTextEdit()->isVisible(), locked) << locked;
    }
    // A drag over the text moves the control on the unlocked panel only: on the locked one the
    // field takes the press.
    for (bool locked : {true, false}) {
        Lock(locked);
        const TPoint before = view->GetPosition();
        const TArea& g = view->GetGraphicArea();
        const TPoint at(before.x + (g.left + g.right) / 2, before.y + (g.top + g.bottom) / 2);
        panelA->Press(at.x, at.y);
        panelA->Move(at.x + 24, at.y + 40);
        panelA->Release(at.x + 24, at.y + 40);
        EXPECT_EQ(view->GetPosition() != before, !locked) << locked;
    }
}

} // namespace
