// Builds one OSC packet (a plain message, or a "#bundle" of size-prefixed messages) in a buffer
// the caller owns. Numbers are written big-endian. Every write is checked against the buffer's
// end: a packet that does not fit is refused as a whole (failed(), length 0), never written past
// the buffer nor left truncated for sending.
#pragma once

#include "OscTimeTag.h"

#include <cstddef>

class OscPacketWriter {
public:
    enum class Mode { kNone, kMessage, kBundle };

    // Cursor at the buffer start, no packet mode, no size slot, not failed.
    void begin(void* buffer, std::size_t capacity);
    // Cursor back to the buffer start and no packet mode (before a plain message).
    void reset();
    // Cursor to the buffer start, bundle mode, and the 16-byte header with the clamped tag.
    void beginBundle(OscTimeTag tag);
    // Starts a message with n argument slots: in a bundle its size field first; the address and
    // the type-tag string with n empty slots, each padded with zeros to four bytes.
    void beginMessage(const char* address, int argumentCount);
    // One 'f' argument, big-endian.
    void addFloat(float value);
    // One 's' argument: the text and 1 to 4 zero bytes.
    void addString(const char* text);
    // Closes the message (in a bundle: fills its size field). Answers false when the packet has
    // failed: it did not fit, or more arguments were added than the message had slots for.
    bool endMessage();

    bool failed() const { return mFailed; }
    Mode mode() const { return mMode; }
    // The packet's length: the cursor minus the buffer start; 0 once the packet has failed.
    std::size_t length() const { return mFailed ? 0 : static_cast<std::size_t>(mCursor - mStart); }

private:
    // Room for n more bytes at the cursor; otherwise the packet fails and null is answered.
    unsigned char* take(std::size_t n);
    // The text and its zero padding to four bytes.
    void writePaddedText(const char* text);
    void writeWord(std::uint32_t value);

    unsigned char* mStart = nullptr;
    unsigned char* mEnd = nullptr;
    unsigned char* mCursor = nullptr;
    Mode mMode = Mode::kNone;
    char* mTagCursor = nullptr;
    char* mTagEnd = nullptr;
    unsigned char* mSizeSlot = nullptr;
    bool mFailed = false;
};
