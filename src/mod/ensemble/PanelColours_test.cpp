/*
 * Checks the colour derivation and the tile against literal expected values. The tests set chosen
 * cells, call DerivePanelColors and read back cells and pixels; one test drives a PanelTile
 * directly to exercise clipping. Together they pin down the rounding, the alpha handling, the
 * stable cell addresses and the complete redraw of the tile. A change to any channel rule
 * therefore means working out the tables again.
 */
#include "PanelColours.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

namespace {

// Channels must be 0..255, since they are shifted into place without masking.
constexpr std::uint32_t Opaque(int r, int g, int b) {
    return 0xFF000000u | static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 |
           static_cast<std::uint32_t>(b);
}

struct DerivedCell {
    int cell;
    std::uint32_t colour;
};

struct SchemeCase {
    const char* name;
    std::uint32_t back;
    std::uint32_t indicator;
    // Thirteen derived cells plus the two chosen ones, which show that deriving leaves its inputs
    // alone. A shorter list would be padded with zeros, and each padded entry would then expect
    // PCC_Back to be 0.
    DerivedCell expected[15];
    std::uint32_t tileDot;
};

// The derived cells that depend on the chosen back and indicator colours (values worked out by hand
// from the channel rules, truncating each result).
const SchemeCase kSchemes[] = {
    {"black back, red indicator",
     0xFF000000u,
     0xFFFF0000u,
     {{PCC_BackLight, Opaque(153, 153, 153)},
      {PCC_Back83, Opaque(0, 0, 0)},
      {PCC_Back50, Opaque(0, 0, 0)},
      {PCC_Back30, Opaque(0, 0, 0)},
      {PCC_Back48, Opaque(0, 0, 0)},
      {PCC_BackMiddle, Opaque(79, 79, 79)},
      {PCC_BackMiddle70, Opaque(55, 55, 55)},
      {PCC_BackMiddle40, Opaque(31, 31, 31)},
      {PCC_Indicator70, Opaque(178, 0, 0)},
      {PCC_Indicator40, Opaque(102, 0, 0)},
      {PCC_IndicatorSoft, Opaque(143, 105, 105)},
      {PCC_IndicatorSoftLight, Opaque(210, 195, 195)},
      {PCC_IndicatorSoft62, Opaque(88, 65, 65)},
      {PCC_Back, 0xFF000000u},
      {PCC_Indicator, 0xFFFF0000u}},
     Opaque(0, 0, 0)},
    {"white back, green indicator",
     0xFFFFFFFFu,
     0xFF00FF00u,
     {{PCC_BackLight, Opaque(255, 255, 255)},
      {PCC_Back83, Opaque(211, 211, 211)},
      {PCC_Back50, Opaque(127, 127, 127)},
      {PCC_Back30, Opaque(76, 76, 76)},
      {PCC_Back48, Opaque(122, 122, 122)},
      {PCC_BackMiddle, Opaque(155, 155, 155)},
      {PCC_BackMiddle70, Opaque(108, 108, 108)},
      {PCC_BackMiddle40, Opaque(62, 62, 62)},
      {PCC_Indicator70, Opaque(0, 178, 0)},
      {PCC_Indicator40, Opaque(0, 102, 0)},
      {PCC_IndicatorSoft, Opaque(105, 143, 105)},
      {PCC_IndicatorSoftLight, Opaque(195, 210, 195)},
      {PCC_IndicatorSoft62, Opaque(65, 88, 65)},
      {PCC_Back, 0xFFFFFFFFu},
      {PCC_Indicator, 0xFF00FF00u}},
     Opaque(191, 191, 191)},
    {"mixed colours, transparent back",
     0x00336699u,
     0xFF8040C0u,
     {{PCC_BackLight, Opaque(173, 193, 214)},
      {PCC_Back83, Opaque(42, 84, 126)},
      {PCC_Back50, Opaque(25, 51, 76)},
      {PCC_Back30, Opaque(15, 30, 45)},
      {PCC_Back48, Opaque(24, 48, 73)},
      {PCC_BackMiddle, Opaque(94, 109, 124)},
      {PCC_BackMiddle70, Opaque(65, 76, 86)},
      {PCC_BackMiddle40, Opaque(37, 43, 49)},
      {PCC_Indicator70, Opaque(89, 44, 134)},
      {PCC_Indicator40, Opaque(51, 25, 76)},
      {PCC_IndicatorSoft, Opaque(124, 115, 134)},
      {PCC_IndicatorSoftLight, Opaque(202, 199, 206)},
      {PCC_IndicatorSoft62, Opaque(76, 71, 83)},
      {PCC_Back, 0x00336699u},
      {PCC_Indicator, 0xFF8040C0u}},
     Opaque(38, 76, 114)},
};

// Covers both ends of the channel range and a mixed case. In the mixed case the back colour has
// alpha 0, yet the derived cells are expected opaque, because they keep the alpha the constructor
// gave them.
TEST(PanelColoursTest, DerivedCellsFollowTheChosenColours) {
    for (const SchemeCase& s : kSchemes) {
        SCOPED_TRACE(s.name);
        // A fresh scheme for each case, so no cell or pixel carries over from the previous one.
        PanelColours scheme;
        scheme.Set(PCC_Back, s.back);
        scheme.Set(PCC_Indicator, s.indicator);
        scheme.DerivePanelColors();
        for (const DerivedCell& d : s.expected) {
            EXPECT_EQ(scheme.Get(d.cell), d.colour)
                << "cell " << d.cell << std::hex << ": 0x" << scheme.Get(d.cell);
        }
        // The tile: the back colour made opaque, with darker dots every 4 pixels.
        const PanelTile& tile = scheme.Tile();
        // The size is asserted before the loops because Pixel throws outside the tile.
        ASSERT_EQ(tile.Width(), 64);
        ASSERT_EQ(tile.Height(), 64);
        const std::uint32_t plain = s.back | 0xFF000000u;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const bool dot = x % 4 == 0 && y % 4 == 0;
                // ASSERT rather than EXPECT ends the test at the first wrong pixel instead of
                // reporting up to 4096 of them. For the mixed case a dot is 0.75 times 51, 102 and
                // 153, truncated to 38, 76 and 114.
                ASSERT_EQ(tile.Pixel(x, y), dot ? s.tileDot : plain) << x << "," << y;
            }
        }
    }
}

TEST(PanelColoursTest, FixedCellsAndTheirDerivationsDoNotDependOnTheChoice) {
    const DerivedCell fixed[] = {
        {PCC_Grey50, Opaque(50, 50, 50)},        {PCC_Grey28, Opaque(28, 28, 28)},
        {PCC_White, Opaque(255, 255, 255)},      {PCC_Red, Opaque(215, 20, 40)},
        {PCC_Rose, Opaque(151, 68, 68)},         {PCC_RoseLight, Opaque(213, 180, 180)},
        {PCC_Rose62, Opaque(93, 42, 42)},        {PCC_Slate, Opaque(91, 112, 138)},
        {PCC_SlateLight, Opaque(189, 197, 208)}, {PCC_Slate62, Opaque(56, 69, 85)},
    };
    // Two different back colours must give the same results. The lighter and 0.62 cells are
    // computed from the fixed rose and slate, for example 0.62 * 151 = 93.62, cut to 93.
    for (std::uint32_t back : {0xFF000000u, 0xFF336699u}) {
        PanelColours scheme;
        scheme.Set(PCC_Back, back);
        scheme.DerivePanelColors();
        for (const DerivedCell& d : fixed) {
            EXPECT_EQ(scheme.Get(d.cell), d.colour) << "cell " << d.cell;
        }
    }
}

TEST(PanelColoursTest, InitialCellsAndKeptAlpha) {
    PanelColours scheme;
    for (int k = 0; k < kPanelColourCells; ++k) {
        const std::uint32_t expected =
            k == PCC_GraphBack || k == PCC_Map2DDefault ? 0xFF303030u : 0xFF000000u;
        EXPECT_EQ(scheme.Get(k), expected) << k;
    }
    // A derived cell keeps its own alpha; the chosen cells are never written.
    scheme.Set(PCC_BackLight, 0x80123456u);
    // Alpha 0 here and 0x80 above differ from the initial 0xFF, so a derivation that overwrote
    // alpha would show.
    scheme.Set(PCC_White, 0x00000000u);
    scheme.Set(PCC_GraphLine, 0x11223344u);
    scheme.DerivePanelColors();
    // The back colour is still the initial black, so each channel is 255 - 0.4 * 255 = 153, which
    // is 0x99, under the kept alpha 0x80.
    EXPECT_EQ(scheme.Get(PCC_BackLight), 0x80999999u);
    EXPECT_EQ(scheme.Get(PCC_White), 0x00FFFFFFu);
    EXPECT_EQ(scheme.Get(PCC_GraphLine), 0x11223344u);
    EXPECT_THROW(scheme.Get(kPanelColourCells), std::out_of_range);
    // The cast to size_t turns -1 into a huge index, so the array's own bounds check catches it as
    // well.
    EXPECT_THROW(scheme.Set(-1, 0), std::out_of_range);
}

TEST(PanelColoursTest, GridChangeLeavesDerivedCellsButRedrawsTheTile) {
    PanelColours scheme;
    scheme.Set(PCC_Back, 0xFF336699u);
    scheme.Set(PCC_Indicator, 0xFF8040C0u);
    // Taken before the first derivation, so the pointer has to survive both a first and a later
    // recomputation.
    std::uint32_t* backLight = scheme.Cell(PCC_BackLight);
    scheme.DerivePanelColors();
    std::uint32_t before[kPanelColourCells];
    for (int k = 0; k < kPanelColourCells; ++k)
        before[k] = scheme.Get(k);

    // One pixel off the dot grid and one on it, both set to a value that neither the plain colour
    // nor the dot has, so the redraw must restore each kind.
    scheme.Tile().SetPixel(5, 5, 0u);
    scheme.Tile().SetPixel(8, 8, 0u);
    scheme.Set(PCC_Grid, 0xFF00FF00u);
    scheme.DerivePanelColors();
    for (int k = 0; k < kPanelColourCells; ++k) {
        // The grid cell is skipped because it was changed after the snapshot was taken.
        if (k != PCC_Grid) {
            EXPECT_EQ(scheme.Get(k), before[k]) << k;
        }
    }
    EXPECT_EQ(scheme.Tile().Pixel(5, 5), 0xFF336699u);
    EXPECT_EQ(scheme.Tile().Pixel(8, 8), Opaque(38, 76, 114));
    // Views that keep a cell see the new value in place.
    scheme.Set(PCC_Back, 0xFF000000u);
    scheme.DerivePanelColors();
    EXPECT_EQ(scheme.Cell(PCC_BackLight), backLight);
    // Read through the old pointer: the black back colour now gives 153 in each channel.
    EXPECT_EQ(*backLight, Opaque(153, 153, 153));
}

TEST(PanelColoursTest, TileDotsOnlyInsideTheClippingRectangle) {
    PanelTile tile;
    // Right and bottom are exclusive, so dots fall at x = 8, 12, 16 and y = 4, 8. The grid is
    // counted from the tile's corner, not from the rectangle's.
    tile.SetClip(8, 4, 17, 9);
    tile.Draw(0x00FFFFFFu);
    const std::uint32_t dot = Opaque(191, 191, 191);
    EXPECT_EQ(tile.Pixel(8, 4), dot);
    EXPECT_EQ(tile.Pixel(16, 8), dot);
    // Outside the rectangle the plain colour is still painted, since clipping limits only the
    // dots; its alpha is 0xFF although the colour passed in had 0.
    EXPECT_EQ(tile.Pixel(4, 4), 0xFFFFFFFFu);  // left of the rectangle
    EXPECT_EQ(tile.Pixel(8, 0), 0xFFFFFFFFu);  // above it
    EXPECT_EQ(tile.Pixel(20, 8), 0xFFFFFFFFu); // right of it
    EXPECT_EQ(tile.Pixel(8, 12), 0xFFFFFFFFu); // below it
    EXPECT_EQ(tile.Pixel(9, 4), 0xFFFFFFFFu);  // not on the grid
    // A rectangle reaching outside is kept inside the picture.
    tile.SetClip(-10, -10, 1000, 1000);
    tile.Draw(0xFF000000u | 0x404040u);
    // The last dot of a 64-pixel tile: 0.75 * 64 = 48 in each channel.
    EXPECT_EQ(tile.Pixel(60, 60), Opaque(48, 48, 48));
    // The first column past the right edge must throw and not wrap to the next row.
    EXPECT_THROW(tile.Pixel(64, 0), std::out_of_range);
}

} // namespace
