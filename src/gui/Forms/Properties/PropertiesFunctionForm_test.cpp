// The function page stack over its forms: every page loads and finds each control its code names,
// with the kind the code expects (the hosted sub-forms' handlers included); each target shows its
// page; a null target keeps the page on screen.
#include "PropertiesFunctionForm.h"

#include "AppearancePages.h"
#include "ComposedFunctionPages.h"
#include "FunctionPagesTestSupport_test.h"
#include "InstrumentPages.h"
#include "LabelControl_KGL.h"
#include "ListControl_KGL.h"
#include "MidiFunctionPages.h"
#include "ModuleTypeId.h"
#include "PropertiesAppearanceForm.h"
#include "PropertySubForms.h"
#include "SubFormControl_KGL.h"
#include "TSModul.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <typeinfo>

namespace properties_function_form_test {

using functionpagetest::PageTest;
using QX::KGL::Control;

// The kind of control a handler binds: a number field, a switch or a "SubForm" control.
std::string ExpectedKind(const IControlEventHandler& handler) {
    // The casts are tried in turn and the first that fits names the kind. A handler class that is
    // not listed ends as "unknown handler", a text none of the named cases of KindOf gives, so
    // CheckHandlers reports it as a mismatch. A new handler class therefore needs a line here
    // before a page can use it.
    if (dynamic_cast<const SubFormEventHandler*>(&handler) != nullptr) return "SubForm";
    if (dynamic_cast<const SwitchHandlerLong*>(&handler) != nullptr) return "Switch";
    // The long, int and float handlers, and their two Instr counterparts, all expect the same
    // number field, so one kind stands for the five classes.
    if (dynamic_cast<const ValueHandlerLong*>(&handler) != nullptr ||
        dynamic_cast<const ValueHandlerInt*>(&handler) != nullptr ||
        dynamic_cast<const ValueHandlerFloat*>(&handler) != nullptr ||
        dynamic_cast<const InstrValueHandlerLong*>(&handler) != nullptr ||
        dynamic_cast<const InstrValueHandlerFloat*>(&handler) != nullptr)
        return "ValueEdit";
    return "unknown handler";
}

// Names the kind of a control in the same words as ExpectedKind and the tables below, so that two
// strings can be compared. The first cast that succeeds decides: a class that derives from another
// one in the list has to be tested before its base, or it would be reported as the base's kind.
std::string KindOf(const Control* control) {
    // A null control is a valid input. The callers pass the result of getControl or GetControl
    // straight in, and a failed lookup then reads as "missing" against, say, "Switch" in the test
    // output.
    if (control == nullptr) return "missing";
    if (dynamic_cast<const QX::KGL::SubFormControl*>(control) != nullptr) return "SubForm";
    if (dynamic_cast<const QX::KGL::ButtonMenuControl*>(control) != nullptr) return "ButtonMenu";
    if (dynamic_cast<const QX::KGL::SwitchControl*>(control) != nullptr) return "Switch";
    if (dynamic_cast<const QX::KGL::ValueEditControl*>(control) != nullptr) return "ValueEdit";
    if (dynamic_cast<const QX::KGL::TextEditControl*>(control) != nullptr) return "TextEdit";
    if (dynamic_cast<const QX::KGL::LabelControl*>(control) != nullptr) return "Label";
    if (dynamic_cast<const QX::KGL::ListControl*>(control) != nullptr) return "List";
    // A control of no listed kind gives its runtime class name, whose spelling depends on the
    // compiler. It serves the failure message and is not meant to be matched by a table entry.
    return typeid(*control).name();
}

// False has two causes: the name is not in the list, or its entry has no create function.
// CheckHandlers needs to tell them apart, so it looks the name up itself before it asks here.
bool HasClass(const std::string& subForm) {
    for (const PropertySubFormEntry& entry : PropertySubForms())
        if (subForm == entry.name) return entry.create != nullptr;
    return false;
}

// Every handler of the page, and of each sub-form it hosts, is bound to a control of its kind. A
// "SubForm" control names a known sub-form; one with a class loads it from its form and hosts a
// page of handlers, which are checked in turn.
void CheckHandlers(const ControlEventHandlerContainer& page, const std::string& where) {
    // The walk is recursive and the text in `where` grows with it. A handler for control 3 inside
    // the sub-form hosted by control 10 of form 77 is reported as "form 77 control 10 > control
    // 3".
    for (const IControlEventHandler* handler : page.GetHandlers()) {
        const std::string at = where + " control " + std::to_string(handler->GetControlId());
        EXPECT_TRUE(handler->IsBound()) << at;
        EXPECT_EQ(KindOf(handler->GetControl()), ExpectedKind(*handler)) << at;
        const auto* sub = dynamic_cast<const SubFormEventHandler*>(handler);
        const auto* control = dynamic_cast<const QX::KGL::SubFormControl*>(handler->GetControl());
        // Leaving here hides nothing: if just one of the two casts failed, the comparison of kinds
        // above has already reported it. What goes on is a sub-form handler bound to a sub-form
        // control.
        if (sub == nullptr || control == nullptr) continue;
        bool known = false;
        for (const PropertySubFormEntry& entry : PropertySubForms())
            known = known || control->getClassName() == entry.name;
        EXPECT_TRUE(known) << at << ": " << control->getClassName();
        // A listed name without a create function has no form or handlers to look into, so the
        // check of this control ends with its name.
        if (!HasClass(control->getClassName())) continue;
        const QX::KGL::Form* hosted = control->getHostedForm();
        // A fatal assertion returns from this call alone. The remaining handlers of this page are
        // then skipped, but the calling level goes on with its next handler or form.
        ASSERT_NE(hosted, nullptr) << at;
        // The hosted form can exist without its resource. Its resource id equals the id the
        // control asks for once the right form has been loaded.
        EXPECT_EQ(hosted->getResourceId(), control->getSubFormId()) << at << ": the sub-form did not load";
        // The hosted form and the handler container are reached by different ways, the control and
        // the handler. Both are needed: a form may have loaded while the handler still has no
        // sub-form to pass values to.
        const ControlEventHandlerContainer* handlers = sub->GetSubForm();
        EXPECT_NE(handlers, nullptr) << at << ": hosts no sub-form of handlers";
        if (handlers != nullptr) CheckHandlers(*handlers, at + " >");
    }
}

// One expected control. The id is unique within its form and not beyond it: {40, 1} and {141, 1}
// are different controls. The kind has to be one of the words KindOf returns, as the two are
// compared as text.
struct PageControl {
    int32_t form;
    int32_t id;
    const char* kind;
};

// The controls the pages wire by hand.
constexpr PageControl kWiredControls[] = {
    {72, 3, "ValueEdit"},
    {73, 16, "Switch"},
    {76, 13, "ValueEdit"},
    {77, 10, "ButtonMenu"},
    {77, 11, "ButtonMenu"},
    {40, 1, "Switch"},
    {40, 2, "Switch"},
    {40, 4, "Switch"},
    {40, 5, "Switch"},
    {40, 6, "Label"},
    {40, 7, "Switch"},
    {40, 8, "Switch"},
    {40, 9, "Switch"},
    {40, 10, "Switch"},
    {40, 12, "Switch"},
    {40, 15, "Switch"},
    {40, 31, "Switch"},
    {40, 33, "Switch"},
    {40, 35, "Switch"},
    {40, 38, "Switch"},
    {40, 48, "Switch"},
    {40, 52, "Switch"},
    {40, 57, "Switch"},
    {40, 60, "Switch"},
    {141, 1, "Switch"},
    {141, 2, "Switch"},
    {141, 4, "ButtonMenu"},
    {141, 6, "Label"},
    {141, 7, "ButtonMenu"},
    {141, 8, "Switch"},
    {141, 9, "Switch"},
    {141, 10, "Switch"},
    {141, 13, "Switch"},
    {141, 48, "Switch"},
    {141, 50, "Switch"},
    {141, 53, "Switch"},
    {141, 57, "Switch"},
    // Lists, Receives, Multi Texts and Switches.
    {117, 1, "ValueEdit"},
    {117, 4, "ValueEdit"},
    {117, 7, "ValueEdit"},
    {117, 9, "ValueEdit"},
    {117, 16, "Switch"},
    {117, 17, "Switch"},
    {117, 18, "Switch"},
    {117, 31, "List"},
    {117, 36, "Switch"},
    {78, 10, "ButtonMenu"},
    {78, 16, "Switch"},
    {78, 17, "Switch"},
    {78, 31, "List"},
    {82, 1, "ValueEdit"},
    {82, 2, "Switch"},
    {82, 3, "Switch"},
    {82, 6, "Switch"},
    {82, 7, "TextEdit"},
    {60, 7, "Switch"},
    // Modes, samplers, curves, macros and tape decks.
    {48, 10, "ButtonMenu"},
    {137, 10, "ButtonMenu"},
    {137, 12, "Switch"},
    {54, 10, "ButtonMenu"},
    {49, 2, "Switch"},
    {49, 10, "ButtonMenu"},
    {57, 2, "Label"},
    {57, 7, "Switch"},
    {57, 9, "Switch"},
    {57, 10, "ButtonMenu"},
    {80, 3, "Switch"},
    {106, 6, "Switch"},
    {105, 3, "Switch"},
    {105, 6, "Switch"},
    {70, 6, "Switch"},
    {108, 2, "Switch"},
    {108, 6, "Switch"},
    {108, 7, "Switch"},
    {109, 6, "Switch"},
    {109, 7, "Switch"},
    {52, 2, "Label"},
    {52, 9, "Switch"},
    {52, 11, "Switch"},
    {81, 2, "Switch"},
    {81, 7, "Switch"},
    {81, 11, "Label"},
    {81, 12, "TextEdit"},
    {81, 13, "Switch"},
    {81, 14, "Switch"},
    {81, 15, "ValueEdit"},
    {81, 16, "Switch"},
    {81, 17, "Switch"},
    {81, 18, "Switch"},
    // Tables.
    {45, 2, "Switch"},
    {45, 3, "ValueEdit"},
    {45, 10, "ButtonMenu"},
    {45, 11, "ButtonMenu"},
    {45, 12, "ButtonMenu"},
    {45, 13, "ButtonMenu"},
    {45, 19, "ValueEdit"},
    {45, 20, "ValueEdit"},
    {45, 21, "ValueEdit"},
    {45, 23, "ValueEdit"},
    {45, 26, "TextEdit"},
    {45, 28, "Switch"},
    {45, 29, "Switch"},
    {45, 30, "Switch"},
    {45, 31, "Label"},
    {45, 34, "Label"},
    {45, 37, "Label"},
    {45, 38, "Switch"},
    {45, 40, "ValueEdit"},
    {45, 42, "ValueEdit"},
    {45, 44, "ValueEdit"},
    {45, 46, "ValueEdit"},
    {45, 48, "ValueEdit"},
    {45, 53, "ButtonMenu"},
};

// The pages the stack builds.
constexpr int32_t kBuiltPages[] = {141, 40,  46,  47,  59,  66, 67,  68,  39, 50,  51, 71,  72,
                                   145, 73,  74,  75,  76,  77, 53,  150, 6,  148, 56, 58,  112,
                                   139, 131, 153, 162, 79,  65, 117, 78,  82, 60,  48, 137, 54,
                                   49,  57,  80,  106, 105, 70, 108, 109, 52, 81,  45};

// Runs a real stack on the modules and resources of the base fixture. Each test gets a fresh
// stack, so the page left on screen by one test does not influence the next.
class FunctionStack : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        // The sub-form list is filled before the stack exists, because the pages' "SubForm"
        // controls are resolved by name through it.
        RegisterPropertySubForms();
        stack = std::make_unique<PropertiesFunctionForm>();
        // The resources and the size are set before updateAppearance. Right after that call the
        // tests expect the pages to exist, loaded and 208 pixels wide.
        stack->setResourceManager(&resources);
        stack->setSize({208, 600});
        stack->updateAppearance();
    }
    void TearDown() override {
        // The stack was given the address of `resources`, so it is destroyed before the base
        // fixture is torn down.
        stack.reset();
        PageTest::TearDown();
    }
    // The form id of the page on screen, or -1 without one. The expected ids are all positive, so
    // a stack that shows nothing fails the comparison instead of crashing the test.
    int32_t ShownForm() const {
        const QX::KGL::Form* page = stack->getCurrentPage();
        return page != nullptr ? page->getResourceId() : -1;
    }
    std::unique_ptr<PropertiesFunctionForm> stack;
};

TEST_F(FunctionStack, EveryPageFindsTheControlsItsCodeNames) {
    ASSERT_TRUE(stack->HasPages());
    // The first pass starts from the handlers: a page has to be the form it was asked for, have no
    // read error and then pass CheckHandlers. A wrong control id in a page's handler list shows up
    // here as an unbound handler.
    for (int32_t form : kBuiltPages) {
        QX::KGL::Form* page = stack->GetPage(form);
        ASSERT_NE(page, nullptr) << form;
        EXPECT_EQ(page->getResourceId(), form);
        EXPECT_EQ(page->getReadError(), "") << form;
        EXPECT_EQ(page->getSize().width, 208) << form;
        const auto* handlers = dynamic_cast<const ControlEventHandlerContainer*>(page);
        ASSERT_NE(handlers, nullptr) << form;
        CheckHandlers(*handlers, "form " + std::to_string(form));
    }
    // The second pass starts from the control ids, since a control wired by hand need not have a
    // handler that CheckHandlers could visit. The row {40, 6, "Label"} asks form 40 for control 6
    // and expects a label; an id the form lacks gives "missing".
    for (const PageControl& c : kWiredControls) {
        QX::KGL::Form* page = stack->GetPage(c.form);
        ASSERT_NE(page, nullptr) << c.form;
        EXPECT_EQ(KindOf(page->getControl(c.id)), c.kind) << "form " << c.form << " control " << c.id;
    }
    // The text page has no controls; the info page (made by the window) its text field.
    EXPECT_TRUE(stack->GetPage(65)->getControls().empty());
    auto info = Load<PropertiesInfoForm>(nullptr);
    EXPECT_EQ(KindOf(info->getControl(PropertiesInfoForm::kText)), "TextEdit");
}

// Checks the choice of page by module type and, where the type is not enough, by the module's
// state. After each SetTarget both the form shown and the target held by its page are compared.
TEST_F(FunctionStack, EachTargetShowsItsPage) {
    TSModul* instrument = s->Create(MT_Instrument);
    // Two modules of one type that differ in their signal kind alone: audio has to lead to form
    // 48, events to form 59. The kinds are set before the loop because the page is chosen when the
    // module becomes the target.
    TSModul* audioDelay = s->Create(MT_SingleDelay);
    TSModul* eventDelay = s->Create(MT_SingleDelay);
    audioDelay->mSignalKind = TSModul::kSignalAudio;
    eventDelay->mSignalKind = TSModul::kSignalEvent;
    struct Case {
        TSModul* module;
        int32_t form;
        const char* what;
    };
    // Neighbours may expect the same form, as Knob and Fader do with 39. For the second of them
    // the form id would be right even if nothing happened, and the comparison of targets in the
    // loop is what proves the change.
    const Case cases[] = {
        {s->top.get(), 141, "the ensemble's top module"},
        {instrument, 40, "an instrument"},
        {audioDelay, 48, "a Single Delay fed by audio"},
        {eventDelay, 59, "a Single Delay fed by events"},
        {s->Create(MT_Knob), 39, "a Knob"},
        {s->Create(MT_Fader), 39, "a Fader"},
        {s->Create(MT_Text), 65, "a Text"},
        {s->Create(MT_Sine), 6, "an oscillator"},
        {s->Create(MT_TwoPoleFilter), 6, "a filter"},
        {s->Create(MT_Constant), 47, "a Constant"},
        {s->Create(MT_SyncClock), 77, "a Sync Clock"},
        {s->Create(MT_Lamp), 50, "a Lamp"},
        {s->Create(MT_List), 117, "a List"},
        {s->Create(MT_Receive), 78, "a Receive"},
        {s->Create(MT_MultiText), 82, "a Multi Text"},
        {s->Create(MT_Switch), 60, "a Switch"},
        {s->Create(MT_MultiTapDelay), 48, "a Multi-Tap Delay"},
        {s->Create(MT_Crossfade), 109, "a Crossfade"},
        {s->Create(MT_Selector), 108, "a Selector"},
        {s->Create(MT_EventTable), 45, "an Event Table"},
        {s->Create(MT_Macro), 52, "a macro"},
        {s->Create(MT_XY), 84, "an XY field"},
        {s->Create(MT_Picture), 64, "a Picture"},
        {s->Create(MT_MultiPicture), 83, "a Multi Picture"},
    };
    for (const Case& c : cases) {
        stack->SetTarget(c.module, 0);
        EXPECT_EQ(ShownForm(), c.form) << c.what;
        auto* page = dynamic_cast<ControlEventHandlerContainer*>(stack->getCurrentPage());
        ASSERT_NE(page, nullptr) << c.what;
        EXPECT_EQ(page->GetTarget(), c.module) << c.what;
    }
}

// A null target has to leave three things as they were: the page object, its target and the value
// on display. Each is checked, since a page could stay on screen and still be emptied.
TEST_F(FunctionStack, NullTargetKeepsThePageAndItsValues) {
    TSModul* constant = s->Create(MT_Constant);
    constant->SetRangeMin(2.5f);
    stack->SetTarget(constant, 0);
    QX::KGL::Form* page = stack->getCurrentPage();
    // Fatal, because the checks that follow read control 1 of form 47 and would mean nothing on
    // another page.
    ASSERT_EQ(ShownForm(), 47);
    stack->SetTarget(nullptr, 0);
    EXPECT_EQ(stack->getCurrentPage(), page);
    EXPECT_EQ(dynamic_cast<ControlEventHandlerContainer*>(page)->GetTarget(), constant);
    EXPECT_FLOAT_EQ(Value(*page, 1), 2.5f);
}

// Since the stack reuses one page object for a type, a change of module is visible only if the
// page reads its values again. The minimums 1 and 7 differ so that a stale display is caught.
TEST_F(FunctionStack, ModulesOfOneTypeShareThePageWhichShowsEach) {
    TSModul* first = s->Create(MT_Constant);
    TSModul* second = s->Create(MT_Constant);
    first->SetRangeMin(1.0f);
    second->SetRangeMin(7.0f);
    stack->SetTarget(first, 0);
    QX::KGL::Form* page = stack->getCurrentPage();
    EXPECT_FLOAT_EQ(Value(*page, 1), 1.0f);
    stack->SetTarget(second, 0);
    // The same pointer shows that no second page was made, and the value 7 on the next line shows
    // that the shared page was refreshed for the second module.
    EXPECT_EQ(stack->getCurrentPage(), page);
    EXPECT_FLOAT_EQ(Value(*page, 1), 7.0f);
    // An oscillator and a filter share the poly page object too.
    stack->SetTarget(s->Create(MT_Sine), 0);
    QX::KGL::Form* poly = stack->getCurrentPage();
    stack->SetTarget(s->Create(MT_TwoPoleFilter), 0);
    // Compares page objects and not form ids: two separate pages loaded from form 6 would have
    // equal ids and still fail here.
    EXPECT_EQ(stack->getCurrentPage(), poly);
}

// The appearance stack: every page loads 208 pixels wide, its handlers and sub-forms bound, and
// each control it wires by hand is there with the kind its code expects.
constexpr PageControl kAppearanceControls[] = {
    {88, 10, "ButtonMenu"}, {124, 10, "ButtonMenu"}, {124, 5, "Switch"},     {124, 8, "Switch"},
    {89, 8, "Switch"},      {123, 8, "Switch"},      {119, 8, "Switch"},     {92, 10, "ButtonMenu"},
    {92, 11, "ButtonMenu"}, {90, 1, "Switch"},       {90, 11, "Switch"},     {90, 21, "ValueEdit"},
    {44, 10, "ButtonMenu"}, {44, 11, "ButtonMenu"},  {44, 1, "ValueEdit"},   {44, 51, "Switch"},
    {43, 3, "ValueEdit"},   {43, 47, "ValueEdit"},   {43, 6, "ButtonMenu"},  {43, 9, "Switch"},
    {43, 15, "Switch"},     {43, 16, "Switch"},      {43, 20, "Switch"},     {43, 23, "Switch"},
    {43, 25, "Switch"},     {43, 2, "ValueEdit"},    {43, 19, "ValueEdit"},  {43, 33, "Switch"},
    {43, 35, "Switch"},     {43, 37, "Switch"},      {43, 31, "List"},       {43, 13, "Switch"},
    {43, 1, "Switch"},      {43, 11, "Switch"},      {43, 51, "Switch"},     {126, 3, "ValueEdit"},
    {126, 48, "ValueEdit"}, {126, 15, "Switch"},     {126, 51, "Switch"},    {41, 34, "Switch"},
    {41, 33, "List"},       {41, 17, "ButtonMenu"},  {41, 21, "Switch"},     {41, 22, "Switch"},
    {41, 28, "Switch"},     {41, 13, "ButtonMenu"},  {41, 11, "ValueEdit"},  {41, 16, "ButtonMenu"},
    {41, 12, "ValueEdit"},  {142, 34, "Switch"},     {142, 4, "ValueEdit"},  {142, 10, "ValueEdit"},
    {142, 13, "ValueEdit"}, {142, 17, "ButtonMenu"}, {142, 21, "Switch"},    {142, 22, "Switch"},
    {42, 15, "Switch"},     {42, 21, "Switch"},      {42, 19, "Switch"},     {42, 1, "Switch"},
    {42, 7, "Switch"},      {42, 6, "Switch"},       {42, 23, "ButtonMenu"}, {42, 26, "ValueEdit"},
    {42, 28, "ButtonMenu"}, {42, 29, "ValueEdit"},   {87, 6, "Label"},       {86, 6, "Label"},
};

// Form 65 is in this list and in kBuiltPages as well. Each stack is asked for its own page of that
// id.
constexpr int32_t kAppearancePages[] = {43, 87,  41, 142, 86, 89, 123, 124, 42,
                                        90, 119, 92, 88,  44, 91, 126, 140, 65};

// The stack under test is a local object, so it is gone before TearDown runs; from the fixture it
// needs the registered sub-forms and `resources`. The steps before the first loop follow the same
// order as SetUp.
TEST_F(FunctionStack, EveryAppearancePageFindsTheControlsItsCodeNames) {
    PropertiesAppearanceForm appearance;
    appearance.setResourceManager(&resources);
    appearance.setSize({208, 600});
    appearance.updateAppearance();
    for (int32_t form : kAppearancePages) {
        QX::KGL::Form* page = appearance.GetPage(form);
        ASSERT_NE(page, nullptr) << form;
        EXPECT_EQ(page->getResourceId(), form);
        EXPECT_EQ(page->getReadError(), "") << form;
        EXPECT_EQ(page->getSize().width, 208) << form;
        const auto* handlers = dynamic_cast<const ControlEventHandlerContainer*>(page);
        ASSERT_NE(handlers, nullptr) << form;
        CheckHandlers(*handlers, "form " + std::to_string(form));
    }
    for (const PageControl& c : kAppearanceControls) {
        QX::KGL::Form* page = appearance.GetPage(c.form);
        ASSERT_NE(page, nullptr) << c.form;
        EXPECT_EQ(KindOf(page->getControl(c.id)), c.kind) << "form " << c.form << " control " << c.id;
    }
    // Every page but the ensemble's and the empty one chooses its panel first.
    for (int32_t form : kAppearancePages) {
        // The two exceptions are 142, the ensemble's page, and 65, the empty one. A new page
        // without a panel choice has to be added here, or the checks below fail for it.
        if (form == 142 || form == 65) continue;
        const auto* handlers = dynamic_cast<const ControlEventHandlerContainer*>(appearance.GetPage(form));
        // Fatal, since calling front() on an empty container is undefined.
        ASSERT_FALSE(handlers->GetHandlers().empty()) << form;
        // It is the position among the handlers that counts, not the control id: the first one has
        // to be bound to a sub-form control of the class "SubPanelSelect".
        const auto* host =
            dynamic_cast<const QX::KGL::SubFormControl*>(handlers->GetHandlers().front()->GetControl());
        ASSERT_NE(host, nullptr) << form;
        EXPECT_EQ(host->getClassName(), "SubPanelSelect") << form;
    }
}

} // namespace properties_function_form_test
