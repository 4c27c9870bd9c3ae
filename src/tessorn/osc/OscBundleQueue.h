// The schedule of received packets, the earliest time tag first: a fixed binary heap, so that
// the audio thread schedules and delivers without allocating. When it is full the packet due last
// gives way (a later newcomer is itself the one dropped).
#pragma once

#include "OscTimeTag.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// One received datagram: its buffer (from the packet pool), length and sender.
struct OscDatagram {
    void* buffer = nullptr;
    std::uint32_t length = 0;
    std::uint32_t sourceAddress = 0;
    std::uint16_t sourcePort = 0;
};

class OscBundleQueue {
public:
    explicit OscBundleQueue(std::size_t room);
    OscBundleQueue(const OscBundleQueue&) = delete;
    OscBundleQueue& operator=(const OscBundleQueue&) = delete;

    // Schedules the datagram under the tag. Answers the datagram that gave way (the newcomer or the
    // one due last) when the queue was full; its buffer is the caller's to give back. Otherwise a
    // datagram without buffer.
    OscDatagram push(const OscDatagram& datagram, OscTimeTag tag);
    // The datagram with the earliest tag when that tag is not later than due; false otherwise.
    bool popDue(OscTimeTag due, OscDatagram& datagram);
    // The earliest tag (the last possible tag when empty).
    OscTimeTag earliest() const { return mCount > 0 ? mHeap[0].tag : ~OscTimeTag{0}; }
    // Takes every datagram out, handing each to give (user, buffer).
    void drain(void (*give)(void* user, void* buffer), void* user);
    std::size_t size() const { return mCount; }
    std::size_t room() const { return mRoom; }

private:
    struct Entry {
        OscTimeTag tag;
        std::uint64_t order; // arrival order: equal tags leave first in, first out
        OscDatagram datagram;
    };
    static bool Before(const Entry& a, const Entry& b) {
        return a.tag != b.tag ? a.tag < b.tag : a.order < b.order;
    }
    void siftUp(std::size_t i);
    void siftDown(std::size_t i);

    std::size_t mRoom;
    std::unique_ptr<Entry[]> mHeap;
    std::size_t mCount = 0;
    std::uint64_t mOrder = 0;
};
