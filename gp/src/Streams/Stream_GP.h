// Typed values over a storage, in a chosen byte order.
#pragma once

#include "Streams/Storage_GP.h"

#include <cstdint>
#include <string>

namespace QX::GP {

// Byte order 1: 16- and 32-bit values are stored least significant byte first. Any other value:
// most significant byte first.
constexpr int kByteOrderLittleEndian = 1;
constexpr int kByteOrderBigEndian = 0;

// Reads and writes typed values over a storage that it does not own. The storage's answers are
// not passed on: a short read or a failed write shows in the storage's state (isGood). A short read
// leaves the missing bytes of a value zero. With no storage, writes do nothing and reads answer 0.
class Stream {
public:
    // Byte order 1.
    explicit Stream(IStorage* storage);
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    virtual ~Stream() = default;

    IStorage* getStorage() const { return mStorage; }
    int getByteOrder() const { return mByteOrder; }
    void setByteOrder(int byteOrder) { mByteOrder = byteOrder; }

    // The storage is open and not in the error state.
    bool isGood() const;
    // Moves to the position from the start. A negative position, or one beyond the end of a storage
    // opened for reading only, is refused: the storage goes into the error state and the answer is
    // false. Otherwise answers whether the storage is good after the move.
    bool seek(int position);
    // Flushes the storage; answers false when a write, flush or close failed.
    bool flush();

    void writeUInt8(int value);
    void writeBool(bool value);
    void writeInt16(int value);
    void writeInt32(int32_t value);
    // The length as writeInt32, then the bytes.
    void writeString(const std::string& value);
    void writeBytes(const void* buffer, int count);

    int readUInt8(); // 0..255
    int readInt8();  // -128..127
    int readInt16(); // zero-extended, 0..65535
    int32_t readInt32();
    uint32_t readUInt32();
    float readFloat();
    // A length as readInt32, then that many bytes. A negative length or one beyond the bytes that
    // remain in the storage fails the storage without reading or allocating anything; out is then
    // empty and the answer false. Answers true when the whole string arrived.
    bool readString(std::string& out);
    // A length byte, then that many bytes, into a new zero-terminated block that the caller frees
    // with delete[]. Bytes that did not arrive are zero.
    char* readShortString();
    // Answers the bytes read.
    int readBytes(void* buffer, int count);

protected:
    IStorage* mStorage;
    int mByteOrder = kByteOrderLittleEndian;

private:
    uint32_t readRaw(int bytes);
    void writeRaw(uint32_t value, int bytes);
};

} // namespace QX::GP
