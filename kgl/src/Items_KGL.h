// The drawable parts that forms and controls embed: a background (PanelItem: nothing, a colour or
// a picture), a one-line text in a picture font (TextItem) and both with margins (TextPanelItem).
// Each reads and writes its record in form data and holds its picture and font by counted
// references that the form's managers resolve.
#pragma once

#include "Font_KGL.h"
#include "Picture_UIA.h"
#include "ResourceManagers_KGL.h"
#include "ResourceRef_KGL.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace QX::KGL {

using Rect = QX::GP::Region::Rect;

// The range of form coordinates: every coordinate of a control's rectangle, a form's size and a
// text panel's margins lie within -kMaxFormCoordinate..kMaxFormCoordinate, so that widths, heights
// and the sums a layout makes of them (margins, borders, bars, offsets) stay far inside 32 bits.
// The form readers refuse records beyond it; layouts that code asks for are held to it.
constexpr int32_t kMaxFormCoordinate = 1 << 20;

inline bool IsFormCoordinate(int32_t value) {
    return value >= -kMaxFormCoordinate && value <= kMaxFormCoordinate;
}

// A length or spacing stored unsigned: within the form coordinates.
inline bool IsFormSpan(uint32_t value) {
    return value <= static_cast<uint32_t>(kMaxFormCoordinate);
}

inline bool IsFormRect(const Rect& r) {
    return IsFormCoordinate(r.left) && IsFormCoordinate(r.top) && IsFormCoordinate(r.right) &&
           IsFormCoordinate(r.bottom);
}

inline int32_t ClampToForm(int32_t value) {
    return value < -kMaxFormCoordinate  ? -kMaxFormCoordinate
           : value > kMaxFormCoordinate ? kMaxFormCoordinate
                                        : value;
}

inline Rect ClampToForm(const Rect& r) {
    return {ClampToForm(r.left), ClampToForm(r.top), ClampToForm(r.right), ClampToForm(r.bottom)};
}

class PanelItem {
public:
    enum Mode : int32_t { kModeNone = 0, kModeColour = 1, kModePicture = 2, kModeResizablePicture = 3 };

    PanelItem() = default;
    virtual ~PanelItem() = default;
    // The record: version, mode, colour, reserved, picture id. True when the stream is good.
    virtual bool read(QX::GP::Stream& stream);
    virtual bool write(QX::GP::Stream& stream);

    // True when the value changed.
    bool setMode(int32_t mode);
    bool setColour(uint32_t argb);
    bool setPicture(int32_t id, PictureManager* pictureManager) { return mPicture.setId(id, pictureManager); }
    // Shows a picture the caller owns.
    void setLoadedPicture(QX::UIA::Picture* picture) { mPicture.setLoaded(picture); }
    bool acquire(PictureManager* pictureManager) { return mPicture.acquire(pictureManager); }
    bool release(PictureManager* pictureManager) { return mPicture.release(pictureManager); }

    bool isTransparent() const;
    // The area at the picture's frame size (modes 2 and 3; mode 3 keeps the sides its borders
    // stretch).
    void measure(Rect& area) const;
    // The background of the area, drawn inside the clip.
    void draw(QX::UIA::Picture& picture, const Rect& area, int32_t frame, const Rect& clip) const;

    int32_t getMode() const { return mMode; }
    uint32_t getColour() const { return mColour; }
    int32_t getPictureId() const { return mPicture.getId(); }
    QX::UIA::Picture* getLoadedPicture() const { return mPicture.get(); }

private:
    DETAIL::ResourceRef<PictureManager> mPicture;
    int32_t mMode = kModeNone;
    uint32_t mColour = 0xffb0b0b0u;
};

class TextItem {
public:
    enum Alignment : int32_t { kStart = 0, kCentre = 1, kEnd = 2 };

    TextItem() = default;
    virtual ~TextItem() = default;
    // The record: version, reserved, font id, horizontal and vertical alignment, text.
    virtual bool read(QX::GP::Stream& stream);
    virtual bool write(QX::GP::Stream& stream);

    // False when the text is the same.
    bool setText(std::string_view text);
    bool setFont(int32_t id, FontManager* fontManager) { return mFont.setId(id, fontManager); }
    bool acquire(FontManager* fontManager) { return mFont.acquire(fontManager); }
    bool release(FontManager* fontManager) { return mFont.release(fontManager); }
    void setHorizontalAlignment(int32_t alignment) { mHorizontal = alignment; }
    void setVerticalAlignment(int32_t alignment) { mVertical = alignment; }

    // The text (or the override text, when given) aligned in the rect; items do not clip: the
    // picture's clip rectangle does. False when nothing was drawn.
    bool draw(QX::UIA::Picture& picture, const Rect& rect, const std::string* overrideText,
              bool highlighted) const;

    const std::string& getText() const { return mText; }
    bool hasText() const { return mHasText; }
    int32_t getHorizontalAlignment() const { return mHorizontal; }
    int32_t getVerticalAlignment() const { return mVertical; }
    int32_t getFontId() const { return mFont.getId(); }
    Font* getFont() const { return mFont.get(); }

protected:
    bool readRecord(QX::GP::Stream& stream);
    void writeRecord(QX::GP::Stream& stream);

private:
    DETAIL::ResourceRef<FontManager> mFont;
    int32_t mHorizontal = kStart;
    int32_t mVertical = kStart;
    std::string mText;
    bool mHasText = false;
};

class TextPanelItem : public PanelItem, public TextItem {
public:
    TextPanelItem() = default;
    ~TextPanelItem() override = default;
    // The whole record, through either part: version 1 the panel and text records, version 2 also
    // the margins (left, right, top, bottom); another version reads nothing more.
    bool read(QX::GP::Stream& stream) override;
    bool write(QX::GP::Stream& stream) override;

    bool acquire(PictureManager* pictureManager, FontManager* fontManager);
    bool release(PictureManager* pictureManager, FontManager* fontManager);
    // Margins and the font's height (8 without a font).
    int32_t getPreferredHeight() const;
    // The background, then the text inside the margins (none when they leave a negative size).
    void draw(QX::UIA::Picture& picture, const Rect& area, int32_t frame, const Rect& clip,
              const std::string* overrideText, bool highlighted) const;

    void setLeftMargin(int32_t margin) { mLeft = ClampToForm(margin); }
    void setRightMargin(int32_t margin) { mRight = ClampToForm(margin); }
    void setTopMargin(int32_t margin) { mTop = ClampToForm(margin); }
    void setBottomMargin(int32_t margin) { mBottom = ClampToForm(margin); }
    int32_t getLeftMargin() const { return mLeft; }
    int32_t getRightMargin() const { return mRight; }
    int32_t getTopMargin() const { return mTop; }
    int32_t getBottomMargin() const { return mBottom; }

private:
    int32_t mLeft = 1;
    int32_t mRight = 1;
    int32_t mTop = 1;
    int32_t mBottom = 1;
};

} // namespace QX::KGL
