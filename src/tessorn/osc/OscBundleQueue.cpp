/*
 * Keeps datagrams in an array heap ordered by tag, then by arrival, so the root is the next to
 * leave. push and popDue restore that order with siftUp and siftDown. A buffer answered by push or
 * popDue, or given out by drain, is no longer the queue's to hold.
 */
#include "OscBundleQueue.h"

#include <utility>

OscBundleQueue::OscBundleQueue(std::size_t room) : mRoom(room), mHeap(new Entry[room > 0 ? room : 1]) {}

void OscBundleQueue::siftUp(std::size_t i) {
    while (i > 0) {
        const std::size_t parent = (i - 1) / 2;
        if (!Before(mHeap[i], mHeap[parent])) break;
        std::swap(mHeap[i], mHeap[parent]);
        i = parent;
    }
}

void OscBundleQueue::siftDown(std::size_t i) {
    for (;;) {
        std::size_t least = i;
        const std::size_t left = 2 * i + 1;
        const std::size_t right = left + 1;
        if (left < mCount && Before(mHeap[left], mHeap[least])) least = left;
        if (right < mCount && Before(mHeap[right], mHeap[least])) least = right;
        if (least == i) return;
        std::swap(mHeap[i], mHeap[least]);
        i = least;
    }
}

OscDatagram OscBundleQueue::push(const OscDatagram& datagram, OscTimeTag tag) {
    const Entry entry{tag, mOrder++, datagram};
    if (mRoom == 0) return datagram;
    if (mCount < mRoom) {
        mHeap[mCount] = entry;
        siftUp(mCount++);
        return OscDatagram{};
    }
    // Full: the entry due last is a leaf; the newcomer replaces it unless it is due later still.
    std::size_t last = mCount / 2;
    // In a heap of n entries the leaves start at n / 2, so with 8 entries only indexes 4 to 7 are
    // compared.
    for (std::size_t i = last + 1; i < mCount; ++i)
        if (Before(mHeap[last], mHeap[i])) last = i;
    if (!Before(entry, mHeap[last])) return datagram;
    const OscDatagram dropped = mHeap[last].datagram;
    mHeap[last] = entry;
    // The replaced entry had no children, so only the path up to the root can be out of order.
    siftUp(last);
    return dropped;
}

bool OscBundleQueue::popDue(OscTimeTag due, OscDatagram& datagram) {
    if (mCount == 0 || mHeap[0].tag > due) return false;
    datagram = mHeap[0].datagram;
    mHeap[0] = mHeap[--mCount];
    siftDown(0);
    return true;
}

void OscBundleQueue::drain(void (*give)(void* user, void* buffer), void* user) {
    for (std::size_t i = 0; i < mCount; ++i)
        if (give != nullptr) give(user, mHeap[i].datagram.buffer);
    mCount = 0;
}
