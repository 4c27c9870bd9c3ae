// One parsed OSC message, as every dispatcher receives it: time tag and source of its packet, the
// address pattern and the cursors over type tags and arguments, all inside the datagram's bytes.
#pragma once

#include "OscTimeTag.h"
#include "UdpAddress.h"

#include <cstddef>

class OscMessage {
public:
    // Empty: no source address, no address pattern, tag count -1.
    OscMessage() = default;

    // Parses the message of bytes [element, end) of the datagram that begins at start: the address
    // pattern, then the type tags. Padding is counted from the datagram start and must lie inside
    // the element: a message that ends inside its padding is malformed. Answers whether the
    // address pattern is valid.
    bool parse(const unsigned char* start, const unsigned char* element, const unsigned char* end);

    // The next argument, by the next tag letter: 'i' (32-bit integer), 'f' (float32), 's' (text,
    // zero-terminated inside the message, zero padding to four bytes). Any other letter, no tag
    // left, too few bytes or bad padding raises OSC::TParseError.
    int nextInt();
    float nextFloat();
    const char* nextString();

    // The next tag letter without taking it; 0 when none is left.
    char peekTag() const { return mTagCursor < mTagEnd ? *mTagCursor : '\0'; }

    OscTimeTag timeTag = kOscImmediately;
    UdpAddress source;
    // The zero-terminated address pattern inside the datagram; null when the message is malformed.
    const char* address = nullptr;
    // The number of tag characters after ','; -1 without a valid type-tag string.
    int tagCount = -1;

private:
    void parseTypeTags(const unsigned char* cursor);
    // The position after the zero byte at or after p and its padding to four bytes (counted from
    // the datagram start); null when the zero byte or the padding is missing or not zero.
    const unsigned char* skipPaddedText(const unsigned char* p) const;
    const unsigned char* takeWord(char tag);

    const unsigned char* mStart = nullptr;
    const unsigned char* mEnd = nullptr;
    const char* mTagCursor = nullptr;
    const char* mTagEnd = nullptr;
    const unsigned char* mArgCursor = nullptr;
};
