#include "FormManager_KGL.h"
#include "Init_KGL.h"
#include "KglTestControls_test.h"
#include "KglTestResources_test.h"
#include "ResourceManager_KGL.h"
#include "WindowBase_UIA.h"
#include "WindowImpl_UIA.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <tuple>

namespace {

using namespace kgltest;
using QX::GP::Region;
using QX::KGL::Form;
using QX::KGL::FormContainer;
using QX::KGL::FormManager;
using QX::KGL::Rect;
using QX::KGL::Size;
using namespace QX::UIA;

// A window implementation that records what the form manager asks of the window.
class RecordingImpl : public WindowImpl {
public:
    using WindowImpl::WindowImpl;
    bool isVisible() override { return true; }
    void setTitle(const char*) override {}
    void setCursor(void* c) override { cursor = c; }
    void clearCursor() override { ++cursorClears; }
    void show(bool) override {}
    void bringToTop() override {}
    void destroy() override {}
    void invalidate() override { ++wholeInvalidations; }
    void invalidateRect(const TArea& a) override {
        invalidated.push_back({a.left, a.top, a.right, a.bottom});
    }
    void update() override {}
    bool getUpdateRect(TArea&) override { return false; }
    void getRect(TArea& a, bool) override { a = {0, 0, width, height}; }
    void setRect(const TArea& a, bool) override {
        width = a.right - a.left;
        height = a.bottom - a.top;
        ++resizes;
    }
    void clientToScreen(TPoint& p) override { p += TPoint(1000, 500); }
    void setCapture() override { ++captures; }
    bool releaseCapture() override {
        ++captureReleases;
        return true;
    }
    void setFocus() override { ++focusTakes; }
    bool releaseFocus() override {
        ++focusReleases;
        return true;
    }
    void* getNativeHandle() const override { return nullptr; }

    std::vector<Rect> invalidated;
    int wholeInvalidations = 0;
    int width = 0, height = 0, resizes = 0;
    int captures = 0, captureReleases = 0, focusTakes = 0, focusReleases = 0, cursorClears = 0;
    void* cursor = nullptr;
};

// A window with its form manager: the host of the forms.
class TestHost : HeldResources, public QX::KGL::ManagerContainer {
public:
    TestHost() : ManagerContainer(nullptr, nullptr, true), impl(&window) {
        window.setImpl(&impl);
        manager().setHost(this);
        setResourceManager(&resources);
    }
    // The forms go while the resources and the window they use still exist.
    ~TestHost() override {
        manager().removeAllForms();
        window.setImpl(nullptr);
    }
    WindowBase* getWindow() override { return &window; }
    EventTarget* getEventTarget() override { return &window; }
    FormManager& manager() { return *getFormManager(); }

    using HeldResources::resources;
    WindowBase window;
    RecordingImpl impl;
};

// A form that records the events it is offered (code and position for mouse events) and answers
// what its controls answer, or what `answer` says for the codes it names.
class RecordingForm : public Form {
public:
    RecordingForm(int32_t width, int32_t height, uint32_t colour = 0xff202020u) {
        setBackgroundColour(colour);
        setSize({width, height});
    }
    int handleEvent(int code, void* record) override {
        int x = -1, y = -1;
        if (code >= 1000 && code <= 1099 && record != nullptr) {
            x = static_cast<MouseMoveEvent*>(record)->x;
            y = static_cast<MouseMoveEvent*>(record)->y;
        }
        events.emplace_back(code, x, y);
        if (answers.count(code) != 0) return answers[code];
        return Form::handleEvent(code, record);
    }
    int count(int code) const {
        int n = 0;
        for (const auto& e : events)
            n += std::get<0>(e) == code ? 1 : 0;
        return n;
    }
    std::vector<std::tuple<int, int, int>> events;
    std::map<int, int> answers;
};

struct FormContainerTest : KglStarted {
    void SetUp() override {
        KglStarted::SetUp();
        RegisterTestControls();
    }
};

TEST_F(FormContainerTest, AppendsBelowTheEnabledFormsHitTestsOnHalfOpenEdgesAndRefusesA65thForm) {
    FormContainer container;
    container.setOwnsForms(true);
    auto* a = new RecordingForm(100, 40);
    auto* hidden = new RecordingForm(100, 500);
    auto* b = new RecordingForm(80, 30);
    EXPECT_EQ(container.appendForm(a, true), 1);
    EXPECT_EQ(container.appendForm(hidden, false), 2);
    EXPECT_EQ(container.appendForm(b, true), 3);
    Rect r;
    ASSERT_TRUE(container.getFormRect(b, r));
    EXPECT_EQ(r, (Rect{0, 40, 80, 70})); // the disabled form takes no room
    EXPECT_EQ(container.getMaxFormSize().x, 100);
    EXPECT_EQ(container.getMaxFormSize().y, 70);
    const struct {
        TPoint point;
        Form* form;
    } hits[] = {{{0, 0}, a},  {{99, 39}, a}, {{100, 10}, nullptr},
                {{5, 40}, b}, {{79, 69}, b}, {{5, 70}, nullptr}};
    for (const auto& hit : hits)
        EXPECT_EQ(container.formAt(hit.point), hit.form) << hit.point.x << "," << hit.point.y;
    // A form with an empty rectangle is never hit.
    auto* empty = new RecordingForm(0, 10);
    container.addForm(empty, 0, 0, 0, 10, true);
    EXPECT_EQ(container.formAt({0, 5}), a);
    EXPECT_EQ(container.addForm(a, 0, 0, 1, 1, true), -1); // already in the list

    while (container.getFormCount() < FormContainer::kMaxForms)
        container.appendForm(new RecordingForm(1, 1), false);
    auto extraForm = std::make_unique<RecordingForm>(1, 1);
    RecordingForm& extra = *extraForm;
    EXPECT_EQ(container.appendForm(&extra, true), -1);
    EXPECT_EQ(container.getFormCount(), FormContainer::kMaxForms);
    EXPECT_EQ(extra.getContainer(), nullptr);

    // setFormSize of a form that is not in the list changes nothing.
    container.setFormSize(&extra, 5, 5);
    EXPECT_EQ(extra.getSize(), (Size{1, 1}));
}

TEST_F(FormContainerTest, RoutesMouseKeysCommandsAndCaptureCancelAsTheListSays) {
    RecordingForm a(100, 50), b(100, 50);
    FormContainer container;
    container.appendForm(&a, true);
    container.appendForm(&b, true);

    // A move from A to B: leave to A in A's coordinates, then enter and the move to B in B's.
    MouseMoveEvent move{10, 20, 0};
    container.handleEvent(kEventMouseMove, &move);
    move = {30, 70, 0};
    a.events.clear();
    container.handleEvent(kEventMouseMove, &move);
    EXPECT_EQ(move.x, 30); // the caller's record is restored
    EXPECT_EQ(move.y, 70);
    ASSERT_EQ(a.events.size(), 1u);
    EXPECT_EQ(a.events[0], std::make_tuple(1004, 30, 70));
    ASSERT_EQ(b.events.size(), 2u);
    EXPECT_EQ(b.events[0], std::make_tuple(1003, 30, 20));
    EXPECT_EQ(b.events[1], std::make_tuple(1001, 30, 20));
    // Off every form: B is left, and nothing handles the move.
    move = {150, 10, 0};
    EXPECT_EQ(container.handleEvent(kEventMouseMove, &move), 0);
    EXPECT_EQ(b.count(1004), 1);

    // With a capture all mouse events go to the holder, even outside, with no enter or leave.
    a.answers[kEventMouseMove] = 1;
    EXPECT_TRUE(container.captureMouse(&a));
    EXPECT_FALSE(container.captureMouse(&a));
    a.events.clear();
    b.events.clear();
    move = {40, 90, 0};
    EXPECT_EQ(container.handleEvent(kEventMouseMove, &move), 1);
    EXPECT_EQ(a.events, (std::vector<std::tuple<int, int, int>>{{1001, 40, 90}}));
    EXPECT_TRUE(b.events.empty());

    // Cancel capture reaches all enabled forms and ends the capture.
    EXPECT_EQ(container.handleEvent(QX::KGL::kEventGrabCancelled, nullptr), 1);
    EXPECT_EQ(a.count(100001), 1);
    EXPECT_EQ(b.count(100001), 1);
    EXPECT_EQ(container.getCaptureForm(), nullptr);

    // A key stops at the first form that takes it; a command reaches every form.
    a.answers[kEventKeyDown] = 1;
    b.answers[kEventCommand] = 1;
    a.answers[kEventCommand] = 1;
    KeyEvent key{65, -1, true};
    EXPECT_EQ(container.handleEvent(kEventKeyDown, &key), 1);
    EXPECT_EQ(b.count(kEventKeyDown), 0);
    CommandEvent command{7};
    EXPECT_EQ(container.handleEvent(kEventCommand, &command), 1);
    EXPECT_EQ(a.count(kEventCommand), 1);
    EXPECT_EQ(b.count(kEventCommand), 1);

    // A drop position reaches the form there in its coordinates; 1301 is not handled.
    b.answers[kEventDragOver] = 1;
    DragDropEvent drag;
    drag.x = 20;
    drag.y = 60;
    EXPECT_EQ(container.handleEvent(kEventDragOver, &drag), 1);
    EXPECT_EQ(b.count(kEventDragOver), 1);
    EXPECT_EQ(drag.y, 60);
    EXPECT_EQ(container.handleEvent(kEventDrop, &drag), 0);
}

TEST_F(FormContainerTest, RemovedFormsAreHiddenFirstAndNeverUsedAfterDeletion) {
    FormContainer container;
    container.setOwnsForms(true);
    auto* a = new RecordingForm(100, 50);
    auto* b = new RecordingForm(100, 50);
    container.appendForm(a, true);
    container.appendForm(b, true);
    // A is hovered, holds the capture and set the cursor; deleting it must leave no reference.
    MouseMoveEvent move{5, 5, 0};
    container.handleEvent(kEventMouseMove, &move);
    container.captureMouse(a);
    container.setCursor(a, nullptr);
    container.removeForm(a);
    EXPECT_EQ(container.getFormCount(), 1);
    EXPECT_EQ(container.getCaptureForm(), nullptr);
    EXPECT_EQ(container.getHoveredForm(), nullptr);
    EXPECT_EQ(container.getCursorForm(), nullptr);
    move = {5, 60, 0};
    container.handleEvent(kEventMouseMove, &move); // would touch A as the hovered form
    EXPECT_EQ(b->count(1003), 1);

    // Without owning, a removed form survives, hidden, and can be added again.
    RecordingForm c(50, 50);
    FormContainer keeper;
    keeper.appendForm(&c, true);
    keeper.removeForm(&c);
    EXPECT_FALSE(c.isEnabled());
    EXPECT_EQ(c.getContainer(), nullptr);
    EXPECT_EQ(keeper.appendForm(&c, true), 1);
    EXPECT_EQ(c.getContainer(), &keeper);
}

// ---- the form manager ----

struct FormManagerTest : FormContainerTest {
    // A form of the given size with a test rectangle (id, rect, colour, focusable, tab index).
    static RecordingForm* MakeForm(int32_t width, int32_t height, uint32_t background = 0xff202020u) {
        auto* form = new RecordingForm(width, height, background);
        form->updateAppearance();
        return form;
    }
    static TestRect* AddRect(Form& form, int32_t id, Rect rect, uint32_t colour, int32_t tab = -1) {
        TestRect* c = NewRect(id, rect, 3, true);
        c->colour = colour;
        c->setTabIndex(tab);
        c->setFocusable(tab >= 0);
        form.addControl(c);
        return c;
    }
    void SetUp() override {
        FormContainerTest::SetUp();
        host = std::make_unique<TestHost>();
        host->manager().setOwnsForms(true);
    }
    void TearDown() override {
        host.reset();
        FormContainerTest::TearDown();
    }
    FormManager& fm() { return host->manager(); }
    RecordingImpl& impl() { return host->impl; }
    std::unique_ptr<TestHost> host;
};

TEST_F(FormManagerTest, StacksFormsSizesTheWindowAndMovesFormsUpWhenOneIsDisabled) {
    RecordingForm* top = MakeForm(120, 100);
    RecordingForm* bottom = MakeForm(80, 50);
    fm().appendForm(top, true);
    fm().appendForm(bottom, true);
    Rect r;
    fm().getFormRect(bottom, r);
    EXPECT_EQ(r, (Rect{0, 100, 80, 150}));
    EXPECT_EQ(impl().width, 120);
    EXPECT_EQ(impl().height, 150);
    EXPECT_EQ(fm().getPicture().getWidth(), 120);
    EXPECT_EQ(fm().getPicture().getHeight(), 150);

    fm().setFormVisible(top, false);
    fm().getFormRect(bottom, r);
    EXPECT_EQ(r, (Rect{0, 0, 80, 50}));
    EXPECT_EQ(impl().width, 80);
    EXPECT_EQ(impl().height, 50);

    // Without auto-size the window keeps its size and is invalidated whole.
    fm().setAutoSize(false);
    const int resizes = impl().resizes;
    fm().setFormVisible(top, true);
    EXPECT_EQ(impl().resizes, resizes);
    EXPECT_GT(impl().wholeInvalidations, 0);
    fm().getFormRect(bottom, r);
    EXPECT_EQ(r.top, 100);
}

TEST_F(FormManagerTest, PaintsWholeFormsThenOnlyWhatChangedAndRefusesReentry) {
    RecordingForm* a = MakeForm(100, 60, 0xff101010u);
    RecordingForm* b = MakeForm(100, 40, 0xff303030u);
    TestRect* red = AddRect(*a, 1, {10, 10, 30, 30}, 0xffff0000u);
    TestRect* blue = AddRect(*b, 2, {50, 5, 90, 35}, 0xff0000ffu);
    fm().appendForm(a, true);
    fm().appendForm(b, true);

    impl().invalidated.clear();
    ASSERT_TRUE(fm().paintForms(fm().getPicture(), false));
    EXPECT_EQ(impl().invalidated, (std::vector<Rect>{{0, 0, 100, 60}, {0, 60, 100, 100}}));
    const QX::UIA::Picture& p = fm().getPicture();
    EXPECT_EQ(p.getPixel(5, 5), 0xff101010u);
    EXPECT_EQ(p.getPixel(15, 15), 0xffff0000u);
    EXPECT_EQ(p.getPixel(5, 65), 0xff303030u);
    EXPECT_EQ(p.getPixel(60, 70), 0xff0000ffu); // form B's control at its offset
    EXPECT_EQ(p.getOriginX(), 0);
    EXPECT_EQ(p.getOriginY(), 0);

    // One changed control: only it is painted and only its rectangle invalidated, on the tick.
    impl().invalidated.clear();
    red->draws = blue->draws = 0;
    blue->colour = 0xff00ff00u;
    blue->invalidate(0);
    TimerEvent tick{nullptr, 40};
    fm().processEvent(kEventTimer, &tick);
    EXPECT_EQ(impl().invalidated, (std::vector<Rect>{{50, 65, 90, 95}}));
    EXPECT_EQ(blue->draws, 1);
    EXPECT_EQ(red->draws, 0);
    EXPECT_EQ(p.getPixel(60, 70), 0xff00ff00u);
    // Nothing changed: nothing painted.
    impl().invalidated.clear();
    fm().processEvent(kEventTimer, &tick);
    EXPECT_TRUE(impl().invalidated.empty());

    // While painting is suspended (the window copies the picture) nothing is painted.
    blue->invalidate(0);
    fm().suspendPaint();
    EXPECT_FALSE(fm().paintForms(fm().getPicture(), true));
    fm().resumePaint();
    EXPECT_TRUE(impl().invalidated.empty());
    EXPECT_TRUE(fm().paintForms(fm().getPicture(), true));
    EXPECT_EQ(impl().invalidated.size(), 1u);
}

TEST_F(FormManagerTest, MoreThan200DirtyRectanglesArePaintedAsTheirBounds) {
    for (int count : {200, 201}) {
        RecordingForm* form = MakeForm(2 * 201 + 2, 10);
        fm().appendForm(form, true);
        fm().paintForms(fm().getPicture(), false);
        // Disjoint single pixels along one row: that many rectangle nodes.
        for (int i = 0; i < count; ++i)
            form->invalidateRect({2 * i, 3, 2 * i + 1, 4});
        impl().invalidated.clear();
        fm().paintForms(fm().getPicture(), true);
        if (count == 200) {
            EXPECT_EQ(impl().invalidated.size(), 200u);
        } else {
            ASSERT_EQ(impl().invalidated.size(), 1u);
            EXPECT_EQ(impl().invalidated[0], (Rect{0, 3, 401, 4}));
        }
        fm().removeForm(form);
    }
}

TEST_F(FormManagerTest, FocusFollowsClicksAndEndsWhenTheControlGoesOrItsFormIsDisabled) {
    RecordingForm* a = MakeForm(100, 50);
    RecordingForm* b = MakeForm(100, 50);
    TestRect* first = AddRect(*a, 1, {0, 0, 40, 40}, 0xffff0000u, 1);
    TestRect* second = AddRect(*b, 2, {0, 0, 40, 40}, 0xff00ff00u, 2);
    TestRect* plain = AddRect(*b, 3, {50, 0, 90, 40}, 0xff0000ffu);
    fm().appendForm(a, true);
    fm().appendForm(b, true);

    MouseButtonEvent press{10, 10, 0, 1, 1};
    fm().processEvent(kEventMouseButton, &press);
    EXPECT_EQ(fm().getFocusControl(), first);
    EXPECT_EQ(fm().getFocusForm(), a);
    EXPECT_TRUE(first->hasKeyFocus());
    EXPECT_EQ(impl().focusTakes, 1);

    press = {10, 60, 0, 1, 1};
    fm().processEvent(kEventMouseButton, &press);
    EXPECT_FALSE(first->hasKeyFocus());
    EXPECT_TRUE(second->hasKeyFocus());
    EXPECT_EQ(fm().getFocusForm(), b);

    // A control that may not have the focus takes it away.
    press = {60, 60, 0, 1, 1};
    fm().processEvent(kEventMouseButton, &press);
    EXPECT_FALSE(second->hasKeyFocus());
    EXPECT_EQ(fm().getFocusControl(), nullptr);
    (void)plain;

    // A focused control that becomes invisible loses the focus; so does one of a disabled form.
    fm().setFocusControl(second, b);
    second->setVisible(false);
    EXPECT_EQ(fm().getFocusControl(), nullptr);
    EXPECT_FALSE(second->hasKeyFocus());
    fm().setFocusControl(first, a);
    fm().setFormVisible(a, false);
    EXPECT_EQ(fm().getFocusControl(), nullptr);
    EXPECT_FALSE(first->hasKeyFocus());

    // Tab order: the enabled forms in list order.
    fm().setFormVisible(a, true);
    EXPECT_EQ(fm().controlByTabIndex(1), first);
    EXPECT_EQ(fm().controlByTabIndex(2), second);
    EXPECT_EQ(fm().controlByTabIndex(-1), nullptr);
    int32_t tab = -5;
    second->setVisible(true);
    EXPECT_EQ(fm().controlAt(20, 70, &tab), second);
    EXPECT_EQ(tab, 2);

    // A removed form that held the focus gives it up before it is deleted.
    fm().setFocusControl(first, a);
    fm().removeForm(a);
    EXPECT_EQ(fm().getFocusControl(), nullptr);
}

// A control that becomes the key target grabs the keyboard; every way its turn ends gives the
// keyboard back, so key presses are shortcuts again; a form that goes takes its key target along.
TEST_F(FormManagerTest, TheKeyTargetHoldsTheKeyboardGrabUntilItsTurnEnds) {
    RecordingForm* a = MakeForm(100, 50);
    TestRect* editor = AddRect(*a, 1, {0, 0, 40, 40}, 0xff00ff00u);
    fm().appendForm(a, true);
    MouseButtonEvent elsewhere{99, 99, 0, 1, 1};
    struct Case {
        const char* what;
        std::function<void()> end;
    } cases[] = {
        {"the control ends it", [&] { editor->endKeyTarget(); }},
        {"a click elsewhere", [&] { fm().processEvent(kEventMouseButton, &elsewhere); }},
        {"the window loses the focus", [&] { fm().processEvent(kEventFocusLost, nullptr); }},
        {"the form goes (last: the form is deleted)", [&] { fm().removeForm(a); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor->beginKeyTarget();
        ASSERT_EQ(fm().getKeyTarget(), editor);
        EXPECT_TRUE(QX::KGL::HasKeyboardGrab());
        c.end();
        EXPECT_EQ(fm().getKeyTarget(), nullptr);
        EXPECT_FALSE(QX::KGL::HasKeyboardGrab());
    }
}

TEST_F(FormManagerTest, CaptureKeyTargetAndCursorReachTheWindow) {
    RecordingForm* a = MakeForm(100, 50);
    RecordingForm* b = MakeForm(100, 50);
    TestRect* dragger = AddRect(*a, 1, {0, 0, 40, 40}, 0xffff0000u);
    TestRect* editor = AddRect(*b, 2, {0, 0, 40, 40}, 0xff00ff00u);
    fm().appendForm(a, true);
    fm().appendForm(b, true);

    dragger->onEvent = [dragger](int code, void* record) {
        if (code == kEventMouseButton && static_cast<MouseButtonEvent*>(record)->action == 1)
            dragger->grabMouse();
        return code >= 1000 && code <= 1002 ? 1 : -1;
    };
    MouseButtonEvent press{10, 10, 0, 1, 1};
    fm().processEvent(kEventMouseButton, &press);
    EXPECT_EQ(impl().captures, 1);
    EXPECT_EQ(fm().getCaptureForm(), a);
    dragger->events.clear();
    MouseMoveEvent move{20, 80, 0};
    EXPECT_EQ(fm().processEvent(kEventMouseMove, &move), 1);
    EXPECT_EQ(dragger->count(kEventMouseMove), 1);
    EXPECT_EQ(editor->count(kEventMouseMove), 0);
    // The window lost the capture: every grab is cancelled and the window capture released.
    EXPECT_EQ(fm().processEvent(kEventCaptureLost, nullptr), 1);
    EXPECT_EQ(dragger->count(QX::KGL::kEventGrabCancelled), 1);
    EXPECT_EQ(fm().getCaptureForm(), nullptr);
    EXPECT_EQ(impl().captureReleases, 1);

    // Key target: keys go to it first; a press elsewhere ends it, a release does not.
    editor->beginKeyTarget();
    EXPECT_EQ(fm().getKeyTarget(), editor);
    editor->handles = {kEventKeyDown};
    KeyEvent key{65, -1, true};
    EXPECT_EQ(fm().processEvent(kEventKeyDown, &key), 1);
    MouseButtonEvent release{99, 99, 0, 1, 2};
    fm().processEvent(kEventMouseButton, &release);
    EXPECT_EQ(fm().getKeyTarget(), editor);
    MouseButtonEvent elsewhere{99, 99, 0, 1, 1};
    fm().processEvent(kEventMouseButton, &elsewhere);
    EXPECT_EQ(fm().getKeyTarget(), nullptr);
    EXPECT_EQ(editor->count(QX::KGL::kEventKeyTargetReleased), 1);
    // Losing the keyboard focus ends it too.
    editor->beginKeyTarget();
    fm().processEvent(kEventFocusLost, nullptr);
    EXPECT_EQ(fm().getKeyTarget(), nullptr);
    EXPECT_EQ(editor->count(QX::KGL::kEventKeyTargetReleased), 2);

    // The cursor: set by a control, reset when the pointer leaves the form.
    int marker = 0;
    editor->setCursor(&marker);
    EXPECT_EQ(impl().cursor, &marker);
    EXPECT_EQ(fm().getCursorForm(), b);
    move = {10, 10, 0};
    fm().processEvent(kEventMouseMove, &move);
    move = {10, 60, 0};
    fm().processEvent(kEventMouseMove, &move);
    move = {10, 10, 0};
    fm().processEvent(kEventMouseMove, &move); // leaves B
    EXPECT_EQ(fm().getCursorForm(), nullptr);
    EXPECT_GE(impl().cursorClears, 1);

    // Conversions: the container is the client area; screen adds the window's position.
    TPoint point{5, 5};
    EXPECT_TRUE(fm().formPointToWindow(b, point));
    EXPECT_EQ(point.y, 55);
    point = {5, 5};
    EXPECT_TRUE(fm().formPointToScreen(b, point));
    EXPECT_EQ(point.x, 1005);
    EXPECT_EQ(point.y, 555);
}

TEST_F(FormManagerTest, PopupsLieOverTheFormsAndRepaintOverWhatChangesBeneath) {
    RecordingForm* a = MakeForm(100, 60, 0xff101010u);
    TestRect* under = AddRect(*a, 1, {0, 0, 100, 60}, 0xffff0000u);
    fm().appendForm(a, true);
    fm().paintForms(fm().getPicture(), false);
    EXPECT_TRUE(fm().hidePopup()); // nothing shown: nothing to do

    TestRect* popup = NewRect(77, {20, 20, 60, 40}, 3, true);
    popup->colour = 0xff00ff00u;
    EXPECT_TRUE(fm().showPopup(popup));
    EXPECT_EQ(fm().getPopupId(), 77);
    fm().paintForms(fm().getPicture(), true);
    EXPECT_EQ(fm().getPicture().getPixel(30, 30), 0xff00ff00u);
    // The form changes under the popup: the popup is drawn again over it.
    under->colour = 0xff0000ffu;
    under->invalidate(0);
    fm().paintForms(fm().getPicture(), true);
    EXPECT_EQ(fm().getPicture().getPixel(30, 30), 0xff00ff00u);
    EXPECT_EQ(fm().getPicture().getPixel(5, 5), 0xff0000ffu);
    // Clicks inside the popup go to it first.
    popup->handles = {kEventMouseButton};
    MouseButtonEvent press{30, 30, 0, 1, 1};
    EXPECT_EQ(fm().processEvent(kEventMouseButton, &press), 1);
    EXPECT_EQ(under->count(kEventMouseButton), 0);

    // Hidden: the popup leaves the overlay (it is the caller's) and the form shows again there.
    EXPECT_TRUE(fm().hidePopup());
    EXPECT_FALSE(fm().getOverlay().isEnabled());
    EXPECT_EQ(popup->getForm(), nullptr);
    fm().paintForms(fm().getPicture(), true);
    EXPECT_EQ(fm().getPicture().getPixel(30, 30), 0xff0000ffu);
    delete popup;
}

} // namespace
