// The ensemble panel's automatic layout on boxes of the test's own: where a dropped box goes, how
// rows are stacked and sized, what removing and minimizing does, and stored places that do not fit.
#include "EnsembleLayout.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

namespace {

// A box as the instrument boxes behave: a minimized box is as tall as its header and gets its
// height back when restored.
class FakeBox : public EnsembleLayoutBox {
public:
    FakeBox(int32_t width, int32_t height, TPoint at = TPoint(0, 0))
        : mRect(at.x, at.y, at.x + width, at.y + height), mFullHeight(height) {}

    TArea GetLayoutRect() const override { return mRect; }
    void SetLayoutRect(const TArea& rect) override {
        mRect = rect;
        if (mMinimized) mRect.bottom = mRect.top + EnsembleLayout::kMinimizedHeight;
        ++mRectSets;
    }
    bool IsLayoutMinimized() const override { return mMinimized; }
    void SetLayoutMinimized(bool minimized) override {
        mMinimized = minimized;
        mRect.bottom = mRect.top + (minimized ? EnsembleLayout::kMinimizedHeight : mFullHeight);
    }
    TPoint GetLayoutPlace() const override { return mPlace; }
    void SetLayoutPlace(const TPoint& place) override { mPlace = place; }

    TArea mRect;
    int32_t mFullHeight;
    bool mMinimized = false;
    TPoint mPlace = TPoint(-1, -1);
    int mRectSets = 0;
};

class EnsembleLayoutTest : public ::testing::Test {
protected:
    FakeBox& Make(int32_t width, int32_t height) {
        boxes.push_back(std::make_unique<FakeBox>(width, height));
        return *boxes.back();
    }
    // Puts the box at the place and runs a pass.
    FakeBox& Put(int32_t width, int32_t height, TPoint place) {
        FakeBox& box = Make(width, height);
        box.mPlace = place;
        layout.Insert(box, TPoint());
        layout.Pass(&top);
        return box;
    }

    EnsembleLayout layout;
    FakeBox top{300, 23, TPoint(4, 4)};
    std::vector<std::unique_ptr<FakeBox>> boxes;
};

TEST_F(EnsembleLayoutTest, WithoutBoxesTheTopBoxSpans300AndARequestNarrowsItTo100) {
    top.mRect = TArea(10, 50, 60, 73);
    layout.Pass(&top);
    EXPECT_EQ(top.mRect, TArea(4, 4, 304, 27));
    EXPECT_EQ(layout.GetContentSize(), TPoint(308, 31));
    EXPECT_EQ(layout.ConstrainTopBox(TArea(0, 0, 500, 23)), TArea(4, 4, 104, 27));
    // Without a top box the rows would start at 4; the content is the same.
    EnsembleLayout bare;
    bare.Pass(nullptr);
    EXPECT_EQ(bare.GetContentSize(), TPoint(308, 31));
}

TEST_F(EnsembleLayoutTest, RowsShareTheTallestHeightAndStackBelowTheTopBox) {
    FakeBox& a = Put(100, 60, TPoint(0, 0));
    FakeBox& b = Put(120, 90, TPoint(1, 0));
    FakeBox& c = Put(150, 40, TPoint(0, 1));
    // Row 0 below the top box (23 + 8), 90 tall; row 1 below it with the gap.
    EXPECT_EQ(a.mRect, TArea(4, 31, 104, 121));
    EXPECT_EQ(b.mRect, TArea(108, 31, 228, 121));
    // The narrower row's last box reaches the widest row's right edge + 4.
    EXPECT_EQ(c.mRect, TArea(4, 125, 228, 165));
    EXPECT_EQ(layout.GetWidest(), 224);
    EXPECT_EQ(top.mRect, TArea(4, 4, 228, 27));
    EXPECT_EQ(layout.GetContentSize(), TPoint(232, 169));
    EXPECT_EQ(layout.ConstrainTopBox(TArea(0, 0, 50, 23)), TArea(4, 4, 228, 27));
    // A second pass moves nothing.
    const int sets = a.mRectSets + b.mRectSets + c.mRectSets;
    layout.Pass(&top);
    EXPECT_EQ(a.mRectSets + b.mRectSets + c.mRectSets, sets);
}

TEST_F(EnsembleLayoutTest, ADropPointFindsItsRowAndColumn) {
    // Row 0: top 31, 90 tall, boxes 4..104 and 108..228 (centres 54 and 168); row 1: top 125, 40.
    Put(100, 60, TPoint(0, 0));
    Put(120, 90, TPoint(1, 0));
    Put(150, 40, TPoint(0, 1));
    struct Case {
        TPoint drop;
        TPoint place;
    };
    const Case cases[] = {
        {TPoint(0, 20), TPoint(EnsembleLayout::kNewRow, 0)},  // above the first row
        {TPoint(0, 31), TPoint(0, 0)},                        // the row's top
        {TPoint(54, 90), TPoint(1, 0)},                       // on the first centre: after it
        {TPoint(53, 90), TPoint(0, 0)},                       // just left of it
        {TPoint(500, 40), TPoint(2, 0)},                      // right of the last box
        {TPoint(10, 91), TPoint(EnsembleLayout::kNewRow, 1)}, // two thirds down: before the next row
        {TPoint(10, 124), TPoint(EnsembleLayout::kNewRow, 1)},
        {TPoint(10, 125), TPoint(0, 1)},
        {TPoint(10, 151), TPoint(0, 2)}, // below two thirds of the last row: a new row at the end
        {TPoint(10, 100000), TPoint(0, 2)},
        {TPoint(INT_MIN, INT_MAX), TPoint(0, 2)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(layout.FindPlace(c.drop), c.place) << c.drop.x << ", " << c.drop.y;
    }
}

TEST_F(EnsembleLayoutTest, ADroppedBoxJoinsARowOrStartsOneBeforeTheNext) {
    FakeBox& a = Put(100, 60, TPoint(0, 0));
    FakeBox& b = Put(100, 60, TPoint(0, 1));
    // Less than two thirds below row 0's top (31 + 40): joins row 0 before a.
    FakeBox& joins = Make(100, 30);
    layout.Insert(joins, TPoint(0, 31 + 39));
    layout.Pass(&top);
    EXPECT_EQ(joins.mPlace, TPoint(0, 0));
    EXPECT_EQ(a.mPlace, TPoint(1, 0));
    EXPECT_EQ(joins.mRect, TArea(4, 31, 104, 91));
    // Lower: a new row before row 1.
    FakeBox& starts = Make(100, 30);
    layout.Insert(starts, TPoint(0, 31 + 40));
    layout.Pass(&top);
    ASSERT_EQ(layout.GetRows().size(), 3u);
    EXPECT_EQ(starts.mPlace, TPoint(0, 1));
    EXPECT_EQ(b.mPlace, TPoint(0, 2));
    EXPECT_EQ(starts.mRect.top, 95);
    EXPECT_EQ(b.mRect.top, 95 + 30 + 4);
}

TEST_F(EnsembleLayoutTest, RemovingARowsOnlyBoxMovesTheFollowingRowsUp) {
    Put(100, 60, TPoint(0, 0));
    FakeBox& only = Put(100, 70, TPoint(0, 1));
    FakeBox& last = Put(100, 50, TPoint(0, 2));
    const int32_t before = last.mRect.top;
    layout.Remove(only);
    EXPECT_EQ(only.mPlace, TPoint(-1, -1));
    EXPECT_EQ(last.mPlace, TPoint(0, 1));
    layout.Pass(&top);
    EXPECT_EQ(last.mRect.top, before - (70 + 4));
    EXPECT_EQ(layout.GetRows().size(), 2u);
    EXPECT_FALSE(layout.Contains(only));
}

TEST_F(EnsembleLayoutTest, MinimizingOneBoxOfATwoBoxRowMinimizesTheOther) {
    FakeBox& a = Put(100, 60, TPoint(0, 0));
    FakeBox& b = Put(100, 80, TPoint(1, 0));
    FakeBox& alone = Put(100, 50, TPoint(0, 1));
    a.SetLayoutMinimized(true);
    EXPECT_TRUE(layout.Pass(&top));
    EXPECT_TRUE(b.mMinimized);
    EXPECT_EQ(a.mRect, TArea(4, 31, 104, 54));
    EXPECT_EQ(b.mRect, TArea(108, 31, 208, 54));
    EXPECT_EQ(alone.mRect.top, 58);
    // Restoring one restores the row.
    b.SetLayoutMinimized(false);
    EXPECT_TRUE(layout.Pass(&top));
    EXPECT_FALSE(a.mMinimized);
    layout.Pass(&top);
    EXPECT_EQ(a.mRect.bottom, 31 + 80);
    EXPECT_EQ(b.mRect.bottom, 31 + 80);
    // A box alone in its row is minimized by itself; nothing else follows.
    alone.SetLayoutMinimized(true);
    EXPECT_FALSE(layout.Pass(&top));
    EXPECT_EQ(alone.mRect.Height(), 23);
}

TEST_F(EnsembleLayoutTest, AStoredRowBeyondTheRowsStartsOneRowAtTheEnd) {
    Put(100, 60, TPoint(0, 0));
    struct Case {
        TPoint stored;
        TPoint placed;
    };
    const Case cases[] = {
        {TPoint(0, 1000000), TPoint(0, 1)},
        {TPoint(5, INT_MAX), TPoint(0, 2)},
        {TPoint(EnsembleLayout::kNewRow, INT_MAX), TPoint(0, 3)},
        {TPoint(3, -7), TPoint(1, 0)}, // a negative row is the first
        {TPoint(INT_MIN, 0), TPoint(0, 0)},
    };
    for (const Case& c : cases) {
        FakeBox& box = Make(100, 40);
        box.mPlace = c.stored;
        layout.Insert(box, TPoint());
        EXPECT_EQ(box.mPlace, c.placed) << c.stored.x << ", " << c.stored.y;
    }
    EXPECT_EQ(layout.GetRows().size(), 4u);
}

TEST_F(EnsembleLayoutTest, AStoredArrangementIsRebuiltWhateverTheOrderAndGapsOfItsPlaces) {
    FakeBox& c = Make(100, 40);
    c.mPlace = TPoint(0, 7);
    FakeBox& b = Make(100, 40);
    b.mPlace = TPoint(1, 3);
    FakeBox& a = Make(100, 40);
    a.mPlace = TPoint(0, 3);
    // Without a place: it finds one at its own top-left, here below everything.
    FakeBox& loose = Make(100, 40);
    loose.mRect = TArea(0, 1000, 100, 1040);
    layout.InsertAll({&c, &loose, &b, &a}, &top);
    EXPECT_EQ(a.mPlace, TPoint(0, 0));
    EXPECT_EQ(b.mPlace, TPoint(1, 0));
    EXPECT_EQ(c.mPlace, TPoint(0, 1));
    EXPECT_EQ(loose.mPlace, TPoint(0, 2));
    EXPECT_EQ(loose.mRect.top, 31 + 44 + 44);
}

} // namespace
