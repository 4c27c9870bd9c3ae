// Drawing on pictures: the fill and copy rules in both routine sets, lines, clip and origin, frames,
// bordered pictures and tint; and random pixels written for the numpy model of the blend rules.
#include "Picture_UIA.h"

#include "System/SystemInfo_GP.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using QX::UIA::Picture;
using Rect = Picture::Rect;

// No feature bits at all, so chooseRoutines has only the plain code to pick.
constexpr uint32_t kPlain = 0;
constexpr uint32_t kSSE2 = QX::GP::SystemInfo::kSSE2;

// The routines are chosen before create and fill, so those calls already run under the requested
// set. The tests count on fill storing the word as it is, alpha included, since they use it to lay
// down translucent sources and backgrounds whose alpha is 0. The check is an EXPECT because a
// gtest ASSERT returns void and cannot stand in a function with a result.
Picture Filled(int width, int height, uint32_t colour, uint32_t features = kSSE2) {
    Picture picture;
    picture.chooseRoutines(features);
    EXPECT_TRUE(picture.create(width, height));
    picture.fill(colour);
    return picture;
}

TEST(PictureDraw, FillAndCopyRulesGiveThePartsNumbersInBothRoutineSets) {
    struct Case {
        const char* what;
        bool copy;
        uint32_t colour; // fill colour, or the source pixel of a transparent picture
        uint32_t before, after;
    };
    // The expected numbers fit weighted sums shifted right by 8. Fill with alpha 128 gives red
    // (255 x 128 + 255 x 128) >> 8 = 255 and green 255 x 128 >> 8 = 127, or 7F. Copy weighs the
    // old pixel by 127, so red is (255 x 128 + 255 x 127) >> 8 = 254, or FE, and green 126, or 7E.
    // Blended pixels end with alpha byte 0, while alpha 0 and 255 keep a whole word, old or new.
    const Case cases[] = {
        {"fill red alpha 128 over white: weights 128 and 128", false, 0x80FF0000u, 0xFFFFFFFFu, 0x00FF7F7Fu},
        {"copy red alpha 128 over white: weights 128 and 127", true, 0x80FF0000u, 0xFFFFFFFFu, 0x00FE7E7Eu},
        {"fill alpha 255 stores the colour", false, 0xFF123456u, 0x00ABCDEFu, 0xFF123456u},
        {"copy alpha 255 stores the pixel", true, 0xFF123456u, 0x00ABCDEFu, 0xFF123456u},
        {"fill alpha 0 leaves the pixel", false, 0x00123456u, 0x80ABCDEFu, 0x80ABCDEFu},
        {"copy alpha 0 leaves the pixel", true, 0x00123456u, 0x80ABCDEFu, 0x80ABCDEFu},
        {"fill alpha 1 over black", false, 0x01FFFFFFu, 0xFF000000u, 0x00000000u},
        {"copy alpha 254 over black", true, 0xFEFFFFFFu, 0xFF000000u, 0x00FDFDFDu},
    };
    for (uint32_t features : {kPlain, kSSE2}) {
        for (const Case& c : cases) {
            // 45 pixels: vector blocks, a streaming run and a tail.
            for (int width : {1, 45}) {
                SCOPED_TRACE(std::string(c.what) + (features ? " SSE2 " : " plain ") + std::to_string(width));
                // The run starts at x = 1 and leaves one spare pixel at each end. Both must still
                // hold the old colour afterwards, which catches a routine that writes before or
                // past its run.
                Picture picture = Filled(width + 2, 1, c.before, features);
                if (c.copy) {
                    // Only the destination varies its feature set; the source is built with the
                    // default one. It needs the transparent flag for its alpha to count in the
                    // copy.
                    Picture source = Filled(width, 1, c.colour);
                    source.setTransparent(true);
                    picture.copyArea(1, 0, width, 1, source, 0, 0);
                } else {
                    picture.fillArea(1, 0, width, 1, c.colour);
                }
                EXPECT_EQ(picture.getPixel(0, 0), c.before);
                for (int x = 1; x <= width; ++x)
                    ASSERT_EQ(picture.getPixel(x, 0), c.after) << x;
                EXPECT_EQ(picture.getPixel(width + 1, 0), c.before);
            }
        }
    }
}

// Compares the whole 32-bit word, so a pixel whose alpha alone changed counts as drawn. A set
// holds each point once, so it shows where something was drawn but not how often.
std::set<std::pair<int, int>> Lit(const Picture& picture, uint32_t background) {
    std::set<std::pair<int, int>> points;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            if (picture.getPixel(x, y) != background) points.insert({x, y});
    return points;
}

TEST(PictureDraw, LinesPlotBothEndsWithTheOtherCoordinateTruncated) {
    using Points = std::set<std::pair<int, int>>;
    struct Case {
        const char* what;
        int x0, y0, x1, y1;
        Points points;
    };
    // The longer axis moves by whole pixels and the other coordinate is cut to an integer. For
    // (0,0)-(4,2), y runs 0, 0.5, 1, 1.5, 2 and gives rows 0, 0, 1, 1, 2. The steep line swaps the
    // roles: x runs 1, 1.33, 1.67, 2 and gives 1, 1, 1, 2. In the 1/10 slope a step of 0.1 has no
    // exact binary form, so a running sum that ends just below 1 would put the last point in row
    // 0.
    const Case cases[] = {
        {"(0,0)-(4,2): y grows by 0.5", 0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {"the same line backwards", 4, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {"steep", 1, 0, 2, 3, {{1, 0}, {1, 1}, {1, 2}, {2, 3}}},
        {"one point", 3, 3, 3, 3, {{3, 3}}},
        {"slope 1/10 reaches its end point",
         0,
         0,
         10,
         1,
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 1}}},
        {"outside the picture: only the inside is drawn", -2, 1, 1, 1, {{0, 1}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picture picture = Filled(12, 5, 0xFF000000u);
        picture.drawLine(c.x0, c.y0, c.x1, c.y1, 0xFFFFFFFFu);
        EXPECT_EQ(Lit(picture, 0xFF000000u), c.points);
    }
    // A translucent line blends each point once, and the clip rectangle bounds it.
    Picture picture = Filled(12, 5, 0xFFFFFFFFu);
    // The right edge is exclusive: x = 3 is already outside, which drops (3,1) and (4,2) from the
    // line.
    picture.setClipRect({0, 0, 3, 5});
    picture.drawLine(0, 0, 4, 2, 0x80FF0000u);
    EXPECT_EQ(Lit(picture, 0xFFFFFFFFu), (Points{{0, 0}, {1, 0}, {2, 1}}));
    // The set of points cannot show a point plotted twice, but the colour can: a second blend
    // would take green from 7F down to 3F.
    EXPECT_EQ(picture.getPixel(0, 0), 0x00FF7F7Fu);
}

TEST(PictureDraw, ClipRectangleFollowsTheOriginAndCutsWhatIsDrawn) {
    Picture picture = Filled(20, 20, 0xFF000000u);
    picture.setOrigin(10, 10);
    // The rectangle is given relative to the origin, and its negative left and top are cut to 0.
    // What remains is 0..5 from the origin, which is pixels 10..15 of the picture.
    picture.setClipRect({-5, -5, 5, 5});
    EXPECT_EQ(picture.getClipRect(), (Rect{0, 0, 5, 5}));
    // Covers -5..15 from the origin, more than the clip on every side, so the clip alone decides
    // which pixels change.
    picture.fillArea(-5, -5, 20, 20, 0xFFFFFFFFu);
    std::set<std::pair<int, int>> expected;
    for (int y = 10; y < 15; ++y)
        for (int x = 10; x < 15; ++x)
            expected.insert({x, y});
    EXPECT_EQ(Lit(picture, 0xFF000000u), expected);

    // Moving the origin keeps the clip on the same pixels (then limited to the picture's area).
    picture.setOrigin(8, 9);
    // The same pixels 10..15 seen from the new origin: 10 - 8 = 2 across and 10 - 9 = 1 down.
    EXPECT_EQ(picture.getClipRect(), (Rect{2, 1, 7, 6}));
    picture.resetOrigin();
    EXPECT_EQ(picture.getClipRect(), (Rect{10, 10, 15, 15}));
    picture.resetClip();
    EXPECT_FALSE(picture.isClipping());
    EXPECT_EQ(picture.getClipRect(), (Rect{0, 0, 20, 20}));

    struct Case {
        Rect in, out;
        bool inside;
        int cutX, cutY;
    };
    // The origin is back at 0 here, so the cases below read directly as picture pixels. cutX and
    // cutY tell how far the left and top edges lay outside the clip, as negative numbers; a cut at
    // the right or bottom is not reported. In the reversed case 12..2 is treated as 2..12, cut to
    // 2..10 and handed back as 10..2, with cutX 0 because 2 was inside.
    picture.setClipRect({0, 0, 10, 10});
    const Case cases[] = {
        {{-4, -3, 5, 5}, {0, 0, 5, 5}, true, -4, -3},
        {{12, -3, 2, 5}, {10, 0, 2, 5}, true, 0, -3}, // reversed: normalised, cut, restored
        {{11, 11, 15, 15}, {0, 0, 0, 0}, false, 0, 0},
    };
    for (const Case& c : cases) {
        Rect r = c.in;
        // Start values that no case expects, so a clipRect that leaves them unwritten fails, even
        // when it returns false.
        int cutX = 99, cutY = 99;
        EXPECT_EQ(picture.clipRect(r, cutX, cutY), c.inside);
        EXPECT_EQ(r, c.out);
        EXPECT_EQ(cutX, c.cutX);
        EXPECT_EQ(cutY, c.cutY);
    }
    // A copy cut at the left and top takes the source from as far in.
    Picture source = Filled(4, 4, 0);
    // Each source pixel carries its own index, y x 4 + x, so the colour found in the destination
    // tells which source pixel landed there.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            source.setPixel(x, y, 0xFF000000u | static_cast<uint32_t>(y * 4 + x));
    picture.copyArea(-1, -2, 4, 4, source, 0, 0);
    // One column and two rows fall outside, so destination (0,0) shows source (1,2): 2 x 4 + 1 =
    // 9. Destination (2,1) shows source (3,3), which is 15, or 0F.
    EXPECT_EQ(picture.getPixel(0, 0), 0xFF000009u);
    EXPECT_EQ(picture.getPixel(2, 1), 0xFF00000Fu);
}

// A source of opaque pixels, each naming its position: 0xFF00XXYY.
Picture Numbered(int width, int height) {
    // Both coordinates must stay below 256, as each has one byte of the colour. Alpha 255 keeps
    // the words unchanged when they are copied.
    Picture picture = Filled(width, height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, 0xFF000000u | static_cast<uint32_t>(x << 8 | y));
    return picture;
}

// Must use the same packing as Numbered, because the tests compare its result with pixels copied
// from there.
uint32_t At(int x, int y) {
    return 0xFF000000u | static_cast<uint32_t>(x << 8 | y);
}

TEST(PictureDraw, FramesAreChosenByIndexClampedToTheCount) {
    Picture source = Numbered(2, 6);
    source.setFrameCount(3); // stacked frames of 2 x 2
    EXPECT_EQ(source.getFrameHeight(), 2);
    // Pairs of frame index and the source row it starts at. Index 7 is past the last frame, 2, so
    // it draws that one, from row 2 x 2 = 4.
    for (auto [frame, firstRow] : {std::pair{0, 0}, {1, 2}, {7, 4}}) {
        Picture picture = Filled(3, 3, 0xFF777777u);
        picture.drawFrame(1, 1, source, frame, nullptr);
        EXPECT_EQ(picture.getPixel(1, 1), At(0, firstRow)) << frame;
        EXPECT_EQ(picture.getPixel(2, 2), At(1, firstRow + 1)) << frame;
        EXPECT_EQ(picture.getPixel(0, 0), 0xFF777777u);
    }
    source.setFramesSideBySide(true);
    source.setFrameCount(2); // frames of 1 x 6
    Picture picture = Filled(2, 6, 0xFF777777u);
    picture.drawFrame(0, 0, source, 1, nullptr);
    // Frame 1 is source column 1 alone and lands in destination column 0. Column 1 stays grey,
    // which shows that the frame's width was taken as 1 and not 2.
    EXPECT_EQ(picture.getPixel(0, 5), At(1, 5));
    EXPECT_EQ(picture.getPixel(1, 0), 0xFF777777u);
}

TEST(PictureDraw, BorderedPictureDrawsCornersOnceAndTilesTheMiddle) {
    // 6 x 5 source: left 2, right 2, top 1, bottom 1; the middle is 2 x 3.
    Picture source = Numbered(6, 5);
    source.setLeftRightBorders(true);
    source.setTopBottomBorders(true);
    source.setLeftBorder(2);
    source.setRightBorder(2);
    source.setTopBorder(1);
    source.setBottomBorder(1);
    // The source column and row each destination column and row shows, in (0, 0, 9, 7).
    const int columns[9] = {0, 1, 2, 3, 2, 3, 2, 4, 5};
    const int rows[7] = {0, 1, 2, 3, 1, 2, 4};
    Picture picture = Filled(11, 8, 0xFF777777u);
    picture.drawPicture({1, 0, 10, 7}, source, 0, nullptr);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 11; ++x) {
            // The right and bottom of the drawn rectangle are exclusive, so column 10 and row 7
            // must keep the grey, like column 0.
            const bool inside = x >= 1 && x < 10 && y < 7;
            ASSERT_EQ(picture.getPixel(x, y), inside ? At(columns[x - 1], rows[y]) : 0xFF777777u)
                << x << "," << y;
        }
    // The picture had no clip before the call. One left behind by the tiling would cut whatever is
    // drawn next.
    EXPECT_FALSE(picture.isClipping());

    // Narrower than left + right: the left pieces, no middle, the right pieces right after them,
    // cut at the destination's right edge.
    source.setTopBottomBorders(false);
    Picture narrow = Filled(8, 5, 0xFF777777u);
    // Only 3 columns for borders that need 4: source columns 0 and 1 come first, then 4, and
    // column 5 no longer fits.
    narrow.drawPicture({1, 0, 4, 5}, source, 0, nullptr);
    for (int y = 0; y < 5; ++y) {
        EXPECT_EQ(narrow.getPixel(0, y), 0xFF777777u);
        EXPECT_EQ(narrow.getPixel(1, y), At(0, y));
        EXPECT_EQ(narrow.getPixel(2, y), At(1, y));
        EXPECT_EQ(narrow.getPixel(3, y), At(4, y));
        EXPECT_EQ(narrow.getPixel(4, y), 0xFF777777u);
    }

    // A destination of the source's whole size: the frame is copied once before the tiling draws
    // the same area again, so a translucent pixel blends twice.
    Picture glass = Filled(6, 5, 0xFF0000FFu);
    glass.setTransparent(true);
    glass.setLeftRightBorders(true);
    glass.setLeftBorder(1);
    glass.setRightBorder(1);
    glass.setPixel(2, 2, 0x80FF0000u);
    Picture white = Filled(6, 5, 0xFFFFFFFFu);
    white.drawPicture({0, 0, 6, 5}, glass, 0, nullptr);
    // In the second blend red is (255 x 128 + 254 x 127) >> 8 = 253, or FD, and green 126 x 127 >>
    // 8 = 62, or 3E.
    EXPECT_EQ(white.getPixel(2, 2), 0x00FD3E3Eu); // white -> FE7E7E -> FD3E3E
    EXPECT_EQ(white.getPixel(0, 0), 0xFF0000FFu);
}

TEST(PictureDraw, TintMixesTheTwoColoursByGreenAndBlueOverRed) {
    Picture picture = Filled(2, 1, 0);
    // Red 16 is the base added to every channel, green 255 weighs the second colour and blue 128
    // the first. That makes red 16 + 26 = 42, green 16 + 43 = 59 and blue 16 + 60 = 76, or
    // 7F2A3B4C with the alpha kept.
    picture.setPixel(0, 0, 0x7F10FF80u);
    picture.setPixel(1, 0, 0x00FFFFFFu);
    picture.setTransparent(true);
    picture.tint(0xFF204060u, 0xFF0A0B0Cu);
    // red 16 + (255 x B_c + 128 x A_c) / 255, per channel, capped at 255; alpha kept.
    const uint32_t r = 16 + (255 * 0x0A + 128 * 0x20) / 255, g = 16 + (255 * 0x0B + 128 * 0x40) / 255,
                   b = 16 + (255 * 0x0C + 128 * 0x60) / 255;
    EXPECT_EQ(picture.getPixel(0, 0), 0x7F000000u | r << 16 | g << 8 | b);
    EXPECT_EQ(picture.getPixel(1, 0), 0x00FFFFFFu); // alpha 0 of a transparent picture: skipped
    // With the flag off, alpha 0 no longer exempts a pixel. Each channel comes to 255 + 255 = 510
    // and must stop at 255, not carry into its neighbour.
    picture.setTransparent(false);
    picture.tint(0xFFFFFFFFu, 0);
    EXPECT_EQ(picture.getPixel(1, 0), 0x00FFFFFFu); // capped at 255
}

// Splits each word by shifts, low byte first, so the file is little-endian whatever machine writes
// it.
void WriteWords(std::ofstream& out, const uint32_t* words, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const uint8_t b[4] = {static_cast<uint8_t>(words[i]), static_cast<uint8_t>(words[i] >> 8),
                              static_cast<uint8_t>(words[i] >> 16), static_cast<uint8_t>(words[i] >> 24)};
        out.write(reinterpret_cast<const char*>(b), 4);
    }
}

// Random pixels through both routine sets; the two must agree, and with TESSORN_UIA_OUT set the
// pixels go to blend.bin for the numpy model (uia/testdata/check_blend.py).
TEST(PictureDraw, RandomPixelsAgreeBetweenRoutineSetsAndGoToTheModel) {
    // The run covers columns 3 to 67 and leaves 3 untouched on each side. 65 is not a multiple of
    // 4, so a vector loop has a tail, and rows of 71 words start at changing alignments.
    constexpr int kWidth = 71, kHeight = 40, kFirst = 3, kRun = 65;
    // A fixed seed makes every run use the same pixels. The order of the draws below is part of
    // that: colours, then dst, then src.
    std::mt19937 random(1234);
    // Alphas 0 and 255 often, anything else otherwise.
    auto pixel = [&] {
        const uint32_t rgb = random() & 0xFFFFFFu;
        const uint32_t pick = random() % 4;
        const uint32_t alpha = pick == 0 ? 0 : pick == 1 ? 255 : random() & 0xFF;
        return alpha << 24 | rgb;
    };
    std::vector<uint32_t> colours(kHeight), dst(kWidth * kHeight), src(kWidth * kHeight);
    for (auto& c : colours)
        c = pixel();
    for (auto& p : dst)
        p = pixel();
    for (auto& p : src)
        p = pixel();
    auto load = [&](const std::vector<uint32_t>& words, uint32_t features) {
        Picture picture = Filled(kWidth, kHeight, 0, features);
        std::copy(words.begin(), words.end(), picture.getPixels());
        return picture;
    };
    // The loops fill this as fill plain, fill SSE2, copy plain, copy SSE2. The comparisons and the
    // file below rely on these positions.
    std::vector<std::vector<uint32_t>> results;
    Picture source = load(src, kSSE2);
    source.setTransparent(true);
    for (bool copy : {false, true})
        for (uint32_t features : {kPlain, kSSE2}) {
            Picture picture = load(dst, features);
            if (copy)
                picture.copyArea(kFirst, 0, kRun, kHeight, source, kFirst, 0);
            else
                for (int y = 0; y < kHeight; ++y)
                    picture.fillArea(kFirst, y, kRun, 1, colours[y]);
            results.emplace_back(picture.getPixels(), picture.getPixels() + kWidth * kHeight);
        }
    EXPECT_EQ(results[0], results[1]) << "fill: plain and SSE2 differ";
    EXPECT_EQ(results[2], results[3]) << "copy: plain and SSE2 differ";
    // Two routine sets that both did nothing would agree with each other, so the result must also
    // differ from the input.
    EXPECT_NE(results[0], dst);
    EXPECT_NE(results[2], dst);

    const char* folder = std::getenv("TESSORN_UIA_OUT");
    if (folder == nullptr) return;
    std::ofstream out(std::string(folder) + "/blend.bin", std::ios::binary);
    ASSERT_TRUE(out.good()) << folder;
    // The file has no markers, so its reader depends on this order: 4 header words, 40 row
    // colours, dst, both fill results, src, both copy results. With 71 x 40 = 2840 words a
    // picture, that is 4 + 40 + 6 x 2840 = 17084 words.
    const uint32_t header[4] = {kWidth, kHeight, kFirst, kRun};
    WriteWords(out, header, 4);
    WriteWords(out, colours.data(), colours.size());
    WriteWords(out, dst.data(), dst.size());
    WriteWords(out, results[0].data(), dst.size());
    WriteWords(out, results[1].data(), dst.size());
    WriteWords(out, src.data(), src.size());
    WriteWords(out, results[2].data(), dst.size());
    WriteWords(out, results[3].data(), dst.size());
    ASSERT_TRUE(out.good());
}

} // namespace
