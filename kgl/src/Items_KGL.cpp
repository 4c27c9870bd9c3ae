/*
 * Reads, writes, measures and draws the background and text parts of forms and controls. Reading
 * stores only picture and font ids, with no manager at hand; acquire must resolve them before
 * pictures or text can appear, and until then drawing skips them. TextPanelItem combines both
 * parts: its record wraps theirs, and its drawing puts the text over the background, inside the
 * margins.
 */
#include "Items_KGL.h"

#include <algorithm>

namespace QX::KGL {

bool PanelItem::read(QX::GP::Stream& stream) {
    stream.readInt32();
    mMode = stream.readInt32();
    mColour = stream.readUInt32();
    stream.readInt32();
    const int32_t id = stream.readInt32();
    // An id from a failed stream is not taken over, so the picture reference stays as it was.
    if (stream.isGood()) mPicture.setId(id, nullptr);
    return stream.isGood();
}

bool PanelItem::write(QX::GP::Stream& stream) {
    stream.writeInt32(1);
    stream.writeInt32(mMode);
    stream.writeInt32(static_cast<int32_t>(mColour));
    stream.writeInt32(1);
    stream.writeInt32(mPicture.getId());
    return stream.isGood();
}

bool PanelItem::setMode(int32_t mode) {
    if (mode == mMode) return false;
    mMode = mode;
    return true;
}

bool PanelItem::setColour(uint32_t argb) {
    if (argb == mColour) return false;
    mColour = argb;
    return true;
}

// Tells whether what lies beneath can show through. A colour is opaque only at alpha 0xff, as in
// the default 0xffb0b0b0; a picture that is not loaded counts as transparent because draw paints
// nothing for it.
bool PanelItem::isTransparent() const {
    switch (mMode) {
    case kModeColour:
        return (mColour >> 24) < 0xffu;
    case kModePicture:
    case kModeResizablePicture:
        return mPicture.get() == nullptr || mPicture.get()->isTransparent();
    default:
        return true;
    }
}

void PanelItem::measure(Rect& area) const {
    const QX::UIA::Picture* picture = mPicture.get();
    if (picture == nullptr) return;
    if (mMode == kModePicture) {
        area.right = area.left + picture->getFrameWidth();
        area.bottom = area.top + picture->getFrameHeight();
    } else if (mMode == kModeResizablePicture) {
        // With border flags 2 only the height becomes the frame's and the caller's width stands;
        // with flags 3 the area is unchanged.
        if ((picture->getBorderFlags() & 2) == 0) area.right = area.left + picture->getFrameWidth();
        if ((picture->getBorderFlags() & 1) == 0) area.bottom = area.top + picture->getFrameHeight();
    }
}

void PanelItem::draw(QX::UIA::Picture& picture, const Rect& area, int32_t frame, const Rect& clip) const {
    const QX::UIA::Picture* source = mPicture.get();
    if (mMode == kModeColour) {
        // Fills the clip without looking at the area, so the caller must pass a clip that lies
        // inside it.
        picture.fillArea(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, mColour);
    } else if (mMode == kModePicture && source != nullptr) {
        if (clip == area) {
            picture.drawFrame(area.left, area.top, *source, frame, nullptr);
        } else {
            // The part of the frame under the clip, placed at the clip's corner.
            const Rect part{clip.left - area.left, clip.top - area.top, clip.right - area.left,
                            clip.bottom - area.top};
            // For area 10,10,42,42 and clip 20,10,42,30 the part is 10,0,32,20 in frame
            // coordinates, drawn at 20,10.
            picture.drawFrame(clip.left, clip.top, *source, frame, &part);
        }
    } else if (mMode == kModeResizablePicture && source != nullptr) {
        // The whole area is passed along with the clip, since the stretching depends on the full
        // size, not on the visible part.
        picture.drawPicture(area, *source, frame, &clip);
    }
}

// Values wait in locals until the text has been read, so a record that breaks off earlier leaves
// the item unchanged.
bool TextItem::readRecord(QX::GP::Stream& stream) {
    stream.readInt32();
    stream.readInt32();
    const int32_t id = stream.readInt32();
    const int32_t horizontal = stream.readInt32();
    const int32_t vertical = stream.readInt32();
    std::string text;
    if (!stream.isGood() || !stream.readString(text)) return false;
    mFont.setId(id, nullptr);
    mHorizontal = horizontal;
    mVertical = vertical;
    setText(text);
    return stream.isGood();
}

void TextItem::writeRecord(QX::GP::Stream& stream) {
    stream.writeInt32(1);
    stream.writeInt32(1);
    stream.writeInt32(mFont.getId());
    stream.writeInt32(mHorizontal);
    stream.writeInt32(mVertical);
    stream.writeString(mText);
}

bool TextItem::read(QX::GP::Stream& stream) {
    return readRecord(stream);
}

bool TextItem::write(QX::GP::Stream& stream) {
    writeRecord(stream);
    return stream.isGood();
}

bool TextItem::setText(std::string_view text) {
    if (text == mText) return false;
    mText.assign(text);
    mHasText = !mText.empty();
    return true;
}

bool TextItem::draw(QX::UIA::Picture& picture, const Rect& rect, const std::string* overrideText,
                    bool highlighted) const {
    const Font* font = mFont.get();
    // A given override counts even when the item's own text is empty.
    if ((!mHasText && overrideText == nullptr) || font == nullptr) return false;
    const std::string& text = overrideText != nullptr ? *overrideText : mText;
    const int32_t width = rect.right - rect.left;
    const int32_t height = rect.bottom - rect.top;
    // With 100 units of width and a text of 40 the room is 60: centre shifts by 30, end by 60, any
    // other value by 0. A text wider than the rect makes the room negative, so it starts left of
    // the rect: 60 in 40 gives -10 when centred.
    const auto offset = [](int32_t alignment, int32_t room) {
        return alignment == kCentre ? room / 2 : alignment == kEnd ? room : 0;
    };
    const int32_t dy = offset(mVertical, height - font->getHeight());
    const int32_t dx = offset(mHorizontal, width - font->getTextWidth(text));
    if (highlighted)
        return font->drawTextHighlighted(picture, rect.left + dx, rect.top + dy, 0, 0, width, height, text,
                                         false);
    return font->drawText(picture, rect.left + dx, rect.top + dy, 0, 0, width, height, text, false);
}

bool TextPanelItem::read(QX::GP::Stream& stream) {
    const int32_t version = stream.readInt32();
    // The outer version decides the layout; the panel and text records that follow carry version
    // words of their own, which are skipped.
    if (version == 1 || version == 2) {
        if (PanelItem::read(stream)) readRecord(stream);
    }
    if (version == 2 && stream.isGood()) {
        const int32_t left = stream.readInt32();
        const int32_t right = stream.readInt32();
        const int32_t top = stream.readInt32();
        const int32_t bottom = stream.readInt32();
        // Margins beyond the form range are damage: no form can use them.
        if (!IsFormCoordinate(left) || !IsFormCoordinate(right) || !IsFormCoordinate(top) ||
            !IsFormCoordinate(bottom))
            return false;
        if (stream.isGood()) {
            mLeft = left;
            mRight = right;
            mTop = top;
            mBottom = bottom;
        }
    }
    return stream.isGood();
}

bool TextPanelItem::write(QX::GP::Stream& stream) {
    stream.writeInt32(2);
    // The qualified call writes just the panel part; an unqualified write would come back to this
    // override and never end.
    PanelItem::write(stream);
    writeRecord(stream);
    stream.writeInt32(mLeft);
    stream.writeInt32(mRight);
    stream.writeInt32(mTop);
    stream.writeInt32(mBottom);
    return stream.isGood();
}

bool TextPanelItem::acquire(PictureManager* pictureManager, FontManager* fontManager) {
    const bool panel = PanelItem::acquire(pictureManager);
    // The text part comes first in the expression so that the font is acquired even when the
    // picture failed.
    return TextItem::acquire(fontManager) && panel;
}

bool TextPanelItem::release(PictureManager* pictureManager, FontManager* fontManager) {
    const bool panel = PanelItem::release(pictureManager);
    const bool text = TextItem::release(fontManager);
    return panel && text;
}

int32_t TextPanelItem::getPreferredHeight() const {
    const Font* font = getFont();
    // With the default margins of 1 and a font 12 high this gives 14; without a font, 10.
    return mTop + mBottom + (font != nullptr ? font->getHeight() : 8);
}

void TextPanelItem::draw(QX::UIA::Picture& picture, const Rect& area, int32_t frame, const Rect& clip,
                         const std::string* overrideText, bool highlighted) const {
    PanelItem::draw(picture, area, frame, clip);
    const Rect text{area.left + mLeft, area.top + mTop, area.right - mRight, area.bottom - mBottom};
    // Margins of 15 on both sides of an area 20 wide give left 15 and right 5, so only the
    // background is drawn.
    if (text.right < text.left || text.bottom < text.top) return;
    TextItem::draw(picture, text, overrideText, highlighted);
}

} // namespace QX::KGL
