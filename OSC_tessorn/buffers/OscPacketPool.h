// A fixed pool of datagram buffers, all made when the pool is made: the socket thread takes one
// per datagram and the thread that ends the packet (the audio thread) gives it back, without
// allocating, locking or waiting. The free buffers sit in a ring with one taking and one giving
// side.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class OscPacketPool {
public:
    // count buffers of bufferSize bytes each.
    OscPacketPool(std::size_t count, std::size_t bufferSize);
    ~OscPacketPool();
    OscPacketPool(const OscPacketPool&) = delete;
    OscPacketPool& operator=(const OscPacketPool&) = delete;

    // A free buffer, or null when every buffer is taken (the datagram is then dropped).
    void* acquire();
    // Gives a buffer of this pool back; anything else (null, another pool's) is ignored.
    void release(void* buffer);
    // release, as the free routine of an OscPacketReader (owner: the pool).
    static void Release(void* owner, void* buffer);

    std::size_t bufferSize() const { return mBufferSize; }
    std::size_t count() const { return mCount; }
    // The number of free buffers (exact when neither side is busy).
    std::size_t freeCount() const;

private:
    std::size_t mCount;
    std::size_t mBufferSize;
    std::unique_ptr<unsigned char[]> mStorage;
    // Ring of free buffer indexes: count + 1 slots, so a full ring is told from an empty one.
    std::unique_ptr<std::uint32_t[]> mFree;
    std::size_t mSlots;
    std::atomic<std::size_t> mRead{0};
    std::atomic<std::size_t> mWrite{0};
};
