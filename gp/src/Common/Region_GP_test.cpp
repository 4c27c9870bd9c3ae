/*
 * Compares region operations with a 64 by 64 bitmap in which the same operation is a plain bit
 * operation, then pins exact rectangle lists, node counts and edge cases by hand. In the random
 * test a generator builds a region and its picture side by side, the operation is applied to both,
 * and the region is checked first for its banded form and then pixel by pixel. An operation number
 * (0 union, 1 intersection, 2 difference) keeps the two sides in step. The fixture brackets the
 * tests with the shared node pool and compares its node count before and after.
 */
#include "Common/Region_GP.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using QX::GP::Region;
using Rect = Region::Rect;

// Every test runs with the node pool up, and gives back every node it took.
class RegionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Region::initPool());
        // Read after initPool and kept as a baseline, so the check at the end compares a
        // difference and does not rely on the pool starting with no nodes taken.
        mNodesBefore = Region::usedNodes();
    }
    void TearDown() override {
        // The regions are locals of the test body, so their destructors have already run here. The
        // count has to be read before exitPool, because without a pool it is 0 and a leak would
        // not show.
        EXPECT_EQ(Region::usedNodes(), mNodesBefore) << "nodes not given back";
        Region::exitPool();
    }
    int mNodesBefore = 0;
};

std::string text(const Rect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) +
           "," + std::to_string(r.bottom) + ")";
}

std::string text(const std::vector<Rect>& rects) {
    std::string out;
    for (const auto& r : rects)
        out += text(r) + " ";
    return out;
}

// The banded form: links, order, bands, no touching neighbours, merged bands, extents.
::testing::AssertionResult wellFormed(const Region& region) {
    const Region::Node* node = region.firstNode();
    // Without nodes the region is either empty or a single rectangle held in the extents, so both
    // list ends must be null and there are no bands to walk.
    if (region.nodeCount() == 0) {
        if (node != nullptr || region.lastNode() != nullptr)
            return ::testing::AssertionFailure() << "stray nodes";
        if (region.extents().isEmpty() && !(region.extents() == Rect{}))
            return ::testing::AssertionFailure() << "empty extents not zeroed";
        return ::testing::AssertionSuccess();
    }
    int count = 0;
    const Region::Node* previous = nullptr;
    Rect box = node->rect;
    // Spans of the band before the present one, and of the present one.
    std::vector<std::pair<int, int>> lastBand, band;
    int lastBandBottom = INT32_MIN, bandTop = node->rect.top, bandBottom = node->rect.bottom;
    // Ends the present band and answers false if it should have been merged with the one before.
    // With (0,0)-(10,10) above (0,10)-(10,20), the second call finds top 10 equal to the last
    // bottom 10 and the span 0..10 in both, so it answers false. On the first call the last band
    // is still empty, which no real band equals.
    auto closeBand = [&]() -> bool {
        const bool same = bandTop == lastBandBottom && band == lastBand;
        lastBand = band;
        lastBandBottom = bandBottom;
        band.clear();
        return !same;
    };
    for (; node != nullptr; previous = node, node = node->next) {
        ++count;
        const Rect& r = node->rect;
        if (node->previous != previous) return ::testing::AssertionFailure() << "broken back link";
        if (r.isEmpty()) return ::testing::AssertionFailure() << "empty rectangle " << text(r);
        if (previous != nullptr) {
            const Rect& p = previous->rect;
            if (r.top == p.top) {
                if (r.bottom != p.bottom) return ::testing::AssertionFailure() << "band with two bottoms";
                // Equality counts as a fault too: right is exclusive, so spans 0..10 and 10..20
                // touch and should be one. The same test catches spans out of left-to-right order.
                if (r.left <= p.right) return ::testing::AssertionFailure() << "touching in band " << text(r);
            } else {
                // Also catches bands in the wrong order, since the previous rectangle is not empty
                // and its bottom lies below its top.
                if (r.top < p.bottom) return ::testing::AssertionFailure() << "bands overlap at " << text(r);
                if (!closeBand()) return ::testing::AssertionFailure() << "unmerged bands above " << text(r);
                bandTop = r.top;
                bandBottom = r.bottom;
            }
        }
        band.emplace_back(r.left, r.right);
        box.left = std::min(box.left, r.left);
        box.right = std::max(box.right, r.right);
        // Once the band checks above have passed, bottoms never decrease, so the latest one is the
        // lowest. For the same reason the top of the box stays that of the first node.
        box.bottom = r.bottom;
    }
    // Inside the loop a band is closed only when the next one starts, so the last band still has
    // to be compared here.
    if (!closeBand()) return ::testing::AssertionFailure() << "unmerged last band";
    if (previous != region.lastNode()) return ::testing::AssertionFailure() << "wrong last node";
    if (count != region.nodeCount()) return ::testing::AssertionFailure() << "wrong node count";
    if (!(box == region.extents()))
        return ::testing::AssertionFailure() << "extents " << text(region.extents());
    return ::testing::AssertionSuccess();
}

// A 64 x 64 picture of an area: one 64-bit row per y.
using Bitmap = std::array<uint64_t, 64>;

// Bits left to right-1 of a row. For span(2, 5), upToRight is 31 and the mask removes the low 3,
// leaving 28, which is bits 2, 3 and 4. A right edge of 64 is handled apart because shifting a
// 64-bit value by 64 is undefined; left must lie in 0..63 when the span is not empty.
uint64_t span(int left, int right) {
    if (left >= right) return 0;
    const uint64_t upToRight = right >= 64 ? ~uint64_t{0} : (uint64_t{1} << right) - 1;
    return upToRight & ~((uint64_t{1} << left) - 1);
}

Bitmap paint(const Rect& r) {
    Bitmap b{};
    if (r.isEmpty()) return b;
    for (int y = r.top; y < r.bottom; ++y)
        b[static_cast<size_t>(y)] = span(r.left, r.right);
    return b;
}

// The region's rectangles painted; rectangles that overlap each other are a fault.
::testing::AssertionResult painted(const Region& region, Bitmap& out) {
    out = Bitmap{};
    for (const Rect& r : region.rects()) {
        // Must come before paint, which uses y as an array index and x as a shift count without
        // checking them.
        if (r.left < 0 || r.top < 0 || r.right > 64 || r.bottom > 64)
            return ::testing::AssertionFailure() << "outside the picture " << text(r);
        const Bitmap b = paint(r);
        for (size_t y = 0; y < 64; ++y) {
            // Tested before the rows are merged, since the OR would hide a pixel covered twice.
            if (out[y] & b[y])
                return ::testing::AssertionFailure() << "overlapping rectangles at " << text(r);
            out[y] |= b[y];
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult matches(const Region& region, const Bitmap& expected) {
    // The form is checked separately because the picture cannot show it: one rectangle and the
    // same area cut into two unmerged bands paint alike.
    auto formed = wellFormed(region);
    if (!formed) return formed;
    Bitmap got;
    auto result = painted(region, got);
    if (!result) return result;
    for (size_t y = 0; y < 64; ++y)
        if (got[y] != expected[y])
            return ::testing::AssertionFailure() << "row " << y << " differs in " << text(region.rects());
    return ::testing::AssertionSuccess();
}

int oracleOutside(const Bitmap& area, const Rect& r) {
    if (r.isEmpty()) return Region::kOutside;
    int inside = 0, total = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            ++total;
            if ((area[static_cast<size_t>(y)] >> x) & 1) ++inside;
        }
    if (inside == 0) return Region::kOutside;
    return inside == total ? Region::kInside : Region::kPartlyInside;
}

// The numbers for op must keep the same meaning in apply, in the list of names in the random test
// and in the generator, which passes 2 for a cut.
Bitmap combineBits(const Bitmap& a, const Bitmap& b, int op) {
    Bitmap out;
    for (size_t y = 0; y < 64; ++y)
        out[y] = op == 0 ? (a[y] | b[y]) : op == 1 ? (a[y] & b[y]) : (a[y] & ~b[y]);
    return out;
}

void apply(Region& destination, const Region& a, const Region& b, int op) {
    if (op == 0)
        Region::unite(destination, a, b);
    else if (op == 1)
        Region::intersect(destination, a, b);
    else
        Region::subtract(destination, a, b);
}

class Generator {
public:
    explicit Generator(uint32_t seed) : mRandom(seed) {}
    // A value in 0..n-1; n must be positive, as it is the divisor.
    int below(int n) { return static_cast<int>(mRandom() % static_cast<uint32_t>(n)); }
    Rect rect() {
        // Mostly small and on a coarse grid, so that edges often meet, touch and line up.
        const int grid = below(3) == 0 ? 1 : 8;
        // With the coarse grid there are 8 cells and so 9 possible edges, 0, 8 and so on up to 64.
        // The +1 in the draws below lets an exclusive edge fall on 64, the border of the picture.
        const int cells = 64 / grid;
        int l = below(cells + 1) * grid, r = below(cells + 1) * grid;
        int t = below(cells + 1) * grid, b = below(cells + 1) * grid;
        // In one case of eight the corners stay as drawn, so reversed rectangles, which count as
        // empty, are fed in too.
        if (below(8) != 0) {
            if (l > r) std::swap(l, r);
            if (t > b) std::swap(t, b);
        }
        return Rect{l, t, r, b};
    }
    // A region of up to six rectangles added or cut away, with its picture.
    void region(Region& out, Bitmap& bits) {
        out.clear();
        bits = Bitmap{};
        const int n = below(7);
        for (int i = 0; i < n; ++i) {
            const Rect r = rect();
            const Region piece(r);
            // The first piece is always added, as a cut from an empty region would change nothing.
            // Later pieces are cut away one time in four.
            const bool cut = i > 0 && below(4) == 0;
            if (cut)
                Region::subtract(out, out, piece);
            else
                Region::unite(out, out, piece);
            bits = combineBits(bits, paint(r), cut ? 2 : 0);
        }
    }

private:
    // Each draw advances this state, so adding or removing a draw anywhere changes all the regions
    // that follow for the same seed.
    std::mt19937 mRandom;
};

TEST_F(RegionTest, OperationsAgreeWithABitmapOverRandomRegions) {
    // The fixed seed makes a failing round number repeatable.
    Generator random(20240613);
    const char* names[] = {"union", "intersection", "difference"};
    for (int round = 0; round < 4000; ++round) {
        Region a, b;
        Bitmap aBits, bBits;
        random.region(a, aBits);
        random.region(b, bBits);
        // The inputs are verified before they are used, so a failure further down points at the
        // operation and not at the building of a or b.
        ASSERT_TRUE(matches(a, aBits)) << "round " << round << " building a";
        ASSERT_TRUE(matches(b, bBits)) << "round " << round << " building b";
        for (int op = 0; op < 3; ++op) {
            SCOPED_TRACE(std::string(names[op]) + " round " + std::to_string(round) +
                         ": a = " + text(a.rects()) + " b = " + text(b.rects()));
            const Bitmap expected = combineBits(aBits, bBits, op);
            Region separate;
            apply(separate, a, b, op);
            ASSERT_TRUE(matches(separate, expected));
            // The destination may be either input.
            Region intoA(a);
            apply(intoA, intoA, b, op);
            ASSERT_TRUE(matches(intoA, expected));
            Region intoB(b);
            apply(intoB, a, intoB, op);
            ASSERT_TRUE(matches(intoB, expected));
            // A region with itself.
            Region self(a);
            apply(self, self, self, op);
            // A union or intersection of a region with itself leaves its area unchanged, and a
            // difference leaves nothing.
            ASSERT_TRUE(matches(self, op == 2 ? Bitmap{} : aBits));
            // The rectangle test.
            for (int k = 0; k < 4; ++k) {
                const Rect r = random.rect();
                ASSERT_EQ(separate.isOutside(r), oracleOutside(expected, r)) << text(r);
            }
        }
    }
}

TEST_F(RegionTest, AdjacentRectanglesMergeIntoOne) {
    Region a(Rect{0, 0, 10, 10}), sideways(Rect{10, 0, 20, 10}), below(Rect{0, 10, 10, 20});
    Region u;
    Region::unite(u, a, sideways);
    EXPECT_EQ(u.rects(), (std::vector<Rect>{{0, 0, 20, 10}}));
    Region::unite(u, a, below);
    EXPECT_EQ(u.rects(), (std::vector<Rect>{{0, 0, 10, 20}}));
    // The merged union is held as one node, not in the form without nodes, so a count of 0 is not
    // the only sign of a single rectangle.
    EXPECT_EQ(u.nodeCount(), 1);
    EXPECT_EQ(u.extents(), (Rect{0, 0, 10, 20}));
}

TEST_F(RegionTest, HoleGivesThreeBandsAndTheRectangleTest) {
    Region outer(Rect{0, 0, 30, 30}), hole(Rect{10, 10, 20, 20}), d;
    Region::subtract(d, outer, hole);
    EXPECT_EQ(d.rects(),
              (std::vector<Rect>{{0, 0, 30, 10}, {0, 10, 10, 20}, {20, 10, 30, 20}, {0, 20, 30, 30}}));
    EXPECT_TRUE(wellFormed(d));
    EXPECT_EQ(d.isOutside(Rect{12, 12, 18, 18}), Region::kOutside);
    // Rows 5 to 9 are covered in full, but in rows 10 to 14 only x 5 to 9 is: 75 of the 100
    // pixels.
    EXPECT_EQ(d.isOutside(Rect{5, 5, 15, 15}), Region::kPartlyInside);
    EXPECT_EQ(d.isOutside(Rect{0, 0, 5, 5}), Region::kInside);
    EXPECT_EQ(d.isOutside(Rect{0, 0, 30, 10}), Region::kInside);
    // No single rectangle of d contains this one. It is inside because the three bands touch and
    // each covers x 0 to 10, so the answer has to be gathered across bands.
    EXPECT_EQ(d.isOutside(Rect{0, 5, 10, 25}), Region::kInside);
    EXPECT_EQ(d.isOutside(Rect{5, 5, 5, 15}), Region::kOutside); // empty rectangle
    EXPECT_EQ(d.isOutside(Rect{40, 0, 50, 10}), Region::kOutside);
}

TEST_F(RegionTest, SingleRectangleShortCuts) {
    Region a(Rect{0, 0, 10, 10}), touching(Rect{10, 0, 20, 10}), inner(Rect{2, 2, 4, 4}), empty, r;
    // The two share only the edge x = 10, which is exclusive for the left one, so no pixel is
    // common.
    Region::intersect(r, a, touching);
    EXPECT_TRUE(r.isEmpty());
    EXPECT_EQ(r.extents(), Rect{});
    Region::intersect(r, a, Region(Rect{5, 5, 15, 15}));
    EXPECT_EQ(r.rects(), (std::vector<Rect>{{5, 5, 10, 10}}));
    EXPECT_EQ(r.nodeCount(), 0);
    Region::unite(r, a, inner);
    EXPECT_EQ(r.rects(), a.rects());
    Region::unite(r, empty, inner);
    EXPECT_EQ(r.rects(), inner.rects());
    Region::subtract(r, a, touching);
    EXPECT_EQ(r.rects(), a.rects());
    Region::subtract(r, empty, a);
    EXPECT_TRUE(r.isEmpty());
    Region::subtract(r, a, a);
    EXPECT_TRUE(r.isEmpty());
    EXPECT_EQ(r.nodeCount(), 0);
    EXPECT_EQ(Region(Rect{5, 5, 5, 9}).extents(), Rect{}); // an empty rectangle is the empty region
    EXPECT_EQ(empty.isOutside(Rect{0, 0, 1, 1}), Region::kOutside);
    EXPECT_EQ(a.isOutside(Rect{2, 2, 3, 3}), Region::kInside);
    EXPECT_EQ(a.isOutside(Rect{8, 8, 12, 12}), Region::kPartlyInside);
}

TEST_F(RegionTest, AssignMoveAndOffset) {
    Region d;
    Region::subtract(d, Region(Rect{0, 0, 30, 30}), Region(Rect{10, 10, 20, 20}));
    ASSERT_EQ(d.nodeCount(), 4);

    Region copy;
    // The notch leaves two rectangles in rows 0 to 2 and one in rows 3 to 8. Assigning the
    // four-node region to it therefore needs one node more than it already has.
    Region::subtract(copy, Region(Rect{0, 0, 9, 9}), Region(Rect{3, 0, 6, 3})); // 3 nodes to reuse
    ASSERT_EQ(copy.nodeCount(), 3);
    copy.assign(d);
    EXPECT_EQ(copy.rects(), d.rects());
    EXPECT_EQ(copy.extents(), d.extents());
    EXPECT_TRUE(wellFormed(copy));
    copy.assign(copy);
    EXPECT_EQ(copy.rects(), d.rects());
    Region fewer;
    Region::subtract(fewer, Region(Rect{0, 0, 9, 9}), Region(Rect{3, 3, 6, 6}));
    copy.assign(fewer); // surplus nodes go back
    EXPECT_EQ(copy.rects(), fewer.rects());
    EXPECT_TRUE(wellFormed(copy));

    Region oneNode;
    Region::unite(oneNode, Region(Rect{0, 0, 10, 10}), Region(Rect{0, 10, 10, 20}));
    ASSERT_EQ(oneNode.nodeCount(), 1);
    copy.assign(oneNode);
    // A source with one node is copied as its extents alone, so the four nodes held before are
    // given back.
    EXPECT_EQ(copy.nodeCount(), 0);
    EXPECT_EQ(copy.extents(), (Rect{0, 0, 10, 20}));

    Region moved;
    moved.moveFrom(d);
    EXPECT_TRUE(d.isEmpty());
    EXPECT_EQ(d.nodeCount(), 0);
    EXPECT_EQ(moved.nodeCount(), 4);
    moved.offset(-5, 7);
    EXPECT_EQ(moved.extents(), (Rect{-5, 7, 25, 37}));
    // The second rectangle was (0,10)-(10,20); moving it shows that the nodes are shifted along
    // with the extents.
    EXPECT_EQ(moved.rects()[1], (Rect{-5, 17, 5, 27}));
    EXPECT_TRUE(wellFormed(moved));
    moved.offset(INT32_MAX, 0); // saturates instead of wrapping
    // The right edge was 25, so the sum passes the 32-bit limit and stops there.
    EXPECT_EQ(moved.extents().right, INT32_MAX);
    Region empty;
    empty.offset(3, 3);
    // Shifting the zeroed extents would give (3,3)-(3,3), still empty but no longer equal to the
    // zero rectangle that an empty region must have.
    EXPECT_EQ(empty.extents(), Rect{});
}

TEST_F(RegionTest, ResultsDoNotDependOnTheDestination) {
    Region a, b;
    // The two rectangles share rows 5 to 9, so a has three bands, the middle one with two spans,
    // and the bands of b start and end within them.
    Region::unite(a, Region(Rect{0, 0, 10, 10}), Region(Rect{20, 5, 30, 15}));
    Region::unite(b, Region(Rect{5, 5, 25, 8}), Region(Rect{0, 12, 40, 14}));
    for (int op = 0; op < 3; ++op) {
        Region separate;
        apply(separate, a, b, op);
        // Works on a copy because the result overwrites it, while a and b are needed unchanged for
        // the next operation.
        Region intoA(a);
        apply(intoA, intoA, b, op);
        Region intoB(b);
        apply(intoB, a, intoB, op);
        // Compares the rectangle lists themselves, so the same area split up differently would
        // fail.
        EXPECT_EQ(intoA.rects(), separate.rects()) << op;
        EXPECT_EQ(intoB.rects(), separate.rects()) << op;
    }
}

} // namespace
