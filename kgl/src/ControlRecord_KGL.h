// Small helpers of the value controls: the fields of their form records (int32 little-endian, bools
// and uint8 as one byte, floats as their 32-bit pattern), the whole part of a number that may lie
// outside the int32 range, and the part of a control that a picture's clip leaves to draw.
#pragma once

#include "Picture_UIA.h"
#include "Streams/Stream_GP.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace QX::KGL {

// The whole part (towards zero), held to the int32 range; 0 for a value that is not a number.
inline int32_t WholePart(double value) {
    if (std::isnan(value)) return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

// The rectangle within the picture's clip (the rectangle itself when the picture does not clip).
inline QX::UIA::Picture::Rect ClipOf(const QX::UIA::Picture& picture, const QX::UIA::Picture::Rect& rect) {
    if (!picture.isClipping()) return rect;
    const QX::UIA::Picture::Rect clip = picture.getClipRect();
    return {std::max(rect.left, clip.left), std::max(rect.top, clip.top), std::min(rect.right, clip.right),
            std::min(rect.bottom, clip.bottom)};
}

struct RecordReader {
    explicit RecordReader(QX::GP::Stream& s) : stream(s) {}
    int32_t i32() { return stream.readInt32(); }
    uint32_t u32() { return stream.readUInt32(); }
    int32_t u8() { return stream.readUInt8(); }
    bool flag() { return stream.readUInt8() != 0; }
    float f32() { return std::bit_cast<float>(stream.readUInt32()); }
    // Skips int32 fields.
    void skip(int count) {
        for (int i = 0; i < count; ++i)
            stream.readInt32();
    }
    QX::GP::Stream& stream;
};

struct RecordWriter {
    explicit RecordWriter(QX::GP::Stream& s) : stream(s) {}
    RecordWriter& i32(int32_t v) {
        stream.writeInt32(v);
        return *this;
    }
    RecordWriter& u32(uint32_t v) { return i32(static_cast<int32_t>(v)); }
    RecordWriter& flag(bool v) {
        stream.writeUInt8(v ? 1 : 0);
        return *this;
    }
    RecordWriter& f32(float v) { return i32(std::bit_cast<int32_t>(v)); }
    QX::GP::Stream& stream;
};

} // namespace QX::KGL
