/*
 * Turns a level into a frame number of a multi-frame picture and draws that frame, with a frame of
 * a second strip on top. A record supplies the picture id, the range and the second strip's size;
 * attach then loads the picture and divides its frames, so it needs those values first. Later
 * changes of range or level pass through updateFrames, and a redraw follows only when an index
 * moves.
 */
#include "LevelMonitorControl_KGL.h"

#include "Picture_UIA.h"

#include <algorithm>

namespace QX::KGL {

void LevelMonitorControl::Register() {
    RegisterControlType(&Name, &Create);
    AddControlFactory("levelMonitor.dll", &Create);
}

bool LevelMonitorControl::isTransparent() const {
    const QX::UIA::Picture* picture = mPicture.get();
    return picture == nullptr || picture->isTransparent();
}

bool LevelMonitorControl::updateFrames() {
    // Unsigned 32-bit products, as the meters have always computed them; a zero range shows the
    // first frames.
    const auto index = [this](uint32_t count, uint32_t level) -> int32_t {
        if (count == 0 || mRange == 0) return 0;
        // With 10 frames and a range of 255, level 128 gives 1280 / 255 = 5. Level 255 gives 10,
        // one past the end, so it is cut to 9.
        const uint32_t i = count * level / mRange;
        return static_cast<int32_t>(i >= count ? count - 1 : i);
    };
    const int32_t first = index(mFirstCount, mLevel);
    const int32_t second = index(mSecondCount, mSecondLevel);
    const bool changed = first != mFirstIndex || second != mSecondIndex;
    mFirstIndex = first;
    mSecondIndex = second;
    return changed;
}

void LevelMonitorControl::attach(Form* form) {
    Control::attach(form);
    mPicture.acquire(getPictureManager());
    const QX::UIA::Picture* picture = mPicture.get();
    if (picture == nullptr) {
        mFirstCount = mSecondCount = 0;
    } else {
        // Of 10 frames, a stored second count of 2 leaves 8 for the first strip; a count of 25
        // leaves it none and is itself cut to 10.
        const auto frames = static_cast<uint32_t>(std::max(1, picture->getFrameCount()));
        mFirstCount = frames > mSecondCount ? frames - mSecondCount : 0;
        mSecondCount = std::min(mSecondCount, frames);
    }
    updateFrames();
    if (picture == nullptr) return;
    const Rect& r = getRect();
    const int32_t w = picture->getFrameWidth(), h = picture->getFrameHeight();
    // The top left corner stays and the size follows the picture: a rectangle of 2, 3, 30, 30 with
    // frames of 6 x 4 becomes 2, 3, 8, 7.
    if (r.right - r.left != w || r.bottom - r.top != h) layout({r.left, r.top, r.left + w, r.top + h});
}

void LevelMonitorControl::detach() {
    // The release needs the picture manager, so it comes before the base class detaches from the
    // form.
    mPicture.release(getPictureManager());
    Control::detach();
}

void LevelMonitorControl::drawContent(QX::UIA::Picture& picture) {
    const QX::UIA::Picture* source = mPicture.get();
    if (source == nullptr) return;
    const Rect& r = getRect();
    if (mFirstCount > 0) picture.drawFrame(r.left, r.top, *source, mFirstIndex, nullptr);
    if (mSecondCount > 0)
        picture.drawFrame(r.left, r.top, *source, static_cast<int32_t>(mFirstCount) + mSecondIndex, nullptr);
}

bool LevelMonitorControl::read(QX::GP::Stream& stream) {
    if (!Control::read(stream)) return false;
    const int32_t version = stream.readInt32();
    if (!stream.isGood()) return false;
    if (version == 3) {
        stream.readInt32();
        const int32_t id = stream.readInt32();
        const uint32_t range = stream.readUInt32();
        const uint32_t second = stream.readUInt32();
        // The fields wait in locals until the whole record is read, so a short one leaves the
        // meter's own members unchanged. The null manager puts off loading the picture until
        // attach.
        if (!stream.isGood()) return false;
        mPicture.setId(id, nullptr);
        mRange = range;
        mSecondCount = second;
        return true;
    }
    if (version == 2) {
        stream.readInt32();
        const int32_t id = stream.readInt32();
        for (int i = 0; i < 3; ++i)
            stream.readInt32();
        const uint32_t second = stream.readUInt32();
        const uint32_t range = stream.readUInt32();
        stream.readInt32();
        if (!stream.isGood()) return false;
        setPicture(id);
        mSecondCount = second;
        mRange = range;
        return true;
    }
    return false;
}

bool LevelMonitorControl::write(QX::GP::Stream& stream) {
    if (!Control::write(stream)) return false;
    stream.writeInt32(3);
    // read skips this field, but it must stay in place for the fields behind it to line up.
    stream.writeInt32(1);
    stream.writeInt32(mPicture.getId());
    stream.writeInt32(static_cast<int32_t>(mRange));
    stream.writeInt32(static_cast<int32_t>(mSecondCount));
    return stream.isGood();
}

void LevelMonitorControl::setPicture(int32_t pictureId) {
    if (pictureId == mPicture.getId()) return;
    if (mPicture.setId(pictureId, getPictureManager()) && pictureId != 0) invalidate(0);
}

void LevelMonitorControl::setRange(uint32_t range) {
    if (range == mRange) return;
    mRange = range;
    if (updateFrames()) invalidate(0);
}

void LevelMonitorControl::setLevel(uint32_t level) {
    if (level == mLevel) return;
    mLevel = level;
    if (updateFrames()) invalidate(0);
}

} // namespace QX::KGL
