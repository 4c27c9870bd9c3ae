/*
 * Checks the point and rectangle types mostly through tables of cases, each traced with its values
 * so that a failure names the case. The weight lies on the edges of the rules: exclusive right and
 * bottom, areas with reversed or equal edges, and coordinates near the limits of 32 bits.
 */
#include "TArea.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

// Readable failures.
static std::ostream& operator<<(std::ostream& out, const TArea& a) {
    return out << "(" << a.left << ", " << a.top << ", " << a.right << ", " << a.bottom << ")";
}
// Both operators stand in the global namespace beside their types, where argument-dependent lookup
// finds them from inside GoogleTest's templates.
static std::ostream& operator<<(std::ostream& out, const TPoint& p) {
    return out << "(" << p.x << ", " << p.y << ")";
}

namespace {

TEST(TPoint, Operations) {
    TPoint p(3, -4);
    p.AddX(10);
    p.AddY(-6);
    EXPECT_EQ(p, TPoint(13, -10));
    p += TPoint(-13, 20);
    EXPECT_EQ(p, TPoint(0, 10));
    p.SetX(7);
    EXPECT_EQ(p, TPoint(7, 10));
    p.SetY(-1);
    EXPECT_EQ(p, TPoint(7, -1));
    // Each unequal pair differs in one coordinate only, so a comparison that left out x or y would
    // be caught.
    EXPECT_TRUE(TPoint(1, 2) != TPoint(1, 3));
    EXPECT_TRUE(TPoint(1, 2) != TPoint(0, 2));
    EXPECT_FALSE(TPoint(1, 2) != TPoint(1, 2));
    EXPECT_EQ(TPoint(), TPoint(0, 0));
}

TEST(TArea, NamedConstants) {
    EXPECT_EQ(kOriginPoint, TPoint(0, 0));
    EXPECT_EQ(kLargestPoint, TPoint(1073741823, 1073741823));
    EXPECT_EQ(kUndefinedPoint, TPoint(-1073741824, -1073741824));
    EXPECT_EQ(kInvalidArea, TArea(INT_MIN, INT_MIN, INT_MIN, INT_MIN));
    EXPECT_EQ(kZeroArea, TArea());
    EXPECT_EQ(kLargestArea, TArea(-1073741824, -1073741824, 1073741823, 1073741823));
    // 1073741823 + 1073741824 is 2147483647, so this width reaches INT_MAX exactly, without being
    // clamped.
    EXPECT_EQ(kLargestArea.Width(), INT_MAX);
    // All four edges are the same number, which makes width and height 0.
    EXPECT_TRUE(kInvalidArea.IsEmpty());
    EXPECT_TRUE(kZeroArea.IsEmpty());
}

// An area with the sizes it should report. These are not plain differences: for (5, 5, 2, 2) the
// expected width is 0, not -3.
struct ShapeCase {
    TArea area;
    int width;
    int height;
    bool empty;
};

TEST(TArea, SizeAndEmptiness) {
    // The last case spans 4294967295 units, more than an int holds, so its width is expected to be
    // clamped to INT_MAX.
    const ShapeCase cases[] = {
        {TArea(0, 0, 10, 20), 10, 20, false}, {TArea(10, 10, 10, 50), 0, 40, true},
        {TArea(5, 5, 2, 2), 0, 0, true},      {TArea(-5, -5, 5, 5), 10, 10, false},
        {TArea(0, 0, 1, 0), 1, 0, true},      {TArea(INT_MIN, 0, INT_MAX, 1), INT_MAX, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.area);
        EXPECT_EQ(c.area.Width(), c.width);
        EXPECT_EQ(c.area.Height(), c.height);
        EXPECT_EQ(c.area.IsEmpty(), c.empty);
    }
}

TEST(TArea, Contains) {
    struct Case {
        TArea area;
        TPoint point;
        bool inside;
    };
    // For a right edge of 10 the last x inside is 9. The areas with equal or reversed edges
    // contain no point, since no x can satisfy both bounds.
    const Case cases[] = {
        {TArea(0, 0, 10, 10), TPoint(9, 9), true},   {TArea(0, 0, 10, 10), TPoint(0, 0), true},
        {TArea(0, 0, 10, 10), TPoint(10, 5), false}, {TArea(0, 0, 10, 10), TPoint(5, 10), false},
        {TArea(0, 0, 10, 10), TPoint(-1, 5), false}, {TArea(10, 10, 10, 50), TPoint(10, 20), false},
        {TArea(5, 5, 2, 2), TPoint(3, 3), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.area << " " << c.point);
        EXPECT_EQ(c.area.Contains(c.point), c.inside);
    }
}

TEST(TArea, Intersects) {
    struct Case {
        TArea a;
        TArea b;
        bool overlap;
    };
    const Case cases[] = {
        {TArea(0, 0, 10, 10), TArea(10, 0, 20, 10), false}, // touching edges
        {TArea(0, 0, 10, 10), TArea(0, 10, 10, 20), false}, {TArea(0, 0, 10, 10), TArea(9, 9, 20, 20), true},
        {TArea(0, 0, 10, 10), TArea(2, 2, 3, 3), true},  // inside
        {TArea(0, 0, 10, 10), TArea(5, 5, 5, 8), false}, // an empty area overlaps nothing
        {TArea(0, 0, 10, 10), TArea(-5, -5, 0, 20), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
        EXPECT_EQ(c.a.Intersects(c.b), c.overlap);
        // Overlap does not depend on the order, so each case is also asked the other way round.
        EXPECT_EQ(c.b.Intersects(c.a), c.overlap);
    }
}

TEST(TArea, Unite) {
    struct Case {
        TArea a;
        TArea b;
        TArea united;
    };
    // When both areas are empty the left one is kept as it is, so (3, 3, 1, 1) comes back with its
    // reversed edges and not as a zero area.
    const Case cases[] = {
        {TArea(0, 0, 0, 0), TArea(5, 5, 8, 9), TArea(5, 5, 8, 9)}, // empty takes the other
        {TArea(0, 0, 2, 2), TArea(5, 5, 8, 9), TArea(0, 0, 8, 9)},
        {TArea(0, 0, 2, 2), TArea(5, 5, 5, 9), TArea(0, 0, 2, 2)}, // uniting with empty: no change
        {TArea(3, 3, 1, 1), TArea(7, 7, 7, 7), TArea(3, 3, 1, 1)}, // both empty: no change
        {TArea(-4, 2, 6, 3), TArea(0, -8, 1, 9), TArea(-4, -8, 6, 9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " | " << c.b);
        // Unite changes the area it is called on; the copy keeps c.a intact for the check of
        // operator|, which must leave its operands alone.
        TArea a = c.a;
        a.Unite(c.b);
        EXPECT_EQ(a, c.united);
        EXPECT_EQ(c.a | c.b, c.united);
    }
}

TEST(TArea, MovesAndEdges) {
    TArea a(2, 3, 12, 13);
    TArea moved = a;
    moved.MoveTo(TPoint(0, 0));
    // The size of 10 by 10 is kept: the right edge becomes 12 - 2 + 0 = 10.
    EXPECT_EQ(moved, TArea(0, 0, 10, 10));
    TArea cornered = a;
    cornered.SetTopLeft(TPoint(0, 0));
    // Only the corner moves here, so the same area grows from 10 by 10 to 12 by 13.
    EXPECT_EQ(cornered, TArea(0, 0, 12, 13));

    TArea b(1, 2, 3, 4);
    b.Offset(TPoint(10, -10));
    EXPECT_EQ(b, TArea(11, -8, 13, -6));
    b.OffsetX(-11);
    EXPECT_EQ(b, TArea(0, -8, 2, -6));
    b.OffsetY(8);
    EXPECT_EQ(b, TArea(0, 0, 2, 2));
    b.SetWidth(7);
    b.SetHeight(-1);
    // The negative height is stored as a bottom edge above the top; the edges are not put in
    // order, and only Height() would report 0.
    EXPECT_EQ(b, TArea(0, 0, 7, -1));
    EXPECT_EQ(b.TopLeft(), TPoint(0, 0));
    EXPECT_EQ(b.BottomRight(), TPoint(7, -1));
    b.Set(4, 3, 2, 1);
    // Set likewise takes reversed edges as given.
    EXPECT_EQ(b, TArea(4, 3, 2, 1));

    // Comparison needs all four coordinates.
    EXPECT_TRUE(TArea(0, 0, 1, 1) != TArea(0, 0, 1, 2));
    EXPECT_TRUE(TArea(0, 0, 1, 1) != TArea(1, 0, 1, 1));
    EXPECT_FALSE(TArea(0, 0, 1, 1) != TArea(0, 0, 1, 1));

    // An area far from the origin moves without overflow.
    TArea far(-1073741824, -1073741824, 1073741823, 1073741823);
    far.MoveTo(TPoint(0, 0));
    // Width and height are both 2147483647, so with the corner at 0 the far edges land exactly on
    // the largest int.
    EXPECT_EQ(far, TArea(0, 0, INT_MAX, INT_MAX));
}

} // namespace
