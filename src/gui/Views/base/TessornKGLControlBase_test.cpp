// The view base on a form of the form library: hit testing, selecting with the mouse, dragging
// the selection on the grid, the routing of events with their points made view-relative, painting
// through a draw context, and the box that hosts a sub-form whose background it paints.
#include "TessornKGLControlBase.h"

#include "ColourCells.h"
#include "KglControlHost_test.h"
#include "TessornKGLSubForm.h"
#include "ViewGeometry.h"
#include "ViewTestSupport_test.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using QX::UIA::kCtrlBit;
using QX::UIA::kShiftBit;
using viewtest::FakeBox;
using viewtest::FakeView;
using viewtest::FakeViewBase;
using viewtest::OwnerContainer;

// Opaque black; the red, green and blue the tests fill with all differ from it, so a pixel that
// still holds it was not painted.
constexpr uint32_t kBack = 0xff000000u;

// Events go straight to a view's handleEvent, not through the form, so views may lie on top of
// each other without one taking another's input. The container only lists the views; the form
// keeps them alive.
class ViewOnForm : public kglcontrols::ControlHost {
protected:
    // A view in the form (which owns it) and in the container, at the rectangle.
    FakeView* AddView(const TArea& rect) {
        auto* view = add(new FakeView, ++lastId, ViewGeometry::ToRect(rect));
        // Adding snaps the view to the grid, so tests that give a position in multiples of 4 get
        // exactly the rectangle they asked for.
        container.AddChild(view, false);
        return view;
    }
    // The point is in container terms. The view works on it relative to itself and writes the old
    // values back into the caller's record, which is checked on every call. The answer is 1 when
    // the view took the event and 0 when others may have it.
    int Mouse(FakeView* view, int32_t x, int32_t y, int32_t button, int32_t action, int32_t modifiers = 0) {
        QX::UIA::MouseButtonEvent e{x, y, modifiers, button, action};
        const int answer = view->handleEvent(QX::UIA::kEventMouseButton, &e);
        EXPECT_EQ(e.x, x) << "the record's point is put back";
        EXPECT_EQ(e.y, y);
        return answer;
    }
    int Move(FakeView* view, int32_t x, int32_t y) {
        QX::UIA::MouseMoveEvent e{x, y, 0};
        const int answer = view->handleEvent(QX::UIA::kEventMouseMove, &e);
        EXPECT_EQ(e.x, x);
        return answer;
    }

    OwnerContainer container;
    int32_t lastId = 0;
};

// The view is 10 wide and 8 high, with its right and bottom edges outside: (9,7) is in, (10,7) is
// not. An absolute point first loses the top-left (20,12), so (29,19) becomes (9,7) and (19,12)
// becomes (-1,0).
TEST_F(ViewOnForm, TheWholeViewAnswersOnlyTheWholeCodeAndPointsMayBeInContainerTerms) {
    FakeView* view = AddView(TArea(20, 12, 30, 20));
    struct Case {
        int32_t code;
        TPoint point;
        bool relative;
        bool inside;
    };
    const Case cases[] = {
        {-1, {0, 0}, true, true},     {-1, {9, 7}, true, true},         {-1, {10, 7}, true, false},
        {-1, {-1, 0}, true, false},   {0x7fffffff, {9, 7}, true, true}, {0x7fffffff, {29, 19}, false, true},
        {-1, {19, 12}, false, false}, {0x40000, {1, 1}, true, false},   {0, {1, 1}, true, false},
    };
    for (const Case& c : cases) {
        const TessornKGLControlBase& base = *view;
        // The qualified call runs the base's own test even where a derived view overrides it.
        EXPECT_EQ(base.TessornKGLControlBase::HitTest(c.code, c.point, c.relative), c.inside)
            << std::hex << c.code << std::dec << " at " << c.point.x << "," << c.point.y;
    }
}

TEST_F(ViewOnForm, ALeftPressSelectsByItsModifiers) {
    struct Case {
        const char* name;
        bool selectedBefore;
        int32_t modifiers;
        // The first flag is the new selected state, the second whether the view becomes the only
        // selected one.
        FakeViewBase::SelectCall call;
    };
    const Case cases[] = {
        {"unselected: only it", false, 0, {true, true}},
        {"selected: the selection stays for a drag", true, 0, {true, false}},
        {"Control on a selected view deselects it alone", true, kCtrlBit, {false, false}},
        {"Shift on an unselected view adds it", false, kShiftBit, {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeView* view = AddView(TArea(20, 20, 30, 30));
        view->selectArea = true;
        view->selected = c.selectedBefore;
        // The container counts clicks over all cases, so each case compares with the count it
        // started from, while the new view starts with an empty call list.
        const int clicks = container.beginClicks;
        EXPECT_EQ(Mouse(view, 25, 25, 1, 1, c.modifiers), 1);
        ASSERT_EQ(view->selectCalls.size(), 1u);
        EXPECT_EQ(view->selectCalls[0], c.call);
        EXPECT_EQ(view->selectObjects, 1);
        EXPECT_EQ(container.beginClicks, clicks + 1);
        // Selecting alone starts no drag, because this view has no drag area.
        EXPECT_FALSE(view->IsDragging());
    }
    // Where selecting and dragging share the area, the press that selects also starts the drag,
    // unless the view is locked.
    for (const bool locked : {false, true}) {
        FakeView* both = AddView(TArea(20, 40, 30, 50));
        both->selectArea = both->dragArea = true;
        both->locked = locked;
        EXPECT_EQ(Mouse(both, 25, 45, 1, 1), 1);
        EXPECT_TRUE(both->selected);
        EXPECT_EQ(both->IsDragging(), !locked);
        if (!locked) {
            // The release ends the drag before the next view is made; the locked view never
            // started one and needs none.
            EXPECT_EQ(Mouse(both, 25, 45, 1, 2), 1);
        }
    }
    // Outside the select area and without a drag area the press is not taken.
    FakeView* other = AddView(TArea(60, 20, 70, 30));
    // The answer 0 leaves the press to whoever is asked next.
    EXPECT_EQ(Mouse(other, 65, 25, 1, 1), 0);
    EXPECT_TRUE(other->selectCalls.empty());
}

// Unlike a left press, a right press never takes a view out of the selection: on a selected view
// even Control changes nothing, so a menu can apply to the whole selection.
TEST_F(ViewOnForm, ARightPressSelectsAnUnselectedViewAndKeepsThePoint) {
    struct Case {
        const char* name;
        bool selectedBefore;
        int32_t modifiers;
        std::vector<FakeViewBase::SelectCall> calls;
    };
    const Case cases[] = {
        {"unselected: only it", false, 0, {{true, true}}},
        {"unselected with Shift: added", false, kShiftBit, {{true, false}}},
        {"selected: kept as it is", true, kCtrlBit, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeView* view = AddView(TArea(20, 20, 30, 30));
        view->selected = c.selectedBefore;
        container.backgroundClicks.clear();
        EXPECT_EQ(Mouse(view, 23, 27, 2, 1, c.modifiers), 1);
        EXPECT_EQ(view->selectCalls, c.calls);
        // The kept point is relative to the view: (23,27) less its top-left (20,20) gives (3,7).
        EXPECT_EQ(view->GetRightClickPoint(), TPoint(3, 7));
        // The one call with false tells the container that a child took the press, so it does not
        // count as a click on the background.
        EXPECT_EQ(container.backgroundClicks, std::vector<bool>{false});
        // A release opens no menu unless the view says so.
        EXPECT_EQ(Mouse(view, 23, 27, 2, 2), 0);
    }
    FakeView* port = AddView(TArea(40, 20, 50, 30));
    port->opensMenu = true;
    EXPECT_EQ(Mouse(port, 43, 27, 2, 1), 0) << "views with a menu on release take no press";
    EXPECT_EQ(Mouse(port, 43, 27, 2, 2), 1);
    EXPECT_EQ(port->menuPoints, std::vector<TPoint>{TPoint(43, 27)}) << "in container coordinates";
    FakeView* deaf = AddView(TArea(60, 20, 70, 30));
    deaf->rightArea = false;
    EXPECT_EQ(Mouse(deaf, 63, 27, 2, 1), 0);
    EXPECT_TRUE(deaf->selectCalls.empty());
}

// With a grid of 4 and the anchor at (8,8), the point (11,10) is 3 and 2 away and moves nothing.
// (14,9) is 6 and 1 away, one step to the right. (19,14) is 11 and 6 away, two steps right and one
// down, which gives (16,12).
TEST_F(ViewOnForm, ADragMovesTheSelectionByWholeGridStepsAndEndsOnRelease) {
    FakeView* view = AddView(TArea(8, 8, 16, 16));
    FakeView* other = AddView(TArea(40, 8, 48, 16));
    view->dragArea = true;
    view->selected = other->selected = true;
    // A locked view does not drag.
    view->locked = true;
    // There is no select area either, so nothing is left in the locked view to take the press.
    EXPECT_EQ(Mouse(view, 9, 9, 1, 1), 0);
    view->locked = false;

    EXPECT_EQ(Mouse(view, 9, 9, 1, 1), 1);
    EXPECT_TRUE(view->IsDragging());
    EXPECT_TRUE(view->hasMouseGrab());
    EXPECT_EQ(view->GetDragAnchor(), TPoint(8, 8));
    // Within one grid step nothing moves.
    EXPECT_EQ(Move(view, 11, 10), 1);
    EXPECT_EQ(view->GetPosition(), TPoint(8, 8));
    EXPECT_EQ(Move(view, 14, 9), 1);
    EXPECT_EQ(view->GetPosition(), TPoint(12, 8));
    // The other selected view gets the same delta as the dragged one: 40 becomes 44.
    EXPECT_EQ(other->GetPosition(), TPoint(44, 8));
    // The last step comes with the release, which ends the drag.
    EXPECT_EQ(Mouse(view, 19, 14, 1, 2), 1);
    EXPECT_EQ(view->GetPosition(), TPoint(16, 12));
    EXPECT_EQ(other->GetPosition(), TPoint(48, 12));
    EXPECT_FALSE(view->IsDragging());
    EXPECT_FALSE(view->hasMouseGrab());
    EXPECT_EQ(container.endDrags, 1);
    // Not dragging: moves and releases are not taken.
    EXPECT_EQ(Move(view, 30, 30), 0);
    EXPECT_EQ(Mouse(view, 30, 30, 1, 2), 0);
    // The count stays at one, since a release without a drag must not close a move a second time.
    EXPECT_EQ(container.endDrags, 1);
}

// A lost grab closes the move just as a release does. A second notice finds no drag, is not taken
// and must not reach the container again.
TEST_F(ViewOnForm, LosingTheGrabEndsTheDragOnce) {
    FakeView* view = AddView(TArea(8, 8, 16, 16));
    view->dragArea = true;
    EXPECT_EQ(Mouse(view, 9, 9, 1, 1), 1);
    EXPECT_EQ(view->handleEvent(QX::KGL::kEventGrabCancelled, nullptr), 1);
    EXPECT_FALSE(view->IsDragging());
    EXPECT_EQ(container.endDrags, 1);
    EXPECT_EQ(view->handleEvent(QX::KGL::kEventGrabCancelled, nullptr), 0);
    EXPECT_EQ(container.endDrags, 1);
}

TEST_F(ViewOnForm, AMoveOverTheSelectAreaOffersTheViewAndThePointComesBackAfterAFailure) {
    FakeView* view = AddView(TArea(20, 20, 30, 30));
    EXPECT_EQ(Move(view, 25, 25), 0);
    EXPECT_EQ(container.hovered, nullptr);
    view->selectArea = true;
    // Offering the view for hovering does not use the event up, hence the answer 0 in both cases.
    EXPECT_EQ(Move(view, 25, 25), 0);
    EXPECT_EQ(container.hovered, view);

    view->throwOnPress = true;
    QX::UIA::MouseButtonEvent e{25, 26, 0, 1, 1};
    // The point must be put back on the exception path too, or the next receiver of the same
    // record would read view-relative values.
    EXPECT_THROW(view->handleEvent(QX::UIA::kEventMouseButton, &e), std::runtime_error);
    EXPECT_EQ(e.x, 25);
    EXPECT_EQ(e.y, 26);
    // The middle button and unknown events are left to others.
    EXPECT_EQ(Mouse(view, 25, 25, 4, 1), 0);
    int32_t unused = 0;
    EXPECT_EQ(view->handleEvent(4711, &unused), 0);
}

TEST_F(ViewOnForm, PaintingDrawsEachUpdateRectangleInViewTermsAndRestoresThePicture) {
    FakeView* view = AddView(TArea(20, 12, 30, 20));
    view->fill = &SharedColourCell(kColourRed);
    picture.fill(kBack);
    picture.setOrigin(0, 0);
    // The clip ends at x 26, exactly where the second update rectangle begins, so that rectangle
    // is handed to the view but none of its pixels may change.
    picture.setClipRect({0, 0, 26, 300});
    QX::GP::Region update;
    // The two rectangles do not touch, so the region keeps them apart and the view is asked to
    // draw twice.
    QX::GP::Region::unite(update, QX::GP::Region({20, 12, 24, 14}), QX::GP::Region({26, 16, 30, 20}));
    EXPECT_TRUE(view->Paint(picture, update));
    ASSERT_EQ(view->updates.size(), 2u);
    EXPECT_EQ(view->updates[0], TArea(0, 0, 4, 2));
    // Less the view's top-left (20,12), the rectangle (26,16,30,20) becomes (6,4,10,8).
    EXPECT_EQ(view->updates[1], TArea(6, 4, 10, 8));
    EXPECT_EQ(picture.getPixel(20, 12), 0xffff0000u);
    EXPECT_EQ(picture.getPixel(23, 13), 0xffff0000u);
    EXPECT_EQ(picture.getPixel(24, 13), kBack) << "outside the update";
    EXPECT_EQ(picture.getPixel(27, 17), kBack) << "outside the clip in force";
    // Origin, clipping flag and clip rectangle must all be as before, because the views painted
    // next use the same picture.
    EXPECT_EQ(picture.getOriginX(), 0);
    EXPECT_TRUE(picture.isClipping());
    EXPECT_EQ(picture.getClipRect(), (QX::GP::Region::Rect{0, 0, 26, 300}));

    // Without a clip the update rectangles clip alone, and none is left afterwards.
    picture.resetClip();
    view->updates.clear();
    EXPECT_TRUE(view->Paint(picture, QX::GP::Region({26, 16, 30, 20})));
    // The same pixel that the outer clip held back above is painted now that only the update
    // region limits the drawing.
    EXPECT_EQ(picture.getPixel(27, 17), 0xffff0000u);
    EXPECT_EQ(picture.getPixel(25, 17), kBack);
    EXPECT_FALSE(picture.isClipping());

    // The form paints the view through its control.
    view->fill = &SharedColourCell(kColourGreen);
    form->paint(picture, QX::GP::Region({20, 12, 30, 20}));
    EXPECT_EQ(picture.getPixel(20, 12), 0xff00ff00u);
    EXPECT_EQ(picture.getPixel(29, 19), 0xff00ff00u);
    EXPECT_EQ(picture.getPixel(30, 19), 0xff000000u) << "outside the view";
}

TEST_F(ViewOnForm, ABoxHostsItsSubFormAndPaintsItsBackground) {
    RegisterViewFormTypes();
    // Registering a second time must do no harm; the box below still finds its sub-form by name.
    RegisterViewFormTypes();
    auto* box = add(new FakeBox, 7, {40, 30, 100, 80});
    box->fill = &SharedColourCell(kColourBlue);
    auto* hosted = box->HostedSubForm();
    ASSERT_NE(hosted, nullptr) << "made by its registered name";
    // The box is the painter of the form it hosts, so the background of that form comes from the
    // box's own fill.
    EXPECT_EQ(hosted->GetPainter(), box);
    EXPECT_EQ(hosted->getMinimumSize(), (QX::KGL::Size{10, 10}));
    EXPECT_TRUE(box->IsBox());
    EXPECT_EQ(box->AsContainer(), static_cast<TessornKGLControlContainer*>(box));

    picture.fill(kBack);
    picture.resetClip();
    box->paint(picture, QX::GP::Region({40, 30, 100, 80}));
    EXPECT_EQ(picture.getPixel(40, 30), 0xff0000ffu);
    EXPECT_EQ(picture.getPixel(99, 79), 0xff0000ffu);
    EXPECT_EQ(picture.getPixel(100, 79), kBack);
    EXPECT_FALSE(picture.isClipping());
    // A part of it: the face is drawn for that part alone, in the hosted form's terms.
    box->fill = &SharedColourCell(kColourGreen);
    box->updates.clear();
    box->paint(picture, QX::GP::Region({44, 34, 50, 40}));
    ASSERT_FALSE(box->updates.empty());
    // The hosted form starts at the box's top-left (40,30), so (44,34,50,40) arrives as
    // (4,4,10,10).
    EXPECT_EQ(box->updates.back(), TArea(4, 4, 10, 10));
    EXPECT_EQ(picture.getPixel(44, 34), 0xff00ff00u);
    EXPECT_EQ(picture.getPixel(49, 39), 0xff00ff00u);
    // Still blue from the full paint before, which shows that the green did not leave the update
    // part.
    EXPECT_EQ(picture.getPixel(50, 39), 0xff0000ffu);
    EXPECT_EQ(picture.getPixel(43, 34), 0xff0000ffu);
    EXPECT_FALSE(picture.isClipping());

    // Its size reaches the hosted form first.
    box->SetSize(TPoint(30, 20));
    EXPECT_EQ(hosted->getSize(), (QX::KGL::Size{30, 20}));
    // The top-left stays at (40,30) and only the right and bottom edges follow the new size.
    EXPECT_EQ(box->GetRect(), TArea(40, 30, 70, 50));

    // Menus of the box pop up in the coordinates of the container that holds it (which snapped the
    // box to (40, 28)).
    container.AddChild(box, false);
    // The answers 1 and 2 come from the test's container and tell which of its two menu calls the
    // box passed on to.
    EXPECT_EQ(box->ShowMenu(nullptr, box, 5, 6), 1);
    EXPECT_EQ(box->ShowFormMenu(nullptr, box, 5, 6), 2);
    EXPECT_EQ(box->ShowFormMenu(nullptr, box, -1, -1), 2);
    // The point (5,6) in the box is moved by the snapped corner (40,28) to (45,34). A negative
    // point means the pointer's place and goes through unchanged.
    const std::vector<TPoint> points = {{45, 34}, {45, 34}, {-1, -1}};
    EXPECT_EQ(container.menuPoints, points);
    container.RemoveChild(box, false);
    EXPECT_EQ(box->ShowFormMenu(nullptr, box, 5, 6), -1) << "no container: nothing chosen";

    // Detached, the form is painted without it.
    box->Detach();
    // The form outlives the link to its painter here, so it must not keep a pointer to the box.
    EXPECT_EQ(hosted->GetPainter(), nullptr);
}

} // namespace
