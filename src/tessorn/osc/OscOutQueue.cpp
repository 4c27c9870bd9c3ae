/*
 * A ring of packet slots whose memory is allocated once, at construction. A packet is written into
 * the slot from reserve, published by commit and sent by flush. Only commit moves mWrite and only
 * flush moves mRead, so one writer and one sender need no lock, but two writers would.
 */
#include "OscOutQueue.h"

namespace {

// A power of two lets indexes wrap with a mask: 100 becomes 128. The minimum is 2 because one slot
// stays empty.
std::uint32_t RoundUpToPowerOfTwo(std::uint32_t n) {
    std::uint32_t p = 2;
    while (p < n && p < 0x80000000u)
        p <<= 1;
    return p;
}

} // namespace

OscOutQueue::OscOutQueue(std::uint32_t slots, std::size_t bufferSize)
    : mMask(RoundUpToPowerOfTwo(slots) - 1), mBufferSize(bufferSize),
      mStorage(new unsigned char[std::size_t{mMask + 1} * bufferSize]), mSlots(new OscOutSlot[mMask + 1]) {
    for (std::uint32_t i = 0; i <= mMask; ++i) {
        mSlots[i].buffer = mStorage.get() + std::size_t{i} * bufferSize;
        mSlots[i].capacity = bufferSize;
    }
}

std::uint32_t OscOutQueue::freeCount() const {
    const std::uint32_t read = mRead.load(std::memory_order_acquire);
    const std::uint32_t write = mWrite.load(std::memory_order_acquire);
    // Equal indexes mean an empty ring, so 128 slots hold at most 127 packets.
    return (read - write - 1) & mMask;
}

unsigned char* OscOutQueue::reserve(const OscPeerAddress& to) {
    if (to.IsEmpty() || freeCount() == 0) return nullptr;
    OscOutSlot& slot = mSlots[mWrite.load(std::memory_order_relaxed)];
    slot.to = to;
    slot.length = 0;
    return slot.buffer;
}

std::uint32_t OscOutQueue::commit(std::size_t length) {
    const std::uint32_t write = mWrite.load(std::memory_order_relaxed);
    mSlots[write].length = length < mBufferSize ? length : mBufferSize;
    const std::uint32_t next = (write + 1) & mMask;
    mWrite.store(next, std::memory_order_release);
    // 0 tells a full ring: a write index that wraps to 0 is answered as the slot count.
    return next != 0 ? next : mMask + 1;
}

int OscOutQueue::flush(SendRoutine send, void* user) {
    int sent = 0;
    std::uint32_t read = mRead.load(std::memory_order_relaxed);
    while (read != mWrite.load(std::memory_order_acquire)) {
        const OscOutSlot& slot = mSlots[read];
        // A failed send leaves mRead in place, so the next flush starts with this packet again.
        if (send(user, slot.buffer, slot.length, slot.to) < 0) break;
        read = (read + 1) & mMask;
        mRead.store(read, std::memory_order_release);
        ++sent;
    }
    return sent;
}
