// The program's knob and fader pictures read through the installed resource reader: their sizes as
// the knob and fader layout needs them, the knob's pointer turning through its frames, tinted
// knobs shared by the panels, and the picture list on the form library's list control.
#include "ResourcePictures.h"

#include "ListControl_KGL.h"
#include "PanelPicture.h"
#include "ResourceStream_KGL.h"
#include "SharedBmp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace panelpicture;

class ResourcePictures : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* folder = std::getenv("TESSORN_KGL_RESOURCES")) QX::KGL::SetResourceFolder(folder);
        previous = TBmpManager::SetResourceReader(nullptr);
        InstallResourcePictureReader();
    }
    void TearDown() override {
        TBmpManager::Clear();
        TBmpManager::SetResourceReader(previous);
    }

    TBmpManager::ResourceReader previous = nullptr;
};

// Where the weight of a channel lies in one frame of a knob, within a radius of the frame's centre:
// its centre, relative to the frame's.
struct Weight {
    double x = 0, y = 0, total = 0;
};
Weight ChannelWeight(const IBmp& strip, int32_t frame, int shift, double radius) {
    const int32_t side = strip.GetWidth();
    Weight w;
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) {
            if (std::hypot(x + 0.5 - side / 2.0, y + 0.5 - side / 2.0) > radius) continue;
            const uint32_t pixel = strip.getPixel(x, frame * side + y);
            const double value = ((pixel >> shift) & 0xff) * ((pixel >> 24) / 255.0);
            w.x += value * (x + 0.5 - side / 2.0);
            w.y += value * (y + 0.5 - side / 2.0);
            w.total += value;
        }
    if (w.total > 0) {
        w.x /= w.total;
        w.y /= w.total;
    }
    return w;
}

TEST_F(ResourcePictures, FaderThumbsHaveTheThicknessAndBreadthOfTheirLayout) {
    // Per size: the thumb's thickness along the travel, and the room across it (the vertical
    // graphic's width, the horizontal graphic's height below the scale).
    struct Size {
        int32_t thickness, verticalRoom, horizontalBreadth;
    };
    const Size sizes[3] = {{13, 21, 18}, {11, 17, 15}, {9, 15, 13}};
    for (int size = 0; size < 3; ++size) {
        SCOPED_TRACE(size);
        IBmp vertical, horizontal;
        ASSERT_TRUE(vertical.LoadResource(kVerticalThumb[size]));
        ASSERT_TRUE(horizontal.LoadResource(kHorizontalThumb[size]));
        EXPECT_EQ(vertical.GetHeight(), sizes[size].thickness);
        EXPECT_LE(vertical.GetWidth(), sizes[size].verticalRoom);
        EXPECT_GT(vertical.GetWidth(), sizes[size].thickness);
        EXPECT_EQ(horizontal.GetWidth(), sizes[size].thickness);
        EXPECT_EQ(horizontal.GetHeight(), sizes[size].horizontalBreadth);
        EXPECT_EQ(vertical.getPixel(vertical.GetWidth() / 2, vertical.GetHeight() / 2) >> 24, 0xffu);
    }
}

TEST_F(ResourcePictures, KnobsHave128SquareFramesWhosePointerTurnsClockwise) {
    int32_t before = 1 << 20;
    for (int size = 0; size < 3; ++size) {
        SCOPED_TRACE(size);
        IBmp knob;
        ASSERT_TRUE(knob.LoadResource(kKnob[size]));
        const int32_t side = knob.GetWidth();
        EXPECT_LT(side, before) << "big, medium, small";
        before = side;
        ASSERT_EQ(knob.GetHeight(), side * kKnobFrames);
        EXPECT_TRUE(knob.isTransparent());
        for (int32_t frame : {0, 127}) {
            EXPECT_EQ(knob.getPixel(0, frame * side) >> 24, 0u) << "corners are clear";
            EXPECT_EQ(knob.getPixel(side / 2, frame * side + side / 2) >> 24, 0xffu) << "the body is opaque";
        }
        // The indicator colour (blue) of the pointer on the body: at the lower left at the least
        // value, at the top in the middle, at the lower right at the most.
        const double body = side * 0.33;
        const Weight least = ChannelWeight(knob, 0, 0, body);
        const Weight middle = ChannelWeight(knob, 64, 0, body);
        const Weight most = ChannelWeight(knob, 127, 0, body);
        EXPECT_LT(least.x, -side * 0.1);
        EXPECT_GT(least.y, side * 0.1);
        EXPECT_NEAR(middle.x, 0, side * 0.05);
        EXPECT_LT(middle.y, -side * 0.1);
        EXPECT_GT(most.x, side * 0.1);
        EXPECT_GT(most.y, side * 0.1);
        // The value ring around it grows with the value.
        EXPECT_GT(ChannelWeight(knob, 127, 0, side).total, 2 * ChannelWeight(knob, 0, 0, side).total);
        // The panel colour (green) shades the body: lighter at the top than at the bottom.
        double top = 0, bottom = 0;
        for (int32_t x = side / 3; x < side - side / 3; ++x) {
            top += (knob.getPixel(x, side / 3) >> 8) & 0xff;
            bottom += (knob.getPixel(x, side - side / 3) >> 8) & 0xff;
        }
        EXPECT_GT(top, bottom);
    }
}

TEST_F(ResourcePictures, PanelsShareAKnobTintedInTheirColours) {
    int panelA = 0, panelB = 0;
    const uint32_t back = 0xffb4b0a8u, indicator = 0xffdc5a1eu;
    IBmp* knob = TBmpManager::GetTintedPicture(kKnob[0], &panelA, back, indicator);
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(TBmpManager::GetTintedPicture(kKnob[0], &panelB, back, indicator), knob);
    IBmp plain;
    ASSERT_TRUE(plain.LoadResource(kKnob[0]));
    ASSERT_EQ(knob->GetHeight(), plain.GetHeight());
    // Each pixel as the two-colour tint makes it from the resource's.
    const int32_t side = plain.GetWidth();
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) {
            const uint32_t p = plain.getPixel(x, 127 * side + y);
            if ((p >> 24) == 0) continue;
            const uint32_t red = (p >> 16) & 0xff, green = (p >> 8) & 0xff, blue = p & 0xff;
            uint32_t expected = p & 0xff000000u;
            for (int shift = 0; shift <= 16; shift += 8) {
                const uint32_t c =
                    red + (green * ((back >> shift) & 0xff) + blue * ((indicator >> shift) & 0xff)) / 255;
                expected |= std::min<uint32_t>(c, 255) << shift;
            }
            ASSERT_EQ(knob->getPixel(x, 127 * side + y), expected) << x << "," << y;
        }
    TBmpManager::ReleaseTintedPictures(&panelA);
    TBmpManager::ReleaseTintedPictures(&panelB);
    EXPECT_TRUE(TBmpManager::TintedRecords().empty());

    // Pictures the program lacks: none, and nothing registered.
    EXPECT_EQ(TBmpManager::GetTintedPicture(7999, &panelA, back, indicator), nullptr);
    EXPECT_EQ(TBmpManager::GetTintedPicture(173, &panelA, back, indicator), nullptr);
    EXPECT_TRUE(TBmpManager::TintedRecords().empty());
}

TEST_F(ResourcePictures, ThePictureListOfTheFormLibraryShowsTheRecords) {
    std::vector<std::string> paths;
    for (const char* name : {"list-one.tga", "list-two.tga"}) {
        IBmp picture;
        ASSERT_TRUE(picture.create(1, 1));
        const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
        QX::GP::MemoryStorage storage;
        ASSERT_TRUE(storage.create(QX::GP::kModeReadWrite, 64, 64));
        QX::GP::Stream stream(&storage);
        picture.writeTGA(stream);
        std::ofstream(path, std::ios::binary)
            .write(static_cast<const char*>(storage.getBlock()), storage.getPosition());
        paths.push_back(path.string());
    }
    IBmp* one = TBmpManager::LoadPicture(paths[0].c_str(), true);
    IBmp* two = TBmpManager::LoadPicture(paths[1].c_str(), true);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);

    QX::KGL::ListControl list;
    TBmpManager::FillPictureList(list, two);
    ASSERT_EQ(list.getRowCount(), 2);
    EXPECT_EQ(list.getRow(0)->texts[0], "list-one");
    EXPECT_EQ(list.getRow(1)->texts[0], "list-two");
    EXPECT_EQ(list.getSelectedRow(), 1);
    EXPECT_EQ(TBmpManager::GetSelectedPicture(list), two);
    list.selectRow(1, false, false, false);
    list.selectRow(0, true, false, false);
    EXPECT_EQ(TBmpManager::GetSelectedPicture(list), one);
    list.clearSelection(false);
    EXPECT_EQ(TBmpManager::GetSelectedPicture(list), nullptr);
}

} // namespace
