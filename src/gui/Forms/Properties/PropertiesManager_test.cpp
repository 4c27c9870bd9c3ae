// The properties window over a controller with an ensemble: the window and pages made by the first
// showing, the header's title and page switches, the objects handed to the pages, the placement
// record, and the stacked form's choice of pages with the targets and selectors it passes on.
#include "PropertiesManager.h"

#include "EditTestSupport_test.h"
#include "Events_UIA.h"
#include "Init_KGL.h"
#include "LabelControl_KGL.h"
#include "ModuleCatalogue.h"
#include "ModuleCommands.h"
#include "ModuleTypeId.h"
#include "PropertySubForms.h"
#include "PropertiesWindowing_test.h"
#include "ResourceManager_KGL.h"
#include "ResourceStream_KGL.h"
#include "SubFormControl_KGL.h"
#include "SwitchControl_KGL.h"
#include "TEnsemble.h"
#include "TSModul.h"
#include "TTessorn.h"
#include "UndoManager.h"
#include "ValueEditControl_KGL.h"
#include "WindowBase_UIA.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

namespace {

using tessorn::gui::PropertiesManager;
using tessorn::gui::PropertiesSelectForm;

// The controller asks this factory for each tool window. Any kind other than the properties window
// gets null, as does the recent files list, so the fixture's controller runs with a real
// PropertiesManager and nothing else from here.
class PropertiesParts : public IControllerParts {
public:
    std::unique_ptr<IToolWindow> CreateToolWindow(ToolWindowKind kind, TTessorn& controller) override {
        if (kind != kPropertiesWindow) return nullptr;
        return std::make_unique<PropertiesManager>(controller);
    }
    std::unique_ptr<IRecentFiles> CreateRecentFiles() override { return nullptr; }
};

// Base fixture that brings the KGL library and its resources up for a test and down again.
// Start-up runs in the order library, resource folder, resource manager, and TearDown undoes it in
// reverse.
struct KglResources : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(QX::KGL::InitKGL(QX::KGL::kKGLVersion, QX::KGL::kKGLBuild));
        // Set only once InitKGL has succeeded. The test framework runs TearDown even after a
        // failed SetUp, and this flag keeps ExitKGL from running for a library that never started.
        started = true;
        // The environment variable can point the tests at another resource folder. It has to be
        // applied before the manager is opened in the next step; when it is unset, the library's
        // own setting stays.
        if (const char* folder = std::getenv("TESSORN_KGL_RESOURCES")) QX::KGL::SetResourceFolder(folder);
        ASSERT_TRUE(resources.open(0, 0));
    }
    void TearDown() override {
        resources.close();
        if (started) QX::KGL::ExitKGL();
    }
    QX::KGL::ResourceManager resources;
    bool started = false;
};

// Fixture with a complete controller: windowing, KGL, an ensemble and the tool windows made
// through PropertiesParts. The manager exists after SetUp, but its pages don't: each test decides
// when the first Show happens.
struct PropertiesWindow : KglResources {
    void SetUp() override {
        const std::string why = propertiestest::StartWindowing();
        // A non-empty string is the reason why windowing can't start, and the test is then
        // skipped, not failed. TearDown still runs, with window null and both start flags false,
        // so it stops nothing that was never started.
        if (!why.empty()) GTEST_SKIP() << why;
        windowing = true;
        KglResources::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function. Without this check
        // the set-up would go on with no library or resources.
        if (HasFatalFailure()) return;
        controller.SetResourceManager(&resources);
        ASSERT_TRUE(controller.CreateEnsemble());
        ensemble = controller.GetAttachedEnsemble();
        // The parts must be in place before CreateToolWindows, because the window that the cast
        // below looks for comes from their CreateToolWindow.
        controller.SetControllerParts(&parts);
        controller.CreateToolWindows();
        window = dynamic_cast<PropertiesManager*>(controller.GetToolWindow(kPropertiesWindow));
        ASSERT_NE(window, nullptr);
        top = TopStructure(*ensemble);
        ASSERT_NE(top, nullptr);
    }
    void TearDown() override {
        // The controller is a member and is destroyed only after TearDown, so the popup is closed
        // explicitly here, while KGL and the windowing it depends on are still running.
        if (window != nullptr) window->Close();
        KglResources::TearDown();
        if (windowing) propertiestest::StopWindowing();
    }
    bool windowing = false;
    // A module of the type inserted into the top structure as the structure editor does.
    TSModul* Insert(int type) { return modtest::CreateThroughHistory(*ensemble, top, type); }
    // A press and release of the left button on the header's control.
    void Click(int32_t id) {
        PropertiesSelectForm* header = window->GetHeader();
        // The click goes to the centre of the control's rectangle: left 10, right 50, top 30 and
        // bottom 50 would give the point (30, 40). The control must exist, so the pages have to be
        // made before Click is called.
        const QX::KGL::Rect r = header->getControl(id)->getRect();
        // Action 1 is the press and 2 the release. Both go straight to the header's event handler,
        // so the switch changes as it would for a user, and the change then reaches the manager,
        // which selects the page.
        for (int32_t action : {1, 2}) {
            QX::UIA::MouseButtonEvent e{(r.left + r.right) / 2, (r.top + r.bottom) / 2, 0, 1, action};
            header->handleEvent(QX::UIA::kEventMouseButton, &e);
        }
    }
    int32_t SwitchState(int32_t id) { return window->GetHeader()->GetSwitch(id)->getValue(); }

    TTessorn controller;
    PropertiesParts parts;
    TEnsemble* ensemble = nullptr;
    // Not owned: the factory handed the manager to the controller as a unique_ptr. It stays null
    // when SetUp stops early, which TearDown checks for.
    PropertiesManager* window = nullptr;
    TSModul* top = nullptr;
};

TEST_F(PropertiesWindow, TheFirstShowingMakesTheWindowAndItsPagesEvenWhenAskedToHide) {
    EXPECT_FALSE(window->IsShown());
    EXPECT_FALSE(window->ArePagesCreated());
    // Nothing has been made yet, so even a request to hide creates the pages. The checks down to
    // the next Show therefore see the state straight after loading, before any object or click.
    window->Show(false);
    EXPECT_FALSE(window->IsShown()) << "made, not shown";
    ASSERT_TRUE(window->ArePagesCreated());
    PropertiesSelectForm* header = window->GetHeader();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->getReadError(), "");
    EXPECT_EQ(header->getSize(), (QX::KGL::Size{208, 55}));
    EXPECT_EQ(header->getControl(PropertiesSelectForm::kRemoved), nullptr) << "switch 6 goes at load";
    // The drag area ends at the divider's top edge. Of the header's 55 pixels in height, the upper
    // 22 move the window and the rest belong to the switches.
    EXPECT_EQ(header->GetDragArea().bottom, 22);
    EXPECT_EQ(header->GetTitle(), "Properties") << "no object";
    // The starting page is recorded in four places: the header's current switch, the switch's own
    // value, the manager's current page and the stack's current page. They must all agree on Info,
    // or the first click would start from a wrong state.
    EXPECT_EQ(header->GetPageSwitch(), PropertiesSelectForm::kInfo);
    EXPECT_EQ(SwitchState(PropertiesSelectForm::kInfo), 1);
    EXPECT_EQ(window->GetCurrentPage(), window->GetInfoPage());
    EXPECT_EQ(window->GetPageStack()->getCurrentPage(), window->GetInfoPage());

    window->Show(true);
    EXPECT_TRUE(window->IsShown());
    window->Show(false);
    EXPECT_FALSE(window->IsShown());
    window->Show(true);
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(window->GetHeader(), header) << "the pages live as long as the manager";
}

TEST_F(PropertiesWindow, TheTitleNamesTheObjectsTypeAndEveryPageGetsTheObject) {
    TSModul* knob = Insert(MT_Knob);
    window->Show(true);
    window->SetObject(knob);
    EXPECT_EQ(window->GetHeader()->GetTitle(),
              std::string(ModuleTypeName(*knob).GetText()) + " - Properties");
    EXPECT_EQ(window->GetObject(), knob);
    EXPECT_EQ(window->GetSelectedModuleId(), ModuleNumberOf(*knob));
    EXPECT_FALSE(window->WasCleared());
    EXPECT_EQ(window->GetLabelPage()->GetTarget(), knob);
    EXPECT_EQ(window->GetInfoPage()->GetTarget(), knob);
    // These three pages are stacks that pick an inner page by module type. The target is read from
    // the stack itself, so the check holds whichever inner page was chosen.
    for (PropertiesStackedForm* stack :
         {window->GetFunctionPage(), window->GetAppearancePage(), window->GetSendReceivePage()})
        EXPECT_EQ(stack->GetTarget(), knob);

    window->SetObject(top);
    EXPECT_EQ(window->GetHeader()->GetTitle(), "Ensemble - Properties");

    // Clearing is more than an empty title: the number falls back to -1 and the cleared flag is
    // raised. The controller reports the same flag, and resetting it there also resets it in the
    // window.
    window->SetObject(nullptr);
    EXPECT_EQ(window->GetHeader()->GetTitle(), "Properties");
    EXPECT_EQ(window->GetSelectedModuleId(), -1);
    EXPECT_TRUE(window->WasCleared());
    EXPECT_TRUE(controller.PropertiesWereCleared());
    controller.ResetPropertiesCleared();
    EXPECT_FALSE(window->WasCleared());
}

TEST_F(PropertiesWindow, ThePageSwitchesActAsRadioButtonsAndShowTheirPages) {
    window->Show(true);
    // The page pointers are read after Show because they are null until the pages are made.
    // Send/receive is listed twice on purpose: clicking the switch that is already on must leave
    // it on, where a plain toggle would turn it off.
    const struct {
        int32_t id;
        QX::KGL::Form* page;
    } cases[] = {
        {PropertiesSelectForm::kFunction, window->GetFunctionPage()},
        {PropertiesSelectForm::kAppearance, window->GetAppearancePage()},
        {PropertiesSelectForm::kSendReceive, window->GetSendReceivePage()},
        {PropertiesSelectForm::kSendReceive, window->GetSendReceivePage()},
        {PropertiesSelectForm::kInfo, window->GetInfoPage()},
    };
    for (const auto& c : cases) {
        Click(c.id);
        EXPECT_EQ(window->GetCurrentPage(), c.page) << c.id;
        EXPECT_EQ(window->GetPageStack()->getCurrentPage(), c.page) << c.id;
        // These are the ids of the four page switches. All of them are read after every click, so
        // a switch left on beside the new one is caught too.
        for (int32_t id : {1, 2, 3, 9})
            EXPECT_EQ(SwitchState(id), id == c.id ? 1 : 0) << "after " << c.id << ", switch " << id;
    }
}

TEST_F(PropertiesWindow, ADragInTheHeaderAboveTheDividerMovesTheWindow) {
    window->Show(true);
    QX::UIA::WindowBase* popup = window->GetWindow();
    // The host build keeps only a shown state and a position, without a system window, so there is
    // nothing whose movement could be measured.
    if (popup == nullptr) GTEST_SKIP() << "no system window on this platform";
    PropertiesSelectForm* header = window->GetHeader();
    const auto press = [&](int32_t x, int32_t y, int32_t action) {
        QX::UIA::MouseButtonEvent e{x, y, 0, 1, action};
        return header->handleEvent(QX::UIA::kEventMouseButton, &e);
    };
    const auto move = [&](int32_t x, int32_t y) {
        QX::UIA::MouseMoveEvent e{x, y, 0};
        return header->handleEvent(QX::UIA::kEventMouseMove, &e);
    };
    TPoint start;
    popup->getPosition(start, false);
    // The press at y = 10 lies above the divider at 22 and starts the drag. Moving from (120, 10)
    // to (150, 30) must shift the window by 30 and 20. Only the press has to be inside the drag
    // area: the move ends below it and still counts.
    EXPECT_EQ(press(120, 10, 1), 1);
    EXPECT_EQ(move(150, 30), 1);
    EXPECT_EQ(press(150, 30, 2), 1);
    TPoint moved;
    popup->getPosition(moved, false);
    EXPECT_EQ(moved.x - start.x, 30);
    EXPECT_EQ(moved.y - start.y, 20);

    // Below the divider (on the switches' row, beside them) nothing moves.
    EXPECT_EQ(press(180, 40, 1), 0);
    // The press before this was not taken (result 0), so no drag is active and this move must
    // leave the position as it was.
    move(200, 60);
    TPoint kept;
    popup->getPosition(kept, false);
    EXPECT_EQ(kept, moved);
}

TEST_F(PropertiesWindow, TheControllerTogglesTheWindowAndSelectsObjects) {
    TSModul* knob = Insert(MT_Knob);
    // With true as its second argument, the selection also brings up the hidden window, which
    // makes the pages on this first showing.
    controller.SelectObject(knob, true);
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(window->GetObject(), knob);
    controller.TogglePropertiesWindow();
    EXPECT_FALSE(window->IsShown());
    controller.SelectObject(top, false);
    EXPECT_EQ(window->GetObject(), knob) << "a hidden window is not told";
    // Showing the window again hands over the selection made while it was hidden, so the object
    // becomes the top structure without another SelectObject call.
    controller.TogglePropertiesWindow();
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(window->GetObject(), top);
    // The close request only hides, through the controller.
    window->OnCloseRequest();
    EXPECT_FALSE(window->IsShown());
    EXPECT_TRUE(window->ArePagesCreated());
}

// A page taller than the page height (the meter's and the lamp's appearance pages, a module's
// send/receive page) makes the stack, and with it the window, as tall as the page's lowest control
// needs; another page brings the page height back. The page switches and a new object each fit it.
TEST_F(PropertiesWindow, TheStackGrowsWithAPageTallerThanThePageHeight) {
    TSModul* knob = Insert(MT_Knob);
    TSModul* meter = Insert(MT_Meter);
    TSModul* lamp = Insert(MT_Lamp);
    window->Show(true);
    // The height of the manager's whole form area, meaning the page stack together with the forms
    // above it.
    const auto height = [this] { return window->getMaxFormSize().y; };
    window->SetObject(knob);
    Click(PropertiesSelectForm::kAppearance);
    ASSERT_EQ(window->GetStackHeight(), PropertiesManager::kPageHeight);
    // The fixed part of the height, measured while the stack has its normal 420. If the total were
    // 507, this would be 87, and a stack grown to 500 would then have to give 587. The ASSERT
    // before it matters: a page that is already tall would falsify every later comparison.
    const int32_t above = height() - PropertiesManager::kPageHeight;
    // The order makes the stack both grow and shrink. Between the first two rows only the object
    // changes, and between the third and fourth only the page, so each trigger has to fit the
    // height by itself.
    const struct Case {
        TSModul* object;
        int32_t page; // the header switch
        bool tall;
        const char* what;
    } cases[] = {
        {meter, PropertiesSelectForm::kAppearance, true, "the meter's appearance"},
        {knob, PropertiesSelectForm::kAppearance, false, "the knob's appearance"},
        {lamp, PropertiesSelectForm::kAppearance, true, "the lamp's appearance"},
        {lamp, PropertiesSelectForm::kInfo, false, "the info page"},
        {knob, PropertiesSelectForm::kSendReceive, true, "the knob's send/receive"},
        {knob, PropertiesSelectForm::kFunction, false, "the knob's function"},
        {meter, PropertiesSelectForm::kAppearance, true, "the meter's appearance again"},
    };
    for (const Case& c : cases) {
        window->SetObject(c.object);
        Click(c.page);
        // Function, appearance and send/receive are stacks themselves, so the controls to measure
        // are on their inner page. The info page is a plain form, for which the cast gives null
        // and the page itself is measured.
        auto* stack = dynamic_cast<QX::KGL::StackedForm*>(window->GetCurrentPage());
        const QX::KGL::Form* shown = stack != nullptr ? stack->getCurrentPage() : window->GetCurrentPage();
        ASSERT_NE(shown, nullptr) << c.what;
        int32_t lowest = 0;
        for (const QX::KGL::Control* control : shown->getControls())
            lowest = std::max(lowest, control->getRect().bottom);
        const int32_t stackHeight = window->GetStackHeight();
        EXPECT_EQ(height(), above + stackHeight) << c.what;
        if (c.tall) {
            // A lowest control ending at 450 would need a stack of 456, with the margin of 6 below
            // it. The page must also have been resized to that height, as checked below, or its
            // lower controls would stay hidden in a taller window.
            EXPECT_EQ(stackHeight, lowest + PropertiesManager::kPageMargin) << c.what;
            EXPECT_GT(stackHeight, PropertiesManager::kPageHeight) << c.what;
            EXPECT_EQ(shown->getSize().height, stackHeight) << c.what << ": the page is cut off";
        } else {
            EXPECT_EQ(stackHeight, PropertiesManager::kPageHeight) << c.what;
            EXPECT_LE(lowest, PropertiesManager::kPageHeight) << c.what;
        }
    }
}

TEST_F(PropertiesWindow, ReloadDropsAnObjectThatLeftTheTree) {
    TSModul* knob = Insert(MT_Knob);
    window->Show(true);
    window->SetObject(knob);
    // Reloading while the module is still in the tree must keep it. This shows that the later
    // clearing comes from the removal and not from Reload as such.
    window->Reload();
    EXPECT_EQ(window->GetObject(), knob);
    // Undoing the insertion takes the module out of the tree (the history still owns it).
    ensemble->GetUndoManager().Undo();
    window->Reload();
    EXPECT_EQ(window->GetObject(), nullptr);
    EXPECT_TRUE(window->WasCleared());
    EXPECT_EQ(window->GetHeader()->GetTitle(), "Properties");
}

TEST_F(PropertiesWindow, ThePlacementRecordKeepsPositionVisibilityAndObject) {
    TSModul* knob = Insert(MT_Knob);
    window->Show(true);
    window->SetObject(knob);
    PropertiesManagerProperty stored;
    window->StoreProperty(stored);
    EXPECT_TRUE(stored.IsStored());
    EXPECT_EQ(stored.GetVisible(), 1);
    EXPECT_EQ(stored.GetModuleId(), ModuleNumberOf(*knob));

    // A module id that no longer exists makes the top structure the object.
    stored.SetModuleId(987654);
    // The window is shown at this point, so restoring a hidden record has to change its state; the
    // second restore below then brings it back.
    stored.SetVisible(0);
    stored.SetPosition(TPoint(333, 144));
    window->RestoreProperty(stored);
    EXPECT_EQ(window->GetObject(), top);
    EXPECT_FALSE(window->IsShown());
    // The position is read from the ensemble's record, not from the popup, so the check also works
    // where there is no system window.
    EXPECT_EQ(ensemble->GetPlacements().current.properties.GetPosition(), TPoint(333, 144));

    stored.SetModuleId(ModuleNumberOf(*knob));
    stored.SetVisible(1);
    window->RestoreProperty(stored);
    EXPECT_EQ(window->GetObject(), knob);
    EXPECT_TRUE(window->IsShown());

    // A record never stored changes nothing.
    PropertiesManagerProperty blank;
    window->RestoreProperty(blank);
    EXPECT_EQ(window->GetObject(), knob);
}

// ---------------------------------------------------------------------------------------------
// The page base and the stacked form

constexpr int32_t kHostedForm = PropertiesSelectForm::kFormId;

// A sub-form loaded from the header's resource, whose switch 1 a switch handler binds to the
// target's type id.
class CountingSubForm : public PropertiesForm {
public:
    // The handler reads the module's type id as the switch value. Its setter is empty, so a value
    // change leaves the module untouched, and the undo step counted in the binding test comes from
    // the handler alone.
    CountingSubForm()
        : state(
              this, PropertiesSelectForm::kFunction, "State",
              [](TSModul& m) { return static_cast<long>(ModuleTypeOf(m)); }, [](TSModul&, long) {}) {}
    void RefreshAll() override {
        ++refreshes;
        PropertiesForm::RefreshAll();
    }
    SwitchHandlerLong state;
    int refreshes = 0;
};

QX::KGL::Form* CreateCountingSubForm() {
    return new CountingSubForm;
}

// A page that hosts the counting sub-form in a "SubForm" control.
class HostPage : public PropertiesForm {
public:
    static constexpr int32_t kSubFormControl = 50;
    // The handler is given only the control's id, since the control itself is created afterwards
    // in the constructor body. The id here and the one set on the control must match for the two
    // to find each other.
    HostPage() : sub(this, kSubFormControl) {
        auto* control = new QX::KGL::SubFormControl;
        control->setId(kSubFormControl);
        // Must equal the name registered in PageBase::SetUp. The hosted form is made by looking up
        // this name, so the registration has to come before the first HostPage is loaded.
        control->setClassName("TestCountingSub");
        control->setSubForm(kHostedForm);
        control->layout({0, 0, 208, 55});
        addControl(control);
    }
    void RefreshAll() override {
        ++refreshes;
        PropertiesForm::RefreshAll();
    }
    CountingSubForm* Hosted() const { return dynamic_cast<CountingSubForm*>(sub.GetSubForm()); }
    SubFormEventHandler sub;
    int refreshes = 0;
};

// Two pages: one for knobs, one for every other module.
class TestStack : public PropertiesStackedForm {
public:
    void updateAppearance() override {
        PropertiesStackedForm::updateAppearance();
        // The appearance update can run more than once, for example after a resize. The first page
        // pointer serves as the guard, so that the pages are made and added a single time.
        if (knobPage != nullptr) return;
        knobPage = new HostPage;
        otherPage = new HostPage;
        AddPage(knobPage, 0);
        AddPage(otherPage, 0);
    }
    // Faders share the knob page, and an instrument gets null, which tells the stack to keep its
    // current page. The target is dereferenced without a check, so the stack may call this only
    // with a module.
    QX::KGL::Form* PageFor(TSModul* target) override {
        if (ModuleTypeOf(*target) == MT_Knob || ModuleTypeOf(*target) == MT_Fader) return knobPage;
        return ModuleTypeOf(*target) == MT_Instrument ? nullptr : otherPage;
    }
    HostPage* knobPage = nullptr;
    HostPage* otherPage = nullptr;
};

// Fixture for the page base and the stacked form without controller, popup or windowing: an edit
// structure supplies the modules, and the stack is driven directly.
struct PageBase : KglResources {
    void SetUp() override {
        KglResources::SetUp();
        if (HasFatalFailure()) return;
        QX::KGL::RegisterFormType("TestCountingSub", &CreateCountingSubForm);
        structure = std::make_unique<edittest::EditStructure>();
        knob = structure->Create(MT_Knob);
        mixer = structure->Create(MT_Mixer);
        // Creating the two modules may leave steps in the history. Clearing it lets the binding
        // test expect a step count of exactly 1.
        structure->undo().Clear();
        stack = std::make_unique<TestStack>();
        // Needed before the appearance update, which makes the pages and loads the hosted sub-form
        // from its resource.
        stack->setResourceManager(&resources);
        stack->updateAppearance();
        ASSERT_NE(stack->knobPage, nullptr);
    }
    void TearDown() override {
        // The stack goes first because its pages still point to modules owned by the structure.
        // Both are gone before the base class shuts KGL down.
        stack.reset();
        structure.reset();
        KglResources::TearDown();
    }
    std::unique_ptr<edittest::EditStructure> structure;
    TSModul* knob = nullptr;
    TSModul* mixer = nullptr;
    std::unique_ptr<TestStack> stack;
};

TEST_F(PageBase, TheStackChoosesThePageAndKeepsItsSelector) {
    stack->SetTarget(mixer, 2);
    EXPECT_EQ(stack->getCurrentPage(), stack->otherPage);
    // Selector 0 means "keep the one you have": the 2 given with the mixer survives the change of
    // module and page. A non-zero selector replaces it, as the 5 below does even with a null
    // target.
    stack->SetTarget(knob, 0);
    EXPECT_EQ(stack->getCurrentPage(), stack->knobPage);
    EXPECT_EQ(stack->GetViewSelector(), 2);
    EXPECT_EQ(stack->knobPage->GetViewSelector(), 2) << "the kept selector goes to the page";
    EXPECT_EQ(stack->knobPage->GetTarget(), knob);

    // A null target stores the target and selector and leaves the page and its controls alone.
    const int refreshes = stack->knobPage->refreshes;
    stack->SetTarget(nullptr, 5);
    EXPECT_EQ(stack->GetTarget(), nullptr);
    EXPECT_EQ(stack->GetViewSelector(), 5);
    EXPECT_EQ(stack->getCurrentPage(), stack->knobPage);
    EXPECT_EQ(stack->knobPage->GetTarget(), knob);
    EXPECT_EQ(stack->knobPage->refreshes, refreshes);

    // The same module twice keeps the page and refreshes it again; no page chosen keeps the
    // current one, which still gets the target.
    stack->SetTarget(knob, 0);
    stack->SetTarget(knob, 0);
    // Setting the same target again is not skipped as unchanged, so two calls give two refreshes.
    // Callers can use this to update a page after the module's values have changed.
    EXPECT_EQ(stack->knobPage->refreshes, refreshes + 2);
    TSModul* instrument = structure->Create(MT_Instrument);
    stack->SetTarget(instrument, 0);
    EXPECT_EQ(stack->getCurrentPage(), stack->knobPage);
    EXPECT_EQ(stack->knobPage->GetTarget(), instrument);
}

TEST_F(PageBase, AHostedSubFormGetsThePagesTargetAndBindsOnce) {
    HostPage* page = stack->knobPage;
    CountingSubForm* hosted = page->Hosted();
    ASSERT_NE(hosted, nullptr) << "the registered class is made in the SubForm control";
    EXPECT_EQ(hosted->getResourceId(), kHostedForm);
    ASSERT_NE(hosted->state.GetControl(), nullptr) << "the sub-form's handler is bound at its load";

    stack->SetTarget(knob, 0);
    EXPECT_EQ(hosted->GetTarget(), knob);
    const int refreshes = hosted->refreshes;
    // The call passes from the page to its sub-form handler and on to the hosted form, whose
    // counter must rise by exactly one.
    page->RefreshAll();
    EXPECT_EQ(hosted->refreshes, refreshes + 1)
        << "refreshing the page's sub-form handler refreshes the sub-form";
    // The cast relies on control 1 of the header resource being a switch. Its value here is the
    // whole type id, not just on or off.
    EXPECT_EQ(static_cast<QX::KGL::SwitchControl*>(hosted->state.GetControl())->getValue(),
              ModuleTypeOf(*knob));

    // A resize runs the appearance update again: nothing binds a second time.
    page->setSize({208, 300});
    page->updateAppearance();
    hosted->updateAppearance();
    EXPECT_EQ(page->GetHandlers().size(), 1u);
    EXPECT_EQ(hosted->GetHandlers().size(), 1u);
    QX::KGL::SwitchEvent event{1000, nullptr, 1};
    int32_t notified = 0;
    struct Counter : QX::KGL::ControlListener {
        int32_t* count;
        bool controlChanged(int32_t, int32_t, void*) override {
            ++*count;
            return false;
        }
    } counter;
    counter.count = &notified;
    hosted->state.GetControl()->addListener(&counter);
    // The change is announced directly, without a click. The counter proves that the announcement
    // went out once, so an extra undo step could only come from the handler being registered
    // twice.
    hosted->state.GetControl()->notifyListeners(QX::KGL::kNotifyValueChanged, &event, false);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(structure->undo().GetStepCount(), 1) << "one step: the handler listens once";
}

// Needs no fixture, as it only reads the table of sub-form names. The set drops duplicates: with
// one name repeated, the table would still have 32 entries but the set only 31.
TEST(PropertySubFormNames, ThirtyTwoDistinctNames) {
    std::set<std::string> names;
    for (const PropertySubFormEntry& entry : PropertySubForms())
        names.insert(entry.name);
    EXPECT_EQ(PropertySubForms().size(), 32u);
    EXPECT_EQ(names.size(), 32u);
    EXPECT_EQ(names.count("SubRangePicTxt"), 1u);
    EXPECT_EQ(names.count("SubReceiveInt"), 1u);
}

} // namespace
