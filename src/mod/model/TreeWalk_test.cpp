/*
 * Pins down the order in which a walk visits and leaves modules: each case records the modules
 * handed to its lambdas and compares the whole list. The small cases build a fresh six-module
 * tree, and one builds a chain of 80 nested macros, more than the 64 levels the walk keeps in its
 * array. The expected lists follow the slots the modules were created in, so a change to the order
 * of the Create calls changes them as well.
 */
#include "TreeWalk.h"

#include "EditTestSupport_test.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using edittest::EditStructure;

// top ( a ( b ( c ) d ) e ): two macros, one inside the other, and modules beside them.
struct WalkTree {
    // Members are initialised in the order of their declaration, so the structure has to stay
    // first and a macro has to come before the modules created inside it.
    EditStructure s;
    TSModul* a = s.Create(MT_Macro);
    TSModul* b = s.Create(a, MT_Macro);
    TSModul* c = s.Create(b, MT_Constant);
    TSModul* d = s.Create(a, MT_Constant);
    TSModul* e = s.Create(MT_Constant);
};

TEST(TreeWalk, ParentsComeBeforeTheirChildrenOrAfterThemAndSiblingsKeepTheirSlots) {
    WalkTree t;
    TSModul* top = t.s.top.get();
    std::vector<TSModul*> down;
    treewalk::Walk(top, [&](TSModul& m) { down.push_back(&m); });
    EXPECT_EQ(down, (std::vector<TSModul*>{top, t.a, t.b, t.c, t.d, t.e}));

    std::vector<TSModul*> up;
    treewalk::WalkChildrenFirst(top, [&](TSModul& m) { up.push_back(&m); });
    EXPECT_EQ(up, (std::vector<TSModul*>{t.c, t.b, t.d, t.a, t.e, top}));

    up.clear();
    // A module without children is never entered, so its leave follows its visit at once and it is
    // listed exactly once.
    treewalk::WalkChildrenFirst(t.d, [&](TSModul& m) { up.push_back(&m); });
    EXPECT_EQ(up, (std::vector<TSModul*>{t.d}));
    // The cast gives the template its Module type, which a bare nullptr cannot. The list is not
    // cleared before this walk, so a size of 1 shows that the null root added nothing.
    treewalk::WalkChildrenFirst(static_cast<TSModul*>(nullptr), [&](TSModul& m) { up.push_back(&m); });
    EXPECT_EQ(up.size(), 1u);
}

TEST(TreeWalk, TheWalkInPlaceEntersOnlyWhereItsVisitSays) {
    WalkTree t;
    TSModul* top = t.s.top.get();
    std::vector<TSModul*> seen;
    treewalk::Walk(top, [&](TSModul& m) {
        seen.push_back(&m);
        return true;
    });
    EXPECT_EQ(seen, (std::vector<TSModul*>{top, t.a, t.b, t.c, t.d, t.e}));
    seen.clear();
    // The answer false for b still records b itself; only c below it is passed by, and the walk
    // goes on with b's sibling d.
    treewalk::Walk(top, [&](TSModul& m) {
        seen.push_back(&m);
        return &m != t.b;
    });
    EXPECT_EQ(seen, (std::vector<TSModul*>{top, t.a, t.b, t.d, t.e}));
    seen.clear();
    treewalk::Walk(t.a, [&](TSModul& m) {
        seen.push_back(&m);
        return true;
    });
    EXPECT_EQ(seen, (std::vector<TSModul*>{t.a, t.b, t.c, t.d})) << "a walk below the top stays there";
    std::vector<TSModul*> left;
    // Since b is not entered, its leave comes before d is even visited, which puts b first in the
    // list; c is neither visited nor left.
    treewalk::Walk(
        top, [&](TSModul& m) { return &m != t.b; }, [&](TSModul& m) { left.push_back(&m); });
    EXPECT_EQ(left, (std::vector<TSModul*>{t.b, t.d, t.a, t.e, top})) << "each module after its children";
}

// Deeper than the levels the walk keeps: the way back goes through the parent links, in either
// order. Each macro holds a Constant and then the next macro.
TEST(TreeWalk, TheWalkFindsItsWayBackFromADeepStructure) {
    EditStructure s;
    std::vector<TSModul*> macros;
    std::vector<TSModul*> constants;
    TSModul* parent = s.top.get();
    for (int level = 0; level < 80; ++level) {
        // The parent moves on before the constant is created, so the constant takes slot 0 and the
        // macro of the next round slot 1. Entering macros[63] fills the last kept level; the way
        // back from macros[64] to macros[79] uses mpParent and IndexOfChild.
        parent = s.Create(parent, MT_Macro);
        macros.push_back(parent);
        constants.push_back(s.Create(parent, MT_Constant));
    }
    std::vector<TSModul*> down{s.top.get()};
    for (std::size_t i = 0; i < macros.size(); ++i) {
        down.push_back(macros[i]);
        down.push_back(constants[i]);
    }
    // The constants are left on the way down, in creation order, because they have no children;
    // the macros are left on the way back, the innermost first.
    std::vector<TSModul*> up(constants.begin(), constants.end());
    up.insert(up.end(), macros.rbegin(), macros.rend());
    up.push_back(s.top.get());
    // In reverse the macro in slot 1 goes before the constant in slot 0, so the walk reaches the
    // bottom first and meets the constants while it climbs back.
    std::vector<TSModul*> reverseDown{s.top.get()};
    reverseDown.insert(reverseDown.end(), macros.begin(), macros.end());
    reverseDown.insert(reverseDown.end(), constants.rbegin(), constants.rend());

    std::vector<TSModul*> seen;
    std::vector<TSModul*> left;
    treewalk::Walk(
        s.top.get(),
        [&](TSModul& m) {
            seen.push_back(&m);
            return true;
        },
        [&](TSModul& m) { left.push_back(&m); });
    EXPECT_EQ(seen, down);
    EXPECT_EQ(left, up);
    seen.clear();
    treewalk::Walk(
        s.top.get(), [&](TSModul& m) { seen.push_back(&m); }, treewalk::Order::ReverseSlots);
    EXPECT_EQ(seen, reverseDown);
    EXPECT_EQ(treewalk::Find(s.top.get(), [&](const TSModul& m) { return &m == constants.back(); }),
              constants.back());
}

TEST(TreeWalk, AStopEndsTheWalkAndTheReverseOrderTakesTheLastSlotFirst) {
    WalkTree t;
    TSModul* top = t.s.top.get();
    std::vector<TSModul*> seen;
    std::vector<TSModul*> left;
    // When c answers Stop, a and b are entered but not yet left, and the walk returns without
    // calling their leave.
    TSModul* stopped = treewalk::Walk(
        top,
        [&](TSModul& m) {
            seen.push_back(&m);
            return &m == t.c ? treewalk::Step::Stop : treewalk::Step::Enter;
        },
        [&](TSModul& m) { left.push_back(&m); });
    EXPECT_EQ(stopped, t.c);
    EXPECT_EQ(seen, (std::vector<TSModul*>{top, t.a, t.b, t.c}));
    EXPECT_TRUE(left.empty()) << "nothing is left after a stop";

    // Three constants match; c wins although it lies deepest, because b's children come before b's
    // sibling d.
    EXPECT_EQ(treewalk::Find(top, [](const TSModul& m) { return m.mType == MT_Constant; }), t.c);
    EXPECT_EQ(treewalk::Find(top, [](const TSModul& m) { return m.mType == MT_Fader; }), nullptr);
    EXPECT_EQ(treewalk::Find(static_cast<TSModul*>(nullptr), [](const TSModul&) { return true; }), nullptr);

    seen.clear();
    treewalk::Walk(
        top, [&](TSModul& m) { seen.push_back(&m); }, treewalk::Order::ReverseSlots);
    EXPECT_EQ(seen, (std::vector<TSModul*>{top, t.e, t.a, t.d, t.b, t.c}));
    seen.clear();
    treewalk::WalkChildrenFirst(
        top, [&](TSModul& m) { seen.push_back(&m); }, treewalk::Order::ReverseSlots);
    EXPECT_EQ(seen, (std::vector<TSModul*>{t.e, t.d, t.c, t.b, t.a, top}));
}

} // namespace
