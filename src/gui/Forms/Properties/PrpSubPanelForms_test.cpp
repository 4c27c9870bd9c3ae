// The panel appearance sub-forms over a control with two panel records: what the switches show for
// panel A, panel B and both, and the steps a press records.
#include "PrpSubPanelForms.h"

#include "CtrlData.h"
#include "CtrlViewData.h"
#include "DocumentAccess.h"
#include "ModuleTypeId.h"
#include "PrpSubFormsTestSupport_test.h"
#include "TSModul.h"

namespace {

using subformtest::SubFormTest;
using PanelForms = SubFormTest;
constexpr int32_t kBoth = PropertiesStackedForm::kBothPanels;

TEST(PanelShow, WhatTheSwitchesShowForTheSelectedPanels) {
    const struct Case {
        int32_t selector;
        bool a, b;
        int32_t shown;
    } switches[] = {{1, true, false, 1},    {2, true, false, 0},      {kBoth, true, false, 2},
                    {kBoth, true, true, 1}, {kBoth, false, false, 0}, {0, false, true, 2}};
    for (const Case& c : switches)
        EXPECT_EQ(panelshow::SwitchState(c.selector, c.a, c.b), c.shown) << c.selector << c.a << c.b;
    const struct Group {
        int32_t selector, a, b, value, mixed, shown;
    } groups[] = {{kBoth, 4, 0, 4, 2, 2}, {kBoth, 4, 0, 0, 2, 2}, {kBoth, 4, 0, 2, 2, 0},
                  {kBoth, 2, 2, 2, 2, 1}, {1, 4, 0, 4, 2, 1},     {2, 4, 0, 4, 2, 0},
                  {kBoth, 1, 3, 3, 1, 1}};
    for (const Group& g : groups)
        EXPECT_EQ(panelshow::GroupState(g.selector, g.a, g.b, g.value, g.mixed), g.shown)
            << g.selector << " " << g.a << " " << g.b << " " << g.value;
    EXPECT_TRUE(panelshow::Differs(kBoth, 40, 60));
    EXPECT_FALSE(panelshow::Differs(1, 40, 60));
    EXPECT_FALSE(panelshow::Differs(kBoth, 40, 40));
}

CtrlViewData* PanelOf(TSModul* module, int32_t panel) {
    return ControlDataOf(*module)->GetData(panel);
}

// With both panels selected, panel A small and B big: "Small" and "Big" partly on, "Medium" off;
// "Medium" makes both medium in one step.
TEST_F(PanelForms, MixedSizesShowPartlyOnAndOnePressSetsBoth) {
    TSModul* knob = s.Create(MT_Knob);
    PanelOf(knob, 1)->SetSizeStyle(4);
    PanelOf(knob, 2)->SetSizeStyle(0);
    auto form = Load<PrpSubSizeKnobForm>(knob, kBoth);
    EXPECT_EQ(State(*form, 1), 2);
    EXPECT_EQ(State(*form, 4), 0);
    EXPECT_EQ(State(*form, 5), 2);
    const int steps = Steps();
    Click(*form, 4);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(PanelOf(knob, 1)->GetSizeStyle(), 2);
    EXPECT_EQ(PanelOf(knob, 2)->GetSizeStyle(), 2);
    EXPECT_EQ(State(*form, 4), 1);
    EXPECT_EQ(State(*form, 1), 0);
    // Panel B alone.
    form->SetTarget(knob, 2);
    Click(*form, 1);
    EXPECT_EQ(PanelOf(knob, 1)->GetSizeStyle(), 2);
    EXPECT_EQ(PanelOf(knob, 2)->GetSizeStyle(), 4);
}

// "SubSizeFader" shows "?" while the panels' lengths differ; a length typed sets the selected
// panels in one step.
TEST_F(PanelForms, DifferingLengthsShowAQuestionMark) {
    TSModul* fader = s.Create(MT_Fader);
    const TPoint size = PanelOf(fader, 1)->GetCtrlSize();
    PanelOf(fader, 2)->SetCtrlSize(TPoint(size.x + 30, size.y));
    auto form = Load<PrpSubSizeFaderForm>(fader, kBoth);
    EXPECT_EQ(FieldText(*form, 1), "?");
    const int steps = Steps();
    Type(*form, 1, 121.0f);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(PanelOf(fader, 1)->GetCtrlSize().x, 121);
    EXPECT_EQ(PanelOf(fader, 2)->GetCtrlSize().x, 121);
    form->SetTarget(fader, 0);
    EXPECT_EQ(FieldText(*form, 1), " 121");
}

// A length or size that leaves every selected panel as it is (the value shown, or one the fader's
// 6-pixel steps round to it) makes no step, as the field's end of a click or a second confirmation
// of a typed value reports it again; a changed one makes one step, which one undo takes back.
TEST_F(PanelForms, ASizeThatChangesNothingMakesNoStep) {
    TSModul* fader = s.Create(MT_Fader);
    TSModul* xy = s.Create(MT_XY);
    const int32_t length = PanelOf(fader, 1)->GetCtrlSize().x;
    ASSERT_EQ(length, FaderViewData::kDefaultLength);
    auto lengths = Load<PrpSubSizeFaderForm>(fader, kBoth);
    const TPoint xySize = PanelOf(xy, 1)->GetCtrlSize();
    auto sizes = Load<PrpSubSizeXYForm>(xy, kBoth);
    const struct Case {
        QX::KGL::Form* form;
        int32_t field;
        float value;
        int newSteps;
    } cases[] = {
        {lengths.get(), 1, static_cast<float>(length), 0},
        {lengths.get(), 1, static_cast<float>(length + 5), 0}, // 96 rounds down to 91
        {lengths.get(), 1, 150.0f, 1},                         // 145
        {lengths.get(), 1, 150.0f, 0},
        {lengths.get(), 1, 145.0f, 0},
        {sizes.get(), 1, static_cast<float>(xySize.x), 0},
        {sizes.get(), 5, static_cast<float>(xySize.y), 0},
        {sizes.get(), 5, static_cast<float>(xySize.y + 8), 1},
    };
    for (const Case& c : cases) {
        const int steps = Steps();
        Type(*c.form, c.field, c.value);
        EXPECT_EQ(Steps(), steps + c.newSteps) << "field " << c.field << " given " << c.value;
    }
    EXPECT_EQ(PanelOf(fader, 1)->GetCtrlSize().x, 145);
    EXPECT_EQ(PanelOf(fader, 2)->GetCtrlSize().x, 145);
    s.undo().Undo(); // the XY's height
    s.undo().Undo(); // the fader's length, in one step
    EXPECT_EQ(PanelOf(fader, 1)->GetCtrlSize().x, length);
    EXPECT_EQ(PanelOf(fader, 2)->GetCtrlSize().x, length);
    EXPECT_EQ(PanelOf(xy, 1)->GetCtrlSize(), xySize);
}

// "Horizontal Fader" is one step named "Fader X" that sets the horizontal bit and the fader kind;
// undo restores both.
TEST_F(PanelForms, TheFaderTypeIsOneStep) {
    TSModul* knob = s.Create(MT_Knob);
    auto form = Load<PrpSubTypeForm>(knob, kBoth);
    const int32_t style = PanelOf(knob, 1)->GetStyle();
    const int32_t orientation = PanelOf(knob, 1)->GetOrientation();
    const int steps = Steps();
    Click(*form, 4);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(LastStep(), "Fader X");
    for (int32_t panel : {1, 2}) {
        EXPECT_EQ(PanelOf(knob, panel)->GetStyle(), PrpSubTypeForm::kFaderKind) << panel;
        EXPECT_NE(PanelOf(knob, panel)->GetOrientation() & PrpSubTypeForm::kHorizontal, 0) << panel;
    }
    EXPECT_EQ(State(*form, 4), 1);
    EXPECT_EQ(State(*form, 1), 0);
    s.undo().Undo();
    EXPECT_EQ(PanelOf(knob, 1)->GetStyle(), style);
    EXPECT_EQ(PanelOf(knob, 1)->GetOrientation(), orientation);
}

// "SubPanelSelect" shows the selector; an unknown selector leaves the switches.
TEST_F(PanelForms, ThePanelChoiceShowsTheSelector) {
    TSModul* knob = s.Create(MT_Knob);
    auto form = Load<PrpSubPanelSelectForm>(knob, 1);
    EXPECT_EQ(State(*form, 23157), 1);
    EXPECT_EQ(State(*form, 23158), 0);
    EXPECT_EQ(State(*form, 23159), 0);
    form->SetTarget(knob, kBoth);
    EXPECT_EQ(State(*form, 23157), 0);
    EXPECT_EQ(State(*form, 23159), 1);
    form->SetTarget(knob, 5);
    EXPECT_EQ(State(*form, 23159), 1);
}

// Visibility: a switch on shows the part (its hidden bit clear); "Visible" hides the control.
TEST_F(PanelForms, VisibilitySwitchesStoreTheHiddenBits) {
    TSModul* knob = s.Create(MT_Knob);
    auto form = Load<PrpSubVisibleForm>(knob, 1);
    EXPECT_EQ(State(*form, 1), 1);
    Click(*form, 1);
    EXPECT_EQ(PanelOf(knob, 1)->IsLabelHidden(), 1);
    EXPECT_EQ(PanelOf(knob, 2)->IsLabelHidden(), 0);
    EXPECT_EQ(LastStep(), "Set Label Visibility");
    EXPECT_EQ(State(*form, 5), 1);
    Click(*form, 5);
    EXPECT_FALSE(PanelOf(knob, 1)->IsVisible());
    EXPECT_TRUE(PanelOf(knob, 2)->IsVisible());
}

// A custom colour equal to the current one records nothing; another one is one named step.
TEST_F(PanelForms, ACustomColourIsOneStep) {
    TSModul* lamp = s.Create(MT_Lamp);
    auto form = Load<PrpSubColorForm>(lamp, 1);
    const auto* record = dynamic_cast<const LampBiViewData*>(PanelOf(lamp, 1));
    ASSERT_NE(record, nullptr);
    uint32_t answer = record->mOnColour;
    PrpSubColorForm::Chooser before =
        PrpSubColorForm::SetChooser([&answer](QX::KGL::Form&, uint32_t& colour) {
            colour = answer;
            return true;
        });
    const int steps = Steps();
    Click(*form, 19);
    EXPECT_EQ(Steps(), steps);
    answer = 0xff123456u;
    Click(*form, 19);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(LastStep(), "Set On Color");
    for (int32_t panel : {1, 2}) {
        const auto* lampPanel = dynamic_cast<const LampBiViewData*>(PanelOf(lamp, panel));
        EXPECT_EQ(lampPanel->mOnColour, 0xff123456u) << panel;
        EXPECT_EQ(lampPanel->GetScheme(), PrpSubColorForm::kCustomScheme) << panel;
    }
    Click(*form, 4);
    EXPECT_EQ(PanelOf(lamp, 2)->GetStyle(), 0x10000);
    EXPECT_EQ(State(*form, 4), 1);
    EXPECT_EQ(State(*form, 1), 0);
    PrpSubColorForm::SetChooser(before);
}

} // namespace
