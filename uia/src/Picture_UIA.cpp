#include "Picture_UIA.h"

#include <algorithm>
#include <new>

namespace QX::UIA {

namespace {

uint32_t Swap32(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

uint32_t LittleEndianWord(const uint8_t* b) {
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

} // namespace

int64_t RemainingBytes(QX::GP::Stream& stream) {
    QX::GP::IStorage* storage = stream.getStorage();
    if (storage == nullptr) return -1;
    const long long size = storage->getSize();
    const int position = storage->getPosition();
    if (size < 0 || position < 0) return -1;
    return std::max<int64_t>(0, static_cast<int64_t>(size) - position);
}

bool PictureProperties::read(QX::GP::Stream& stream) {
    stream.readInt32();
    mTransparent = stream.readUInt8() != 0;
    mFrameLayout = stream.readInt32();
    mFrameCount = stream.readInt32();
    mBorderFlags = stream.readInt32();
    mTop = stream.readUInt32();
    mBottom = stream.readUInt32();
    mLeft = stream.readUInt32();
    mRight = stream.readUInt32();
    return true;
}

bool PictureProperties::write(QX::GP::Stream& stream) {
    stream.writeInt32(1);
    stream.writeBool(mTransparent);
    stream.writeInt32(mFrameLayout);
    stream.writeInt32(mFrameCount);
    stream.writeInt32(mBorderFlags);
    stream.writeInt32(static_cast<int32_t>(mTop));
    stream.writeInt32(static_cast<int32_t>(mBottom));
    stream.writeInt32(static_cast<int32_t>(mLeft));
    stream.writeInt32(static_cast<int32_t>(mRight));
    return true;
}

bool Picture::create(int32_t width, int32_t height) {
    mPixels.clear();
    mWidth = 0;
    mHeight = 0;
    if (width < 0 || height < 0) return false;
    try {
        mPixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
    } catch (const std::bad_alloc&) {
        return false;
    }
    mWidth = width;
    mHeight = height;
    return true;
}

uint32_t Picture::getPixel(int32_t x, int32_t y) const {
    return mPixels.at(static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x));
}

void Picture::setPixel(int32_t x, int32_t y, uint32_t colour) {
    mPixels.at(static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)) = colour;
}

void Picture::fill(uint32_t colour) {
    std::fill(mPixels.begin(), mPixels.end(), colour);
}

void Picture::flipVertical() {
    const auto w = static_cast<size_t>(mWidth);
    for (int32_t i = 0; i < mHeight / 2; ++i) {
        auto top = mPixels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(i) * w);
        auto bottom = mPixels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(mHeight - 1 - i) * w);
        std::swap_ranges(top, top + static_cast<std::ptrdiff_t>(w), bottom);
    }
}

bool Picture::readTGA(QX::GP::Stream& stream, bool checkTransparency) {
    stream.readUInt8(); // id length
    stream.readUInt8(); // colour map type
    stream.readUInt8(); // image type
    stream.readInt16(); // colour map start
    stream.readInt16(); // colour map length
    stream.readUInt8(); // colour map entry size
    stream.readInt16(); // x origin
    stream.readInt16(); // y origin
    const int32_t width = stream.readInt16();
    const int32_t height = stream.readInt16();
    const int depth = stream.readUInt8();
    const int descriptor = stream.readUInt8();
    if (!stream.isGood()) return false;
    if (depth != 16 && depth != 24 && depth != 32) return false;
    const int64_t count = static_cast<int64_t>(width) * height;
    const int64_t remaining = RemainingBytes(stream);
    if (remaining < 0 || count * (depth / 8) > remaining) return false;
    if (!create(width, height)) return false;
    if (checkTransparency) mTransparent = false;

    const bool little = stream.getByteOrder() == QX::GP::kByteOrderLittleEndian;
    const int bytesPerPixel = depth / 8;
    // Row by row, so that the buffer of raw bytes stays one row long.
    std::vector<uint8_t> row(static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixel));
    for (int32_t y = 0; y < height; ++y) {
        if (!row.empty() &&
            stream.readBytes(row.data(), static_cast<int>(row.size())) != static_cast<int>(row.size()))
            return false;
        uint32_t* out = mPixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* b = row.data() + static_cast<size_t>(x) * static_cast<size_t>(bytesPerPixel);
            uint32_t pixel = 0;
            if (depth == 32) {
                pixel = LittleEndianWord(b);
                if (!little) pixel = Swap32(pixel);
                if (checkTransparency && (pixel >> 24) != 0xFF) mTransparent = true;
            } else if (depth == 24) {
                pixel =
                    0xFF000000u | static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[1]) << 8 | b[0];
            } else {
                const uint32_t v = little ? (b[0] | b[1] << 8) : (b[1] | b[0] << 8);
                if (v != 0) {
                    pixel = 0xFF000000u | (v & 0x1Fu) << 3 | (v & 0x3E0u) << 6 | (v & 0x7C00u) << 9;
                } else if (checkTransparency) {
                    mTransparent = true;
                }
            }
            out[x] = pixel;
        }
    }
    if ((descriptor & 0x20) == 0) flipVertical();
    return true;
}

int64_t Picture::writeTGA(QX::GP::Stream& stream) const {
    stream.writeUInt8(0);
    stream.writeUInt8(0);
    stream.writeUInt8(2);
    stream.writeInt16(0);
    stream.writeInt16(0);
    stream.writeUInt8(0);
    stream.writeInt16(0);
    stream.writeInt16(0);
    stream.writeInt16(mWidth);
    stream.writeInt16(mHeight);
    stream.writeUInt8(32);
    stream.writeUInt8(0);
    std::vector<uint8_t> row(static_cast<size_t>(mWidth) * 4);
    for (int32_t y = mHeight - 1; y >= 0; --y) {
        const uint32_t* in = mPixels.data() + static_cast<size_t>(y) * static_cast<size_t>(mWidth);
        for (int32_t x = 0; x < mWidth; ++x) {
            for (int i = 0; i < 4; ++i)
                row[static_cast<size_t>(x) * 4 + static_cast<size_t>(i)] =
                    static_cast<uint8_t>(in[x] >> (8 * i));
        }
        if (!row.empty()) stream.writeBytes(row.data(), static_cast<int>(row.size()));
    }
    return static_cast<int64_t>(mWidth) * mHeight * 4 + kTgaHeaderBytes;
}

} // namespace QX::UIA
