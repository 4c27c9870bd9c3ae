/*
 * Classifies a datagram once in the constructor, then moves a single cursor through it as
 * nextMessage is called. Both packet kinds go through readElement, which stamps the packet's time
 * tag and source on the message before parsing it within the given bounds. A bundle element that
 * cannot be read sends the cursor to the end, so the walk cannot resume after it.
 */
#include "OscPacketReader.h"

#include <cstdlib>
#include <cstring>

void OscFreeWithStdFree(void*, void* bytes) {
    std::free(bytes);
}

OscPacketReader::OscPacketReader(OscFreeRoutine freeRoutine, void* owner, void* bytes, std::size_t length,
                                 const UdpAddress& source)
    : mFree(freeRoutine), mOwner(owner), mStart(static_cast<unsigned char*>(bytes)),
      mEnd(mStart + (bytes != nullptr ? length : 0)), mCursor(mStart) {
    mSource.CopyFrom(source);
    // The literal's own zero is the eighth byte compared. The length test comes first so that the
    // tag words at 8 and 12 lie inside the datagram.
    if (this->length() >= 16 && std::memcmp(mStart, "#bundle", 8) == 0) {
        mIsBundle = true;
        OscTimeTag tag = (OscTimeTag{ReadBigEndian32(mStart + 8)} << 32) | ReadBigEndian32(mStart + 12);
        mTimeTag = ClampTimeTag(tag);
        mCursor = mStart + 16;
    }
}

OscPacketReader::~OscPacketReader() {
    if (mFree != nullptr && mStart != nullptr) mFree(mOwner, mStart);
}

bool OscPacketReader::readElement(OscMessage& message, const unsigned char* element,
                                  const unsigned char* end) const {
    // The bounds are tested before the dereference, since an element of size 0 has no first byte.
    if (element >= end || *element != '/') return false;
    message.timeTag = mTimeTag;
    message.source.CopyFrom(mSource);
    message.parse(mStart, element, end);
    return true;
}

bool OscPacketReader::readMessage(OscMessage& message) const {
    return readElement(message, mCursor, mEnd);
}

bool OscPacketReader::nextMessage(OscMessage& message) {
    if (!mIsBundle) {
        if (!readMessage(message)) return false;
        mCursor = mEnd;
        return true;
    }
    if (mEnd - mCursor < 4) return false;
    std::uint32_t size = ReadBigEndian32(mCursor);
    unsigned char* element = mCursor + 4;
    // Compared with the bytes left before any pointer is formed from it: with 12 bytes left, a
    // size of 12 is accepted and 400 ends the walk.
    if (size > static_cast<std::size_t>(mEnd - element)) {
        mCursor = mEnd;
        return false;
    }
    unsigned char* elementEnd = element + size;
    if (!readElement(message, element, elementEnd)) {
        mCursor = mEnd;
        return false;
    }
    mCursor = elementEnd;
    return true;
}
