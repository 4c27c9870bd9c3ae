/*
 * Lays out packets front to back, reserving space through take, whose failure is sticky: later
 * writes do nothing until a reset. A message's tag string is sized in advance, so each add call
 * fills one reserved tag and appends its value at the cursor. Call begin first, then for each
 * packet reset or beginBundle, then beginMessage, the add calls and endMessage; in a bundle the
 * message calls may repeat.
 */
#include "OscPacketWriter.h"

#include <cstring>

void OscPacketWriter::begin(void* buffer, std::size_t capacity) {
    mStart = static_cast<unsigned char*>(buffer);
    mEnd = mStart + (buffer != nullptr ? capacity : 0);
    reset();
}

void OscPacketWriter::reset() {
    mCursor = mStart;
    mMode = Mode::kNone;
    mTagCursor = mTagEnd = nullptr;
    mSizeSlot = nullptr;
    mFailed = false;
}

unsigned char* OscPacketWriter::take(std::size_t n) {
    if (mFailed || static_cast<std::size_t>(mEnd - mCursor) < n) {
        mFailed = true;
        return nullptr;
    }
    unsigned char* p = mCursor;
    mCursor += n;
    return p;
}

void OscPacketWriter::writeWord(std::uint32_t value) {
    if (unsigned char* p = take(4)) WriteBigEndian32(p, value);
}

void OscPacketWriter::writePaddedText(const char* text) {
    std::size_t n = std::strlen(text);
    // At least one zero is added even when the text already fills its words: 3 characters take 4
    // bytes, 4 characters take 8.
    std::size_t padded = n + 4 - n % 4;
    if (unsigned char* p = take(padded)) {
        std::memcpy(p, text, n);
        std::memset(p + n, 0, padded - n);
    }
}

void OscPacketWriter::beginBundle(OscTimeTag tag) {
    reset();
    mMode = Mode::kBundle;
    if (unsigned char* p = take(8)) std::memcpy(p, "#bundle", 8);
    tag = ClampTimeTag(tag);
    writeWord(static_cast<std::uint32_t>(tag >> 32));
    writeWord(static_cast<std::uint32_t>(tag));
}

void OscPacketWriter::beginMessage(const char* address, int argumentCount) {
    if (mMode == Mode::kBundle) {
        // Kept so that endMessage can replace the placeholder once the size is known.
        mSizeSlot = mCursor;
        writeWord(0);
    } else {
        mMode = Mode::kMessage;
    }
    writePaddedText(address);
    std::size_t slots = argumentCount > 0 ? static_cast<std::size_t>(argumentCount) : 0;
    // Room for the comma, the slots and at least one zero, rounded up to four: 2 slots give 4
    // bytes, 3 slots give 8.
    std::size_t tagBytes = slots + 5 - (slots + 1) % 4;
    unsigned char* tags = take(tagBytes);
    if (tags == nullptr) return;
    std::memset(tags, 0, tagBytes);
    tags[0] = ',';
    mTagCursor = reinterpret_cast<char*>(tags + 1);
    mTagEnd = mTagCursor + slots;
}

void OscPacketWriter::addFloat(float value) {
    if (mFailed) return;
    // Outside a message both pointers are null and therefore equal, so a stray argument fails the
    // packet too.
    if (mTagCursor == mTagEnd) {
        mFailed = true;
        return;
    }
    *mTagCursor++ = 'f';
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    writeWord(bits);
}

void OscPacketWriter::addString(const char* text) {
    if (mFailed) return;
    if (mTagCursor == mTagEnd) {
        mFailed = true;
        return;
    }
    *mTagCursor++ = 's';
    writePaddedText(text);
}

bool OscPacketWriter::endMessage() {
    if (mFailed) return false;
    if (mMode == Mode::kBundle && mSizeSlot != nullptr) {
        // The size excludes its own 4-byte field: "/x" without arguments stores 8, four bytes each
        // for address and tags.
        WriteBigEndian32(mSizeSlot, static_cast<std::uint32_t>(mCursor - mSizeSlot - 4));
    }
    mTagCursor = mTagEnd = nullptr;
    mSizeSlot = nullptr;
    return true;
}
