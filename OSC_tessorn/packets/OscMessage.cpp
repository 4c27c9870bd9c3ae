/*
 * Reads a message in place, without copying: the returned texts point into the datagram and live
 * only as long as its bytes. Parse checks the address and sets one cursor on the tags and one on
 * the arguments. Each next call then checks both and moves them together.
 */
#include "OscMessage.h"

#include "OscError.h"

#include <cstring>

const unsigned char* OscMessage::skipPaddedText(const unsigned char* p) const {
    auto* zero = static_cast<const unsigned char*>(std::memchr(p, 0, static_cast<std::size_t>(mEnd - p)));
    if (zero == nullptr) return nullptr;
    // Rounds up past the zero byte: a zero at offset 8 or 11 ends at 12, one at 12 ends at 16.
    std::size_t padded = (static_cast<std::size_t>(zero - mStart) / 4 + 1) * 4;
    if (padded > static_cast<std::size_t>(mEnd - mStart)) return nullptr;
    const unsigned char* after = mStart + padded;
    for (const unsigned char* q = zero; q < after; ++q) {
        if (*q != 0) return nullptr;
    }
    return after;
}

bool OscMessage::parse(const unsigned char* start, const unsigned char* element, const unsigned char* end) {
    mStart = start;
    mEnd = end;
    address = nullptr;
    tagCount = -1;
    mTagCursor = mTagEnd = nullptr;
    mArgCursor = nullptr;
    if (element >= end) return false;
    const unsigned char* afterAddress = skipPaddedText(element);
    if (afterAddress == nullptr) return false;
    address = reinterpret_cast<const char*>(element);
    parseTypeTags(afterAddress);
    return true;
}

void OscMessage::parseTypeTags(const unsigned char* cursor) {
    // Without valid tags the message still parses; tagCount stays -1 and the next calls raise.
    if (mEnd - cursor < 4 || *cursor != ',') return;
    const unsigned char* after = skipPaddedText(cursor);
    if (after == nullptr) return;
    mTagCursor = reinterpret_cast<const char*>(cursor + 1);
    mTagEnd = mTagCursor + std::strlen(mTagCursor);
    tagCount = static_cast<int>(mTagEnd - mTagCursor);
    mArgCursor = after;
}

const unsigned char* OscMessage::takeWord(char tag) {
    // All checks come before any move, so a failed call leaves both cursors in place.
    if (mTagCursor == mTagEnd || *mTagCursor != tag || mEnd - mArgCursor < 4) throw OSC::TParseError();
    ++mTagCursor;
    const unsigned char* word = mArgCursor;
    mArgCursor += 4;
    return word;
}

int OscMessage::nextInt() {
    return static_cast<int>(ReadBigEndian32(takeWord('i')));
}

float OscMessage::nextFloat() {
    std::uint32_t bits = ReadBigEndian32(takeWord('f'));
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

const char* OscMessage::nextString() {
    if (mTagCursor == mTagEnd || *mTagCursor != 's' || mArgCursor >= mEnd) throw OSC::TParseError();
    const unsigned char* after = skipPaddedText(mArgCursor);
    if (after == nullptr) throw OSC::TParseError();
    // The tag is taken only once the text has proved valid.
    ++mTagCursor;
    const char* text = reinterpret_cast<const char*>(mArgCursor);
    mArgCursor = after;
    return text;
}
