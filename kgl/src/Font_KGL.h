// Bitmap fonts cut from pictures. A Font is described by an "FNT" record (glyph strip, optional
// highlight strip and text-cursor picture, two colours) and holds a PictureFont per strip, which
// knows where each of the 256 character codes lies in its strip and draws byte strings by copying
// glyph rectangles.
#pragma once

#include "Picture_UIA.h"
#include "ResourceManagers_KGL.h"
#include "ResourceRef_KGL.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace QX::KGL {

// What text items and entry controls ask of a font face.
class FontDrawing {
public:
    virtual ~FontDrawing() = default;
    // The text in the box (x, y, width, height), moved by (scrollX, scrollY); with repeat the text
    // starts again when it ends until the box is full. Answers whether there is something to draw
    // with.
    virtual bool draw(QX::UIA::Picture& picture, int32_t x, int32_t y, int32_t scrollX, int32_t scrollY,
                      int32_t width, int32_t height, std::string_view text, bool repeat) const = 0;
    // The width of the first count characters (all of them for -1).
    virtual int32_t getTextWidth(std::string_view text, uint32_t count) const = 0;
    // The character boundary nearest to x.
    virtual int32_t charIndexAt(std::string_view text, int32_t x) const = 0;
    virtual int32_t getHeight() const = 0;
    virtual void reset() = 0;
};

class PictureFont : public FontDrawing {
public:
    // Lays the glyphs out from the strip's first frame: 256 marker pixels in its top row make a
    // proportional font drawn from row 1, any other count a fixed-width one (the width / 256).
    explicit PictureFont(const QX::UIA::Picture* glyphs);

    bool draw(QX::UIA::Picture& picture, int32_t x, int32_t y, int32_t scrollX, int32_t scrollY,
              int32_t width, int32_t height, std::string_view text, bool repeat) const override;
    int32_t getTextWidth(std::string_view text, uint32_t count) const override;
    int32_t charIndexAt(std::string_view text, int32_t x) const override;
    int32_t getHeight() const override;
    void reset() override { mFixedWidth = true; }

    bool isFixedWidth() const { return mFixedWidth; }
    int32_t getGlyphOffset(uint8_t code) const { return mOffset[code]; }
    int32_t getGlyphWidth(uint8_t code) const { return mWidth[code]; }

private:
    bool mFixedWidth = true;
    int32_t mOffset[256] = {};
    int32_t mWidth[256] = {};
    const QX::UIA::Picture* mGlyphs;
};

class Font {
public:
    using PictureRef = DETAIL::ResourceRef<PictureManager>;
    static constexpr int kRecordBytes = 40;

    Font() = default;
    // Releases its pictures (kind 0) and deletes its picture fonts.
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The 40-byte FNT record; false when it is short.
    bool read(QX::GP::Stream& stream);
    // Releases what it holds, then (kind 0) acquires its pictures from the manager and builds a
    // picture font from each glyph strip that loaded. False when pictures are named but no manager
    // is given; the font then holds nothing.
    bool build(PictureManager* pictureManager);
    void setKind(int32_t kind);
    void setGlyphPicture(int32_t id);
    void setHighlightPicture(int32_t id);
    void setCursorPicture(int32_t id);

    bool drawText(QX::UIA::Picture& picture, int32_t x, int32_t y, int32_t scrollX, int32_t scrollY,
                  int32_t width, int32_t height, std::string_view text, bool repeat) const;
    // With a highlight strip, drawn with it; else the box filled with the highlight colour under
    // the normal text.
    bool drawTextHighlighted(QX::UIA::Picture& picture, int32_t x, int32_t y, int32_t scrollX,
                             int32_t scrollY, int32_t width, int32_t height, std::string_view text,
                             bool repeat) const;
    // The cursor picture's frame 0 at (x, y), or a line of the font's height in the cursor colour.
    void drawCursor(QX::UIA::Picture& picture, int32_t x, int32_t y) const;
    int32_t getTextWidth(std::string_view text, uint32_t count = UINT32_MAX) const;
    int32_t charIndexAt(std::string_view text, int32_t x) const;
    int32_t getHeight() const;

    int32_t getKind() const { return mKind; }
    const PictureRef& getGlyphPicture() const { return mGlyphs; }
    const PictureRef& getHighlightPicture() const { return mHighlight; }
    const PictureRef& getCursorPicture() const { return mCursor; }
    uint32_t getHighlightColour() const { return mHighlightColour; }
    uint32_t getCursorColour() const { return mCursorColour; }
    const PictureFont* getNormalFont() const { return mNormal.get(); }
    const PictureFont* getHighlightFont() const { return mHighlighted.get(); }

private:
    void releaseAll();
    void setPicture(PictureRef& ref, int32_t id);

    int32_t mKind = 0;
    PictureManager* mPictures = nullptr;
    PictureRef mGlyphs;
    PictureRef mHighlight;
    PictureRef mCursor;
    uint32_t mHighlightColour = 0xffffffffu;
    uint32_t mCursorColour = 0xff000000u;
    std::unique_ptr<PictureFont> mNormal;
    std::unique_ptr<PictureFont> mHighlighted;
};

} // namespace QX::KGL
