// The send/receive page stack: the page of each kind of module, the pages over their forms with
// their sub-forms bound, one set of pages whatever the number of appearance updates.
#include "PropertiesSendReceiveForm.h"

#include "FunctionPagesTestSupport_test.h"
#include "ModuleTypeId.h"
#include "PropertySubForms.h"
#include "TSModul.h"

#include <gtest/gtest.h>

namespace {

using namespace tessorn::gui;

TEST(SendReceivePageFormFor, ChoosesThePageByTheModulesType) {
    const struct {
        int32_t type;
        bool root;
        int32_t form;
    } cases[] = {
        {MT_Receive, false, 38},       {MT_Fader, false, 38},
        {MT_Button, false, 38},        {MT_List, false, 38},
        {MT_Switch, false, 38},        {MT_Switch2x2, false, 38},
        {MT_OscSend, false, 132},      {MT_OscReceive, false, 132},
        {MT_Lamp, false, 132},         {MT_Meter, false, 132},
        {MT_MultiPicture, false, 132}, {MT_MultiText, false, 132},
        {MT_Controller, false, 132},   {MT_ControllerOut, false, 132},
        {MT_Instrument, true, 143},    {MT_Instrument, false, 110},
        {MT_XY, false, 133},           {MT_Scope, false, 111},
        {MT_LampLevel, false, 111},    {MT_RGBLamp, false, 111},
        {MT_MeterLevel, false, 111},   {MT_Picture, false, 111},
        {MT_Text, false, 111},         {MT_Macro, false, 111},
        {MT_Sine, false, 111},         {MT_Macro, true, 111},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SendReceivePageFormFor(c.type, c.root), c.form) << c.type << (c.root ? " root" : "");
}

class SendReceiveStack : public functionpagetest::PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        RegisterPropertySubForms();
        stack = std::make_unique<PropertiesSendReceiveForm>();
        stack->setResourceManager(&resources);
        stack->setSize({208, 600});
        stack->updateAppearance();
    }
    void TearDown() override {
        stack.reset();
        PageTest::TearDown();
    }
    int32_t ShownForm() const {
        const QX::KGL::Form* page = stack->getCurrentPage();
        return page != nullptr ? page->getResourceId() : -1;
    }
    std::unique_ptr<PropertiesSendReceiveForm> stack;
};

TEST_F(SendReceiveStack, EachTargetShowsItsPageWithTheTargetInItsSubForms) {
    ASSERT_TRUE(stack->HasPages());
    const struct Case {
        int type;
        int32_t form;
        int subForms;
    } cases[] = {
        {MT_Fader, 38, 4},      {MT_Button, 38, 4},     {MT_Knob, 38, 4},   {MT_Lamp, 132, 1},
        {MT_MultiText, 132, 1}, {MT_LampLevel, 111, 0}, {MT_Scope, 111, 0}, {MT_Macro, 111, 0},
        {MT_Sine, 111, 0},      {MT_Text, 111, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TSModul* module = s->Create(c.type);
        stack->SetTarget(module, 0);
        EXPECT_EQ(ShownForm(), c.form);
        auto* page = dynamic_cast<ControlEventHandlerContainer*>(stack->getCurrentPage());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetTarget(), module);
        ASSERT_EQ(static_cast<int>(page->GetHandlers().size()), c.subForms);
        for (const IControlEventHandler* handler : page->GetHandlers()) {
            const auto* sub = dynamic_cast<const SubFormEventHandler*>(handler);
            ASSERT_NE(sub, nullptr);
            EXPECT_TRUE(sub->IsBound()) << handler->GetControlId();
            const ControlEventHandlerContainer* hosted = sub->GetSubForm();
            ASSERT_NE(hosted, nullptr) << handler->GetControlId();
            EXPECT_EQ(hosted->GetTarget(), module) << handler->GetControlId();
        }
        if (c.form == 111) EXPECT_TRUE(stack->getCurrentPage()->getControls().empty());
    }
}

TEST_F(SendReceiveStack, AFaderThenAButtonShareTheModulePage) {
    stack->SetTarget(s->Create(MT_Fader), 0);
    QX::KGL::Form* page = stack->getCurrentPage();
    stack->SetTarget(s->Create(MT_Button), 0);
    EXPECT_EQ(stack->getCurrentPage(), page);
    // A null target keeps the page and its target.
    TSModul* button = dynamic_cast<ControlEventHandlerContainer*>(page)->GetTarget();
    stack->SetTarget(nullptr, 0);
    EXPECT_EQ(stack->getCurrentPage(), page);
    EXPECT_EQ(dynamic_cast<ControlEventHandlerContainer*>(page)->GetTarget(), button);
}

TEST_F(SendReceiveStack, ALaterAppearanceUpdateMakesNoPages) {
    const int pages = stack->getFormCount();
    EXPECT_GE(pages, 3);
    stack->updateAppearance();
    stack->setSize({208, 420});
    stack->updateAppearance();
    EXPECT_EQ(stack->getFormCount(), pages);
}

} // namespace
