// The drawing caches of a waveform record: sized with the views' wave area (a column picture and a
// column record per pixel column of any width, nothing for an area without pixels), the shared
// picture kept while a view uses it, the scroll-bar pictures, the visible-range flags and the two
// invalidations.
#include "ModTestSupport_test.h"
#include "ModuleTypeId.h"
#include "ViewParams.h"
#include "WaveDisplayCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace modtest;

namespace {

// Records keep a plain pointer to their module, so the fixture owns the modules until the test
// body has ended. They are declared after the tree and therefore go before it.
class WaveformCaches : public ::testing::Test {
protected:
    TSModul* Module() {
        modules.push_back(MakeLoose(&tree.ensemble, tree.top.get(), MT_Sampler));
        return modules.back().get();
    }

    Tree tree;
    std::vector<std::unique_ptr<TSModul>> modules;
};

TEST_F(WaveformCaches, TheDisplaySizeGivesEveryPixelColumnItsPictureAndRecord) {
    // The sizes cover a usual area, a very wide one, one of two rows, and areas whose width or
    // height is zero or negative.
    const struct Case {
        int32_t width;
        int32_t height;
    } cases[] = {{400, 101}, {3000, 20}, {2049, 2}, {0, 50}, {50, 0}, {-4, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        TWaveformViewParams record(Module());
        // The area starts at 10, 20 to show that only its width and height count, not its
        // position.
        record.SetDisplaySize(TArea(10, 20, 10 + c.width, 20 + c.height));
        const TWaveDisplayCache& cache = record.GetDisplayCache();
        // The expected values repeat the limit in SetDisplaySize: a width of -4 behaves as 0.
        const int32_t w = std::max(c.width, 0);
        const int32_t h = std::max(c.height, 0);
        // A fatal check is needed here, since the loops below index by w.
        ASSERT_EQ(cache.columnPictures.size(), static_cast<size_t>(w));
        for (const auto& picture : cache.columnPictures) {
            ASSERT_EQ(picture->getWidth(), 1);
            ASSERT_EQ(picture->getHeight(), h);
        }
        ASSERT_EQ(cache.columns.Width(), w);
        EXPECT_EQ(cache.columns.Rows(), h);
        // With no rows the top is -1, which follows from the same formula and is no special case.
        EXPECT_EQ(cache.columns.Top(), static_cast<float>(h - 1));
        for (int32_t i = 0; i < w; ++i) {
            // Both ends rest on the middle row: 50 for 101 rows, 1 for 2 rows, 0 for none.
            ASSERT_EQ(cache.columns[i].lower, h / 2);
            ASSERT_EQ(cache.columns[i].upper, h / 2);
            ASSERT_EQ(cache.columns[i].clip, 1);
        }
        EXPECT_EQ(cache.xGrid.Size(), w);
        EXPECT_EQ(cache.valueGrid.Size(), h);
        EXPECT_TRUE(cache.xGrid.IsChanged());
        // A band follows the area in one direction only; its other side is a part size and is not
        // checked here.
        EXPECT_EQ(cache.bands[0].getWidth(), w);
        EXPECT_EQ(cache.bands[1].getHeight(), h);
        EXPECT_EQ(record.GetXZoom().GetSize(), w);
        EXPECT_EQ(record.GetValueZoom().GetSize(), std::max(h - 1, 0));
        // Only an axis with pixels maps.
        EXPECT_EQ(record.GetXZoom().MapsPixels(), w > 0);
        // Two rows leave one step, which is enough to map; an area without rows leaves none.
        EXPECT_EQ(record.GetValueZoom().MapsPixels(), h > 1);
    }
}

TEST_F(WaveformCaches, TheSharedPictureLastsWhileAViewUsesIt) {
    TWaveformViewParams record(Module());
    TWaveDisplayCache& cache = record.GetDisplayCache();
    // Two users stand for two views showing the same record.
    record.AddPictureUser();
    record.AddPictureUser();
    ASSERT_TRUE(cache.sharedPicture.create(30, 20));
    // The first release leaves one user and the picture 30 wide, the second empties it, and the
    // third comes with no user left and must keep the count at 0.
    const struct Step {
        int32_t users;
        int32_t width;
    } steps[] = {{1, 30}, {0, 0}, {0, 0}};
    for (const Step& s : steps) {
        record.ReleaseSharedPicture();
        EXPECT_EQ(cache.pictureUsers, s.users);
        EXPECT_EQ(cache.sharedPicture.getWidth(), s.width);
    }
}

TEST_F(WaveformCaches, ScrollBarPicturesTakeTheBarsLengthAndThePartSizes) {
    TWaveformViewParams record(Module());
    *record.GetColourCell(2) = 0xff102030u;
    // The reference is taken before the resize and still shows the new pictures, because they are
    // members of the cache and are created in place.
    const TWaveDisplayCache& cache = record.GetDisplayCache();
    record.ResizeScrollPictures(120, 80);
    EXPECT_EQ(cache.hScrollPicture.getWidth(), 120);
    EXPECT_EQ(cache.hScrollPicture.getHeight(), record.GetPartSize(2));
    EXPECT_EQ(cache.vScrollPicture.getWidth(), record.GetPartSize(3));
    EXPECT_EQ(cache.vScrollPicture.getHeight(), 80);
    // A pixel in the last column, and below one in the last row, shows that the background fill
    // reaches the far end of each bar.
    EXPECT_EQ(cache.hScrollPicture.getPixel(119, 10), 0xff102030u);
    EXPECT_EQ(cache.vScrollPicture.getPixel(10, 79), 0xff102030u);
    // Lengths of zero or less give an empty bar and must not fail.
    record.ResizeScrollPictures(-5, 0);
    EXPECT_EQ(cache.hScrollPicture.getWidth(), 0);
    EXPECT_EQ(cache.vScrollPicture.getHeight(), 0);
}

TEST_F(WaveformCaches, RangeFlagsAndInvalidations) {
    TWaveformViewParams record(Module());
    for (int32_t i : {0, 1, 2, 3}) {
        // A new record reports all four ranges as changed, so the first look at each flag finds it
        // raised.
        EXPECT_EQ(record.GetRangeChanged(i), 1) << i;
        record.SetRangeChanged(i, 0);
        EXPECT_EQ(record.GetRangeChanged(i), 0) << i;
    }
    // Indices next to both ends of the four flags are ignored on writing and read as 0.
    record.SetRangeChanged(4, 1);
    record.SetRangeChanged(-1, 1);
    EXPECT_EQ(record.GetRangeChanged(4), 0);
    EXPECT_EQ(record.GetRangeChanged(-1), 0);

    TWaveDisplayCache& cache = record.GetDisplayCache();
    // Both calls count as an invalidation; the grids flag tells which of them also marks the
    // grids.
    const struct Case {
        const char* name;
        void (TWaveformViewParams::*invalidate)();
        bool grids;
    } cases[] = {{"views", &TWaveformViewParams::InvalidateViews, true},
                 {"rulers", &TWaveformViewParams::InvalidateRulers, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All the flags are lowered first, so that one found raised afterwards can only come from
        // the call under test.
        cache.xGrid.SetChanged(false);
        cache.valueGrid.SetChanged(false);
        record.GetXGrid().SetChanged(0);
        const uint32_t before = cache.invalidations;
        (record.*c.invalidate)();
        EXPECT_EQ(cache.invalidations, before + 1);
        EXPECT_EQ(cache.xGrid.IsChanged(), c.grids);
        EXPECT_EQ(cache.valueGrid.IsChanged(), c.grids);
        // The grid settings of the record carry their own changed flag beside those of the cache's
        // tables.
        EXPECT_EQ(record.GetXGrid().IsChanged() != 0, c.grids);
    }
}

} // namespace
