/*
 * Checks the order in which the three tree walks visit modules, on a small nested structure and on
 * one deeper than the in-place walk's array. The explicit lists fix the order for the small tree;
 * for the deep one the stack-based walks serve as the reference.
 */
#include "ModuleTreeWalk.h"

#include "EditTestSupport_test.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using edittest::EditStructure;

// top ( a ( b ( c ) d ) e ): two macros, one inside the other, and modules beside them.
struct WalkTree {
    // Members initialise in declaration order, so the structure exists before its modules and each
    // macro before its children.
    EditStructure s;
    TSModul* a = s.Create(MT_Macro);
    TSModul* b = s.Create(a, MT_Macro);
    TSModul* c = s.Create(b, MT_Constant);
    TSModul* d = s.Create(a, MT_Constant);
    TSModul* e = s.Create(MT_Constant);
};

TEST(ModuleTreeWalk, ParentsComeBeforeTheirChildrenOrAfterThemAndSiblingsKeepTheirSlots) {
    WalkTree t;
    TSModul* top = t.s.top.get();
    std::vector<TSModul*> down;
    ForEachInTree(top, [&](TSModul& m) { down.push_back(&m); });
    EXPECT_EQ(down, (std::vector<TSModul*>{top, t.a, t.b, t.c, t.d, t.e}));

    std::vector<TSModul*> up;
    ForEachInTreeBottomUp(top, [&](TSModul& m) { up.push_back(&m); });
    EXPECT_EQ(up, (std::vector<TSModul*>{t.c, t.b, t.d, t.a, t.e, top}));

    up.clear();
    ForEachInTreeBottomUp(t.d, [&](TSModul& m) { up.push_back(&m); });
    EXPECT_EQ(up, (std::vector<TSModul*>{t.d}));
    // A null root visits nothing, so the count stays at 1 from the walk of the childless d.
    ForEachInTreeBottomUp(nullptr, [&](TSModul& m) { up.push_back(&m); });
    EXPECT_EQ(up.size(), 1u);
}

TEST(ModuleTreeWalk, TheWalkInPlaceEntersOnlyWhereItsVisitSays) {
    WalkTree t;
    TSModul* top = t.s.top.get();
    std::vector<TSModul*> seen;
    WalkTreeInPlace(top, [&](TSModul& m) {
        seen.push_back(&m);
        return true;
    });
    EXPECT_EQ(seen, (std::vector<TSModul*>{top, t.a, t.b, t.c, t.d, t.e}));
    seen.clear();
    WalkTreeInPlace(top, [&](TSModul& m) {
        seen.push_back(&m);
        // Answering false for b still records b itself; only its child c is skipped, and the walk
        // goes on with d.
        return &m != t.b;
    });
    EXPECT_EQ(seen, (std::vector<TSModul*>{top, t.a, t.b, t.d, t.e}));
    seen.clear();
    WalkTreeInPlace(t.a, [&](TSModul& m) {
        seen.push_back(&m);
        return true;
    });
    EXPECT_EQ(seen, (std::vector<TSModul*>{t.a, t.b, t.c, t.d})) << "a walk below the top stays there";
    std::vector<TSModul*> left;
    WalkTreeInPlace(
        top, [&](TSModul& m) { return &m != t.b; }, [&](TSModul& m) { left.push_back(&m); });
    // b is left as soon as its visit answers false, hence first, and c never appears because it
    // was never entered.
    EXPECT_EQ(left, (std::vector<TSModul*>{t.b, t.d, t.a, t.e, top})) << "each module after its children";
}

// Deeper than the levels the walk keeps: the way back goes through the parent links.
TEST(ModuleTreeWalk, TheWalkInPlaceFindsItsWayBackFromADeepStructure) {
    EditStructure s;
    std::vector<TSModul*> expected{s.top.get()};
    TSModul* parent = s.top.get();
    // The walk keeps 64 resume slots, so the returns from macros 65 to 80 look up the child's
    // index in its parent instead.
    for (int level = 0; level < 80; ++level) {
        parent = s.Create(parent, MT_Macro);
        expected.push_back(parent);
        expected.push_back(s.Create(parent, MT_Constant));
    }
    std::vector<TSModul*> seen;
    std::vector<TSModul*> left;
    WalkTreeInPlace(
        s.top.get(),
        [&](TSModul& m) {
            seen.push_back(&m);
            return true;
        },
        [&](TSModul& m) { left.push_back(&m); });
    std::vector<TSModul*> reference;
    ForEachInTree(s.top.get(), [&](TSModul& m) { reference.push_back(&m); });
    EXPECT_EQ(seen, reference);
    reference.clear();
    ForEachInTreeBottomUp(s.top.get(), [&](TSModul& m) { reference.push_back(&m); });
    EXPECT_EQ(left, reference);
    // Expects 161 modules: the top and two for each of 80 levels. This catches modules that both
    // walks would miss alike.
    EXPECT_EQ(seen.size(), expected.size());
}

} // namespace
