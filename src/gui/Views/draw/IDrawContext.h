// IDrawContext: what views draw with, in view coordinates: lines from a current point, filled
// rectangles, pictures and picture frames, and text in the panel fonts, each in a solid colour.
// Colours come in colour cells: 32-bit ARGB words (0xAARRGGBB) that views hold by reference.
#pragma once

#include "TArea.h"
#include "TStr.h"

#include <cstdint>

class IBmp;
class IFnt;

class IDrawContext {
public:
    virtual ~IDrawContext() = default;

    virtual void GetOffset(TPoint& out) const = 0;
    // Moves the drawing origin to the context's base origin plus the offset.
    virtual void SetOffset(const TPoint& offset) = 0;
    // One frame of the picture with its top-left at the position; source, when given, restricts it
    // to a part of the frame.
    virtual void DrawBitmap(IBmp* picture, const TPoint& position, int32_t frame, const TArea* source) = 0;
    virtual void MoveTo(int32_t x, int32_t y) = 0;
    // From the current point to (x, y), which becomes the current point.
    virtual void LineTo(int32_t x, int32_t y, const uint32_t& colour) = 0;
    virtual void FillRect(const TArea& rect, const uint32_t& colour) = 0;
    // A frame of the picture into the rectangle, stretched or tiled by the picture's properties.
    virtual void DrawBitmapInRect(const TArea& target, IBmp* picture, int32_t frame, const TArea* source) = 0;
    // Text starting at the position. The empty area as box means no box; the no-fill cell (or
    // null) as background means no background.
    virtual void DrawText(const TPoint& position, const TArea& box, IFnt& font, const uint32_t* background,
                          const TStr& text) = 0;
    // Text ending at the position, or right-aligned in the box.
    virtual void DrawTextRight(const TPoint& position, const TArea& box, IFnt& font,
                               const uint32_t* background, const TStr& text) = 0;
    // Text centred horizontally in the box at height y; nothing without a box.
    virtual void DrawTextCentered(int32_t y, const TArea& box, IFnt& font, const uint32_t* background,
                                  const TStr& text) = 0;
};
