// The send/receive page stack: the page of each kind of module, the pages over their forms with
// their sub-forms bound, one set of pages whatever the number of appearance updates.
#include "PropertiesSendReceiveForm.h"

#include "FunctionPagesTestSupport_test.h"
#include "ModuleTypeId.h"
#include "PropertySubForms.h"
#include "LabelControl_KGL.h"
#include "ListControl_KGL.h"
#include "SubFormControl_KGL.h"
#include "TSModul.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace tessorn::gui;

// The expected forms are written as numbers and not as the enum's names, so a changed enum value
// fails here too. The last row passes true for a macro and still expects 111, because the root
// flag counts for instruments alone.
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

// Each test starts with the pages built and no target set, as the update in SetUp is the one that
// makes them.
class SendReceiveStack : public functionpagetest::PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        // Comes before the update below, which loads the pages that host these sub-forms.
        RegisterPropertySubForms();
        stack = std::make_unique<PropertiesSendReceiveForm>();
        stack->setResourceManager(&resources);
        stack->setSize({208, 600});
        stack->updateAppearance();
    }
    void TearDown() override {
        // The stack uses the fixture's resources, so it goes before the base tears down.
        stack.reset();
        PageTest::TearDown();
    }
    int32_t ShownForm() const {
        // With no current page the result is -1, which matches no form id in the tables below.
        const QX::KGL::Form* page = stack->getCurrentPage();
        return page != nullptr ? page->getResourceId() : -1;
    }
    std::unique_ptr<PropertiesSendReceiveForm> stack;
};

// The sub-form counts follow the page constructors: four handlers on the module page (38), one on
// the connect page (132) and none on the empty page (111).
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
        // Casts across from the form to the handler container that the same page object also is.
        auto* page = dynamic_cast<ControlEventHandlerContainer*>(stack->getCurrentPage());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetTarget(), module);
        // Asserted before the loop, which would otherwise pass without checking a thing on a page
        // that lost its handlers.
        ASSERT_EQ(static_cast<int>(page->GetHandlers().size()), c.subForms);
        for (const IControlEventHandler* handler : page->GetHandlers()) {
            // On these pages each handler must be a sub-form one. Being bound shows that its
            // control was found, and the hosted form's target shows that SetTarget reached past
            // the page into the sub-form.
            const auto* sub = dynamic_cast<const SubFormEventHandler*>(handler);
            ASSERT_NE(sub, nullptr);
            EXPECT_TRUE(sub->IsBound()) << handler->GetControlId();
            const ControlEventHandlerContainer* hosted = sub->GetSubForm();
            ASSERT_NE(hosted, nullptr) << handler->GetControlId();
            EXPECT_EQ(hosted->GetTarget(), module) << handler->GetControlId();
        }
        // The empty page has no handlers for the loop to visit, so its lack of controls is checked
        // here.
        if (c.form == 111) EXPECT_TRUE(stack->getCurrentPage()->getControls().empty());
    }
}

TEST_F(SendReceiveStack, InstrumentsTheEnsembleAndXYControlsHaveTheirOwnPages) {
    EXPECT_EQ(ShownForm(), 110) << "before the first target";
    // Same type as the ensemble's top module but not the root, so the two differ only in the flag:
    // 110 here and 143 for the top.
    TSModul* instrument = s->Create(MT_Instrument);
    const struct Case {
        TSModul* module;
        // The top module comes first and again last, which checks the return to a page already
        // shown once and that it receives its target again.
        int32_t form;
    } cases[] = {{s->top.get(), 143}, {instrument, 110}, {s->Create(MT_XY), 133}, {s->top.get(), 143}};
    for (const Case& c : cases) {
        stack->SetTarget(c.module, 0);
        EXPECT_EQ(ShownForm(), c.form);
        auto* page = dynamic_cast<ControlEventHandlerContainer*>(stack->getCurrentPage());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetTarget(), c.module);
        for (const IControlEventHandler* handler : page->GetHandlers())
            EXPECT_TRUE(handler->IsBound()) << c.form << " control " << handler->GetControlId();
    }
}

// Names the first kind that matches, so a class derived from another kind in the list has to be
// tested before it. "missing" and "other" tell an absent id from a control of an unexpected type
// when a test fails.
std::string KindOf(const QX::KGL::Control* control) {
    if (control == nullptr) return "missing";
    if (dynamic_cast<const QX::KGL::ButtonMenuControl*>(control) != nullptr) return "ButtonMenu";
    if (dynamic_cast<const QX::KGL::SwitchControl*>(control) != nullptr) return "Switch";
    if (dynamic_cast<const QX::KGL::ValueEditControl*>(control) != nullptr) return "ValueEdit";
    if (dynamic_cast<const QX::KGL::ListControl*>(control) != nullptr) return "List";
    if (dynamic_cast<const QX::KGL::LabelControl*>(control) != nullptr) return "Label";
    if (dynamic_cast<const QX::KGL::SubFormControl*>(control) != nullptr) return "SubForm";
    return "other";
}

// The controls the instrument, ensemble and XY pages wire by hand or bind, by kind.
TEST_F(SendReceiveStack, ThePagesFindTheControlsTheirCodeNames) {
    // Each row lists the ids that must be of one kind on one form. A page's code looks its
    // controls up by id and type, so an id renumbered or given another control in the form shows
    // up here by form and number.
    const struct {
        int32_t form;
        const char* kind;
        std::vector<int32_t> ids;
    } pages[] = {
        {110, "ButtonMenu", {22, 44, 6, 9, 26, 23, 28}},
        {110, "Switch", {4, 3, 27, 24, 30, 29, 55}},
        {110, "ValueEdit", {42, 43, 11, 15, 36, 19, 17, 21, 45}},
        {110, "Label", {66, 62, 58}},
        {110, "List", {56}},
        {143, "ButtonMenu", {22, 44, 23, 28}},
        {143, "Switch", {4, 7, 3, 55, 6}},
        {143, "ValueEdit", {43, 45, 42}},
        {143, "Label", {58}},
        {143, "List", {56}},
        {133, "Switch", {9, 4, 7, 8, 16, 17, 25, 29, 41, 42, 27}},
        {133, "ValueEdit", {20, 32}},
        {133, "Label", {34}},
        {133, "List", {3}},
        {133, "SubForm", {2, 23}},
        {38, "SubForm", {2, 4, 3, 23}},
        {132, "SubForm", {3}},
    };
    for (const auto& p : pages) {
        // Taken from the stack by form id, so hidden pages are checked without a target.
        QX::KGL::Form* page = stack->GetPage(p.form);
        ASSERT_NE(page, nullptr) << p.form;
        EXPECT_EQ(page->getReadError(), "") << p.form;
        // The width SetUp gave the stack.
        EXPECT_EQ(page->getSize().width, 208) << p.form;
        for (int32_t id : p.ids)
            EXPECT_EQ(KindOf(page->getControl(id)), p.kind) << "form " << p.form << " control " << id;
    }
}

// Both types map to form 38, so the second target must reuse the same page object and not just one
// that looks alike.
TEST_F(SendReceiveStack, AFaderThenAButtonShareTheModulePage) {
    stack->SetTarget(s->Create(MT_Fader), 0);
    QX::KGL::Form* page = stack->getCurrentPage();
    stack->SetTarget(s->Create(MT_Button), 0);
    EXPECT_EQ(stack->getCurrentPage(), page);
    // A null target keeps the page and its target.
    TSModul* button = dynamic_cast<ControlEventHandlerContainer*>(page)->GetTarget();
    // PageFor returns null for a null module, and the stack must then leave page and target as
    // they were.
    stack->SetTarget(nullptr, 0);
    EXPECT_EQ(stack->getCurrentPage(), page);
    EXPECT_EQ(dynamic_cast<ControlEventHandlerContainer*>(page)->GetTarget(), button);
}

TEST_F(SendReceiveStack, ALaterAppearanceUpdateMakesNoPages) {
    const int pages = stack->getFormCount();
    // Without this lower bound the comparison at the end would also hold for a stack that had
    // built no pages.
    EXPECT_GE(pages, 3);
    // Updates once at the old size and once after a height change; both must stop at the
    // mPagesBuilt check, or the count would grow.
    stack->updateAppearance();
    stack->setSize({208, 420});
    stack->updateAppearance();
    EXPECT_EQ(stack->getFormCount(), pages);
}

} // namespace
