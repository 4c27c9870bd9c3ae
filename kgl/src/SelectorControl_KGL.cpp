/*
 * Turns pointer, wheel and key input into one position, normally 0 to 1, from which the step index
 * and the value are worked out on request. Button and move events go through pointerPosition into
 * storePosition, while keys work on the value and come back through setValue. Drawing derives the
 * frame or the handle's place from the same position. Listeners are told after the position is
 * stored, because notify reads the step and the value at that moment. The form record holds the
 * settings but not the position, and setting, reading or attaching a picture can resize the
 * control.
 */
#include "SelectorControl_KGL.h"

#include "ControlRecord_KGL.h"
#include "EditLine_KGL.h"
#include "Events_UIA.h"
#include "Form_KGL.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace QX::KGL {

namespace {

// Position changes below this count as none in setValue, and the wheel does not store a change
// this small either.
constexpr float kSamePosition = 0.0001f;

// A NaN passes through the clamp unchanged; storePosition is what turns it into 0.
float Clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

} // namespace

SelectorControl::SelectorControl() {
    setFocusable(true);
}

// A maximum below the minimum still counts as a usable range. That is why the limits elsewhere are
// sorted with min and max before a value is held between them.
bool SelectorControl::isEmptyRange() const {
    // The negated comparison also catches a range that is not a number.
    return mSteps == 0 || !(mMaximum != mMinimum);
}

// Rounds to the nearest step: with 4 steps, position 0.62 gives 2.48 + 0.5 = 2.98, so step 2. The
// product is taken in double because a float cannot hold every step count above 2^24. The position
// may lie outside 0 to 1, so the index can exceed mSteps.
int32_t SelectorControl::getStepIndex() const {
    if (isEmptyRange()) return 0;
    return WholePart(static_cast<double>(mPosition) * mSteps + 0.5);
}

// Builds the value from the rounded step, not from the raw position. For -1 to 1 in 2 steps,
// position 0.7 rounds to step 1 and gives -1 + 1 * 1 = 0.
float SelectorControl::getValue() const {
    if (isEmptyRange()) return mMinimum;
    const double step = (static_cast<double>(mMaximum) - mMinimum) / mSteps;
    return static_cast<float>(mMinimum + step * getStepIndex());
}

bool SelectorControl::storePosition(float position) {
    // A NaN has to go before the comparison below: it is unequal even to itself, so it would count
    // as a change on every call. Other positions are stored without clamping.
    if (isEmptyRange() || std::isnan(position)) position = 0.0f;
    if (position == mPosition) return false;
    mPosition = position;
    invalidate(0);
    return true;
}

void SelectorControl::setValue(float value) {
    // The empty case is taken first, as the division needs a maximum that differs from the
    // minimum. For 10 to 20, the value 17.4 gives 0.74. Listeners are not told of a value set this
    // way.
    const float position = isEmptyRange() ? 0.0f : (value - mMinimum) / (mMaximum - mMinimum);
    if (std::fabs(position - mPosition) < kSamePosition) return;
    storePosition(position);
}

// The position stays when a bound moves, so the same position now stands for another value. The
// default is only pushed up to the new minimum, never down.
void SelectorControl::setMinimum(float minimum) {
    if (minimum == mMinimum) return;
    mMinimum = minimum;
    if (mDefault < minimum) mDefault = minimum;
    if (isEmptyRange()) mPosition = 0.0f;
    invalidate(0);
}

// The counterpart of setMinimum: the default is only pulled down. A maximum below the minimum is
// accepted and makes the range run backwards.
void SelectorControl::setMaximum(float maximum) {
    if (maximum == mMaximum) return;
    mMaximum = maximum;
    if (mDefault > maximum) mDefault = maximum;
    if (isEmptyRange()) mPosition = 0.0f;
    invalidate(0);
}

void SelectorControl::setDefaultValue(float value) {
    // The bounds are sorted first so that a reversed range works too. With minimum 6 and maximum
    // 5.5, a default of -4 becomes 5.5.
    mDefault = std::min(std::max(value, std::min(mMinimum, mMaximum)), std::max(mMinimum, mMaximum));
}

void SelectorControl::setPicture(int32_t id) {
    mPicture.setId(id, getPictureManager());
    // The fit reads the picture just set, so it has to follow setId. If no picture is available,
    // the size stays as it was.
    fitToPicture();
    invalidate(0);
}

// The left and top edges stay put. In frames mode a frame fills the control, so both sizes follow
// it. In handle mode only the size across the track follows the handle, and the length of the
// track is kept.
void SelectorControl::fitToPicture() {
    const QX::UIA::Picture* picture = mPicture.get();
    if (picture == nullptr) return;
    Rect rect = getRect();
    if (mFramesMode) {
        rect.right = rect.left + picture->getFrameWidth();
        rect.bottom = rect.top + picture->getFrameHeight();
    } else if (mVertical) {
        rect.right = rect.left + picture->getFrameWidth();
    } else {
        rect.bottom = rect.top + picture->getFrameHeight();
    }
    // An unchanged rectangle is not laid out again.
    if (!(rect == getRect())) layout(rect);
}

void SelectorControl::attach(Form* form) {
    // The base class is attached first here and detached last in detach, so the background and the
    // picture are acquired and released while the control is attached.
    Control::attach(form);
    acquireItem(mBackground);
    mPicture.acquire(getPictureManager());
    fitToPicture();
}

void SelectorControl::detach() {
    releaseItem(mBackground);
    mPicture.release(getPictureManager());
    Control::detach();
}

bool SelectorControl::isTransparent() const {
    if (!mBackground.isTransparent()) return false;
    const QX::UIA::Picture* picture = mPicture.get();
    // In frames mode the frame is what covers the control, so its own transparency decides. A
    // handle covers only part of the track, so even an opaque one leaves the control transparent.
    if (mFramesMode && picture != nullptr) return picture->isTransparent();
    return true;
}

Rect SelectorControl::handleRect() const {
    const QX::UIA::Picture* picture = mPicture.get();
    const Rect& r = getRect();
    if (picture == nullptr) return {};
    const int32_t w = picture->getFrameWidth(), h = picture->getFrameHeight();
    const int32_t width = r.right - r.left, height = r.bottom - r.top;
    int32_t x = r.left, y = r.top;
    // Vertical positions count from the bottom, so the offset is subtracted. With height 101 and a
    // handle 10 high, position 0 puts the top at 91, position 0.5 at 91 - 45 = 46 and position 1
    // at 91 - 90 = 1. Horizontally the offset is added from the left edge, over a travel of width
    // - w - 1.
    if (mVertical)
        y = r.top + (height - h) - WholePart(static_cast<double>(mPosition) * (height - h - 1));
    else
        x = r.left + WholePart(static_cast<double>(width - w - 1) * mPosition);
    return {x, y, x + w, y + h};
}

bool SelectorControl::getOpaqueRegion(QX::GP::Region& out) const {
    const QX::UIA::Picture* picture = mPicture.get();
    // The whole control is offered if the background or the frame is opaque. Failing that, an
    // opaque handle still gives its own rectangle, though isTransparent reports true then. When
    // the result is false, out is left untouched.
    if (!mBackground.isTransparent() || (mFramesMode && picture != nullptr && !picture->isTransparent())) {
        out.setRect(getRect());
        return true;
    }
    if (!mFramesMode && picture != nullptr && !picture->isTransparent()) {
        out.setRect(handleRect());
        return true;
    }
    return false;
}

void SelectorControl::drawContent(QX::UIA::Picture& picture) {
    const Rect& r = getRect();
    mBackground.draw(picture, r, 0, ClipOf(picture, r));
    const QX::UIA::Picture* source = mPicture.get();
    if (source != nullptr) {
        if (mFramesMode) {
            // At least one frame is assumed, so the index limits below stay valid.
            const int32_t frames = std::max(source->getFrameCount(), 1);
            // With mDisabledFrame the last frame is kept for the disabled state and an enabled
            // control spreads its positions over the others. With 5 frames, position 0.6 gives 0.6
            // * 4 = 2.4, frame 2; with the last one kept back it gives 0.6 * 3 = 1.8, frame 1.
            int32_t frame;
            if (!isEnabled() && mDisabledFrame)
                frame = frames - 1;
            else
                frame = WholePart(static_cast<double>(mPosition) *
                                  (frames - 1 - (isEnabled() && mDisabledFrame ? 1 : 0)));
            // The clamp is needed because the position can lie outside 0 to 1, and because a
            // single frame with mDisabledFrame makes the factor above -1.
            picture.drawFrame(r.left, r.top, *source, std::clamp(frame, 0, frames - 1), nullptr);
        } else {
            const Rect handle = handleRect();
            // A handle picture has its disabled look in frame 1, not in the last frame as a strip
            // does.
            picture.drawFrame(handle.left, handle.top, *source, !isEnabled() && mDisabledFrame ? 1 : 0,
                              nullptr);
        }
    }
    // The base class draws last, on top of the picture, and only when there is focus to show.
    if (hasKeyFocus() || hasFocusMark()) Control::drawContent(picture);
}

// Measures the pointer's angle around the centre as a fraction of a turn, running from the bottom
// (0) over the left (0.25) and the top (0.5) to the right (0.75). The centre lies where dx and dy
// are 16, so an mCentreX of 2 puts it 14 pixels from the left edge.
float SelectorControl::rotaryPosition(int32_t x, int32_t y) const {
    const Rect& r = getRect();
    int32_t dx = x - r.left + static_cast<int32_t>(mCentreX);
    int32_t dy = y - r.top + static_cast<int32_t>(mCentreY);
    const bool dxNegative = dx < 0, dyNegative = dy < 0;
    // During a grab the pointer can go past the left or top edge. A negative distance is mirrored
    // to the other side, and the flags remember it so that the angle can be turned back below. In
    // a width of 32, dx -8 becomes 40, so u is 1.5 instead of -1.5.
    if (dxNegative) dx = (r.right - r.left) - dx;
    if (dyNegative) dy = (r.bottom - r.top) - dy;
    const double u = dx / 16.0 - 1.0;
    const double v = 1.0 - dy / 16.0;
    double t = 0.0;
    // At the exact centre there is no direction and the length is 0, so t stays 0. The clamp keeps
    // rounding errors from giving acos an argument outside -1 to 1, which would yield NaN.
    if (u != 0.0 || v != 0.0)
        t = std::acos(std::clamp(-v / std::sqrt(u * u + v * v), -1.0, 1.0)) / (2.0 * std::numbers::pi);
    // acos covers only half a turn, so the right half is the complement. A mirrored dx is also
    // above 16 but belongs to the left half, hence the flag.
    if (!dxNegative && dx > 16) t = 1.0 - t;
    if (dyNegative) {
        // Undoes the vertical mirroring. On the right half t is already 1 - t, which makes the
        // difference negative, and adding a turn brings it back into range.
        t = 0.5 - t;
        if (t < 0.0) t += 1.0;
    }
    t = std::clamp(t, 0.0, 1.0);
    // Positions 0 and 1 meet at the bottom. Without free rotation, a step from one bottom quarter
    // into the other keeps the old position, so a knob at 0.9 does not drop to 0.06 when the
    // pointer crosses the gap.
    if (!mFreeRotation && ((t >= 0.75 && mPosition <= 0.25f) || (t <= 0.25 && mPosition >= 0.75f)))
        return mPosition;
    return static_cast<float>(t);
}

float SelectorControl::pointerPosition(int32_t x, int32_t y, int32_t modifiers, bool press) {
    const Rect& r = getRect();
    const int32_t width = r.right - r.left, height = r.bottom - r.top;
    switch (mMouseMode) {
    case kJump: {
        // The margins at both ends are left out of the travel. With height 101 and margin 8 it is
        // 84 pixels, so y 50 gives 1 - 42 / 84 = 0.5. The lower limit of 1 prevents a division by
        // zero in a control smaller than its margins.
        const int32_t m = mTrackMargin;
        if (mVertical)
            return Clamp01(1.0f - static_cast<float>(y - r.top - m) / std::max(height - 2 * m - 1, 1));
        return Clamp01(static_cast<float>(x - r.left - m) / std::max(width - 2 * m - 1, 1));
    }
    case kRotary:
        return rotaryPosition(x, y);
    default:
        break;
    }
    const int32_t coordinate = mVertical ? y : x;
    // A press only anchors the drag and returns the current position, so it moves nothing. Mode
    // numbers other than jump and rotary also end up here.
    if (press) {
        mDragStart = mPosition;
        mLastCoordinate = coordinate;
        return mPosition;
    }
    float sensitivity = mSensitivity;
    // The anchor follows the pointer, so the fine factor applies only to distance covered while
    // Shift is down. Switching it during a drag causes no jump.
    if ((modifiers & QX::UIA::kShiftBit) != 0) sensitivity *= mFineFactor;
    const int32_t moved = coordinate - mLastCoordinate;
    const float position = mVertical ? mDragStart - sensitivity * moved / std::max(height - 1, 1)
                                     : mDragStart + sensitivity * moved / std::max(width - 1, 1);
    // Beyond an end the anchor is not updated. If 0.9 was reached at y 50 with 100 pixels of
    // travel, y 20 gives 1, and coming back to y 45 gives 0.95, measured from y 50.
    if (position > 1.0f) return 1.0f;
    if (position < 0.0f) return 0.0f;
    mDragStart = position;
    mLastCoordinate = coordinate;
    return position;
}

// Some gestures write value even when the result is false, so the caller may use it only on true.
// Zero counts only strictly inside the range: -1 to 1 resets, 0 to 1 does not. The control press
// works with whichever button is pressed.
bool SelectorControl::resetValue(const QX::UIA::MouseButtonEvent& event, float& value) const {
    const bool leftDouble = event.button == 1 && event.action == 3;
    switch (mResetGesture) {
    case kResetZeroOnDoubleClick:
        value = 0.0f;
        return leftDouble && std::min(mMinimum, mMaximum) < 0.0f && std::max(mMinimum, mMaximum) > 0.0f;
    case kResetDefaultOnDoubleClick:
        value = mDefault;
        return leftDouble;
    case kResetDefaultOnControlPress:
        value = mDefault;
        return event.action == 1 && (event.modifiers & QX::UIA::kCtrlBit) != 0;
    case kResetDefaultOnRightPress:
        value = mDefault;
        return event.action == 1 && event.button == 2;
    default:
        return false;
    }
}

// Keypad 5 has no click to match, so the default is given for the three default gestures alike.
// With kResetNone the value is written too, but the result is false.
bool SelectorControl::keyResetValue(float& value) const {
    if (mResetGesture == kResetZeroOnDoubleClick) {
        value = 0.0f;
        return std::min(mMinimum, mMaximum) < 0.0f && std::max(mMinimum, mMaximum) > 0.0f;
    }
    value = mDefault;
    return mResetGesture >= kResetDefaultOnDoubleClick;
}

void SelectorControl::notify(int32_t code, void* event) {
    // The data lives on the stack, so a listener that needs it after the call has to copy it.
    SelectorEvent data{code, event, getStepIndex(), getValue()};
    notifyListeners(kNotifyValueChanged, &data, false);
}

int SelectorControl::handleKey(const QX::UIA::KeyEvent& key, void* record) {
    // Keys start from the quantised value. With 4 steps over 0 to 1, position 0.62 reads as 0.5,
    // and one step up gives 0.75. In a reversed range the step is negative, so Up still heads for
    // the maximum.
    const float v = getValue();
    const float step = mSteps == 0 ? 0.0f : (mMaximum - mMinimum) / static_cast<float>(mSteps);
    float result = v;
    // Only the low 16 bits are compared, so modifier bits above them do not matter.
    switch (key.keyValue & 0xffff) {
    case DETAIL::kKeyHome:
        result = mMaximum;
        break;
    case DETAIL::kKeyEnd:
        result = mMinimum;
        break;
    case DETAIL::kKeyPageUp:
        result = v + 10.0f * step;
        break;
    case DETAIL::kKeyPageDown:
        result = v - 10.0f * step;
        break;
    case DETAIL::kKeyUp:
        result = v + step;
        break;
    case DETAIL::kKeyDown:
        result = v - step;
        break;
    case DETAIL::kKeyKeypad5:
        // A failed reset may have overwritten result, so the old value is put back.
        if (!keyResetValue(result)) result = v;
        break;
    default:
        return 0;
    }
    result = std::min(std::max(result, std::min(mMinimum, mMaximum)), std::max(mMinimum, mMaximum));
    // At a bound nothing is sent, yet the key still counts as handled.
    if (result != v) {
        setValue(result);
        notify(QX::UIA::kEventKeyDown, record);
    }
    return 1;
}

int SelectorControl::handleEvent(int code, void* record) {
    // The base class sees the event first, and what it handles goes no further.
    if (Control::handleEvent(code, record) != 0) return 1;
    using namespace QX::UIA;
    // Handled before the null check, so it works without a record.
    if (code == kEventGrabCancelled) {
        if (hasMouseGrab()) releaseMouseGrab();
        return 1;
    }
    if (record == nullptr) return 0;
    switch (code) {
    case kEventMouseButton: {
        const auto& e = *static_cast<const MouseButtonEvent*>(record);
        float value = 0.0f;
        // The reset comes before the press. In drag mode pointerPosition then returns the reset
        // position and anchors the drag there, so the gesture is not lost.
        if (resetValue(e, value)) setValue(value);
        if (e.action == 1) {
            storePosition(pointerPosition(e.x, e.y, e.modifiers, true));
            // A press is reported even when the position stays the same, and before the mouse is
            // grabbed.
            notify(code, record);
            grabMouse();
        } else {
            // Releases and double clicks end up here. They are reported as well, before a held
            // grab is let go.
            notify(code, record);
            if (hasMouseGrab()) releaseMouseGrab();
        }
        return 1;
    }
    case kEventMouseMove: {
        if (!hasMouseGrab()) return 0;
        const auto& e = *static_cast<const MouseMoveEvent*>(record);
        // Unlike a button or wheel event, a move is reported only if it changed the position.
        if (storePosition(pointerPosition(e.x, e.y, e.modifiers, false))) notify(code, record);
        return 1;
    }
    case kEventMouseWheel: {
        const auto& e = *static_cast<const MouseWheelEvent*>(record);
        const float notches = static_cast<float>(e.delta) / static_cast<float>(WheelDelta());
        // A notch moves a tenth of the range, or the whole range with Shift. A wheel event is
        // reported even at an end, where the clamp leaves the position as it was.
        const float step = notches * ((e.modifiers & kShiftBit) != 0 ? 1.0f : 0.1f);
        const float position = Clamp01(mPosition + step);
        if (std::fabs(position - mPosition) > kSamePosition) storePosition(position);
        notify(code, record);
        invalidate(0);
        return 1;
    }
    case kEventKeyDown:
        if (!mKeyboard || !hasKeyFocus()) return 0;
        return handleKey(*static_cast<const KeyEvent*>(record), record);
    default:
        return 0;
    }
}

// ---- form data ----

bool SelectorControl::read(QX::GP::Stream& stream) {
    if (!Control::read(stream)) return false;
    RecordReader in(stream);
    const int32_t version = in.i32();
    // Set ahead of the version branches because some older layouts lack these fields. Fields that
    // a layout lacks and that are not set here keep what the control already had, such as the
    // range in version 7.
    mVertical = true;
    mResetGesture = kResetZeroOnDoubleClick;
    mMouseMode = kDrag;
    int32_t pictureId = 0;
    if (version >= 10 && version <= 12) {
        // write puts a 1 here, and the value is not used.
        in.i32();
        pictureId = in.i32();
        // The background reads from the same stream in between the other fields, so it has to be
        // read at exactly this point.
        if (version >= 11 && !mBackground.read(stream)) return false;
        mMinimum = in.f32();
        mMaximum = in.f32();
        mSteps = in.u32();
        mFramesMode = in.flag();
        mVertical = in.flag();
        mKeyboard = in.flag();
        mDisabledFrame = in.flag();
        mMouseMode = in.i32();
        mSensitivity = in.f32();
        mTrackMargin = in.i32();
        mCentreX = in.u32();
        mCentreY = in.u32();
        mFreeRotation = in.flag();
        if (version == 12) {
            mFineFactor = in.f32();
            mDefault = in.f32();
            mResetGesture = in.i32();
        }
    } else if (version == 9 || version == 8) {
        mMinimum = in.f32();
        mMaximum = in.f32();
        mSteps = in.u32();
        pictureId = in.i32();
        mFramesMode = in.flag();
        in.i32();
        mCentreX = in.u32();
        mCentreY = in.u32();
        // Versions 8 and 9 share most of their layout, but the kind takes four bytes in 9 and one
        // in 8. Reading the wrong size would shift the fields that follow.
        const int32_t kind = version == 9 ? in.i32() : in.u8();
        mFreeRotation = in.flag();
        mVertical = in.flag();
        mDisabledFrame = in.flag();
        in.i32();
        mTrackMargin = in.i32();
        if (version == 9) {
            mSensitivity = in.f32();
            // Kinds 0 to 3 combine mode and direction: the first two jump, the next two drag, and
            // even ones are vertical, so 3 is a horizontal drag. Kind 4 is rotary and keeps the
            // direction flag read above. A failure here leaves the fields read so far changed.
            if (kind < 0 || kind > 4) return false;
            if (kind < 4) {
                mMouseMode = kind < 2 ? kJump : kDrag;
                mVertical = kind % 2 == 0;
            } else {
                mMouseMode = kRotary;
            }
        } else {
            const bool drag = in.flag();
            // In version 8 the kind matters only in frames mode and the drag flag only in handle
            // mode. Both are read in either case to stay in step with the record.
            if (mFramesMode) {
                mVertical = true;
                mMouseMode = kind != 0 ? kRotary : kDrag;
            } else {
                mMouseMode = drag ? kDrag : kJump;
            }
        }
    } else if (version == 7) {
        // Version 7 stores a picture and a step count for the strip and for the handle. Both sets
        // are read, and the mode picks one at the end. Flags take four bytes here.
        mFramesMode = in.i32() != 0;
        in.i32();
        const int32_t stripPicture = in.i32();
        in.i32();
        const uint32_t stripSteps = in.u32();
        in.skip(3);
        mCentreX = in.u32();
        mCentreY = in.u32();
        in.skip(5);
        const bool rotary = in.i32() != 0;
        mFreeRotation = in.i32() != 0;
        const int32_t handlePicture = in.i32();
        in.i32();
        mVertical = in.i32() != 0;
        mDisabledFrame = in.i32() != 0;
        const uint32_t handleSteps = in.u32();
        mTrackMargin = in.i32();
        in.i32();
        const bool drag = in.i32() != 0;
        if (mFramesMode) {
            pictureId = stripPicture;
            mSteps = stripSteps;
            mVertical = true;
            mMouseMode = rotary ? kRotary : kDrag;
        } else {
            pictureId = handlePicture;
            mSteps = handleSteps;
            mMouseMode = drag ? kDrag : kJump;
        }
    } else {
        return false;
    }
    // A record that ends early is caught here, before the picture is replaced.
    if (!stream.isGood()) return false;
    mPicture.setId(pictureId, getPictureManager());
    // Runs after the range is known, since a stored default, or one kept from before, may lie
    // outside it.
    setDefaultValue(mDefault);
    if (isEmptyRange()) mPosition = 0.0f;
    fitToPicture();
    return true;
}

bool SelectorControl::write(QX::GP::Stream& stream) {
    if (!Control::write(stream)) return false;
    RecordWriter out(stream);
    // The fields have to keep the order of the version 12 branch in read. The 1 fills the field
    // that read skips.
    out.i32(12).i32(1).i32(mPicture.getId());
    if (!mBackground.write(stream)) return false;
    out.f32(mMinimum).f32(mMaximum).u32(mSteps);
    out.flag(mFramesMode).flag(mVertical).flag(mKeyboard).flag(mDisabledFrame);
    out.i32(mMouseMode).f32(mSensitivity).i32(mTrackMargin).u32(mCentreX).u32(mCentreY).flag(mFreeRotation);
    out.f32(mFineFactor).f32(mDefault).i32(mResetGesture);
    return stream.isGood();
}

} // namespace QX::KGL
