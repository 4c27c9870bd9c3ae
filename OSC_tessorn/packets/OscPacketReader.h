// Walks one received datagram: a plain OSC message, or a "#bundle" of size-prefixed messages. The
// reader owns the datagram's bytes and gives them back through the routine it was handed.
#pragma once

#include "OscMessage.h"
#include "OscTimeTag.h"
#include "UdpAddress.h"

#include <cstddef>

// Gives bytes back to where they came from (owner: the routine's own data, may be null).
using OscFreeRoutine = void (*)(void* owner, void* bytes);

// The standard library's free, as an OscFreeRoutine.
void OscFreeWithStdFree(void* owner, void* bytes);

class OscPacketReader {
public:
    // Takes the bytes and classifies the packet: a bundle when at least 16 bytes long and
    // beginning "#bundle" and a zero byte (its clamped time tag is read and the cursor moves to
    // byte 16); otherwise one plain message stamped "immediately".
    OscPacketReader(OscFreeRoutine freeRoutine, void* owner, void* bytes, std::size_t length,
                    const UdpAddress& source);
    ~OscPacketReader();
    OscPacketReader(const OscPacketReader&) = delete;
    OscPacketReader& operator=(const OscPacketReader&) = delete;

    // Fills the next message and answers true; false when the packet holds no further message. In
    // a bundle an element is read only within its own size; an element larger than the bytes left,
    // or one not beginning with '/' (a nested bundle), ends the walk.
    bool nextMessage(OscMessage& message);
    // Parses the message at the cursor, up to the datagram's end, without moving the cursor; false
    // when the cursor is at the end or its byte is not '/'.
    bool readMessage(OscMessage& message) const;

    bool isBundle() const { return mIsBundle; }
    OscTimeTag timeTag() const { return mTimeTag; }
    const UdpAddress& source() const { return mSource; }
    const unsigned char* bytes() const { return mStart; }
    std::size_t length() const { return static_cast<std::size_t>(mEnd - mStart); }

private:
    bool readElement(OscMessage& message, const unsigned char* element, const unsigned char* end) const;

    OscFreeRoutine mFree;
    void* mOwner;
    unsigned char* mStart;
    unsigned char* mEnd;
    unsigned char* mCursor;
    bool mIsBundle = false;
    OscTimeTag mTimeTag = kOscImmediately;
    UdpAddress mSource;
};
