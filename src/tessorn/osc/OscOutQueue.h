// A send ring: slots of fixed-capacity packet buffers with their destinations, one producing side
// and one consuming side, no lock. The producer fills a slot before it advances the write index;
// the consumer sends a slot before it advances the read index. One slot always stays empty, so a
// ring of 128 slots holds at most 127 packets.
#pragma once

#include "TOSCPortManager.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

struct OscOutSlot {
    OscPeerAddress to;
    unsigned char* buffer = nullptr;
    std::size_t capacity = 0;
    std::size_t length = 0;
};

class OscOutQueue {
public:
    // The slot count is rounded up to the next power of two (at least 2).
    OscOutQueue(std::uint32_t slots, std::size_t bufferSize);
    OscOutQueue(const OscOutQueue&) = delete;
    OscOutQueue& operator=(const OscOutQueue&) = delete;

    // The buffer of the slot at the write index with the destination copied in; null when the
    // destination's address or port is 0 or no slot is free.
    unsigned char* reserve(const OscPeerAddress& to);
    // Stores the length in the reserved slot and advances the write index; answers the new index,
    // or the slot count where the index wraps to 0 (0 means a full ring to the senders).
    std::uint32_t commit(std::size_t length);
    // Sends the waiting slots in order through send (user, bytes, length, destination); the first
    // negative answer ends the flush and leaves that slot and the rest waiting. Answers the number
    // sent.
    using SendRoutine = int (*)(void* user, const unsigned char* bytes, std::size_t length,
                                const OscPeerAddress& to);
    int flush(SendRoutine send, void* user);

    std::size_t bufferSize() const { return mBufferSize; }
    std::uint32_t slotCount() const { return mMask + 1; }
    std::uint32_t freeCount() const;
    std::uint32_t waiting() const { return slotCount() - 1 - freeCount(); }

private:
    std::uint32_t mMask;
    std::size_t mBufferSize;
    std::unique_ptr<unsigned char[]> mStorage;
    std::unique_ptr<OscOutSlot[]> mSlots;
    std::atomic<std::uint32_t> mRead{0};
    std::atomic<std::uint32_t> mWrite{0};
};
