/*
 * Turns mouse, timer and grab events into a value, a picture frame and notifications. handleEvent
 * sends button events to press and release, which change mValue, take or give back the mouse grab
 * and tell the listeners according to mBehaviour. mPressed says that a press is under way, while
 * mPressDepth and mHoverDepth only choose what is drawn. Setters that alter the item end in refit,
 * which fits the control to its picture and works out the frames per state that getFrame relies
 * on.
 */
#include "SwitchControl_KGL.h"

#include "Common/Message_GP.h"
#include "ControlRecord_KGL.h"
#include "Events_UIA.h"

#include <algorithm>

namespace QX::KGL {

SwitchControl::SwitchControl() {
    mItem.setMode(PanelItem::kModeColour);
    mItem.setColour(0xffb0b0b0u);
}

// Shares the frames out among the normal group and the optional pressed and hover groups, after
// setting one aside for the disabled state. Seven frames with all of them give (7 - 1) / 3 = 2.
// Too few frames still give 1.
void SwitchControl::computeFramesPerState() {
    const QX::UIA::Picture* picture = mItem.getLoadedPicture();
    const int32_t frames = picture != nullptr ? picture->getFrameCount() : 0;
    if (frames <= 1) {
        mFramesPerState = 1;
        return;
    }
    const int32_t groups = 1 + (mPressedFrames ? 1 : 0) + (mHoverFrames ? 1 : 0);
    mFramesPerState = std::max((frames - (mDisabledFrame ? 1 : 0)) / groups, 1);
}

// The groups lie in the order normal, pressed, hover, with the disabled frame last. Disabled wins
// over pressed and pressed over hover, and the value picks the frame inside the group, held at the
// group's last. With 2 frames per state, value 7 pressed gives min(7 + 2, 3) = 3.
int32_t SwitchControl::getFrame() const {
    const QX::UIA::Picture* picture = mItem.getLoadedPicture();
    const int32_t frames = picture != nullptr ? picture->getFrameCount() : 0;
    if (frames <= 1) return 0;
    if (!isEnabled() && mDisabledFrame) return frames - 1;
    const int32_t f = mFramesPerState;
    const int32_t value = std::max(mValue, 0);
    int32_t frame;
    if (mPressDepth > 0 && mPressedFrames)
        frame = std::min(value + f, 2 * f - 1);
    else if (mHoverDepth > 0 && mHoverFrames)
        frame = mPressedFrames ? std::min(value + 2 * f, 3 * f - 1) : std::min(value + f, 2 * f - 1);
    else
        frame = std::min(value, f - 1);
    // A group can lie beyond the picture when there are too few frames: two frames with all groups
    // give 1 per state, so hover asks for frame 2 and gets 1.
    return std::min(frame, frames - 1);
}

// Needs the picture loaded to measure it, which is why attach acquires the item first. Without a
// picture the rectangle stays and only the frame count and the redraw follow.
void SwitchControl::refit() {
    if (mItem.getLoadedPicture() != nullptr) {
        Rect rect = getRect();
        mItem.measure(rect);
        if (!(rect == getRect())) layout(rect);
    }
    computeFramesPerState();
    invalidate(0);
}

// Changes the value without telling the listeners; they hear only from events.
void SwitchControl::setValue(int32_t value) {
    if (value == mValue) return;
    mValue = value;
    invalidate(0);
}

void SwitchControl::setPressedFrames(bool on) {
    mPressedFrames = on;
    computeFramesPerState();
}

void SwitchControl::setPressed(bool pressed) {
    if (pressed)
        ++mPressDepth;
    else if (mPressDepth > 0)
        --mPressDepth;
    invalidate(0);
}

void SwitchControl::setText(const char* text) {
    setTextString(text != nullptr ? std::string(text) : std::string());
}

// The item answers whether the text really changed, so setting the same text again causes no
// redraw.
void SwitchControl::setTextString(const std::string& text) {
    if (mItem.setText(text)) refit();
}

void SwitchControl::setFont(int32_t id) {
    if (id == mItem.getFontId()) return;
    mItem.setFont(id, getFontManager());
    refit();
}

void SwitchControl::setTextAlignment(int32_t alignment) {
    if (alignment == mItem.getHorizontalAlignment()) return;
    mItem.setHorizontalAlignment(alignment);
    refit();
}

void SwitchControl::setTextVerticalAlignment(int32_t alignment) {
    if (alignment == mItem.getVerticalAlignment()) return;
    mItem.setVerticalAlignment(alignment);
    refit();
}

void SwitchControl::setBackgroundMode(int32_t mode) {
    if (mItem.setMode(mode)) refit();
}

void SwitchControl::setBackgroundColour(uint32_t argb) {
    if (mItem.setColour(argb)) refit();
}

void SwitchControl::setBackgroundPictureId(int32_t id) {
    if (id == mItem.getPictureId()) return;
    mItem.setPicture(id, getPictureManager());
    refit();
}

void SwitchControl::setBackgroundPicture(QX::UIA::Picture* picture) {
    if (picture == mItem.getLoadedPicture()) return;
    mItem.setLoadedPicture(picture);
    refit();
}

void SwitchControl::setLeftMargin(int32_t margin) {
    if (margin == mItem.getLeftMargin()) return;
    mItem.setLeftMargin(margin);
    refit();
}

void SwitchControl::setRightMargin(int32_t margin) {
    if (margin == mItem.getRightMargin()) return;
    mItem.setRightMargin(margin);
    refit();
}

void SwitchControl::setTopMargin(int32_t margin) {
    if (margin == mItem.getTopMargin()) return;
    mItem.setTopMargin(margin);
    refit();
}

void SwitchControl::setBottomMargin(int32_t margin) {
    if (margin == mItem.getBottomMargin()) return;
    mItem.setBottomMargin(margin);
    refit();
}

void SwitchControl::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    invalidate(0);
}

void SwitchControl::attach(Form* form) {
    Control::attach(form);
    acquireItem(mItem);
    refit();
}

void SwitchControl::detach() {
    if (hasMouseGrab()) releaseMouseGrab();
    if (mBehaviour == kAutoRepeat) unsubscribeTimer(0);
    releaseItem(mItem);
    Control::detach();
}

void SwitchControl::drawContent(QX::UIA::Picture& picture) {
    // Kept in a local so that the margins are put back exactly when they were moved.
    const bool shifted = mPressDepth > 0;
    if (shifted) {
        // Opposite margins move by opposite amounts, so the caption shifts without changing its
        // room: left and right margins of 1 become 2 and 0. The item's setters are used directly,
        // since those of this class would refit and invalidate during drawing.
        mItem.setLeftMargin(mItem.getLeftMargin() + mTextOffsetX);
        mItem.setTopMargin(mItem.getTopMargin() + mTextOffsetY);
        mItem.setRightMargin(mItem.getRightMargin() - mTextOffsetX);
        mItem.setBottomMargin(mItem.getBottomMargin() - mTextOffsetY);
    }
    const Rect& r = getRect();
    mItem.draw(picture, r, getFrame(), ClipOf(picture, r), nullptr, false);
    if (hasKeyFocus() || hasFocusMark()) Control::drawContent(picture);
    if (shifted) {
        mItem.setLeftMargin(mItem.getLeftMargin() - mTextOffsetX);
        mItem.setTopMargin(mItem.getTopMargin() - mTextOffsetY);
        mItem.setRightMargin(mItem.getRightMargin() + mTextOffsetX);
        mItem.setBottomMargin(mItem.getBottomMargin() + mTextOffsetY);
    }
}

void SwitchControl::notifyValue(int32_t code, void* event) {
    if (mSilent) return;
    SwitchEvent data{code, event, mValue};
    notifyListeners(kNotifyValueChanged, &data, false);
}

void SwitchControl::release(int32_t code, void* event) {
    // Makes a second release harmless. The flag is cleared before the grab is given back, so a
    // release nested in that call ends here.
    if (!mPressed) return;
    mPressed = false;
    if (hasMouseGrab()) releaseMouseGrab();
    if (mPressedFrames) {
        // Turns a momentary value back, 1 to 0 for kButton. For kToggleOnRelease this is the one
        // toggle, as press left the value alone. Without pressed frames the value stays as press
        // set it.
        if (mToggle && mBehaviour != kPlain) mValue = mValue == 0 ? 1 : 0;
        if (mPressDepth > 0) --mPressDepth;
    }
    if (mBehaviour == kAutoRepeat) unsubscribeTimer(0);
    const bool reports = mBehaviour == kButton || mBehaviour == kImmediate ||
                         mBehaviour == kToggleOnRelease || mBehaviour == kLink;
    // A null event means the press was cancelled, so neither a notification nor a link follows.
    // The browser is tried only when no listener handled the notification.
    if (reports && event != nullptr && !mSilent) {
        SwitchEvent data{code, event, mValue};
        const bool handled = notifyListeners(kNotifyValueChanged, &data, false);
        if (mBehaviour == kLink && !handled && !OpenLinkInBrowser(mLink))
            QX::GP::messageBox("Problems while starting the Internet browser!", QX::GP::kButtonsOk,
                               QX::GP::kResultOk);
    }
    invalidate(0);
}

void SwitchControl::press(int32_t code, void* event, const QX::UIA::MouseButtonEvent& e) {
    if (mLeftOnly && e.button != 1) return;
    mPressed = true;
    if (mBehaviour == kAutoRepeat) {
        mRepeatCountdown = mRepeatDelay;
        subscribeTimer(0, mRepeatInterval);
    }
    // Toggled before notifyValue, so the listeners get the new value. kToggleOnRelease with
    // pressed frames toggles in release instead; without them it toggles here unreported, and
    // release reports it.
    if (mToggle && !(mPressedFrames && mBehaviour == kToggleOnRelease)) mValue = mValue == 0 ? 1 : 0;
    const bool holds = mBehaviour == kButton || mBehaviour == kAutoRepeat || mBehaviour == kToggleOnRelease;
    if ((mPressedFrames || holds) && !hasMouseGrab()) {
        if (mPressedFrames) ++mPressDepth;
        grabMouse();
    }
    if (mBehaviour != kToggleOnRelease) notifyValue(code, event);
    // A press that took no grab, such as a plain toggle or a link without pressed frames, ends at
    // once; the later button-up then finds nothing pressed.
    if (!hasMouseGrab() && releaseWithoutFocus()) release(code, event);
    invalidate(0);
}

int SwitchControl::handleEvent(int code, void* record) {
    if (Control::handleEvent(code, record) != 0) return 1;
    using namespace QX::UIA;
    switch (code) {
    case kEventGrabCancelled:
        release(code, nullptr);
        return 1;
    case kEventTimer:
        if (mBehaviour != kAutoRepeat) return 0;
        // A delay of 2 uses up two ticks, and each tick from the third on notifies.
        if (mRepeatCountdown > 0)
            --mRepeatCountdown;
        else
            notifyValue(kEventTimer, record);
        return 1;
    case kEventMouseButton: {
        if (record == nullptr) return 0;
        // A copy, so that turning a double click into a press does not alter the caller's record.
        MouseButtonEvent e = *static_cast<const MouseButtonEvent*>(record);
        if (mDoubleClickAsPress && e.action == 3) e.action = 1;
        void* event = &e;
        // Reports button events of whatever action with the value unchanged, and starts no press.
        if (mBehaviour == kImmediate) {
            notifyValue(code, event);
            return 1;
        }
        if (e.action == 1)
            press(code, event, e);
        else if (e.action == 2)
            release(code, event);
        return 1;
    }
    case kEventMouseEntered:
    case kEventMouseLeft:
        if (!mHoverFrames) return 0;
        if (code == kEventMouseEntered)
            ++mHoverDepth;
        else if (mHoverDepth > 0)
            --mHoverDepth;
        invalidate(0);
        return 1;
    default:
        return 0;
    }
}

// ---- form data ----

bool SwitchControl::read(QX::GP::Stream& stream) {
    if (!Control::read(stream)) return false;
    RecordReader in(stream);
    const int32_t version = in.i32();
    // The closing fields that versions 7 to 10 share. Versions 5 and 6 store flags as 32-bit
    // integers and have no double-click flag, so they are read separately.
    auto readTail = [&] {
        mLeftOnly = in.flag();
        mBehaviour = in.i32();
        mRepeatInterval = in.i32();
        mRepeatDelay = in.i32();
        mDoubleClickAsPress = in.flag();
    };
    int32_t pictureId = 0;
    if (version == 9 || version == 10) {
        if (!mItem.read(stream)) return false;
        mValue = in.i32();
        mToggle = in.flag();
        mHoverFrames = in.flag();
        mPressedFrames = in.flag();
        mDisabledFrame = in.flag();
        readTail();
        mLink.clear();
        if (version == 10 && !stream.readString(mLink)) return false;
    } else if (version == 7 || version == 8) {
        mValue = in.i32();
        pictureId = in.i32();
        if (version == 7) {
            in.skip(3);
            in.u8();
        }
        mToggle = in.flag();
        mHoverFrames = in.flag();
        mPressedFrames = in.flag();
        mDisabledFrame = in.flag();
        if (version == 7) in.u8();
        readTail();
    } else if (version == 5 || version == 6) {
        if (version == 5) in.i32();
        mValue = in.i32();
        pictureId = in.i32();
        in.skip(4);
        mToggle = in.i32() != 0;
        mHoverFrames = in.i32() != 0;
        mPressedFrames = in.i32() != 0;
        mDisabledFrame = in.i32() != 0;
        in.i32();
        mLeftOnly = in.i32() != 0;
        mBehaviour = in.i32();
        mRepeatInterval = in.i32();
        mRepeatDelay = in.i32();
    } else {
        return false;
    }
    if (!stream.isGood()) return false;
    // Up to version 8 the record holds a picture id instead of a whole item, so the item is put
    // into picture mode here.
    if (version <= 8) {
        mItem.setMode(PanelItem::kModePicture);
        mItem.setPicture(pictureId, getPictureManager());
    }
    computeFramesPerState();
    return true;
}

bool SwitchControl::write(QX::GP::Stream& stream) {
    if (!Control::write(stream)) return false;
    RecordWriter out(stream);
    // The order from here on has to match what read expects for version 10.
    out.i32(10);
    if (!mItem.write(stream)) return false;
    out.i32(mValue).flag(mToggle).flag(mHoverFrames).flag(mPressedFrames).flag(mDisabledFrame);
    out.flag(mLeftOnly).i32(mBehaviour).i32(mRepeatInterval).i32(mRepeatDelay).flag(mDoubleClickAsPress);
    stream.writeString(mLink);
    return stream.isGood();
}

} // namespace QX::KGL
