/*
 * Turns typed values into bytes of a storage and back. Integers, floats and string lengths pass
 * through readRaw or writeRaw, which build a 32-bit word in the current byte order, and the typed
 * methods mask, widen or reinterpret that word. Below them, readBytes and writeBytes hand the
 * bytes to the storage and check for a null one. Errors stay in the storage, so a value alone does
 * not tell whether it arrived whole.
 */
#include "Streams/Stream_GP.h"

#include <cstring>

namespace QX::GP {

Stream::Stream(IStorage* storage) : mStorage(storage) {}

bool Stream::isGood() const {
    return mStorage != nullptr && mStorage->isGood();
}

bool Stream::seek(int position) {
    if (mStorage == nullptr) return false;
    bool refused = position < 0;
    // The end check applies to read mode only. With a size of 8, position 8 is accepted and 9
    // refused; a negative size turns the check off.
    if (!refused && mStorage->getMode() == kModeRead) {
        const long long size = mStorage->getSize();
        refused = size >= 0 && position > size;
    }
    if (refused) {
        // The storage is failed without being moved, so the old position is kept.
        mStorage->fail();
        return false;
    }
    mStorage->setPosition(position, kSeekStart);
    // The position is read back, so a move that ended elsewhere also answers false.
    return isGood() && mStorage->getPosition() == position;
}

bool Stream::flush() {
    return mStorage != nullptr && mStorage->flush();
}

// Values are put together byte by byte, so the result does not depend on the machine's order.
void Stream::writeRaw(uint32_t value, int bytes) {
    // Room for four bytes, so bytes must be 1 to 4.
    unsigned char data[4];
    for (int i = 0; i < bytes; ++i) {
        // Most significant first, two bytes of 0x2345 use shifts 8 and 0 and give 0x23, 0x45.
        const int shift = mByteOrder == kByteOrderLittleEndian ? 8 * i : 8 * (bytes - 1 - i);
        data[i] = static_cast<unsigned char>(value >> shift);
    }
    writeBytes(data, bytes);
}

uint32_t Stream::readRaw(int bytes) {
    // Zeroed first, so bytes that a short read leaves out add nothing to the value.
    unsigned char data[4] = {0, 0, 0, 0};
    readBytes(data, bytes);
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        const int shift = mByteOrder == kByteOrderLittleEndian ? 8 * i : 8 * (bytes - 1 - i);
        value |= static_cast<uint32_t>(data[i]) << shift;
    }
    return value;
}

void Stream::writeUInt8(int value) {
    writeRaw(static_cast<uint32_t>(value) & 0xFFu, 1);
}
void Stream::writeBool(bool value) {
    writeRaw(value ? 1u : 0u, 1);
}
void Stream::writeInt16(int value) {
    writeRaw(static_cast<uint32_t>(value) & 0xFFFFu, 2);
}
void Stream::writeInt32(int32_t value) {
    writeRaw(static_cast<uint32_t>(value), 4);
}

void Stream::writeString(const std::string& value) {
    // A string that a 32-bit length cannot describe is not written at all.
    if (value.size() > static_cast<size_t>(INT32_MAX)) {
        if (mStorage != nullptr && mStorage->isOpen()) mStorage->failWrite();
        return;
    }
    const int length = static_cast<int>(value.size());
    writeInt32(length);
    if (length > 0) writeBytes(value.data(), length);
}

void Stream::writeBytes(const void* buffer, int count) {
    if (mStorage != nullptr) mStorage->write(buffer, count);
}

int Stream::readUInt8() {
    return static_cast<int>(readRaw(1));
}
int Stream::readInt8() {
    // The step through int8_t brings the sign back: 0x80 becomes -128, not 128.
    return static_cast<int>(static_cast<int8_t>(readRaw(1)));
}
int Stream::readInt16() {
    return static_cast<int>(readRaw(2));
}
int32_t Stream::readInt32() {
    return static_cast<int32_t>(readRaw(4));
}
uint32_t Stream::readUInt32() {
    return readRaw(4);
}

float Stream::readFloat() {
    const uint32_t bits = readRaw(4);
    float value;
    // Copying the bits avoids reading an integer object through a float pointer, which the
    // language does not allow.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool Stream::readString(std::string& out) {
    out.clear();
    const int32_t length = readInt32();
    // This also covers a missing storage, so mStorage can be used below without a null check.
    if (!isGood()) return false;
    // The length comes from the data: it is checked against what the storage still holds before
    // anything is allocated for it.
    const long long size = mStorage->getSize();
    const long long position = mStorage->getPosition();
    // When size or position is unknown (negative), nothing counts as remaining and only an empty
    // string passes.
    const long long remaining = size >= 0 && position >= 0 ? size - position : 0;
    if (length < 0 || length > remaining) {
        mStorage->fail();
        return false;
    }
    if (length == 0) return true;
    out.assign(static_cast<size_t>(length), '\0');
    // On a short read out keeps its full length; only the answer tells that it is incomplete.
    const int got = readBytes(out.data(), length);
    return got == length;
}

char* Stream::readShortString() {
    const int length = readUInt8();
    // The parentheses zero the block, which has one byte more than the text for the terminator. A
    // length byte that could not be read counts as 0 and still gives a block to free.
    char* text = new char[static_cast<size_t>(length) + 1]();
    if (length > 0) readBytes(text, length);
    return text;
}

int Stream::readBytes(void* buffer, int count) {
    if (mStorage == nullptr) return 0;
    return mStorage->read(buffer, count);
}

} // namespace QX::GP
