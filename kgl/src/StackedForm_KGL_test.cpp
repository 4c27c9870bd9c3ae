#include "FormManager_KGL.h"
#include "KglTestControls_test.h"
#include "KglTestResources_test.h"
#include "ResourceManager_KGL.h"
#include "StackedForm_KGL.h"
#include "SubFormControl_KGL.h"
#include "Streams/MemoryStorage_GP.h"

#include <gtest/gtest.h>

namespace {

using namespace kgltest;
using QX::KGL::Form;
using QX::KGL::FormManager;
using QX::KGL::Rect;
using QX::KGL::Size;
using QX::KGL::StackedForm;
using QX::KGL::SubFormControl;
using namespace QX::UIA;

// A host with its form manager over no window, and resources in memory.
class Host : HeldResources, public QX::KGL::ManagerContainer {
public:
    Host() : ManagerContainer(nullptr, nullptr, true) {
        getFormManager()->setHost(this);
        setResourceManager(&resources);
    }
    // The forms go while the resources they use still exist.
    ~Host() override { getFormManager()->removeAllForms(); }
    QX::UIA::WindowBase* getWindow() override { return nullptr; }
    QX::UIA::EventTarget* getEventTarget() override { return nullptr; }
    FormManager& manager() { return *getFormManager(); }
    using HeldResources::resources;
};

struct Forms : KglStarted {
    void SetUp() override {
        KglStarted::SetUp();
        RegisterTestControls();
    }
    // An FRM resource: a form of the size and background with one test rectangle (id 1).
    void PutForm(int32_t id, Size size, uint32_t background, Rect rect, uint32_t colour) {
        Form form;
        form.setBackgroundColour(background);
        form.setSize(size);
        form.updateAppearance();
        TestRect* c = NewRect(1, rect, 3, true);
        c->setTypeName("TestRect");
        c->colour = colour;
        form.addControl(c);
        host.resources.put("FRM", id, Written(form));
    }
    Form* Page(int32_t id) {
        auto* page = new Form;
        page->setResourceManager(&host.resources);
        EXPECT_TRUE(page->loadFromResource(id));
        return page;
    }
    Host host;
};

TEST_F(Forms, StackedFormSwitchesPagesAndReturnsToThePreviousOneOnRemoval) {
    PutForm(11, {100, 50}, 0xff111111u, {0, 0, 10, 10}, 0xffff0000u);
    PutForm(12, {100, 50}, 0xff222222u, {0, 0, 10, 10}, 0xff00ff00u);
    PutForm(13, {100, 50}, 0xff333333u, {0, 0, 10, 10}, 0xff0000ffu);
    auto* stacked = new StackedForm;
    stacked->setOwnsForms(true);
    FormManager& fm = host.manager();
    fm.setOwnsForms(true);

    // Without pages: no events, no hits.
    MouseButtonEvent press{5, 5, 0, 1, 1};
    EXPECT_EQ(stacked->processEvent(kEventMouseButton, &press), 0);
    EXPECT_EQ(stacked->controlAt(5, 5, nullptr), nullptr);
    EXPECT_FALSE(stacked->isTransparent());

    fm.appendForm(stacked, true);
    Form* p11 = Page(11);
    Form* p12 = Page(12);
    Form* p13 = Page(13);
    for (Form* page : {p11, p12, p13})
        stacked->appendForm(page, true);
    EXPECT_EQ(stacked->getCurrentPage(), p13);
    EXPECT_FALSE(p11->isEnabled());
    EXPECT_FALSE(p12->isEnabled());
    EXPECT_TRUE(p13->isEnabled());
    EXPECT_EQ(stacked->getSize(), (Size{100, 50})); // the first page's size
    EXPECT_EQ(p11->getContainer(), stacked);
    EXPECT_EQ(p11->getResourceManager(), &host.resources);

    // Painted through the form manager: the current page's pixels.
    fm.paintForms(fm.getPicture(), false);
    EXPECT_EQ(fm.getPicture().getPixel(5, 5), 0xff0000ffu);
    EXPECT_EQ(fm.getPicture().getPixel(50, 5), 0xff333333u);

    // Switching pages repaints the new page on the next tick.
    stacked->selectPage(11);
    EXPECT_EQ(stacked->getCurrentPage(), p11);
    EXPECT_EQ(stacked->getPreviousPageId(), 13);
    fm.processEvent(kEventTimer, nullptr);
    EXPECT_EQ(fm.getPicture().getPixel(5, 5), 0xffff0000u);
    EXPECT_EQ(fm.getPicture().getPixel(50, 5), 0xff111111u);
    // Events reach the current page's controls in its coordinates.
    auto* red = static_cast<TestRect*>(p11->getControl(1));
    red->handles = {kEventMouseButton};
    EXPECT_EQ(fm.processEvent(kEventMouseButton, &press), 1);
    EXPECT_EQ(red->count(kEventMouseButton), 1);

    // Removing the current page returns to the page shown before.
    stacked->removeForm(p11);
    EXPECT_EQ(stacked->getCurrentPage(), p13);
    EXPECT_EQ(stacked->getPreviousPageId(), -1);
    fm.processEvent(kEventTimer, nullptr);
    EXPECT_EQ(fm.getPicture().getPixel(5, 5), 0xff0000ffu);
    // With no previous page, the first other page.
    stacked->removeForm(p13);
    EXPECT_EQ(stacked->getCurrentPage(), p12);
    stacked->removeForm(p12);
    EXPECT_EQ(stacked->getCurrentPage(), nullptr);
    EXPECT_EQ(stacked->getFormCount(), 0);
    EXPECT_TRUE(stacked->needsRedraw());
}

TEST_F(Forms, StackedFormSelectedWhileDisabledShowsThePageWhenEnabled) {
    PutForm(21, {60, 40}, 0xff111111u, {0, 0, 10, 10}, 0xffff0000u);
    PutForm(22, {60, 40}, 0xff222222u, {0, 0, 10, 10}, 0xff00ff00u);
    StackedForm stacked;
    stacked.setOwnsForms(true);
    stacked.setContainer(&host.manager());
    EXPECT_EQ(stacked.getParent(), &host.manager());
    Form* a = Page(21);
    Form* b = Page(22);
    stacked.appendForm(a, true);
    stacked.appendForm(b, false);
    stacked.setEnabled(false);
    stacked.selectPage(22);
    EXPECT_EQ(stacked.getCurrentPage(), b);
    EXPECT_FALSE(b->isEnabled());
    stacked.setEnabled(true);
    EXPECT_TRUE(b->isEnabled());
    stacked.selectPage(99); // no such page: nothing happens
    EXPECT_EQ(stacked.getCurrentPage(), b);
    stacked.setContainer(nullptr);
}

TEST_F(Forms, SubFormHostsItsFormAndPassesRequestsAndTabOrderThroughTheParentForm) {
    // The hosted form: a rectangle at (5, 5).
    PutForm(31, {60, 40}, 0xff444444u, {5, 5, 25, 25}, 0xff00ff00u);
    // The parent form, from FRM data: a SubForm record that names an unregistered class.
    Form source;
    source.setSize({200, 100});
    source.updateAppearance();
    auto* sub = new SubFormControl;
    sub->setTypeName("SubForm");
    sub->setId(5);
    sub->layout({100, 50, 160, 90});
    sub->setClassName("NoSuchForm");
    sub->setSubForm(31);
    source.addControl(sub);
    host.resources.put("FRM", 30, Written(source));

    FormManager& fm = host.manager();
    fm.setOwnsForms(true);
    PutForm(32, {200, 30}, 0xff555555u, {0, 0, 20, 20}, 0xffff0000u);
    Form* first = Page(32);
    fm.appendForm(first, true);
    auto* parent = new Form;
    fm.appendFormFromResource(parent, 30, true); // takes the host's resources
    auto* hostedControl = static_cast<SubFormControl*>(parent->getControl(5));
    ASSERT_NE(hostedControl, nullptr);
    Form* hosted = hostedControl->getHostedForm();
    ASSERT_NE(hosted, nullptr);
    EXPECT_EQ(hosted->getResourceId(), 31);
    EXPECT_EQ(hostedControl->getParent(), &fm);
    auto* inner = static_cast<TestRect*>(hosted->getControl(1));
    ASSERT_NE(inner, nullptr);
    // Tab indexes and focus are set by the program, not stored in form data.
    inner->setTabIndex(7);
    inner->setFocusable(true);
    first->getControl(1)->setTabIndex(3);

    // Tab order across the sub-form, from the form manager down.
    EXPECT_EQ(fm.controlByTabIndex(7), inner);
    EXPECT_EQ(fm.controlByTabIndex(3), first->getControl(1));
    int32_t tab = -1;
    EXPECT_EQ(fm.controlAt(110, 30 + 50 + 10, &tab), inner);
    EXPECT_EQ(tab, 7);

    // A press in the parent form reaches the hosted form at (x - left, y - top) and gives the
    // focus to the inner control through the parent form.
    inner->handles = {kEventMouseButton};
    MouseButtonEvent press{110, 30 + 60, 0, 1, 1};
    EXPECT_EQ(fm.processEvent(kEventMouseButton, &press), 1);
    EXPECT_EQ(press.x, 110);
    EXPECT_EQ(fm.getFocusControl(), inner);
    EXPECT_TRUE(inner->hasKeyFocus());
    TPoint point{0, 0};
    hosted->mapPointToWindow(point);
    EXPECT_EQ(point.x, 100);
    EXPECT_EQ(point.y, 30 + 50);

    // Painting: the hosted form at the control's place in the window picture; a change inside the
    // hosted form repaints only that rectangle.
    fm.paintForms(fm.getPicture(), false);
    EXPECT_EQ(fm.getPicture().getPixel(101, 81), 0xff444444u);
    EXPECT_EQ(fm.getPicture().getPixel(110, 90), 0xff00ff00u);
    inner->colour = 0xff0000ffu;
    inner->invalidate(0);
    inner->draws = 0;
    fm.processEvent(kEventTimer, nullptr);
    EXPECT_EQ(fm.getPicture().getPixel(110, 90), 0xff0000ffu);
    EXPECT_EQ(inner->draws, 1);

    // The record reads back; version 2 fails.
    SubFormControl copy;
    {
        QX::GP::MemoryStorage storage;
        storage.create(QX::GP::kModeReadWrite, 0, 256);
        QX::GP::Stream out(&storage);
        ASSERT_TRUE(hostedControl->write(out));
        const auto* block = static_cast<const uint8_t*>(storage.getBlock());
        Bytes bytes(block, block + storage.getPosition());
        QX::KGL::ByteStream in(bytes);
        ASSERT_TRUE(copy.read(in));
        EXPECT_EQ(copy.getClassName(), "NoSuchForm");
        EXPECT_EQ(copy.getSubFormId(), 31);
        // The version word follows the base record: find it by writing a base record alone.
        QX::GP::MemoryStorage baseStorage;
        baseStorage.create(QX::GP::kModeReadWrite, 0, 256);
        QX::GP::Stream base(&baseStorage);
        hostedControl->Control::write(base);
        bytes[static_cast<size_t>(baseStorage.getPosition())] = 2;
        QX::KGL::ByteStream bad(bytes);
        SubFormControl refused;
        EXPECT_FALSE(refused.read(bad));
    }
}

TEST_F(Forms, SubFormWaitsForAResourceManagerBeforeMakingItsForm) {
    PutForm(41, {60, 40}, 0xff444444u, {5, 5, 25, 25}, 0xff00ff00u);
    Form bare;
    bare.updateAppearance();
    auto* sub = new SubFormControl;
    sub->setId(1);
    sub->layout({0, 0, 30, 30});
    sub->setSubForm(41);
    bare.addControl(sub);
    EXPECT_EQ(sub->getHostedForm(), nullptr);
    // Attached again once the form has resources: the form is made, loaded and sized in.
    bare.setResourceManager(&host.resources);
    sub->attach(&bare);
    ASSERT_NE(sub->getHostedForm(), nullptr);
    EXPECT_EQ(sub->getHostedForm()->getResourceId(), 41);
    EXPECT_EQ(sub->getRect(), (Rect{0, 0, 60, 40})); // the control takes the fixed form's size
}

} // namespace
