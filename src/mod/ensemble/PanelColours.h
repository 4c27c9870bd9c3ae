// The colour scheme of an instrument's panel: 32 colour cells, nine chosen by the user and 23
// derived from those by fixed rules, and the small tile drawn from the back colour that fills the
// panel background. Colours are 0xAARRGGBB words.
//
// The instrument owns one scheme (TInstr::DerivePanelColors calls DerivePanelColors). Panel views
// keep pointers to cells, so a cell keeps its address for the scheme's life and a colour change
// writes into the cell; the scheme is neither copied nor moved.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

enum PanelColourCell : int {
    PCC_Back = 0, // chosen
    PCC_BackLight = 1,
    PCC_Back83 = 2,
    PCC_Back50 = 3,
    PCC_BackMiddle = 4,
    PCC_BackMiddle70 = 5,
    PCC_BackMiddle40 = 6,
    PCC_Grey50 = 7,
    PCC_Grey28 = 8,
    PCC_Indicator = 9, // chosen
    PCC_Indicator70 = 10,
    PCC_Indicator40 = 11,
    PCC_Back30 = 12,
    PCC_Red = 13,
    PCC_Rose = 14,
    PCC_RoseLight = 15,
    PCC_Rose62 = 16,
    PCC_Slate = 17,
    PCC_SlateLight = 18,
    PCC_Slate62 = 19,
    PCC_IndicatorSoft = 20,
    PCC_IndicatorSoftLight = 21,
    PCC_IndicatorSoft62 = 22,
    PCC_Back48 = 23,
    PCC_White = 24,
    PCC_GraphLine = 25,    // chosen
    PCC_GraphFill = 26,    // chosen
    PCC_GraphBack = 27,    // chosen
    PCC_Grid = 28,         // chosen
    PCC_Map2DMin = 29,     // chosen
    PCC_Map2DMax = 30,     // chosen
    PCC_Map2DDefault = 31, // chosen
};

inline constexpr int kPanelColourCells = 32;

// The chosen cells in the order the instrument record stores them (the panel picture follows the
// graph fill colour there).
inline constexpr std::array<int, 9> kChosenPanelColourCells = {
    PCC_Back, PCC_Indicator, PCC_GraphLine, PCC_GraphFill,    PCC_GraphBack,
    PCC_Grid, PCC_Map2DMin,  PCC_Map2DMax,  PCC_Map2DDefault,
};

// A picture of 32-bit ARGB pixels with a clipping rectangle (left and top inside, right and
// bottom outside), the whole picture unless set otherwise.
class PanelTile {
public:
    static constexpr int kSize = 64;

    PanelTile(int width = kSize, int height = kSize);

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    std::uint32_t Pixel(int x, int y) const { return mPixels.at(Index(x, y)); }
    void SetPixel(int x, int y, std::uint32_t colour) { mPixels.at(Index(x, y)) = colour; }
    // Kept inside the picture.
    void SetClip(int left, int top, int right, int bottom);
    bool InClip(int x, int y) const {
        return x >= mClipLeft && x < mClipRight && y >= mClipTop && y < mClipBottom;
    }

    // Every pixel in the back colour with alpha 0xFF; then every pixel at a multiple of 4 in x and y
    // that lies inside the clipping rectangle in 0.75 times the back colour, alpha 0xFF.
    void Draw(std::uint32_t back);

private:
    std::size_t Index(int x, int y) const;

    int mWidth;
    int mHeight;
    int mClipLeft = 0;
    int mClipTop = 0;
    int mClipRight;
    int mClipBottom;
    std::vector<std::uint32_t> mPixels;
};

class PanelColours {
public:
    // Every cell 0xFF000000 but the graph background and the 2-D default colour (0xFF303030); the
    // tile black and transparent until the first derivation.
    PanelColours();
    PanelColours(const PanelColours&) = delete;
    PanelColours& operator=(const PanelColours&) = delete;

    // std::out_of_range for a cell outside 0..31.
    std::uint32_t Get(int cell) const { return mCells.at(static_cast<std::size_t>(cell)); }
    void Set(int cell, std::uint32_t colour) { mCells.at(static_cast<std::size_t>(cell)) = colour; }
    // The cell itself, for views that keep it.
    std::uint32_t* Cell(int cell) { return &mCells.at(static_cast<std::size_t>(cell)); }
    const std::uint32_t* Cell(int cell) const { return &mCells.at(static_cast<std::size_t>(cell)); }

    // Recomputes the derived cells (1..8, 10..24) from the chosen ones and redraws the tile.
    // Only the red, green and blue bytes of a derived cell are written; its alpha stays.
    void DerivePanelColors();

    const PanelTile& Tile() const { return mTile; }
    PanelTile& Tile() { return mTile; }

private:
    std::array<std::uint32_t, kPanelColourCells> mCells;
    PanelTile mTile;
};
