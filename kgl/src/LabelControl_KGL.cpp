/*
 * Keeps a text panel item and the control's rectangle in step. Setters pass their value to the
 * item and then go through changed(), which measures the item, lays the control out again and asks
 * for a redraw. Attaching acquires the item's picture and font from the managers and detaching
 * gives them back. Drawing and the stored record are also left to the item, with the frame index
 * added here.
 */
#include "LabelControl_KGL.h"

#include <algorithm>

namespace QX::KGL {

LabelControl::LabelControl() {
    mItem.setMode(PanelItem::kModeColour);
    mItem.setColour(0xffb0b0b0u);
    setLayer(0);
}

void LabelControl::attach(Form* form) {
    // The base is attached first, so that the managers asked for on the next line are those of the
    // new form; detach() runs in the reverse order.
    Control::attach(form);
    mItem.acquire(getPictureManager(), getFontManager());
    fitToBackground();
}

void LabelControl::detach() {
    mItem.release(getPictureManager(), getFontManager());
    Control::detach();
}

void LabelControl::fitToBackground() {
    Rect r = getRect();
    mItem.measure(r);
    // Names the base version, so a derived control's own layout() is not called from here.
    Control::layout(r);
}

void LabelControl::changed() {
    fitToBackground();
    invalidate(0);
}

void LabelControl::drawContent(QX::UIA::Picture& picture) {
    const Rect& r = getRect();
    Rect clip = r;
    // Without clipping the whole rectangle is drawn; otherwise only its overlap with the picture's
    // clip, and nothing when they do not meet.
    if (picture.isClipping()) {
        const Rect& c = picture.getClipRect();
        clip = {std::max(r.left, c.left), std::max(r.top, c.top), std::min(r.right, c.right),
                std::min(r.bottom, c.bottom)};
    }
    if (clip.isEmpty()) return;
    mItem.draw(picture, r, mFrameIndex, clip, nullptr, mHighlighted);
}

bool LabelControl::read(QX::GP::Stream& stream) {
    if (!Control::read(stream)) return false;
    const int32_t version = stream.readInt32();
    if (!stream.isGood() || (version != 1 && version != 2)) return false;
    if (!mItem.read(stream)) return false;
    int32_t frame = 0;
    if (version == 2) frame = stream.readInt32();
    if (!stream.isGood()) return false;
    // Stored only after the whole record was read, so a failed read keeps the old frame. A version
    // 1 record sets it to 0.
    mFrameIndex = frame;
    return true;
}

bool LabelControl::write(QX::GP::Stream& stream) {
    if (!Control::write(stream)) return false;
    stream.writeInt32(2);
    mItem.write(stream);
    stream.writeInt32(mFrameIndex);
    return stream.isGood();
}

bool LabelControl::setFont(int32_t fontId) {
    if (fontId == mItem.getFontId()) return false;
    mItem.setFont(fontId, getFontManager());
    changed();
    return true;
}

bool LabelControl::setText(const char* text) {
    // Null counts as an empty text. An unchanged text returns before the layout and the redraw.
    if (!mItem.setText(text != nullptr ? text : "")) return false;
    changed();
    return true;
}

bool LabelControl::setTextString(const std::string& text) {
    return setText(text.c_str());
}

bool LabelControl::setBackgroundMode(int32_t mode) {
    if (!mItem.setMode(mode)) return false;
    changed();
    return true;
}

bool LabelControl::setBackgroundColour(uint32_t argb) {
    if (!mItem.setColour(argb)) return false;
    changed();
    return true;
}

void LabelControl::setBackgroundPicture(QX::UIA::Picture* picture) {
    mItem.setLoadedPicture(picture);
    changed();
}

// The margin setters do not compare: setting the same value again still fits and redraws.
void LabelControl::setLeftMargin(int32_t margin) {
    mItem.setLeftMargin(margin);
    changed();
}

void LabelControl::setRightMargin(int32_t margin) {
    mItem.setRightMargin(margin);
    changed();
}

void LabelControl::setTopMargin(int32_t margin) {
    mItem.setTopMargin(margin);
    changed();
}

void LabelControl::setBottomMargin(int32_t margin) {
    mItem.setBottomMargin(margin);
    changed();
}

} // namespace QX::KGL
