// The child container: snapping on the grid, adding and removing, fitting a box around its
// children, the rubber band, collecting the selection and the undoable move of the selection.
#include "TessornKGLControlContainer.h"

#include "DocumentAccess.h"
#include "ModTestSupport_test.h"
#include "UndoManager.h"
#include "ViewTestSupport_test.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>

namespace {

using viewtest::FakeBox;
using viewtest::FakeView;
using viewtest::OwnerContainer;

// Sets the rectangle while the view is still loose, so it is kept as given: (5, -5) stays (5, -5)
// until a snapping container takes the view in. The caller keeps ownership; containers are handed
// only the raw pointer.
std::unique_ptr<FakeView> MakeView(const TArea& rect, TSModul* module = nullptr) {
    auto view = std::make_unique<FakeView>(module);
    view->SetRect(rect);
    return view;
}

// The grid is 4 units wide. Inside a container -5 goes to -4 and -3 to 0, as integer division
// rounds; a loose view clears the two low bits, so -5 goes to -8 and -3 to -4. Both ways agree on
// non-negative values and on multiples of 4.
TEST(TessornKGLControlContainer, SnapsTowardsZeroWhileALooseViewClearsTheLowBits) {
    struct Case {
        TPoint point;
        TPoint inContainer;
        TPoint loose;
    };
    // The last row holds the ends of the range: INT32_MIN is a multiple of 4 and stays, INT32_MAX
    // goes down to INT32_MAX - 3, so neither way may overflow.
    const Case cases[] = {
        {{5, -5}, {4, -4}, {4, -8}},
        {{-3, 3}, {0, 0}, {-4, 0}},
        {{8, -8}, {8, -8}, {8, -8}},
        {{INT32_MIN, INT32_MAX}, {INT32_MIN, INT32_MAX - 3}, {INT32_MIN, INT32_MAX - 3}},
    };
    OwnerContainer container;
    auto held = MakeView(TArea(0, 0, 10, 10));
    auto loose = MakeView(TArea(0, 0, 10, 10));
    container.AddChild(held.get(), false);
    for (const Case& c : cases) {
        TPoint a = c.point, b = c.point;
        held->SnapPosition(a);
        loose->SnapPosition(b);
        EXPECT_EQ(a, c.inContainer) << c.point.x << "," << c.point.y;
        EXPECT_EQ(b, c.loose) << c.point.x << "," << c.point.y;
    }
}

TEST(TessornKGLControlContainer, AddChildSnapsUnlessTheContainerSaysNoAndRemoveOnlyDropsItsOwn) {
    OwnerContainer container;
    auto a = MakeView(TArea(5, -5, 15, 5));
    container.AddChild(a.get(), true);
    // Only the top-left snaps, from (5, -5) to (4, -4); the 10 x 10 size is carried along, which
    // gives the far corner (14, 6).
    EXPECT_EQ(a->GetRect(), TArea(4, -4, 14, 6));
    EXPECT_EQ(a->GetContainer(), &container);

    OwnerContainer free;
    free.SetNoSnap(true);
    auto b = MakeView(TArea(5, -5, 15, 5));
    free.AddChild(b.get(), true);
    EXPECT_EQ(b->GetPosition(), TPoint(5, -5));
    // Moving through the view goes through its container, which does not snap either.
    b->MoveTo(TPoint(7, 9));
    EXPECT_EQ(b->GetPosition(), TPoint(7, 9));
    EXPECT_EQ(b->geometryChanges, 1);

    // A view that is not in the list only loses its container.
    free.RemoveChild(a.get(), true);
    EXPECT_EQ(a->GetContainer(), nullptr);
    // The foreign removal leaves the real holder's list untouched, so its own RemoveChild must
    // still find the view although the view's container pointer is already null.
    EXPECT_EQ(container.GetChildCount(), 1);
    EXPECT_EQ(free.GetChildCount(), 1);
    container.RemoveChild(a.get(), false);
    EXPECT_EQ(container.GetChildCount(), 0);
}

TEST(TessornKGLControlContainer, ChildGeometryChangesOnlyWhenSomethingDiffers) {
    OwnerContainer container;
    auto view = MakeView(TArea(8, 8, 20, 16));
    container.AddChild(view.get(), false);
    container.MoveChild(view.get(), TPoint(9, 10), true); // snaps to where it is
    container.ResizeChild(view.get(), TPoint(12, 8), true);
    // The comparison is made after snapping: (10, 11) becomes (8, 8) and 12 x 8 is the present
    // size, so this call counts as no change.
    container.SetChildRect(view.get(), TArea(10, 11, 22, 19), true);
    EXPECT_EQ(view->geometryChanges, 0);
    // Sizes are not snapped; a rectangle's top-left is, its size kept.
    view->SetSize(TPoint(13, 7));
    EXPECT_EQ(view->GetRect(), TArea(8, 8, 21, 15));
    view->SetRect(TArea(13, 17, 20, 20));
    EXPECT_EQ(view->GetRect(), TArea(12, 16, 19, 19));
    EXPECT_EQ(view->geometryChanges, 2);
    // Only movable children go along.
    auto fixed = MakeView(TArea(40, 40, 44, 44));
    fixed->movable = false;
    container.AddChild(fixed.get(), false);
    container.MoveMovableChildren(TPoint(8, -4), true);
    EXPECT_EQ(view->GetPosition(), TPoint(20, 12));
    EXPECT_EQ(fixed->GetPosition(), TPoint(40, 40));
    // A finished walk over the children has to bring the depth count back to 0.
    EXPECT_EQ(container.GetWalkDepth(), 0);
}

// A box (the real box template with no form) fits itself around its children.
struct FitCase {
    const char* name;
    std::vector<TArea> children;
    TArea margins;
    bool keepOrigin;
    TArea box;                  // the box's rectangle before
    TArea fitted;               // and after
    std::vector<TPoint> placed; // the children's positions after
};

// The bounds are rounded up to multiples of 4 first and the margins added afterwards: 13 x 6
// becomes 16 x 8, and margins of 2 make it 20 x 12. The margins are not rounded, as the childless
// case shows: 2 + 4 by 3 + 5 gives 6 x 8.
TEST(TessornKGLControlContainer, FittingABoxRoundsTheBoundsUpAndKeepsTheMargins) {
    const FitCase cases[] = {
        {"13 x 6 with margins 2",
         {{2, 2, 9, 8}, {10, 4, 15, 8}},
         {2, 2, 2, 2},
         false,
         {100, 50, 110, 60},
         {100, 50, 120, 62},
         {{2, 2}, {10, 4}}},
        {"no children: the margins", {}, {2, 3, 4, 5}, false, {100, 50, 180, 90}, {100, 50, 106, 58}, {}},
        {"children far in: the box moves to them",
         {{20, 12, 28, 20}},
         {4, 4, 4, 4},
         false,
         {100, 50, 110, 60},
         {116, 58, 132, 74},
         {{4, 4}}},
        {"keeping the origin",
         {{20, 12, 28, 20}},
         {4, 4, 4, 4},
         true,
         {100, 50, 110, 60},
         {100, 50, 116, 66},
         {{4, 4}}},
    };
    // The children shift until their bounds start at the left and top margin. A child at (20, 12)
    // with margins of 4 shifts by (16, 8) to (4, 4), and the box moves the opposite way from (100,
    // 50) to (116, 58), so the child keeps its place in the surroundings. With the origin kept,
    // the box only changes its size.
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBox box;
        box.SetRect(c.box);
        // With snapping on, adding the children would turn (2, 2) into (0, 0) and (10, 4) into (8,
        // 4), and the bounds would no longer be 13 x 6.
        box.SetNoSnap(true);
        box.SetMargins(c.margins);
        box.SetKeepOrigin(c.keepOrigin);
        std::vector<std::unique_ptr<FakeView>> children;
        for (const TArea& r : c.children) {
            children.push_back(MakeView(r));
            box.AddChild(children.back().get(), false);
        }
        box.UpdateLayout();
        EXPECT_EQ(box.GetRect(), c.box) << "nothing happens without the fit flag";
        box.SetFit(true);
        box.UpdateLayout();
        EXPECT_EQ(box.GetRect(), c.fitted);
        for (size_t i = 0; i < children.size(); ++i)
            EXPECT_EQ(children[i]->GetPosition(), c.placed[i]) << i;
        EXPECT_EQ(box.GetWalkDepth(), 0);
    }
}

// Each margin is subtracted from its edge, right and bottom included. The union of a and b is (10,
// 5, 40, 20), which less (1, 2, 3, 4) gives (9, 3, 37, 16). With b excepted, (10, 10, 20, 20)
// gives (9, 8, 17, 16).
TEST(TessornKGLControlContainer, BoundingRectTakesTheMarginsOffEachEdgeAndSkipsTheExcepted) {
    OwnerContainer container;
    container.SetNoSnap(true);
    container.SetMargins(TArea(1, 2, 3, 4));
    // Starts non-empty, so the check below proves that a container without children overwrites the
    // result, even with margins set.
    TArea out(1, 1, 2, 2);
    container.BoundingRectOfChildren(out, nullptr);
    EXPECT_TRUE(out.IsEmpty());
    auto a = MakeView(TArea(10, 10, 20, 20));
    auto b = MakeView(TArea(30, 5, 40, 15));
    // If this empty view counted, it would pull the left and top of the union to 0.
    auto empty = MakeView(TArea(0, 0, 0, 0));
    container.AddChild(a.get(), false);
    container.AddChild(b.get(), false);
    container.AddChild(empty.get(), false);
    container.BoundingRectOfChildren(out, nullptr);
    EXPECT_EQ(out, TArea(9, 3, 37, 16));
    container.BoundingRectOfChildren(out, b.get());
    EXPECT_EQ(out, TArea(9, 8, 17, 16));
}

// The band (4, 4, 10, 10) covers only a corner of a, and that overlap is enough. Then ma leaves
// the kept list, while mb stays in it because b lies outside and holds its selection through the
// list alone. c is in neither and is deselected.
TEST(TessornKGLControlContainer, RubberBandSelectsInsideAndKeepsOnlyTheKeptOutside) {
    modtest::Tree tree;
    TSModul* ma = tree.Add(MT_Fader);
    TSModul* mb = tree.Add(MT_Fader);
    TSModul* mc = tree.Add(MT_Fader);
    OwnerContainer container;
    auto a = MakeView(TArea(0, 0, 8, 8), ma);
    auto b = MakeView(TArea(20, 0, 28, 8), mb);
    auto c = MakeView(TArea(40, 0, 48, 8), mc);
    for (FakeView* v : {a.get(), b.get(), c.get()}) {
        container.AddChild(v, false);
        v->selected = true;
    }
    std::vector<TSModul*> kept = {ma, mb};
    container.SelectInArea(TArea(4, 4, 10, 10), kept);
    EXPECT_TRUE(a->selected);
    EXPECT_TRUE(b->selected) << "kept";
    EXPECT_FALSE(c->selected);
    EXPECT_EQ(kept, std::vector<TSModul*>{mb});

    // A container that takes no area selection leaves everything alone.
    TessornKGLControlContainer plain;
    auto d = MakeView(TArea(0, 0, 8, 8), ma);
    plain.AddChild(d.get(), false);
    plain.SelectInArea(TArea(0, 0, 100, 100), kept);
    EXPECT_FALSE(d->selected);
}

// CountSingleSelected returns the number of selected views, nested ones included, and hands back a
// view only when that number is exactly one. With none or several the pointer becomes null.
TEST(TessornKGLControlContainer, CollectingTheSelectionCountsThroughBoxesAndLeavesTheTopOut) {
    modtest::Tree tree;
    TSModul* ma = tree.Add(MT_Fader);
    TSModul* mb = tree.Add(MT_Fader);
    OwnerContainer container;
    FakeBox box(ma);
    box.SetRect(TArea(0, 0, 40, 40));
    auto inner = MakeView(TArea(4, 4, 12, 12), mb);
    box.AddChild(inner.get(), false);
    auto top = MakeView(TArea(60, 0, 68, 8), tree.top.get());
    container.AddChild(&box, false);
    container.AddChild(top.get(), false);

    int32_t counts[3] = {0, 0, 0};
    // Starts at a real view, so the null afterwards shows that the call reset it.
    TessornKGLControlBase* single = top.get();
    EXPECT_EQ(container.CountSingleSelected(&single, counts), 0);
    EXPECT_EQ(single, nullptr);

    inner->selected = true;
    EXPECT_EQ(container.CountSingleSelected(&single, counts), 1);
    EXPECT_EQ(single, inner.get());
    EXPECT_EQ(counts[0], 1);
    top->selected = true;
    EXPECT_EQ(container.CountSingleSelected(&single, counts), 2);
    EXPECT_EQ(single, nullptr);

    std::vector<TSModul*> modules;
    // Two views are selected, yet only mb comes back: counting includes the view of the top
    // module, collecting does not.
    container.CollectSelectedModules(modules, true);
    EXPECT_EQ(modules, std::vector<TSModul*>{mb}) << "the top module is never collected";
    // A selected box is collected itself, not searched.
    box.selected = true;
    modules.clear();
    container.CollectSelectedModules(modules, true);
    EXPECT_EQ(modules, std::vector<TSModul*>{ma});
    container.RemoveChild(&box, false);
}

// The automation index decides: inner has 3 and is refreshed through the box, while plain is given
// none and is passed over. The box itself is only walked through.
TEST(TessornKGLControlContainer, RefreshReachesChildrenWithAnIndexAndDescendsIntoBoxesWithout) {
    TessornKGLControlContainer container;
    FakeBox box;
    auto inner = MakeView(TArea(0, 0, 4, 4));
    inner->automationIndex = 3;
    box.AddChild(inner.get(), false);
    auto plain = MakeView(TArea(0, 0, 4, 4));
    container.AddChild(&box, false);
    container.AddChild(plain.get(), false);
    container.RefreshChildren();
    EXPECT_EQ(inner->refreshes, 1);
    EXPECT_EQ(plain->refreshes, 0);
    EXPECT_EQ(box.refreshes, 0);
    container.RemoveChild(&box, false);
}

// Views placed by the move commands, as the view layer's hook does.
std::map<TSModul*, TessornKGLControlBase*>* gPlaced = nullptr;

// Connects the move commands to two fake views, so that undo, redo and rollback show up as view
// positions. Both views start on the grid, a selected at (8, 8) and b unselected at (32, 8).
class MoveHistory : public ::testing::Test {
protected:
    void SetUp() override {
        gPlaced = &views;
        ModuleViewHooks hooks;
        // The lambda captures nothing and reaches the fixture's map through gPlaced. A module
        // without an entry there is skipped.
        hooks.place = [](TSModul& module, int, int, TPoint position, bool) {
            auto it = gPlaced->find(&module);
            if (it != gPlaced->end()) it->second->MoveTo(position);
        };
        saved = SetModuleViewHooks(hooks);
        ma = tree.Add(MT_Fader);
        mb = tree.Add(MT_Fader);
        a = MakeView(TArea(8, 8, 16, 16), ma);
        b = MakeView(TArea(32, 8, 40, 16), mb);
        views = {{ma, a.get()}, {mb, b.get()}};
        container.AddChild(a.get(), false);
        container.AddChild(b.get(), false);
        a->selected = true;
    }
    // The earlier hooks go back before gPlaced is nulled, because the fixture's hook dereferences
    // gPlaced without a check.
    void TearDown() override {
        tree.ensemble.GetUndoManager().Clear();
        SetModuleViewHooks(saved);
        gPlaced = nullptr;
    }
    UndoManager& Undo() { return tree.ensemble.GetUndoManager(); }

    // Declared first and so destroyed last, after the container and the views that refer to its
    // modules.
    modtest::Tree tree;
    ModuleViewHooks saved;
    TSModul* ma = nullptr;
    TSModul* mb = nullptr;
    OwnerContainer container;
    std::unique_ptr<FakeView> a;
    std::unique_ptr<FakeView> b;
    std::map<TSModul*, TessornKGLControlBase*> views;
};

// The question goes to the selected view a only, and the refusal drops the command within the
// first step. The moving itself carries on without it: (8, 8) to (12, 8) to (16, 12).
TEST_F(MoveHistory, APanelThatRecordsNothingDropsTheCommandAndLeavesNoStep) {
    EXPECT_TRUE(container.MoveSelectedChildren(TPoint(4, 0), true, true, nullptr));
    EXPECT_EQ(container.GetMoveCommand(), nullptr);
    EXPECT_EQ(container.recordQuestions, 1);
    EXPECT_TRUE(container.MoveSelectedChildren(TPoint(4, 4), true, true, nullptr));
    EXPECT_EQ(a->GetPosition(), TPoint(16, 12));
    EXPECT_EQ(b->GetPosition(), TPoint(32, 8)) << "not selected";
    container.EndMove();
    EXPECT_FALSE(Undo().CanUndo());
    EXPECT_EQ(container.GetMoveState(), TessornKGLControlContainer::kMoveIdle);
}

TEST_F(MoveHistory, ACollectionRootMovesNothing) {
    class Root : public OwnerContainer {
    public:
        bool IsCollectionRoot() const override { return true; }
    };
    Root root;
    auto view = MakeView(TArea(8, 8, 16, 16), ma);
    root.AddChild(view.get(), false);
    view->selected = true;
    root.record = true;
    // Starts true, so the refused move has to write false.
    bool changed = true;
    EXPECT_FALSE(root.MoveSelectedChildren(TPoint(4, 4), true, true, &changed));
    EXPECT_FALSE(changed);
    EXPECT_EQ(view->GetPosition(), TPoint(8, 8));
    std::vector<TSModul*> modules;
    // With true the collecting stops at a collection root; with false, as below, its selected
    // children are gathered.
    root.CollectSelectedModules(modules, true);
    EXPECT_TRUE(modules.empty());
    root.CollectSelectedModules(modules, false);
    EXPECT_EQ(modules, std::vector<TSModul*>{ma});
}

TEST_F(MoveHistory, ARecordingOwnerGetsOneStepThatUndoesAndRedoes) {
    container.record = true;
    b->selected = true;
    bool changed = false;
    EXPECT_TRUE(container.MoveSelectedChildren(TPoint(4, 0), false, true, &changed));
    EXPECT_TRUE(changed);
    // From (12, 8) the delta (5, 3) leads to (17, 11), which snaps to (16, 8); b goes likewise
    // from (36, 8) over (41, 11) to (40, 8).
    EXPECT_TRUE(container.MoveSelectedChildren(TPoint(5, 3), true, true, &changed));
    EXPECT_EQ(container.recordQuestions, 2) << "asked for each child of the first step only";
    EXPECT_EQ(a->GetPosition(), TPoint(16, 8));
    EXPECT_FALSE(Undo().CanUndo()) << "nothing is recorded before the move ends";
    container.EndMove();
    EXPECT_EQ(container.GetMoveCommand(), nullptr);
    ASSERT_TRUE(Undo().CanUndo());
    EXPECT_EQ(Undo().GetUndoName(), "Move Module");
    // Two moves of two views end as one step, so a single Undo goes back to the positions before
    // the first move, not to those between.
    EXPECT_EQ(Undo().GetStepCount(), 1);

    Undo().Undo();
    EXPECT_EQ(a->GetPosition(), TPoint(8, 8));
    EXPECT_EQ(b->GetPosition(), TPoint(32, 8));
    Undo().Redo();
    EXPECT_EQ(a->GetPosition(), TPoint(16, 8));
    EXPECT_EQ(b->GetPosition(), TPoint(40, 8));
}

// The container's EndMove passes the end on to its child box even though the box is not selected.
// When that throws, the container must undo the move, close the undo group and reset its own state
// before the exception reaches the caller.
TEST_F(MoveHistory, AFailureWhileTheMoveEndsRollsTheStepBackAndClosesTheGroup) {
    // A box whose own end fails after the outer step began.
    class FailingBox : public FakeBox {
    public:
        void EndMove() override {
            // The base runs first, so the box's own move is ended and the failure strikes only the
            // container's end.
            FakeBox::EndMove();
            throw std::runtime_error("no");
        }
    };
    FailingBox box;
    box.SetRect(TArea(80, 80, 120, 120));
    container.AddChild(&box, false);
    container.record = true;
    container.MoveSelectedChildren(TPoint(8, 4), true, true, nullptr);
    EXPECT_EQ(a->GetPosition(), TPoint(16, 12));
    EXPECT_THROW(container.EndMove(), std::runtime_error);
    EXPECT_FALSE(Undo().CanUndo());
    EXPECT_EQ(Undo().GetGroupDepth(), 0);
    EXPECT_EQ(container.GetMoveState(), TessornKGLControlContainer::kMoveIdle);
    EXPECT_EQ(container.GetMoveCommand(), nullptr);
    EXPECT_EQ(a->GetPosition(), TPoint(8, 8)) << "the view is back where the move began";
    // The fixture's container outlives this local box, so the box leaves its list before being
    // destroyed.
    container.RemoveChild(&box, false);
}

TEST_F(MoveHistory, AMoveInsideABoxIsRecordedByTheBoxAndTheBoxFollowsItsChildren) {
    // The box records its children's moves (as instrument boxes do) and fits around them.
    class RecordingBox : public FakeBox {
    public:
        // Needs a move command to exist already, since the pointer is used unchecked. The entry
        // takes the view's position at the moment of the question, and true reports the child as
        // recorded.
        bool RecordMovedChild(TessornKGLControlBase* view) override {
            GetMoveCommand()->AddEntry(view->GetModule(), ModuleViewHooks::kControlView, 1,
                                       view->GetPosition());
            return true;
        }
    };
    RecordingBox box;
    box.SetRect(TArea(100, 100, 120, 120));
    box.SetFit(true);
    box.SetMargins(TArea(4, 4, 4, 4));
    container.RemoveChild(a.get(), false);
    container.RemoveChild(b.get(), false);
    container.AddChild(&box, false);
    a->SetRect(TArea(4, 4, 12, 12));
    b->SetRect(TArea(4, 16, 12, 24));
    box.AddChild(a.get(), false);
    box.AddChild(b.get(), true);
    // The children span 8 x 20, from (4, 4) to (12, 24); margins of 4 on each side make the box 16
    // x 28.
    EXPECT_EQ(box.GetRect(), TArea(100, 100, 116, 128));

    bool changed = false;
    EXPECT_TRUE(container.MoveSelectedChildren(TPoint(8, 0), true, true, &changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(a->GetPosition(), TPoint(12, 4));
    // b holds the left edge at 4 while a now reaches 20, so the bounds are 16 x 20 and the box 24
    // x 28.
    EXPECT_EQ(box.GetRect(), TArea(100, 100, 124, 128));
    container.EndMove();
    EXPECT_EQ(box.GetMoveState(), TessornKGLControlContainer::kMoveIdle);
    EXPECT_EQ(box.GetMoveCommand(), nullptr);
    ASSERT_TRUE(Undo().CanUndo());
    EXPECT_EQ(Undo().GetStepCount(), 1);
    Undo().Undo();
    EXPECT_EQ(a->GetPosition(), TPoint(4, 4));
    // The step was recorded for the child, and the box shrinks back because it fits itself again
    // once a returns.
    EXPECT_EQ(box.GetRect(), TArea(100, 100, 116, 128));
    // The views and the outer container outlive this local box, so the links in both directions
    // are cut while it still exists.
    box.RemoveChild(a.get(), false);
    box.RemoveChild(b.get(), false);
    container.RemoveChild(&box, false);
}

} // namespace
