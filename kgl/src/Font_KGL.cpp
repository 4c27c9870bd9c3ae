/*
 * Loads a font description, gets its pictures from a PictureManager and draws text by copying
 * glyph rectangles out of them. Font::read takes in ids and colours, and build must follow before
 * anything can be drawn or measured: it acquires the pictures and lays a PictureFont over each
 * glyph strip. Drawing and measuring calls on Font are passed to those, and without a normal one
 * the widths and height are 0. A PictureFont keeps a bare pointer to its picture, so it has to go
 * before the picture is released.
 */
#include "Font_KGL.h"

#include <algorithm>

namespace QX::KGL {

PictureFont::PictureFont(const QX::UIA::Picture* glyphs) : mGlyphs(glyphs) {
    const bool hasPixels = glyphs != nullptr && glyphs->getPixels() != nullptr;
    // The smaller of the two widths keeps the scan inside the first pixel row. Without pixels it
    // is 0, and so is the width of each glyph.
    const int32_t width = hasPixels ? std::min(glyphs->getFrameWidth(), glyphs->getWidth()) : 0;
    int32_t markers = 0;
    for (int32_t x = 0; x < width; ++x)
        if (glyphs->getPixels()[x] != 0) ++markers;
    if (markers == 256) {
        mFixedWidth = false;
        const uint32_t* row = glyphs->getPixels();
        int32_t x = 0;
        for (int c = 0; c < 256; ++c) {
            // A glyph runs from its marker to the column before the next one: markers at 0, 5 and
            // 9 give widths 5 and 4. The first is taken to start at column 0, and the last runs to
            // the strip's end.
            int32_t next = x + 1;
            while (next < width && row[next] == 0)
                ++next;
            mOffset[c] = x;
            mWidth[c] = std::max(0, std::min(next, width) - x);
            x = std::min(next, width);
        }
        return;
    }
    // Columns left over by the division belong to no glyph, and a strip narrower than 256 pixels
    // gives glyphs of width 0.
    const int32_t glyphWidth = width / 256;
    for (int c = 0; c < 256; ++c) {
        mOffset[c] = c * glyphWidth;
        mWidth[c] = glyphWidth;
    }
}

int32_t PictureFont::getHeight() const {
    if (mGlyphs == nullptr || mGlyphs->getPixels() == nullptr) return 0;
    const int32_t height = std::min(mGlyphs->getFrameHeight(), mGlyphs->getHeight());
    // The marker row of a proportional strip is not part of the glyphs.
    return mFixedWidth ? height : std::max(0, height - 1);
}

bool PictureFont::draw(QX::UIA::Picture& picture, int32_t x, int32_t y, int32_t scrollX, int32_t scrollY,
                       int32_t width, int32_t height, std::string_view text, bool repeat) const {
    if (mGlyphs == nullptr) return false;
    // A box reaching past the left or top edge is cut there: the part outside moves into the
    // scroll offset, so the glyphs are shifted once.
    if (x < 0) {
        scrollX += x;
        width += x;
        x = 0;
    }
    if (y < 0) {
        scrollY += y;
        height += y;
        y = 0;
    }
    const int32_t glyphHeight = getHeight();
    const int32_t available = scrollY < 0 ? glyphHeight + scrollY : glyphHeight - scrollY;
    height = std::min(height, available);
    // Still true: the answer tells whether there is a strip to draw with, not whether anything was
    // painted.
    if (height < 1 || text.empty()) return true;
    const int32_t firstRow = mFixedWidth ? 0 : 1;
    // A negative scrollY cuts the glyphs at the top: -3 starts three rows further down the strip,
    // and the height available above shrinks by the same three.
    const int32_t sourceRow = scrollY < 0 ? firstRow - scrollY : firstRow;
    const int32_t top = scrollY < 0 ? y : y + scrollY;
    // Repeating a text without width would never fill the box.
    if (repeat && getTextWidth(text, UINT32_MAX) == 0) repeat = false;
    // The left edge of the next glyph relative to the box; negative while the text is scrolled out
    // to the left.
    int32_t pos = scrollX;
    size_t i = 0;
    while (pos < width) {
        if (i == text.size()) {
            if (!repeat) break;
            i = 0;
        }
        // Codes above 127 would index below the tables if char is signed.
        const auto c = static_cast<uint8_t>(text[i++]);
        const int32_t end = pos + mWidth[c];
        if (pos >= 0) {
            picture.copyArea(x + pos, top, std::min(width - pos, mWidth[c]), height, *mGlyphs, mOffset[c],
                             sourceRow);
        } else if (end > 0) {
            // A glyph across the left edge loses its hidden columns: at pos -3 with width 8, five
            // columns are copied from three columns into the glyph.
            picture.copyArea(x, top, std::min(end, width), height, *mGlyphs, mOffset[c] - pos, sourceRow);
        }
        pos = end;
    }
    return true;
}

int32_t PictureFont::getTextWidth(std::string_view text, uint32_t count) const {
    int32_t total = 0;
    const size_t n = std::min<size_t>(count, text.size());
    for (size_t i = 0; i < n; ++i)
        total += mWidth[static_cast<uint8_t>(text[i])];
    return total;
}

// Picks the nearer edge of the glyph under x. With widths of 8, x 11 gives 1 and x 13 gives 2; the
// exact middle, 12, stays at 1. Past the last glyph it is the text's length.
int32_t PictureFont::charIndexAt(std::string_view text, int32_t x) const {
    if (x <= 0 || text.empty()) return 0;
    int32_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const int32_t end = start + mWidth[static_cast<uint8_t>(text[i])];
        if (x < end) return static_cast<int32_t>(i) + (end - x < x - start ? 1 : 0);
        start = end;
    }
    return static_cast<int32_t>(text.size());
}

Font::~Font() {
    releaseAll();
}

bool Font::read(QX::GP::Stream& stream) {
    // The record is ten 32-bit words: one skipped, the kind, three pairs of a skipped word and a
    // picture id, and the two colours.
    stream.readInt32();
    const int32_t kind = stream.readInt32();
    int32_t ids[3];
    for (int32_t& id : ids) {
        stream.readInt32();
        id = stream.readInt32();
    }
    const uint32_t highlightColour = stream.readUInt32();
    const uint32_t cursorColour = stream.readUInt32();
    // Members are set only from here on, so a short record leaves the font as it was.
    if (!stream.isGood()) return false;
    mKind = kind;
    mGlyphs.setId(ids[0], nullptr);
    mHighlight.setId(ids[1], nullptr);
    mCursor.setId(ids[2], nullptr);
    mHighlightColour = highlightColour;
    mCursorColour = cursorColour;
    return true;
}

void Font::releaseAll() {
    // The picture fonts go first because they point into the pictures released below.
    mNormal.reset();
    mHighlighted.reset();
    // build acquires pictures for kind 0 only, so other kinds have none to give back.
    if (mKind != 0) return;
    mGlyphs.release(mPictures);
    mHighlight.release(mPictures);
    mCursor.release(mPictures);
}

bool Font::build(PictureManager* pictureManager) {
    // Must come before mPictures is replaced, so that the old pictures are released to the manager
    // they came from.
    releaseAll();
    mPictures = pictureManager;
    if (mKind != 0) return true;
    bool good = mGlyphs.acquire(mPictures);
    if (good && mGlyphs.get() != nullptr) mNormal = std::make_unique<PictureFont>(mGlyphs.get());
    // acquire stands first so that it runs even after an earlier failure; a failure of any of the
    // three then undoes the whole font below.
    good = mHighlight.acquire(mPictures) && good;
    if (good && mHighlight.get() != nullptr) mHighlighted = std::make_unique<PictureFont>(mHighlight.get());
    good = mCursor.acquire(mPictures) && good;
    if (!good) releaseAll();
    return good;
}

void Font::setKind(int32_t kind) {
    if (kind == mKind) return;
    // Released while mKind still has its old value: releaseAll looks at it, and after a change
    // away from 0 it would leave the pictures held.
    releaseAll();
    mKind = kind;
    build(mPictures);
}

void Font::setPicture(PictureRef& ref, int32_t id) {
    ref.setId(id, mPictures);
    // The whole font is rebuilt, since the picture fonts point at the pictures of the last build.
    // Before a first build there is no manager, and the new id waits for it.
    if (mKind == 0 && mPictures != nullptr) build(mPictures);
}

void Font::setGlyphPicture(int32_t id) {
    setPicture(mGlyphs, id);
}

void Font::setHighlightPicture(int32_t id) {
    setPicture(mHighlight, id);
}

void Font::setCursorPicture(int32_t id) {
    setPicture(mCursor, id);
}

bool Font::drawText(QX::UIA::Picture& picture, int32_t x, int32_t y, int32_t scrollX, int32_t scrollY,
                    int32_t width, int32_t height, std::string_view text, bool repeat) const {
    return mNormal != nullptr && mNormal->draw(picture, x, y, scrollX, scrollY, width, height, text, repeat);
}

bool Font::drawTextHighlighted(QX::UIA::Picture& picture, int32_t x, int32_t y, int32_t scrollX,
                               int32_t scrollY, int32_t width, int32_t height, std::string_view text,
                               bool repeat) const {
    if (mHighlighted != nullptr)
        return mHighlighted->draw(picture, x, y, scrollX, scrollY, width, height, text, repeat);
    // Checked before the fill, so that a font without glyphs leaves no coloured box behind.
    if (mNormal == nullptr) return false;
    picture.fillArea(x + scrollX, y + scrollY, width, height, mHighlightColour);
    return mNormal->draw(picture, x, y, scrollX, scrollY, width, height, text, repeat);
}

void Font::drawCursor(QX::UIA::Picture& picture, int32_t x, int32_t y) const {
    if (mCursor.get() != nullptr) {
        picture.drawFrame(x, y, *mCursor.get(), 0, nullptr);
        return;
    }
    // Without a normal font the height, and so the line's length, is 0.
    picture.drawVLine(x, y, getHeight(), mCursorColour);
}

// Measured with the normal strip even for text drawn highlighted, so a highlight strip needs the
// same glyph widths for DrawSelectedText's pieces to meet.
int32_t Font::getTextWidth(std::string_view text, uint32_t count) const {
    return mNormal != nullptr ? mNormal->getTextWidth(text, count) : 0;
}

int32_t Font::charIndexAt(std::string_view text, int32_t x) const {
    return mNormal != nullptr ? mNormal->charIndexAt(text, x) : 0;
}

int32_t Font::getHeight() const {
    return mNormal != nullptr ? mNormal->getHeight() : 0;
}

} // namespace QX::KGL
