/*
 * Draws lines, fills, picture frames and text onto a UIA picture by moving that picture's origin,
 * so view coordinates can be passed on unchanged. The constructor records the origin and clip,
 * offsets are added to the recorded origin, and the destructor puts both back. Straight lines and
 * rectangles end in one clamped fill, while the text methods work out background, start and size
 * before handing over to a shared character routine. Fills, single frames and characters are first
 * checked in 64 bits against the picture's bounds.
 */
#include "KGLDrawContext.h"

#include "ColourCells.h"

#include "PanelFonts.h"
#include "PanelPicture.h"
#include "Font_KGL.h"
#include "Picture_UIA.h"
#include "ViewGeometry.h"

#include <algorithm>
#include <string_view>

namespace {

// Forces alpha to 255, so lines and fills are solid whatever the cell's top byte holds: 0x0000ff00
// is drawn as 0xff00ff00.
constexpr uint32_t OpaqueColour(uint32_t colour) {
    return colour | 0xff000000u;
}

const QX::KGL::Font* FontOf(const IFnt& font) {
    return font.get();
}

// Without a KGL font the width is 0, so unboxed text gets no background and DrawChars draws
// nothing.
int32_t TextWidth(const IFnt& font, const TStr& text) {
    const QX::KGL::Font* f = FontOf(font);
    return f != nullptr
               ? f->getTextWidth(std::string_view(text.GetText(), static_cast<size_t>(text.GetLength())))
               : 0;
}

int32_t FontHeight(const IFnt& font) {
    const QX::KGL::Font* f = FontOf(font);
    return f != nullptr ? f->getHeight() : 0;
}

// Only the exact zero area means no box; another empty area, such as 5, 5, 5, 5, still counts as a
// box.
bool HasBox(const TArea& box) {
    return box != kZeroArea;
}

} // namespace

// The picture is held by reference and must outlive the context, because the destructor writes to
// it. A second context on the same picture records the origin as already moved, so it has to end
// before the first one.
KGLDrawContext::KGLDrawContext(QX::UIA::Picture& picture)
    : mPicture(picture), mOriginX(picture.getOriginX()), mOriginY(picture.getOriginY()),
      mClipping(picture.isClipping()) {
    const QX::UIA::Picture::Rect& clip = picture.getClipRect();
    mClip = TArea(clip.left, clip.top, clip.right, clip.bottom);
}

KGLDrawContext::~KGLDrawContext() {
    mPicture.setOrigin(mOriginX, mOriginY);
    if (mClipping)
        mPicture.setClipRect(ViewGeometry::ToRect(mClip));
    else
        mPicture.resetClip();
}

void KGLDrawContext::SetOffset(const TPoint& offset) {
    // Added to the recorded origin, not the current one, so offsets replace each other: from a
    // base of 30, offsets 5 and then 8 give 38, not 43.
    mPicture.setOrigin(static_cast<int32_t>(static_cast<int64_t>(mOriginX) + offset.x),
                       static_cast<int32_t>(static_cast<int64_t>(mOriginY) + offset.y));
    mOffset = offset;
}

void KGLDrawContext::DrawBitmap(IBmp* picture, const TPoint& position, int32_t frame, const TArea* source) {
    if (picture == nullptr) return;
    // A frame that lies wholly outside the picture drawn on is left out before its far edges are
    // computed.
    const int64_t width = source != nullptr ? source->Width() : picture->getFrameWidth();
    const int64_t height = source != nullptr ? source->Height() : picture->getFrameHeight();
    const int64_t originX = mPicture.getOriginX(), originY = mPicture.getOriginY();
    // In view coordinates the picture spans from -origin to size - origin. With a width of 200 and
    // an origin of 30, a frame 10 wide is skipped from x = 170 on, and at x = -40 or less.
    if (position.x >= mPicture.getWidth() - originX || position.y >= mPicture.getHeight() - originY ||
        position.x + width <= -originX || position.y + height <= -originY)
        return;
    if (source != nullptr) {
        const QX::UIA::Picture::Rect part = ViewGeometry::ToRect(*source);
        mPicture.drawFrame(position.x, position.y, *picture, frame, &part);
    } else {
        mPicture.drawFrame(position.x, position.y, *picture, frame, nullptr);
    }
}

void KGLDrawContext::LineTo(int32_t x, int32_t y, const uint32_t& colour) {
    const TPoint from = mCurrent;
    mCurrent = TPoint(x, y);
    const uint32_t c = OpaqueColour(colour);
    // Horizontal and vertical lines include their start pixel but not their end, in both
    // directions: 10 to 14 fills 10..13, and 14 to 10 fills 11..14. Joined segments therefore
    // don't paint the corner twice, and a line to its own start draws nothing.
    if (y == from.y) {
        if (x >= from.x)
            FillSpan(from.x, y, x, int64_t{y} + 1, c);
        else
            FillSpan(int64_t{x} + 1, y, int64_t{from.x} + 1, int64_t{y} + 1, c);
    } else if (x == from.x) {
        if (y >= from.y)
            FillSpan(x, from.y, int64_t{x} + 1, y, c);
        else
            FillSpan(x, int64_t{y} + 1, int64_t{x} + 1, int64_t{from.y} + 1, c);
    } else {
        mPicture.drawLine(from.x, from.y, x, y, c);
    }
}

void KGLDrawContext::FillRect(const TArea& rect, const uint32_t& colour) {
    if (rect.IsEmpty()) return;
    FillSpan(rect.left, rect.top, rect.right, rect.bottom, OpaqueColour(colour));
}

void KGLDrawContext::FillSpan(int64_t left, int64_t top, int64_t right, int64_t bottom, uint32_t colour) {
    // Limited to the picture first (in 64 bits), so that far coordinates never overflow; the
    // picture's clip does the rest.
    const int64_t originX = mPicture.getOriginX(), originY = mPicture.getOriginY();
    // With a width of 200 and an origin of 30, a span from -1000 to 5000 becomes -30 to 170, so
    // the narrowing casts below can't lose bits.
    left = std::max(left, -originX);
    top = std::max(top, -originY);
    right = std::min(right, mPicture.getWidth() - originX);
    bottom = std::min(bottom, mPicture.getHeight() - originY);
    if (left >= right || top >= bottom) return;
    mPicture.fillArea(static_cast<int32_t>(left), static_cast<int32_t>(top),
                      static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top), colour);
}

void KGLDrawContext::DrawBitmapInRect(const TArea& target, IBmp* picture, int32_t frame,
                                      const TArea* source) {
    if (picture == nullptr || target.IsEmpty()) return;
    if (source != nullptr) {
        const QX::UIA::Picture::Rect clip = ViewGeometry::ToRect(*source);
        mPicture.drawPicture(ViewGeometry::ToRect(target), *picture, frame, &clip);
    } else {
        mPicture.drawPicture(ViewGeometry::ToRect(target), *picture, frame, nullptr);
    }
}

void KGLDrawContext::DrawText(const TPoint& position, const TArea& box, IFnt& font,
                              const uint32_t* background, const TStr& text) {
    const bool hasBox = HasBox(box);
    // A box replaces the measured size, both for the background and for the limits of the
    // characters, but the text still starts at the position.
    const int32_t width = hasBox ? box.Width() : TextWidth(font, text);
    const int32_t height = hasBox ? box.Height() : FontHeight(font);
    if (background != nullptr && !IsNoFill(background)) {
        if (hasBox)
            FillRect(box, *background);
        else
            FillRect(TArea(position.x, position.y, ViewGeometry::Add(position.x, width),
                           ViewGeometry::Add(position.y, height)),
                     *background);
    }
    DrawChars(position.x, position.y, width, height, font, text);
}

void KGLDrawContext::DrawTextRight(const TPoint& position, const TArea& box, IFnt& font,
                                   const uint32_t* background, const TStr& text) {
    const bool hasBox = HasBox(box);
    const int32_t textWidth = TextWidth(font, text);
    int32_t width = hasBox ? box.Width() : textWidth;
    const int32_t height = hasBox ? box.Height() : FontHeight(font);
    int32_t left = hasBox ? position.x : ViewGeometry::Subtract(position.x, width);
    // Right-aligns by moving the start along by the unused width: at x = 10, in a box 50 wide,
    // text 30 wide starts at 30. Text 70 wide would start at -10, so the maximum keeps it at 10.
    int32_t start = std::max(left, ViewGeometry::Subtract(ViewGeometry::Add(left, width), textWidth));
    if (left < 0) {
        start = 0;
        width = std::max(position.x, 0);
        left = 0;
    }
    if (background != nullptr && !IsNoFill(background)) {
        if (hasBox)
            FillRect(box, *background);
        else
            FillRect(TArea(start, position.y, ViewGeometry::Add(start, width),
                           ViewGeometry::Add(position.y, height)),
                     *background);
    }
    DrawChars(start, position.y, width, height, font, text);
}

void KGLDrawContext::DrawTextCentered(int32_t y, const TArea& box, IFnt& font, const uint32_t* background,
                                      const TStr& text) {
    if (!HasBox(box)) return;
    if (background != nullptr && !IsNoFill(background)) FillRect(box, *background);
    const int32_t textWidth = TextWidth(font, text);
    // An odd gap is rounded up: text 31 wide in a box 50 wide gets (50 - 31 + 1) / 2 = 10. Text
    // wider than the box gives no positive offset and starts at the box's left edge.
    const int64_t offset = (static_cast<int64_t>(box.Width()) - textWidth + 1) / 2;
    const int32_t start = offset > 0 ? static_cast<int32_t>(box.left + offset) : box.left;
    DrawChars(start, y, box.Width(), box.Height(), font, text);
}

bool KGLDrawContext::IsNoFill(const uint32_t* cell) {
    return IsNoFillCell(cell);
}

void KGLDrawContext::DrawChars(int32_t x, int32_t y, int32_t width, int32_t height, IFnt& font,
                               const TStr& text) {
    const QX::KGL::Font* f = FontOf(font);
    if (f == nullptr || width <= 0 || height <= 0) return;
    // A box reaching past the picture is cut at its edge, so that far boxes never overflow.
    const int64_t right = int64_t{mPicture.getWidth()} - mPicture.getOriginX();
    const int64_t bottom = int64_t{mPicture.getHeight()} - mPicture.getOriginY();
    if (x >= right || y >= bottom || int64_t{x} + width <= -int64_t{mPicture.getOriginX()} ||
        int64_t{y} + height <= -int64_t{mPicture.getOriginY()})
        return;
    // The test above guarantees that x and y lie before the far edges, so the cut sizes stay
    // positive. Only the right and bottom are cut; a start left of or above the picture is passed
    // on as it is.
    width = static_cast<int32_t>(std::min<int64_t>(width, right - x));
    height = static_cast<int32_t>(std::min<int64_t>(height, bottom - y));
    f->drawText(mPicture, x, y, 0, 0, width, height,
                std::string_view(text.GetText(), static_cast<size_t>(text.GetLength())), false);
}
