// The two listener lists of the port manager's network side: raw datagrams (the socket thread,
// before a datagram is queued) and parsed messages (the audio thread, at delivery). A list is
// published whole: a change on the user interface thread builds a new set under the list's lock
// and swaps it in, so the walk takes no lock and never sees a half-changed list. Old sets live as
// long as the list.
#pragma once

#include "OscMessage.h"
#include "UdpAddress.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// Answers true when the message was handled (later listeners do not see it).
using OscMessageListener = bool (*)(void* user, OscMessage& message);
// Answers true when the datagram was handled.
using OscDatagramListener = bool (*)(void* user, const UdpAddress& from, const unsigned char* bytes,
                                     std::size_t length);

template <class Listener> class OscListenerList {
public:
    // Listeners a list holds; one more is refused.
    static constexpr int kMax = 16;

    // Appends the pair (user interface thread); false when the list is full.
    bool add(Listener listener, void* user) { return change(listener, user, true); }
    // Removes every entry of the pair.
    void remove(Listener listener, void* user) { change(listener, user, false); }
    int size() const {
        const Set* set = mCurrent.load(std::memory_order_acquire);
        return set != nullptr ? set->count : 0;
    }

protected:
    struct Set {
        std::array<std::pair<Listener, void*>, kMax> entries{};
        int count = 0;
    };
    const Set* published() const { return mCurrent.load(std::memory_order_acquire); }

private:
    bool change(Listener listener, void* user, bool add) {
        std::lock_guard<std::mutex> guard(mLock);
        auto next = std::make_unique<Set>();
        if (const Set* old = mCurrent.load(std::memory_order_acquire)) {
            for (int i = 0; i < old->count; ++i)
                if (add || old->entries[i] != std::make_pair(listener, user))
                    next->entries[next->count++] = old->entries[i];
        }
        bool added = false;
        if (add && next->count < kMax) {
            next->entries[next->count++] = {listener, user};
            added = true;
        }
        mCurrent.store(next.get(), std::memory_order_release);
        mSets.push_back(std::move(next));
        return added || !add;
    }

    std::mutex mLock;
    std::atomic<const Set*> mCurrent{nullptr};
    std::vector<std::unique_ptr<Set>> mSets;
};

class OscMessageListenerList : public OscListenerList<OscMessageListener> {
public:
    // Calls the listeners in registration order until one answers true; true then.
    bool Notify(OscMessage& message) const {
        if (const Set* set = published()) {
            for (int i = 0; i < set->count; ++i)
                if (set->entries[i].first(set->entries[i].second, message)) return true;
        }
        return false;
    }
};

class OscDatagramListenerList : public OscListenerList<OscDatagramListener> {
public:
    // Calls every listener in registration order.
    void Notify(const UdpAddress& from, const unsigned char* bytes, std::size_t length) const {
        if (const Set* set = published()) {
            for (int i = 0; i < set->count; ++i)
                set->entries[i].first(set->entries[i].second, from, bytes, length);
        }
    }
};
