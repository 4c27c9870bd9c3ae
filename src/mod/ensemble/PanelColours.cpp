/*
 * Recomputes the derived colours of a panel scheme and paints its background tile. Byte helpers
 * split and join the channels, the channel rules map one channel at a time, and Derive applies a
 * rule to red, green and blue and stores the result through SetRgb. DerivePanelColors runs these
 * over the cell array and ends by handing the back colour to PanelTile::Draw. Storing a chosen
 * colour with Set recomputes nothing, so the caller has to derive again afterwards.
 */
#include "PanelColours.h"

#include <algorithm>
#include <stdexcept>

namespace {

constexpr std::uint32_t kAlphaMask = 0xFF000000u;
constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;
constexpr std::uint32_t kOpaqueGrey48 = 0xFF303030u;

int Red(std::uint32_t colour) {
    return static_cast<int>((colour >> 16) & 0xFF);
}
int Green(std::uint32_t colour) {
    return static_cast<int>((colour >> 8) & 0xFF);
}
int Blue(std::uint32_t colour) {
    return static_cast<int>(colour & 0xFF);
}

// Each channel must lie in 0..255, as a larger or negative value would spill into other bytes. The
// top byte stays 0, which SetRgb relies on to keep a cell's alpha.
std::uint32_t Rgb(int red, int green, int blue) {
    return static_cast<std::uint32_t>(red) << 16 | static_cast<std::uint32_t>(green) << 8 |
           static_cast<std::uint32_t>(blue);
}

// The channel rules. They are computed in double and truncated towards zero; every result lies in
// 0..255 for channels in 0..255.
int Scaled(int c, double factor) {
    return static_cast<int>(factor * c);
}
int Lightened(int c) {
    return static_cast<int>(255 - 0.4 * (255 - c));
}
// Integer arithmetic, multiplying before dividing: 102 gives 79 + 7752 / 255 = 79 + 30 = 109. The
// range 0..255 is squeezed into 79..155.
int Middle(int c) {
    return 79 + (76 * c) / 255;
}
int Softened(int c) {
    return static_cast<int>(124 + 0.15 * (c - 124));
}

// Writes red, green and blue of the cell; its alpha byte stays.
void SetRgb(std::uint32_t& cell, std::uint32_t rgb) {
    cell = (cell & kAlphaMask) | rgb;
}

template <class Rule> void Derive(std::uint32_t& cell, std::uint32_t source, Rule rule) {
    SetRgb(cell, Rgb(rule(Red(source)), rule(Green(source)), rule(Blue(source))));
}

void DeriveScaled(std::uint32_t& cell, std::uint32_t source, double factor) {
    Derive(cell, source, [factor](int c) { return Scaled(c, factor); });
}

} // namespace

PanelTile::PanelTile(int width, int height)
    : mWidth(std::max(width, 0)), mHeight(std::max(height, 0)), mClipRight(mWidth), mClipBottom(mHeight),
      mPixels(static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight), 0u) {}

std::size_t PanelTile::Index(int x, int y) const {
    // Both coordinates need the check: in a tile 64 wide, x = 64 with y = 0 would otherwise
    // address pixel (0, 1), an index the vector accepts.
    if (x < 0 || x >= mWidth || y < 0 || y >= mHeight) throw std::out_of_range("pixel outside the tile");
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(mWidth) + static_cast<std::size_t>(x);
}

void PanelTile::SetClip(int left, int top, int right, int bottom) {
    mClipLeft = std::clamp(left, 0, mWidth);
    mClipTop = std::clamp(top, 0, mHeight);
    // Left and top must be settled first because they are the lower bounds here; a right edge left
    // of them gives an empty rectangle.
    mClipRight = std::clamp(right, mClipLeft, mWidth);
    mClipBottom = std::clamp(bottom, mClipTop, mHeight);
}

void PanelTile::Draw(std::uint32_t back) {
    std::fill(mPixels.begin(), mPixels.end(), back | kAlphaMask);
    const std::uint32_t dot =
        kAlphaMask | Rgb(Scaled(Red(back), 0.75), Scaled(Green(back), 0.75), Scaled(Blue(back), 0.75));
    for (int y = 0; y < mHeight; y += 4) {
        for (int x = 0; x < mWidth; x += 4) {
            if (InClip(x, y)) mPixels[Index(x, y)] = dot;
        }
    }
}

PanelColours::PanelColours() {
    mCells.fill(kOpaqueBlack);
    mCells[PCC_GraphBack] = kOpaqueGrey48;
    mCells[PCC_Map2DDefault] = kOpaqueGrey48;
}

void PanelColours::DerivePanelColors() {
    std::array<std::uint32_t, kPanelColourCells>& c = mCells;
    const std::uint32_t back = c[PCC_Back];
    const std::uint32_t indicator = c[PCC_Indicator];

    DeriveScaled(c[PCC_Back83], back, 0.83);
    DeriveScaled(c[PCC_Back50], back, 0.5);
    DeriveScaled(c[PCC_Back30], back, 0.3);
    Derive(c[PCC_BackLight], back, Lightened);
    Derive(c[PCC_BackMiddle], back, Middle);
    // Reads the cell written just above, so the order matters and truncation happens twice: 153
    // becomes 124, then 86.8 is cut to 86. The rose, slate and soft indicator groups depend on
    // their base cell in the same way.
    DeriveScaled(c[PCC_BackMiddle70], c[PCC_BackMiddle], 0.7);
    DeriveScaled(c[PCC_BackMiddle40], c[PCC_BackMiddle], 0.4);
    DeriveScaled(c[PCC_Indicator70], indicator, 0.7);
    DeriveScaled(c[PCC_Indicator40], indicator, 0.4);
    SetRgb(c[PCC_Grey28], Rgb(28, 28, 28));
    SetRgb(c[PCC_Grey50], Rgb(50, 50, 50));
    SetRgb(c[PCC_White], Rgb(255, 255, 255));
    SetRgb(c[PCC_Red], Rgb(215, 20, 40));
    SetRgb(c[PCC_Rose], Rgb(151, 68, 68));
    Derive(c[PCC_RoseLight], c[PCC_Rose], Lightened);
    DeriveScaled(c[PCC_Rose62], c[PCC_Rose], 0.62);
    SetRgb(c[PCC_Slate], Rgb(91, 112, 138));
    Derive(c[PCC_SlateLight], c[PCC_Slate], Lightened);
    DeriveScaled(c[PCC_Slate62], c[PCC_Slate], 0.62);
    Derive(c[PCC_IndicatorSoft], indicator, Softened);
    Derive(c[PCC_IndicatorSoftLight], c[PCC_IndicatorSoft], Lightened);
    DeriveScaled(c[PCC_IndicatorSoft62], c[PCC_IndicatorSoft], 0.62);
    DeriveScaled(c[PCC_Back48], back, 0.48);

    mTile.Draw(back);
}
