/*
 * Hands out equal slices of one allocation by passing their indexes through a ring. Acquire moves
 * only mRead and release moves only mWrite, so one thread on each side needs no lock. Each cursor
 * is published with a release store that the other side reads with acquire.
 */
#include "OscPacketPool.h"

OscPacketPool::OscPacketPool(std::size_t count, std::size_t bufferSize)
    : mCount(count), mBufferSize(bufferSize), mStorage(new unsigned char[count * bufferSize]),
      mFree(new std::uint32_t[count + 1]), mSlots(count + 1) {
    for (std::size_t i = 0; i < count; ++i)
        mFree[i] = static_cast<std::uint32_t>(i);
    // Slot count stays spare, since equal cursors mean empty.
    mWrite.store(count, std::memory_order_relaxed);
}

OscPacketPool::~OscPacketPool() = default;

void* OscPacketPool::acquire() {
    std::size_t read = mRead.load(std::memory_order_relaxed);
    if (read == mWrite.load(std::memory_order_acquire)) return nullptr;
    std::uint32_t index = mFree[read];
    // The index is copied out first, because the giving side may reuse the slot once the cursor
    // moves.
    mRead.store((read + 1) % mSlots, std::memory_order_release);
    return mStorage.get() + std::size_t{index} * mBufferSize;
}

void OscPacketPool::release(void* buffer) {
    auto* p = static_cast<unsigned char*>(buffer);
    unsigned char* start = mStorage.get();
    if (p == nullptr || mBufferSize == 0 || p < start || p >= start + mCount * mBufferSize) return;
    std::size_t offset = static_cast<std::size_t>(p - start);
    // Only the start of a buffer counts: with 64-byte buffers, offset 65 leaves 1 and is ignored.
    if (offset % mBufferSize != 0) return;
    std::size_t write = mWrite.load(std::memory_order_relaxed);
    std::size_t next = (write + 1) % mSlots;
    // Full: every buffer is already back, so this one was given back twice.
    if (next == mRead.load(std::memory_order_acquire)) return;
    mFree[write] = static_cast<std::uint32_t>(offset / mBufferSize);
    mWrite.store(next, std::memory_order_release);
}

void OscPacketPool::Release(void* owner, void* buffer) {
    if (owner != nullptr) static_cast<OscPacketPool*>(owner)->release(buffer);
}

std::size_t OscPacketPool::freeCount() const {
    std::size_t read = mRead.load(std::memory_order_acquire);
    std::size_t write = mWrite.load(std::memory_order_acquire);
    // Adding mSlots keeps the unsigned difference from wrapping: write 1, read 3, 5 slots give 3.
    return (write + mSlots - read) % mSlots;
}
