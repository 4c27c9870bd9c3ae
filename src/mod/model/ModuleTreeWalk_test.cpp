#include "ModuleTreeWalk.h"

#include "EditTestSupport_test.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using edittest::EditStructure;

// top ( a ( b ( c ) d ) e ): two macros, one inside the other, and modules beside them.
struct WalkTree {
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
    ForEachInTreeBottomUp(nullptr, [&](TSModul& m) { up.push_back(&m); });
    EXPECT_EQ(up.size(), 1u);
}

} // namespace
