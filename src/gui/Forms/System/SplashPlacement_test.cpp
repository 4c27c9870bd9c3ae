/*
 * Checks the splash position for work areas larger and smaller than the form.
 */
#include "SplashPlacement.h"

#include <gtest/gtest.h>

namespace {

using tessorn::gui::SplashPosition;

TEST(SplashPlacement, CentresTheFormInTheWorkAreasExtent) {
    struct Case {
        std::int32_t left, top, right, bottom, x, y;
    };
    // With a form of 468 by 326, an area of 400 by 300 gives -68 / 2 = -34 and -26 / 2 = -13, so
    // the form overhangs evenly.
    const Case cases[] = {
        {0, 0, 1024, 738, 278, 206},
        {0, 0, 1280, 1024, 406, 349},
        {0, 0, 469, 327, 0, 0}, // rounded toward zero
        {0, 0, 400, 300, -34, -13},
    };
    for (const Case& c : cases) {
        const auto p = SplashPosition(c.left, c.top, c.right, c.bottom, tessorn::gui::kSplashFormWidth,
                                      tessorn::gui::kSplashFormHeight);
        EXPECT_EQ(p.x, c.x) << c.right << "x" << c.bottom;
        EXPECT_EQ(p.y, c.y) << c.right << "x" << c.bottom;
    }
}

} // namespace
